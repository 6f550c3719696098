/*
 * Builds the help page in one display group: an optional panel, a title, three headed pictures and
 * the text lines, all placed from the screen centre. Opening also registers the listeners that
 * keep the page in front and dismiss it, and closing undoes both the drawing and the listeners.
 * Dismissal only calls the caller's function, which has to close the page itself. The group
 * pointer doubles as the open flag.
 */
#include "shell/HelpPage.h"

#include "shell/Game.h"

namespace apex {

namespace {
constexpr const char* kPictures[3] = {"Images/help_keys.png", "Images/help_pad.png", "Images/help_touch.png"};
constexpr const char* kHeadings[3] = {"keyboard", "gamepad", "touch"};
constexpr double kPictureAboveCentre = 90, kPictureStep = 390, kPictureW = 360, kPictureH = 250;
constexpr double kHeadingAboveCentre = 240, kTitleAboveCentre = 310, kFirstLineBelowCentre = 70, kLineStep = 36;
constexpr double kTitleScale = 0.8, kHeadingScale = 0.5, kLineScale = 0.38;
}  // namespace

const std::vector<std::string>& HelpPage::lines() {
    // Only what the bitmap glyphs can write: small letters, digits, : . ! / + ,
    static const std::vector<std::string> text = {
        "goal: drive two laps, cross the finish line first.",
        "a win opens the next race and pays coins: tracks 1 to 5",
        "on normal, then on fast, then on furious: 15 races.",
        "obstacles slow your car down while you drive over them.",
        "a blockade shuts a short cut until you cross its switch.",
        "buy faster cars in the garage. pause: esc or the top edge.",
    };
    return text;
}

// One slot per line, so an index into lines() is also valid in lines_.
HelpPage::HelpPage(Game& game) : game_(game), lines_(lines().size()) {}

// The engine may take the race down after the game has gone: the page then
// touches neither, and its objects go with the display.
HelpPage::~HelpPage() = default;

void HelpPage::open(plat::Group* parent, bool withPanel, std::function<void()> onDismiss) {
    // Opening twice would otherwise overwrite the listener ids, and the first pair could no longer
    // be removed.
    if (isOpen()) close();
    plat::Display& d = game_.engine.display();
    const ScreenMetrics& s = game_.screen;
    group_ = d.makeGroup(parent);
    if (withPanel) {
        plat::Obj panel = d.makeRect(s.centerX, s.centerY, s.screenWidth, s.screenHeight, group_.get());
        panel->fill = {0.03, 0.04, 0.08, 0.94};
        pictures_.push_back(panel);
        // The tap listener sits on the panel, so a page opened without one is dismissed by Enter
        // alone.
        if (onDismiss)
            panel->addTapListener([onDismiss](const plat::TapEvent&) {
                onDismiss();
                return true;
            });
    }
    // Over the whole display, the page stays above what is drawn later (the
    // race rewrites its read-outs).
    if (!parent)
        frameListener_ =
            game_.engine.addFrameListener([g = std::weak_ptr<plat::Group>(group_)](const plat::FrameEvent&) {
                // The weak pointer keeps this listener from holding the group alive after the page
                // has let it go.
                if (auto group = g.lock(); group && !group->isRemoved()) group->raise();
            });
    if (onDismiss)
        keyListener_ = game_.engine.addKeyListener([onDismiss](const plat::KeyEvent& e) {
            // Only the press counts; the release of the same key returns false and does not
            // dismiss again.
            if (e.key != plat::Key::Return || e.phase != plat::KeyPhase::Down) return false;
            onDismiss();
            return true;
        });
    TextOptions o;
    o.group = group_.get();
    o.align = TextAlign::Center;
    o.scale = kTitleScale;
    game_.displayText("how to play", title_, s.centerX, s.centerY - kTitleAboveCentre, o);
    o.scale = kHeadingScale;
    for (int i = 0; i < 3; ++i) {
        // i = 0, 1, 2 gives 390 left of the centre, the centre and 390 right, leaving 30 between
        // rectangles 360 wide.
        double x = s.centerX + kPictureStep * (i - 1);
        plat::Obj pic = d.makeImage(kPictures[i], x, s.centerY - kPictureAboveCentre, group_.get());
        // A picture that cannot be made leaves a grey rectangle in its place, so the layout holds.
        if (!pic) {
            pic = d.makeRect(x, s.centerY - kPictureAboveCentre, kPictureW, kPictureH, group_.get());
            pic->fill = {0.5, 0.5, 0.5, 1};
        }
        pictures_.push_back(pic);
        game_.displayText(kHeadings[i], headings_[static_cast<std::size_t>(i)], x, s.centerY - kHeadingAboveCentre, o);
    }
    o.scale = kLineScale;
    // The six lines run from 70 to 70 + 5 × 36 = 250 below the centre.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        game_.displayText(lines()[i], lines_[i], s.centerX,
                          s.centerY + kFirstLineBelowCentre + kLineStep * static_cast<double>(i), o);
}

void HelpPage::close() {
    // Closing a page that is not open does nothing, so callers need not check first.
    if (!group_) return;
    for (plat::ListenerId* id : {&keyListener_, &frameListener_}) {
        // An id of 0 means no listener was registered; resetting it stops a later close from
        // removing it again.
        if (*id) game_.engine.removeListener(*id);
        *id = 0;
    }
    // The slots outlive the group, so they are emptied here, while the group holding their glyphs
    // still exists.
    game_.removeText(title_);
    for (auto& h : headings_) game_.removeText(h);
    for (auto& l : lines_) game_.removeText(l);
    pictures_.clear();
    group_->destroy();
    group_.reset();
}

nlohmann::json HelpPage::dump() const {
    nlohmann::json lines = nlohmann::json::array();
    // Lines count only while their glyphs are on the display, so a closed page gives an empty
    // list; the picture paths are listed either way.
    for (auto& l : lines_)
        if (l.glyphsShown() > 0) lines.push_back(l.text());
    nlohmann::json pictures = nlohmann::json::array();
    for (const char* p : kPictures) pictures.push_back(p);
    return {{"open", isOpen()}, {"title", title_.text()}, {"lines", lines}, {"pictures", pictures}};
}

}  // namespace apex
