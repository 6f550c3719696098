#include "shell/BitmapText.h"

#include <algorithm>

#include "platform/Engine.h"

namespace apex {

using plat::Obj;
using plat::TweenParams;

namespace {
// Endless pulse: 500 ms to alpha 0.7 and scale 1.2, 500 ms back to alpha 1 and
// scale 1, again and again. The two scales are absolute. A removed glyph's
// tween ends silently, which ends the loop.
void pulse(plat::Tweens& tw, const Obj& glyph) {
    std::weak_ptr<plat::DisplayObject> weak = glyph;
    TweenParams dim;
    dim.time = 500;
    dim.alpha = 0.7;
    dim.xScale = dim.yScale = 1.2;
    dim.onComplete = [&tw, weak] {
        auto o = weak.lock();
        if (!o) return;
        TweenParams back;
        back.time = 500;
        back.alpha = 1;
        back.xScale = back.yScale = 1;
        back.onComplete = [&tw, weak] {
            if (auto o2 = weak.lock()) pulse(tw, o2);
        };
        tw.to(o, back);
    };
    tw.to(glyph, dim);
}
}  // namespace

const char* toString(TextAlign align) {
    switch (align) {
        case TextAlign::Center:
            return "center";
        case TextAlign::Right:
            return "right";
        case TextAlign::Left:
            break;
    }
    return "left";
}

GlyphSlot::GlyphSlot() : state_(std::make_shared<State>()) {}

int GlyphSlot::glyphsShown() const {
    return static_cast<int>(
        std::count_if(state_->glyphs.begin(), state_->glyphs.end(), [](const Obj& g) { return g && !g->isRemoved(); }));
}

BitmapText::BitmapText(plat::Engine& engine) : engine_(engine) {}

// A slot that outlives its writer is listed afresh by the next one.
BitmapText::~BitmapText() {
    for (auto& slotSeen : written_)
        if (auto st = slotSeen.lock()) st->listedBy = nullptr;
}

std::string BitmapText::glyphPath(char c) {
    switch (c) {
        case ' ':
            return "Images/chars/sp.png";
        case ':':
            return "Images/chars/colon.png";
        case '.':
            return "Images/chars/dot.png";
        case '!':
            return "Images/chars/ex.png";
        case '/':
            return "Images/chars/slash.png";
        case '+':
            return "Images/chars/plus.png";
        case ',':
            return "Images/chars/comma.png";
        default:
            return std::string("Images/chars/") + c + ".png";
    }
}

void BitmapText::removeText(GlyphSlot& slot) {
    for (auto& g : slot.state_->glyphs)
        if (g) g->destroy();  // a glyph already gone is passed over
    slot.state_->glyphs.clear();
    slot.state_->text.clear();
}

namespace {
bool animated(int style) { return style >= 1 && style <= 4; }
}  // namespace

void BitmapText::displayText(std::string_view text, GlyphSlot& slot, double x, double y, const TextOptions& o) {
    auto& st = *slot.state_;
    plat::Display& display = engine_.display();
    plat::Group* parent = o.group ? o.group : &display.root();
    const double scale = o.scale.value_or(1.0);
    const bool applyScale = o.scale && scale > 0 && scale < 10;
    const GlyphRow row{x, kAdvance * scale, static_cast<double>(text.size()), o.align};
    // A plain text written over a plain text (a read-out, ten times a
    // second) keeps the glyphs it can, from the first on: each takes its new
    // character's image and goes on top again, where a new glyph would be
    // made; the new text's further glyphs are made after them, the old
    // text's further glyphs go. The same objects end as new ones would.
    std::size_t kept = 0;
    if (!animated(o.style) && !animated(st.style)) {
        // A glyph showing the same character at the same place is left as
        // the last write left it: only plain texts write their glyphs, so
        // nothing has changed it since (its object is not even read).
        const bool sameRow = st.x == x && st.y == y && st.scale == scale && st.align == o.align &&
                             (o.align == TextAlign::Left || st.text.size() == text.size()) &&
                             st.anchorX == display.defaultAnchorX && st.anchorY == display.defaultAnchorY;
        const std::size_t most = std::min(text.size(), st.glyphs.size());
        for (; kept < most; ++kept) {
            plat::DisplayObject* g = st.glyphs[kept].get();
            if (!g || g->isRemoved() || g->parent() != parent) break;
            if (sameRow && text[kept] == st.text[kept]) continue;
            const std::shared_ptr<plat::Texture>* tex = glyphFor(text[kept]);
            if (!tex) break;
            showAsNew(*g, *tex, row.centreX(kept), y, applyScale ? scale : 1.0);
        }
        parent->bringToTop(st.glyphs.data(), kept);
    }
    // The old text's further glyphs go now; their objects are let go once
    // the new glyphs are made, as when the whole list went at the end.
    spare_.assign(std::make_move_iterator(st.glyphs.begin() + static_cast<std::ptrdiff_t>(kept)),
                  std::make_move_iterator(st.glyphs.end()));
    st.glyphs.resize(kept);
    for (const Obj& g : spare_)
        if (g) g->destroy();  // a glyph already gone is passed over
    st.text.assign(text);
    st.x = x;
    st.y = y;
    st.scale = scale;
    st.align = o.align;
    st.style = o.style;
    st.anchorX = display.defaultAnchorX;
    st.anchorY = display.defaultAnchorY;
    for (std::size_t k = kept; k < text.size(); ++k) {
        const std::shared_ptr<plat::Texture>* tex = glyphFor(text[k]);
        Obj g = tex ? display.makeImage(*tex, row.centreX(k), y, o.group) : nullptr;
        if (!g) {
            st.glyphs.push_back(nullptr);
            continue;
        }
        g->alpha = 0;
        if (applyScale) {
            g->xScale = scale;
            g->yScale = scale;
        }
        animate(g, static_cast<int>(k) + 1, o.style, applyScale ? scale : 1.0);
        st.glyphs.push_back(std::move(g));
    }
    spare_.clear();
    remember(slot);
}

double BitmapText::GlyphRow::centreX(std::size_t k) const {
    const int i = static_cast<int>(k) + 1;  // positions count from 1
    double cx = x + (i - 0.5) * advance;
    if (align == TextAlign::Center)
        cx -= count * advance / 2;
    else if (align == TextAlign::Right)
        cx -= count * advance;
    return cx;
}

// A glyph kept from the last text left as makeImage would leave a new one
// with its character's image at (x, y), shown at once (a plain text).
void BitmapText::showAsNew(plat::DisplayObject& g, const std::shared_ptr<plat::Texture>& tex, double x, double y,
                           double scale) const {
    const plat::Display& display = engine_.display();
    if (g.texture != tex) g.texture = tex;
    g.width = tex->width;
    g.height = tex->height;
    g.anchorX = display.defaultAnchorX;
    g.anchorY = display.defaultAnchorY;
    if (g.x() != x || g.y() != y) g.setPosition(x, y);
    if (g.rotation() != 0) g.setRotation(0);
    g.xScale = g.yScale = scale;
    g.alpha = 1;
}

// Every slot written is listed once for the dump, in the order of their first
// writes; slots whose owners are gone are forgotten when the next one joins.
void BitmapText::remember(const GlyphSlot& slot) {
    if (slot.state_->listedBy == this) return;
    std::erase_if(written_, [](const auto& slotSeen) { return slotSeen.expired(); });
    written_.push_back(slot.state_);
    slot.state_->listedBy = this;
}

// The glyph image a character is shown with: its own, or a blank for a
// character without one; null when neither can be loaded.
const std::shared_ptr<plat::Texture>* BitmapText::glyphFor(char c) {
    const std::shared_ptr<plat::Texture>* tex = &glyphTexture(c);
    if (!*tex) tex = &glyphTexture(' ');
    return *tex ? tex : nullptr;
}

namespace {
// The characters numbers are written with. The first time one is shown, the
// glyphs of all of them are read: a read-out counting up would otherwise
// stop to read a file each time it first reaches a digit, mid-race.
constexpr std::string_view kNumberCharacters = "0123456789.-+";
bool isNumberCharacter(char c) { return kNumberCharacters.find(c) != std::string_view::npos; }
}  // namespace

const std::shared_ptr<plat::Texture>& BitmapText::glyphTexture(char c) {
    const auto i = static_cast<unsigned char>(c);
    if (glyphTextures_[i]) return glyphTextures_[i];
    if (!glyphTried_[i]) {
        if (isNumberCharacter(c))
            for (char digit : kNumberCharacters) readGlyph(digit);
        else
            readGlyph(c);
    }
    // A glyph that cannot be loaded is told of once, when first asked for.
    auto unreported = std::find_if(unreported_.begin(), unreported_.end(), [c](const auto& e) { return e.first == c; });
    if (unreported != unreported_.end()) {
        engine_.log(unreported->second);
        unreported_.erase(unreported);
    }
    return glyphTextures_[i];
}

void BitmapText::readGlyph(char c) {
    const auto i = static_cast<unsigned char>(c);
    if (glyphTried_[i]) return;
    glyphTried_[i] = true;
    const std::string path = glyphPath(c);
    std::string error;
    glyphTextures_[i] = engine_.display().textures().get(path, error);
    if (!glyphTextures_[i]) unreported_.emplace_back(c, "could not load image " + path + ": " + error);
}

void BitmapText::animate(const Obj& g, int i, int style, double s) {
    if (!animated(style)) {
        g->alpha = 1;  // plain: shown at once
        return;
    }
    plat::Tweens& tw = engine_.tweens();
    double spin = (i % 2 == 0) ? 360 : -360;
    std::weak_ptr<plat::DisplayObject> weak = g;
    auto removeLater = [weak] {
        if (auto o = weak.lock()) o->destroy();
    };
    auto tween = [&](double delay, double time, TweenParams p) {
        p.delay = delay;
        p.time = time;
        tw.to(g, std::move(p));
    };
    auto scaleTo = [](double v) {
        TweenParams p;
        p.xScale = v;
        p.yScale = v;
        return p;
    };
    switch (style) {
        case 1:
        case 2: {
            // Pop in, swell and settle, then spin away and go.
            double in = style == 1 ? 50 : 100;
            double outStart = style == 1 ? 500 : 1500;
            double outTime = style == 1 ? 500 : 700;
            TweenParams a;
            a.alpha = 1;
            tween(0, in, a);
            tween(in, 100, scaleTo(1.3 * s));
            tween(in + 100, 100, scaleTo(s));
            TweenParams out;
            out.alpha = 0;
            out.rotation = spin;
            out.onComplete = removeLater;
            tween(outStart, outTime, out);
            break;
        }
        case 3:
            pulse(tw, g);
            break;
        case 4: {
            // One after another: turn in, hold, turn out, go.
            double wait = 50.0 * i;
            TweenParams in;
            in.alpha = 1;
            in.rotation = 360;
            tween(wait, 200, in);
            TweenParams out;
            out.alpha = 0;
            out.rotation = 0;
            out.onComplete = removeLater;
            tween(1800 + wait, 200, out);
            break;
        }
    }
}

nlohmann::json BitmapText::dump() const {
    nlohmann::json out = nlohmann::json::array();
    for (auto& w : written_) {
        auto st = w.lock();
        if (!st) continue;
        const Obj* first = nullptr;
        for (auto& g : st->glyphs)
            if (g && !g->isRemoved()) {
                first = &g;
                break;
            }
        if (!first) continue;
        // The alpha is the first glyph's, shown or not.
        double alpha = st->glyphs.front() ? st->glyphs.front()->alpha : 0;
        out.push_back({{"text", st->text},
                       {"x", st->x},
                       {"y", st->y},
                       {"scale", st->scale},
                       {"align", toString(st->align)},
                       {"style", st->style},
                       {"alpha", alpha}});
    }
    return out;
}

}  // namespace apex
