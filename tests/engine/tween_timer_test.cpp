// Tweens and timers on the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestEngine.h"

using namespace plat;
using testing_support::TestEngine;

namespace {
constexpr double kFrame = 1000.0 / 60.0;
}

TEST(Tweens, LinearWithDelayAndStartValuesTakenAtStart) {
    TestEngine t;
    auto o = t->display().makeRect(0, 0, 10, 10);
    o->alpha = 0;
    TweenParams p;
    p.delay = 100;
    p.time = 200;
    p.alpha = 1;
    bool done = false;
    p.onComplete = [&] { done = true; };
    t->tweens().to(o, p);
    o->alpha = 0.5;  // changed before the tween starts: the tween starts from here
    // Frames land at multiples of 1000/60; compare with the linear value there.
    struct Probe {
        double at;
    } probes[] = {{50}, {150}, {200}, {299}, {320}};
    for (auto pr : probes) {
        t.wait(pr.at - t.script->virtualNow());
        double now = t.script->virtualNow();
        double f = std::clamp((now - 100) / 200, 0.0, 1.0);
        double expected = now < 100 ? 0.5 : 0.5 + 0.5 * f;
        EXPECT_NEAR(o->alpha, expected, 1e-9) << "at " << now;
    }
    EXPECT_TRUE(done);
}

TEST(Tweens, CancelAndRemovedTargetEndSilently) {
    TestEngine t;
    auto a = t->display().makeRect(0, 0, 10, 10);
    auto b = t->display().makeRect(0, 0, 10, 10);
    int completions = 0;
    TweenParams p;
    p.time = 100;
    p.xScale = 2;
    p.onComplete = [&] { ++completions; };
    t->tweens().to(a, p);
    t->tweens().to(a, p);
    t->tweens().to(b, p);
    t.wait(50);
    t->tweens().cancelAll(a.get());
    double frozen = a->xScale;
    b->destroy();
    t.wait(200);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(a->xScale, frozen);
}

TEST(Tweens, CompletionMayStartTheNextTween) {
    TestEngine t;
    auto o = t->display().makeRect(0, 0, 10, 10);
    TweenParams up;
    up.time = 100;
    up.xScale = 1.2;
    up.onComplete = [&] {
        TweenParams back;
        back.time = 100;
        back.xScale = 1;
        t->tweens().to(o, back);
    };
    t->tweens().to(o, up);
    t.wait(50);
    EXPECT_NEAR(o->xScale, 1.1, 1e-9);
    t.wait(100);  // 150 ms: halfway back, give or take the frame the first one ended in
    EXPECT_NEAR(o->xScale, 1.1, 0.2 * kFrame / 100 + 1e-9);
    t.wait(100);
    EXPECT_DOUBLE_EQ(o->xScale, 1.0);
}

// A tween that changes nothing (a timed end) completes in the first frame
// whose share of its time, min(1, elapsed / time), reaches 1, as one that
// changes a property does: on frame times that are not whole milliseconds,
// from every frame a race could start it in, for times that land on or
// between frames.
TEST(Tweens, ATimedEndCompletesInTheFrameItsShareReachesOne) {
    TestEngine t;
    auto o = t->display().makeRect(0, 0, 10, 10);
    for (double time : {600.0, 290.0, 100.0, 3 * kFrame, 0.1 + 0.2, 1e-3})
        for (double delay : {0.0, 300.0})
            for (int startFrame = 0; startFrame < 240; ++startFrame) {
                Tweens tw;
                const double t0 = startFrame * kFrame;
                tw.setNow(t0);
                int endedAt = -1, fadedAt = -1;
                TweenParams end;
                end.delay = delay;
                end.time = time;
                int frame = startFrame;
                end.onComplete = [&] { endedAt = frame; };
                tw.to(o, end);
                TweenParams fade = end;
                fade.alpha = 0.5;
                fade.onComplete = [&] { fadedAt = frame; };
                tw.to(o, fade);
                int expected = -1;
                for (frame = startFrame + 1; frame < startFrame + 200 && endedAt < 0; ++frame) {
                    const double now = frame * kFrame;
                    if (expected < 0 && now >= t0 + delay && std::min(1.0, (now - (t0 + delay)) / time) >= 1.0)
                        expected = frame;
                    tw.update(now);
                }
                ASSERT_EQ(endedAt, expected) << "time " << time << " delay " << delay << " from " << startFrame;
                ASSERT_EQ(fadedAt, expected) << "time " << time << " delay " << delay << " from " << startFrame;
            }
}

TEST(Timers, EarliestFirstTiesInCreationOrderCancelWorks) {
    TestEngine t;
    std::vector<int> order;
    t->timers().after(50, [&] { order.push_back(2); });
    t->timers().after(10, [&] { order.push_back(1); });
    TimerId gone = t->timers().after(10, [&] { order.push_back(99); });
    t->timers().after(50, [&] { order.push_back(3); });
    t->timers().after(10, [&] {
        order.push_back(4);
        // Added while firing: waits for a later frame even at delay 0.
        t->timers().after(0, [&] { order.push_back(5); });
    });
    t->timers().cancel(gone);
    t.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 4}));
    t.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 5}));
    t.frames(4);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 5, 2, 3}));
}

TEST(Timers, ATimerCancelledByAnotherDueInTheSameFrameDoesNotRun) {
    TestEngine t;
    bool ran = false;
    TimerId second = 0;
    t->timers().after(5, [&] { t->timers().cancel(second); });
    second = t->timers().after(6, [&] { ran = true; });
    t.frames(1);
    EXPECT_FALSE(ran);
}

// A timer or tween completion that fails is reported like any other handler:
// the rest of the frame runs, and later timers and tweens still run.
TEST(TimersAndTweens, AFailingHandlerIsARuntimeErrorNotTheEndOfTheGame) {
    TestEngine t;
    auto o = t->display().makeRect(0, 0, 10, 10);
    std::vector<std::string> ran;
    t->timers().after(5, [&] { throw std::out_of_range("timer went wrong"); });
    t->timers().after(6, [&] { ran.push_back("timer after it"); });
    TweenParams p;
    p.time = 10;
    p.alpha = 0.5;
    p.onComplete = [&] { throw std::runtime_error("tween went wrong"); };
    t->tweens().to(o, p);
    TweenParams q = p;
    q.onComplete = [&] { ran.push_back("tween after it"); };
    t->tweens().to(o, q);
    t->addFrameListener([&](const FrameEvent&) { ran.push_back("frame"); });
    t.frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"timer after it", "tween after it", "frame"}));
    auto alert = t->alerts().dump();
    ASSERT_FALSE(alert.is_null());
    EXPECT_EQ(alert["title"], "Runtime error");
    EXPECT_EQ(alert["message"], "timer went wrong");
    auto log = t->dump()["log"];
    EXPECT_EQ(log, (nlohmann::json{"runtime error: timer went wrong", "runtime error: tween went wrong"}));
    t.run("alert 1");
    t->timers().after(0, [&] { ran.push_back("next timer"); });
    t.frames(1);
    EXPECT_EQ(ran.back(), "frame");
    EXPECT_EQ(ran[ran.size() - 2], "next timer");
}
