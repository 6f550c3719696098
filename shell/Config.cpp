/*
 * Lists every configuration value once, with the text name it goes by, so that overriding and
 * dumping walk the same entries. Applying overrides writes through that list and then checks the
 * two values with a limited range, so a value that was already out of range is caught as well as
 * an overridden one.
 */
#include "shell/Config.h"

#include "platform/Engine.h"

namespace apex {

namespace {
// Every configuration value by its name, for --set and the dump.
template <class Fn>
void forEachValue(Config& c, Fn&& fn) {
    fn("musicEnabled", c.musicEnabled);
    fn("soundsEnabled", c.soundsEnabled);
    fn("ghost", c.ghost);
    fn("fullscreen", c.fullscreen);
    fn("camera", c.camera);
    fn("touchControls", c.touchControls);
    fn("max_missions", c.max_missions);
    fn("difficulty_modifier", c.difficulty_modifier);
    fn("coins_modifier", c.coins_modifier);
    fn("creditsDescription", c.creditsDescription);
    fn("appUrl", c.appUrl);
    fn("publisher", c.publisher);
    fn("adsAdmob", c.adsAdmob);
    fn("adsVungle", c.adsVungle);
    fn("admob_id", c.admob_id);
    // The text name is what an override and the dump use, and it need not match the member: this
    // one is admob_waiting outside and waitForInterstitial in code.
    fn("admob_waiting", c.waitForInterstitial);
    fn("vungle_id", c.vungle_id);
    fn("g_ad_timer", c.interstitialIntervalMs);
    fn("backendBaseUrl", c.backendBaseUrl);
    fn("backendGameId", c.backendGameId);
    fn("probeHost", c.probeHost);
    fn("probePort", c.probePort);
    fn("pushAppId", c.pushAppId);
    fn("pushSenderNumber", c.pushSenderNumber);
    fn("pushServiceName", c.pushServiceName);
}
}  // namespace

std::vector<std::string> Config::applyOverrides(const plat::Settings& settings) {
    std::vector<std::string> errors;
    forEachValue(*this, [&](const char* name, auto& value) {
        std::string error;
        // A bad value adds its error and the walk goes on, so the other overrides still apply.
        if (!settings.apply(name, value, error)) errors.push_back(error);
    });
    // The best-time table holds ten tracks.
    if (max_missions < 1 || max_missions > 10) {
        // 1 and 10 pass; 0 or 11 becomes 5, whatever the value was before the override.
        errors.push_back("max_missions must be 1 to 10; keeping 5");
        max_missions = 5;
    }
    if (camera != "centred" && camera != "look-ahead") {
        errors.push_back("camera must be centred or look-ahead; keeping centred");
        camera = "centred";
    }
    return errors;
}

nlohmann::json Config::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    // The list takes a mutable Config because overrides write through it; this callback only
    // reads, so casting const away changes nothing.
    forEachValue(const_cast<Config&>(*this), [&](const char* name, auto& value) { j[name] = value; });
    return j;
}

}  // namespace apex
