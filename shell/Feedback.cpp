/*
 * Runs the screen feedback as engine tweens that return at once and report their end through a
 * callback, so what must follow a fade or a press belongs in `done`.
 */
#include "shell/Feedback.h"

#include "shell/Game.h"

namespace apex {

void fadeOut(Game& game, double ms, std::function<void()> done) {
    // With no fader yet, `done` still comes after the same delay, so the caller's next step is not
    // lost.
    if (!game.fader) {
        if (done) game.engine.timers().after(ms, std::move(done));
        return;
    }
    plat::TweenParams p;
    p.time = ms;
    p.alpha = 1;
    p.onComplete = std::move(done);
    game.engine.tweens().to(game.fader, std::move(p));
}

void fadeIn(Game& game, double ms) {
    if (!game.fader) return;
    // A fade-out still running would pull alpha towards 1 against this tween.
    game.engine.tweens().cancelAll(game.fader.get());
    plat::TweenParams p;
    p.time = ms;
    p.alpha = 0;
    game.engine.tweens().to(game.fader, std::move(p));
    game.fader->raise();
}

void pressAnimation(Game& game, const plat::Obj& button, std::function<void()> done) {
    auto& tw = game.engine.tweens();
    plat::TweenParams up;
    up.time = kPressMs;
    up.xScale = up.yScale = 1.2;
    // Held weakly so the waiting callback does not keep the button alive; if it is gone by then,
    // `done` is never called.
    std::weak_ptr<plat::DisplayObject> weak = button;
    up.onComplete = [&tw, weak, done = std::move(done)]() mutable {
        auto b = weak.lock();
        if (!b) return;
        plat::TweenParams back;
        back.time = kPressMs;
        back.xScale = back.yScale = 1;
        back.onComplete = std::move(done);
        tw.to(b, std::move(back));
    };
    tw.to(button, std::move(up));
}

void click(Game& game) { game.sounds.play(Sound::Click); }

}  // namespace apex
