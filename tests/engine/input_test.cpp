// Taps and touches reach the objects under the point, top-most first.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace plat;
using testing_support::TestEngine;

namespace {

// Sends scripted taps, touches and keys to a TestEngine and checks which handlers ran and in what
// order. Objects are made on the engine's display, handlers note their calls in local variables,
// and t.run() delivers one line of input before the checks that follow it. A tap handler's return
// value steers delivery: true ends it, false lets the tap go on. Recorder gathers the names of
// called handlers in one list, so order across objects can be compared.
struct Recorder {
    std::vector<std::string> calls;
    ListenerId tapOn(const Obj& o, const std::string& name, bool consume) {
        // The handler keeps a pointer to this Recorder, so the Recorder must stay alive and in
        // place while taps are sent.
        return o->addTapListener([this, name, consume](const TapEvent&) {
            calls.push_back(name);
            return consume;
        });
    }
};

}  // namespace

TEST(Input, TapsGoTopMostFirstUntilConsumed) {
    TestEngine t;
    auto& d = t->display();
    auto bottom = d.makeRect(100, 100, 200, 200);
    auto top = d.makeRect(150, 150, 200, 200);
    Recorder r;
    r.tapOn(bottom, "bottom", false);
    r.tapOn(top, "top", false);
    // Called last in the first tap, and only because both objects returned false.
    t->addScreenTapListener([&](const TapEvent&) {
        r.calls.push_back("runtime");
        return false;
    });
    t.run("tap 160 160");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"top", "bottom", "runtime"}));

    r.calls.clear();
    // This is a second handler on the same object. "top" runs first and returns false, so the tap
    // reaches "top-consumes", whose true keeps it from both the lower object and the screen
    // handler.
    r.tapOn(top, "top-consumes", true);
    t.run("tap 160 160");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"top", "top-consumes"}));

    r.calls.clear();
    // Raising changes the drawing order, and taps must follow it although neither rectangle has
    // moved.
    bottom->raise();
    t.run("tap 160 160");
    // Calling front() on an empty vector is undefined, so the test must stop here if nothing was
    // called.
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls.front(), "bottom");
}

// An alpha of 0.01 still takes taps; exactly 0 or visible = false does not.
TEST(Input, AlphaZeroTakesNoTapsButAlmostInvisibleDoes) {
    struct Case {
        double alpha;
        bool visible;
        bool groupHidden;
        bool expectTap;
    } cases[] = {
        {1, true, false, true},   {0.01, true, false, true}, {0, true, false, false},
        {1, false, false, false}, {1, true, true, false},
    };
    for (auto c : cases) {
        TestEngine t;
        auto g = t->display().makeGroup();
        auto o = t->display().makeRect(50, 50, 40, 40, g.get());
        o->alpha = c.alpha;
        o->visible = c.visible;
        // The object keeps its own alpha of 1 here, so the hit test has to look at the parent
        // group too.
        if (c.groupHidden) g->alpha = 0;
        bool tapped = false;
        // The single = is meant: it sets the flag and returns true, which consumes the tap.
        o->addTapListener([&](const TapEvent&) { return tapped = true; });
        t.run("tap 50 50");
        EXPECT_EQ(tapped, c.expectTap) << "alpha " << c.alpha << " visible " << c.visible;
    }
}

TEST(Input, HitTestsRespectRotationScaleAndGroups) {
    TestEngine t;
    auto& d = t->display();
    auto g = d.makeGroup();
    g->setPosition(400, 300);
    // A thin bar turned a quarter: 20 wide, 200 high on screen.
    auto bar = d.makeRect(0, 0, 200, 20, g.get());
    bar->setRotation(90);
    int taps = 0;
    bar->addTapListener([&](const TapEvent&) { return ++taps, true; });
    // The tap is 80 below the bar's position, within half its length of 200 but far outside half
    // its thickness of 20, so it hits only if the turn is counted.
    t.run("tap 400 380");  // inside once turned
    t.run("tap 480 300");  // would be inside unturned
    EXPECT_EQ(taps, 1);
    bar->setRotation(0);
    bar->xScale = 2;  // 400 wide
    // The tap is 180 to the right, beyond half of the plain 200 but within half of the doubled
    // 400, so a hit proves that the scale counts.
    t.run("tap 580 300");
    EXPECT_EQ(taps, 2);
}

TEST(Input, MultitouchSwitch) {
    for (bool multi : {false, true}) {
        TestEngine t;
        t->enableMultitouch(multi);
        auto left = t->display().makeRect(100, 100, 100, 100);
        auto right = t->display().makeRect(400, 100, 100, 100);
        std::vector<int> seen;
        for (auto& o : {left, right})
            o->addTouchListener([&](const TouchEvent& e) {
                // Only the finger's id is kept, not the phase, so a finger that begins and ends on
                // an object shows up twice.
                seen.push_back(e.id);
                return false;
            });
        t.run("touch began 100 100 1");
        t.run("touch began 400 100 2");
        t.run("touch ended 100 100 1");
        // With multitouch off, finger 2 was ignored while finger 1 was down. Finger 1 has ended by
        // now, so finger 3 is accepted, giving 1, 1, 3.
        t.run("touch began 400 100 3");
        if (multi)
            EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 3}));
        else
            EXPECT_EQ(seen, (std::vector<int>{1, 1, 3}));  // the second finger waits its turn
    }
}

TEST(Input, AlertBlocksTheGameUntilAnswered) {
    TestEngine t;
    auto o = t->display().makeRect(100, 100, 100, 100);
    int taps = 0;
    o->addTapListener([&](const TapEvent&) { return ++taps, true; });
    // Starts at -1 because a dismissal answers 0: the check below then also proves that the
    // callback ran.
    int answer = -1;
    t->alerts().show("T", "M", {"A", "B"}, [&](int b) { answer = b; });
    t.run("tap 100 100");
    EXPECT_EQ(taps, 0);
    t.run("key back up");  // dismisses the dialog without a button
    EXPECT_EQ(answer, 0);
    // A count of 1 after this tap shows that the earlier one was dropped, not held back until the
    // dialog closed.
    t.run("tap 100 100");
    EXPECT_EQ(taps, 1);
}

TEST(Input, ScriptKeysArriveTypedAndKeepTheirNames) {
    TestEngine t;
    std::vector<KeyEvent> got;
    t->addKeyListener([&](const KeyEvent& e) {
        got.push_back(e);
        return false;
    });
    struct Case {
        const char* line;
        Key key;
        KeyPhase phase;
        const char* name;
    } cases[] = {
        {"key back up", Key::Back, KeyPhase::Up, "back"},
        {"key return down", Key::Return, KeyPhase::Down, "return"},
        {"key left down", Key::Left, KeyPhase::Down, "left"},
        {"key w up", Key::W, KeyPhase::Up, "w"},
        {"key d down", Key::D, KeyPhase::Down, "d"},
        {"key f1 down", Key::Other, KeyPhase::Down, "f1"},  // no key of its own, still named
    };
    for (auto& c : cases) {
        got.clear();
        t.run(c.line);
        // Exactly one event per script line; the checks below read got[0] and need it to exist.
        ASSERT_EQ(got.size(), 1u) << c.line;
        EXPECT_EQ(got[0].key, c.key) << c.line;
        EXPECT_EQ(got[0].phase, c.phase) << c.line;
        EXPECT_EQ(got[0].name(), c.name) << c.line;
        // Round trip through the name. For "f1" the key is Key::Other both ways, and only the name
        // tells which key it was.
        EXPECT_EQ(keyEvent(got[0].name(), c.phase).key, c.key) << "the name reads back as the same key";
    }
}
