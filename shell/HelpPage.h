// The "how to play" page: the controls (pictures of the keyboard's keys, the
// gamepad and the race's touch controls), the goal of a race, how the races
// and tiers unlock and what obstacles do. It is drawn into a group of its own
// so that the help screen shows it and the race shows it over itself from
// the pause dialog (the race stays paused underneath, nothing of it is
// destroyed).
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "shell/BitmapText.h"

namespace apex {

class Game;

class HelpPage {
public:
    explicit HelpPage(Game& game);
    ~HelpPage();
    HelpPage(const HelpPage&) = delete;
    HelpPage& operator=(const HelpPage&) = delete;

    // Draws the page into `parent` (the top of the display when null), over
    // everything there; `withPanel` lays a dark panel behind it first.
    // With `onDismiss`, a tap on the page or Enter asks to leave it (the
    // caller closes it).
    void open(plat::Group* parent, bool withPanel, std::function<void()> onDismiss = {});
    void close();
    bool isOpen() const { return group_ != nullptr; }
    // The texts and pictures shown, for the dump.
    nlohmann::json dump() const;

    static const std::vector<std::string>& lines();

private:
    Game& game_;
    plat::GroupPtr group_;
    plat::ListenerId keyListener_ = 0, frameListener_ = 0;
    std::vector<plat::Obj> pictures_;
    GlyphSlot title_;
    std::array<GlyphSlot, 3> headings_;
    std::vector<GlyphSlot> lines_;
};

}  // namespace apex
