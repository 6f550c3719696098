// Input and contact events as the engine delivers them to handlers.
#pragma once

#include <string>

namespace plat {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touchPhaseName(TouchPhase p);  // "began", "moved", "ended", "cancelled"
bool parseTouchPhase(const std::string& s, TouchPhase& out);

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;              // content coordinates
    int id = 1;                       // the mouse is touch 1; fingers get their own ids
    DisplayObject* target = nullptr;  // the object the event is delivered to
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    DisplayObject* target = nullptr;
};

struct KeyEvent {
    std::string keyName;  // "back" for Escape, Backspace and the Android back key
    std::string phase;    // "down" or "up"
};

enum class ContactPhase { Began, Ended, Cancelled };
const char* contactPhaseName(ContactPhase p);

// Delivered to a body's owner after the physics step, never from inside Box2D.
struct CollisionEvent {
    ContactPhase phase = ContactPhase::Began;
    DisplayObject* self = nullptr;
    DisplayObject* other = nullptr;
};

}  // namespace plat
