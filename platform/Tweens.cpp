#include "platform/Tweens.h"

#include <algorithm>

namespace plat {

TweenId Tweens::to(const Obj& target, TweenParams params) {
    auto t = std::make_unique<Tween>();
    t->id = next_++;
    t->target = target;
    t->object = target.get();
    t->p = std::move(params);
    t->startAt = now_ + t->p.delay;
    const TweenParams& p = t->p;
    t->timedEnd = !p.alpha && !p.xScale && !p.yScale && !p.rotation && !p.x && !p.y && p.time > 0;
    tweens_.push_back(std::move(t));
    return tweens_.back()->id;
}

void Tweens::cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t->id == id) t->done = ended_ = true;
}

void Tweens::cancelAll(const DisplayObject* target) {
    for (auto& t : tweens_) {
        auto o = t->target.lock();
        if (!o || o.get() == target) t->done = ended_ = true;
    }
}

std::size_t Tweens::active() const {
    return std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->done; });
}

namespace {
double lerp(double a, double b, double f) { return a + (b - a) * f; }

// One handler's exception stops that handler only: the others of the same
// frame still run, and the lists stay as they were.
void runGuarded(const std::function<void()>& fn, const HandlerErrorSink& sink) {
    if (!sink) {
        fn();
        return;
    }
    try {
        fn();
    } catch (const std::exception& e) {
        sink(e.what());
    }
}
}  // namespace

void Tweens::update(double now) {
    now_ = now;
    ++updating_;
    // Only tweens that existed when the update began advance in it.
    std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];  // stays where it is while the list grows
        if (t.done) continue;
        // A tween still waiting out its delay changes nothing, whatever
        // became of its object: that is looked at when it is due. Nor does
        // one that changes no property, before it ends.
        const double startAt = t.startAt;
        if (now < startAt) continue;
        if (t.timedEnd && std::min(1.0, (now - startAt) / t.p.time) < 1.0) continue;
        // Checked without taking a reference: nothing below can drop the
        // object before the completion handler, after which it is not used.
        if (t.target.expired() || t.object->isRemoved()) {
            t.done = ended_ = true;  // ends silently
            continue;
        }
        DisplayObject* obj = t.object;
        if (!t.started) {
            t.started = true;
            t.a0 = obj->alpha;
            t.xs0 = obj->xScale;
            t.ys0 = obj->yScale;
            t.r0 = obj->rotation();
            t.x0 = obj->x();
            t.y0 = obj->y();
        }
        double f = t.p.time <= 0 ? 1.0 : std::min(1.0, (now - startAt) / t.p.time);
        if (t.p.alpha) obj->alpha = lerp(t.a0, *t.p.alpha, f);
        if (t.p.xScale) obj->xScale = lerp(t.xs0, *t.p.xScale, f);
        if (t.p.yScale) obj->yScale = lerp(t.ys0, *t.p.yScale, f);
        if (t.p.rotation) obj->setRotation(lerp(t.r0, *t.p.rotation, f));
        if (t.p.x || t.p.y)
            obj->setPosition(t.p.x ? lerp(t.x0, *t.p.x, f) : obj->x(), t.p.y ? lerp(t.y0, *t.p.y, f) : obj->y());
        if (f >= 1.0) {
            t.done = ended_ = true;
            auto cb = std::move(t.p.onComplete);  // `t` may move when the list grows
            if (cb) runGuarded(cb, errorSink_);
        }
    }
    --updating_;
    if (!updating_ && ended_) {
        std::erase_if(tweens_, [](const auto& t) { return t->done; });
        ended_ = false;
    }
}

TimerId Timers::after(double ms, std::function<void()> fn) {
    Timer t;
    t.id = next_++;
    t.due = now_ + ms;
    t.fn = std::move(fn);
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

void Timers::cancel(TimerId id) {
    for (auto& t : timers_)
        if (t.id == id) t.cancelled = true;
    if (firing_) cancelledDuringFire_.push_back(id);
}

std::size_t Timers::pending() const {
    return std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; });
}

void Timers::fire(double now) {
    now_ = now;
    // Take the due timers out first: the ones they add run in a later frame.
    std::vector<Timer> due;
    for (auto& t : timers_)
        if (!t.cancelled && t.due <= now) due.push_back(t);
    std::erase_if(timers_, [&](const Timer& t) { return t.cancelled || t.due <= now; });
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer& a, const Timer& b) { return a.due < b.due || (a.due == b.due && a.id < b.id); });
    for (auto& t : due) {
        // A timer cancelled by an earlier one in this same batch does not run.
        bool cancelledMeanwhile =
            std::find(cancelledDuringFire_.begin(), cancelledDuringFire_.end(), t.id) != cancelledDuringFire_.end();
        if (cancelledMeanwhile) continue;
        firing_ = &due;
        runGuarded(t.fn, errorSink_);
    }
    firing_ = nullptr;
    cancelledDuringFire_.clear();
}

}  // namespace plat
