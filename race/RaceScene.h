// The race screen "play": one visit is one race against one computer
// opponent. The scene owns everything of the race; the rules of each concept
// live in their own file (PlayerCar, Opponent, Contacts, RaceDisplay,
// Keyboard, Autopilot) and work on the Race below.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "levels/LevelLoader.h"
#include "platform/Engine.h"
#include "race/Autopilot.h"
#include "race/Camera.h"
#include "race/ControlsFade.h"
#include "race/Crossings.h"
#include "race/PlayerCar.h"
#include "race/RaceInfo.h"
#include "race/RaceSession.h"
#include "race/RaceSounds.h"
#include "race/RaceState.h"
#include "race/RaceTape.h"
#include "race/Recovery.h"
#include "race/ResultsCard.h"
#include "shell/Game.h"
#include "shell/HelpPage.h"

namespace apex::race {

class AutopilotRun;

// Everything one race holds, from create to destroy.
struct Race {
    Race(Game& g, std::shared_ptr<RaceSession> s) : game(g), session(std::move(s)) {}
    Game& game;
    std::shared_ptr<RaceSession> session;
    RaceState st;

    // The track and the objects the race looks up in it.
    levels::LevelLoader loader{game.engine};
    std::unique_ptr<levels::LoadedTrack> loadedTrack;
    std::string trackName;
    bool trackReady = false;  // every named object was found
    int pathPoints = 0;       // N, the object count of the path layer
    // "p1" … "pN" of the path layer, looked up once (index 0 unused).
    std::vector<levels::TrackObject*> pathPointObjects;
    levels::TrackObject* pathPoint(int n) const;

    // The objects of the first five layers, which the camera moves as one.
    std::unique_ptr<plat::ShiftSet> trackShift;
    plat::GroupPtr worldGroup;
    std::shared_ptr<plat::Texture> markPicture;  // the skid mark's
    plat::Obj groundFill;
    plat::Obj playerCar;
    plat::Obj opponentCar, startMarker, blockade, unlock, finishLine;
    DrivingDirection finishDirection, unlockDirection;  // the way the race runs across each
    std::vector<plat::Obj> boundary;                    // the solid edge round the track's art
    Controls controls;
    plat::Obj pauseArea;

    // Texts.
    GlyphSlot countdownSlot, speedSlot, timeSlot;
    GlyphSlot opponentWinsSlot, bestSlot, unlockedSlot, winSlot;

    // What show registers and hide removes.
    std::vector<plat::ListenerId> frameAndKeyListeners;
    std::vector<std::pair<plat::Obj, plat::ListenerId>> objectListeners;
    std::vector<plat::TimerId> timers;

    Recovery recovery;  // the way back to the track
    AutopilotDriver autopilot;
    AutopilotRun* run = nullptr;  // the autopilot's run of races, when there is one
    RaceTape tape;                // the recording, a replay's inputs, the ghost car
    // The help page, shown over the paused race from the pause dialog's HELP.
    std::shared_ptr<HelpPage> help;

    // What the player sees of the race besides its rules.
    CameraState camera;
    RaceInfo info;
    ResultsCard card;
    RaceSounds sounds;
    ControlsFade controlsFade;

    RacePhase phase() const { return session->phase(); }
    void setPhase(RacePhase phase) { session->setPhase(phase); }
    int raceIndex() const;
    // A one-shot timer that hide cancels if it is still pending.
    void after(double ms, std::function<void()> fn);
    // Skid marks still on the display.
    int skidMarks() const;
    nlohmann::json dump() const;
};

// resetRace: every race variable to its start value, the tags, the hidden
// path points, "waiting" and the arming timer.
void resetRace(Race& race);

// The frame handlers, in the order they run within a frame.
void updateRaceClock(Race& race, double timestamp);  // frame clock, then the display
void runCountdown(Race& race);
void centreOnCar(Race& race);
// After the rules and the autopilot: the camera's view, then the race information.
void updateView(Race& race);

// The pause area's tap: pauses a race that is playing.
void onPauseTap(Race& race);
// "paused", and the dialog: "RESUME" sets "playing"; "QUIT" fades out and goes
// to "tracks" at once, without waiting for the fade; "HELP" shows the help
// page over the race, which stays paused, and leaving the page (a tap, Enter
// or the back key) brings the dialog back.
void pauseRace(Race& race);
// Leaves the help page for the pause dialog.
void closeHelp(Race& race);

// The scene itself.
class PlayScene : public plat::Scene {
public:
    PlayScene(Game& game, std::shared_ptr<RaceSession> session, AutopilotRun* run);
    ~PlayScene() override;
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void afterHide() override;
    void destroy() override;
    // The back key pauses the race in any phase.
    void onBackKey() override;

    Race& race() { return *race_; }

private:
    void registerHandlers();
    void removeHandlers();
    void trackFailed();
    std::unique_ptr<Race> race_;
};

}  // namespace apex::race
