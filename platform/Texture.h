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
    // One GPU/software texture per renderer, created lazily by the renderer.
    std::map<SDL_Renderer*, SDL_Texture*> perRenderer;
    ~Texture();
};

class TextureCache {
public:
    // Loads (once) the image at `path`, relative to the asset root. Null on
    // failure, with `error` set to the reason.
    std::shared_ptr<Texture> get(const std::string& path, std::string* error = nullptr);
    // Number of image files read from disk since start (cache misses).
    long filesLoaded() const { return filesLoaded_; }
    void forgetRenderer(SDL_Renderer* r);
    static void setAssetRoot(const std::string& root);
    static const std::string& assetRoot();

private:
    std::map<std::string, std::shared_ptr<Texture>> cache_;
    long filesLoaded_ = 0;
};

}  // namespace plat
