/*
 * Fills and trims the caches one renderer keeps. Scalings and fill tables are measured on first
 * use and then kept, while prepared images are counted in pixels and thrown out by age or total
 * size. The drawing code raises the frame number before each frame and trims after it; release has
 * to run while the SDL renderer still exists, since it destroys textures.
 */
#include "platform/RendererState.h"

#include <algorithm>
#include <iterator>

namespace plat {

RendererState::RendererState(SDL_Renderer* r, Fonts& fonts) : texts(fonts) {
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// For m 2 and n 4 the list has four entries, each 0 or 1: the texel shown at that pixel. A failed
// measurement is stored as an empty list too, so it is not tried again. The reference stays valid
// as the map grows.
const std::vector<int>& RendererState::scaling(int m, int n) {
    auto it = scalings.find({m, n});
    if (it != scalings.end()) return it->second;
    std::vector<int> at;
    // A line of texels each holding its own number, scaled as a picture is.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, m, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (from && to && SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE) == 0) {
        for (int i = 0; i < m; ++i) static_cast<Uint32*>(from->pixels)[i] = Uint32(i);
        if (SDL_BlitScaled(from, nullptr, to, nullptr) == 0) {
            at.assign(static_cast<const Uint32*>(to->pixels), static_cast<const Uint32*>(to->pixels) + n);
            for (int v : at)
                if (v < 0 || v >= m) at.clear();
        }
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    return scalings.emplace(std::pair{m, n}, std::move(at)).first->second;
}

const render::FillBlend& RendererState::fillBlend(SDL_Color c, SDL_BlendMode mode) {
    // Colour packed as ARGB, one byte each: a 255, r 1, g 2, b 3 gives 0xFF010203.
    const Uint32 key = Uint32(c.a) << 24 | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
    auto it = fills.find({key, int(mode)});
    if (it == fills.end()) it = fills.emplace(std::pair{key, int(mode)}, render::measureFill(c, mode)).first;
    return it->second;
}

void RendererState::dropPrepared(std::map<render::PreparedKey, render::Prepared>::iterator it) {
    if (it->second.image) SDL_DestroyTexture(it->second.image);
    preparedPixels -= it->second.pixels;
    prepared.erase(it);
}

void RendererState::trimPrepared() {
    for (auto it = prepared.begin(); it != prepared.end();) {
        auto next = std::next(it);
        // At frame 1000 an image last drawn in frame 399 goes and one from frame 400 stays.
        if (it->second.lastUsed < frame - render::kPreparedKeepFrames || it->second.source.expired()) dropPrepared(it);
        it = next;
    }
    while (preparedPixels > render::kPreparedMaxPixels) {
        auto oldest = std::min_element(prepared.begin(), prepared.end(), [](const auto& x, const auto& y) {
            return x.second.lastUsed < y.second.lastUsed;
        });
        // Images drawn in this very frame stay even above the limit, or they would be made anew
        // every frame.
        if (oldest == prepared.end() || oldest->second.lastUsed == frame) break;
        dropPrepared(oldest);
    }
}

void RendererState::release() {
    while (!prepared.empty()) dropPrepared(prepared.begin());
    if (layer) SDL_DestroyTexture(layer);
    layer = nullptr;
}

}  // namespace plat
