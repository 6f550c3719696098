#include "shell/BackKey.h"

#include "shell/Game.h"

namespace apex {

bool onKey(Game& game, const plat::KeyEvent& e) {
    const bool back = e.key == plat::Key::Back && e.phase == plat::KeyPhase::Up;
    // The screen answers before the key is logged: the title screen's own line
    // about ending the program comes before the key's.
    if (back)
        if (plat::Scene* screen = game.engine.scenes().current()) screen->onBackKey();
    game.log(std::string("key ") + plat::keyPhaseName(e.phase) + ": " + e.name());
    return back;
}

}  // namespace apex
