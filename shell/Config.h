// The game configuration: plain values set once at start-up and read by name.
// Deployment values are placeholders of this project, never a real vendor's.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {
class Settings;
}

namespace apex {

struct Config {
    bool musicEnabled = true;
    bool soundsEnabled = true;
    bool ghost = true;  // the race shows the ghost car of the best run
    // The race's view: "centred" on the car, or "look-ahead", leading it by
    // more road the faster it goes.
    std::string camera = "centred";
    int max_missions = 5;  // number of tracks; at most 10, the size of the best-time table
    double difficulty_modifier = 1;
    double coins_modifier = 1;
    std::string creditsDescription = "developer: Apex Loop Studio, music: https://music.example.org/apex-loop";
    std::string appUrl = "https://games.example.com/apex-loop-studio";
    std::string publisher = "apxl";
    bool adsAdmob = true;
    bool adsVungle = false;
    std::string admob_id = "ca-app-pub-0000000000000000/0000000000";
    bool waitForInterstitial = true;  // at start-up; the wait itself is AdvertPacing's
    std::string vungle_id = "vungle-app-id-placeholder";
    double interstitialIntervalMs = 140000;  // ms of race-screen time between two interstitials

    // Deployment settings of the online services.
    std::string backendBaseUrl = "https://profiles.example.com/api/";
    std::string backendGameId = "0123456789abcdef01234567";
    std::string probeHost = "www.example.com";
    int probePort = 80;
    std::string pushAppId = "00000000-0000-4000-8000-000000000000";
    std::string pushSenderNumber = "000000000000";
    std::string pushServiceName = "Apex Loop";

    // Applies --set NAME=VALUE overrides; gives one error text per bad value.
    std::vector<std::string> applyOverrides(const plat::Settings& settings);
    nlohmann::json toJson() const;
};

}  // namespace apex
