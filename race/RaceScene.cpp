#include "race/RaceScene.h"

#include <algorithm>

#include "race/Boundary.h"
#include "race/Contacts.h"
#include "race/Keyboard.h"
#include "race/Opponent.h"
#include "race/RaceDisplay.h"
#include "race/Tuning.h"
#include "shell/Feedback.h"

namespace apex::race {

namespace {

const char* groundImage(int track) {
    switch (track) {
        case 2:
            return "Images/bg2.png";
        case 3:
            return "Images/bg1.png";
        case 4:
            return "Images/bg3.png";
        case 5:
            return "Images/bg4.png";
        default:
            return "Images/grass.png";
    }
}

plat::Obj displayOf(levels::TrackObject* o) { return o ? o->display : nullptr; }

}  // namespace

// ---- Race -----------------------------------------------------------------------

int Race::raceIndex() const {
    return apex::raceIndex(game.config.max_missions, game.playerData.difficulty, game.playerData.selectedTrack);
}

void Race::after(double ms, std::function<void()> fn) {
    timers.push_back(game.engine.timers().after(ms, std::move(fn)));
}

levels::TrackObject* Race::pathPoint(int n) const {
    if (n >= 1 && n < static_cast<int>(pathPointObjects.size())) return pathPointObjects[static_cast<std::size_t>(n)];
    return loadedTrack ? loadedTrack->findObject("path", "p" + std::to_string(n)) : nullptr;
}

int Race::skidMarks() const {
    if (!worldGroup) return 0;
    int n = static_cast<int>(worldGroup->childCount());
    return groundFill && groundFill->parent() == worldGroup.get() ? n - 1 : n;
}

nlohmann::json Race::dump() const {
    nlohmann::json d = st.toJson();
    d["gameState"] = toString(phase());
    d["track"] = trackName;
    d["trackReady"] = trackReady;
    d["raceIndex"] = raceIndex();
    if (help && help->isOpen()) d["help"] = help->dump();
    auto pose = [](const plat::Obj& o) -> nlohmann::json {
        if (!o) return nullptr;
        return {{"x", o->x()}, {"y", o->y()}, {"rotation", o->rotation()}};
    };
    d["playerCar"] = pose(playerCar);
    d["opponentCar"] = pose(opponentCar);
    d["skidMarks"] = skidMarks();
    d["pathPoints"] = pathPoints;
    d["blockadeHasBody"] = blockade && blockade->hasBody();
    d["finishLineAlpha"] = finishLine ? nlohmann::json(finishLine->alpha) : nlohmann::json(nullptr);
    d["autopilotTarget"] = autopilot.target();
    d["ghost"] = tape.ghostDump();
    d["position"] = info.position();
    d["gap"] = info.gap();
    d["camera"] = toString(camera.mode);
    d["controlsAlpha"] = controlsFade.alpha();
    d["resultsCard"] = card.shown() ? nlohmann::json(card.lines()) : nlohmann::json(nullptr);
    return d;
}

// ---- Start of a race ------------------------------------------------------------

void resetRace(Race& race) {
    Game& game = race.game;
    const PlayerData& pd = game.playerData;
    const Config& cfg = game.config;
    RaceState& st = race.st;
    st = RaceState{};
    race.setPhase(RacePhase::Waiting);
    int car = std::clamp(pd.chosen, 1, kCars);
    int acc = pd.acc[car], spd = pd.spd[car], brk = pd.brk[car];
    st.carAccel = kCarAccelBase + kCarAccelPerStat * acc;
    st.carBraking = kCarBrakingBase + kCarBrakingPerStat * acc;
    st.carTopSpeed = kCarTopSpeedBase + kCarTopSpeedPerStat * spd;
    st.carSteering = kCarSteeringBase + kCarSteeringPerStat * brk;
    double r = race.raceIndex();
    double step = cfg.difficulty_modifier / cfg.max_missions;
    st.opponentAccel = kOpponentAccelBase + step * kOpponentAccelGrowth * r;
    st.opponentCornerBraking = kOpponentCornerBrakingBase + step * kOpponentCornerBrakingGrowth * r;
    st.opponentTopSpeed = kOpponentTopSpeedBase + step * kOpponentTopSpeedGrowth * r;
    st.opponentSteering = kOpponentSteering;
    race.autopilot.reset();
    race.recovery.reset();
    race.info.reset();

    if (race.loadedTrack) {
        // Tags for the contact handling, and the path out of sight.
        if (levels::Layer* road = race.loadedTrack->layer(levels::TrackLayer::Road))
            for (levels::TrackObject* o : road->objects) o->tag = levels::ObjectTag::Road;
        if (levels::Layer* objects = race.loadedTrack->layer(levels::TrackLayer::Objects))
            for (levels::TrackObject* o : objects->objects) o->tag = levels::ObjectTag::Obstacle;
        if (levels::Layer* path = race.loadedTrack->layer(levels::TrackLayer::Path))
            for (levels::TrackObject* o : path->objects) o->display->alpha = 0;
    }
    race.setPhase(RacePhase::Waiting);
    Race* rp = &race;
    race.after(kArmDelayMs, [rp] { rp->st.countdownArmed = true; });
}

// ---- Frame handlers -------------------------------------------------------------

void updateRaceClock(Race& race, double timestamp) {
    RaceState& st = race.st;
    st.frameDelta = timestamp - st.lastFrameTime;
    st.lastFrameTime = timestamp;
    race.game.adverts.addRaceTime(st.frameDelta);
    if (race.phase() == RacePhase::Playing && !st.playerFinished) st.raceTime += st.frameDelta;
    updateRaceDisplay(race);
}

void runCountdown(Race& race) {
    RaceState& st = race.st;
    Game& game = race.game;
    if (race.phase() != RacePhase::Waiting || !st.countdownArmed) return;
    st.countdownClock += st.frameDelta;
    // At most one step per frame: the first one due and not yet shown.
    for (std::size_t i = 0; i < kCountdownSteps.size(); ++i) {
        if (st.countdownClock >= kCountdownAt[i] && !st.countdownShown[i]) {
            TextOptions o;
            o.scale = kCountdownScale;
            o.align = TextAlign::Center;
            o.style = 1;
            game.displayText(kCountdownSteps[i], race.countdownSlot, game.screen.centerX,
                             game.screen.centerY - kCountdownAboveCentre, o);
            st.countdownShown[i] = true;
            break;
        }
    }
    if (st.countdownClock >= kPlayingAtMs) race.setPhase(RacePhase::Playing);
}

void centreOnCar(Race& race) {
    if (!race.playerCar) return;
    const ScreenMetrics& s = race.game.screen;
    double dx = race.playerCar->x() - s.centerX;
    double dy = race.playerCar->y() - s.centerY;
    if (dx == 0 && dy == 0) return;
    race.playerCar->translate(-dx, -dy);
    if (race.worldGroup) race.worldGroup->translate(-dx, -dy);
    // Every object of every layer but the start marker's, which stays where
    // it is, and the track's edge: as if one by one (one shift set).
    if (race.trackShift) race.trackShift->translate(-dx, -dy);
}

void updateView(Race& race) {
    updateCamera(race);
    race.info.update(race);
    race.sounds.update(race);
    race.controlsFade.update(race);
}

void onPauseTap(Race& race) {
    if (race.phase() == RacePhase::Playing) pauseRace(race);
}

void closeHelp(Race& race) {
    if (!race.help || !race.help->isOpen()) return;
    race.help->close();
    pauseRace(race);
}

void pauseRace(Race& race) {
    race.setPhase(RacePhase::Paused);
    // The answer may come when the race is gone (its way back to "tracks"
    // ran meanwhile): it reaches only the session and the game.
    Game& game = race.game;
    std::shared_ptr<RaceSession> session = race.session;
    // The engine is silent while the race stands still, and sounds again at
    // the volume it had as soon as the dialog closes.
    // (The dialog comes back after the help page: the volume is the one from
    // before the first pause.)
    if (!session->engineSilenced) {
        session->engineVolumeBeforePause = game.sounds.volume(Sound::Engine);
        session->engineSilenced = true;
    }
    game.sounds.setVolume(Sound::Engine, 0);
    // The help page lives as long as the race: while it can be reached, so
    // can the race.
    if (!race.help) race.help = std::make_shared<HelpPage>(game);
    std::weak_ptr<HelpPage> help = race.help;
    Race* rp = &race;
    game.engine.alerts().show("GAME PAUSED", "Game is paused. Resume or quit?", {"RESUME", "QUIT", "HELP"},
                              [&game, session, help, rp](int button) {
                                  if (button != 3) {
                                      game.sounds.setVolume(Sound::Engine, session->engineVolumeBeforePause);
                                      session->engineSilenced = false;
                                  }
                                  // Closed without a button (Escape) is RESUME too:
                                  // the race never stays paused without its dialog.
                                  if (button == 1 || button == 0) {
                                      session->setPhase(RacePhase::Playing);
                                  } else if (button == 2) {
                                      fadeOut(game, kFadeMs);
                                      game.engine.scenes().change("tracks");
                                  } else if (button == 3) {
                                      if (auto page = help.lock()) page->open(nullptr, true, [rp] { closeHelp(*rp); });
                                  }
                              });
}

// ---- The scene ------------------------------------------------------------------

PlayScene::PlayScene(Game& game, std::shared_ptr<RaceSession> session, AutopilotRun* run)
    : race_(std::make_unique<Race>(game, std::move(session))) {
    race_->run = run;
}

// The game may already be gone when the engine takes its scenes down; destroy
// has done what needs the game. The session is the race's own.
PlayScene::~PlayScene() { race_->session->forget(race_.get()); }

void PlayScene::create() {
    Race& r = *race_;
    Game& game = r.game;
    plat::Display& display = game.engine.display();
    const ScreenMetrics& s = game.screen;
    r.session->setCurrent(&r);

    // The world group, which the camera moves.
    r.worldGroup = display.makeGroup();
    r.worldGroup->setPosition(s.centerX, s.centerY);
    // The chosen track.
    int track = game.playerData.selectedTrack;
    r.trackName = "level" + std::to_string(track);
    std::string trackError;  // the loader has also written it as a console line
    r.loadedTrack = r.loader.loadTrack(r.trackName, trackError);
    std::vector<std::string> missing;
    if (!r.loadedTrack) {
        game.log("race: the track " + r.trackName + " could not be loaded");
        return;
    }
    // The repeated ground, 32 × 32 tiles, inside the world.
    r.groundFill = display.makeRect(s.centerX, s.centerY, kGroundSize, kGroundSize);
    std::string textureError;
    r.groundFill->fillTexture = display.textures().get(groundImage(track), textureError);
    if (!r.groundFill->fillTexture) game.log("race: no ground picture: " + textureError);
    r.groundFill->fillScaleX = r.groundFill->fillScaleY = kGroundTextureScale;
    r.groundFill->fillRepeat = true;
    r.worldGroup->insert(r.groundFill);

    // The named objects of the track; without all of them there is no race.
    using levels::TrackLayer;
    auto find = [&](TrackLayer layer, const char* name) {
        plat::Obj o = displayOf(r.loadedTrack->findObject(layer, name));
        if (!o) missing.push_back("\"" + std::string(name) + "\" in layer \"" + levels::layerName(layer) + "\"");
        return o;
    };
    r.startMarker = find(TrackLayer::Player, "player_coord");
    r.opponentCar = find(TrackLayer::Enemy, "enemy");
    r.blockade = find(TrackLayer::Objects, "blockade");
    r.unlock = find(TrackLayer::Objects, "unlock");
    r.finishLine = find(TrackLayer::Objects, "finish");
    levels::Layer* path = r.loadedTrack->layer(TrackLayer::Path);
    r.pathPoints = path ? static_cast<int>(path->objects.size()) : 0;
    if (r.pathPoints == 0) missing.push_back("path points in layer \"path\"");
    r.pathPointObjects.assign(1, nullptr);
    for (int i = 1; i <= r.pathPoints; ++i) {
        r.pathPointObjects.push_back(r.loadedTrack->findObject(TrackLayer::Path, "p" + std::to_string(i)));
        if (!r.pathPointObjects.back()) missing.push_back("\"p" + std::to_string(i) + "\" in layer \"path\"");
    }
    if (r.opponentCar && !r.opponentCar->hasBody()) missing.push_back("a body for \"enemy\"");
    if (!missing.empty()) {
        std::string list;
        for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        game.log("race: the track " + r.trackName + " lacks " + list);
        r.loader.removeTrack(r.loadedTrack);
        r.pathPointObjects.clear();
        return;
    }

    // Which way the race runs over the finish and the unlock line, for the laps.
    std::vector<const plat::DisplayObject*> line;
    for (int i = 1; i <= r.pathPoints; ++i) line.push_back(r.pathPointObjects[std::size_t(i)]->display.get());
    r.finishDirection = drivingDirectionAcross(*r.finishLine, line);
    r.unlockDirection = drivingDirectionAcross(*r.unlock, line);

    // The edge of the drawn track, solid, before the camera moves anything.
    if (auto area = artArea(*r.loadedTrack)) r.boundary = makeBoundary(game.engine, *area);

    // What the camera moves, as one.
    r.trackShift = std::make_unique<plat::ShiftSet>(display);
    for (levels::TrackLayer l : levels::kLayers) {
        if (l == levels::TrackLayer::Player) continue;
        if (levels::Layer* layer = r.loadedTrack->layer(l))
            for (levels::TrackObject* o : layer->objects) r.trackShift->add(*o->display);
    }
    for (const plat::Obj& wall : r.boundary) r.trackShift->add(*wall);

    if (r.startMarker) r.startMarker->alpha = 0;
    r.tape.create(r);  // the ghost car, below the player's
    // The player's car on the start marker.
    int car = std::clamp(game.playerData.chosen, 1, kCars);
    std::string carImage = carPicture(car);
    r.playerCar = display.makeImage(carImage, r.startMarker->x(), r.startMarker->y(), nullptr, kCarWidth, kCarHeight);
    if (!r.playerCar) {
        r.playerCar = display.makeRect(r.startMarker->x(), r.startMarker->y(), kCarWidth, kCarHeight);
        r.playerCar->fill = {0.85, 0.1, 0.1, 1};
    }
    r.playerCar->width = kCarWidth;
    r.playerCar->height = kCarHeight;
    r.playerCar->setRotation(0);
    std::string bodyError;
    if (!game.engine.physics().addBody(*r.playerCar, playerCarBody(), bodyError))
        game.log("race: the player's car has no body: " + bodyError);
    // The lines: the blockade and the unlock line unseen, the finish line all but.
    r.blockade->alpha = 0;
    r.unlock->alpha = 0;
    r.finishLine->raise();
    r.finishLine->alpha = kFinishLineHiddenAlpha;
    // The controls and the pause area.
    createControls(r);
    r.pauseArea = display.makeRect(s.centerX, s.screenTop, kPauseAreaWidth, kPauseAreaHeight);
    r.pauseArea->alpha = kHitAreaAlpha;
    // The camera's view over the world, and the race information over everything.
    r.camera.mode = cameraMode(game.config.camera);
    resetCamera(r);
    markWorldInView(r);
    r.info.create(r);
    r.trackReady = true;
}

void PlayScene::beforeShow() {
    Game& game = race_->game;
    if (game.fader) {
        game.engine.tweens().cancelAll(game.fader.get());
        game.fader->raise();
    }
    game.engine.enableMultitouch(true);
}

void PlayScene::afterShow() {
    Race& r = *race_;
    Game& game = r.game;
    if (!r.trackReady) {
        trackFailed();
        return;
    }
    r.tape.beforeHandlers(r);
    registerHandlers();
    r.tape.afterHandlers(r);
    fadeIn(game, kSlowFadeMs);
    resetRace(r);
    game.sounds.play(Sound::Engine);
}

void PlayScene::trackFailed() {
    Game& game = race_->game;
    fadeIn(game, kSlowFadeMs);
    std::string name = race_->trackName;
    game.engine.alerts().show("TRACK ERROR", "The track " + name + " could not be loaded.", {"OK"}, [&game](int) {
        if (game.engine.scenes().currentName() == "play") game.engine.scenes().change("tracks");
    });
    if (race_->run) race_->run->raceFailed("the track " + name + " could not be loaded");
}

void PlayScene::registerHandlers() {
    Race& r = *race_;
    plat::Engine& engine = r.game.engine;
    Race* rp = &r;
    auto frame = [&](auto fn) { r.frameAndKeyListeners.push_back(engine.addFrameListener(fn)); };
    const bool touchable = Controls::touchable(r.game.config);
    auto touch = [&](const plat::Obj& area, Control c) {
        if (!touchable) return;
        plat::DisplayObject* a = area.get();
        r.objectListeners.emplace_back(area, area->addTouchListener([rp, a, c](const plat::TouchEvent& e) {
            onControlTouch(rp->st, c, *a, e);
            rp->controlsFade.onTouch(*rp, e);
            return false;
        }));
    };
    auto contact = [&](const plat::Obj& car, void (*handler)(Race&, plat::ContactPhase, const levels::TrackObject*)) {
        r.objectListeners.emplace_back(car, car->addCollisionListener([rp, handler](const plat::CollisionEvent& e) {
            handler(*rp, e.phase, levels::TrackObject::of(e.other));
        }));
    };
    // The twelve, in their order.
    frame([rp](const plat::FrameEvent& e) { updateRaceClock(*rp, e.time); });
    touch(r.controls.brake, Control::Brake);
    frame([rp](const plat::FrameEvent&) { drivePlayer(*rp); });
    frame([rp](const plat::FrameEvent&) { driveOpponent(*rp); });
    contact(r.playerCar, onPlayerContact);
    contact(r.opponentCar, onOpponentContact);
    frame([rp](const plat::FrameEvent&) { centreOnCar(*rp); });
    frame([rp](const plat::FrameEvent&) { runCountdown(*rp); });
    frame([rp](const plat::FrameEvent&) { rp->recovery.onFrame(*rp); });
    touch(r.controls.accelArea, Control::Accelerator);
    touch(r.controls.rightArea, Control::Right);
    touch(r.controls.leftArea, Control::Left);
    if (touchable)
        r.frameAndKeyListeners.push_back(engine.addPointerMoveListener(
            [rp](const plat::PointerMoveEvent&) { rp->controlsFade.onPointerMoved(*rp); }));
    r.objectListeners.emplace_back(r.pauseArea, r.pauseArea->addTapListener([rp](const plat::TapEvent&) {
        onPauseTap(*rp);
        return true;
    }));
    // The keyboard, and the autopilot acting between frames as a player would.
    r.frameAndKeyListeners.push_back(engine.addKeyListener([rp](const plat::KeyEvent& e) {
        // Both see every key, the race's controls first.
        const bool controls = onRaceKey(rp->st, e);
        const bool recovery = rp->recovery.onKey(*rp, e);
        return controls || recovery;
    }));
    if (r.game.options.autopilot) frame([rp](const plat::FrameEvent&) { rp->autopilot.drive(*rp); });
    frame([rp](const plat::FrameEvent&) { updateView(*rp); });
    r.objectListeners.emplace_back(r.playerCar, r.playerCar->addCollisionListener([rp](const plat::CollisionEvent& e) {
        if (e.phase == plat::ContactPhase::Began) rp->sounds.onContact(*rp, e.other);
    }));
}

void PlayScene::removeHandlers() {
    Race& r = *race_;
    for (plat::ListenerId id : r.frameAndKeyListeners) r.game.engine.removeListener(id);
    r.frameAndKeyListeners.clear();
    for (auto& [obj, id] : r.objectListeners) obj->removeListener(id);
    r.objectListeners.clear();
}

void PlayScene::beforeHide() {
    Race& r = *race_;
    Game& game = r.game;
    r.tape.hide(r);
    removeHandlers();
    game.engine.enableMultitouch(false);
    game.removeText(r.speedSlot);
    game.removeText(r.timeSlot);
    game.removeText(r.recovery.hintSlot);
    game.savePlayerData();
    game.sounds.stop(Sound::Engine);
    r.sounds.stop(r);
    // Nothing of this race may act once its screen is gone: the return to
    // "tracks", the arming and the blockade timers.
    for (plat::TimerId id : r.timers) game.engine.timers().cancel(id);
    r.timers.clear();
    game.engine.scenes().destroyHidden();
}

void PlayScene::afterHide() { race_->game.engine.scenes().destroyHidden(); }

void PlayScene::destroy() {
    Race& r = *race_;
    // Shown still when the game goes: nothing of the race may stay registered.
    removeHandlers();
    for (plat::TimerId id : r.timers) r.game.engine.timers().cancel(id);
    r.timers.clear();
    if (r.help) r.help->close();
    r.info.destroy(r);
    r.card.destroy(r);
    resetCamera(r);
    if (r.worldGroup) r.worldGroup->destroy();
    removeControls(r.controls);
    if (r.playerCar) r.playerCar->destroy();
    if (r.pauseArea) r.pauseArea->destroy();
    for (const plat::Obj& wall : r.boundary) wall->destroy();
    r.boundary.clear();
    if (r.loadedTrack) r.loader.removeTrack(r.loadedTrack);
    r.trackShift.reset();
    r.tape.destroy();
    r.worldGroup.reset();
    r.groundFill.reset();
    r.playerCar.reset();
    r.opponentCar.reset();
    r.startMarker.reset();
    r.blockade.reset();
    r.unlock.reset();
    r.finishLine.reset();
    r.pauseArea.reset();
    r.pathPointObjects.clear();
    r.markPicture.reset();
    r.trackReady = false;
    r.session->forget(&r);
}

void PlayScene::onBackKey() {
    if (race_->help && race_->help->isOpen())
        closeHelp(*race_);
    else
        pauseRace(*race_);
}

}  // namespace apex::race
