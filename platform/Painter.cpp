// Drawing the display list: the walk of the list, rectangles, fills and
// strokes, and images (see Painter.h).
#include "platform/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/PixelBlend.h"

namespace plat::render {

namespace {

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

}  // namespace

Painter::Painter(SDL_Renderer* r, RendererState& state, const ContentView& view, SDL_Surface* target)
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

void Painter::draw(const DisplayObject& o, const Affine& parent, double parentAlpha) {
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

bool Painter::firstDrawCoversClip(const Group& root) {
    if (!pixelExact_) return false;  // a GPU may leave the clear showing between tiles
    Affine m;
    double alpha = 1;
    const DisplayObject* o = firstShown(root, view_, 1, m, alpha);
    if (!o) return false;
    if (o->kind() != DisplayObject::Kind::Rect || !o->fillTexture || !o->fillRepeat || o->blend != BlendMode::Normal)
        return false;
    const SDL_Color c{channel(o->fill.r * o->tint.r), channel(o->fill.g * o->tint.g), channel(o->fill.b * o->tint.b),
                      channel(o->fill.a * o->tint.a * alpha)};
    if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255 || !axisAligned(m)) return false;
    if (!textureFor(o->fillTexture) || !o->fillTexture->opaque) return false;
    const LocalBox b = boundsOf(*o);
    const double tw = std::abs((b.x1 - b.x0) * o->fillScaleX) * m.a, th = std::abs((b.y1 - b.y0) * o->fillScaleY) * m.d;
    if (!(tw >= 1 && th >= 1) || tw != std::floor(tw) || th != std::floor(th)) return false;
    double x0, y0, x1, y1;
    m.apply(b.x0, b.y0, x0, y0);
    m.apply(b.x1, b.y1, x1, y1);
    if (!(x0 <= clip_.x && y0 <= clip_.y && x1 >= clip_.x + clip_.w && y1 >= clip_.y + clip_.h)) return false;
    // drawImageFill draws nothing when the tiles would be too many.
    return (std::ceil(clip_.w / tw) + 1) * (std::ceil(clip_.h / th) + 1) <= 65536;
}

const DisplayObject* Painter::firstShown(const DisplayObject& o, const Affine& parent, double parentAlpha, Affine& m,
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

// Does the box, transformed to pixels (and grown by `margin` pixels), touch the screen?
bool Painter::onScreen(const Affine& m, const LocalBox& b, double margin) const {
    double xs[4], ys[4];
    m.apply(b.x0, b.y0, xs[0], ys[0]);
    m.apply(b.x1, b.y0, xs[1], ys[1]);
    m.apply(b.x1, b.y1, xs[2], ys[2]);
    m.apply(b.x0, b.y1, xs[3], ys[3]);
    double minX = *std::min_element(xs, xs + 4) - margin, maxX = *std::max_element(xs, xs + 4) + margin;
    double minY = *std::min_element(ys, ys + 4) - margin, maxY = *std::max_element(ys, ys + 4) + margin;
    return maxX > clip_.x && minX < clip_.x + clip_.w && maxY > clip_.y && minY < clip_.y + clip_.h;
}

SDL_Texture* Painter::textureFor(const std::shared_ptr<Texture>& t) {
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
void Painter::quad(const Affine& m, const LocalBox& b, SDL_Color c, double u0, double v0, double u1, double v1) {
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

void Painter::flush(SDL_Texture* tex) {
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

void Painter::drawImage(const DisplayObject& o, const Affine& m, double alpha) {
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
bool Painter::pixelsFor(const std::shared_ptr<Texture>& t) {
    std::string error;
    if (!t->pixelsRead() && !t->readPixels(&error))
        std::cout << "could not load image " << t->path << ": " << error << std::endl;
    return t->surface != nullptr;
}

void Painter::drawRect(const DisplayObject& o, const Affine& m, double alpha) {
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
bool Painter::fillDirect(const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode) {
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
void Painter::drawStroke(const Affine& m, const LocalBox& b, double sw, SDL_Color c, SDL_BlendMode blend) {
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
LocalBox Painter::visiblePart(const Affine& m, const LocalBox& b) const {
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
bool Painter::drawScaledTile(const std::shared_ptr<Texture>& t, SDL_Color c, const SDL_FRect& dst) {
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
void Painter::drawImageFill(const DisplayObject& o, const Affine& m, const LocalBox& b, SDL_Color c) {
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
        double va = coord(j, (ysplit[j] - ty0) / th, 0.5 / texH), vb = coord(j, (ysplit[j + 1] - ty0) / th, 0.5 / texH);
        for (int i = 0; i < 3; ++i) {
            if (xsplit[i + 1] <= xsplit[i]) continue;
            double ua = coord(i, (xsplit[i] - tx0) / tw, 0.5 / texW),
                   ub = coord(i, (xsplit[i + 1] - tx0) / tw, 0.5 / texW);
            quad(m, {xsplit[i], ysplit[j], xsplit[i + 1], ysplit[j + 1]}, c, ua, va, ub, vb);
        }
    }
    flush(tex);
}

}  // namespace plat::render
