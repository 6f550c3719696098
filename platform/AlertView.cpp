/*
 * Lays out, hit-tests and draws the alert dialog above the game. layoutAlert() wraps the text and
 * places the panel and buttons in content units; both alertButtonAt() and drawAlert() rely on it,
 * so clicks and pixels follow the same boxes. ContentView::fit() supplies the mapping from those
 * units to output pixels. Fills go first to `direct` and, if it is absent or declines, to the SDL
 * renderer; text comes from OverlayText's textures. The layout is not kept between calls, so a
 * changed alert or display takes effect at the next one.
 */
#include "platform/AlertView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/Engine.h"
#include "platform/Fonts.h"

namespace plat {

namespace {

// Breaks text into lines no wider than `width`, at spaces and at newlines.
std::vector<std::string> wrap(Fonts& fonts, const std::string& text, bool bold, double size, double width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        std::size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            std::size_t j = para.find(' ', i);
            std::string word = para.substr(i, j == std::string::npos ? std::string::npos : j - i);
            i = j == std::string::npos ? para.size() : j + 1;
            // Repeated spaces give empty words; skipping them shrinks each run to one space.
            if (word.empty()) continue;
            std::string candidate = line;
            if (!candidate.empty()) candidate += ' ';
            candidate += word;
            // The first word of a line is taken whatever its width, so a single word wider than
            // `width` overflows instead of being split.
            if (!line.empty() && fonts.measure(candidate, bold, size) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
        }
        // Blank lines between paragraphs are kept: "a\n\nb" gives "a", "" and "b". After a final
        // newline the empty rest adds nothing.
        if (any || !para.empty() || nl != std::string::npos) lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// ---- Drawing helpers (pixels) ---------------------------------------------------

struct Rgba {
    Uint8 r, g, b, a;
};

void fillAll(SDL_Renderer* r, const ContentView& view, Rgba c, DirectFills* direct) {
    if (direct && direct->fillOutput(SDL_Color{c.r, c.g, c.b, c.a})) return;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_Rect all{0, 0, view.outW, view.outH};
    SDL_RenderFillRect(r, &all);
}

// A rounded rectangle given in content units, as a triangle fan.
void fillRounded(SDL_Renderer* r, const ContentView& view, const Box& b, double radius, Rgba c, DirectFills* direct) {
    double x0 = view.pixelX(b.x), y0 = view.pixelY(b.y);
    double x1 = view.pixelX(b.x + b.w), y1 = view.pixelY(b.y + b.h);
    // Held to half the shorter side, so the corner arcs of a small box do not cross.
    double rad = std::min({radius * view.scale, (x1 - x0) / 2, (y1 - y0) / 2});
    SDL_Color col{c.r, c.g, c.b, c.a};
    std::vector<SDL_Vertex> v;
    v.push_back({SDL_FPoint{float((x0 + x1) / 2), float((y0 + y1) / 2)}, col, SDL_FPoint{0, 0}});
    const int seg = 8;
    const double pi = 3.14159265358979323846;
    struct Corner {
        double cx, cy, start;
    } corners[4] = {
        {x1 - rad, y0 + rad, -pi / 2}, {x1 - rad, y1 - rad, 0}, {x0 + rad, y1 - rad, pi / 2}, {x0 + rad, y0 + rad, pi}};
    // Pixel y points down, so growing angles run clockwise, from the top of the upper right corner
    // round to the upper left. Each corner gives seg + 1 = 9 points: 36 on the rim, 37 vertices
    // with the centre.
    for (auto& k : corners)
        for (int i = 0; i <= seg; ++i) {
            double a = k.start + (pi / 2) * i / seg;
            v.push_back(
                {SDL_FPoint{float(k.cx + rad * std::cos(a)), float(k.cy + rad * std::sin(a))}, col, SDL_FPoint{0, 0}});
        }
    std::vector<int> idx;
    int n = static_cast<int>(v.size()) - 1;
    // Triangle i joins the centre, rim point i and the next one; the last wraps from 36 back to 1
    // and closes the outline. The straight sides come from the triangles that span two corners.
    for (int i = 1; i <= n; ++i) {
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i == n ? 1 : i + 1);
    }
    if (direct && direct->fillTriangles(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size())))
        return;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

// One line of text with its centre (align 0) or left edge (align -1) at cx,
// its vertical centre at cy; content units.
void drawText(SDL_Renderer* r, OverlayText& texts, const ContentView& view, const std::string& text, bool bold,
              double size, double cx, double cy, Rgba c, int align = 0) {
    // Glyphs are rendered at their final pixel size and copied unscaled; below 4 pixels the line
    // is left out.
    int px = static_cast<int>(std::lround(size * view.scale));
    if (px < 4 || text.empty()) return;
    OverlayText::Line t = texts.line(r, bold, px, text);
    if (!t.texture) return;
    // One cached texture may serve several colours, so both mods are set before every copy.
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    double x = view.pixelX(cx), y = view.pixelY(cy);
    SDL_FRect dst{float(align == 0 ? x - t.w / 2.0 : x), float(y - t.h / 2.0), float(t.w), float(t.h)};
    SDL_RenderCopyF(r, t.texture, nullptr, &dst);
}

// Size unit: 1 for a 1280×720 visible area.
double unitOf(const Display& d) { return std::min(d.visibleWidth() / 1280.0, d.visibleHeight() / 720.0); }

}  // namespace

// ---- Text ------------------------------------------------------------------------

struct OverlayText::Cache {
    std::map<std::tuple<bool, int, std::string>, Line> lines;
    void clear() {
        for (auto& [key, line] : lines)
            if (line.texture) SDL_DestroyTexture(line.texture);
        lines.clear();
    }
};

OverlayText::OverlayText(Fonts& fonts) : fonts_(fonts), cache_(std::make_unique<Cache>()) {}

// Line holds bare pointers, so deleting the cache alone would leak its textures.
OverlayText::~OverlayText() { cache_->clear(); }

// Looks the line up by weight, pixel size and text, and renders it on a miss. The cache keeps
// ownership of the texture and a later miss may destroy it, so use the result before the next
// call.
OverlayText::Line OverlayText::line(SDL_Renderer* r, bool bold, int px, const std::string& text) {
    auto key = std::make_tuple(bold, px, text);
    auto it = cache_->lines.find(key);
    if (it != cache_->lines.end()) return it->second;
    // A miss with 401 lines held drops them all; those still shown are rendered again when next
    // drawn.
    if (cache_->lines.size() > 400) cache_->clear();
    Line t;
    if (SDL_Surface* s = fonts_.render(text, bold, px)) {
        t.texture = SDL_CreateTextureFromSurface(r, s);
        t.w = s->w;
        t.h = s->h;
        SDL_FreeSurface(s);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    // A failed render is stored too, with a null texture, and is not tried again until the cache
    // is cleared.
    cache_->lines[key] = t;
    return t;
}

// ---- Letterbox ------------------------------------------------------------------

ContentView ContentView::fit(const Display& display, int outW, int outH) {
    ContentView v;
    v.outW = outW;
    v.outH = outH;
    v.originX = display.originX();
    v.originY = display.originY();
    v.visibleW = display.visibleWidth();
    v.visibleH = display.visibleHeight();
    // Without a usable area the scale stays 1, so contentX() and contentY() do not divide by zero.
    if (v.visibleW <= 0 || v.visibleH <= 0 || outW <= 0 || outH <= 0) return v;
    // The tighter side decides: 1280×720 units in 1920×1200 pixels give min(1.5, 1.67) = 1.5, and
    // the spare 120 rows become bands of 60 above and below.
    v.scale = std::min(outW / v.visibleW, outH / v.visibleH);
    v.offsetX = (outW - v.visibleW * v.scale) / 2;
    v.offsetY = (outH - v.visibleH * v.scale) / 2;
    return v;
}

// ---- Alerts ----------------------------------------------------------------------

AlertLayout layoutAlert(const Display& d, const Alert& alert) {
    const double u = unitOf(d);
    AlertLayout L;
    L.titleSize = 30 * u;
    L.messageSize = 24 * u;
    L.buttonTextSize = 24 * u;
    L.lineGap = 1.3;
    const double pad = 30 * u, buttonH = 58 * u, buttonGap = 14 * u;
    double panelW = std::min(640 * u, d.visibleWidth() - 48 * u);
    double innerW = panelW - 2 * pad;
    L.titleLines = wrap(d.fonts(), alert.title, true, L.titleSize, innerW);
    L.messageLines = wrap(d.fonts(), alert.message, false, L.messageSize, innerW);

    // h is the running height below the panel's top edge. With u = 1, one title line, one message
    // line and buttons, the title starts at 30, the message at 30 + 39 + 12 = 81, the buttons at
    // 81 + 31.2 + 26 = 138.2, and the panel is 138.2 + 58 + 30 = 226.2 high.
    double h = pad;
    L.titleTop = h;
    h += L.titleLines.size() * L.titleSize * L.lineGap;
    if (!L.titleLines.empty() && !L.messageLines.empty()) h += 12 * u;
    L.messageTop = h;
    h += L.messageLines.size() * L.messageSize * L.lineGap;
    double buttonsTop = h + 26 * u;
    if (!alert.buttons.empty()) h = buttonsTop + buttonH;
    h += pad;

    L.panel = Box{d.centerX() - panelW / 2, d.centerY() - h / 2, panelW, h};
    // The panel is centred by its full height, so its y, and with it the content position of the
    // text, is known only now.
    L.titleTop += L.panel.y;
    L.messageTop += L.panel.y;
    std::size_t n = alert.buttons.size();
    if (n > 0) {
        // Equal shares of the inner width: with u = 1, two buttons get (580 - 14) / 2 = 283 each.
        double bw = (innerW - buttonGap * (n - 1)) / n;
        for (std::size_t i = 0; i < n; ++i)
            L.buttons.push_back(Box{L.panel.x + pad + i * (bw + buttonGap), L.panel.y + buttonsTop, bw, buttonH});
    }
    return L;
}

int alertButtonAt(const Display& display, const Alert& alert, double cx, double cy) {
    AlertLayout L = layoutAlert(display, alert);
    for (std::size_t i = 0; i < L.buttons.size(); ++i)
        if (L.buttons[i].contains(cx, cy)) return static_cast<int>(i) + 1;
    return 0;
}

int alertButtonAt(Engine& engine, double cx, double cy) {
    const Alert* a = engine.alerts().top();
    return a ? alertButtonAt(engine.display(), *a, cx, cy) : 0;
}

void drawAlert(SDL_Renderer* r, OverlayText& texts, const Display& d, const Alert& alert, const ContentView& view,
               DirectFills* direct) {
    if (view.scale <= 0) return;
    const double u = unitOf(d);
    AlertLayout L = layoutAlert(d, alert);
    // The menus' look: a dark slate panel with the orange rim of the buttons,
    // the bold face of the pictures' labels; the focused button orange.
    const Rgba rim{255, 138, 31, 255}, panel{28, 34, 48, 250}, slate{59, 74, 99, 255};
    fillAll(r, view, {0, 0, 0, 150}, direct);
    Box shadow = L.panel;
    shadow.y += 6 * u;
    fillRounded(r, view, shadow, 18 * u, {0, 0, 0, 90}, direct);
    fillRounded(r, view, L.panel, 18 * u, rim, direct);
    const double border = 5 * u;
    // The rim is not stroked: this smaller box covers all but a band of 5 * u of the orange one,
    // so it must be filled after it.
    Box inner{L.panel.x + border, L.panel.y + border, L.panel.w - 2 * border, L.panel.h - 2 * border};
    fillRounded(r, view, inner, 14 * u, panel, direct);

    const double cx = L.panel.x + L.panel.w / 2;
    // drawText() centres on cy, hence the half line: with u = 1 the first title line sits 0.5 * 30
    // * 1.3 = 19.5 below titleTop.
    for (std::size_t i = 0; i < L.titleLines.size(); ++i)
        drawText(r, texts, view, L.titleLines[i], true, L.titleSize, cx,
                 L.titleTop + (i + 0.5) * L.titleSize * L.lineGap, {255, 210, 63, 255});
    for (std::size_t i = 0; i < L.messageLines.size(); ++i)
        drawText(r, texts, view, L.messageLines[i], false, L.messageSize, cx,
                 L.messageTop + (i + 0.5) * L.messageSize * L.lineGap, {232, 236, 244, 255});

    for (std::size_t i = 0; i < L.buttons.size(); ++i) {
        const Box& b = L.buttons[i];
        // `focused` counts from 0, whereas alertButtonAt() counts from 1.
        bool focused = static_cast<int>(i) == alert.focused;
        fillRounded(r, view, b, 12 * u, focused ? rim : slate, direct);
        drawText(r, texts, view, alert.buttons[i], true, L.buttonTextSize, b.x + b.w / 2, b.y + b.h / 2,
                 {255, 255, 255, 255});
    }
}

}  // namespace plat
