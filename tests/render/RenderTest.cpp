// What a frame looks like: shots of small scenes, read back pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Render.h"
#include "support/TestEngine.h"

namespace {

using plat::Engine;
using plat::Obj;
using testing_support::TestEngine;

struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kBackground{40, 40, 40};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

bool near(Rgb a, Rgb b, int tolerance = 4) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A picture read back into memory.
class Picture {
public:
    explicit Picture(SDL_Surface* s) : s_(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr) {}
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return s_ != nullptr; }
    int width() const { return s_->w; }
    int height() const { return s_->h; }
    Rgb at(int x, int y) const {
        auto* row = static_cast<const Uint8*>(s_->pixels) + std::ptrdiff_t{y} * s_->pitch;
        Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }

private:
    SDL_Surface* s_;
};

// The ARGB pixel at x, y of an ARGB8888 surface.
Uint32 pixelOf(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch)[x];
}

// Fails for each pixel where two frames of one size differ in the channels
// of `mask`, `where` first, `limit` of them at most; how many it reported.
int expectSameFrame(const SDL_Surface* mine, const SDL_Surface* sdls, int limit, const std::string& where = "",
                    Uint32 mask = 0xFFFFFFFFu) {
    int wrong = 0;
    for (int y = 0; y < mine->h && wrong < limit; ++y)
        for (int x = 0; x < mine->w && wrong < limit; ++x) {
            const Uint32 a = pixelOf(mine, x, y), b = pixelOf(sdls, x, y);
            if ((a & mask) != (b & mask)) {
                ADD_FAILURE() << where << "pixel " << x << "," << y << " is " << std::hex << a << ", SDL draws " << b
                              << std::dec;
                ++wrong;
            }
        }
    return wrong;
}

// An image file of w × h pixels, coloured by `paint`.
std::string writePng(const std::string& dir, const std::string& name, int w, int h,
                     const std::function<Rgb(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = paint(x, y);
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch)[x] =
                0xFF000000u | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b);
        }
    std::string path = dir + "/" + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// An image file of w × h pixels with transparency, ARGB from `paint`.
std::string writeArgbPng(const std::string& dir, const std::string& name, int w, int h,
                         const std::function<Uint32(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch)[x] = paint(x, y);
    std::string path = dir + "/" + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// Left half red, right half blue.
std::string writeHalves(const std::string& dir) {
    return writePng(dir, "halves.png", 16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; });
}

std::unique_ptr<Picture> shot(TestEngine& t) {
    std::string path = t.dir.path() + "/shot.png";
    std::string error;
    EXPECT_TRUE(plat::renderShot(*t, path, error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    auto p = std::make_unique<Picture>(loaded);  // keeps a converted copy
    if (loaded) SDL_FreeSurface(loaded);
    return p;
}

// renderFrame into an output of its own size, as after a window resize.
std::unique_ptr<Picture> frameAt(Engine& e, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    {
        plat::FrameRenderer frames(e, r);
        frames.draw(w, h);
        SDL_RenderFlush(r);
    }
    SDL_DestroyRenderer(r);
    auto p = std::make_unique<Picture>(s);
    SDL_FreeSurface(s);
    return p;
}

void grey(Engine& e) { e.display().background = {40 / 255.0, 40 / 255.0, 40 / 255.0, 1}; }

Obj redRect(Engine& e, double x, double y, double w, double h, plat::Group* parent = nullptr) {
    Obj r = e.display().makeRect(x, y, w, h, parent);
    r->fill = {1, 0, 0, 1};
    return r;
}

struct Probe {
    int x, y;
    Rgb expected;
};

struct SceneCase {
    const char* name;
    std::function<void(Engine&, const std::string& dir)> build;
    std::vector<Probe> probes;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class SceneShots : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneShots, PixelsShowTheScene) {
    TestEngine t;
    grey(*t);
    GetParam().build(*t, t.dir.path());
    auto pic = shot(t);
    ASSERT_TRUE(pic->ok());
    ASSERT_EQ(pic->width(), 1280);
    ASSERT_EQ(pic->height(), 720);
    for (const Probe& p : GetParam().probes)
        EXPECT_TRUE(near(pic->at(p.x, p.y), p.expected))
            << "pixel " << p.x << "," << p.y << " is " << pic->at(p.x, p.y) << ", expected " << p.expected;
}

const SceneCase kScenes[] = {
    {"RectWhereItWasPlaced",
     [](Engine& e, const std::string&) { redRect(e, 300, 200, 100, 50); },
     {{300, 200, kRed},
      {252, 177, kRed},
      {347, 223, kRed},
      {246, 200, kBackground},
      {354, 200, kBackground},
      {300, 171, kBackground},
      {300, 229, kBackground}}},
    {"ChildOfAMovedScaledGroup",
     [](Engine& e, const std::string&) {
         auto g = e.display().makeGroup();
         g->setPosition(600, 300);
         g->xScale = g->yScale = 2;
         redRect(e, 50, 10, 20, 20, g.get());
     },
     {{700, 320, kRed}, {719, 339, kRed}, {660, 320, kBackground}, {725, 320, kBackground}}},
    {"RotatedRect",
     [](Engine& e, const std::string&) { redRect(e, 640, 360, 300, 20)->setRotation(90); },
     {{640, 240, kRed}, {640, 480, kRed}, {760, 360, kBackground}, {520, 360, kBackground}}},
    {"RectRotated45Degrees",
     [](Engine& e, const std::string&) { redRect(e, 640, 360, 300, 10)->setRotation(45); },
     // Clockwise with y down: the long side runs from top-left to bottom-right.
     {{640 + 80, 360 + 80, kRed}, {640 - 80, 360 - 80, kRed}, {640 + 80, 360 - 80, kBackground}}},
    {"StrokeWithoutFill",
     [](Engine& e, const std::string&) {
         Obj r = e.display().makeRect(640, 360, 200, 100);
         r->fill = {1, 1, 1, 0};
         r->stroke = {0, 0, 1, 1};
         r->strokeWidth = 10;
     },
     {{540, 360, kBlue},
      {740, 360, kBlue},
      {640, 310, kBlue},
      {640, 410, kBlue},
      {640, 360, kBackground},
      {530, 360, kBackground}}},
    {"ImageSizedScaledAndTinted",
     [](Engine& e, const std::string& dir) {
         // White left half, black right half; drawn 64×32, then scaled ×2 in x.
         auto path = writePng(dir, "wb.png", 8, 8, [](int x, int) { return x < 4 ? Rgb{255, 255, 255} : kBlack; });
         Obj img = e.display().makeImage(path, 640, 360, nullptr, 64, 32);
         ASSERT_TRUE(img);
         img->xScale = 2;
         img->tint = {0, 1, 0, 1};
     },
     {{580, 360, kGreen},
      {630, 350, kGreen},
      {650, 370, kBlack},
      {700, 360, kBlack},
      {710, 360, kBackground},
      {640, 340, kBackground}}},
    {"RotatedImageKeepsItsOrientationAndTint",
     [](Engine& e, const std::string& dir) {
         Obj img = e.display().makeImage(writeHalves(dir), 640, 360, nullptr, 200, 40);
         ASSERT_TRUE(img);
         img->setRotation(90);  // the red left half now points up
         img->tint = {0.5, 0.5, 0.5, 1};
     },
     {{640, 300, {128, 0, 0}}, {640, 420, {0, 0, 128}}, {700, 360, kBackground}}},
    {"RotatedFillAtHalfAlpha",
     [](Engine& e, const std::string&) {
         e.display().background = {0, 0, 0, 1};
         Obj r = redRect(e, 640, 360, 200, 40);
         r->setRotation(30);
         r->alpha = 0.5;
     },
     {{640, 360, {128, 0, 0}}, {640, 300, kBlack}}},
    {"OneSeeThroughPixelShowsWhatIsBelow",
     [](Engine& e, const std::string& dir) {
         redRect(e, 640, 360, 40, 40);
         // Blue but for its last pixel; texel (x, y) lands on pixel (632 + x, 352 + y).
         auto path = writeArgbPng(dir, "nearly.png", 16, 16,
                                  [](int x, int y) { return x == 15 && y == 15 ? 0x000000FFu : 0xFF0000FFu; });
         ASSERT_TRUE(e.display().makeImage(path, 640, 360));
     },
     {{647, 367, kRed}, {646, 367, kBlue}, {647, 366, kBlue}, {632, 352, kBlue}}},
    {"OneSeeThroughPixelTurnedHalfRound",
     [](Engine& e, const std::string& dir) {
         redRect(e, 640, 360, 40, 40);
         auto path = writeArgbPng(dir, "nearly.png", 16, 16,
                                  [](int x, int y) { return x == 15 && y == 15 ? 0x000000FFu : 0xFF0000FFu; });
         Obj img = e.display().makeImage(path, 640, 360);
         ASSERT_TRUE(img);
         img->setRotation(180);  // the last texel now on the first pixel
     },
     {{632, 352, kRed}, {633, 352, kBlue}, {632, 353, kBlue}, {647, 367, kBlue}}},
    {"TurnedAndMirroredImage",
     [](Engine& e, const std::string& dir) {
         Obj img = e.display().makeImage(writeHalves(dir), 640, 360, nullptr, 200, 40);
         ASSERT_TRUE(img);
         img->xScale = -1;      // the red half on the right
         img->setRotation(90);  // and then at the bottom
     },
     {{640, 300, kBlue}, {640, 420, kRed}, {700, 360, kBackground}, {580, 360, kBackground}}},
    {"ImageFillStretchedOnce",
     [](Engine& e, const std::string& dir) {
         Obj r = e.display().makeRect(640, 360, 400, 200);
         std::string err;
         r->fillTexture = e.display().textures().get(writeHalves(dir), err);
         ASSERT_TRUE(r->fillTexture) << err;
     },
     {{450, 360, kRed}, {620, 360, kRed}, {660, 360, kBlue}, {830, 360, kBlue}, {850, 360, kBackground}}},
    {"GroundTilesRepeat",
     [](Engine& e, const std::string& dir) {
         // The ground: 20480 units with 32 × 32 tiles of 640, centred on the rectangle.
         Obj g = e.display().makeRect(640, 360, 20480, 20480);
         std::string err;
         g->fillTexture = e.display().textures().get(writeHalves(dir), err);
         ASSERT_TRUE(g->fillTexture) << err;
         g->fillScaleX = g->fillScaleY = 1.0 / 32;
         g->fillRepeat = true;
     },
     // One tile spans x 320..960: red 320..640, blue 640..960; then red again.
     {{100, 360, kBlue}, {500, 100, kRed}, {700, 600, kBlue}, {1000, 360, kRed}, {1270, 10, kRed}}},
    {"GroundTilesFollowTheCamera",
     [](Engine& e, const std::string& dir) {
         auto camera = e.display().makeGroup();
         camera->setPosition(-5 * 640 + 100, 3000);
         Obj g = e.display().makeRect(640, -2640, 20480, 20480, camera.get());
         std::string err;
         g->fillTexture = e.display().textures().get(writeHalves(dir), err);
         ASSERT_TRUE(g->fillTexture) << err;
         g->fillScaleX = g->fillScaleY = 1.0 / 32;
         g->fillRepeat = true;
     },
     // Shifted 100 to the right of the previous case.
     {{200, 360, kBlue}, {600, 100, kRed}, {800, 600, kBlue}, {1100, 360, kRed}}},
    {"LargeImageTurnedAQuarter",
     [](Engine& e, const std::string& dir) {
         // As large as a road piece, larger than the screen is high.
         auto path = writePng(dir, "large.png", 1000, 700, [](int x, int) { return x < 500 ? kRed : kBlue; });
         Obj img = e.display().makeImage(path, 640, 360);
         ASSERT_TRUE(img);
         img->setRotation(90);  // the red left half now on top, over y -140 .. 360
     },
     {{300, 10, kRed},
      {640, 200, kRed},
      {980, 350, kRed},
      {300, 370, kBlue},
      {640, 550, kBlue},
      {980, 710, kBlue},
      {280, 360, kBackground},
      {1000, 360, kBackground}}},
};

INSTANTIATE_TEST_SUITE_P(Render, SceneShots, ::testing::ValuesIn(kScenes),
                         [](const auto& scene) { return std::string(scene.param.name); });

// An image with a transparent hole and see-through corners, every opaque
// texel of its own colour (so that a texel out of place shows).
std::string writePatterned(const std::string& dir, int w, int h) {
    return writeArgbPng(dir, "patterned.png", w, h, [w, h](int x, int y) {
        bool clear = (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2) || (x < 5 && y < 5) || (x > w - 4 && y > h - 6);
        return clear ? 0x00FFFFFFu
                     : 0xFF000000u | (Uint32(x * 255 / w) << 16) | (Uint32(y * 255 / h) << 8) |
                           Uint32((x * 7 + y * 13) & 0xFF);
    });
}

// The same, with no clear texel at all.
std::string writeOpaquePatterned(const std::string& dir, int w, int h) {
    return writeArgbPng(dir, "opaque" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h,
                        [w, h](int x, int y) {
                            return 0xFF000000u | (Uint32(x * 255 / w) << 16) | (Uint32(y * 255 / h) << 8) |
                                   Uint32((x * 7 + y * 13) & 0xFF);
                        });
}

struct PlacedImage {
    const char* name;
    int w, h;  // image size
    double x, y, rotation, xScale, yScale;
    plat::Color tint;
    double alpha;
    bool opaque = false;  // every texel opaque (no hole, no clear corners)
};

void PrintTo(const PlacedImage& c, std::ostream* os) { *os << c.name; }

class PlacedImages : public ::testing::TestWithParam<PlacedImage> {};

// Turned, flipped and scaled images come out as SDL's software renderer
// draws their quad (two triangles, corners 1-2-0 and 2-3-0, blended over the
// background), whatever way the drawing takes to get there: the shot and a
// drawing made with SDL alone agree pixel for pixel. (Every pixel of the
// picture is opaque or clear: partly transparent ones may blend a step
// apart.)
TEST_P(PlacedImages, ComeOutAsSdlDrawsTheirQuad) {
    const PlacedImage& c = GetParam();
    TestEngine t;
    grey(*t);
    std::string path = c.opaque ? writeOpaquePatterned(t.dir.path(), c.w, c.h) : writePatterned(t.dir.path(), c.w, c.h);
    Obj img = t->display().makeImage(path, c.x, c.y);
    ASSERT_TRUE(img);
    img->setRotation(c.rotation);
    img->xScale = c.xScale;
    img->yScale = c.yScale;
    img->tint = c.tint;
    img->alpha = c.alpha;
    auto pic = shot(t);
    ASSERT_TRUE(pic->ok());

    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, kBackground.r, kBackground.g, kBackground.b));
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(expected);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, argb);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    plat::Affine m = img->worldTransform();
    auto channel = [](double v) { return Uint8(std::lround(v * 255)); };
    SDL_Color col{channel(c.tint.r), channel(c.tint.g), channel(c.tint.b), channel(c.tint.a * c.alpha)};
    SDL_Vertex v[4];
    const double u[4] = {0, 1, 1, 0}, w[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        double px, py;
        m.apply((u[i] - 0.5) * c.w, (w[i] - 0.5) * c.h, px, py);
        v[i] = SDL_Vertex{SDL_FPoint{float(px), float(py)}, col, SDL_FPoint{float(u[i]), float(w[i])}};
    }
    const int index[6] = {1, 2, 0, 2, 3, 0};
    SDL_RenderGeometry(r, tex, v, 4, index, 6);
    SDL_RenderFlush(r);
    Picture want(expected);

    int wrong = 0;
    for (int y = 0; y < 720 && wrong < 5; ++y)
        for (int x = 0; x < 1280 && wrong < 5; ++x) {
            Rgb a = pic->at(x, y), b = want.at(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << a << ", SDL draws " << b;
                ++wrong;
            }
        }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    SDL_FreeSurface(expected);
}

constexpr plat::Color kWhite{1, 1, 1, 1};

const PlacedImage kPlaced[] = {
    {"QuarterTurn", 161, 97, 640.3, 360.6, 90, 1, 1, kWhite, 1},
    {"ThreeQuarterTurn", 161, 97, 640.7, 360.2, 270, 1, 1, kWhite, 1},
    {"HalfTurn", 161, 97, 640.4, 360.4, 180, 1, 1, kWhite, 1},
    {"MirroredLeftToRight", 161, 97, 640.2, 360.7, 0, -1, 1, kWhite, 1},
    {"UpsideDown", 161, 97, 640.6, 360.1, 0, 1, -1, kWhite, 1},
    {"ThirtyDegrees", 161, 97, 640.3, 360.3, 30, 1, 1, kWhite, 1},
    {"MinusFortyFiveDegrees", 161, 97, 640.8, 360.9, -45, 1, 1, kWhite, 1},
    {"HundredAndTwentyDegrees", 161, 97, 640.1, 360.4, 120, 1, 1, kWhite, 1},
    {"ScaledAcrossTheRightEdge", 161, 97, 1250.4, 360.2, 0, 1.37, 1.21, kWhite, 1},
    {"ScaledAndTurnedAcrossTheTopEdge", 161, 97, 640.2, 20.7, 90, 1.6, 0.8, kWhite, 1},
    {"HalfTurnScaledAcrossTheBottomEdge", 161, 97, 640.6, 700.3, 180, 1.005, 1.003, kWhite, 1},
    {"QuarterTurnAcrossTheLeftEdge", 161, 97, 3.3, 360.5, 90, 1, 1, kWhite, 1},
    {"HalfTurnAcrossTheTopLeftCorner", 161, 97, 10.6, 7.2, 180, 1, 1, kWhite, 1},
    {"ThirtyDegreesAcrossTheLeftEdge", 161, 97, -5.5, 300.4, 30, 1, 1, kWhite, 1},
    {"LargeQuarterTurn", 1000, 700, 640.5, 360.5, 90, 1, 1, kWhite, 1},
    {"LargeSeventyFiveDegrees", 1000, 700, 640.5, 360.5, 75, 1, 1, kWhite, 1},
    {"TintedAtThirtyDegrees", 161, 97, 640.3, 360.3, 30, 1, 1, {0.5, 1, 0.25, 1}, 1},
    {"TintedQuarterTurn", 161, 97, 640.3, 360.3, 90, 1, 1, {0.5, 1, 0.25, 1}, 1},
    {"HalfSeenAtThirtyDegrees", 161, 97, 640.3, 360.3, 30, 1, 1, kWhite, 0.5},
    {"HalfSeenHalfTurn", 161, 97, 640.3, 360.3, 180, 1, 1, kWhite, 0.5},
    {"OpaqueAtThirtyDegrees", 161, 97, 640.3, 360.3, 30, 1, 1, kWhite, 1, true},
    {"OpaqueLargeSeventyFiveDegreesAcrossTheEdge", 1000, 700, 200.5, 100.5, 75, 1, 1, kWhite, 1, true},
    {"OpaqueQuarterTurn", 161, 97, 640.3, 360.6, 90, 1, 1, kWhite, 1, true},
    {"OpaqueThreeQuarterTurnAcrossTheLeftEdge", 161, 97, 20.7, 360.2, 270, 1, 1, kWhite, 1, true},
    {"OpaqueMirroredAcrossTheRightEdge", 161, 97, 1250.2, 360.7, 0, -1, 1, kWhite, 1, true},
    {"OpaqueMirroredAcrossTheLeftEdge", 161, 97, 20.2, 360.7, 0, -1, 1, kWhite, 1, true},
    {"OpaqueQuarterTurnAcrossTheLeftEdge", 161, 97, 20.3, 360.6, 90, 1, 1, kWhite, 1, true},
    {"OpaqueQuarterTurnAcrossTheRightEdge", 161, 97, 1250.3, 360.6, 90, 1, 1, kWhite, 1, true},
    {"OpaqueTintedAtThirtyDegrees", 161, 97, 640.3, 360.3, 30, 1, 1, {0.5, 1, 0.25, 1}, 1, true},
    {"OpaqueHalfSeenAtThirtyDegrees", 161, 97, 640.3, 360.3, 30, 1, 1, kWhite, 0.5, true},
};

INSTANTIATE_TEST_SUITE_P(Render, PlacedImages, ::testing::ValuesIn(kPlaced),
                         [](const auto& scene) { return std::string(scene.param.name); });

// A renderer kept from frame to frame (as the window's is) draws what a new
// one draws, whatever changed since the last frame: images turned, moved,
// scaled, tinted, swapped for another picture.
TEST(Render, AKeptRendererDrawsWhatANewOneDraws) {
    TestEngine t;
    grey(*t);
    std::string patterned = writePatterned(t.dir.path(), 161, 97);
    std::string halves = writeHalves(t.dir.path());
    Obj a = t->display().makeImage(patterned, 400.3, 300.6);
    Obj b = t->display().makeImage(patterned, 900.7, 400.2);
    ASSERT_TRUE(a && b);
    SDL_Surface* kept = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(kept);
    auto frames = std::make_unique<plat::FrameRenderer>(*t, r);
    const std::vector<std::function<void()>> changes = {
        [&] {
            a->setRotation(90);
            b->setRotation(180);
        },
        [&] { a->setRotation(270); },
        [&] { b->xScale = 1.3; },
        [&] {
            a->translate(0.4, -0.7);
            b->setRotation(90);
        },
        [&] {
            a->tint = {0.5, 1, 1, 1};
            b->alpha = 0.5;
        },
        [&] {
            std::string err;
            a->texture = t->display().textures().get(halves, err);
            a->width = 16;
            a->height = 8;
        },
        [&] {
            a->setRotation(35);
            b->setRotation(0);
            b->xScale = 1;
        },
        [&] {
            a->setRotation(90);
            a->translate(-500, 0);
        },  // across the left edge
    };
    for (std::size_t k = 0; k < changes.size(); ++k) {
        changes[k]();
        frames->draw(1280, 720);
        SDL_RenderFlush(r);
        Picture got(kept);
        auto want = frameAt(*t, 1280, 720);
        int wrong = 0;
        for (int y = 0; y < 720 && wrong < 3; ++y)
            for (int x = 0; x < 1280 && wrong < 3; ++x) {
                Rgb p = got.at(x, y), q = want->at(x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b) {
                    ADD_FAILURE() << "after change " << k << ": pixel " << x << "," << y << " is " << p
                                  << ", a new renderer draws " << q;
                    ++wrong;
                }
            }
    }
    frames.reset();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(kept);
}

// The ground's tiles meet edge to edge wherever the camera stands: no
// column or row of the background shows between them.
TEST(Render, GroundTilesLeaveNoGapsWhereverTheCameraStands) {
    TestEngine t;
    grey(*t);
    auto camera = t->display().makeGroup();
    Obj g = t->display().makeRect(640, 360, 20480, 20480, camera.get());
    std::string err;
    g->fillTexture =
        t->display().textures().get(writePng(t.dir.path(), "green.png", 64, 64, [](int, int) { return kGreen; }), err);
    ASSERT_TRUE(g->fillTexture) << err;
    g->fillScaleX = g->fillScaleY = 64.0 / 20480;
    g->fillRepeat = true;
    int gaps = 0;
    for (int k = 0; k < 100 && gaps < 5; ++k) {
        // Fractional positions, as a camera following a car has them.
        double x = -1000 + k * 9.973, y = 700 - k * 7.131;
        camera->setPosition(x, y);
        auto pic = frameAt(*t, 1280, 720);
        for (int px = 0; px < 1280; ++px)
            if (!near(pic->at(px, 360), kGreen)) {
                ADD_FAILURE() << "camera at " << x << "," << y << ": pixel " << px << ",360 is " << pic->at(px, 360);
                ++gaps;
                break;
            }
        for (int py = 0; py < 720; ++py)
            if (!near(pic->at(640, py), kGreen)) {
                ADD_FAILURE() << "camera at " << x << "," << y << ": pixel 640," << py << " is " << pic->at(640, py);
                ++gaps;
                break;
            }
    }
}

// Objects that must leave no trace.
struct HiddenCase {
    const char* name;
    std::function<void(Engine&, plat::Group& parent, Obj& rect)> hide;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenObjects : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenObjects, AreNotDrawn) {
    TestEngine t;
    grey(*t);
    auto g = t->display().makeGroup();
    Obj r = redRect(*t, 640, 360, 200, 200, g.get());
    GetParam().hide(*t, *g, r);
    auto pic = shot(t);
    ASSERT_TRUE(pic->ok());
    EXPECT_TRUE(near(pic->at(640, 360), kBackground)) << pic->at(640, 360);
}

const HiddenCase kHidden[] = {
    {"AlphaZero", [](Engine&, plat::Group&, Obj& r) { r->alpha = 0; }},
    {"Invisible", [](Engine&, plat::Group&, Obj& r) { r->visible = false; }},
    {"GroupAlphaZero", [](Engine&, plat::Group& g, Obj&) { g.alpha = 0; }},
    {"GroupInvisible", [](Engine&, plat::Group& g, Obj&) { g.visible = false; }},
    {"Removed", [](Engine&, plat::Group&, Obj& r) { r->destroy(); }},
    {"FillAlphaZero", [](Engine&, plat::Group&, Obj& r) { r->fill.a = 0; }},
};

INSTANTIATE_TEST_SUITE_P(Render, HiddenObjects, ::testing::ValuesIn(kHidden),
                         [](const auto& scene) { return std::string(scene.param.name); });

TEST(Render, LaterChildrenDrawOnTop) {
    TestEngine t;
    grey(*t);
    redRect(*t, 640, 360, 100, 100);
    Obj blue = t->display().makeRect(660, 360, 100, 100);
    blue->fill = {0, 0, 1, 1};
    auto pic = shot(t);
    EXPECT_TRUE(near(pic->at(640, 360), kBlue));
    EXPECT_TRUE(near(pic->at(600, 360), kRed));
}

TEST(Render, HalfAlphaBlendsWithWhatLiesBelow) {
    TestEngine t;
    t->display().background = {0, 0, 0, 1};
    Obj r = redRect(*t, 640, 360, 100, 100);
    r->alpha = 0.5;
    auto pic = shot(t);
    EXPECT_TRUE(near(pic->at(640, 360), {128, 0, 0}, 6)) << pic->at(640, 360);
}

// A wider screen than the content: the bands at the sides are part of the
// visible area; content x 0 sits 160 pixels in.
TEST(Render, WideScreenShowsTheBands) {
    plat::EngineOptions o;
    o.screenWidth = 1600;
    o.screenHeight = 720;
    TestEngine t(o);
    grey(*t);
    ASSERT_DOUBLE_EQ(t->display().originX(), -160);
    redRect(*t, -100, 360, 40, 40);  // in the left band
    redRect(*t, 10, 10, 20, 20);     // content's top-left corner
    redRect(*t, 1390, 700, 20, 20);  // in the right band
    auto pic = shot(t);
    ASSERT_EQ(pic->width(), 1600);
    ASSERT_EQ(pic->height(), 720);
    EXPECT_TRUE(near(pic->at(60, 360), kRed)) << pic->at(60, 360);
    EXPECT_TRUE(near(pic->at(165, 5), kRed)) << pic->at(165, 5);
    EXPECT_TRUE(near(pic->at(155, 5), kBackground)) << pic->at(155, 5);
    EXPECT_TRUE(near(pic->at(1550, 700), kRed)) << pic->at(1550, 700);
    EXPECT_TRUE(near(pic->at(5, 5), kBackground)) << "the band shows the background, not black";
}

// After a resize the whole visible area of the start stays in view, fitted
// uniformly, with black bars on the spare sides.
struct OutputCase {
    int w, h;
    Probe marker;               // where the content centre's marker lands
    std::vector<Probe> others;  // bars and background
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ResizedOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ResizedOutput, FitsTheVisibleAreaWithBars) {
    plat::EngineOptions o;
    o.screenWidth = 1600;
    o.screenHeight = 720;
    TestEngine t(o);
    grey(*t);
    redRect(*t, 640, 360, 20, 20);
    const OutputCase& c = GetParam();
    auto pic = frameAt(*t, c.w, c.h);
    ASSERT_TRUE(pic->ok());
    EXPECT_TRUE(near(pic->at(c.marker.x, c.marker.y), c.marker.expected)) << pic->at(c.marker.x, c.marker.y);
    for (const Probe& p : c.others)
        EXPECT_TRUE(near(pic->at(p.x, p.y), p.expected))
            << "pixel " << p.x << "," << p.y << " is " << pic->at(p.x, p.y) << ", expected " << p.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Render, ResizedOutput,
    ::testing::Values(
        // Same shape: no bars.
        OutputCase{800, 360, {400, 180, kRed}, {{2, 2, kBackground}, {797, 357, kBackground}}},
        // Square window: scale 0.5, 800 × 360 centred, bars top and bottom.
        OutputCase{800,
                   800,
                   {400, 400, kRed},
                   {{400, 100, kBlack}, {400, 700, kBlack}, {400, 225, kBackground}, {400, 575, kBackground}}},
        // Very wide: scale 1, bars left and right.
        OutputCase{2400,
                   720,
                   {1200, 360, kRed},
                   {{100, 360, kBlack}, {2300, 360, kBlack}, {405, 360, kBackground}, {1995, 360, kBackground}}}));

TEST(RenderOverlay, AlertDimsTheGameAndHighlightsTheFocusedButton) {
    TestEngine t;
    t->display().background = {1, 1, 1, 1};
    t->alerts().show("Quit race?", "Your progress in this race will be lost.", {"Cancel", "Quit"});
    t->alerts().top()->focused = 1;
    plat::AlertLayout L = plat::layoutAlert(t->display(), *t->alerts().top());
    ASSERT_EQ(L.buttons.size(), 2u);
    auto pic = shot(t);

    Rgb dimmed = pic->at(20, 20);
    EXPECT_LT(dimmed.r, 140) << "the game behind is dimmed: " << dimmed;
    auto edgeOf = [&](const plat::Box& b) { return pic->at(int(b.x + 8), int(b.y + b.h / 2)); };
    // The menus' colours: the focused button orange, the others slate, on a
    // dark panel with an orange rim.
    EXPECT_TRUE(near(edgeOf(L.buttons[1]), {255, 138, 31}, 8)) << edgeOf(L.buttons[1]);
    EXPECT_TRUE(near(edgeOf(L.buttons[0]), {59, 74, 99}, 8)) << edgeOf(L.buttons[0]);
    Rgb panel = pic->at(int(L.panel.x + 20), int(L.panel.y + L.panel.h / 2));
    EXPECT_TRUE(near(panel, {28, 34, 48}, 8)) << panel;
    Rgb rim = pic->at(int(L.panel.x + 2), int(L.panel.y + L.panel.h / 2));
    EXPECT_TRUE(near(rim, {255, 138, 31}, 8)) << rim;

    // Text was drawn: the title line has light pixels on the dark panel.
    int light = 0;
    int ty = int(L.titleTop + L.titleSize * L.lineGap / 2);
    for (int x = int(L.panel.x + 20); x < int(L.panel.x + L.panel.w - 20); ++x)
        if (pic->at(x, ty).r > 180) ++light;
    EXPECT_GT(light, 10) << "no title text on row " << ty;
}

// Drawn into a surface the caller gives, an alert's dim and rounded panels
// go straight into the frame's pixels: every pixel must be the one SDL draws,
// over a frame of every alpha and value, whatever the alert holds and at
// outputs of other sizes and shapes (the panels scaled, bars beside them).
TEST(RenderOverlay, AlertsDrawnIntoTheirOwnSurfaceAreTheAlertsSdlDraws) {
    struct AlertCase {
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
        int focused, w, h;
    };
    const AlertCase cases[] = {
        {"Quit race?", "Your progress in this race will be lost.", {"Cancel", "Quit"}, 1, 1280, 720},
        {"New rating", "", {"OK"}, 0, 1280, 900},
        {"",
         "A long message that needs more than one line in the panel to be shown in full.",
         {"One", "Two", "Three"},
         2,
         853,
         480},
        {"Saved", "No buttons at all.", {}, 0, 1920, 1080},
        {"Odd", "An output of odd size.", {"Yes", "No"}, 0, 1001, 677},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        TestEngine t;
        grey(*t);
        // Every alpha, every value below the dim.
        Obj glass = t->display().makeImage(writeArgbPng(t.dir.path(), "glass.png", 256, 256,
                                                        [](int x, int y) {
                                                            return Uint32(y) << 24 | Uint32(x) << 16 |
                                                                   Uint32((x * 3 + y) & 255) << 8 |
                                                                   Uint32((255 - x) ^ y);
                                                        }),
                                           640.3, 360.6);
        ASSERT_TRUE(glass);
        glass->xScale = 5;
        glass->yScale = 2.8;
        t->alerts().show(c.title, c.message, c.buttons);
        t->alerts().top()->focused = c.focused;
        SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* rm = SDL_CreateSoftwareRenderer(mine);
        SDL_Renderer* rs = SDL_CreateSoftwareRenderer(sdls);
        {
            plat::FrameRenderer framesMine(*t, rm, mine), framesSdl(*t, rs);
            framesMine.draw(c.w, c.h);
            SDL_RenderFlush(rm);
            framesSdl.draw(c.w, c.h);
            SDL_RenderFlush(rs);
        }
        expectSameFrame(mine, sdls, 5);
        SDL_DestroyRenderer(rm);
        SDL_DestroyRenderer(rs);
        SDL_FreeSurface(mine);
        SDL_FreeSurface(sdls);
    }
}

TEST(RenderOverlay, AlertButtonsAreHitWhereTheyAreDrawn) {
    TestEngine t;
    EXPECT_EQ(plat::alertButtonAt(*t, 640, 360), 0) << "no alert open";
    t->alerts().show("Saved",
                     "A long message that needs more than one line in the panel to be shown in full, "
                     "so the buttons move down.",
                     {"One", "Two", "Three"});
    const plat::Alert& a = *t->alerts().top();
    plat::AlertLayout L = plat::layoutAlert(t->display(), a);
    EXPECT_GT(L.messageLines.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        const plat::Box& b = L.buttons[i];
        EXPECT_EQ(plat::alertButtonAt(*t, b.x + b.w / 2, b.y + b.h / 2), i + 1);
        EXPECT_EQ(plat::alertButtonAt(*t, b.x + 1, b.y + 1), i + 1);
    }
    EXPECT_LT(L.buttons[0].x + L.buttons[0].w, L.buttons[1].x) << "buttons in a row, apart";
    EXPECT_EQ(plat::alertButtonAt(*t, L.panel.x + L.panel.w / 2, L.titleTop + 5), 0);
    EXPECT_EQ(plat::alertButtonAt(*t, 5, 5), 0);
}

TEST(RenderOverlay, TheWindowDrawsNoAdvert) {
    testing_support::TempDir dir;
    plat::EngineOptions o;
    o.dataDir = dir.path();
    o.echoLog = false;
    o.headless = false;  // the window: a desktop has no advertising network
    Engine e(o);
    redRect(e, 640, 360, 1280, 720);
    EXPECT_FALSE(e.ads().showsAdverts());
    e.ads().addProvider("admob", plat::AdFormat::Interstitial);
    e.ads().load("interstitial", "test", true);
    e.ads().makeReady("admob");
    e.ads().setCurrentProvider("admob");
    e.ads().show("interstitial");
    EXPECT_FALSE(e.ads().isLoaded("interstitial")) << "the interstitial counts as shown";
    // The console says so: the window check reads it to know the interstitial's moment came and went.
    auto log = e.dump()["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "advert: interstitial of admob counted as shown, nothing drawn"),
              log.end())
        << log;
    auto pic = frameAt(e, 1280, 720);
    for (auto [x, y] : {std::pair{10, 360}, std::pair{1200, 40}, std::pair{640, 360}})
        EXPECT_TRUE(near(pic->at(x, y), Rgb{255, 0, 0})) << "the game stays in view at " << x << "," << y;
}

}  // namespace

// Headless, a picture's size comes from its file's header and its pixels
// are read only when a frame first draws it: every picture of the game has
// the size its pixels have, and draws as a picture read whole does.
TEST(RenderPictures, HeaderSizesArePixelSizesAndPixelsWaitForTheFirstDraw) {
    TestEngine t;
    plat::TextureCache whole(APEX_SOURCE_DIR);  // reads pixels at once, as the window does
    int pictures = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(APEX_SOURCE_DIR) + "/Images")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".png" && ext != ".jpg") continue;
        const std::string path = std::filesystem::relative(e.path(), APEX_SOURCE_DIR).string();
        std::string err;
        auto lazy = t->display().textures().get(path, err);
        auto read = whole.get(path, err);
        ASSERT_TRUE(lazy && read) << path;
        EXPECT_FALSE(lazy->pixelsRead()) << path;
        EXPECT_EQ(lazy->width, read->width) << path;
        EXPECT_EQ(lazy->height, read->height) << path;
        ++pictures;
    }
    EXPECT_GT(pictures, 50);

    grey(*t);
    Obj title = t->display().makeImage("Images/title.jpg", 640, 360);
    ASSERT_TRUE(title);
    auto pic = shot(t);
    ASSERT_TRUE(pic->ok());
    EXPECT_TRUE(title->texture->pixelsRead());
    // Drawn at its own size, centred: texel (x, y) lands on pixel (x0 + x, y0 + y).
    std::string err;
    auto want = whole.get("Images/title.jpg", err);
    const int x0 = 640 - want->width / 2, y0 = 360 - want->height / 2;
    for (auto [x, y] : {std::pair{0, 0},
                        {want->width / 2, want->height / 2},
                        {want->width - 1, want->height - 1},
                        {want->width / 5, want->height * 4 / 5}}) {
        if (x0 + x < 0 || y0 + y < 0 || x0 + x >= 1280 || y0 + y >= 720) continue;
        Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(want->surface->pixels) +
                                                   y * want->surface->pitch)[x];
        Rgb expected{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
        EXPECT_TRUE(near(pic->at(x0 + x, y0 + y), expected, 0))
            << x << "," << y << ": " << pic->at(x0 + x, y0 + y) << " against " << expected;
    }
}

// Damaged pictures: a header that is not a picture's is refused at once, as
// reading the whole file would; a good header over damaged pixels is found
// out when it is first drawn: one console line, nothing drawn, no crash.
TEST(RenderPictures, DamagedFilesAreRefusedOrDrawnAsNothing) {
    TestEngine t;
    grey(*t);
    const std::string good = writePng(t.dir.path(), "good.png", 8, 8, [](int, int) { return kRed; });
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(t.dir.path() + "/" + name, std::ios::binary) << content;
        return t.dir.path() + "/" + name;
    };
    for (auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"text.png", "not a picture at all"},
             {"short.png", bytes.substr(0, 20)},
             {"zero.png", bytes.substr(0, 16) + std::string(8, '\0') + bytes.substr(24)},
             {"short.jpg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"},
             {"empty.png", ""}}) {
        std::string error;
        EXPECT_FALSE(t->display().textures().get(write(name, content), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // The header and nothing after it: sized, then drawn as nothing.
    const std::string cut = write("cut.png", bytes.substr(0, 33) + "garbage");
    Obj img = t->display().makeImage(cut, 640, 360);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 8);
    testing::internal::CaptureStdout();
    auto pic = shot(t);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("could not load image " + cut), std::string::npos) << out;
    ASSERT_TRUE(pic->ok());
    EXPECT_TRUE(near(pic->at(640, 360), kBackground)) << pic->at(640, 360);
    testing::internal::CaptureStdout();
    shot(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("could not load image"), std::string::npos);  // once
}

// Drawn into a surface the caller gives, a frame may be drawn partly by
// hand (see-through fills, opaque turned images, the clear and background
// left out under a ground that covers them): every pixel must be the one
// SDL draws without it, frame after frame, with the ground moving until its
// edge shows, and in an output with bars beside the picture.
TEST(Render, FramesDrawnIntoTheirOwnSurfaceAreTheFramesSdlDraws) {
    // The screen's own size, and an output of another shape (bars beside the picture).
    for (auto [w, h] : {std::pair{1280, 720}, {1280, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TestEngine t;
        grey(*t);
        auto world = t->display().makeGroup();
        Obj ground = t->display().makeRect(640, 360, 4096, 4096, world.get());
        std::string err;
        ground->fillTexture = t->display().textures().get(writeOpaquePatterned(t.dir.path(), 64, 64), err);
        ground->fillScaleX = ground->fillScaleY = 1.0 / 64;  // tiles of 64 pixels
        ground->fillRepeat = true;
        Obj opaque = t->display().makeImage(writeOpaquePatterned(t.dir.path(), 300, 200), 500.3, 300.7);
        Obj holes = t->display().makeImage(writePatterned(t.dir.path(), 161, 97), 800.6, 420.2);
        // Every alpha, every value: the blend of see-through texels.
        Obj glass = t->display().makeImage(writeArgbPng(t.dir.path(), "glass.png", 256, 256,
                                                        [](int x, int y) {
                                                            return Uint32(y) << 24 | Uint32(x) << 16 |
                                                                   Uint32((x * 3 + y) & 255) << 8 |
                                                                   Uint32((255 - x) ^ y);
                                                        }),
                                           300.4, 500.6);
        // Upright, turned half round (a shade larger than itself, so scaled)
        // and turned a quarter, at full strength and faded, sliding across the
        // screen's edges (one leaping from one edge to the other): the
        // see-through texels of each blended as SDL blends them.
        struct Sliding {
            Obj image;
            double dx, dy;
        };
        std::vector<Sliding> sliding;
        for (auto [x, y, rotation, scale, alpha, dx, dy] :
             std::vector<std::tuple<double, double, double, double, double, double, double>>{
                 {-60.3, 100.7, 0, 1, 1, 37.13, 11.3},
                 {1250.6, 650.2, 0, 1, 0.3, -41.7, -9.1},
                 {600.4, -90.6, 180, 1.0037, 1, 7.9, 23.3},
                 {700.7, 760.1, 180, 1, 1, -13.3, -19.7},
                 {1300.2, 300.3, 90, 1, 1, -33.9, 3.7},
                 {20.5, 500.5, 270, 1, 1, 29.1, -7.3},
                 // Its far end across the left edge, then its near end across the right.
                 {-100.5 - 1330.25, 300.5, 90, 1, 1, 1330.25, 0}}) {
            sliding.push_back({t->display().makeImage(glass->texture, x, y), dx, dy});
            Obj& img = sliding.back().image;
            img->setRotation(rotation);
            img->xScale = img->yScale = scale;
            img->alpha = alpha;
        }
        std::vector<Obj> faint;
        for (auto [x, y, rw, rh, a] :
             std::vector<std::tuple<double, double, double, double, double>>{{1180.4, 620.6, 300.2, 250.7, 0.01},
                                                                             {100.2, 620.1, 210.9, 180.3, 0.01},
                                                                             {640, 30.5, 300, 100, 0.01},
                                                                             {-20.7, 200.3, 90.5, 60.2, 0.3},
                                                                             {700.5, 800.9, 120, 200, 0.6},
                                                                             {320.1, 340.6, 0.4, 0.3, 0.5}}) {
            faint.push_back(t->display().makeRect(x, y, rw, rh));
            faint.back()->fill = {0.9, 0.8, 0.2, 1};
            faint.back()->alpha = a;
        }
        SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* rm = SDL_CreateSoftwareRenderer(mine);
        SDL_Renderer* rs = SDL_CreateSoftwareRenderer(sdls);
        int wrong = 0;
        auto framesMine = std::make_unique<plat::FrameRenderer>(*t, rm, mine);
        auto framesSdl = std::make_unique<plat::FrameRenderer>(*t, rs);
        for (int k = 0; k < 40 && wrong < 5; ++k) {
            // The ground slides off to the left: from frame 19 on its edge shows.
            world->setPosition(-k * 75.37, 3.3 * k);
            opaque->setRotation(17.0 * k);
            holes->setRotation(-23.0 * k);
            glass->setRotation(11.0 * k + 5);
            for (auto& f : faint) f->translate(1.7, -0.9);
            for (auto& sl : sliding) sl.image->translate(sl.dx, sl.dy);
            // Different leftovers under each: a pixel the frame does not set shows.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(mine->pixels) + y * mine->pitch)[x] =
                        Uint32(x * 2654435761u + y);
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(sdls->pixels) + y * sdls->pitch)[x] =
                        Uint32(y * 40503u + x * 7u);
                }
            framesMine->draw(w, h);
            SDL_RenderFlush(rm);
            framesSdl->draw(w, h);
            SDL_RenderFlush(rs);
            wrong += expectSameFrame(mine, sdls, 5 - wrong, "frame " + std::to_string(k) + ": ");
        }
        framesMine.reset();
        framesSdl.reset();
        SDL_DestroyRenderer(rm);
        SDL_DestroyRenderer(rs);
        SDL_FreeSurface(mine);
        SDL_FreeSurface(sdls);
    }
}

// A ground of repeated tiles scaled on screen (the look-ahead camera shows
// the world at three quarters): every pixel is the one SDL's own scaled copy
// of each tile gives, tiles wholly inside the screen, across each of its
// edges, and across the edge of the picture where bars lie beside it; tiles
// of odd sizes, enlarged, faded and tinted too; frame after frame from a
// kept renderer, the camera moving.
struct ScaledGround {
    const char* name;
    int tileW, tileH;  // the image, and the tile's size in the world
    double scale;      // of the world on screen
    double alpha;
    plat::Color tint;
    int outW, outH;
};

void PrintTo(const ScaledGround& c, std::ostream* os) { *os << c.name; }

class ScaledGrounds : public ::testing::TestWithParam<ScaledGround> {};

// Every value below is a sum of powers of two: the tiles' corners come out
// the same whichever way the sums are done.
TEST_P(ScaledGrounds, AreTheTilesSdlScales) {
    const ScaledGround& c = GetParam();
    TestEngine t;
    grey(*t);
    auto world = t->display().makeGroup();
    world->xScale = world->yScale = c.scale;
    constexpr double kSide = 8192;  // its cut edges far off screen
    Obj ground = t->display().makeRect(640, 360, kSide, kSide, world.get());
    const std::string path = writeOpaquePatterned(t.dir.path(), c.tileW, c.tileH);
    std::string err;
    ground->fillTexture = t->display().textures().get(path, err);
    ASSERT_TRUE(ground->fillTexture) << err;
    ground->fillScaleX = c.tileW / kSide;
    ground->fillScaleY = c.tileH / kSide;
    ground->fillRepeat = true;
    ground->alpha = c.alpha;
    ground->tint = c.tint;

    const int w = c.outW, h = c.outH;
    SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* rm = SDL_CreateSoftwareRenderer(mine);
    SDL_Renderer* rs = SDL_CreateSoftwareRenderer(sdls);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(rs, argb);
    auto channel = [](double v) { return Uint8(std::lround(v * 255)); };
    const SDL_Color col{channel(c.tint.r), channel(c.tint.g), channel(c.tint.b), channel(c.tint.a * c.alpha)};
    SDL_SetTextureBlendMode(tex, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    const plat::ContentView view = plat::ContentView::fit(t->display(), w, h);
    const SDL_Rect clip{int(std::floor(view.offsetX)), int(std::floor(view.offsetY)),
                        int(std::ceil(view.visibleW * view.scale)), int(std::ceil(view.visibleH * view.scale))};
    plat::Affine toPixels;
    toPixels.a = toPixels.d = view.scale;
    toPixels.tx = view.offsetX - view.scale * view.originX;
    toPixels.ty = view.offsetY - view.scale * view.originY;

    auto framesMine = std::make_unique<plat::FrameRenderer>(*t, rm, mine);
    int wrong = 0;
    for (int k = 0; k < 6 && wrong < 5; ++k) {
        world->setPosition(-37.625 + k * 13.125, 21.375 - k * 9.5);
        // Leftovers under the frame: a pixel it does not set shows.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(mine->pixels) + y * mine->pitch)[x] =
                    Uint32(x * 2654435761u + y);
        framesMine->draw(w, h);
        SDL_RenderFlush(rm);

        // SDL alone: the clear, the background, then each tile copied to its
        // corner and size in the order the ground lays them, row by row.
        SDL_RenderSetClipRect(rs, nullptr);
        SDL_SetRenderDrawBlendMode(rs, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(rs, 0, 0, 0, 255);
        SDL_RenderClear(rs);
        SDL_RenderSetClipRect(rs, &clip);
        SDL_SetRenderDrawColor(rs, kBackground.r, kBackground.g, kBackground.b, 255);
        SDL_RenderFillRect(rs, &clip);
        const plat::Affine m = toPixels * ground->worldTransform();
        const double tw = c.tileW, th = c.tileH, tx0 = -tw / 2, ty0 = -th / 2;
        const int reach = int(kSide / 2 / std::min(tw, th));
        for (int j = -reach; j < reach; ++j)
            for (int i = -reach; i < reach; ++i) {
                double px, py;
                m.apply(tx0 + i * tw, ty0 + j * th, px, py);
                if (px > w || py > h || px + m.a * tw < 0 || py + m.d * th < 0) continue;
                const SDL_FRect dst{float(px), float(py), float(m.a * tw), float(m.d * th)};
                SDL_RenderCopyF(rs, tex, nullptr, &dst);
            }
        SDL_RenderFlush(rs);

        wrong += expectSameFrame(mine, sdls, 5 - wrong, "frame " + std::to_string(k) + ": ");
    }
    framesMine.reset();
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    SDL_DestroyRenderer(rm);
    SDL_DestroyRenderer(rs);
    SDL_FreeSurface(mine);
    SDL_FreeSurface(sdls);
}

const ScaledGround kScaledGrounds[] = {
    {"ThreeQuarters", 64, 64, 0.75, 1, kWhite, 1280, 720},
    {"OddSizeAtThreeQuarters", 61, 37, 0.75, 1, kWhite, 1280, 720},
    {"OddSizeEnlarged", 61, 37, 1.375, 1, kWhite, 1280, 720},
    {"Faded", 64, 64, 0.75, 0.5, kWhite, 1280, 720},
    {"Tinted", 61, 37, 0.75, 1, {0.5, 1, 0.25, 1}, 1280, 720},
    {"BarsAboveAndBelow", 61, 37, 0.75, 1, kWhite, 1280, 900},
    {"BarsBeside", 61, 37, 0.75, 1, kWhite, 1600, 720},
};

INSTANTIATE_TEST_SUITE_P(Render, ScaledGrounds, ::testing::ValuesIn(kScaledGrounds),
                         [](const auto& scene) { return std::string(scene.param.name); });

struct ScaledPicture {
    const char* name;
    int w, h;               // the picture
    double x, y;            // its centre on screen
    double xScale, yScale;  // on screen
    bool opaque;            // every texel opaque; otherwise every alpha from clear to opaque
};

void PrintTo(const ScaledPicture& c, std::ostream* os) { *os << c.name; }

class ScaledPictures : public ::testing::TestWithParam<ScaledPicture> {};

// Upright pictures at another size than their own and inside the screen
// (the look-ahead camera's trees, obstacles and road pieces) are what SDL's
// own scaled copy draws, pixel for pixel and channel for channel, over a
// frame of every colour: texels of every alpha, and opaque ones.
TEST_P(ScaledPictures, AreWhatSdlsScaledCopyDraws) {
    const ScaledPicture& c = GetParam();
    TestEngine t;
    grey(*t);
    const int w = 1280, h = 720;
    const std::string under = writeOpaquePatterned(t.dir.path(), w, h);
    const std::string path = c.opaque ? writeOpaquePatterned(t.dir.path(), c.w, c.h)
                                      : writeArgbPng(t.dir.path(), "alphas.png", c.w, c.h, [&](int x, int y) {
                                            return Uint32((x * 5 + y * 3) & 255) << 24 | Uint32(x * 255 / c.w) << 16 |
                                                   Uint32(y * 255 / c.h) << 8 | Uint32((x * 7 + y * 13) & 255);
                                        });
    Obj floor = t->display().makeImage(under, w / 2.0, h / 2.0);
    Obj img = t->display().makeImage(path, c.x, c.y);
    ASSERT_TRUE(floor && img);
    img->xScale = c.xScale;
    img->yScale = c.yScale;

    SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* rm = SDL_CreateSoftwareRenderer(mine);
    SDL_Renderer* rs = SDL_CreateSoftwareRenderer(sdls);
    {
        plat::FrameRenderer frames(*t, rm, mine);
        frames.draw(w, h);
        SDL_RenderFlush(rm);
    }

    // SDL alone: the frame below copied, then the picture copied scaled to
    // its corner and size.
    auto texture = [&](const std::string& file, SDL_BlendMode mode) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(rs, argb);
        SDL_SetTextureBlendMode(tex, mode);
        SDL_FreeSurface(argb);
        SDL_FreeSurface(loaded);
        return tex;
    };
    SDL_Texture* below = texture(under, SDL_BLENDMODE_NONE);
    SDL_Texture* above = texture(path, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(rs, below, nullptr, nullptr);
    const plat::Affine m = img->worldTransform();
    const SDL_FRect dst{float(m.a * (-c.w / 2.0) + m.tx), float(m.d * (-c.h / 2.0) + m.ty), float(m.a * c.w),
                        float(m.d * c.h)};
    SDL_RenderCopyF(rs, above, nullptr, &dst);
    SDL_RenderFlush(rs);

    expectSameFrame(mine, sdls, 5, "", 0xFFFFFFu);
    SDL_DestroyTexture(below);
    SDL_DestroyTexture(above);
    SDL_DestroyRenderer(rm);
    SDL_DestroyRenderer(rs);
    SDL_FreeSurface(mine);
    SDL_FreeSurface(sdls);
}

const ScaledPicture kScaledPictures[] = {
    {"ThreeQuarters", 161, 97, 640.3, 360.6, 0.75, 0.75, false},
    {"OddSizeShrunkUnevenly", 161, 97, 300.7, 200.2, 0.6, 0.83, false},
    {"Enlarged", 61, 37, 900.4, 500.3, 2.37, 1.61, false},
    {"LargeRoadPieceAtThreeQuarters", 676, 924, 640.5, 360.5, 0.75, 0.75, false},
    {"JustInsideTheTopLeftCorner", 161, 97, 60.5, 36.5, 0.75, 0.75, false},
    {"OpaqueThreeQuarters", 161, 97, 640.3, 360.6, 0.75, 0.75, true},
    {"OpaqueEnlarged", 61, 37, 900.4, 500.3, 2.37, 1.61, true},
};

INSTANTIATE_TEST_SUITE_P(Render, ScaledPictures, ::testing::ValuesIn(kScaledPictures),
                         [](const auto& scene) { return std::string(scene.param.name); });
