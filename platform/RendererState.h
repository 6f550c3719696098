// What one renderer keeps between frames: the textures made from the
// images, the prepared images and their trimming, the scratch layer, the
// measured scalings and fill tables, and the overlay's lines of text.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/AlertView.h"
#include "platform/PixelBlend.h"
#include "platform/Texture.h"

namespace plat {

namespace render {

// An image as it stands on screen, made once: flipped, turned a quarter or
// scaled (software renderers only).
struct Prepared {
    std::weak_ptr<Texture> source;  // the image it was made from; gone, and this is stale
    SDL_Texture* image = nullptr;
    long pixels = 0;
    long lastUsed = 0;  // frame number
};

// The image, its size on screen in whole pixels, and how it stands there
// (Painter::Placement: turned half round, a quarter, mirrored).
using PreparedKey = std::tuple<const Texture*, int, int, int>;

// Prepared images not drawn for this many frames are let go, and the least
// recently drawn go first when together they hold more pixels than this
// (32 MB); an image larger on screen than the last is drawn the slow way.
constexpr long kPreparedKeepFrames = 600;
constexpr long kPreparedMaxPixels = 8L << 20;
constexpr long kPreparedMaxImagePixels = 4L << 20;

}  // namespace render

// What a renderer keeps from frame to frame, so it can go with the renderer.
struct RendererState {
    RendererState(SDL_Renderer* r, Fonts& fonts);

    std::vector<std::weak_ptr<Texture>> made;  // textures made from images
    bool software = false;                     // SDL's software renderer, pixels drawn by the CPU
    SDL_Texture* layer = nullptr;              // scratch layer for turned images (software only)
    int layerW = 0, layerH = 0;
    std::map<render::PreparedKey, render::Prepared> prepared;
    long preparedPixels = 0;
    long frame = 0;
    std::map<std::pair<Uint32, int>, render::FillBlend> fills;  // by colour and blend mode
    // Which texel SDL's scaled copy takes for each pixel along a line of
    // n pixels from a line of m texels, by (m, n); empty when not known.
    std::map<std::pair<int, int>, std::vector<int>> scalings;

    const std::vector<int>& scaling(int m, int n);
    const render::FillBlend& fillBlend(SDL_Color c, SDL_BlendMode mode);
    OverlayText texts;

    void dropPrepared(std::map<render::PreparedKey, render::Prepared>::iterator it);
    // After a frame: the prepared images not drawn lately go, then the
    // least recently drawn while there are too many.
    void trimPrepared();
    void release();
};

}  // namespace plat
