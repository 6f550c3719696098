#include "platform/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

namespace plat {

namespace {

bool everyPixelOpaque(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s->h; ++y) {
        auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

Texture::~Texture() {
    for (auto& [r, t] : perRenderer)
        if (t) SDL_DestroyTexture(t);
    if (surface) SDL_FreeSurface(surface);
}

std::string TextureCache::resolve(const std::string& path) const {
    return path.empty() || path[0] == '/' ? path : root_ + "/" + path;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& path, std::string& error) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    std::string full = resolve(path);
    SDL_Surface* s = IMG_Load(full.c_str());
    if (!s) {
        error = IMG_GetError();
        return nullptr;
    }
    ++filesLoaded_;
    // One pixel format for every image keeps the renderers simple.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) {
        error = SDL_GetError();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->path = path;
    t->width = conv->w;
    t->height = conv->h;
    t->surface = conv;
    t->opaque = everyPixelOpaque(conv);
    cache_[path] = t;
    return t;
}

void TextureCache::forgetRenderer(SDL_Renderer* r) {
    for (auto& [path, t] : cache_) {
        auto it = t->perRenderer.find(r);
        if (it != t->perRenderer.end()) {
            if (it->second) SDL_DestroyTexture(it->second);
            t->perRenderer.erase(it);
        }
    }
}

}  // namespace plat
