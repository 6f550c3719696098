// Input and contact events as the engine delivers them to handlers.
#pragma once

#include <string>
#include <string_view>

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

// The mouse moving with no button held: no touch (nothing is pressed), so it
// reaches only the listeners that ask for it, in content coordinates.
struct PointerMoveEvent {
    double x = 0, y = 0;
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    DisplayObject* target = nullptr;
};

// The keys the game and the overlays act on. Every other key is Key::Other
// and keeps the name the device gives it, so the log still tells them apart.
enum class Key { Other, Back, Return, Space, Left, Right, Up, Down, W, A, S, D, R };
enum class KeyPhase { Down, Up };

struct KeyEvent {
    Key key = Key::Other;
    KeyPhase phase = KeyPhase::Down;
    std::string otherName;  // Key::Other only: the device's name of the key, e.g. "f1"
    // The name scripts and the log use: "back" for Escape, Backspace and the
    // Android back key, "return", "left", "w", ... or the other key's own name.
    std::string name() const;
};

// The one table of key names, both ways. A name not in it is Key::Other.
const char* keyName(Key k);  // "" for Key::Other
KeyEvent keyEvent(std::string_view name, KeyPhase phase);
const char* keyPhaseName(KeyPhase p);  // "down", "up"
bool parseKeyPhase(std::string_view s, KeyPhase& out);

enum class ContactPhase { Began, Ended, Cancelled };
const char* contactPhaseName(ContactPhase p);

// Delivered to a body's owner after the physics step, never from inside Box2D.
struct CollisionEvent {
    ContactPhase phase = ContactPhase::Began;
    DisplayObject* self = nullptr;
    DisplayObject* other = nullptr;
};

}  // namespace plat
