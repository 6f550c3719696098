#include "platform/Events.h"

#include <utility>

namespace plat {

namespace {
constexpr std::pair<Key, const char*> kKeyNames[] = {
    {Key::Back, "back"},   {Key::Return, "return"}, {Key::Space, "space"}, {Key::Left, "left"},
    {Key::Right, "right"}, {Key::Up, "up"},         {Key::Down, "down"},   {Key::W, "w"},
    {Key::A, "a"},         {Key::S, "s"},           {Key::D, "d"},         {Key::R, "r"},
};
}  // namespace

const char* keyName(Key k) {
    for (const auto& [key, name] : kKeyNames)
        if (key == k) return name;
    return "";
}

KeyEvent keyEvent(std::string_view name, KeyPhase phase) {
    for (const auto& [key, known] : kKeyNames)
        if (name == known) return KeyEvent{key, phase, {}};
    return KeyEvent{Key::Other, phase, std::string(name)};
}

std::string KeyEvent::name() const { return key == Key::Other ? otherName : keyName(key); }

const char* keyPhaseName(KeyPhase p) { return p == KeyPhase::Down ? "down" : "up"; }

bool parseKeyPhase(std::string_view s, KeyPhase& out) {
    if (s == "down")
        out = KeyPhase::Down;
    else if (s == "up")
        out = KeyPhase::Up;
    else
        return false;
    return true;
}

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

bool parseTouchPhase(const std::string& s, TouchPhase& out) {
    if (s == "began")
        out = TouchPhase::Began;
    else if (s == "moved")
        out = TouchPhase::Moved;
    else if (s == "ended")
        out = TouchPhase::Ended;
    else if (s == "cancelled")
        out = TouchPhase::Cancelled;
    else
        return false;
    return true;
}

const char* contactPhaseName(ContactPhase p) {
    switch (p) {
        case ContactPhase::Began:
            return "began";
        case ContactPhase::Ended:
            return "ended";
        case ContactPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

}  // namespace plat
