// What is drawn over the game: the alert dialogs, and the letterbox mapping
// between content units and output pixels that the renderer and the window's
// input share.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace plat {

class Display;
class Engine;
class Fonts;
struct Alert;

// The visible area of the start, fitted uniformly into an output of
// outW × outH pixels (black bands on the spare sides).
struct ContentView {
    double scale = 1;                   // pixels per content unit
    double offsetX = 0, offsetY = 0;    // pixel of the visible area's top-left corner
    double originX = 0, originY = 0;    // content point at that corner
    double visibleW = 0, visibleH = 0;  // content units
    int outW = 0, outH = 0;

    static ContentView fit(const Display& display, int outW, int outH);
    double pixelX(double cx) const { return (cx - originX) * scale + offsetX; }
    double pixelY(double cy) const { return (cy - originY) * scale + offsetY; }
    double contentX(double px) const { return (px - offsetX) / scale + originX; }
    double contentY(double py) const { return (py - offsetY) / scale + originY; }
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // content units, top-left corner and size
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// Where the parts of an alert go, in content coordinates. Line breaks do not
// depend on the output size, so a click lands on the same button at any scale.
struct AlertLayout {
    Box panel;
    double titleSize = 0, messageSize = 0, buttonTextSize = 0;  // font heights, content units
    double lineGap = 0;
    std::vector<std::string> titleLines, messageLines;
    double titleTop = 0, messageTop = 0;
    std::vector<Box> buttons;  // in order, left to right
};
AlertLayout layoutAlert(const Display& display, const Alert& alert);

// The top alert's button under a content point: index from 1, 0 for none (or
// when no alert is open).
int alertButtonAt(Engine& engine, double cx, double cy);
int alertButtonAt(const Display& display, const Alert& alert, double cx, double cy);

// The lines of overlay text one renderer has drawn, kept as textures from
// frame to frame (white: the colour comes from the colour mod). They go with
// this object, which must go before its renderer.
class OverlayText {
public:
    struct Line {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    explicit OverlayText(Fonts& fonts);
    ~OverlayText();
    OverlayText(const OverlayText&) = delete;
    OverlayText& operator=(const OverlayText&) = delete;
    // The line drawn with `renderer` (the one renderer this object serves).
    Line line(SDL_Renderer* renderer, bool bold, int px, const std::string& text);

private:
    struct Cache;
    Fonts& fonts_;
    std::unique_ptr<Cache> cache_;
};

// The blended fills of an alert drawn straight into the frame's pixels
// rather than through the renderer, each to the very pixels SDL's own fill
// would give; false when it cannot be (then nothing is drawn, and SDL draws it).
class DirectFills {
public:
    virtual ~DirectFills() = default;
    // The whole output, as SDL_RenderFillRect fills it blended.
    virtual bool fillOutput(const SDL_Color& c) = 0;
    // Triangles without a texture, as SDL_RenderGeometry fills them blended.
    virtual bool fillTriangles(const SDL_Vertex* vertices, int count, const int* indices, int indexCount) = 0;
};

// Drawing, with the mapping the frame was drawn with; the fills through
// `direct` when given.
void drawAlert(SDL_Renderer* renderer, OverlayText& texts, const Display& display, const Alert& alert,
               const ContentView& view, DirectFills* direct = nullptr);

}  // namespace plat
