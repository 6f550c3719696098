// Scene life cycle: order of the events, hidden scenes removed on request.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace plat;
using testing_support::TestEngine;

namespace {
struct Logged : Scene {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(bool before)> onHide;
    Logged(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void create() override { log->push_back(name + " create"); }
    void beforeShow() override { log->push_back(name + " before show"); }
    void afterShow() override { log->push_back(name + " after show"); }
    void beforeHide() override { hide(" before hide", true); }
    void afterHide() override { hide(" after hide", false); }
    void hide(const char* what, bool before) {
        log->push_back(name + what);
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
    s.change("a");
    s.change("b");
    EXPECT_EQ(s.currentName(), "b");
    EXPECT_TRUE(s.exists("a"));  // kept until someone asks
    s.change("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a create", "a before show", "a after show", "a before hide", "b create",
                                             "b before show", "a after hide", "b after show", "b before hide",
                                             "a before show", "b after hide", "a after show", "b destroy"}));
    EXPECT_FALSE(s.exists("b"));
    log.clear();
    s.change("b");  // created afresh
    EXPECT_EQ(log.front(), "a before hide");
    EXPECT_EQ(log[1], "b create");
}

TEST(Scenes, ChangeRequestedDuringATransitionRunsAfterIt) {
    TestEngine t;
    std::vector<std::string> log;
    t->scenes().registerScene("a", [&] {
        auto sc = std::make_unique<Logged>("a", &log);
        sc->onHide = [&](bool before) {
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
