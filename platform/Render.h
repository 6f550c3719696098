// Drawing an engine's frames with an SDL renderer: the window's, a software
// renderer into a surface for headless shots, or one a test or benchmark
// makes.
#pragma once

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace plat {

class Engine;
struct RendererState;

// What one SDL renderer keeps from frame to frame: the textures made from the
// images, on a software renderer the prepared images and the scratch layer,
// and the lines of overlay text. All of it goes with this object, which must
// go before the SDL renderer does (and before the engine); one per renderer.
class FrameRenderer {
public:
    // `target`: the surface a software renderer draws into, when the caller
    // has it; some things are then drawn straight into its pixels (the same
    // pixels SDL would draw).
    FrameRenderer(Engine& engine, SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Draws the display list, alerts and a shown advert, mapping the visible
    // area of the start letterboxed into `outW` × `outH` pixels.
    void draw(int outW, int outH);

private:
    Engine& engine_;
    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    std::unique_ptr<RendererState> state_;
};

// Renders the current frame with SDL's software renderer to a PNG file of the
// screen's size.
bool renderShot(Engine& engine, const std::string& path, std::string& error);

}  // namespace plat
