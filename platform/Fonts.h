// The overlay fonts (DejaVu Sans, regular and bold), opened per pixel size on
// first use. Without SDL_ttf or the font files a console line says so once;
// text is then measured by a fair guess and not drawn.
#pragma once

#include <memory>
#include <string>

struct SDL_Surface;

namespace plat {

class Fonts {
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Width of a line of text in content units at font height `size`.
    double measure(const std::string& text, bool bold, double size);
    // The line in white, `px` pixels high: a new surface the caller frees;
    // null for an empty line or without a font.
    SDL_Surface* render(const std::string& text, bool bold, int px);

private:
    struct Open;
    std::unique_ptr<Open> open_;
};

}  // namespace plat
