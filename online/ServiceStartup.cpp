#include "online/ServiceStartup.h"

#include "online/Secrets.h"
#include "shell/Game.h"

namespace apex {

using nlohmann::json;

OnlineServices::OnlineServices(Game& game) : game_(game), registrations_(game.engine) {}

// The handlers given to the outside services go with the services, even if
// the engine outlives them.
OnlineServices::~OnlineServices() {
    registrations_.removeAll();
    if (!started_) return;
    plat::Engine& engine = registrations_.engine();
    engine.ads().removeListener("vungle");
    engine.push().removeHandlers();
    engine.gameNet().removeListeners();
}

void OnlineServices::start() {
    if (started_) return;
    started_ = true;
    plat::Engine& engine = game_.engine;
    const Config& config = game_.config;
    auto logFn = [&engine](const std::string& line) { engine.log(line); };
    profile_ = std::make_unique<UserProfile>(engine.files(), logFn);
    tarnix_ = std::make_unique<TarnixManager>(engine.http(), *profile_, logFn, config.backendBaseUrl, config.publisher);
    registrations_.dumpSection("online", [this] { return dump(); });

    // Whether the title screen waits for an advert.
    probeInternet();
    if (engine.environment() == "simulator") game_.adverts.stopWaitingForInterstitial();

    // Adverts.
    if (config.adsVungle)
        engine.ads().init(kRewardedProvider, config.vungle_id, [this](const plat::AdEvent& e) { onAdEvent(e); });
    if (config.adsAdmob) {
        engine.ads().init(kInterstitialProvider, config.admob_id);
        engine.ads().load("interstitial", config.admob_id, false);
    }

    // Push registration.
    engine.push().init(
        config.pushAppId, config.pushSenderNumber,
        [this](const std::string& message, const json& data, bool active) { onNotification(message, data, active); });
    engine.push().sendTag("publisher", config.publisher);
    engine.push().idsAvailableCallback([this](const std::string& playerId, const std::optional<std::string>& token) {
        IdsAvailable(playerId, token);
    });

    // The backend client starts at the latest after 10 seconds.
    registrations_.timer(engine.timers().after(kFallbackStartMs, [this] { fallbackStart(); }));
}

void OnlineServices::probeInternet() {
    // The look-up is bounded together with the connect, so a machine with
    // broken name resolution does not hold start-up either.
    const Config& config = game_.config;
    if (game_.engine.probeTcp(config.probeHost, config.probePort, kProbeTimeoutMs)) {
        game_.log("Internet access is available");
    } else {
        game_.log("Internet access is not available");
        game_.adverts.stopWaitingForInterstitial();
    }
}

void OnlineServices::onAdEvent(const plat::AdEvent& event) {
    if (event.type == "cachedAdAvailable")
        game_.adverts.setRewardedVideoAvailable(true);
    else if (event.type == "adStart" && !event.isError)
        game_.adverts.setRewardedVideoAvailable(false);
}

void OnlineServices::IdsAvailable(const std::string& pushPlayerId, const std::optional<std::string>& token) {
    game_.log("PLAYER_ID:" + pushPlayerId);
    if (!token || token->empty() || backendClientStarted_) return;
    backendClientStarted_ = true;
    game_.log("PUSH_TOKEN:" + maskSecret(*token));
    profile_->init();
    profile_->setPushId(pushPlayerId);
    profile_->setPushRegId(*token);
    profile_->saveData();
    startBackendClient();
}

void OnlineServices::fallbackStart() {
    game_.log("myEvent called");
    if (backendClientStarted_) return;
    backendClientStarted_ = true;
    startBackendClient();
}

void OnlineServices::startBackendClient() {
    tarnix_->setGameId(game_.config.backendGameId);
    tarnix_->run();
    // The game network is brought up only now: its sign-in compares the
    // stored game-network id and sends an update, so the profile must be
    // loaded and the backend game id set before it completes.
    game_.engine.gameNet().init([this] { gpgsInitCallback(); });
}

void OnlineServices::gpgsInitCallback() {
    plat::GameNet& net = game_.engine.gameNet();
    net.login(true, [this](bool) {
        game_.engine.gameNet().loadLocalPlayer(
            [this](const std::optional<plat::GamePlayer>& player) { onLocalPlayer(player); });
        return true;
    });
}

void OnlineServices::onLocalPlayer(const std::optional<plat::GamePlayer>& player) {
    if (!player) return;
    if (profile_->getGoogleId() == player->playerId) return;
    profile_->setUserName(player->alias);
    profile_->setGoogleId(player->playerId);
    profile_->saveData();
    tarnix_->updateTarnixProfile();
}

void OnlineServices::onNotification(const std::string& message, const json& additionalData, bool) {
    plat::Alerts& alerts = game_.engine.alerts();
    if (additionalData.is_null()) {
        alerts.show(game_.config.pushServiceName + " Message", message, {"OK"});
        return;
    }
    if (!additionalData.is_object()) return;
    if (additionalData.contains("discount")) {
        alerts.show("Discount!", message, {"OK"});
    } else if (additionalData.contains("actionSelected")) {
        const json& a = additionalData["actionSelected"];
        alerts.show("Button Pressed!", "ButtonID:" + (a.is_string() ? a.get<std::string>() : a.dump()), {"OK"});
    }
}

json OnlineServices::dump() const {
    json d;
    d["profile"] = {{"id", profile_->getId()},
                    {"userName", profile_->getUserName()},
                    {"pushId", profile_->getPushId()},
                    {"pushRegId", maskSecret(profile_->getPushRegId())},
                    {"googleId", profile_->getGoogleId()}};
    d["gameId"] = tarnix_->gameId();
    d["loginCookieHeld"] = tarnix_->loginCookie().has_value();
    return d;
}

OnlineServices& installOnlineServices(Game& game) {
    auto services = std::make_shared<OnlineServices>(game);
    game.startServices = [services](Game&) { services->start(); };
    std::weak_ptr<OnlineServices> weak = services;
    game.addGlobals([weak](json& globals) {
        if (auto s = weak.lock()) globals["tarnixInitialized"] = s->backendClientStarted();
    });
    return *services;
}

}  // namespace apex
