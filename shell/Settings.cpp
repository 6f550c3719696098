/*
 * Carries the player's settings between their file, the running configuration and the settings
 * screen. loadSettings fills game.settings from the file and copies it into game.config;
 * changeSettings applies a new set to the configuration, takes only the differences into
 * game.settings and saves that. The two may differ during a run: game.settings is what gets
 * written, game.config what is in force.
 */
#include "shell/Settings.h"

#include <algorithm>

#include "shell/Config.h"
#include "shell/Game.h"

namespace apex {

using nlohmann::json;

namespace {
// Ties each JSON key to its field for both reading and writing. The callback must take bool and
// string alike. A new setting also needs its line in of, applyTo and changeSettings.
template <class Fn>
void forEachSetting(UserSettings& s, Fn&& fn) {
    fn("musicEnabled", s.musicEnabled);
    fn("soundsEnabled", s.soundsEnabled);
    fn("fullscreen", s.fullscreen);
    fn("camera", s.camera);
    fn("touchControls", s.touchControls);
    fn("ghost", s.ghost);
}

bool oneOf(const std::string& value, const std::vector<std::string>& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}
}  // namespace

UserSettings UserSettings::fromJson(const json& stored, std::vector<std::string>& repairs) {
    UserSettings s;
    // Gives plain defaults without a repair line.
    if (!stored.is_object()) return s;
    forEachSetting(s, [&](const char* name, auto& value) {
        auto it = stored.find(name);
        if (it == stored.end()) return;
        using T = std::decay_t<decltype(value)>;
        bool fits = std::is_same_v<T, bool> ? it->is_boolean() : it->is_string();
        if (fits) {
            T v = it->template get<T>();
            if constexpr (std::is_same_v<T, std::string>) {
                // Any string setting but camera is checked against the touch-control modes, so a
                // further string setting needs its own choice here.
                const auto& choices = std::string(name) == "camera" ? kCameraModes : kTouchControlModes;
                if (!oneOf(v, choices)) fits = false;
            }
            if (fits) {
                value = v;
                return;
            }
        }
        // value still holds its default here, so the line can quote it: a camera of "far" is
        // reported as using "centred".
        repairs.push_back(std::string(kSettingsFileName) + ": " + name + " " + it->dump() +
                          " is not a setting's value; using " + json(value).dump());
    });
    return s;
}

json UserSettings::toJson() const {
    json j = json::object();
    // forEachSetting wants a non-const reference; the callback only reads, so the object stays
    // unchanged.
    forEachSetting(const_cast<UserSettings&>(*this), [&](const char* name, auto& value) { j[name] = value; });
    return j;
}

UserSettings UserSettings::of(const Config& c) {
    UserSettings s;
    s.musicEnabled = c.musicEnabled;
    s.soundsEnabled = c.soundsEnabled;
    s.fullscreen = c.fullscreen;
    s.camera = c.camera;
    s.touchControls = c.touchControls;
    s.ghost = c.ghost;
    return s;
}

void UserSettings::applyTo(Config& c) const {
    c.musicEnabled = musicEnabled;
    c.soundsEnabled = soundsEnabled;
    c.fullscreen = fullscreen;
    c.camera = camera;
    c.touchControls = touchControls;
    c.ghost = ghost;
}

void checkSettingValues(Config& c, std::vector<std::string>& errors) {
    const UserSettings defaults;
    if (!oneOf(c.camera, kCameraModes)) {
        errors.push_back("camera must be centred or look-ahead; keeping " + defaults.camera);
        c.camera = defaults.camera;
    }
    if (!oneOf(c.touchControls, kTouchControlModes)) {
        errors.push_back("touchControls must be auto, always or never; keeping " + defaults.touchControls);
        c.touchControls = defaults.touchControls;
    }
}

void loadSettings(Game& game) {
    std::vector<std::string> repairs;
    game.settings = UserSettings::fromJson(game.engine.store().load(kSettingsFileName), repairs);
    for (auto& line : repairs) game.log(line);
    game.settings.applyTo(game.config);
}

bool saveSettings(Game& game) { return game.engine.store().save(kSettingsFileName, game.settings.toJson()); }

void changeSettings(Game& game, const UserSettings& next) {
    // Must be taken before applyTo, or every comparison below would find nothing changed.
    const UserSettings before = UserSettings::of(game.config);
    next.applyTo(game.config);
    // Only what changed goes into the file: a value given with --set that
    // the player left alone stays this run's only.
    UserSettings& file = game.settings;
    if (before.musicEnabled != next.musicEnabled) file.musicEnabled = next.musicEnabled;
    if (before.soundsEnabled != next.soundsEnabled) file.soundsEnabled = next.soundsEnabled;
    if (before.fullscreen != next.fullscreen) file.fullscreen = next.fullscreen;
    // If --set gave look-ahead while the file says centred, changing only the ghost leaves both
    // sides here at look-ahead, and the file keeps centred.
    if (before.camera != next.camera) file.camera = next.camera;
    if (before.touchControls != next.touchControls) file.touchControls = next.touchControls;
    if (before.ghost != next.ghost) file.ghost = next.ghost;
    if (before.musicEnabled != next.musicEnabled) {
        if (next.musicEnabled)
            game.sounds.play(Sound::Music);
        else
            game.sounds.stop(Sound::Music);
    }
    // The engine loops, and play() only refuses new starts, so one already running has to be
    // stopped.
    if (before.soundsEnabled && !next.soundsEnabled) game.sounds.stop(Sound::Engine);
    if (before.fullscreen != next.fullscreen) game.engine.setFullscreen(next.fullscreen);
    saveSettings(game);
}

}  // namespace apex
