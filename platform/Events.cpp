#include "platform/Events.h"

namespace plat {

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
