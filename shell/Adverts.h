// The adverts' pacing, in one place: the race time since the last
// interstitial (the race adds to it, the track screen shows one when enough
// has passed), the title screen's wait for the first interstitial (ended by
// the title screen, the internet probe and the simulator), and whether a
// rewarded video is ready (the rewarded-video provider says so). The game's
// two providers are named here and made known to the advertising client.
#pragma once

#include <nlohmann/json.hpp>

namespace plat {
class Ads;
}

namespace apex {

inline constexpr const char* kInterstitialProvider = "admob";
inline constexpr const char* kRewardedProvider = "vungle";

class AdvertPacing {
public:
    // Start-up: the providers made known, no race time yet, no video ready,
    // the title screen waiting as configured.
    void start(plat::Ads& ads, bool waitForInterstitial);

    void addRaceTime(double ms) { raceTimeSinceInterstitialMs_ += ms; }
    double raceTimeSinceInterstitialMs() const { return raceTimeSinceInterstitialMs_; }
    bool interstitialDue(double intervalMs) const { return raceTimeSinceInterstitialMs_ >= intervalMs; }
    void interstitialShown() { raceTimeSinceInterstitialMs_ = 0; }

    // While true the title screen takes no taps.
    bool waitingForInterstitial() const { return waitingForInterstitial_; }
    void stopWaitingForInterstitial() { waitingForInterstitial_ = false; }

    bool rewardedVideoAvailable() const { return rewardedVideoAvailable_; }
    void setRewardedVideoAvailable(bool available) { rewardedVideoAvailable_ = available; }

    // Its values of the dump's "globals".
    void addGlobals(nlohmann::json& globals) const;

private:
    double raceTimeSinceInterstitialMs_ = 0;
    bool waitingForInterstitial_ = true;
    bool rewardedVideoAvailable_ = false;
};

}  // namespace apex
