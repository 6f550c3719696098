// Linear tweens of display properties, and one-shot timers, both on the frame
// clock. A tween's start values are taken when it starts (after its delay).
// A tween of a removed object ends silently: no completion call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace plat {

using TweenId = std::uint64_t;
using TimerId = std::uint64_t;
// Where an exception escaping a completion or timer goes (the engine's
// runtime-error report); without one it propagates to the caller.
using HandlerErrorSink = std::function<void(const std::string& what)>;

struct TweenParams {
    double time = 500;  // ms
    double delay = 0;   // ms
    std::optional<double> alpha, xScale, yScale, rotation, x, y;
    std::function<void()> onComplete;
};

class Tweens {
public:
    TweenId to(const Obj& target, TweenParams params);
    void cancel(TweenId id);
    void cancelAll(const DisplayObject* target);
    // Advances every tween to time `now` (ms); completions run in start order.
    void update(double now);
    std::size_t active() const;
    void setNow(double now) { now_ = now; }
    void setErrorSink(HandlerErrorSink sink) { errorSink_ = std::move(sink); }

private:
    // What each update looks at first, for every tween side by side: most
    // tweens of a frame are waiting (a delay, or the end of one that changes
    // nothing), and are passed over without reaching the tween itself.
    struct Schedule {
        double startAt = 0;  // created + delay
        double time = 0;     // the tween's duration
        bool done = false;
        bool timedEnd = false;  // changes no property: only its end matters
    };
    // The properties a tween may change, in the order they are set.
    enum Property { Alpha, XScale, YScale, Rotation, X, Y, kProperties };
    struct Tween {
        // What a running tween's update reads, together (a frame's tweens
        // are far apart in memory, each read costing a trip to it).
        DisplayObject* object = nullptr;  // the target, valid while `target` has not expired
        std::weak_ptr<DisplayObject> target;
        bool started = false;
        std::uint8_t changes = 0;  // bit p: property p is tweened
        double to[kProperties] = {};
        double from[kProperties] = {};  // the object's, taken when it starts
        bool has(Property q) const { return changes >> q & 1; }
        // Read at the end, and by cancel.
        TweenId id = 0;
        std::function<void()> onComplete;
    };
    // Tween i is tweens_[i] with schedule_[i]. Each tween in a place of its
    // own: dropping finished ones moves pointers only, and one being updated
    // stays where it is while the lists grow.
    std::vector<Schedule> schedule_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    void end(std::size_t i) { schedule_[i].done = ended_ = true; }
    void dropEnded();
    static bool waiting(const Schedule& s, double now);
    TweenId next_ = 1;
    double now_ = 0;
    int updating_ = 0;
    bool ended_ = false;  // some tween is done and waits to be dropped
    HandlerErrorSink errorSink_;
};

class Timers {
public:
    TimerId after(double ms, std::function<void()> fn);
    void cancel(TimerId id);
    // Runs every timer due at `now`, earliest first, ties in creation order.
    // A timer added while firing runs in a later call at the earliest.
    void fire(double now);
    std::size_t pending() const;
    void setNow(double now) { now_ = now; }
    double now() const { return now_; }
    void setErrorSink(HandlerErrorSink sink) { errorSink_ = std::move(sink); }

private:
    struct Timer {
        TimerId id;
        double due;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Timer> timers_;
    std::vector<Timer>* firing_ = nullptr;
    std::vector<TimerId> cancelledDuringFire_;
    TimerId next_ = 1;
    double now_ = 0;
    HandlerErrorSink errorSink_;
};

}  // namespace plat
