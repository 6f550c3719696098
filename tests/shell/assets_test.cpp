// Every picture and sound the game names is there, at the size the game
// relies on.
#include <gtest/gtest.h>

#include <filesystem>

#include <SDL_image.h>

#include "platform/Texture.h"
#include "shell/BitmapText.h"

namespace {

// Loads the game's files straight from the source tree, without starting the game, so a missing or
// wrongly sized one fails here by name. The root is a compile-time path, which keeps the tests
// independent of the directory they are run from.
std::string root() { return APEX_SOURCE_DIR; }

// Decodes the whole picture, so a damaged file fails like a missing one. The size is copied before
// the surface is freed; on failure w and h are left untouched.
bool imageSize(const std::string& path, int& w, int& h) {
    SDL_Surface* s = IMG_Load((root() + "/" + path).c_str());
    if (!s) return false;
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    return true;
}

}  // namespace

TEST(Assets, ScreenPicturesLoad) {
    for (const char* name :
         {"title.jpg", "main_bg.png", "bg.png",     "race.png", "garage.png",  "back.png",   "left.png",
          "right.png", "go.png",      "normal.png", "fast.png", "furious.png", "locked.png", "arrow2.png",
          "buy.png",   "drive.png",   "upgr.png",   "acc.png",  "arrow.png",   "marks.png"}) {
        int w, h;
        EXPECT_TRUE(imageSize(std::string("Images/") + name, w, h)) << name;
    }
}

TEST(Assets, CarsAndGroundTilesHaveTheirSizes) {
    struct Case {
        std::string path;
        int w, h;
    };
    std::vector<Case> cases;
    // Both ends are included, so eleven car pictures are checked.
    for (int n = 10; n <= 20; ++n) cases.push_back({"Images/car" + std::to_string(n) + ".png", 64, 128});
    for (const char* g : {"grass.png", "bg1.png", "bg2.png", "bg3.png", "bg4.png"})
        cases.push_back({std::string("Images/") + g, 640, 640});
    for (auto& c : cases) {
        int w = 0, h = 0;
        // Stops at a picture that did not load, as its size would say nothing.
        ASSERT_TRUE(imageSize(c.path, w, h)) << c.path;
        EXPECT_EQ(w, c.w) << c.path;
        EXPECT_EQ(h, c.h) << c.path;
    }
}

TEST(Assets, EveryCharacterOfTheGamesTextsHasAGlyph) {
    std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789 :.!/+,R";  // R: the key in a hint
    for (char c : chars) {
        int w, h;
        EXPECT_TRUE(imageSize(apex::BitmapText::glyphPath(c), w, h)) << "'" << c << "'";
    }
    EXPECT_EQ(apex::BitmapText::glyphPath(' '), "Images/chars/sp.png");
    EXPECT_EQ(apex::BitmapText::glyphPath('!'), "Images/chars/ex.png");
    EXPECT_EQ(apex::BitmapText::glyphPath('q'), "Images/chars/q.png");
}

TEST(Assets, SoundsArePresent) {
    // A missing file makes file_size throw, which fails the test too; the limit catches empty or
    // stub files.
    for (const char* s : {"sounds/engine.mp3", "sounds/click.mp3", "sounds/music.mp3"})
        EXPECT_GT(std::filesystem::file_size(root() + "/" + s), 100u) << s;
}
