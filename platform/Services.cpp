/*
 * Logs the game's requests as JSON entries and holds its callbacks until a timer, a script or a
 * later poll() fires them. In Ads, init() and load() can start timers that end in makeReady(),
 * which either sets the interstitial flag that isLoaded() reads and show() uses up, or notifies
 * the provider's listener. Push keeps one handler of each kind, while GameNet queues its listeners
 * until signIn() has stored a player. Providers have to be added before init() or load(), because
 * a timer is started only for a format known at that moment.
 */
#include "platform/Services.h"

#include "platform/Tweens.h"

#include <utility>
#include <vector>

namespace plat {

using nlohmann::json;

namespace {
// The reset makes a second take with nothing recorded in between return [] rather than the null a
// moved-from value holds.
json take(json& calls) {
    json out = std::move(calls);
    calls = json::array();
    return out;
}
}  // namespace

// ---- Ads -----------------------------------------------------------------------

void Ads::record(json call) { calls_.push_back(std::move(call)); }

// A provider that was never added matches neither format.
bool Ads::hasFormat(const std::string& provider, AdFormat format) const {
    auto it = formats_.find(provider);
    return it != formats_.end() && it->second == format;
}

void Ads::init(const std::string& provider, const std::string& appId, std::function<void(const AdEvent&)> listener) {
    record({{"call", "init"}, {"provider", provider}, {"appId", appId}, {"listener", static_cast<bool>(listener)}});
    initialised_.insert(provider);
    // An empty listener leaves an earlier one in place; only removeListener() drops it.
    if (listener) listeners_[provider] = std::move(listener);
    // In the window the rewarded-video network caches a video a moment later.
    if (autoReady_ && hasFormat(provider, AdFormat::Rewarded))
        timers_.after(1500, [this, provider] { makeReady(provider); });
}

void Ads::load(const std::string& kind, const std::string& appId, bool testMode) {
    record({{"call", "load"}, {"kind", kind}, {"appId", appId}, {"testMode", testMode}});
    if (kind != "interstitial" || !autoReady_) return;
    // The init-capture copies the name, so the callback holds no reference into the map. Two
    // interstitial providers get two timers, yet both set the same flag.
    for (auto& [provider, format] : formats_)
        if (format == AdFormat::Interstitial) timers_.after(800, [this, name = provider] { makeReady(name); });
}

bool Ads::isLoaded(const std::string& kind) {
    record({{"call", "isLoaded"}, {"kind", kind}, {"result", kind == "interstitial" && interstitialLoaded_}});
    return kind == "interstitial" && interstitialLoaded_;
}

void Ads::setCurrentProvider(const std::string& provider) {
    record({{"call", "setCurrentProvider"}, {"provider", provider}});
    current_ = provider;
}

void Ads::show(const std::string& kind, AdvertOptions options) {
    // The advertising client's own name of the option, as it is recorded.
    json params = options.backKeyEnabled ? json(nullptr) : json{{"isBackButtonEnabled", false}};
    // Recorded before the loaded check, so a show that is turned down below still appears in the
    // dump.
    record({{"call", "show"}, {"kind", kind}, {"provider", current_}, {"params", params}});
    if (kind == "interstitial") {
        if (!interstitialLoaded_) {
            if (autoReady_ && log_) log_("advert: interstitial of " + current_ + " not loaded, nothing drawn");
            return;
        }
        // Another show() returns at the check above until makeReady() sets the flag again.
        interstitialLoaded_ = false;  // shown and closed at once
        if (autoReady_ && log_) log_("advert: interstitial of " + current_ + " counted as shown, nothing drawn");
    } else {
        if (autoReady_ && log_) log_("advert: " + kind + " of " + current_ + " left to the game, nothing drawn");
        auto it = listeners_.find(current_);
        if (it != listeners_.end()) {
            // Called through a copy, because the listener may call init() or removeListener() and
            // so destroy the stored function while it runs.
            auto fn = it->second;
            fn(AdEvent{current_, "adStart", false});
        }
    }
}

void Ads::makeReady(const std::string& provider) {
    if (hasFormat(provider, AdFormat::Interstitial)) {
        interstitialLoaded_ = true;
    } else {
        // Providers without a known format also end up here, not just rewarded ones.
        auto it = listeners_.find(provider);
        if (it != listeners_.end()) {
            auto fn = it->second;
            fn(AdEvent{provider, "cachedAdAvailable", false});
        }
    }
}

json Ads::takeCalls() { return take(calls_); }

// ---- Push ----------------------------------------------------------------------

void Push::record(json call) { calls_.push_back(std::move(call)); }

void Push::init(const std::string& appId, const std::string& senderNumber, NotificationHandler handler) {
    record({{"call", "init"}, {"appId", appId}, {"senderNumber", senderNumber}});
    notify_ = std::move(handler);
}

void Push::sendTag(const std::string& key, const std::string& value) {
    record({{"call", "sendTag"}, {"key", key}, {"value", value}});
}

void Push::idsAvailableCallback(IdsHandler handler) {
    record({{"call", "idsAvailableCallback"}});
    ids_ = std::move(handler);
}

void Push::deliverIds(const std::string& playerId, const std::optional<std::string>& token) {
    // Ids that arrive before a handler is set are dropped, not kept for it. The handler stays set,
    // so a later delivery calls it again.
    if (ids_) {
        auto fn = ids_;
        fn(playerId, token);
    }
}

namespace {
// Without recursion: the data may be nested as deep as its text allows.
bool nestedDeeperThan(const json& data, int limit) {
    std::vector<std::pair<const json*, int>> open{{&data, 1}};
    while (!open.empty()) {
        auto [v, depth] = open.back();
        open.pop_back();
        if (!v->is_structured()) continue;
        // Only objects and arrays count, the outermost as 1. With a limit of 64, 64 nested arrays
        // pass even with a number in the innermost; a 65th gives true.
        if (depth > limit) return true;
        for (const auto& child : *v) open.emplace_back(&child, depth + 1);
    }
    return false;
}
}  // namespace

bool Push::deliverNotification(const std::string& message, const json& additionalData) {
    if (nestedDeeperThan(additionalData, kMaxDataDepth)) return false;
    if (notify_) {
        auto fn = notify_;
        fn(message, additionalData, true);
    }
    // True means the depth was accepted, even if no handler was there to hear it.
    return true;
}

json Push::takeCalls() { return take(calls_); }

// ---- Game network --------------------------------------------------------------

void GameNet::record(json call) { calls_.push_back(std::move(call)); }

void GameNet::init(InitCallback onInit) {
    record({{"call", "init"}});
    onInit_ = std::move(onInit);
}

void GameNet::login(bool userInitiated, LoginListener listener) {
    record({{"call", "login"}, {"userInitiated", userInitiated}});
    // Queued even when a player is already signed in; the answer comes from poll().
    pendingLogins_.push_back(std::move(listener));
}

void GameNet::loadLocalPlayer(PlayerListener listener) {
    record({{"call", "loadLocalPlayer"}});
    pendingLoads_.push_back(std::move(listener));
}

void GameNet::completeInit() {
    if (onInit_) {
        auto fn = onInit_;
        fn();
    }
}

void GameNet::signIn(GamePlayer player) {
    player_ = std::move(player);
    // Requests already waiting are answered before signIn() returns.
    poll();
}

void GameNet::poll() {
    if (!player_) return;
    // Answers go out one batch at a time; requests made by a listener wait
    // for the next poll (the next frame).
    auto logins = std::move(pendingLogins_);
    pendingLogins_.clear();
    // Both queues are emptied before any listener runs, so a login listener that calls
    // loadLocalPlayer() adds to the next batch, not to a vector being walked.
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    // Logins are answered before player loads, and the listener's own bool result is ignored.
    for (auto& l : logins)
        if (l) l(true);
    for (auto& l : loads)
        if (l) l(player_);
}

json GameNet::takeCalls() { return take(calls_); }

}  // namespace plat
