// Scene life cycle: order of the events, hidden scenes removed on request.
#include <gtest/gtest.h>

#include "platform/Registrations.h"
#include "support/TestEngine.h"

using namespace plat;
using testing_support::TestEngine;

namespace {
// Checks the order in which scene events arrive, and what happens when scenes are changed or
// removed in the middle of a transition. Logged writes its name and each event to a log belonging
// to the test, so events of several scenes end up in one sequence. Tests register factories for
// such scenes, call change(), and compare the log or the current scene's name. The onHide hook
// lets a test call back into the scene manager while a scene is being left.
struct Logged : Scene {
    std::string name;
    std::vector<std::string>* log;
    // Called with true from beforeHide and with false from afterHide; may be left empty.
    std::function<void(bool before)> onHide;
    Logged(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void create() override { log->push_back(name + " create"); }
    void beforeShow() override { log->push_back(name + " before show"); }
    void afterShow() override { log->push_back(name + " after show"); }
    void beforeHide() override { hide(" before hide", true); }
    void afterHide() override { hide(" after hide", false); }
    void hide(const char* what, bool before) {
        // Logged before the hook runs, so whatever the hook sets off appears after this entry.
        log->push_back(name + what);
        // Calling an empty std::function throws, and most scenes here set no hook.
        if (onHide) onHide(before);
    }
    void destroy() override { log->push_back(name + " destroy"); }
};
}  // namespace

TEST(Scenes, TransitionOrderAndRemovalOfHiddenScenes) {
    TestEngine t;
    std::vector<std::string> log;
    auto& s = t->scenes();
    s.registerScene("a", [&] { return std::make_unique<Logged>("a", &log); });
    s.registerScene("b", [&] {
        auto sc = std::make_unique<Logged>("b", &log);
        // Like the race: leaving asks for every hidden scene to go, itself included.
        sc->onHide = [&](bool) { t->scenes().destroyHidden(); };
        return sc;
    });
    // No frames are run between the changes: each transition is complete when change() returns.
    s.change("a");
    s.change("b");
    EXPECT_EQ(s.currentName(), "b");
    EXPECT_TRUE(s.exists("a"));  // kept until someone asks
    s.change("a");
    // Leaving b asks twice for hidden scenes to go, yet b is destroyed once, after "a after show".
    // Scene a is hidden at the first request but is the one coming in, so it survives: it is shown
    // again without a second "a create".
    EXPECT_EQ(log, (std::vector<std::string>{"a create", "a before show", "a after show", "a before hide", "b create",
                                             "b before show", "a after hide", "b after show", "b before hide",
                                             "a before show", "b after hide", "a after show", "b destroy"}));
    EXPECT_FALSE(s.exists("b"));
    log.clear();
    s.change("b");  // created afresh
    // The outgoing scene hears of the change before the new one is built.
    EXPECT_EQ(log.front(), "a before hide");
    EXPECT_EQ(log[1], "b create");
}

TEST(Scenes, ChangeRequestedDuringATransitionRunsAfterIt) {
    TestEngine t;
    std::vector<std::string> log;
    t->scenes().registerScene("a", [&] {
        auto sc = std::make_unique<Logged>("a", &log);
        sc->onHide = [&](bool before) {
            // Asked for in the middle of the change from a to b. That change finishes first, then
            // c is shown, so a single change("b") ends on c. Acting on the first of the two hide
            // calls keeps it to one request.
            if (before) t->scenes().change("c");
        };
        return sc;
    });
    t->scenes().registerScene("b", [&] { return std::make_unique<Logged>("b", &log); });
    t->scenes().registerScene("c", [&] { return std::make_unique<Logged>("c", &log); });
    t->scenes().change("a");
    t->scenes().change("b");
    EXPECT_EQ(t->scenes().currentName(), "c");
}

// What an owner going takes with it: its scenes destroyed at once (the shown
// one too, without hiding), its handlers, timers and dump sections.
TEST(Registrations, RemoveEverythingTheirOwnerRegistered) {
    TestEngine t;
    std::vector<std::string> log;
    int frames = 0, timers = 0;
    auto reg = std::make_unique<Registrations>(*t);
    reg->scene("a", [&] { return std::make_unique<Logged>("a", &log); });
    reg->scene("b", [&] { return std::make_unique<Logged>("b", &log); });
    // The engine has already registered the handler by now; reg is handed its id so that it can
    // remove it later. The timer below works the same way, while scenes and dump sections are
    // registered through reg itself.
    reg->listener(t->addFrameListener([&](const FrameEvent&) { ++frames; }));
    reg->timer(t->timers().after(100, [&] { ++timers; }));
    reg->dumpSection("owned", [] { return nlohmann::json(1); });
    // Unlike "owned", this name is one the engine fills by default, so removing the section must
    // bring the default back rather than drop the entry.
    reg->dumpSection("playerData", [] { return nlohmann::json(2); });
    t->scenes().change("a");
    t->scenes().change("b");
    t.frames(1);
    // Forgets the events of the two changes, so the next comparison sees only what reset() causes.
    log.clear();

    reg.reset();
    // b was the shown scene, yet no "b before hide" appears, and a goes first, in the order of
    // registration.
    EXPECT_EQ(log, (std::vector<std::string>{"a destroy", "b destroy"}));
    EXPECT_EQ(t->scenes().currentName(), "");
    // The factory for a is gone too, so asking for it must leave no scene current.
    t->scenes().change("a");
    EXPECT_EQ(t->scenes().currentName(), "");
    // Waits past the timer's 100, so a timer left behind would have fired by the time it is
    // checked.
    t.wait(200);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(timers, 0);
    nlohmann::json d = t->dump();
    EXPECT_FALSE(d.contains("owned"));
    EXPECT_TRUE(d["playerData"].is_null());  // the engine's own default again
}

TEST(Scenes, AChangeQueuedToASceneRemovedMeanwhileIsDropped) {
    TestEngine t;
    std::vector<std::string> log;
    t->scenes().registerScene("a", [&] {
        auto sc = std::make_unique<Logged>("a", &log);
        sc->onHide = [&](bool before) {
            if (!before) return;
            t->scenes().change("c");  // queued
            // c is still known when the change to it is queued and gone by the time its turn
            // comes. The change to b must complete as if c had not been asked for.
            t->scenes().remove("c");
        };
        return sc;
    });
    t->scenes().registerScene("b", [&] { return std::make_unique<Logged>("b", &log); });
    t->scenes().registerScene("c", [&] { return std::make_unique<Logged>("c", &log); });
    t->scenes().change("a");
    t->scenes().change("b");
    EXPECT_EQ(t->scenes().currentName(), "b");
    EXPECT_FALSE(t->scenes().exists("c"));
}
