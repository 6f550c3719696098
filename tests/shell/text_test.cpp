// Bitmap text: layout by alignment and scale, the four animation styles.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/AlertView.h"
#include "platform/Render.h"
#include "support/TestGame.h"

using namespace apex;
using testing_support::TestGame;

TEST(BitmapText, LayoutPerAlignmentAndScale) {
    TestGame g;
    struct Case {
        TextAlign align;
        std::optional<double> scale;
        double firstX, advance, glyphScale;
    } cases[] = {
        {TextAlign::Left, std::nullopt, 125, 50, 1}, {TextAlign::Center, 1.0, 50, 50, 1},
        {TextAlign::Right, 1.0, -25, 50, 1},         {TextAlign::Left, 0.5, 112.5, 25, 0.5},
        {TextAlign::Center, 2.0, 0, 100, 2},         {TextAlign::Left, 0.0, 100, 0, 1},
        {TextAlign::Left, -1.0, 75, -50, 1},         {TextAlign::Left, 10.0, 350, 500, 1},
        {TextAlign::Right, 0.8, 0, 40, 0.8},
    };
    for (auto& c : cases) {
        GlyphSlot slot;
        TextOptions o;
        o.align = c.align;
        o.scale = c.scale;
        g->displayText("abc", slot, 100, 300, o);
        ASSERT_EQ(slot.glyphs().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            auto& glyph = slot.glyphs()[i];
            ASSERT_TRUE(glyph);
            EXPECT_DOUBLE_EQ(glyph->x(), c.firstX + i * c.advance) << toString(c.align) << " glyph " << i;
            EXPECT_DOUBLE_EQ(glyph->y(), 300);
            EXPECT_DOUBLE_EQ(glyph->xScale, c.glyphScale);
            EXPECT_DOUBLE_EQ(glyph->alpha, 1);  // plain
        }
        g->removeText(slot);
    }
}

TEST(BitmapText, RewritingClearsTheOldGlyphs) {
    TestGame g;
    GlyphSlot slot;
    long base = g->engine.display().liveObjects();
    g->displayText("best: 45.3 sec", slot, 640, 600);
    auto old = slot.glyphs();
    EXPECT_EQ(slot.glyphsShown(), 14);
    g->displayText("ok", slot, 640, 600);
    EXPECT_EQ(slot.glyphsShown(), 2);
    // Every old glyph the new text does not show is gone.
    for (auto& o : old) {
        if (std::find(slot.glyphs().begin(), slot.glyphs().end(), o) == slot.glyphs().end()) {
            EXPECT_TRUE(o->isRemoved());
        }
    }
    g->displayText(" ", slot, 640, 600);  // one blank glyph
    EXPECT_EQ(slot.glyphsShown(), 1);
    g->displayText("", slot, 640, 600);  // nothing
    EXPECT_EQ(slot.glyphsShown(), 0);
    old.clear();
    EXPECT_EQ(g->engine.display().liveObjects(), base);
}

TEST(BitmapText, GlyphsGoIntoTheGivenGroupOnTop) {
    TestGame g;
    auto group = g->engine.display().makeGroup();
    auto other = g->engine.display().makeRect(0, 0, 10, 10, group.get());
    GlyphSlot slot;
    TextOptions o;
    o.group = group.get();
    g->displayText("go", slot, 0, 0, o);
    EXPECT_EQ(slot.glyphs()[0]->parent(), group.get());
    EXPECT_EQ(group->children().back(), slot.glyphs()[1]);
}

TEST(BitmapText, StyleTimings) {
    struct Case {
        int style;
        int position;  // 1-based glyph
        int frames;    // frames after the call (1000/60 ms each)
        double alpha, scale, rotation;
        bool removed;
    } cases[] = {
        // style 1: in over 50, swell 50-150, settle 150-250, spin out 500-1000
        {1, 1, 1, 1.0 / 3, 1, 0, false},
        {1, 1, 6, 1, 1.15, 0, false},
        {1, 1, 12, 1, 1.15, 0, false},
        {1, 1, 45, 0.5, 1, -180, false},
        {1, 2, 45, 0.5, 1, 180, false},
        {1, 1, 61, 0, 1, -360, true},
        // style 2: in over 100, swell 100-200, settle 200-300, spin out 1500-2200
        {2, 1, 3, 0.5, 1, 0, false},
        {2, 1, 9, 1, 1.15, 0, false},
        {2, 2, 105, 1 - 250.0 / 700, 1, 360 * 250.0 / 700, false},
        {2, 1, 133, 0, 1, -360, true},
        // style 3: endless pulse
        {3, 1, 15, 0.35, 1.1, 0, false},
        {3, 1, 45, 0.85, 1.1, 0, false},
        // style 4: glyph i waits 50 i, turns in over 200, out from 1800 + 50 i
        {4, 1, 6, 0.25, 1, 90, false},
        {4, 2, 6, 0, 1, 0, false},
        {4, 2, 12, 0.5, 1, 180, false},
        {4, 1, 15, 1, 1, 360, false},
        {4, 1, 114, 0.75, 1, 270, false},
        {4, 2, 114, 1, 1, 360, false},
        {4, 1, 124, 0, 1, 0, true},
        {4, 2, 124, 1 - 1000.0 / 6 / 200, 1, 360 - 360 * (1000.0 / 6 / 200), false},
        // plain
        {0, 1, 0, 1, 1, 0, false},
    };
    for (auto& c : cases) {
        TestGame g;
        g.t.frames(1);
        GlyphSlot slot;
        TextOptions o;
        o.style = c.style;
        g->displayText("ab", slot, 640, 360, o);
        g.t.frames(c.frames);
        auto& glyph = slot.glyphs()[c.position - 1];
        std::string what = "style " + std::to_string(c.style) + " glyph " + std::to_string(c.position) + " after " +
                           std::to_string(c.frames) + " frames";
        EXPECT_EQ(glyph->isRemoved(), c.removed) << what;
        EXPECT_NEAR(glyph->alpha, c.alpha, 1e-6) << what;
        EXPECT_NEAR(glyph->xScale, c.scale, 1e-6) << what;
        EXPECT_NEAR(glyph->rotation(), c.rotation, 1e-6) << what;
    }
}

TEST(BitmapText, PulseGoesOnUntilTheSlotIsCleared) {
    TestGame g;
    GlyphSlot slot;
    TextOptions o;
    o.style = 3;
    g->displayText("tap to play!", slot, 640, 600, o);
    double lo = 1, hi = 0;
    for (int i = 0; i < 600; ++i) {  // ten seconds
        g.t.frames(1);
        if (i < 60) continue;  // the first pulse starts from alpha 0
        lo = std::min(lo, slot.glyphs()[0]->alpha);
        hi = std::max(hi, slot.glyphs()[0]->alpha);
    }
    EXPECT_EQ(slot.glyphsShown(), 12);
    EXPECT_NEAR(lo, 0.7, 0.02);
    EXPECT_NEAR(hi, 1.0, 0.02);
    g->removeText(slot);
    EXPECT_EQ(slot.glyphsShown(), 0);
}

TEST(BitmapText, StyleScalesAreRelativeToTheTextScale) {
    TestGame g;
    g.t.frames(1);
    GlyphSlot slot;
    TextOptions o;
    o.style = 1;
    o.scale = 2;
    g->displayText("3", slot, 640, 160, o);
    g.t.frames(6);  // 100 ms: halfway to 1.3 × 2
    EXPECT_NEAR(slot.glyphs()[0]->xScale, 2.3, 1e-6);
}

TEST(BitmapText, RemovedByItsAnimationIsPassedOverLater) {
    TestGame g;
    g.t.frames(1);
    GlyphSlot slot;
    TextOptions o;
    o.style = 4;
    g->displayText("you win!", slot, 640, 360, o);
    g.t.frames(200);
    EXPECT_EQ(slot.glyphsShown(), 0);
    EXPECT_EQ(slot.glyphs().size(), 8u);  // still listed in the slot
    g->removeText(slot);                  // passes over the removed glyphs
    EXPECT_TRUE(slot.glyphs().empty());
}

// A plain text written over another keeps glyphs it can: what shows must be
// what a text written afresh shows, pixel for pixel, above whatever was made
// after the first text (here a square across the read-out), longer, shorter
// and as long as before.
TEST(BitmapText, RewrittenTextLooksAsTheSameTextWrittenAfresh) {
    auto shot = [](TestGame& g) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        {
            plat::FrameRenderer frames(g->engine, r, s);
            frames.draw(1280, 720);
            SDL_RenderFlush(r);
        }
        SDL_DestroyRenderer(r);
        std::vector<Uint32> px(static_cast<const Uint32*>(s->pixels),
                               static_cast<const Uint32*>(s->pixels) + 1280 * 720);
        SDL_FreeSurface(s);
        return px;
    };
    for (const char* before : {"time: 12.3", "time: 9", "time: 123.4 sec", "v: 80 km/h"}) {
        SCOPED_TRACE(before);
        TextOptions o;
        o.scale = 0.8;
        TestGame rewritten, fresh;
        GlyphSlot a, b, other, other2;
        rewritten->displayText(before, a, 100, 100, o);
        rewritten->displayText("v: 1", other, 100, 140, o);
        auto square = rewritten->engine.display().makeRect(200, 110, 120, 60);
        square->fill = {0.2, 0.6, 0.9, 1};
        rewritten->displayText("time: 10.2", a, 100, 100, o);

        fresh->displayText("v: 1", other2, 100, 140, o);
        auto square2 = fresh->engine.display().makeRect(200, 110, 120, 60);
        square2->fill = {0.2, 0.6, 0.9, 1};
        fresh->displayText("time: 10.2", b, 100, 100, o);
        EXPECT_EQ(a.glyphs().size(), b.glyphs().size());
        EXPECT_EQ(rewritten->engine.display().root().childCount(), fresh->engine.display().root().childCount());
        EXPECT_TRUE(shot(rewritten) == shot(fresh));
    }
}

// The dump lists each slot with glyphs once, in the order of first writes,
// however often it is rewritten; a slot gone is gone from it, and a slot
// that outlives its game is listed by the next game that writes it.
TEST(BitmapText, TheDumpListsEachSlotOnceInTheOrderOfFirstWrites) {
    auto texts = [](TestGame& g) {
        std::vector<std::string> shown;
        for (const auto& t : g->text.dump()) shown.push_back(t["text"]);
        return shown;
    };
    GlyphSlot kept;
    {
        TestGame g;
        GlyphSlot speed;
        {
            GlyphSlot gone;
            g->displayText("v: 1 km/h", speed, 0, 0);
            g->displayText("gone", gone, 0, 0);
            g->displayText("time: 1", kept, 0, 0);
            g->displayText("v: 12 km/h", speed, 0, 0);
            g->displayText("time: 1.1", kept, 0, 0);
            EXPECT_EQ(texts(g), (std::vector<std::string>{"v: 12 km/h", "gone", "time: 1.1"}));
        }
        g->displayText("v: 13 km/h", speed, 0, 0);
        EXPECT_EQ(texts(g), (std::vector<std::string>{"v: 13 km/h", "time: 1.1"}));
        g->removeText(kept);  // its glyphs go with this game's display
    }
    TestGame next;
    next->displayText("time: 2", kept, 0, 0);
    EXPECT_EQ(texts(next), (std::vector<std::string>{"time: 2"}));
}

// A rewrite leaves a glyph showing the same character alone only where the
// whole row stands as before: moved, scaled, realigned or made under other
// anchors, every glyph must stand as in the same text written afresh.
TEST(BitmapText, RewrittenRowStandsAsWrittenAfresh) {
    struct Write {
        const char* text;
        double x;
        std::optional<double> scale;
        TextAlign align;
        double anchor;
    };
    struct Case {
        const char* what;
        Write before, after;
    } cases[] = {
        {"moved", {"time: 12.3", 100, 0.8, TextAlign::Left, 0.5}, {"time: 12.4", 140, 0.8, TextAlign::Left, 0.5}},
        {"scaled", {"time: 12.3", 100, 0.8, TextAlign::Left, 0.5}, {"time: 12.4", 100, 0.6, TextAlign::Left, 0.5}},
        {"scale dropped",
         {"v: 80", 100, 0.5, TextAlign::Left, 0.5},
         {"v: 81", 100, std::nullopt, TextAlign::Left, 0.5}},
        {"centred, longer",
         {"gap 1.2", 640, 1.0, TextAlign::Center, 0.5},
         {"gap 1.25", 640, 1.0, TextAlign::Center, 0.5}},
        {"right, shorter", {"lap 2/3", 900, 1.0, TextAlign::Right, 0.5}, {"lap 2/", 900, 1.0, TextAlign::Right, 0.5}},
        {"realigned", {"abc", 300, 1.0, TextAlign::Left, 0.5}, {"abd", 300, 1.0, TextAlign::Center, 0.5}},
        {"anchors", {"abc", 300, 1.0, TextAlign::Left, 0.5}, {"abd", 300, 1.0, TextAlign::Left, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame rewritten, fresh;
        auto write = [](TestGame& g, GlyphSlot& slot, const Write& w) {
            g->engine.display().defaultAnchorX = g->engine.display().defaultAnchorY = w.anchor;
            TextOptions o;
            o.scale = w.scale;
            o.align = w.align;
            g->displayText(w.text, slot, w.x, 200, o);
        };
        GlyphSlot a, b;
        write(rewritten, a, c.before);
        write(rewritten, a, c.after);
        write(fresh, b, c.after);
        ASSERT_EQ(a.glyphs().size(), b.glyphs().size());
        for (std::size_t k = 0; k < a.glyphs().size(); ++k) {
            const plat::DisplayObject &got = *a.glyphs()[k], &want = *b.glyphs()[k];
            EXPECT_EQ(got.x(), want.x()) << "glyph " << k;
            EXPECT_EQ(got.y(), want.y()) << "glyph " << k;
            EXPECT_EQ(got.xScale, want.xScale) << "glyph " << k;
            EXPECT_EQ(got.anchorX, want.anchorX) << "glyph " << k;
            EXPECT_EQ(got.texture->path, want.texture->path) << "glyph " << k;
        }
    }
}

// The glyphs of numbers are read together the first time one is shown; one
// that cannot be loaded (here a damaged file) is told of only when its own character first shows,
// once, as if it had been read then.
TEST(BitmapText, AMissingDigitIsToldOfWhenFirstShownOnce) {
    namespace fs = std::filesystem;
    testing_support::TempDir root;
    const fs::path source = APEX_SOURCE_DIR, chars = fs::path(root.path()) / "Images" / "chars";
    fs::create_directories(chars);
    for (const auto& e : fs::directory_iterator(source / "Images"))
        if (e.path().filename() != "chars") fs::create_symlink(e.path(), chars.parent_path() / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "Images" / "chars"))
        if (e.path().filename() != "7.png") fs::create_symlink(e.path(), chars / e.path().filename());
    std::ofstream(chars / "7.png") << "not a picture";
    auto options = TestGame::offlineOptions();
    options.assetRoot = root.path();
    TestGame g(options);
    auto missingSeven = [&] {
        std::size_t lines = 0;
        const auto dump = g->engine.dump();  // a dump takes the lines
        for (const auto& l : dump["log"])
            if (l.get<std::string>().find("could not load image Images/chars/7.png") != std::string::npos) ++lines;
        return lines;
    };
    missingSeven();  // the start-up's lines
    GlyphSlot slot;
    g->displayText("time: 12.3", slot, 0, 0);
    EXPECT_EQ(missingSeven(), 0u);
    g->displayText("time: 17", slot, 0, 0);
    EXPECT_EQ(missingSeven(), 1u);
    g->displayText("time: 77", slot, 0, 0);
    EXPECT_EQ(missingSeven(), 0u);
    EXPECT_EQ(slot.glyphsShown(), 8);  // shown blank
}
