// Stand-ins for the outside services: the advertising client (with the
// providers the game names, each for interstitials or rewarded videos), the
// push-notification client and the game-services client. Every call is recorded
// for the dump. A desktop window has no advertising network: nothing is ever
// drawn there, an interstitial counts as shown and closed at once, and a
// rewarded video is the game's own to present (showsAdverts() is false).
// Headless, adverts become ready, push ids arrive and the game network
// answers only when the script says so.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace plat {

class Timers;

// What a provider's adverts are.
enum class AdFormat { Interstitial, Rewarded };

struct AdEvent {
    std::string provider;  // as the game names it
    std::string type;      // "cachedAdAvailable", "adStart", "adView", "adEnd"
    bool isError = false;
};

// How an advert is shown.
struct AdvertOptions {
    bool backKeyEnabled = true;  // false: the device's back key cannot close it
};

class Ads {
public:
    // `log` hears, in the window, what became of each advert asked for: the
    // console is the only witness that none was drawn.
    Ads(Timers& timers, bool autoReady, std::function<void(const std::string&)> log = {})
        : timers_(timers), autoReady_(autoReady), log_(std::move(log)) {}
    // The game's providers, by name, before it uses any.
    void addProvider(const std::string& name, AdFormat format) { formats_[name] = format; }
    void init(const std::string& provider, const std::string& appId, std::function<void(const AdEvent&)> listener = {});
    // The provider's events go nowhere from now on (its listener's owner is going).
    void removeListener(const std::string& provider) { listeners_.erase(provider); }
    void load(const std::string& kind, const std::string& appId, bool testMode);
    bool isLoaded(const std::string& kind);
    void setCurrentProvider(const std::string& provider);
    // False in the window: there is no advert to wait for or to draw.
    bool showsAdverts() const { return !autoReady_; }
    // Shows an advert of the current provider ("interstitial", "incentivized").
    void show(const std::string& kind, AdvertOptions options = {});
    // Driven by the script ("ads ready PROVIDER") or by the window's timer.
    void makeReady(const std::string& provider);
    nlohmann::json takeCalls();

private:
    void record(nlohmann::json call);
    Timers& timers_;
    bool autoReady_;
    std::function<void(const std::string&)> log_;
    bool hasFormat(const std::string& provider, AdFormat format) const;
    std::map<std::string, AdFormat> formats_;
    std::map<std::string, std::function<void(const AdEvent&)>> listeners_;
    std::set<std::string> initialised_;
    bool interstitialLoaded_ = false;
    std::string current_;
    nlohmann::json calls_ = nlohmann::json::array();
};

class Push {
public:
    using NotificationHandler =
        std::function<void(const std::string& message, const nlohmann::json& additionalData, bool isActive)>;
    using IdsHandler = std::function<void(const std::string& playerId, const std::optional<std::string>& token)>;

    void init(const std::string& appId, const std::string& senderNumber, NotificationHandler handler);
    void sendTag(const std::string& key, const std::string& value);
    void idsAvailableCallback(IdsHandler handler);
    // Both handlers dropped: their owner is going.
    void removeHandlers() {
        notify_ = nullptr;
        ids_ = nullptr;
    }
    // Script: "push ids PLAYERID [TOKEN]", "push notify MESSAGE [JSON]".
    void deliverIds(const std::string& playerId, const std::optional<std::string>& token);
    // False, delivering nothing, for additional data nested deeper than
    // kMaxDataDepth: no real message comes near it, and printing one takes a
    // stack frame per level.
    bool deliverNotification(const std::string& message, const nlohmann::json& additionalData);
    static constexpr int kMaxDataDepth = 64;
    nlohmann::json takeCalls();

private:
    void record(nlohmann::json call);
    NotificationHandler notify_;
    IdsHandler ids_;
    nlohmann::json calls_ = nlohmann::json::array();
};

struct GamePlayer {
    std::string alias, playerId;
};

class GameNet {
public:
    using InitCallback = std::function<void()>;
    using LoginListener = std::function<bool(bool ok)>;
    using PlayerListener = std::function<void(const std::optional<GamePlayer>&)>;

    void init(InitCallback onInit);
    void login(bool userInitiated, LoginListener listener);
    void loadLocalPlayer(PlayerListener listener);
    // The init callback and every pending listener dropped: their owner is going.
    void removeListeners() {
        onInit_ = nullptr;
        pendingLogins_.clear();
        pendingLoads_.clear();
    }
    // Script: "gamenet init" completes the initialisation; "gamenet player
    // ALIAS ID" signs that player in and answers pending and later requests.
    void completeInit();
    void signIn(GamePlayer player);
    void poll();  // answers pending requests once a player is signed in
    nlohmann::json takeCalls();

private:
    void record(nlohmann::json call);
    InitCallback onInit_;
    std::optional<GamePlayer> player_;
    std::vector<LoginListener> pendingLogins_;
    std::vector<PlayerListener> pendingLoads_;
    nlohmann::json calls_ = nlohmann::json::array();
};

}  // namespace plat
