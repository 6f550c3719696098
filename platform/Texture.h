// Images loaded once and cached by path. Pixels live in an SDL surface; each
// renderer makes its own texture from it on first draw.
#pragma once

#include <map>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace plat {

struct Texture {
    std::string path;
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;  // owned
    // Every pixel at full alpha: drawn at full alpha it covers what lies
    // below, and needs no blending.
    bool opaque = false;
    // One GPU/software texture per renderer, created lazily by the renderer.
    std::map<SDL_Renderer*, SDL_Texture*> perRenderer;
    ~Texture();
};

class TextureCache {
public:
    explicit TextureCache(std::string assetRoot = ".") : root_(std::move(assetRoot)) {}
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
};

}  // namespace plat
