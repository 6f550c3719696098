// The display list: groups, images and rectangles drawn in tree order.
//
// Objects are shared: the tree holds them, and so may game code. Removing an
// object takes it (and its children) off the display, drops its body and its
// listeners; removing it twice is harmless. Rotation is in degrees, clockwise;
// every image and rectangle is positioned by its centre (anchor 0.5, 0.5).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Texture.h"

namespace plat {

class Display;
class Fonts;
class Group;
class Physics;
class ShiftSet;
struct BodyHandle;

struct Color {
    double r = 1, g = 1, b = 1, a = 1;
};

// How an image or fill mixes with what lies below it.
enum class BlendMode { Normal, Add, Multiply };

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const;  // this after o
    Affine inverse() const;
    void apply(double x, double y, double& ox, double& oy) const;
    static Affine make(double x, double y, double rotationDeg, double sx, double sy);
};

using ListenerId = std::uint64_t;

// The shifts a shift set has made, in order, kept as long as a member (or a
// former member) has some still to take.
struct ShiftLog {
    struct Shift {
        double dx, dy;
    };
    std::vector<Shift> shifts;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    enum class Kind { Group, Image, Rect };

    explicit DisplayObject(Kind kind);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }

    // Position and rotation. Setting them moves the physics body along.
    double x() const {
        settle();
        return x_;
    }
    double y() const {
        settle();
        return y_;
    }
    double rotation() const { return rotation_; }
    void setX(double v) { setPosition(v, y()); }
    void setY(double v) { setPosition(x(), v); }
    void setPosition(double x, double y);
    void translate(double dx, double dy);
    void setRotation(double degrees);

    // Appearance. Size is the unscaled size; scale multiplies it.
    double alpha = 1;
    double xScale = 1, yScale = 1;
    double width = 0, height = 0;
    double anchorX = 0.5, anchorY = 0.5;
    Color tint;           // multiplies the image or the fill
    bool visible = true;  // false draws nothing and takes no input
    // Drawn through the display's view (see Display::view): only where it is
    // drawn changes, never its position, its body or where it takes input.
    bool inView = false;
    BlendMode blend = BlendMode::Normal;

    // Rectangles: fill, stroke and an optional image fill.
    Color fill{1, 1, 1, 1};
    Color stroke{1, 1, 1, 0};
    double strokeWidth = 0;
    std::shared_ptr<Texture> fillTexture;   // image fill
    double fillScaleX = 1, fillScaleY = 1;  // texture scale, relative to the rectangle
    bool fillRepeat = false;                // repeat wrap (else clamp to edge)

    // Images.
    std::shared_ptr<Texture> texture;

    // Free for the game: a name, and a pointer back to the game's own record.
    std::string name;
    void* owner = nullptr;
    const void* ownerKind = nullptr;  // what `owner` points to: the address of a tag of the owner's type

    Group* parent() const { return parent_; }
    bool isRemoved() const { return removed_; }
    void raise();  // top of its parent's children
    void destroy();

    // Transform from this object's local frame to content coordinates.
    Affine worldTransform() const;
    Affine localTransform() const;
    // Effective alpha (own alpha times every parent's) and visibility.
    double worldAlpha() const;
    bool worldVisible() const;

    // Input. Handlers return true to consume the event. A listener's id is
    // this object's own: remove it through this object.
    ListenerId addTouchListener(std::function<bool(const TouchEvent&)> fn);
    ListenerId addTapListener(std::function<bool(const TapEvent&)> fn);
    void removeListener(ListenerId id);
    bool hasInputListeners() const;
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);

    // Physics: contact events of this object's body.
    ListenerId addCollisionListener(std::function<void(const CollisionEvent&)> fn);
    void dispatchCollision(const CollisionEvent& e);
    BodyHandle* body() const { return body_; }
    bool hasBody() const { return body_ != nullptr; }

    // Point in content coordinates inside this object's drawn rectangle?
    bool hitTest(double cx, double cy) const;

protected:
    friend class Group;
    friend class Physics;
    friend class Display;
    friend class ShiftSet;

    Kind kind_;
    // The physics' note of how the body's pose changed since its last sync,
    // kept beside the pose, which a move touches anyway: in which round, and
    // by which of that round's shared shifts.
    std::uint32_t bodyMarkRound_ = 0;
    std::uint8_t bodyMarkShift_ = 0;
    bool removed_ = false;
    // Beside the flag above: a text's rewrite looks at both of each glyph
    // it keeps, and nothing else of one that shows the same character.
    Group* parent_ = nullptr;
    // Its place; a member of a shift set takes the set's shifts when it is
    // next looked at (settle), so x_ and y_ move on reading. One that left
    // the set still takes those made while it was a member.
    // What settling reads stands together with the place it moves.
    mutable double x_ = 0, y_ = 0;
    mutable std::shared_ptr<const ShiftLog> shiftLog_;
    mutable std::size_t shiftsTaken_ = 0;
    mutable std::size_t shiftsEnd_ = SIZE_MAX;  // after leaving: the shifts it takes end here
    double rotation_ = 0;
    ShiftSet* shiftSet_ = nullptr;
    std::size_t shiftIndex_ = 0;  // place among the set's members
    void settle() const {
        if (shiftLog_ && shiftsTaken_ != shiftLog_->shifts.size()) takeShifts();
    }
    void takeShifts() const;
    BodyHandle* body_ = nullptr;
    Physics* physics_ = nullptr;
    Display* display_ = nullptr;
    // The live-object count of the display that made this object, shared so
    // that an object may outlive its display.
    std::shared_ptr<long> liveCount_;
    ListenerId nextListener_ = 1;

    template <class Fn>
    struct Listener {
        ListenerId id;
        Fn fn;
        bool alive;
    };
    std::vector<Listener<std::function<bool(const TouchEvent&)>>> touch_;
    std::vector<Listener<std::function<bool(const TapEvent&)>>> tap_;
    std::vector<Listener<std::function<void(const CollisionEvent&)>>> collision_;
    int dispatching_ = 0;
    void compactListeners();
    virtual void onRemoved();
};

using Obj = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    Group();
    // Inserts (or moves) an object to the top of this group. The object's x and
    // y are kept as given: they become a position inside the group.
    void insert(const Obj& child);
    void remove(DisplayObject* child);  // detaches without removing the object
    const std::vector<Obj>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    void bringToTop(DisplayObject* child);
    // Each of the `count` children from `run` on to the top in turn: the same
    // order as raising them one by one (the last on top), in one move when
    // they stand together.
    void bringToTop(const Obj* run, std::size_t count);

private:
    friend class DisplayObject;
    std::vector<Obj>::iterator findChild(const DisplayObject* child);
    std::vector<Obj> children_;
    std::vector<Obj> lifted_;  // a run of children being brought to the top, kept for its room
    void onRemoved() override;
};

using GroupPtr = std::shared_ptr<Group>;

// Objects moved together by one shift (a camera moving the whole track under
// the car): the shift costs the same however many objects there are. Each
// member takes the shifts it has not yet taken, one by one and in order,
// when it is next read or moved (by the game, the physics or a renderer), so
// its place comes out exactly as if each shift had moved it on its own; its
// body is carried as if each member had been translated by the shift.
class ShiftSet {
public:
    explicit ShiftSet(Display& display);
    ~ShiftSet();  // the members keep their places, every shift taken
    ShiftSet(const ShiftSet&) = delete;
    ShiftSet& operator=(const ShiftSet&) = delete;

    // An object joins with the place it has now (leaving any other set).
    void add(DisplayObject& o);
    void remove(DisplayObject& o);  // not a member: nothing happens
    std::size_t size() const { return members_.size(); }
    // Every member, by (dx, dy), as DisplayObject::translate would.
    void translate(double dx, double dy);

private:
    friend class DisplayObject;
    friend class Physics;
    std::shared_ptr<ShiftLog> log_ = std::make_shared<ShiftLog>();
    std::vector<DisplayObject*> members_;
    Physics* physics_ = nullptr;
    // The physics' note of this round's moves (see Physics::markSetShifted).
    std::size_t bodies_ = 0;  // members with a body
    std::uint32_t bodyMarkRound_ = 0;
    std::uint8_t bodyMarkShift_ = 0;
    std::uint32_t earlyRound_ = 0;
    std::vector<DisplayObject*> early_;  // members moved on their own this round before the set's shift
};

// The display: root group, object factories, texture cache, fonts, screen metrics.
class Display {
public:
    Display(double canvasWidth, double canvasHeight, int screenWidthPx, int screenHeightPx,
            std::string assetRoot = ".");
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    Group& root() { return *root_; }
    GroupPtr rootPtr() { return root_; }

    // Factories insert the new object at the top of `parent` (root when null).
    GroupPtr makeGroup(Group* parent = nullptr);
    Obj makeRect(double x, double y, double w, double h, Group* parent = nullptr);
    // Image at its natural size (or the given size when w, h > 0); null when
    // the file cannot be loaded (a console line says why).
    Obj makeImage(const std::string& path, double x, double y, Group* parent = nullptr, double w = 0, double h = 0);
    // Image of a texture already loaded, at its natural size.
    Obj makeImage(std::shared_ptr<Texture> texture, double x, double y, Group* parent = nullptr);

    TextureCache& textures() { return textures_; }
    // The overlays' fonts (alerts, the advert placeholder), which their layout measures with.
    Fonts& fonts() const { return *fonts_; }

    // Screen metrics in content units, fixed at start.
    double width() const { return contentW_; }
    double height() const { return contentH_; }
    double centerX() const { return contentW_ / 2; }
    double centerY() const { return contentH_ / 2; }
    double originX() const { return originX_; }  // <= 0 with letterbox bands
    double originY() const { return originY_; }
    double visibleWidth() const { return contentW_ - 2 * originX_; }
    double visibleHeight() const { return contentH_ - 2 * originY_; }
    int screenWidthPx() const { return screenW_; }
    int screenHeightPx() const { return screenH_; }

    Color background{0, 0, 0, 1};

    // How the objects marked `inView` are drawn: scaled by `scale` about the
    // point (centreX, centreY), then moved by (x, y), all in content units. A
    // camera that leads or pulls back moves the picture of the world alone.
    struct View {
        double x = 0, y = 0, scale = 1;
        double centreX = 0, centreY = 0;
        Affine transform() const;
    };
    View view;
    double defaultAnchorX = 0.5, defaultAnchorY = 0.5;

    // Top-most visible object at a content point with an input listener of the
    // given kind, walking children last-to-first. Used by the input router.
    void hitList(double cx, double cy, std::vector<Obj>& out);

    // How many of this display's objects exist (made and not yet destroyed).
    long liveObjects() const { return *liveCount_; }

    void setPhysics(Physics* p) { physics_ = p; }
    Physics* physics() const { return physics_; }

private:
    void adopt(const Obj& o, Group* parent);
    std::shared_ptr<long> liveCount_ = std::make_shared<long>(0);
    GroupPtr root_;
    TextureCache textures_;
    std::unique_ptr<Fonts> fonts_;
    double contentW_, contentH_;
    int screenW_, screenH_;
    double originX_ = 0, originY_ = 0;
    Physics* physics_ = nullptr;
};

}  // namespace plat
