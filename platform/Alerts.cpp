/*
 * Keeps the open alerts as a stack: show() puts one on top, and answer() and dump() deal with the
 * topmost, so earlier ones wait beneath it.
 */
#include "platform/Alerts.h"

namespace plat {

int Alerts::show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                 std::function<void(int)> onAnswer) {
    Alert a;
    a.id = next_++;
    a.title = title;
    a.message = message;
    a.buttons = std::move(buttons);
    a.onAnswer = std::move(onAnswer);
    open_.push_back(std::move(a));
    return open_.back().id;
}

bool Alerts::answer(int button) {
    if (open_.empty()) return false;
    if (button < 0 || button > static_cast<int>(open_.back().buttons.size())) return false;
    // Taken off the stack before the callback runs, so the callback can call show() or closeAll()
    // without disturbing this alert.
    Alert a = std::move(open_.back());
    open_.pop_back();
    if (a.onAnswer) a.onAnswer(button);
    return true;
}

nlohmann::json Alerts::dump() const {
    if (open_.empty()) return nullptr;
    const Alert& a = open_.back();
    return {{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}, {"open", open_.size()}};
}

}  // namespace plat
