// Images loaded once and cached by path. Pixels live in an SDL surface; each
// renderer makes its own texture from it on first draw. A cache that reads
// pixels lazily (headless: nothing is drawn unless a shot asks for it) reads
// only the size from the file's header at first, and the pixels when a
// renderer first needs them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace plat {

struct Texture {
    std::string path;
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;  // owned; null until the pixels are read
    // Every pixel at full alpha: drawn at full alpha it covers what lies
    // below, and needs no blending.
    bool opaque = false;
    // Reads the pixels (and `opaque`) from `file`, once; false when they
    // cannot be read, with `error` set the first time.
    bool readPixels(std::string* error = nullptr);
    bool pixelsRead() const { return pixelsTried_; }
    std::string file;  // where the pixels are read from
    // One GPU/software texture per renderer, created lazily by the renderer.
    std::map<SDL_Renderer*, SDL_Texture*> perRenderer;
    // Drawing by hand (software renderers): which blocks of kClearBlock ×
    // kClearBlock texels are wholly clear, row by row, made when first
    // needed; such blocks are passed over without a look at each texel.
    static constexpr int kClearBlock = 16;
    std::vector<unsigned char> clearBlocks;
    int clearBlocksWide = 0;
    // Drawing by hand, turned a quarter: the picture with its rows as
    // columns (row c holds column c, top to bottom), so that a row of the
    // screen reads along a row of memory. Made a strip of kTurnedStrip rows
    // at a time, each over the texels of its rows needed so far: a picture
    // coming into view costs what shows of it.
    static constexpr int kTurnedStrip = 16;
    std::unique_ptr<std::uint32_t[]> turned;
    std::vector<std::pair<int, int>> turnedMade;  // of each strip, the texels made, first to last
    // Of each row of the turned picture, the first and the last texel that
    // is not clear (the first past the last when all are), once the whole
    // row is made; {0, INT_MAX} until then.
    std::vector<std::pair<int, int>> turnedShown;
    ~Texture();

private:
    bool pixelsTried_ = false;
};

class TextureCache {
public:
    explicit TextureCache(std::string assetRoot = ".") : root_(std::move(assetRoot)) {}
    // Lazily: only the size of a PNG or JPEG image is read at first (its
    // header), the pixels on first draw. A file whose header is not a
    // picture's is refused at once all the same.
    void setLazyPixels(bool lazy) { lazy_ = lazy; }
    // Loads (once) the image at `path`, relative to the asset root. Null on
    // failure, with `error` set to the reason.
    std::shared_ptr<Texture> get(const std::string& path, std::string& error);
    // Number of image files read from disk since start (cache misses).
    long filesLoaded() const { return filesLoaded_; }
    void forgetRenderer(SDL_Renderer* r);
    // The folder that holds Images/, sounds/ and levels/.
    const std::string& assetRoot() const { return root_; }
    std::string resolve(const std::string& path) const;

private:
    std::string root_;
    std::map<std::string, std::shared_ptr<Texture>> cache_;
    long filesLoaded_ = 0;
    bool lazy_ = false;
};

}  // namespace plat
