// Drawing the display list with an SDL renderer: the window's, or a software
// renderer into a surface for headless shots.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Backend.h"

namespace plat {

namespace {

// Textures made from images, per renderer, so they can go with the renderer.
std::map<SDL_Renderer*, std::vector<std::weak_ptr<Texture>>>& madeTextures() {
    static std::map<SDL_Renderer*, std::vector<std::weak_ptr<Texture>>> m;
    return m;
}

Uint8 channel(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Add: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        case BlendMode::Normal: break;
    }
    return SDL_BLENDMODE_BLEND;
}

struct LocalBox {
    double x0, y0, x1, y1;
};

class Painter {
public:
    Painter(SDL_Renderer* r, const ContentView& view) : r_(r) {
        view_.a = view.scale;
        view_.d = view.scale;
        view_.tx = view.offsetX - view.scale * view.originX;
        view_.ty = view.offsetY - view.scale * view.originY;
        clip_ = SDL_Rect{static_cast<int>(std::floor(view.offsetX)), static_cast<int>(std::floor(view.offsetY)),
                         static_cast<int>(std::ceil(view.visibleW * view.scale)),
                         static_cast<int>(std::ceil(view.visibleH * view.scale))};
    }

    const SDL_Rect& clip() const { return clip_; }

    void draw(const DisplayObject& o, const Affine& parent, double parentAlpha) {
        if (!o.visible || o.isRemoved()) return;
        double alpha = parentAlpha * o.alpha;
        if (alpha <= 0) return;
        Affine m = parent * o.localTransform();
        switch (o.kind()) {
            case DisplayObject::Kind::Group:
                for (const Obj& child : static_cast<const Group&>(o).children()) draw(*child, m, alpha);
                break;
            case DisplayObject::Kind::Image: drawImage(o, m, alpha); break;
            case DisplayObject::Kind::Rect: drawRect(o, m, alpha); break;
        }
    }

    void drawRoot(Group& root) { draw(root, view_, 1.0); }

private:
    static LocalBox boundsOf(const DisplayObject& o) {
        double x0 = -o.anchorX * o.width, y0 = -o.anchorY * o.height;
        return {x0, y0, x0 + o.width, y0 + o.height};
    }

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
        SDL_Texture* tex = t->surface ? SDL_CreateTextureFromSurface(r_, t->surface) : nullptr;
        // A failure is remembered too: no new attempt every frame.
        t->perRenderer[r_] = tex;
        madeTextures()[r_].push_back(t);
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
        SDL_Texture* tex = textureFor(o.texture);
        if (!tex) return;
        SDL_Color c{channel(o.tint.r), channel(o.tint.g), channel(o.tint.b), channel(o.tint.a * alpha)};
        if (c.a == 0) return;
        SDL_SetTextureBlendMode(tex, sdlBlend(o.blend));
        if (axisAligned(m)) {
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            SDL_FRect dst{float(m.a * b.x0 + m.tx), float(m.d * b.y0 + m.ty), float(m.a * (b.x1 - b.x0)),
                          float(m.d * (b.y1 - b.y0))};
            SDL_RenderCopyF(r_, tex, nullptr, &dst);
            return;
        }
        quad(m, b, c);
        flush(tex);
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
                drawImageFill(o, m, b, fill, blend);
            } else if (axisAligned(m)) {
                SDL_SetRenderDrawBlendMode(r_, blend);
                SDL_SetRenderDrawColor(r_, fill.r, fill.g, fill.b, fill.a);
                SDL_FRect dst{float(m.a * b.x0 + m.tx), float(m.d * b.y0 + m.ty), float(m.a * (b.x1 - b.x0)),
                              float(m.d * (b.y1 - b.y0))};
                SDL_RenderFillRectF(r_, &dst);
            } else {
                SDL_SetRenderDrawBlendMode(r_, blend);
                quad(m, b, fill);
                flush(nullptr);
            }
        }
        if (sw > 0) {
            SDL_Color sc{channel(o.stroke.r), channel(o.stroke.g), channel(o.stroke.b),
                         channel(o.stroke.a * alpha)};
            if (sc.a > 0) drawStroke(m, b, sw, sc, blend);
        }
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

    // Image fill: the texture is fillScale times the rectangle's size, centred
    // on it; repeated, or with its edge pixels stretched outside it.
    void drawImageFill(const DisplayObject& o, const Affine& m, const LocalBox& b, SDL_Color c,
                       SDL_BlendMode blend) {
        SDL_Texture* tex = textureFor(o.fillTexture);
        if (!tex) return;
        double tw = (b.x1 - b.x0) * o.fillScaleX, th = (b.y1 - b.y0) * o.fillScaleY;
        if (!(std::abs(tw) > 0) || !(std::abs(th) > 0)) return;
        tw = std::abs(tw);
        th = std::abs(th);
        double tx0 = (b.x0 + b.x1) / 2 - tw / 2, ty0 = (b.y0 + b.y1) / 2 - th / 2;  // one tile's corner
        SDL_SetTextureBlendMode(tex, blend);
        if (o.fillRepeat) {
            LocalBox v = visiblePart(m, b);
            if (v.x0 >= v.x1 || v.y0 >= v.y1) return;
            long i0 = static_cast<long>(std::floor((v.x0 - tx0) / tw)), i1 = static_cast<long>(std::ceil((v.x1 - tx0) / tw));
            long j0 = static_cast<long>(std::floor((v.y0 - ty0) / th)), j1 = static_cast<long>(std::ceil((v.y1 - ty0) / th));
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

    SDL_Renderer* r_;
    Affine view_;
    SDL_Rect clip_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> index_;
};

}  // namespace

void renderFrame(Engine& engine, SDL_Renderer* renderer, int outW, int outH) {
    Display& d = engine.display();
    ContentView view = ContentView::fit(d, outW, outH);

    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (view.scale <= 0) return;

    Painter painter(renderer, view);
    SDL_RenderSetClipRect(renderer, &painter.clip());
    SDL_SetRenderDrawColor(renderer, channel(d.background.r), channel(d.background.g), channel(d.background.b), 255);
    SDL_RenderFillRect(renderer, &painter.clip());
    painter.drawRoot(d.root());
    SDL_RenderSetClipRect(renderer, nullptr);

    if (const Alert* a = engine.alerts().top()) drawAlert(renderer, d, *a, view);
    if (engine.ads().showing()) drawAdvert(renderer, d, view);
}

void releaseRenderer(Engine& engine, SDL_Renderer* renderer) {
    engine.display().textures().forgetRenderer(renderer);
    auto& made = madeTextures();
    auto it = made.find(renderer);
    if (it != made.end()) {
        for (auto& weak : it->second) {
            auto t = weak.lock();
            if (!t) continue;
            auto pr = t->perRenderer.find(renderer);
            if (pr == t->perRenderer.end()) continue;
            if (pr->second) SDL_DestroyTexture(pr->second);
            t->perRenderer.erase(pr);
        }
        made.erase(it);
    }
    forgetOverlayRenderer(renderer);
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
    renderFrame(engine, r, w, h);
    SDL_RenderFlush(r);
    releaseRenderer(engine, r);
    SDL_DestroyRenderer(r);
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace plat
