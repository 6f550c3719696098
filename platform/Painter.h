// Drawing one frame's display list with an SDL renderer (the Painter). The walk of the list, rectangles, fills and
// strokes are in Painter.cpp; images upright on screen, copied straight into the frame or through prepared images, in
// PainterImages.cpp; images turned a quarter, mirrored or at any angle, filled as SDL fills triangles, in
// PainterTurned.cpp. Each pixel loop sits with its callers, so that it is
// inlined there.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Display.h"
#include "platform/PixelBlend.h"
#include "platform/RendererState.h"
#include "platform/TriangleFill.h"

namespace plat::render {

struct LocalBox {
    double x0, y0, x1, y1;
};

inline Uint8 channel(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

class Painter {
public:
    Painter(SDL_Renderer* r, RendererState& state, const ContentView& view, SDL_Surface* target);
    const SDL_Rect& clip() const { return clip_; }
    void setView(const Display::View& v) { world_ = v.transform(); }
    void draw(const DisplayObject& o, const Affine& parent, double parentAlpha);
    void drawRoot(Group& root) { draw(root, view_, 1.0); }
    // Whether the first thing the frame draws covers the whole clip, every
    // pixel replaced: an upright rectangle filled with a repeated opaque
    // image at full strength (the race's ground), over the clip, its tiles a
    // whole number of pixels. Then nothing drawn before it would show.
    bool firstDrawCoversClip(const Group& root);
    // The first object, in drawing order, that draws anything at all (shown,
    // not see-through): past groups hidden, gone or empty. Its transform to
    // pixels and its alpha come with it.
    const DisplayObject* firstShown(const DisplayObject& o, const Affine& parent, double parentAlpha, Affine& m,
                                    double& alpha) const;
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
    // The same for the quad queued: when none of it shows, it is dropped.
    bool queuedShows(const SDL_Rect& box, SDL_Rect& part) {
        if (shownPart(box, part)) return true;
        verts_.clear();
        index_.clear();
        return false;
    }
    static bool axisAligned(const Affine& m) {
        return std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 && m.a > 0 && m.d > 0;
    }
    // How an image stands on screen when its box is upright there: as it
    // is, flipped (turned half round is both flips), or turned a quarter
    // (its rows become columns), with flips.
    enum Placement : int { Upright = 0, FlipX = 1, FlipY = 2, Transposed = 4 };
    static bool filledByTriangles(int placement) {
        return (placement & Transposed) || bool(placement & FlipX) != bool(placement & FlipY);
    }
    // The texels of a box's first row and column, as the filler finds them (boxTexels).
    struct BoxTexels {
        SDL_Rect box;
        std::vector<Uint32> top, left;  // texel offsets along the first row and column
        std::ptrdiff_t corner = 0;
    };

    // The walk, rectangles, fills and strokes, image fills (Painter.cpp).
    bool onScreen(const Affine& m, const LocalBox& b, double margin = 0) const;
    SDL_Texture* textureFor(const std::shared_ptr<Texture>& t);
    void quad(const Affine& m, const LocalBox& b, SDL_Color c, double u0 = 0, double v0 = 0, double u1 = 1,
              double v1 = 1);
    void flush(SDL_Texture* tex);
    void drawImage(const DisplayObject& o, const Affine& m, double alpha);
    bool pixelsFor(const std::shared_ptr<Texture>& t);
    void drawRect(const DisplayObject& o, const Affine& m, double alpha);
    bool fillDirect(const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode);
    void drawStroke(const Affine& m, const LocalBox& b, double sw, SDL_Color c, SDL_BlendMode blend);
    LocalBox visiblePart(const Affine& m, const LocalBox& b) const;
    bool drawScaledTile(const std::shared_ptr<Texture>& t, SDL_Color c, const SDL_FRect& dst);
    void drawImageFill(const DisplayObject& o, const Affine& m, const LocalBox& b, SDL_Color c);

    // Images upright on screen, straight into the frame or through prepared images (PainterImages.cpp).
    bool drawUprightDirect(Texture& t, SDL_Color c, const SDL_Rect& box);
    void copyInto(const Uint8* from, int pitch, bool opaque, const SDL_Rect& box, const SDL_Rect& part,
                  const CopyBlend& blend);
    bool drawScaledInsideDirect(const Texture& t, SDL_Color c, const SDL_Rect& box);
    bool drawPreparedQuad(const std::shared_ptr<Texture>& t, SDL_Color c);
    static bool copiesInOwnColours(const Texture& t, SDL_Color c);
    bool drawHalfTurnDirect(Texture& t, SDL_Color c, const SDL_Rect& box);
    bool drawPrepared(const std::shared_ptr<Texture>& t, SDL_Color c, const SDL_Rect& box, int placement);
    bool copyPreparedDirect(SDL_Texture* image, bool opaque, SDL_Color c, const SDL_Rect& box);
    SDL_Texture* makeImage(int w, int h, PixelTarget& pixels);
    SDL_Texture* prepareUpright(const Texture& t, int w, int h, int placement);
    SDL_Texture* prepareFilled(const Texture& t, int w, int h);

    // Images turned a quarter, mirrored or at any angle, filled as SDL fills triangles (PainterTurned.cpp).
    bool boxTexels(const SDL_Surface& tex, const SDL_Rect& box, BoxTexels& bt) const;
    template <class Put, class Skip>
    static void fillBox(const SDL_Surface& tex, const BoxTexels& bt, const PixelTarget& out, const SDL_Rect& part,
                        Put put, Skip skip);
    bool fillTurnedBox(const SDL_Surface& tex, int w, int h, const PixelTarget& out) const;
    bool drawBoxDirect(const Texture& t, SDL_Color c, const SDL_Rect& box);
    bool drawBoxAlongRows(Texture& t, const BoxTexels& bt, const SDL_Rect& part, Uint32 fade);
    void fillQueued(const SDL_Surface& tex, const PixelTarget& out) const;
    template <class Put>
    void fillQueued(const SDL_Surface& tex, const PixelTarget& out, Put put) const;
    template <class Put, class Skip>
    void fillQueued(const SDL_Surface& tex, const PixelTarget& out, Put put, Skip skip) const;
    bool drawThroughLayer(const Texture& t);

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

}  // namespace plat::render
