// Drawing the display list with an SDL renderer: the window's, or a software
// renderer into a surface for headless shots. On a software renderer the
// images that SDL would turn, flip or scale pixel by pixel on every draw are
// drawn through prepared images or a scratch layer instead, to the same
// pixels (see drawPrepared and drawThroughLayer).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Engine.h"
#include "platform/PixelBlend.h"
#include "platform/Render.h"
#include "platform/RendererState.h"
#include "platform/TriangleFill.h"

namespace plat {
namespace render {

namespace {

// Texels lo..hi of row c of the picture turned a quarter (its column c, top
// to bottom), made first where they are not yet: its strip is made over the
// texels asked for so far. `shown`: the row's texels that are not clear,
// first to last, once the whole strip is made; {0, INT_MAX} before.
const Uint32* turnedRow(Texture& t, int c, int lo, int hi, std::pair<int, int>& shown) {
    const SDL_Surface& s = *t.surface;
    constexpr int S = Texture::kTurnedStrip;
    if (!t.turned) {
        t.turned.reset(new std::uint32_t[std::size_t(s.w) * std::size_t(s.h)]);
        t.turnedMade.assign(std::size_t((s.w + S - 1) / S), {0, -1});
        t.turnedShown.assign(std::size_t(s.w), {0, INT_MAX});
    }
    const int strip = c / S, c0 = strip * S, n = std::min(S, s.w - c0);
    Uint32* turned = t.turned.get();
    auto make = [&](int r0, int r1) {  // texels r0..r1 of the strip's rows
        for (int r = r0; r <= r1; ++r) {
            const Uint32* from =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + std::ptrdiff_t(r) * s.pitch) + c0;
            Uint32* to = turned + std::size_t(c0) * std::size_t(s.h) + std::size_t(r);
            for (int j = 0; j < n; ++j) to[std::size_t(j) * std::size_t(s.h)] = from[j];
        }
    };
    lo = std::max(lo, 0);
    hi = std::min(hi, s.h - 1);
    std::pair<int, int>& made = t.turnedMade[std::size_t(strip)];
    if (made.first > made.second) {
        make(lo, hi);
        made = {lo, hi};
    } else {
        if (lo < made.first) make(lo, made.first - 1);
        if (hi > made.second) make(made.second + 1, hi);
        made = {std::min(made.first, lo), std::max(made.second, hi)};
    }
    if (made.first == 0 && made.second == s.h - 1 && t.turnedShown[std::size_t(c0)].second == INT_MAX)
        for (int j = 0; j < n; ++j) {
            const Uint32* row = turned + std::size_t(c0 + j) * std::size_t(s.h);
            int first = 0, last = s.h - 1;
            while (first <= last && !(row[first] >> 24)) ++first;
            while (last >= first && !(row[last] >> 24)) --last;
            t.turnedShown[std::size_t(c0 + j)] = {first, last};
        }
    shown = t.turnedShown[std::size_t(c)];
    return turned + std::size_t(c) * std::size_t(s.h);
}

Uint8 channel(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MUL;
        case BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

// An opaque image drawn in full over what lies below replaces it: the same
// pixels as blending, without the per-pixel arithmetic.
SDL_BlendMode imageBlend(const Texture& t, BlendMode b, Uint8 alpha) {
    return b == BlendMode::Normal && alpha == 255 && t.opaque ? SDL_BLENDMODE_NONE : sdlBlend(b);
}

// Whether every texel of columns x0..x1 and rows y0..y1 (inclusive, clamped
// to the picture) is clear, by the picture's wholly clear blocks (made on
// first use). False when not known.
bool allClear(Texture& t, long x0, long y0, long x1, long y1) {
    const SDL_Surface* s = t.surface;
    if (!s) return false;
    constexpr int B = Texture::kClearBlock;
    if (t.clearBlocks.empty()) {
        const int bw = (s->w + B - 1) / B, bh = (s->h + B - 1) / B;
        t.clearBlocksWide = bw;
        t.clearBlocks.assign(std::size_t(bw) * bh, 1);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if (row[x] >> 24) t.clearBlocks[std::size_t(y / B) * bw + x / B] = 0;
        }
    }
    x0 = std::max(0L, x0);
    y0 = std::max(0L, y0);
    x1 = std::min(long(s->w) - 1, x1);
    y1 = std::min(long(s->h) - 1, y1);
    if (x0 > x1 || y0 > y1) return false;
    for (long by = y0 / B; by <= y1 / B; ++by)
        for (long bx = x0 / B; bx <= x1 / B; ++bx)
            if (!t.clearBlocks[std::size_t(by) * t.clearBlocksWide + std::size_t(bx)]) return false;
    return true;
}

// The `skip` of the fillers for a picture with see-through parts: runs and
// blocks whose texels are all clear are passed over.
auto skipClear(const Texture& t) {
    Texture& pic = const_cast<Texture&>(t);  // its note of clear blocks
    return [&pic](long x0, long y0, long x1, long y1) { return allClear(pic, x0, y0, x1, y1); };
}

struct LocalBox {
    double x0, y0, x1, y1;
};

class Painter {
public:
    Painter(SDL_Renderer* r, RendererState& state, const ContentView& view, SDL_Surface* target)
        : r_(r), state_(state) {
        // Where SDL puts a pixel is worked out here too (prepared images, the
        // layer): only with no renderer scale and the viewport at the origin.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r_, &sx, &sy);
        SDL_Rect viewport{};
        SDL_RenderGetViewport(r_, &viewport);
        pixelExact_ = state_.software && sx == 1 && sy == 1 && viewport.x == 0 && viewport.y == 0 &&
                      SDL_GetRendererOutputSize(r_, &outW_, &outH_) == 0;
        // The frame's own pixels, when the caller gives the surface the
        // software renderer draws into: some things are drawn there directly.
        if (pixelExact_ && target && target->format->format == SDL_PIXELFORMAT_ARGB8888 && target->w == outW_ &&
            target->h == outH_ && !SDL_MUSTLOCK(target))
            target_ = target;
        view_.a = view.scale;
        view_.d = view.scale;
        view_.tx = view.offsetX - view.scale * view.originX;
        view_.ty = view.offsetY - view.scale * view.originY;
        clip_ = SDL_Rect{static_cast<int>(std::floor(view.offsetX)), static_cast<int>(std::floor(view.offsetY)),
                         static_cast<int>(std::ceil(view.visibleW * view.scale)),
                         static_cast<int>(std::ceil(view.visibleH * view.scale))};
        const SDL_Rect screen{0, 0, outW_, outH_};
        if (!SDL_IntersectRect(&clip_, &screen, &shown_)) shown_ = SDL_Rect{0, 0, 0, 0};
    }

    const SDL_Rect& clip() const { return clip_; }
    void setView(const Display::View& v) { world_ = v.transform(); }

    void draw(const DisplayObject& o, const Affine& parent, double parentAlpha) {
        if (!o.visible || o.isRemoved()) return;
        double alpha = parentAlpha * o.alpha;
        if (alpha <= 0) return;
        Affine m = o.inView ? parent * world_ * o.localTransform() : parent * o.localTransform();
        switch (o.kind()) {
            case DisplayObject::Kind::Group:
                for (const Obj& child : static_cast<const Group&>(o).children()) draw(*child, m, alpha);
                break;
            case DisplayObject::Kind::Image:
                drawImage(o, m, alpha);
                break;
            case DisplayObject::Kind::Rect:
                drawRect(o, m, alpha);
                break;
        }
    }

    void drawRoot(Group& root) { draw(root, view_, 1.0); }

    // Whether the first thing the frame draws covers the whole clip, every
    // pixel replaced: an upright rectangle filled with a repeated opaque
    // image at full strength (the race's ground), over the clip, its tiles a
    // whole number of pixels. Then nothing drawn before it would show.
    bool firstDrawCoversClip(const Group& root) {
        if (!pixelExact_) return false;  // a GPU may leave the clear showing between tiles
        Affine m;
        double alpha = 1;
        const DisplayObject* o = firstShown(root, view_, 1, m, alpha);
        if (!o) return false;
        if (o->kind() != DisplayObject::Kind::Rect || !o->fillTexture || !o->fillRepeat ||
            o->blend != BlendMode::Normal)
            return false;
        const SDL_Color c{channel(o->fill.r * o->tint.r), channel(o->fill.g * o->tint.g),
                          channel(o->fill.b * o->tint.b), channel(o->fill.a * o->tint.a * alpha)};
        if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255 || !axisAligned(m)) return false;
        if (!textureFor(o->fillTexture) || !o->fillTexture->opaque) return false;
        const LocalBox b = boundsOf(*o);
        const double tw = std::abs((b.x1 - b.x0) * o->fillScaleX) * m.a,
                     th = std::abs((b.y1 - b.y0) * o->fillScaleY) * m.d;
        if (!(tw >= 1 && th >= 1) || tw != std::floor(tw) || th != std::floor(th)) return false;
        double x0, y0, x1, y1;
        m.apply(b.x0, b.y0, x0, y0);
        m.apply(b.x1, b.y1, x1, y1);
        if (!(x0 <= clip_.x && y0 <= clip_.y && x1 >= clip_.x + clip_.w && y1 >= clip_.y + clip_.h)) return false;
        // drawImageFill draws nothing when the tiles would be too many.
        return (std::ceil(clip_.w / tw) + 1) * (std::ceil(clip_.h / th) + 1) <= 65536;
    }
    // The first object, in drawing order, that draws anything at all (shown,
    // not see-through): past groups hidden, gone or empty. Its transform to
    // pixels and its alpha come with it.
    const DisplayObject* firstShown(const DisplayObject& o, const Affine& parent, double parentAlpha, Affine& m,
                                    double& alpha) const {
        if (!o.visible || o.isRemoved() || parentAlpha * o.alpha <= 0) return nullptr;
        const Affine here = o.inView ? parent * world_ * o.localTransform() : parent * o.localTransform();
        if (o.kind() != DisplayObject::Kind::Group) {
            m = here;
            alpha = parentAlpha * o.alpha;
            return &o;
        }
        for (const Obj& child : static_cast<const Group&>(o).children())
            if (const DisplayObject* f = firstShown(*child, here, parentAlpha * o.alpha, m, alpha)) return f;
        return nullptr;
    }

    // The frame's own pixels, when things may be drawn there directly.
    SDL_Surface* frameTarget() const { return target_; }

    bool coversOutput() const {
        return clip_.x <= 0 && clip_.y <= 0 && clip_.x + clip_.w >= outW_ && clip_.y + clip_.h >= outH_;
    }

private:
    static LocalBox boundsOf(const DisplayObject& o) {
        double x0 = -o.anchorX * o.width, y0 = -o.anchorY * o.height;
        return {x0, y0, x0 + o.width, y0 + o.height};
    }

    // The part of a box of pixels inside the clip and the screen; false when none is.
    bool shownPart(const SDL_Rect& box, SDL_Rect& part) const { return SDL_IntersectRect(&box, &shown_, &part); }

    // Does the box, transformed to pixels (and grown by `margin` pixels), touch the screen?
    bool onScreen(const Affine& m, const LocalBox& b, double margin = 0) const {
        double xs[4], ys[4];
        m.apply(b.x0, b.y0, xs[0], ys[0]);
        m.apply(b.x1, b.y0, xs[1], ys[1]);
        m.apply(b.x1, b.y1, xs[2], ys[2]);
        m.apply(b.x0, b.y1, xs[3], ys[3]);
        double minX = *std::min_element(xs, xs + 4) - margin, maxX = *std::max_element(xs, xs + 4) + margin;
        double minY = *std::min_element(ys, ys + 4) - margin, maxY = *std::max_element(ys, ys + 4) + margin;
        return maxX > clip_.x && minX < clip_.x + clip_.w && maxY > clip_.y && minY < clip_.y + clip_.h;
    }

    static bool axisAligned(const Affine& m) {
        return std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 && m.a > 0 && m.d > 0;
    }

    SDL_Texture* textureFor(const std::shared_ptr<Texture>& t) {
        auto it = t->perRenderer.find(r_);
        if (it != t->perRenderer.end()) return it->second;
        // Pixels read lazily are read now; an image that turns out damaged
        // is drawn as nothing, with one console line.
        std::string error;
        if (!t->pixelsRead() && !t->readPixels(&error))
            std::cout << "could not load image " << t->path << ": " << error << std::endl;
        SDL_Texture* tex = t->surface ? SDL_CreateTextureFromSurface(r_, t->surface) : nullptr;
        // A failure is remembered too: no new attempt every frame.
        t->perRenderer[r_] = tex;
        state_.made.push_back(t);
        return tex;
    }

    // Queues a quad: local box `b` through `m`, texture coordinates u0..u1, v0..v1.
    void quad(const Affine& m, const LocalBox& b, SDL_Color c, double u0 = 0, double v0 = 0, double u1 = 1,
              double v1 = 1) {
        int base = static_cast<int>(verts_.size());
        auto put = [&](double x, double y, double u, double v) {
            double px, py;
            m.apply(x, y, px, py);
            verts_.push_back(SDL_Vertex{SDL_FPoint{float(px), float(py)}, c, SDL_FPoint{float(u), float(v)}});
        };
        put(b.x0, b.y0, u0, v0);
        put(b.x1, b.y0, u1, v0);
        put(b.x1, b.y1, u1, v1);
        put(b.x0, b.y1, u0, v1);
        // Both triangles end on the first corner. SDL's software renderer
        // multiplies a triangle's last texture coordinate by its area in 32
        // bits: with the far corner last, a large image drawn turned (a
        // 676 × 924 road piece already) overflows and shows stripes of
        // garbage; with texture coordinate 0 last there is nothing to overflow.
        for (int i : {1, 2, 0, 2, 3, 0}) index_.push_back(base + i);
    }

    void flush(SDL_Texture* tex) {
        if (!index_.empty()) {
            if (tex) {
                // Colour and alpha ride on the vertices.
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
            }
            SDL_RenderGeometry(r_, tex, verts_.data(), static_cast<int>(verts_.size()), index_.data(),
                               static_cast<int>(index_.size()));
        }
        verts_.clear();
        index_.clear();
    }

    void drawImage(const DisplayObject& o, const Affine& m, double alpha) {
        if (!o.texture) return;
        LocalBox b = boundsOf(o);
        if (!onScreen(m, b)) return;
        // Drawn by hand from the picture's pixels, an image needs no SDL
        // texture of its own (a copy of every pixel, made at first sight):
        // made only when SDL draws it.
        if (!pixelsFor(o.texture)) return;
        SDL_Color c{channel(o.tint.r), channel(o.tint.g), channel(o.tint.b), channel(o.tint.a * alpha)};
        if (c.a == 0) return;
        auto sdlTexture = [&] {
            SDL_Texture* tex = textureFor(o.texture);
            if (tex) SDL_SetTextureBlendMode(tex, imageBlend(*o.texture, o.blend, c.a));
            return tex;
        };
        const bool cpu = pixelExact_ && o.blend == BlendMode::Normal;
        if (!cpu && !sdlTexture()) return;
        if (axisAligned(m)) {
            SDL_FRect dst{float(m.a * b.x0 + m.tx), float(m.d * b.y0 + m.ty), float(m.a * (b.x1 - b.x0)),
                          float(m.d * (b.y1 - b.y0))};
            // SDL copies to the rectangle's corner and size truncated to whole
            // pixels; a scaled image that does not fit on the screen it first
            // scales as a whole into a scratch surface, every time.
            SDL_Rect box{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
            bool scaledAcrossEdge = (box.w != o.texture->width || box.h != o.texture->height) &&
                                    (box.x < 0 || box.y < 0 || box.x + box.w > outW_ || box.y + box.h > outH_);
            if (cpu && drawUprightDirect(*o.texture, c, box)) return;
            if (cpu && drawScaledInsideDirect(*o.texture, c, box)) return;
            if (!cpu || !scaledAcrossEdge || !drawPrepared(o.texture, c, box, Placement::Upright)) {
                SDL_Texture* tex = sdlTexture();
                if (!tex) return;
                SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(tex, c.a);
                SDL_RenderCopyF(r_, tex, nullptr, &dst);
            }
            return;
        }
        quad(m, b, c);
        if (cpu) {
            if (drawPreparedQuad(o.texture, c)) return;
            if (drawThroughLayer(*o.texture)) return;
        }
        SDL_Texture* tex = sdlTexture();
        if (!tex) {
            verts_.clear();
            index_.clear();
            return;
        }
        flush(tex);
    }

    // The picture's pixels, read now if they wait for the first draw; a
    // picture that turns out damaged is drawn as nothing, with one console
    // line (the one its SDL texture would give).
    bool pixelsFor(const std::shared_ptr<Texture>& t) {
        std::string error;
        if (!t->pixelsRead() && !t->readPixels(&error))
            std::cout << "could not load image " << t->path << ": " << error << std::endl;
        return t->surface != nullptr;
    }

    // An image upright on screen at its own size and in its own colours,
    // straight into the frame: SDL copies it to the box (its corner
    // truncated) cut by the clip; at full strength opaque texels replace the
    // pixel and others are blended, faded every texel is blended but the
    // clear ones.
    bool drawUprightDirect(Texture& t, SDL_Color c, const SDL_Rect& box) {
        const SDL_Surface* s = t.surface;
        if (!target_ || !s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || box.w != s->w || box.h != s->h)
            return false;
        if (c.r != 255 || c.g != 255 || c.b != 255) return false;
        const bool faded = c.a != 255;
        if (faded ? !fadedIsKnown() : !(t.opaque || copyBlend().valid)) return false;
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
                Uint32* to =
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + part.x;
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
    void copyInto(const Uint8* from, int pitch, bool opaque, const SDL_Rect& box, const SDL_Rect& part,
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
    bool drawScaledInsideDirect(const Texture& t, SDL_Color c, const SDL_Rect& box) {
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

    // How an image stands on screen when its box is upright there: as it
    // is, flipped (turned half round is both flips), or turned a quarter
    // (its rows become columns), with flips.
    enum Placement : int { Upright = 0, FlipX = 1, FlipY = 2, Transposed = 4 };
    static bool filledByTriangles(int placement) {
        return (placement & Transposed) || bool(placement & FlipX) != bool(placement & FlipY);
    }

    // The queued quad, when its corners are the corners of an upright box on
    // screen: drawn through a prepared image. False (the quad still queued)
    // when it is turned otherwise or the prepared image cannot be made.
    bool drawPreparedQuad(const std::shared_ptr<Texture>& t, SDL_Color c) {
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

    // An image turned half round, upright on screen, in its own colours:
    // straight into the frame as its prepared image would be
    // (scaled as SDL scales a copy, nearest texel, when the box is not its
    // size, then both ways flipped) and that image copied. Nothing is made
    // or kept, so an image first seen costs what it costs after.
    bool drawHalfTurnDirect(Texture& t, SDL_Color c, const SDL_Rect& box) {
        const SDL_Surface* s = t.surface;
        if (!target_ || !s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || box.w <= 0 || box.h <= 0) return false;
        if (c.r != 255 || c.g != 255 || c.b != 255) return false;
        const Uint32 fade = c.a;  // below 255: the prepared image's copy is a faded one
        if (fade != 255 ? !fadedIsKnown() : !(t.opaque || copyBlend().valid)) return false;
        SDL_Rect part;
        if (!shownPart(box, part)) {
            verts_.clear();
            index_.clear();
            return true;  // nothing of it on screen
        }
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
            const Uint32* from = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t(rows_[std::size_t(y - box.y)]) * s->pitch);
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
    bool drawPrepared(const std::shared_ptr<Texture>& t, SDL_Color c, const SDL_Rect& box, int placement) {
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
    bool copyPreparedDirect(SDL_Texture* image, bool opaque, SDL_Color c, const SDL_Rect& box) {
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
    SDL_Texture* makeImage(int w, int h, PixelTarget& pixels) {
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
    SDL_Texture* prepareUpright(const Texture& t, int w, int h, int placement) {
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
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src->pixels, src->w, src->h, 32, src->pitch,
                                                                   SDL_PIXELFORMAT_ARGB8888);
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
    SDL_Texture* prepareFilled(const Texture& t, int w, int h) {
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

    // The queued quad filling a whole box (its pixels, in the coordinates of
    // the quad's corners), turned a quarter or mirrored: along a row of the
    // box the filler steps down a column of the texture (or along a row,
    // mirrored) and down the box along the other, so a pixel's texel is its
    // column's part plus its row's part. The filler itself finds the texels
    // of the box's first row and column; every other pixel follows from
    // them. The last row and column, found by the filler too, must agree,
    // and every edge pixel be filled: else false.
    struct BoxTexels {
        SDL_Rect box;
        std::vector<Uint32> top, left;  // texel offsets along the first row and column
        std::ptrdiff_t corner = 0;
    };
    bool boxTexels(const SDL_Surface& tex, const SDL_Rect& box, BoxTexels& bt) const {
        const Uint32* first = static_cast<const Uint32*>(tex.pixels);
        constexpr Uint32 kUnset = 0xFFFFFFFFu;
        const int w = box.w, h = box.h;
        auto texelsOf = [&](SDL_Rect clip, int length, bool row) {
            std::vector<Uint32> found(std::size_t(length), kUnset);
            const PixelTarget line{found.data(), row ? length : 1, SDL_Point{clip.x, clip.y}, clip};
            fillQueued(tex, line, [first](Uint32& pixel, const Uint32* texel) { pixel = Uint32(texel - first); });
            return found;
        };
        bt.box = box;
        bt.top = texelsOf({box.x, box.y, w, 1}, w, true);
        bt.left = texelsOf({box.x, box.y, 1, h}, h, false);
        const auto bottom = texelsOf({box.x, box.y + h - 1, w, 1}, w, true);
        const auto right = texelsOf({box.x + w - 1, box.y, 1, h}, h, false);
        bt.corner = bt.top[0];
        auto at = [&](int x, int y) {
            return std::ptrdiff_t(bt.top[std::size_t(x)]) + bt.left[std::size_t(y)] - bt.corner;
        };
        for (int x = 0; x < w; ++x)
            if (bt.top[std::size_t(x)] == kUnset || bottom[std::size_t(x)] == kUnset ||
                std::ptrdiff_t(bottom[std::size_t(x)]) != at(x, h - 1))
                return false;
        for (int y = 0; y < h; ++y)
            if (bt.left[std::size_t(y)] == kUnset || right[std::size_t(y)] == kUnset ||
                std::ptrdiff_t(right[std::size_t(y)]) != at(w - 1, y))
                return false;
        return true;
    }

    // The pixels of `part` (inside the box) from the tables, a block at a
    // time, each through `put`; a block whose texels all lie in columns and
    // rows that `skip(x0, y0, x1, y1)` passes over is left as it is.
    template <class Put, class Skip>
    static void fillBox(const SDL_Surface& tex, const BoxTexels& bt, const PixelTarget& out, const SDL_Rect& part,
                        Put put, Skip skip) {
        const Uint32* first = static_cast<const Uint32*>(tex.pixels);
        const long rowStep = tex.pitch / 4;
        constexpr int kRows = 16, kColumns = 64;
        for (int by = part.y; by < part.y + part.h; by += kRows)
            for (int bx = part.x; bx < part.x + part.w; bx += kColumns) {
                // A texel's row follows the pixel's column or row alone, and
                // so does its column: the block's corners bound its texels.
                const int ex = std::min(part.x + part.w, bx + kColumns) - 1,
                          ey = std::min(part.y + part.h, by + kRows) - 1;
                long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
                for (int cx : {bx, ex})
                    for (int cy : {by, ey}) {
                        const long at =
                            long(bt.top[std::size_t(cx - bt.box.x)]) + bt.left[std::size_t(cy - bt.box.y)] - bt.corner;
                        x0 = std::min(x0, at % rowStep);
                        x1 = std::max(x1, at % rowStep);
                        y0 = std::min(y0, at / rowStep);
                        y1 = std::max(y1, at / rowStep);
                    }
                if (skip(x0, y0, x1, y1)) continue;
                for (int y = by; y < std::min(part.y + part.h, by + kRows); ++y) {
                    const Uint32* from = first + (std::ptrdiff_t(bt.left[std::size_t(y - bt.box.y)]) - bt.corner);
                    Uint32* to = out.pixels + std::ptrdiff_t(y - out.origin.y) * out.pitch - out.origin.x;
                    const Uint32* top = bt.top.data() - bt.box.x;
                    for (int x = bx; x < std::min(part.x + part.w, bx + kColumns); ++x) put(to[x], from + top[x]);
                }
            }
    }

    bool fillTurnedBox(const SDL_Surface& tex, int w, int h, const PixelTarget& out) const {
        BoxTexels bt;
        if (!boxTexels(tex, SDL_Rect{0, 0, w, h}, bt)) return false;
        fillBox(
            tex, bt, out, SDL_Rect{0, 0, w, h}, [](Uint32& pixel, const Uint32* texel) { pixel = *texel; },
            [](long, long, long, long) { return false; });
        return true;
    }

    // The queued quad, an upright box on screen turned a quarter or
    // mirrored, at full colour and strength: drawn straight into the frame,
    // each pixel as the prepared image's copy would leave it (the texel when
    // opaque, nothing when clear, SDL's blend of the two otherwise). Nothing
    // is made or kept, so an image first seen costs what it costs after.
    bool drawBoxDirect(const Texture& t, SDL_Color c, const SDL_Rect& box) {
        if (!target_ || !t.surface || t.surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
        if (c.r != 255 || c.g != 255 || c.b != 255) return false;
        const Uint32 fade = c.a;  // below 255: the prepared image's copy is a faded one
        if (fade != 255 ? !fadedIsKnown() : !(t.opaque || copyBlend().valid)) return false;
        SDL_Rect part;
        if (!shownPart(box, part)) {
            verts_.clear();
            index_.clear();
            return true;  // nothing of it on screen
        }
        BoxTexels bt;
        if (!boxTexels(*t.surface, box, bt)) return false;
        SDL_RenderFlush(r_);  // what is queued goes below
        if (drawBoxAlongRows(const_cast<Texture&>(t), bt, part, fade)) {
            verts_.clear();
            index_.clear();
            return true;
        }
        const PixelTarget frame{static_cast<Uint32*>(target_->pixels), target_->pitch / 4, {0, 0}, part};
        if (fade != 255) {
            fillBox(
                *t.surface, bt, frame, part,
                [fade](Uint32& pixel, const Uint32* texel) {
                    if (*texel >> 24) pixel = overFaded(*texel, pixel, fade);
                },
                skipClear(t));
        } else if (t.opaque) {
            fillBox(
                *t.surface, bt, frame, part, [](Uint32& pixel, const Uint32* texel) { pixel = *texel; },
                [](long, long, long, long) { return false; });
        } else {
            const CopyBlend& blend = copyBlend();
            fillBox(
                *t.surface, bt, frame, part,
                [&blend](Uint32& pixel, const Uint32* texel) { pixel = blend.onto(*texel, pixel); }, skipClear(t));
        }
        verts_.clear();
        index_.clear();
        return true;
    }

    // The box's texels (bt) drawn into the frame over `part` when a row of
    // the screen runs along one row of the picture (mirrored) or down one
    // column of it (turned a quarter): then each row of the screen reads one
    // row of the picture, or of the picture turned (made once), at the
    // columns of the box's first row. False when the texels go otherwise.
    bool drawBoxAlongRows(Texture& t, const BoxTexels& bt, const SDL_Rect& part, Uint32 fade) {
        const SDL_Surface& s = *t.surface;
        const long pitch = s.pitch / 4, r0 = long(bt.corner) / pitch, c0 = long(bt.corner) % pitch;
        const Uint32* top = bt.top.data() + (part.x - bt.box.x);
        const Uint32* left = bt.left.data() + (part.y - bt.box.y);
        bool alongRow = true, downColumn = true;
        for (int i = 0; i < part.w; ++i) {
            alongRow = alongRow && long(top[i]) / pitch == r0;
            downColumn = downColumn && long(top[i]) % pitch == c0;
        }
        for (int j = 0; j < part.h; ++j) {
            alongRow = alongRow && long(left[j]) % pitch == c0;
            downColumn = downColumn && long(left[j]) / pitch == r0;
        }
        if (!alongRow && !downColumn) return false;
        // Where along the row read each pixel of the screen's row finds its texel.
        columns_.resize(std::size_t(part.w));
        for (int i = 0; i < part.w; ++i)
            columns_[std::size_t(i)] = int(alongRow ? long(top[i]) % pitch : long(top[i]) / pitch);
        const CopyBlend& blend = copyBlend();
        const int* at = columns_.data();
        // The columns run one way or the other, so the pixels whose texels
        // lie between two texels of the row are one run.
        const bool rising = at[0] <= at[part.w - 1];
        const int lo = std::min(at[0], at[part.w - 1]), hi = std::max(at[0], at[part.w - 1]);  // texels read
        // Unscaled, the texels of a row lie side by side (+1) or the other
        // way round (-1): then read straight along the row.
        int step = rising ? 1 : -1;
        for (int i = 1; i < part.w && step; ++i)
            if (at[i] - at[i - 1] != step) step = 0;
        auto firstAt = [&](int v) {  // the first pixel whose texel lies at or past v along the row
            return int((rising ? std::lower_bound(at, at + part.w, v)
                               : std::lower_bound(at, at + part.w, v, std::greater<int>())) -
                       at);
        };
        for (int j = 0; j < part.h; ++j) {
            std::pair<int, int> shown{0, INT_MAX};
            const Uint32* from = alongRow
                                     ? reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                                       std::ptrdiff_t(long(left[j]) / pitch) * s.pitch)
                                     : turnedRow(t, int(long(left[j]) % pitch), lo, hi, shown);
            Uint32* to =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + (part.y + j) * target_->pitch) +
                part.x;
            if (fade != 255) {
                for (int i = 0; i < part.w; ++i)
                    if (from[at[i]] >> 24) to[i] = overFaded(from[at[i]], to[i], fade);
                continue;
            }
            if (t.opaque) {
                if (step == 1)
                    std::memcpy(to, from + at[0], std::size_t(part.w) * 4);
                else if (step == -1)
                    std::reverse_copy(from + at[part.w - 1], from + at[0] + 1, to);
                else
                    for (int i = 0; i < part.w; ++i) to[i] = from[at[i]];
                continue;
            }
            if (shown.first > shown.second) continue;  // a row of clear texels
            // Past the clear texels at either end of the row.
            int i0 = 0, i1 = part.w;
            if (shown.second != INT_MAX) {
                i0 = rising ? firstAt(shown.first) : firstAt(shown.second);
                i1 = rising ? firstAt(shown.second + 1) : firstAt(shown.first - 1);
            }
            if (i0 >= i1) continue;
            const Uint32* run = from + at[i0];
            if (step == 1)
                blendRun(
                    to + i0, i1 - i0, [run](int i) { return run[i]; }, blend);
            else if (step == -1)
                blendRun(
                    to + i0, i1 - i0, [run](int i) { return run[-i]; }, blend);
            else
                blendRun(
                    to + i0, i1 - i0, [from, at, i0](int i) { return from[at[i0 + i]]; }, blend);
        }
        return true;
    }

    // The queued quad's triangles filled into `out` as SDL's software renderer
    // fills them: its corners truncated to whole pixels, its texture
    // coordinates to whole texels.
    void fillQueued(const SDL_Surface& tex, const PixelTarget& out) const {
        fillQueued(tex, out, [](Uint32& pixel, const Uint32* texel) { pixel = *texel; });
    }
    template <class Put>
    void fillQueued(const SDL_Surface& tex, const PixelTarget& out, Put put) const {
        fillQueued(tex, out, put, [](long, long, long, long) { return false; });
    }
    template <class Put, class Skip>
    void fillQueued(const SDL_Surface& tex, const PixelTarget& out, Put put, Skip skip) const {
        auto corner = [&](int k) {
            const SDL_Vertex& v = verts_[index_[k]];
            return std::pair{SDL_Point{int(v.tex_coord.x * float(tex.w)), int(v.tex_coord.y * float(tex.h))},
                             SDL_Point{2 * int(v.position.x), 2 * int(v.position.y)}};
        };
        for (std::size_t k = 0; k + 2 < index_.size(); k += 3) {
            auto [s0, d0] = corner(k);
            auto [s1, d1] = corner(k + 1);
            auto [s2, d2] = corner(k + 2);
            fillTriangle(tex, s0, s1, s2, d0, d1, d2, out, put, skip);
        }
    }

    // SDL's software renderer blends a turned image pixel by pixel, with two
    // divisions, unpacking and blending arithmetic for every one. Instead the
    // image is filled, as SDL fills it but unblended, into a transparent
    // scratch layer over the part of the screen it can cover, and that part
    // of the layer blended onto the screen as one plain copy, tint and alpha
    // with it. Only partly transparent pixels of an untinted image may round
    // one step differently. False (the quad still queued) when the layer
    // cannot be used.
    bool drawThroughLayer(const Texture& t) {
        if (!t.surface || t.surface->format->format != SDL_PIXELFORMAT_ARGB8888 || verts_.empty()) return false;
        // The pixels the quad can touch: its corners truncated, and a pixel
        // more all round. Pixels of the layer the image does not cover stay
        // transparent and leave the screen as it is.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (const SDL_Vertex& v : verts_) {
            int x = static_cast<int>(v.position.x), y = static_cast<int>(v.position.y);
            x0 = std::min(x0, x - 1);
            y0 = std::min(y0, y - 1);
            x1 = std::max(x1, x + 2);
            y1 = std::max(y1, y + 2);
        }
        SDL_Rect box{x0, y0, x1 - x0, y1 - y0}, part;
        if (!shownPart(box, part)) {
            verts_.clear();
            index_.clear();
            return true;  // nothing of it on screen
        }
        const SDL_Color tint = verts_.front().color;
        if (target_ && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255 &&
            (t.opaque || copyBlend().valid)) {
            // At full colour and strength the layer's copy leaves a pixel
            // the image does not cover as it is, gives one it covers the
            // texel when that is opaque, nothing when it is clear, and SDL's
            // blend of the two otherwise: done straight into the frame, each
            // pixel as it is filled.
            SDL_RenderFlush(r_);  // what is queued goes below
            const PixelTarget frame{static_cast<Uint32*>(target_->pixels), target_->pitch / 4, {0, 0}, part};
            if (t.opaque) {
                fillQueued(*t.surface, frame);
            } else {
                const CopyBlend& blend = copyBlend();
                fillQueued(
                    *t.surface, frame,
                    [&blend](Uint32& pixel, const Uint32* texel) { pixel = blend.onto(*texel, pixel); }, skipClear(t));
            }
            verts_.clear();
            index_.clear();
            return true;
        }
        if (state_.layer && (state_.layerW < outW_ || state_.layerH < outH_)) {
            SDL_DestroyTexture(state_.layer);
            state_.layer = nullptr;
        }
        if (!state_.layer) {
            state_.layer = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW_, outH_);
            if (!state_.layer) return false;
            state_.layerW = outW_;
            state_.layerH = outH_;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(state_.layer, &part, &pixels, &pitch) != 0) return false;
        PixelTarget out{static_cast<Uint32*>(pixels), pitch / 4, SDL_Point{part.x, part.y}, part};
        for (int y = 0; y < part.h; ++y) std::fill_n(out.pixels + std::ptrdiff_t(y) * out.pitch, part.w, Uint32(0));
        fillQueued(*t.surface, out);
        SDL_UnlockTexture(state_.layer);
        const SDL_Color c = verts_.front().color;
        verts_.clear();
        index_.clear();
        SDL_SetTextureBlendMode(state_.layer, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(state_.layer, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(state_.layer, c.a);
        SDL_RenderCopy(r_, state_.layer, &part, &part);
        return true;
    }

    void drawRect(const DisplayObject& o, const Affine& m, double alpha) {
        LocalBox b = boundsOf(o);
        double sw = o.strokeWidth > 0 && o.stroke.a > 0 ? o.strokeWidth : 0;
        double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
        if (!onScreen(m, b, sw * scale)) return;

        SDL_Color fill{channel(o.fill.r * o.tint.r), channel(o.fill.g * o.tint.g), channel(o.fill.b * o.tint.b),
                       channel(o.fill.a * o.tint.a * alpha)};
        SDL_BlendMode blend = sdlBlend(o.blend);
        if (fill.a > 0) {
            if (o.fillTexture) {
                drawImageFill(o, m, b, fill);
            } else if (axisAligned(m)) {
                SDL_FRect dst{float(m.a * b.x0 + m.tx), float(m.d * b.y0 + m.ty), float(m.a * (b.x1 - b.x0)),
                              float(m.d * (b.y1 - b.y0))};
                if (fill.a == 255 || !fillDirect(dst, fill, blend)) {
                    SDL_SetRenderDrawBlendMode(r_, blend);
                    SDL_SetRenderDrawColor(r_, fill.r, fill.g, fill.b, fill.a);
                    SDL_RenderFillRectF(r_, &dst);
                }
            } else {
                SDL_SetRenderDrawBlendMode(r_, blend);
                quad(m, b, fill);
                flush(nullptr);
            }
        }
        if (sw > 0) {
            SDL_Color sc{channel(o.stroke.r), channel(o.stroke.g), channel(o.stroke.b), channel(o.stroke.a * alpha)};
            if (sc.a > 0) drawStroke(m, b, sw, sc, blend);
        }
    }

    // A see-through fill of an upright rectangle (the touch areas, alpha
    // 0.01, as large as a quarter of the screen), straight into the frame:
    // each pixel through the table of what SDL's own blended fill makes of
    // each value, over the rectangle SDL fills (its corner and size
    // truncated, at least a pixel) cut by the clip. False when the frame's
    // pixels are not at hand.
    bool fillDirect(const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode) {
        if (!target_) return false;
        const FillBlend& f = state_.fillBlend(c, mode);
        if (!f.valid) return false;
        SDL_Rect rect{int(dst.x), int(dst.y), std::max(int(dst.w), 1), std::max(int(dst.h), 1)};
        SDL_Rect part;
        if (!shownPart(rect, part)) return true;
        SDL_RenderFlush(r_);  // what is queued goes below
        const auto& [cb, cg, cr, ca] = f.channel;
        for (int y = part.y; y < part.y + part.h; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + part.x;
            if (f.scaled) {
                fillScaledRow(row, part.w, f);
                continue;
            }
            for (int x = 0; x < part.w; ++x) {
                const Uint32 p = row[x];
                row[x] = Uint32(cb[p & 255]) | Uint32(cg[p >> 8 & 255]) << 8 | Uint32(cr[p >> 16 & 255]) << 16 |
                         Uint32(ca[p >> 24]) << 24;
            }
        }
        return true;
    }

    // A frame centred on the rectangle's edge: eight triangles, no overlap at the corners.
    void drawStroke(const Affine& m, const LocalBox& b, double sw, SDL_Color c, SDL_BlendMode blend) {
        double h = sw / 2;
        LocalBox out{b.x0 - h, b.y0 - h, b.x1 + h, b.y1 + h};
        LocalBox in{b.x0 + h, b.y0 + h, b.x1 - h, b.y1 - h};
        SDL_SetRenderDrawBlendMode(r_, blend);
        if (in.x0 >= in.x1 || in.y0 >= in.y1) {
            quad(m, out, c);
            flush(nullptr);
            return;
        }
        auto put = [&](double x, double y) {
            double px, py;
            m.apply(x, y, px, py);
            verts_.push_back(SDL_Vertex{SDL_FPoint{float(px), float(py)}, c, SDL_FPoint{0, 0}});
        };
        put(out.x0, out.y0);
        put(out.x1, out.y0);
        put(out.x1, out.y1);
        put(out.x0, out.y1);
        put(in.x0, in.y0);
        put(in.x1, in.y0);
        put(in.x1, in.y1);
        put(in.x0, in.y1);
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            for (int k : {i, j, 4 + j, i, 4 + j, 4 + i}) index_.push_back(k);
        }
        flush(nullptr);
    }

    // The part of local box `b` that can be on screen: the screen's corners
    // taken back to the local frame, bounded, and cut with the box.
    LocalBox visiblePart(const Affine& m, const LocalBox& b) const {
        Affine inv = m.inverse();
        double xs[4], ys[4];
        double sx0 = clip_.x, sy0 = clip_.y, sx1 = clip_.x + clip_.w, sy1 = clip_.y + clip_.h;
        inv.apply(sx0, sy0, xs[0], ys[0]);
        inv.apply(sx1, sy0, xs[1], ys[1]);
        inv.apply(sx1, sy1, xs[2], ys[2]);
        inv.apply(sx0, sy1, xs[3], ys[3]);
        return {std::max(b.x0, *std::min_element(xs, xs + 4)), std::max(b.y0, *std::min_element(ys, ys + 4)),
                std::min(b.x1, *std::max_element(xs, xs + 4)), std::min(b.y1, *std::max_element(ys, ys + 4))};
    }

    // An uncut tile of an opaque image at full strength, scaled on screen
    // (the ground under the look-ahead camera): SDL scales it texel by texel
    // on every copy. Where SDL's scaled copy picks each pixel's texel by the
    // sizes alone, the tile is drawn through a prepared image of its size
    // (one for every tile), copied plainly: wholly inside the clip SDL scales
    // straight into the frame, and across the screen's edge it scales the
    // whole tile into a scratch image and copies that clipped, just as the
    // prepared image is. A tile on the screen but across the clip SDL cuts
    // before it scales, which picks other texels: left to SDL.
    bool drawScaledTile(const std::shared_ptr<Texture>& t, SDL_Color c, const SDL_FRect& dst) {
        if (!pixelExact_ || !t->opaque || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) return false;
        const SDL_Rect box{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};  // as SDL truncates it
        if (box.w == t->width && box.h == t->height) return false;           // a plain copy already
        const bool acrossEdge = box.x < 0 || box.y < 0 || box.x + box.w > outW_ || box.y + box.h > outH_;
        const bool insideClip = box.x >= clip_.x && box.y >= clip_.y && box.x + box.w <= clip_.x + clip_.w &&
                                box.y + box.h <= clip_.y + clip_.h;
        return (acrossEdge || insideClip) && drawPrepared(t, c, box, Placement::Upright);
    }

    // Image fill: the texture is fillScale times the rectangle's size, centred
    // on it; repeated, or with its edge pixels stretched outside it.
    void drawImageFill(const DisplayObject& o, const Affine& m, const LocalBox& b, SDL_Color c) {
        SDL_Texture* tex = textureFor(o.fillTexture);
        if (!tex) return;
        double tw = (b.x1 - b.x0) * o.fillScaleX, th = (b.y1 - b.y0) * o.fillScaleY;
        if (!(std::abs(tw) > 0) || !(std::abs(th) > 0)) return;
        tw = std::abs(tw);
        th = std::abs(th);
        double tx0 = (b.x0 + b.x1) / 2 - tw / 2, ty0 = (b.y0 + b.y1) / 2 - th / 2;  // one tile's corner
        SDL_SetTextureBlendMode(tex, imageBlend(*o.fillTexture, o.blend, c.a));
        if (o.fillRepeat) {
            LocalBox v = visiblePart(m, b);
            if (v.x0 >= v.x1 || v.y0 >= v.y1) return;
            long i0 = static_cast<long>(std::floor((v.x0 - tx0) / tw)),
                 i1 = static_cast<long>(std::ceil((v.x1 - tx0) / tw));
            long j0 = static_cast<long>(std::floor((v.y0 - ty0) / th)),
                 j1 = static_cast<long>(std::ceil((v.y1 - ty0) / th));
            if ((i1 - i0) * (j1 - j0) > 65536) return;  // sub-pixel tiles: nothing sensible to draw
            // Whole tiles, cut only by the rectangle's own edges: the clip
            // rectangle trims them at the screen's edges, and whole texture
            // coordinates keep every renderer exact.
            //
            // Upright on screen, an uncut tile is one rectangle copy, its
            // corner where the quad's would be and its size given as such.
            // As a quad its size would be the difference of two corners
            // rounded to floats, which can come out a little short: SDL then
            // squeezes the tile by a pixel, through its slow scaling path,
            // and leaves a one-pixel gap before the next tile.
            const bool upright = axisAligned(m);
            for (long j = j0; j < j1; ++j) {
                double y0 = ty0 + j * th, ya = std::max(y0, b.y0), yb = std::min(y0 + th, b.y1);
                if (ya >= yb) continue;
                for (long i = i0; i < i1; ++i) {
                    double x0 = tx0 + i * tw, xa = std::max(x0, b.x0), xb = std::min(x0 + tw, b.x1);
                    if (xa >= xb) continue;
                    if (upright && xa == x0 && xb == x0 + tw && ya == y0 && yb == y0 + th) {
                        flush(tex);  // cut tiles before this one keep their order
                        double px, py;
                        m.apply(x0, y0, px, py);
                        SDL_FRect dst{float(px), float(py), float(m.a * tw), float(m.d * th)};
                        if (drawScaledTile(o.fillTexture, c, dst)) continue;
                        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
                        SDL_SetTextureAlphaMod(tex, c.a);
                        SDL_RenderCopyF(r_, tex, nullptr, &dst);
                        continue;
                    }
                    quad(m, {xa, ya, xb, yb}, c, (xa - x0) / tw, (ya - y0) / th, (xb - x0) / tw, (yb - y0) / th);
                }
            }
            flush(tex);
            return;
        }
        // Clamped: up to three spans each way; outside the texture the edge texel repeats.
        double xsplit[4] = {b.x0, std::clamp(tx0, b.x0, b.x1), std::clamp(tx0 + tw, b.x0, b.x1), b.x1};
        double ysplit[4] = {b.y0, std::clamp(ty0, b.y0, b.y1), std::clamp(ty0 + th, b.y0, b.y1), b.y1};
        int texW = 1, texH = 1;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        // Span 0 lies before the texture, 1 on it, 2 after it.
        auto coord = [](int span, double t, double halfTexel) {
            if (span == 0) return halfTexel;
            if (span == 2) return 1 - halfTexel;
            return std::clamp(t, 0.0, 1.0);
        };
        for (int j = 0; j < 3; ++j) {
            if (ysplit[j + 1] <= ysplit[j]) continue;
            double va = coord(j, (ysplit[j] - ty0) / th, 0.5 / texH),
                   vb = coord(j, (ysplit[j + 1] - ty0) / th, 0.5 / texH);
            for (int i = 0; i < 3; ++i) {
                if (xsplit[i + 1] <= xsplit[i]) continue;
                double ua = coord(i, (xsplit[i] - tx0) / tw, 0.5 / texW),
                       ub = coord(i, (xsplit[i + 1] - tx0) / tw, 0.5 / texW);
                quad(m, {xsplit[i], ysplit[j], xsplit[i + 1], ysplit[j + 1]}, c, ua, va, ub, vb);
            }
        }
        flush(tex);
    }

    SDL_Renderer* r_;
    RendererState& state_;
    bool pixelExact_ = false;        // a software renderer whose pixels are worked out here as SDL does
    SDL_Surface* target_ = nullptr;  // ... and the surface it draws into, when known
    int outW_ = 0, outH_ = 0;
    Affine view_;
    SDL_Rect clip_;
    SDL_Rect shown_{};  // the clip cut by the screen: what a frame's pixels can show
    std::vector<SDL_Vertex> verts_;
    std::vector<int> index_;
    std::vector<int> columns_;  // scratch: texel columns along a row of the screen
    std::vector<int> rows_;     // ... and texel rows down the screen
    Affine world_;              // the display's view, for the objects drawn through it
};

// Whether SDL's software renderer takes two triangles in a row, `prev` and
// `cur` (corner numbers), for a rectangle and fills that instead of them
// (SDL_SW_RenderGeometryRaw, one colour): they share two corners, and the
// third corner of each lines up with the top left and the bottom right found
// among the corners of `cur`.
bool pairFillsRectangle(const SDL_Vertex* v, const int prev[3], const int cur[3]) {
    int shared = 0;
    for (int j = 0; j < 3; ++j)
        if (prev[j] == cur[0] || prev[j] == cur[1] || prev[j] == cur[2]) ++shared;
    if (shared != 2) return false;
    auto x = [v](int k) { return v[k].position.x; };
    auto y = [v](int k) { return v[k].position.y; };
    const int k0 = cur[0], k1 = cur[1], k2 = cur[2];
    int a, b;
    if (x(k0) <= x(k1) && y(k0) <= y(k1))
        a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
    else
        a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
    if (x(k0) >= x(k1) && y(k0) >= y(k1))
        b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
    else
        b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
    auto other = [a, b](const int* k) { return k[0] != a && k[0] != b ? k[0] : k[1] != a && k[1] != b ? k[1] : k[2]; };
    auto square = [&](int c) { return (x(a) == x(c) && y(b) == y(c)) || (y(a) == y(c) && x(b) == x(c)); };
    return square(other(cur)) && square(other(prev));
}

// A triangle of one colour blended into the frame as SDL's software
// renderer fills it (SDL_SW_FillTriangle): corners in half pixels, over its
// bounding box cut by the frame, the pixel centres inside by the top-left
// rule, in SDL's 32-bit sums (the corners are kept small enough for them).
// SDL fills those pixels of a clear scratch image with the colour and blits
// it blended: each pixel inside gets the colour copied over it, the others
// stay as they are.
void blendTriangle(SDL_Surface& frame, SDL_Point d0, SDL_Point d1, SDL_Point d2, Uint32 colour, const CopyBlend& b) {
    auto cross = [](SDL_Point p, SDL_Point q, int cx, int cy) {
        return (q.x - p.x) * (cy - p.y) - (q.y - p.y) * (cx - p.x);
    };
    const int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    const SDL_Rect all{0, 0, frame.w, frame.h};
    if (!SDL_IntersectRect(&box, &all, &box)) return;
    const bool clockwise = area > 0;
    const int sign = clockwise ? 1 : -1;
    const int dx0 = sign * 2 * (d1.y - d2.y), dx1 = sign * 2 * (d2.y - d0.y), dx2 = sign * 2 * (d0.y - d1.y);
    const int dy0 = sign * 2 * (d2.x - d1.x), dy1 = sign * 2 * (d0.x - d2.x), dy2 = sign * 2 * (d1.x - d0.x);
    const int px = 2 * box.x + 1, py = 2 * box.y + 1;
    long long w0 = sign * cross(d1, d2, px, py), w1 = sign * cross(d2, d0, px, py), w2 = sign * cross(d0, d1, px, py);
    auto topLeft = [clockwise](SDL_Point p, SDL_Point q) {
        return clockwise ? (p.y == q.y && p.x < q.x) || q.y < p.y : (p.y == q.y && q.x < p.x) || p.y < q.y;
    };
    const int bias0 = topLeft(d1, d2) ? 0 : -1, bias1 = topLeft(d2, d0) ? 0 : -1, bias2 = topLeft(d0, d1) ? 0 : -1;
    auto floorDiv = [](long long p, long long q) { return p / q - ((p % q != 0) && ((p < 0) != (q < 0))); };
    // Along a row, w + x * dx + bias >= 0 from `from` on (dx > 0) or up to `to` (dx < 0).
    auto limit = [&](long long w, long long dx, long long bias, long long& from, long long& to) {
        if (dx > 0)
            from = std::max(from, -floorDiv(w + bias, dx));
        else if (dx < 0)
            to = std::min(to, floorDiv(w + bias, -dx));
        else if (w + bias < 0)
            to = -1;
    };
    for (int y = 0; y < box.h; ++y, w0 += dy0, w1 += dy1, w2 += dy2) {
        long long from = 0, to = box.w - 1;
        limit(w0, dx0, bias0, from, to);
        limit(w1, dx1, bias1, from, to);
        limit(w2, dx2, bias2, from, to);
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame.pixels) + (box.y + y) * frame.pitch) + box.x;
        for (long long x = from; x <= to; ++x) row[x] = b.onto(colour, row[x]);
    }
}

// The alert's fills straight into the frame's pixels: the dim through the
// table of SDL's own blended fill, the rounded panels triangle by triangle
// as SDL fills them. The queued drawing goes first.
class FrameFills : public DirectFills {
public:
    FrameFills(SDL_Renderer* r, RendererState& state, SDL_Surface& frame) : r_(r), state_(state), frame_(frame) {}

    bool fillOutput(const SDL_Color& c) override {
        const FillBlend& f = state_.fillBlend(c, SDL_BLENDMODE_BLEND);
        if (!f.valid || !f.scaled) return false;
        SDL_RenderFlush(r_);
        for (int y = 0; y < frame_.h; ++y)
            fillScaledRow(reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame_.pixels) + y * frame_.pitch), frame_.w,
                          f);
        return true;
    }

    bool fillTriangles(const SDL_Vertex* v, int count, const int* indices, int indexCount) override {
        const CopyBlend& blend = copyBlend();
        if (!blend.valid || indexCount % 3 != 0) return false;
        constexpr float kFar = 4096;  // half-pixel sums stay within 32 bits
        for (int i = 0; i < count; ++i)
            if (!(std::abs(v[i].position.x) < kFar && std::abs(v[i].position.y) < kFar) ||
                std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0)
                return false;
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] < 0 || indices[i] >= count) return false;
        for (int i = 3; i < indexCount; i += 3)
            if (pairFillsRectangle(v, indices + i - 3, indices + i)) return false;
        SDL_RenderFlush(r_);
        const SDL_Color c = v[0].color;
        const Uint32 colour = Uint32(c.a) << 24 | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
        auto corner = [v](int k) { return SDL_Point{int(v[k].position.x) * 2, int(v[k].position.y) * 2}; };
        for (int i = 0; i + 2 < indexCount; i += 3)
            blendTriangle(frame_, corner(indices[i]), corner(indices[i + 1]), corner(indices[i + 2]), colour, blend);
        return true;
    }

private:
    SDL_Renderer* r_;
    RendererState& state_;
    SDL_Surface& frame_;
};

}  // namespace

}  // namespace render

FrameRenderer::FrameRenderer(Engine& engine, SDL_Renderer* renderer, SDL_Surface* target)
    : engine_(engine),
      renderer_(renderer),
      target_(target),
      state_(std::make_unique<RendererState>(renderer, engine.display().fonts())) {}

FrameRenderer::~FrameRenderer() {
    engine_.display().textures().forgetRenderer(renderer_);
    for (auto& weak : state_->made) {
        auto t = weak.lock();
        if (!t) continue;
        auto pr = t->perRenderer.find(renderer_);
        if (pr == t->perRenderer.end()) continue;
        if (pr->second) SDL_DestroyTexture(pr->second);
        t->perRenderer.erase(pr);
    }
    state_->release();
}

void FrameRenderer::draw(int outW, int outH) {
    SDL_Renderer* renderer = renderer_;
    Display& d = engine_.display();
    ContentView view = ContentView::fit(d, outW, outH);

    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (view.scale <= 0) {
        SDL_RenderClear(renderer);
        return;
    }

    RendererState& state = *state_;
    ++state.frame;
    render::Painter painter(renderer, state, view, target_);
    painter.setView(d.view);
    // The black clear and the background under a ground that covers them
    // both would be replaced pixel for pixel: not drawn.
    const bool covered = painter.coversOutput() && painter.firstDrawCoversClip(d.root());
    if (!covered) SDL_RenderClear(renderer);
    SDL_RenderSetClipRect(renderer, &painter.clip());
    SDL_SetRenderDrawColor(renderer, render::channel(d.background.r), render::channel(d.background.g),
                           render::channel(d.background.b), 255);
    if (!covered) SDL_RenderFillRect(renderer, &painter.clip());
    painter.drawRoot(d.root());
    SDL_RenderSetClipRect(renderer, nullptr);
    state.trimPrepared();

    if (const Alert* a = engine_.alerts().top()) {
        // Over the whole frame, unclipped: its fills may go straight into its pixels.
        SDL_Surface* frame = painter.frameTarget();
        std::unique_ptr<render::FrameFills> direct;
        if (frame && frame->w == view.outW && frame->h == view.outH)
            direct = std::make_unique<render::FrameFills>(renderer, state, *frame);
        drawAlert(renderer, state.texts, d, *a, view, direct.get());
    }
}

bool renderShot(Engine& engine, const std::string& path, std::string& error) {
    int w = engine.display().screenWidthPx(), h = engine.display().screenHeightPx();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        error = SDL_GetError();
        SDL_FreeSurface(surface);
        return false;
    }
    {
        FrameRenderer frames(engine, r, surface);
        frames.draw(w, h);
        SDL_RenderFlush(r);
    }
    SDL_DestroyRenderer(r);
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace plat