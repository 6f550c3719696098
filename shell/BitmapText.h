// Bitmap text: one glyph image per character on a fixed advance of 50 × scale,
// with four animation styles. Every screen writes its texts through this.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"

namespace plat {
class Engine;
}

namespace apex {

class BitmapText;

enum class TextAlign { Left, Center, Right };
const char* toString(TextAlign align);  // "left", "center", "right", as the dump shows it

// A place on screen where a text is shown; owned by the caller. Each write
// first removes every glyph the slot holds, but for a plain text written
// over a plain text, which keeps the glyphs it can and gives them the new
// characters (the same pixels as new glyphs).
class GlyphSlot {
public:
    GlyphSlot();
    struct State {
        std::vector<plat::Obj> glyphs;  // positions 1..n at indexes 0..n-1
        std::string text;
        TextAlign align = TextAlign::Left;
        double x = 0, y = 0, scale = 1;
        int style = 0;
        double anchorX = 0.5, anchorY = 0.5;   // the display's for new images, at the last write
        const BitmapText* listedBy = nullptr;  // the writer whose dump lists it
    };
    const State& state() const { return *state_; }
    const std::vector<plat::Obj>& glyphs() const { return state_->glyphs; }
    const std::string& text() const { return state_->text; }
    // Glyphs still on the display.
    int glyphsShown() const;

private:
    friend class BitmapText;
    std::shared_ptr<State> state_;
};

struct TextOptions {
    std::optional<double> scale;   // absent: 1
    plat::Group* group = nullptr;  // absent: top level of the display
    TextAlign align = TextAlign::Left;
    int style = 0;  // 1..4, anything else plain
};

class BitmapText {
public:
    static constexpr double kAdvance = 50;

    explicit BitmapText(plat::Engine& engine);
    ~BitmapText();
    BitmapText(const BitmapText&) = delete;
    BitmapText& operator=(const BitmapText&) = delete;
    void displayText(std::string_view text, GlyphSlot& slot, double x, double y, const TextOptions& options = {});
    void removeText(GlyphSlot& slot);
    // Image path of a character's glyph.
    static std::string glyphPath(char c);
    // Every slot with glyphs on the display: text, x, y, scale, alpha of its first glyph.
    nlohmann::json dump() const;

private:
    // Where a text's glyphs stand along its line.
    struct GlyphRow {
        double x, advance, count;
        TextAlign align;
        double centreX(std::size_t k) const;  // of glyph k, from 0
    };
    void showAsNew(plat::DisplayObject& glyph, const std::shared_ptr<plat::Texture>& texture, double x, double y,
                   double scale) const;
    void remember(const GlyphSlot& slot);
    const std::shared_ptr<plat::Texture>* glyphFor(char c);
    void animate(const plat::Obj& glyph, int position, int style, double s);
    const std::shared_ptr<plat::Texture>& glyphTexture(char c);
    void readGlyph(char c);  // once per character
    plat::Engine& engine_;
    // Each character's glyph once loaded (the read-outs rewrite their texts
    // ten times a second); a glyph that failed to load is not tried again.
    std::array<std::shared_ptr<plat::Texture>, 256> glyphTextures_;
    std::array<bool, 256> glyphTried_{};
    // The console lines of glyphs read ahead that could not be loaded, for
    // when their characters are first shown.
    std::vector<std::pair<char, std::string>> unreported_;
    mutable std::vector<std::weak_ptr<GlyphSlot::State>> written_;
    // The glyphs a write lets go, in a list kept for the next write (the
    // read-outs write ten times a second; a new list each time is a trip to
    // the allocator and back).
    std::vector<plat::Obj> spare_;
};

}  // namespace apex
