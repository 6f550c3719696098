// The last steps of start-up: the internet probe, the advert set-up, push
// registration, the start of the profile backend client (as soon as the push
// ids are known, or after 10 seconds without them) and the game-network
// sign-in that brings the player's alias to the online profile.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "online/TarnixManager.h"
#include "online/UserProfile.h"
#include "platform/Registrations.h"
#include "platform/Services.h"

namespace apex {

class Game;

class OnlineServices {
public:
    explicit OnlineServices(Game& game);
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // The start-up steps, in their order; runs once.
    void start();

    // Handlers the outside services call.
    void IdsAvailable(const std::string& pushPlayerId, const std::optional<std::string>& token);
    void gpgsInitCallback();
    void onNotification(const std::string& message, const nlohmann::json& additionalData, bool isActive);
    void onAdEvent(const plat::AdEvent& event);

    // The one online profile and backend client (there once start() has run).
    UserProfile& profile() { return *profile_; }
    TarnixManager& tarnix() { return *tarnix_; }
    // Whether the backend client has started (with the push ids, or without them after 10 s).
    bool backendClientStarted() const { return backendClientStarted_; }

    static constexpr long kProbeTimeoutMs = 1000;
    static constexpr double kFallbackStartMs = 10000;

private:
    void probeInternet();
    void fallbackStart();
    void startBackendClient();
    void onLocalPlayer(const std::optional<plat::GamePlayer>& player);
    nlohmann::json dump() const;

    Game& game_;
    plat::Registrations registrations_;  // the dump section and the fallback timer
    std::unique_ptr<UserProfile> profile_;
    std::unique_ptr<TarnixManager> tarnix_;
    bool started_ = false;
    bool backendClientStarted_ = false;
};

// Plugs the online services into the game's start-up; the game owns them and
// they go with it. Gives them to a test that wants to look inside.
OnlineServices& installOnlineServices(Game& game);

}  // namespace apex
