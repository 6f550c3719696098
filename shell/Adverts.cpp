/*
 * Sets the advert pacing's starting state and reports it for the dump.
 */
#include "shell/Adverts.h"

#include "platform/Services.h"

namespace apex {

void AdvertPacing::start(plat::Ads& ads, bool waitForInterstitial) {
    ads.addProvider(kInterstitialProvider, plat::AdFormat::Interstitial);
    ads.addProvider(kRewardedProvider, plat::AdFormat::Rewarded);
    // Counting from zero means the track screen's first interstitial needs a full interval of race
    // time.
    raceTimeSinceInterstitialMs_ = 0;
    waitingForInterstitial_ = waitForInterstitial;
    rewardedVideoAvailable_ = false;
}

// Adds its keys to the caller's object and leaves the others there untouched.
void AdvertPacing::addGlobals(nlohmann::json& globals) const {
    globals["vungleAvailable"] = rewardedVideoAvailable_;
    globals["ads_timer"] = raceTimeSinceInterstitialMs_;
    // The configured value's key shows the wait as it stands.
    globals["admob_waiting"] = waitingForInterstitial_;
}

}  // namespace apex
