// Drawing the display list with an SDL renderer: the window's, or a software
// renderer into a surface for headless shots. On a software renderer the
// images that SDL would turn, flip or scale pixel by pixel on every draw are
// drawn through prepared images or a scratch layer instead, to the same
// pixels (see Painter::drawPrepared in PainterImages.cpp and
// Painter::drawThroughLayer in PainterTurned.cpp).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/AlertView.h"
#include "platform/Engine.h"
#include "platform/Painter.h"
#include "platform/PixelBlend.h"
#include "platform/Render.h"
#include "platform/RendererState.h"

namespace plat {
namespace render {

namespace {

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