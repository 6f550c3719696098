// Images upright on screen at their own size, scaled or turned half round,
// copied straight into the frame as SDL would copy them, or made once as a
// prepared image and copied from then on (see Painter.h).
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Painter.h"
#include "platform/PixelBlend.h"

namespace plat::render {

// An image upright on screen at its own size and in its own colours,
// straight into the frame: SDL copies it to the box (its corner
// truncated) cut by the clip; at full strength opaque texels replace the
// pixel and others are blended, faded every texel is blended but the
// clear ones.
bool Painter::drawUprightDirect(Texture& t, SDL_Color c, const SDL_Rect& box) {
    const SDL_Surface* s = t.surface;
    if (!target_ || !s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || box.w != s->w || box.h != s->h) return false;
    if (!copiesInOwnColours(t, c)) return false;
    const bool faded = c.a != 255;
    SDL_Rect part;
    if (!shownPart(box, part)) return true;
    SDL_RenderFlush(r_);  // what is queued goes below
    const CopyBlend& blend = copyBlend();
    if (faded) {
        const Uint32 alpha = c.a;
        for (int y = part.y; y < part.y + part.h; ++y) {
            const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                                 std::ptrdiff_t(y - box.y) * s->pitch) +
                                 (part.x - box.x);
            Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + part.x;
            for (int i = 0; i < part.w; ++i)
                if (from[i] >> 24) to[i] = overFaded(from[i], to[i], alpha);
        }
        return true;
    }
    copyInto(static_cast<const Uint8*>(s->pixels), s->pitch, t.opaque, box, part, blend);
    return true;
}

// Pixels `from` (`pitch` bytes a row) laid over the frame at `box`, the
// part of it in `part`, as SDL copies a picture at its own size in its
// own colours: replaced where `opaque`, blended texel by texel otherwise.
void Painter::copyInto(const Uint8* from, int pitch, bool opaque, const SDL_Rect& box, const SDL_Rect& part,
                       const CopyBlend& blend) {
    for (int y = part.y; y < part.y + part.h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(from + std::ptrdiff_t(y - box.y) * pitch) + (part.x - box.x);
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + part.x;
        if (opaque)
            std::memcpy(to, row, std::size_t(part.w) * 4);
        else
            blendRun(
                to, part.w, [row](int i) { return row[i]; }, blend);
    }
}

// An image upright on screen at another size than its own, in its own
// colours and at full strength, wholly inside the clip (the look-ahead
// camera's trees, obstacles and upright road pieces), straight into the
// frame. SDL scales such a copy in the same pass as it copies or blends
// it (its stretch for an opaque picture, its generated blend-and-scale
// blitter otherwise): row and column each the texel at (i * step + step /
// 2) >> 16, the step the 16.16 ratio of the two sizes; blended, the
// texel's colour times its alpha / 255 plus the pixel's times the rest /
// 255, each rounded down, the alpha likewise. A clear texel leaves the
// pixel as it is and an opaque one replaces it, so only the texels in
// between are worked out. False when SDL must draw it: cut by the clip
// (SDL then cuts the picture before it scales it), tinted or faded.
bool Painter::drawScaledInsideDirect(const Texture& t, SDL_Color c, const SDL_Rect& box) {
    const SDL_Surface* s = t.surface;
    if (!target_ || !s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (box.w <= 0 || box.h <= 0 || (box.w == s->w && box.h == s->h)) return false;
    if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) return false;
    SDL_Rect part;
    if (!shownPart(box, part) || !SDL_RectEquals(&part, &box)) return false;
    SDL_RenderFlush(r_);  // what is queued goes below
    const Uint32 stepX = (Uint32(s->w) << 16) / Uint32(box.w), stepY = (Uint32(s->h) << 16) / Uint32(box.h);
    Uint32 posY = stepY / 2;
    for (int y = 0; y < box.h; ++y, posY += stepY) {
        const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                             std::ptrdiff_t(posY >> 16) * s->pitch);
        Uint32* to =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + (box.y + y) * target_->pitch) + box.x;
        Uint32 posX = stepX / 2;
        if (t.opaque) {
            for (int x = 0; x < box.w; ++x, posX += stepX) to[x] = from[posX >> 16];
            continue;
        }
        for (int x = 0; x < box.w; ++x, posX += stepX) {
            const Uint32 texel = from[posX >> 16], a = texel >> 24;
            if (a == 0) continue;
            if (a == 255) {
                to[x] = texel;
                continue;
            }
            const Uint32 d = to[x], keep = 255 - a;
            auto channel = [&](int shift) {
                const Uint32 sc = (texel >> shift & 255) * a / 255, dc = d >> shift & 255;
                return (sc + keep * dc / 255) << shift;
            };
            to[x] = channel(0) | channel(8) | channel(16) | (a + keep * (d >> 24) / 255) << 24;
        }
    }
    return true;
}

// The queued quad, when its corners are the corners of an upright box on
// screen: drawn through a prepared image. False (the quad still queued)
// when it is turned otherwise or the prepared image cannot be made.
bool Painter::drawPreparedQuad(const std::shared_ptr<Texture>& t, SDL_Color c) {
    if (verts_.size() != 4) return false;
    float minX = verts_[0].position.x, maxX = minX, minY = verts_[0].position.y, maxY = minY;
    for (const SDL_Vertex& v : verts_) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // Where the image's corners went: vertex 0 is its top left, 1 its top right, 3 its bottom left.
    constexpr float kNear = 1e-3f;
    bool right[4], below[4];
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& p = verts_[i].position;
        right[i] = maxX - p.x < kNear;
        below[i] = maxY - p.y < kNear;
        if (right[i] == (p.x - minX < kNear) || below[i] == (p.y - minY < kNear)) return false;
    }
    if (right[0] == right[2] || below[0] == below[2]) return false;  // degenerate
    const bool transposed = right[0] == right[1];                    // along a row of the image, down the screen
    int placement = transposed ? Transposed | (below[0] ? FlipX : 0) | (right[0] ? FlipY : 0)
                               : (right[0] ? FlipX : 0) | (below[0] ? FlipY : 0);
    // The pixels SDL fills: a quad upright as it is or turned half round
    // it copies as a rectangle, at its top left corner and size each
    // truncated; one turned a quarter or mirrored it fills as triangles,
    // over the pixel centres between its corners truncated.
    SDL_Rect box{int(minX), int(minY), int(maxX - minX), int(maxY - minY)};
    if (filledByTriangles(placement)) {
        box = SDL_Rect{int(minX), int(minY), int(maxX) - int(minX), int(maxY) - int(minY)};
        if (box.w > 0 && box.h > 0 && drawBoxDirect(*t, c, box)) return true;
    }
    if (placement == (FlipX | FlipY) && drawHalfTurnDirect(*t, c, box)) return true;
    return drawPrepared(t, c, box, placement);
}

// Whether a picture drawn in colour `c` can go straight into the frame as
// SDL's copy of its prepared image would leave it: in its own colours, and
// SDL's blend at that strength known (a faded copy's, or at full strength the
// plain blend, not needed for an opaque picture).
bool Painter::copiesInOwnColours(const Texture& t, SDL_Color c) {
    if (c.r != 255 || c.g != 255 || c.b != 255) return false;
    return c.a != 255 ? fadedIsKnown() : t.opaque || copyBlend().valid;
}

// An image turned half round, upright on screen, in its own colours:
// straight into the frame as its prepared image would be
// (scaled as SDL scales a copy, nearest texel, when the box is not its
// size, then both ways flipped) and that image copied. Nothing is made
// or kept, so an image first seen costs what it costs after.
bool Painter::drawHalfTurnDirect(Texture& t, SDL_Color c, const SDL_Rect& box) {
    const SDL_Surface* s = t.surface;
    if (!target_ || !s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || box.w <= 0 || box.h <= 0) return false;
    if (!copiesInOwnColours(t, c)) return false;
    const Uint32 fade = c.a;  // below 255: the prepared image's copy is a faded one
    SDL_Rect part;
    if (!queuedShows(box, part)) return true;  // nothing of it on screen
    // The texel column of each pixel of a row of the box, and the texel row of each row.
    auto along = [&](int m, int n, std::vector<int>& at) {
        at.resize(std::size_t(n));
        if (m == n) {
            for (int i = 0; i < n; ++i) at[std::size_t(i)] = n - 1 - i;
            return true;
        }
        const std::vector<int>& scaled = state_.scaling(m, n);
        if (scaled.empty()) return false;
        std::reverse_copy(scaled.begin(), scaled.end(), at.begin());
        return true;
    };
    if (!along(s->w, box.w, columns_) || !along(s->h, box.h, rows_)) return false;
    SDL_RenderFlush(r_);  // what is queued goes below
    const CopyBlend& blend = copyBlend();
    const int* at = columns_.data() + (part.x - box.x);
    for (int y = part.y; y < part.y + part.h; ++y) {
        const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                             std::ptrdiff_t(rows_[std::size_t(y - box.y)]) * s->pitch);
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + part.x;
        if (fade != 255) {
            for (int i = 0; i < part.w; ++i)
                if (from[at[i]] >> 24) to[i] = overFaded(from[at[i]], to[i], fade);
        } else if (t.opaque) {
            for (int i = 0; i < part.w; ++i) to[i] = from[at[i]];
        } else
            blendRun(
                to, part.w, [from, at](int i) { return from[at[i]]; }, blend);
    }
    verts_.clear();
    index_.clear();
    return true;
}

// On a software renderer a scaled image is scaled again on every draw,
// as a whole even when only a corner of it shows; one turned half round
// is also copied and flipped as a whole; and one turned a quarter (or
// mirrored) goes through the triangle filler, two divisions a pixel.
// The scenery of a track stands still and is drawn the same way frame
// after frame. So an image upright on screen but for that is made once
// as SDL would draw it into that box (the same scaling, flips and
// triangles, unblended into a transparent texture), and from then on
// copied plainly. Only partly transparent pixels may round one step
// differently when blended. The queued quad, if any, goes.
bool Painter::drawPrepared(const std::shared_ptr<Texture>& t, SDL_Color c, const SDL_Rect& box, int placement) {
    const long pixels = long(box.w) * box.h;
    if (box.w <= 0 || box.h <= 0 || pixels > kPreparedMaxImagePixels) return false;
    PreparedKey key{t.get(), box.w, box.h, placement};
    auto it = state_.prepared.find(key);
    if (it != state_.prepared.end() && it->second.source.expired()) {
        state_.dropPrepared(it);  // a new image where a gone one was
        it = state_.prepared.end();
    }
    if (it == state_.prepared.end()) {
        SDL_Texture* image = filledByTriangles(placement) ? prepareFilled(*t, box.w, box.h)
                                                          : prepareUpright(*t, box.w, box.h, placement);
        if (!image) return false;
        it = state_.prepared.emplace(key, Prepared{t, image, pixels, 0}).first;
        state_.preparedPixels += pixels;
    }
    it->second.lastUsed = state_.frame;
    verts_.clear();
    index_.clear();
    // The prepared image covers its whole box, opaque where the image is.
    SDL_Texture* image = it->second.image;
    if (copyPreparedDirect(image, t->opaque, c, box)) return true;
    SDL_SetTextureBlendMode(image, t->opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(image, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(image, c.a);
    SDL_RenderCopy(r_, image, nullptr, &box);
    return true;
}

// A prepared image at full strength straight into the frame, as SDL
// copies it (see copyInto): the box cut by the clip. False when SDL must
// copy it.
bool Painter::copyPreparedDirect(SDL_Texture* image, bool opaque, SDL_Color c, const SDL_Rect& box) {
    if (!target_ || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) return false;
    if (!opaque && !copyBlend().valid) return false;
    // A software renderer's streaming texture hands out its own pixels,
    // as they were last written.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(image, nullptr, &pixels, &pitch) != 0) return false;
    SDL_UnlockTexture(image);
    SDL_Rect part;
    if (!shownPart(box, part)) return true;
    SDL_RenderFlush(r_);  // what is queued goes below
    copyInto(static_cast<const Uint8*>(pixels), pitch, opaque, box, part, copyBlend());
    return true;
}

// A new w × h image, locked for its pixels to be written (every one of them).
SDL_Texture* Painter::makeImage(int w, int h, PixelTarget& pixels) {
    SDL_Texture* image = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!image) return nullptr;
    void* p = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(image, nullptr, &p, &pitch) != 0) {
        SDL_DestroyTexture(image);
        return nullptr;
    }
    pixels = PixelTarget{static_cast<Uint32*>(p), pitch / 4, {0, 0}, {0, 0, w, h}};
    return image;
}

// Scaled to w × h as SDL scales a copy (nearest texel), then turned half
// round if it is.
SDL_Texture* Painter::prepareUpright(const Texture& t, int w, int h, int placement) {
    SDL_Surface* src = t.surface;
    if (!src || src->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    PixelTarget out;
    SDL_Texture* image = makeImage(w, h, out);
    if (!image) return nullptr;
    auto row = [&](int y) { return out.pixels + std::ptrdiff_t(y) * out.pitch; };
    bool ok = true;
    if (w == src->w && h == src->h) {
        for (int y = 0; y < h; ++y) {
            const int from = (placement & FlipY) ? h - 1 - y : y;
            const Uint32* texels = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                                   std::ptrdiff_t(from) * src->pitch);
            if (placement & FlipX)
                std::reverse_copy(texels, texels + w, row(y));
            else
                std::copy_n(texels, w, row(y));
        }
    } else {
        // Views of the image's pixels and of the new ones, so that the
        // image's own surface keeps its settings.
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(src->pixels, src->w, src->h, 32, src->pitch, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to =
            SDL_CreateRGBSurfaceWithFormatFrom(out.pixels, w, h, 32, out.pitch * 4, SDL_PIXELFORMAT_ARGB8888);
        ok = from && to && SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE) == 0 &&
             SDL_BlitScaled(from, nullptr, to, nullptr) == 0;
        if (from) SDL_FreeSurface(from);
        if (to) SDL_FreeSurface(to);
        if (placement & FlipX)
            for (int y = 0; y < h; ++y) std::reverse(row(y), row(y) + w);
        if (placement & FlipY)
            for (int y = 0; y < h / 2; ++y) std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
    }
    SDL_UnlockTexture(image);
    if (!ok) {
        SDL_DestroyTexture(image);
        return nullptr;
    }
    return image;
}

// The queued quad (turned a quarter or mirrored) filled as SDL fills it
// into a new transparent w × h image, its corners on the image's.
SDL_Texture* Painter::prepareFilled(const Texture& t, int w, int h) {
    if (!t.surface || t.surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    PixelTarget out;
    SDL_Texture* image = makeImage(w, h, out);
    if (!image) return nullptr;
    float minX = verts_[0].position.x, minY = verts_[0].position.y;
    for (const SDL_Vertex& v : verts_) {
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
    }
    std::vector<SDL_Vertex> queued = verts_;
    for (SDL_Vertex& v : verts_) {
        v.position.x = v.position.x - minX < 0.5f ? 0.0f : float(w);
        v.position.y = v.position.y - minY < 0.5f ? 0.0f : float(h);
    }
    if (!fillTurnedBox(*t.surface, w, h, out)) {
        // The two triangles cover the whole image; cleared all the same,
        // for a span the filler would leave out.
        for (int y = 0; y < h; ++y) std::fill_n(out.pixels + std::ptrdiff_t(y) * out.pitch, w, Uint32(0));
        fillQueued(*t.surface, out);
    }
    verts_ = std::move(queued);
    SDL_UnlockTexture(image);
    return image;
}

}  // namespace plat::render
