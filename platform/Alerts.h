// Native-style alert dialogs drawn over the running game. Frames keep running
// behind; the answer arrives later as a callback: the clicked button's index
// (from 1), or 0 when the dialog was dismissed without a button (Escape).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {

struct Alert {
    int id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(int)> onAnswer;
    int focused = 0;  // keyboard focus, button index from 0
};

class Alerts {
public:
    int show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
             std::function<void(int)> onAnswer = {});
    bool isOpen() const { return !open_.empty(); }
    const Alert* top() const { return open_.empty() ? nullptr : &open_.back(); }
    Alert* top() { return open_.empty() ? nullptr : &open_.back(); }
    // Answers the top alert: button from 1, or 0 for dismissed. False when none
    // is open or the button does not exist.
    bool answer(int button);
    // Closes every open alert without an answer (their owner is going).
    void closeAll() { open_.clear(); }
    nlohmann::json dump() const;  // null, or {title, message, buttons}

private:
    std::vector<Alert> open_;
    int next_ = 1;
};

}  // namespace plat
