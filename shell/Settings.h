// The player's own settings: music, sound effects, full screen, the race
// camera, the on-screen controls and the ghost car. They live in a file of
// their own, "settings.json" in the data folder, beside the player record
// (whose fields they leave alone). At start-up the file's values go into the
// configuration first, so a --set value still wins for that run; the
// settings screen changes both and writes the file at once.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace apex {

class Game;
struct Config;

inline constexpr const char* kSettingsFileName = "settings.json";

// The race camera's two ways and the on-screen controls' three rules, in the
// order the settings screen steps through them.
inline const std::vector<std::string> kCameraModes = {"centred", "look-ahead"};
inline const std::vector<std::string> kTouchControlModes = {"auto", "always", "never"};

struct UserSettings {
    bool musicEnabled = true;
    bool soundsEnabled = true;
    bool fullscreen = false;
    std::string camera = "centred";
    std::string touchControls = "auto";
    bool ghost = true;

    bool operator==(const UserSettings&) const = default;

    // The file's values; a value missing keeps its default, one of the wrong
    // kind too, with a line in `repairs`.
    static UserSettings fromJson(const nlohmann::json& stored, std::vector<std::string>& repairs);
    nlohmann::json toJson() const;
    static UserSettings of(const Config& config);
    void applyTo(Config& config) const;
};

// Checks the configuration's camera and touch-control values (a --set may
// have given anything): an unknown one is put back to its default, with a
// line in `errors`.
void checkSettingValues(Config& config, std::vector<std::string>& errors);

// Reads the file into the game's settings and configuration. A damaged file is
// kept aside by the store (with its console line) and the defaults are used.
void loadSettings(Game& game);
// The settings screen's change: into the configuration at once (the music
// stops or starts, sound effects fall silent, the window follows full screen),
// then the file written.
void changeSettings(Game& game, const UserSettings& next);
bool saveSettings(Game& game);

}  // namespace apex
