/*
 * Writes one centred line with a track's target time, or a blank once the player's own best is
 * faster.
 */
#include "screens/TargetLine.h"

#include "race/GhostFiles.h"
#include "shell/Game.h"
#include "shell/NumberFormat.h"

namespace apex {

void TargetLine::show(int track, int tier, double x, double y, plat::Group* group) {
    if (!targets_.count(track)) {
        // Quietly: the race says it when a ghost file cannot be used.
        auto target = race::GhostFiles(game_).target(track, true);
        // A missing target is stored too, so its file is not tried again until forget().
        targets_[track] = target ? std::optional<double>(target->seconds()) : std::nullopt;
    }
    std::optional<double> target = targets_[track];
    auto own = race::RaceRecords::load(game_, true).best(track, tier);
    // Strictly faster: an own 62.5 against a target of 62.5 keeps the line.
    bool beaten = own && target && own->time < *target;
    TextOptions o;
    o.group = group;
    o.align = TextAlign::Center;
    o.scale = 0.5;
    game_.displayText(target && !beaten ? "target: " + formatNumber(*target) + " sec" : " ", slot_, x, y, o);
}

void TargetLine::remove() { game_.removeText(slot_); }

}  // namespace apex
