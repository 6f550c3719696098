#include "platform/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <utility>

namespace plat {

namespace {

constexpr int kMeasureSize = 64;  // line breaks are measured at this size, then scaled

std::string findFont(const char* file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const std::string& dir :
         {std::string("/usr/share/fonts/truetype/dejavu"), std::string("/usr/share/fonts/truetype/dejavu-core")}) {
        std::string p = dir + "/" + file;
        if (fs::exists(p, ec)) return p;
    }
    return "";
}

}  // namespace

struct Fonts::Open {
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
    std::string regular, bold;
    bool warned = false;

    ~Open() { clear(); }
    void clear() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        fonts.clear();
    }
    void warnOnce(const std::string& line) {
        if (warned) return;
        warned = true;
        std::cout << line << std::endl;
    }
    TTF_Font* get(bool isBold, int px) {
        if (px < 1) px = 1;
        auto key = std::make_pair(isBold, px);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            warnOnce(std::string("text disabled, SDL_ttf did not start: ") + TTF_GetError());
            return nullptr;
        }
        std::string& path = isBold ? bold : regular;
        if (path.empty()) path = findFont(isBold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
        if (path.empty()) {
            warnOnce("text disabled: DejaVu Sans not found (install fonts-dejavu-core)");
            return nullptr;
        }
        if (fonts.size() > 24) clear();  // many sizes after many resizes
        TTF_Font* f = TTF_OpenFont(path.c_str(), px);
        if (!f) warnOnce("cannot open " + path + ": " + TTF_GetError());
        fonts[key] = f;
        return f;
    }
};

Fonts::Fonts() : open_(std::make_unique<Open>()) {}
Fonts::~Fonts() = default;

double Fonts::measure(const std::string& text, bool bold, double size) {
    if (text.empty()) return 0;
    if (TTF_Font* f = open_->get(bold, kMeasureSize)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0) return w * size / kMeasureSize;
    }
    // No font: a fair guess for a proportional sans.
    long glyphs = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return glyphs * size * 0.55;
}

SDL_Surface* Fonts::render(const std::string& text, bool bold, int px) {
    if (text.empty()) return nullptr;
    TTF_Font* f = open_->get(bold, px);
    return f ? TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
}

}  // namespace plat
