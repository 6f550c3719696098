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

void BitmapText::displayText(const std::string& text, GlyphSlot& slot, double x, double y, const TextOptions& o) {
    auto& st = *slot.state_;
    plat::Display& display = engine_.display();
    plat::Group* parent = o.group ? o.group : &display.root();
    // A plain text written over a plain text (a read-out, ten times a
    // second) keeps the glyphs it can, from the first on: each takes its new
    // character's image and goes on top again, where a new glyph would be
    // made; the new text's further glyphs are made after them, the old
    // text's further glyphs go. The same objects end as new ones would.
    std::vector<Obj> old = std::move(st.glyphs);
    st.glyphs = std::move(spare_);  // an empty list with room, from the last write
    st.glyphs.clear();
    st.glyphs.reserve(text.size());
    std::size_t kept = 0;
    const auto animated = [](int style) { return style >= 1 && style <= 4; };
    if (!animated(o.style) && !animated(st.style)) {
        while (kept < std::min(text.size(), old.size()) && old[kept] && !old[kept]->isRemoved() &&
               old[kept]->parent() == parent && glyphFor(text[kept]))
            ++kept;
        parent->bringToTop(old.data(), kept);
    }
    for (std::size_t k = kept; k < old.size(); ++k)
        if (old[k]) old[k]->destroy();  // a glyph already gone is passed over
    st.text.clear();
    double scale = o.scale.value_or(1.0);
    bool applyScale = o.scale && scale > 0 && scale < 10;
    double w = kAdvance * scale;
    double n = static_cast<double>(text.size());
    st.text = text;
    st.x = x;
    st.y = y;
    st.scale = scale;
    st.align = o.align;
    st.style = o.style;
    for (std::size_t k = 0; k < text.size(); ++k) {
        int i = static_cast<int>(k) + 1;
        double cx = x + (i - 0.5) * w;
        if (o.align == TextAlign::Center)
            cx -= n * w / 2;
        else if (o.align == TextAlign::Right)
            cx -= n * w;
        const std::shared_ptr<plat::Texture>* tex = glyphFor(text[k]);
        if (k < kept) {
            // As makeImage and the lines below leave a new glyph.
            plat::DisplayObject& g = *old[k];
            if (g.texture != *tex) g.texture = *tex;
            g.width = (*tex)->width;
            g.height = (*tex)->height;
            g.anchorX = display.defaultAnchorX;
            g.anchorY = display.defaultAnchorY;
            if (g.x() != cx || g.y() != y) g.setPosition(cx, y);
            if (g.rotation() != 0) g.setRotation(0);
            g.xScale = g.yScale = applyScale ? scale : 1.0;
            g.alpha = 1;
            st.glyphs.push_back(std::move(old[k]));
            continue;
        }
        Obj g = tex ? display.makeImage(*tex, cx, y) : nullptr;
        if (!g) {
            st.glyphs.push_back(nullptr);
            continue;
        }
        g->alpha = 0;
        g->raise();
        if (o.group) o.group->insert(g);
        if (applyScale) {
            g->xScale = scale;
            g->yScale = scale;
        }
        st.glyphs.push_back(g);
        animate(g, i, o.style, applyScale ? scale : 1.0);
    }
    // Remember the slot for the dump; forget slots whose owners are gone.
    std::erase_if(written_, [](const auto& slotSeen) { return slotSeen.expired(); });
    bool known = std::any_of(written_.begin(), written_.end(), [&](const auto& slotSeen) {
        // the same slot, without taking it
        return !slotSeen.owner_before(slot.state_) && !slot.state_.owner_before(slotSeen);
    });
    if (!known) written_.push_back(slot.state_);
    old.clear();  // the old glyphs not kept go now, as they would with the list
    spare_ = std::move(old);
}

// The glyph image a character is shown with: its own, or a blank for a
// character without one; null when neither can be loaded.
const std::shared_ptr<plat::Texture>* BitmapText::glyphFor(char c) {
    const std::shared_ptr<plat::Texture>* tex = &glyphTexture(c);
    if (!*tex) tex = &glyphTexture(' ');
    return *tex ? tex : nullptr;
}

const std::shared_ptr<plat::Texture>& BitmapText::glyphTexture(char c) {
    const auto i = static_cast<unsigned char>(c);
    if (!glyphTextures_[i] && !glyphMissing_[i]) {
        const std::string path = glyphPath(c);
        std::string error;
        glyphTextures_[i] = engine_.display().textures().get(path, error);
        if (!glyphTextures_[i]) {
            glyphMissing_[i] = true;
            engine_.log("could not load image " + path + ": " + error);
        }
    }
    return glyphTextures_[i];
}

void BitmapText::animate(const Obj& g, int i, int style, double s) {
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
        default:
            g->alpha = 1;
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
