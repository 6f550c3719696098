// A small page that proves the browser build's toolchain before the game runs
// on it: the WebAssembly builds of SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and
// Box2D link and run, the packed assets load, the frame loop follows the
// browser's animation frames, touches arrive, audio opens at the first touch,
// and a file written to the browser's storage is there again after a reload.
//
// The page's script reads the state through webtest_state() (JSON); the browser
// test compares it, and a screenshot, with what this program drew.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

static_assert(SDL_MAJOR_VERSION == 2, "Emscripten's SDL 1 headers were found before SDL2's");

namespace {

// Where the desktop build finds it too: the page packs it at the same path.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr float kPixelsPerMetre = 50.0f;
constexpr float kGroundTop = 10.0f;  // metres from the top of the canvas
constexpr SDL_Rect kTitleRect{0, 0, 480, 270};
constexpr SDL_Rect kMarkerRect{900, 20, 40, 40};
constexpr SDL_Color kClear{16, 24, 48, 255};
constexpr SDL_Color kMarker{255, 0, 255, 255};
constexpr SDL_Color kGround{40, 160, 60, 255};

struct App {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* title = nullptr;
    SDL_Texture* car = nullptr;
    SDL_Texture* text = nullptr;
    SDL_Rect textRect{};
    int carW = 0, carH = 0;

    b2World world{b2Vec2(0.0f, 10.0f)};
    b2Body* carBody = nullptr;

    long frames = 0;
    int fingerDowns = 0, fingerUps = 0, fingerMoves = 0, mouseDowns = 0;
    std::set<SDL_FingerID> fingers;
    size_t maxFingers = 0;
    float lastDownX = -1, lastDownY = -1;  // canvas pixels

    bool audioTried = false, audioOpen = false, clickLoaded = false, clickPlayed = false;
    bool musicLoaded = false;
    std::string audioError;
    Mix_Chunk* click = nullptr;
    Mix_Music* music = nullptr;

    std::string exception;            // what a damaged JSON text threw, once caught
    int tracks = 0;                   // track files found in /levels that parse
    bool assetRoot = false;           // the folder the game recognises its files by
    std::string storage = "loading";  // loading, ready, saved, error
    int launches = 0;
    std::string errors;  // what failed to load, for the test to show
};

App* app = nullptr;

void fail(const std::string& what) {
    std::printf("webtest: %s\n", what.c_str());
    if (!app->errors.empty()) app->errors += "; ";
    app->errors += what;
}

SDL_Texture* loadTexture(const char* path, int* w = nullptr, int* h = nullptr) {
    SDL_Texture* t = IMG_LoadTexture(app->renderer, path);
    if (!t) {
        fail(std::string("cannot load ") + path + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_QueryTexture(t, nullptr, nullptr, w, h);
    return t;
}

void makeWorld() {
    b2BodyDef groundDef;
    groundDef.position.Set(kWidth / kPixelsPerMetre / 2, kGroundTop + 0.5f);
    b2Body* ground = app->world.CreateBody(&groundDef);
    b2PolygonShape groundBox;
    groundBox.SetAsBox(kWidth / kPixelsPerMetre / 2, 0.5f);
    ground->CreateFixture(&groundBox, 0.0f);

    b2BodyDef carDef;
    carDef.type = b2_dynamicBody;
    carDef.position.Set(14.0f, 2.0f);
    app->carBody = app->world.CreateBody(&carDef);
    b2PolygonShape carBox;
    carBox.SetAsBox(app->carW / kPixelsPerMetre / 2, app->carH / kPixelsPerMetre / 2);
    b2FixtureDef fixture;
    fixture.shape = &carBox;
    fixture.density = 1.0f;
    fixture.friction = 0.6f;
    fixture.restitution = 0.1f;
    app->carBody->CreateFixture(&fixture);
    app->carBody->SetFixedRotation(true);
}

// Browsers start audio only in answer to a gesture: the first touch or click.
void startAudio() {
    if (app->audioTried) return;
    app->audioTried = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        app->audioError = Mix_GetError();
        return;
    }
    app->audioOpen = true;
    app->click = Mix_LoadWAV("sounds/click.mp3");
    app->clickLoaded = app->click != nullptr;
    app->music = Mix_LoadMUS("sounds/music.mp3");
    app->musicLoaded = app->music != nullptr;
    if (!app->clickLoaded || !app->musicLoaded) app->audioError = Mix_GetError();
    if (app->click) app->clickPlayed = Mix_PlayChannel(-1, app->click, 0) >= 0;
}

void onTouchDown(float x, float y) {
    startAudio();
    app->lastDownX = x;
    app->lastDownY = y;
    // A touch throws the car up, so the test sees input reach the physics.
    app->carBody->SetLinearVelocity(b2Vec2(0.0f, -8.0f));
    app->carBody->SetAwake(true);
}

void handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN:
            app->fingerDowns++;
            app->fingers.insert(e.tfinger.fingerId);
            if (app->fingers.size() > app->maxFingers) app->maxFingers = app->fingers.size();
            onTouchDown(e.tfinger.x * kWidth, e.tfinger.y * kHeight);
            break;
        case SDL_FINGERUP:
            app->fingerUps++;
            app->fingers.erase(e.tfinger.fingerId);
            break;
        case SDL_FINGERMOTION:
            app->fingerMoves++;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; only a real mouse counts here.
            if (e.button.which != SDL_TOUCH_MOUSEID) {
                app->mouseDowns++;
                onTouchDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            }
            break;
        default:
            break;
    }
}

void setColor(SDL_Color c) { SDL_SetRenderDrawColor(app->renderer, c.r, c.g, c.b, c.a); }

SDL_Rect carRect() {
    b2Vec2 p = app->carBody->GetPosition();
    return SDL_Rect{static_cast<int>(p.x * kPixelsPerMetre) - app->carW / 2,
                    static_cast<int>(p.y * kPixelsPerMetre) - app->carH / 2, app->carW, app->carH};
}

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    app->world.Step(1.0f / 60.0f, 8, 3);
    app->frames++;

    setColor(kClear);
    SDL_RenderClear(app->renderer);
    if (app->title) SDL_RenderCopy(app->renderer, app->title, nullptr, &kTitleRect);
    setColor(kMarker);
    SDL_RenderFillRect(app->renderer, &kMarkerRect);
    setColor(kGround);
    SDL_Rect ground{0, static_cast<int>(kGroundTop * kPixelsPerMetre), kWidth, kHeight};
    SDL_RenderFillRect(app->renderer, &ground);
    if (app->text) SDL_RenderCopy(app->renderer, app->text, nullptr, &app->textRect);
    if (app->car) {
        SDL_Rect r = carRect();
        SDL_RenderCopy(app->renderer, app->car, nullptr, &r);
    }
    SDL_RenderPresent(app->renderer);
}

std::string launchesPath() { return "/save/launches.txt"; }

}  // namespace

extern "C" {

// Called by the page once the browser's storage has been read into /save.
EMSCRIPTEN_KEEPALIVE void webtest_storage_loaded(int error) {
    if (error) {
        app->storage = "error";
        fail("could not read the browser's storage");
        return;
    }
    int n = 0;
    if (std::FILE* f = std::fopen(launchesPath().c_str(), "r")) {
        if (std::fscanf(f, "%d", &n) != 1) n = 0;
        std::fclose(f);
    }
    app->launches = n + 1;
    // Write beside and rename, as the game saves: a half-written file never
    // replaces a whole one.
    std::string temp = launchesPath() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << app->launches << "\n";
    }
    std::rename(temp.c_str(), launchesPath().c_str());
    app->storage = "ready";
    EM_ASM({
        FS.syncfs(
            false, function(err) { Module.ccall('webtest_storage_saved', null, ['number'], [err ? 1 : 0]); });
    });
}

EMSCRIPTEN_KEEPALIVE void webtest_storage_saved(int error) {
    app->storage = error ? "error" : "saved";
    if (error) fail("could not write the browser's storage");
}

EMSCRIPTEN_KEEPALIVE const char* webtest_state() {
    static std::string out;
    SDL_Rect car = carRect();
    b2Vec2 p = app->carBody->GetPosition();
    nlohmann::json j = {
        {"frames", app->frames},
        {"sdl", std::to_string(SDL_MAJOR_VERSION) + "." + std::to_string(SDL_MINOR_VERSION) + "." +
                    std::to_string(SDL_PATCHLEVEL)},
        {"box2d", std::to_string(b2_version.major) + "." + std::to_string(b2_version.minor) + "." +
                      std::to_string(b2_version.revision)},
        {"canvas", {kWidth, kHeight}},
        {"title", {kTitleRect.x, kTitleRect.y, kTitleRect.w, kTitleRect.h}},
        {
            "marker",
            {kMarkerRect.x, kMarkerRect.y, kMarkerRect.w, kMarkerRect.h},
        },
        {"markerColor", {kMarker.r, kMarker.g, kMarker.b}},
        {"groundTop", kGroundTop * kPixelsPerMetre},
        {"car",
         {{"x", p.x},
          {"y", p.y},
          {"vy", app->carBody->GetLinearVelocity().y},
          {"awake", app->carBody->IsAwake()},
          {"rect", {car.x, car.y, car.w, car.h}}}},
        {"text", app->text != nullptr},
        {"touch",
         {{"downs", app->fingerDowns},
          {"ups", app->fingerUps},
          {"moves", app->fingerMoves},
          {"maxFingers", app->maxFingers},
          {"active", app->fingers.size()},
          {"lastDown", {app->lastDownX, app->lastDownY}}}},
        {"mouseDowns", app->mouseDowns},
        {"audio",
         {{"tried", app->audioTried},
          {"open", app->audioOpen},
          {"clickLoaded", app->clickLoaded},
          {"clickPlayed", app->clickPlayed},
          {"musicLoaded", app->musicLoaded},
          {"error", app->audioError}}},
        {"exception", app->exception},
        {"tracks", app->tracks},
        {"assetRoot", app->assetRoot},
        {"storage", app->storage},
        {"launches", app->launches},
        {"errors", app->errors},
    };
    out = j.dump();
    return out.c_str();
}

}  // extern "C"

int main() {
    app = new App;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::printf("webtest: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    app->window =
        SDL_CreateWindow("Apex Loop web test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    app->renderer = app->window ? SDL_CreateRenderer(app->window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!app->renderer) {
        std::printf("webtest: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    app->title = loadTexture("Images/title.jpg");
    app->car = loadTexture("Images/car10.png", &app->carW, &app->carH);
    if (!app->car) app->carW = app->carH = 64;

    if (TTF_Init() != 0) {
        fail(std::string("SDL_ttf did not start: ") + TTF_GetError());
    } else if (!std::filesystem::exists(kFont)) {
        fail(std::string(kFont) + " is not in the page's file system");
    } else if (TTF_Font* font = TTF_OpenFont(kFont, 28)) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, "Apex Loop \xe2\x80\x94 web test", SDL_Color{255, 255, 255, 255});
        if (s) {
            app->text = SDL_CreateTextureFromSurface(app->renderer, s);
            app->textRect = SDL_Rect{500, 90, s->w, s->h};
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
    } else {
        fail(std::string("cannot open the font: ") + TTF_GetError());
    }

    makeWorld();

    // The packed files, where the game looks for them.
    app->assetRoot = std::filesystem::exists("/Images/chars");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/levels", ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        if (nlohmann::json::accept(in))
            app->tracks++;
        else
            fail("track " + entry.path().string() + " does not parse");
    }

    // A damaged file must be caught, not end the page.
    try {
        (void)nlohmann::json::parse("{\"laps\": 2,");
        fail("a damaged JSON text parsed");
    } catch (const nlohmann::json::exception& e) {
        app->exception = e.what();
    }

    EM_ASM({
        FS.mkdir('/save');
        FS.mount(IDBFS, {}, '/save');
        FS.syncfs(
            true, function(err) { Module.ccall('webtest_storage_loaded', null, ['number'], [err ? 1 : 0]); });
    });

    // Frames follow the browser's animation frames; main never returns.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
