// Handlers that add and remove handlers and objects while an event is being
// dispatched: nothing crashes and no other handler is skipped.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace plat;
using testing_support::TestEngine;

TEST(Dispatch, FrameHandlersRemovingAndAddingDuringAFrame) {
    TestEngine t;
    std::vector<std::string> calls;
    ListenerId b = 0, c = 0;
    t->addFrameListener([&](const FrameEvent&) {
        calls.push_back("a");
        if (b) t->removeListener(b), b = 0;  // removes the next one: it must not run
        t->addFrameListener([&](const FrameEvent&) { calls.push_back("late"); });
    });
    b = t->addFrameListener([&](const FrameEvent&) { calls.push_back("b"); });
    c = t->addFrameListener([&](const FrameEvent&) {
        calls.push_back("c");
        t->removeListener(c);  // removes itself
    });
    t.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    t.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

TEST(Dispatch, ObjectRemovedByItsOwnTapHandler) {
    TestEngine t;
    auto under = t->display().makeRect(100, 100, 50, 50);
    auto o = t->display().makeRect(100, 100, 50, 50);
    std::vector<std::string> calls;
    under->addTapListener([&](const TapEvent&) { return calls.push_back("under"), false; });
    o->addTapListener([&](const TapEvent&) {
        calls.push_back("first");
        o->destroy();
        o->destroy();  // twice is harmless
        return false;
    });
    o->addTapListener([&](const TapEvent&) { return calls.push_back("second"), false; });
    t.run("tap 100 100");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "under"}));
    EXPECT_TRUE(o->isRemoved());
}

TEST(Dispatch, RemovingAGroupRemovesItsChildrenAndCounts) {
    TestEngine t;
    long before = t->display().liveObjects();
    {
        auto g = t->display().makeGroup();
        for (int i = 0; i < 10; ++i) t->display().makeRect(i, i, 5, 5, g.get());
        EXPECT_EQ(t->display().liveObjects(), before + 11);
        g->destroy();
    }
    EXPECT_EQ(t->display().liveObjects(), before);

    // Each display counts its own objects; one kept past its display's end is safe to drop.
    Obj kept;
    {
        plat::Display other(1280, 720, 1280, 720);
        kept = other.makeRect(0, 0, 5, 5);
        EXPECT_EQ(other.liveObjects(), 2);  // its root and the rectangle
        EXPECT_EQ(t->display().liveObjects(), before);
    }
    kept.reset();
}

TEST(Dispatch, AnErrorInAHandlerIsReportedAndTheGameGoesOn) {
    TestEngine t;
    int frames = 0;
    t->addFrameListener([&](const FrameEvent&) {
        if (++frames == 2) throw std::runtime_error("bad frame");
    });
    auto o = t->display().makeRect(100, 100, 50, 50);
    int taps = 0;
    o->addTapListener([&](const TapEvent&) -> bool { throw std::out_of_range("bad tap"); });
    o->addTapListener([&](const TapEvent&) { return ++taps, true; });
    t.frames(3);
    EXPECT_EQ(frames, 3);
    auto alert = t->alerts().dump();
    ASSERT_FALSE(alert.is_null());
    EXPECT_EQ(alert["title"], "Runtime error");
    EXPECT_EQ(alert["message"], "bad frame");
    t.run("alert 1");
    t.run("tap 100 100");
    t.run("tap 100 100");  // the listener list is still consistent
    EXPECT_EQ(t->alerts().dump()["message"], "bad tap");
}

TEST(Console, ALineOfOutsideDataIsCutToASaneLength) {
    TestEngine t;
    std::string huge = "level file x.json: ";
    for (int i = 0; i < 500000; ++i) huge += "\xc3\xa9";  // "é", two bytes
    t->log(huge);
    t->log("short line");
    auto log = t->dump()["log"];
    ASSERT_EQ(log.size(), 2u);
    std::string cut = log[0];
    EXPECT_LE(cut.size(), Engine::kMaxLogLine + 30);
    EXPECT_EQ(cut.rfind("level file x.json: \xc3\xa9", 0), 0u);
    const std::string tail = "... (" + std::to_string(huge.size()) + " bytes)";
    ASSERT_GE(cut.size(), tail.size());
    EXPECT_EQ(cut.substr(cut.size() - tail.size()), tail);
    EXPECT_EQ(cut.substr(cut.size() - tail.size() - 2, 2), "\xc3\xa9") << "cut between characters";
    EXPECT_EQ(log[1], "short line");
}

// A run of children brought to the top in one call ends in the order that
// raising each in turn gives: on top already, together lower down, apart,
// out of order, the whole group.
TEST(Dispatch, ARunBroughtToTheTopEndsAsRaisedOneByOne) {
    struct Case {
        const char* what;
        std::vector<int> run;
    } cases[] = {
        {"on top", {5, 6, 7}}, {"together below", {2, 3, 4}}, {"the bottom one", {0}},
        {"apart", {1, 3}},     {"out of order", {4, 3}},      {"every child", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        auto make = [&] {
            auto g = t->display().makeGroup();
            std::vector<Obj> kids;
            for (int i = 0; i < 8; ++i) kids.push_back(t->display().makeRect(i, 0, 5, 5, g.get()));
            return std::make_pair(g, kids);
        };
        auto [inOne, kidsA] = make();
        auto [oneByOne, kidsB] = make();
        std::vector<Obj> run;
        for (int i : c.run) run.push_back(kidsA[std::size_t(i)]);
        inOne->bringToTop(run.data(), run.size());
        for (int i : c.run) oneByOne->bringToTop(kidsB[std::size_t(i)].get());
        std::vector<double> a, b;
        for (const Obj& o : inOne->children()) a.push_back(o->x());
        for (const Obj& o : oneByOne->children()) b.push_back(o->x());
        EXPECT_EQ(a, b);
    }
}
