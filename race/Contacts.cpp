#include "race/Contacts.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "race/RaceDisplay.h"
#include "race/RaceScene.h"
#include "race/Tuning.h"
#include "shell/Feedback.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

bool isTagged(const levels::TrackObject* o) { return o && o->tag != levels::ObjectTag::None; }
bool isRoad(const levels::TrackObject* o) { return o && o->tag == levels::ObjectTag::Road; }
// Compared where they stand: contacts come every few frames, and a name
// made into a string for each would cost more than the comparison.
bool named(const levels::TrackObject* o, std::string_view name) { return o && o->name == name; }
// Named "p" + k: path point k.
bool isPathPoint(const levels::TrackObject* o, int k) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, k);
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    return o && o->name.size() == 1 + number.size() && o->name[0] == 'p' &&
           o->name.compare(1, number.size(), number) == 0;
}

void resultText(Race& race, GlyphSlot& slot, const std::string& text, double y, double scale) {
    TextOptions o;
    o.scale = scale;
    o.align = TextAlign::Center;
    o.style = 4;
    race.game.displayText(text, slot, race.game.screen.centerX, y, o);
}

// The player's crossing of the finish line.
void playerCrossing(Race& race) {
    RaceState& st = race.st;
    st.playerLap += 1;
    if (st.playerLap == 2 && race.finishLine) {
        // Shown ten seconds after the first crossing, and it stays.
        plat::TweenParams p;
        p.delay = kFinishLineShownAfterMs;
        p.time = kFinishLineFadeMs;
        p.alpha = 1;
        race.game.engine.tweens().to(race.finishLine, std::move(p));
    } else if (st.playerLap == kFinishedLap && !st.playerFinished) {
        endRace(race);
    }
}

// A car's contact with the unlock or the finish line. True when it makes a
// finish crossing that counts: over the line in the driving direction, with
// the unlock line crossed the same way since the last one that counted. A
// crossing that does not count changes nothing.
bool overTheLines(Race& race, plat::ContactPhase phase, const levels::TrackObject* other,
                  const plat::DisplayObject& car, double carSpeed, CarCrossings& crossings) {
    if (named(other, "unlock") && race.unlock) {
        if (crossesForward(crossings.unlock, phase, *race.unlock, race.unlockDirection, car, carSpeed))
            crossings.passedUnlock = true;
    } else if (named(other, "finish") && race.finishLine) {
        if (crossesForward(crossings.finish, phase, *race.finishLine, race.finishDirection, car, carSpeed) &&
            crossings.passedUnlock) {
            crossings.passedUnlock = false;
            return true;
        }
    }
    return false;
}

void ratingPrompt(Game& game) {
    game.engine.alerts().show("Do you like this game?",
                              "It seems you've really enjoyed playing. Why don't you download more Games? :-)",
                              {"later", "LET'S DO IT!"}, [&game](int button) {
                                  if (button == 1) {
                                      game.playerData.ratingTimeMs = 0;
                                      game.savePlayerData();
                                  } else if (button == 2) {
                                      game.playerData.ratingTimeMs = kRatingAccepted;
                                      game.savePlayerData();
                                      game.engine.openUrl(game.config.appUrl);
                                  }
                              });
}

}  // namespace

bool isObstacle(const levels::TrackObject& other) {
    return other.tag == levels::ObjectTag::Obstacle && other.name != "unlock" && other.name != "blockade" &&
           other.name != "finish";
}

void onPlayerContact(Race& race, plat::ContactPhase phase, const levels::TrackObject* other) {
    RaceState& st = race.st;
    if (race.playerCar && overTheLines(race, phase, other, *race.playerCar, st.carSpeed, st.playerCrossings))
        playerCrossing(race);
    if (phase == plat::ContactPhase::Began) {
        if (isTagged(other)) {
            if (isRoad(other))
                st.carRoadContacts += 1;
            else if (isObstacle(*other))
                st.carOnObstacle = true;
        }
        if (named(other, "unlock")) openBlockadeLater(race);
    } else if (isTagged(other)) {
        if (isRoad(other))
            st.carRoadContacts -= 1;
        else if (isObstacle(*other))
            st.carOnObstacle = false;
    }
    st.carOnRoad = st.carRoadContacts > 0;
}

void onOpponentContact(Race& race, plat::ContactPhase phase, const levels::TrackObject* other) {
    RaceState& st = race.st;
    if (race.opponentCar &&
        overTheLines(race, phase, other, *race.opponentCar, st.opponentSpeed, st.opponentCrossings)) {
        st.opponentLap += 1;
        if (st.opponentLap == kFinishedLap && !st.playerFinished) {
            st.opponentWon = true;
            resultText(race, race.opponentWinsSlot, "your opponent wins...",
                       race.game.screen.centerY - kOpponentWinsAboveCentre, kOpponentWinsScale);
        }
    }
    if (phase == plat::ContactPhase::Began) {
        // An obstacle is recognised here but slows nothing (see RaceState).
        if (isRoad(other)) st.opponentRoadContacts += 1;
        if (isPathPoint(other, st.nextPoint)) {
            st.nextPoint += 1;
        } else if (named(other, "unlock")) {
            openBlockadeLater(race);
        }
        return;
    }
    if (isTagged(other)) {
        if (isRoad(other))
            st.opponentRoadContacts -= 1;
        else if (isObstacle(*other))
            st.opponentOnObstacle = false;
    }
    // Recomputed only when a contact ends.
    st.opponentOnRoad = st.opponentRoadContacts > 0;
}

void openBlockadeLater(Race& race) {
    Race* r = &race;
    race.after(kBlockadeDelayMs, [r] {
        if (r->blockade && r->blockade->hasBody()) r->game.engine.physics().removeBody(*r->blockade);
    });
}

void endRace(Race& race) {
    Game& game = race.game;
    RaceState& st = race.st;
    PlayerData& pd = game.playerData;
    const Config& cfg = game.config;
    const ScreenMetrics& s = game.screen;
    long long coinsBefore = pd.coins;
    RaceResult result;

    // Race time, ratingTimeMs and the engine volume stand still from now on.
    st.playerFinished = true;
    // The rating prompt, when enough racing has been done since the last answer.
    if (pd.ratingTimeMs >= kRatingPromptMs) ratingPrompt(game);
    // The best time of the track, cut down to tenths.
    double t = tenthsOfSeconds(st.raceTime);
    int track = pd.selectedTrack;
    if (track >= 1 && track <= kBestSlots && t < pd.best[track]) {
        pd.best[track] = t;
        long long bonus = std::llround(cfg.coins_modifier * kBestTimeCoins);
        pd.coins += bonus;
        result.newBest = true;
        result.bestCoins = bonus;
        resultText(race, race.bestSlot, "new best score! coins +" + formatNumber(double(bonus)),
                   s.centerY + kBestBelowCentre, kRewardScale);
    }
    // A win unlocks the next race, paying for it the first time.
    if (!st.opponentWon) {
        int r = race.raceIndex();
        int n = r + 1;
        if (n >= 1 && n <= kRaceFlags) {
            if (pd.unlockedRaces[n] == 0) {
                long long w =
                    std::llround(cfg.coins_modifier *
                                 (kUnlockCoinsBase + kUnlockCoinsPerRace * (kUnlockTracks / cfg.max_missions) * r));
                if (r == cfg.max_missions * 3) {
                    game.engine.alerts().show("ALL OPPONENTS BEATEN!",
                                              "You have beaten all opponents and tracks! Congratulations!", {"OK"});
                } else {
                    resultText(race, race.unlockedSlot, "unlocked new race! coins +" + formatNumber(double(w)),
                               s.centerY - kUnlockedAboveCentre, kRewardScale);
                }
                pd.coins += w;
                result.winCoins = w;
                if (n <= cfg.max_missions * 3) {
                    result.unlockedTrack = trackOfRace(cfg.max_missions, n);
                    result.unlockedTier = tierOfRace(cfg.max_missions, n);
                }
            }
            pd.unlockedRaces[n] = 1;
        }
        resultText(race, race.winSlot, "you win!", s.centerY, kWinScale);
    }
    // Fade to black, the card over it, and back to the track selection.
    fadeOut(game, kSlowFadeMs);
    result.won = !st.opponentWon;
    result.raceTime = t;
    result.best = track >= 1 && track <= kBestSlots ? pd.best[track] : t;
    double opponentAt = race.info.opponentFinishedAt();
    result.marginSeconds = result.won || opponentAt < 0 ? std::fabs(race.info.gap()) : t - tenthsOfSeconds(opponentAt);
    race.card.show(race, result);
    race.after(kReturnMs, [&game] { game.engine.scenes().change("tracks"); });

    if (race.run) race.run->raceEnded(race, t, pd.coins - coinsBefore);
}

}  // namespace apex::race
