// The help screen "help", reached from the main menu's "help" line: the "how
// to play" page over the menus' background. The back button, the back key or
// Enter return to the main menu.
#pragma once

#include "screens/MenuScreen.h"
#include "shell/HelpPage.h"

namespace apex {

class HelpScreen : public MenuScreen {
public:
    explicit HelpScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void onBackKey() override;
    void destroy() override;

private:
    void back();
    plat::Obj back_;
    HelpPage page_;
};

}  // namespace apex
