// SDL's input as the engine's touches, taps, keys and mouse moves, with the overlays
// (alerts, a shown advert) taking it first: the one translation the window
// and the browser backends share, so a press means the same in both.
#pragma once

#include <memory>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace plat {

class Engine;

class SdlInput {
public:
    // Positions are mapped through the letterbox of `renderer`'s output;
    // F11 toggles `window` between full screen and its size.
    SdlInput(SDL_Window* window, SDL_Renderer* renderer, Engine& engine);
    ~SdlInput();  // closes the gamepads it opened
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // One event; `now` is the engine's clock (ms) when it is handled.
    void handle(const SDL_Event& event, double now);
    // Releases that happened while an overlay held the input reach the game
    // once it is gone, so no key or touch stays held.
    void deliverHeldBack();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
