#include "platform/Tweens.h"

#include <algorithm>

namespace plat {

TweenId Tweens::to(const Obj& target, TweenParams params) {
    auto t = std::make_unique<Tween>();
    t->id = next_++;
    t->target = target;
    t->object = target.get();
    const TweenParams& p = params;
    const std::optional<double>* wanted[kProperties] = {&p.alpha, &p.xScale, &p.yScale, &p.rotation, &p.x, &p.y};
    for (int q = 0; q < kProperties; ++q)
        if (*wanted[q]) {
            t->changes |= std::uint8_t(1u << q);
            t->to[q] = **wanted[q];
        }
    t->onComplete = std::move(params.onComplete);
    Schedule s;
    s.startAt = now_ + p.delay;
    s.time = p.time;
    s.timedEnd = !p.alpha && !p.xScale && !p.yScale && !p.rotation && !p.x && !p.y && p.time > 0;
    schedule_.push_back(s);
    tweens_.push_back(std::move(t));
    return tweens_.back()->id;
}

void Tweens::cancel(TweenId id) {
    for (std::size_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i]->id == id) end(i);
}

void Tweens::cancelAll(const DisplayObject* target) {
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        auto o = tweens_[i]->target.lock();
        if (!o || o.get() == target) end(i);
    }
}

std::size_t Tweens::active() const {
    return std::count_if(schedule_.begin(), schedule_.end(), [](const Schedule& s) { return !s.done; });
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

// A tween still waiting out its delay changes nothing, whatever became of
// its object: that is looked at when it is due. Nor does one that changes no
// property, before it ends: its share of the time, min(1, elapsed / time),
// is below 1 exactly when the time elapsed is below its time (time > 0; a
// quotient of two doubles a < b never rounds up to 1), so no division.
bool Tweens::waiting(const Schedule& s, double now) {
    if (s.done || now < s.startAt) return true;
    return s.timedEnd && now - s.startAt < s.time;
}

void Tweens::update(double now) {
    now_ = now;
    ++updating_;
    // Only tweens that existed when the update began advance in it.
    std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (waiting(schedule_[i], now)) continue;
        Tween& t = *tweens_[i];  // stays where it is while the list grows
        const double startAt = schedule_[i].startAt;
        // Checked without taking a reference: nothing below can drop the
        // object before the completion handler, after which it is not used.
        if (t.target.expired() || t.object->isRemoved()) {
            end(i);  // ends silently
            continue;
        }
        DisplayObject* obj = t.object;
        if (!t.started) {
            t.started = true;
            t.from[Alpha] = obj->alpha;
            t.from[XScale] = obj->xScale;
            t.from[YScale] = obj->yScale;
            t.from[Rotation] = obj->rotation();
            t.from[X] = obj->x();
            t.from[Y] = obj->y();
        }
        const double time = schedule_[i].time;
        double f = time <= 0 ? 1.0 : std::min(1.0, (now - startAt) / time);
        auto at = [&](Property q) { return lerp(t.from[q], t.to[q], f); };
        if (t.has(Alpha)) obj->alpha = at(Alpha);
        if (t.has(XScale)) obj->xScale = at(XScale);
        if (t.has(YScale)) obj->yScale = at(YScale);
        if (t.has(Rotation)) obj->setRotation(at(Rotation));
        if (t.has(X) || t.has(Y)) obj->setPosition(t.has(X) ? at(X) : obj->x(), t.has(Y) ? at(Y) : obj->y());
        if (f >= 1.0) {
            end(i);
            auto cb = std::move(t.onComplete);  // `t` may move when the list grows
            if (cb) runGuarded(cb, errorSink_);
        }
    }
    --updating_;
    if (!updating_ && ended_) dropEnded();
}

// Both lists keep their order: completions run in start order.
void Tweens::dropEnded() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (schedule_[i].done) continue;
        if (kept != i) {
            schedule_[kept] = schedule_[i];
            tweens_[kept] = std::move(tweens_[i]);
        }
        ++kept;
    }
    schedule_.resize(kept);
    tweens_.resize(kept);
    ended_ = false;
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
