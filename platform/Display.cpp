/*
 * Keeps a tree of drawable objects, works out where each lies in content coordinates, and carries
 * touches, taps and contacts to their listeners. Display makes objects and puts them into groups;
 * a group owns its children through shared pointers, while a child's parent_ is a plain pointer
 * that insert and remove keep in step. Moves of an object with a body are passed on to Physics. A
 * ShiftSet logs one shift for many members, and a member catches up in settle before its position
 * is read or changed. Removal first marks listeners dead; they are erased once no dispatch on that
 * object is running.
 */
#include "platform/Display.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/Fonts.h"
#include "platform/Physics.h"

namespace plat {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// ---- Affine ----------------------------------------------------------------

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    // The offset of o passes through this transform's scale and rotation before tx is added, so
    // order matters: scale 2 with tx 10, times a plain move of 3, gives 2 * 3 + 10 = 16, while the
    // other order gives 13.
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    double det = a * d - b * c;
    Affine r;
    // A zero scale on either axis lands here. The result has no offset either, so it sends every
    // point to (0, 0) instead of dividing by zero.
    if (det == 0) {
        r.a = r.b = r.c = r.d = 0;
        return r;
    }
    double inv = 1.0 / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset comes last because it uses the inverted matrix: it must cancel what that matrix
    // makes of the old tx and ty.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

void Affine::apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

Affine Affine::make(double x, double y, double rotationDeg, double sx, double sy) {
    // Clockwise on screen with y down is the usual rotation matrix.
    double r = rotationDeg * kPi / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    Affine m;
    // Scale acts first, along the object's own axes, then rotation. With 90 degrees, sx 2 and sy
    // 1, the point (1, 0) goes to (0, 2), which is downwards on screen.
    m.a = cs * sx;
    m.b = sn * sx;
    m.c = -sn * sy;
    m.d = cs * sy;
    m.tx = x;
    m.ty = y;
    return m;
}

Affine Display::View::transform() const {
    Affine m;
    m.a = m.d = scale;
    // Keeps the centre fixed under scaling, then moves it by x. With scale 0.5, centreX 100 and x
    // 10, tx is 60, and the point 100 lands on 50 + 60 = 110.
    m.tx = centreX + x - scale * centreX;
    m.ty = centreY + y - scale * centreY;
    return m;
}

// ---- DisplayObject -----------------------------------------------------------

DisplayObject::DisplayObject(Kind kind) : kind_(kind) {}

DisplayObject::~DisplayObject() {
    // An object dropped without destroy() (detached, then released) takes its body along.
    if (body_ && physics_) physics_->removeBody(*this);
    // The set holds plain pointers to its members, so the object must leave before its memory
    // goes.
    if (shiftSet_) shiftSet_->remove(*this);
    if (liveCount_) --*liveCount_;
}

void DisplayObject::takeShifts() const {
    const auto& shifts = shiftLog_->shifts;
    // A current member has shiftsEnd_ at SIZE_MAX and takes the whole log. One that joined at
    // length 3 and left at length 5 takes entries 3 and 4, even if the log has since grown to 9.
    const std::size_t end = std::min(shifts.size(), shiftsEnd_);
    for (std::size_t i = shiftsTaken_; i < end; ++i) {
        x_ += shifts[i].dx;
        y_ += shifts[i].dy;
    }
    shiftsTaken_ = end;
    if (end == shiftsEnd_) {
        shiftLog_.reset();  // left the set, and every shift of its time there taken
        shiftsTaken_ = 0;
        shiftsEnd_ = SIZE_MAX;
    }
}

void DisplayObject::setPosition(double x, double y) {
    // Pending shifts must be taken before the new place is written, or the next read would add
    // them on top of it.
    settle();
    x_ = x;
    y_ = y;
    if (body_ && physics_) physics_->markDirty(*this);
}

// Told apart from setPosition: a body moved only by a shift shared with the
// rest of the world (the camera) costs the physics nothing.
void DisplayObject::translate(double dx, double dy) {
    // Settling first keeps the additions in the order the moves were made, which matters for the
    // exact floating-point result.
    settle();
    x_ += dx;
    y_ += dy;
    if (body_ && physics_) physics_->markShifted(*this, dx, dy);
}

void DisplayObject::setRotation(double degrees) {
    rotation_ = degrees;
    if (body_ && physics_) physics_->markDirty(*this);
}

void DisplayObject::raise() {
    if (parent_) parent_->bringToTop(this);
}

void DisplayObject::destroy() {
    if (removed_) return;
    // Keep ourselves alive while detaching from the parent's list.
    auto self = shared_from_this();
    onRemoved();
    if (parent_) parent_->remove(this);
}

void DisplayObject::onRemoved() {
    removed_ = true;
    if (body_ && physics_) physics_->removeBody(*this);
    if (shiftSet_) shiftSet_->remove(*this);
    // Marked, not erased: a listener may destroy its own object, and the dispatch loop that called
    // it is still indexing these lists. The outermost dispatch erases them when it ends.
    for (auto& l : touch_) l.alive = false;
    for (auto& l : tap_) l.alive = false;
    for (auto& l : collision_) l.alive = false;
    if (!dispatching_) compactListeners();
}

Affine DisplayObject::localTransform() const {
    settle();
    return Affine::make(x_, y_, rotation_, xScale, yScale);
}

Affine DisplayObject::worldTransform() const {
    Affine m = localTransform();
    // Each parent is multiplied on the left, so a point passes through the object's own transform
    // first and the root's last.
    for (const Group* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}

double DisplayObject::worldAlpha() const {
    double a = alpha;
    for (const Group* p = parent_; p; p = p->parent_) a *= p->alpha;
    return a;
}

bool DisplayObject::worldVisible() const {
    if (removed_ || !visible) return false;
    for (const Group* p = parent_; p; p = p->parent_)
        if (!p->visible) return false;
    return true;
}

bool DisplayObject::hitTest(double cx, double cy) const {
    if (kind_ == Kind::Group) return false;
    double lx, ly;
    // Taking the point into the local frame lets a rotated or scaled object be tested as an
    // upright rectangle. A 40 by 20 object with centred anchors accepts x from -20 to 20 and y
    // from -10 to 10, edges included. Visibility is not considered here.
    worldTransform().inverse().apply(cx, cy, lx, ly);
    double left = -anchorX * width, top = -anchorY * height;
    return lx >= left && lx <= left + width && ly >= top && ly <= top + height;
}

ListenerId DisplayObject::addTouchListener(std::function<bool(const TouchEvent&)> fn) {
    // One counter serves all three lists, so an id is unique within the object and removeListener
    // needs no kind.
    ListenerId id = nextListener_++;
    touch_.push_back({id, std::move(fn), true});
    return id;
}

ListenerId DisplayObject::addTapListener(std::function<bool(const TapEvent&)> fn) {
    ListenerId id = nextListener_++;
    tap_.push_back({id, std::move(fn), true});
    return id;
}

ListenerId DisplayObject::addCollisionListener(std::function<void(const CollisionEvent&)> fn) {
    ListenerId id = nextListener_++;
    collision_.push_back({id, std::move(fn), true});
    return id;
}

void DisplayObject::removeListener(ListenerId id) {
    for (auto& l : touch_)
        if (l.id == id) l.alive = false;
    for (auto& l : tap_)
        if (l.id == id) l.alive = false;
    for (auto& l : collision_)
        if (l.id == id) l.alive = false;
    if (!dispatching_) compactListeners();
}

void DisplayObject::compactListeners() {
    auto dead = [](const auto& l) { return !l.alive; };
    std::erase_if(touch_, dead);
    std::erase_if(tap_, dead);
    std::erase_if(collision_, dead);
}

bool DisplayObject::hasInputListeners() const {
    for (auto& l : touch_)
        if (l.alive) return true;
    for (auto& l : tap_)
        if (l.alive) return true;
    return false;
}

namespace {
// Calls every live listener present when dispatch began; listeners added
// during dispatch wait for the next event, removed ones are skipped.
template <class List, class Ev, class Call>
bool dispatchList(List& list, int& depth, const Ev& e, Call call) {
    // Holds the event's target for the whole dispatch, so a listener that destroys it leaves the
    // later ones a valid object.
    auto self = e.target ? e.target->shared_from_this() : nullptr;
    // Lowers the depth even when a listener throws. It is a count, not a flag, because a listener
    // may start another dispatch on the same object.
    struct Depth {
        int& d;
        explicit Depth(int& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } guard(depth);
    bool consumed = false;
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        if (!list[i].alive) continue;
        auto fn = list[i].fn;  // copy: the list may grow during the call
        // A consumed event still reaches the remaining listeners of this object; the result only
        // tells the caller.
        if (call(fn, e)) consumed = true;
    }
    return consumed;
}
}  // namespace

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    if (removed_) return false;
    auto keep = shared_from_this();
    bool consumed = dispatchList(touch_, dispatching_, e, [](auto& fn, const TouchEvent& ev) { return fn(ev); });
    // Inside a nested dispatch the depth is still above zero, and the dead entries wait for the
    // outer one.
    if (!dispatching_) compactListeners();
    return consumed;
}

bool DisplayObject::dispatchTap(const TapEvent& e) {
    if (removed_) return false;
    auto keep = shared_from_this();
    bool consumed = dispatchList(tap_, dispatching_, e, [](auto& fn, const TapEvent& ev) { return fn(ev); });
    if (!dispatching_) compactListeners();
    return consumed;
}

void DisplayObject::dispatchCollision(const CollisionEvent& e) {
    if (removed_) return;
    auto keep = shared_from_this();
    // The same counter as for touches and taps, so removing a listener of one kind while another
    // kind is being dispatched also puts off the erasing.
    ++dispatching_;
    std::size_t n = collision_.size();
    for (std::size_t i = 0; i < n && i < collision_.size(); ++i) {
        if (!collision_[i].alive) continue;
        auto fn = collision_[i].fn;
        fn(e);
        if (removed_) break;
    }
    --dispatching_;
    if (!dispatching_) compactListeners();
}

// ---- Group -------------------------------------------------------------------

Group::Group() : DisplayObject(Kind::Group) {}

void Group::insert(const Obj& child) {
    // Only the group itself is refused. An ancestor must not be passed either, as walks along
    // parent_ would then never end.
    if (!child || child.get() == this) return;
    // Leaving the old parent first keeps the object in one list at a time; when that parent is
    // this group, the effect is a move to the top.
    if (child->parent_) child->parent_->remove(child.get());
    child->parent_ = this;
    if (!child->display_) child->display_ = display_;
    children_.push_back(child);
}

// Searched from the top: what comes and goes (texts, marks) sits there.
std::vector<Obj>::iterator Group::findChild(const DisplayObject* child) {
    auto rit = std::find_if(children_.rbegin(), children_.rend(), [&](const Obj& o) { return o.get() == child; });
    // base() points one past the element a reverse iterator refers to, hence the step with next.
    return rit == children_.rend() ? children_.end() : std::next(rit).base();
}

void Group::remove(DisplayObject* child) {
    auto it = findChild(child);
    if (it == children_.end()) return;
    Obj keep = std::move(*it);  // destroy after the list is consistent
    children_.erase(it);
    // When the list held the last reference, keep is what makes this write valid.
    child->parent_ = nullptr;
}

void Group::bringToTop(DisplayObject* child) {
    auto it = findChild(child);
    if (it == children_.end() || it + 1 == children_.end()) return;
    Obj keep = std::move(*it);
    children_.erase(it);
    children_.push_back(std::move(keep));
}

void Group::bringToTop(const Obj* run, std::size_t count) {
    if (count == 0) return;
    auto first = findChild(run[0].get());
    const auto n = static_cast<std::ptrdiff_t>(count);
    // The length is checked before the comparison below, which would otherwise read past the end
    // of the list.
    bool together = first != children_.end() && children_.end() - first >= n;
    for (std::ptrdiff_t k = 1; together && k < n; ++k) together = first[k] == run[k];
    if (!together) {
        for (std::size_t k = 0; k < count; ++k) bringToTop(run[k].get());
        return;
    }
    if (first + n == children_.end()) return;  // on top already
    // Lifted out, the rest moved down under it, put back on top: one move
    // for each child, where a rotation swaps them about.
    lifted_.assign(std::make_move_iterator(first), std::make_move_iterator(first + n));
    // With children A B C D E and the run B C, D and E move down to give A D E, and top then
    // points at the fourth place, where B and C go back in order.
    auto top = std::move(first + n, children_.end(), first);
    std::move(lifted_.begin(), lifted_.end(), top);
    lifted_.clear();
}

void Group::onRemoved() {
    // Remove children first, top-most first, so their bodies and listeners go too.
    auto kids = children_;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->destroy();
    children_.clear();
    DisplayObject::onRemoved();
}

// ---- ShiftSet ----------------------------------------------------------------

ShiftSet::ShiftSet(Display& display) : physics_(display.physics()) {
    if (physics_) physics_->addSet(*this);
}

// The members' share of the log outlives the set, as each member with shifts still to take holds
// the log through shiftLog_.
ShiftSet::~ShiftSet() {
    while (!members_.empty()) remove(*members_.back());
    if (physics_) physics_->removeSet(*this);
}

void ShiftSet::add(DisplayObject& o) {
    if (o.shiftSet_ == this) return;
    if (o.shiftSet_) o.shiftSet_->remove(o);
    o.settle();  // what it has still to take from an earlier set
    o.shiftSet_ = this;
    o.shiftIndex_ = members_.size();
    // This replaces the earlier set's log, so shifts still untaken from it would be lost without
    // the settle above.
    o.shiftLog_ = log_;
    // Starts at the present length, so shifts made before joining do not move the object.
    o.shiftsTaken_ = log_->shifts.size();
    o.shiftsEnd_ = SIZE_MAX;
    members_.push_back(&o);
    if (physics_ && o.body_ && o.physics_ == physics_) physics_->joinSet(o);
}

// Leaving costs nothing however many shifts it has still to take (a whole
// track removed after a race): it takes them when it is next looked at.
void ShiftSet::remove(DisplayObject& o) {
    if (o.shiftSet_ != this) return;
    if (physics_ && o.body_ && o.physics_ == physics_) physics_->leaveSet(o);
    DisplayObject* last = members_.back();
    // Fills the gap with the last member, so removal needs no search: taking B from A B C D puts D
    // in slot 1 and leaves A D C. If o is itself the last, it is written over itself and popped.
    members_[o.shiftIndex_] = last;
    last->shiftIndex_ = o.shiftIndex_;
    members_.pop_back();
    o.shiftSet_ = nullptr;
    // Freezes the object's share of the log here; later shifts of the set lie beyond this end.
    o.shiftsEnd_ = log_->shifts.size();
    if (o.shiftsTaken_ == o.shiftsEnd_) {
        o.shiftLog_.reset();
        o.shiftsTaken_ = 0;
        o.shiftsEnd_ = SIZE_MAX;
    }
}

void ShiftSet::translate(double dx, double dy) {
    // No member is touched here; each finds the new entry when it next settles.
    log_->shifts.push_back({dx, dy});
    if (physics_) physics_->markSetShifted(*this, dx, dy);
}

// ---- Display -----------------------------------------------------------------

Display::Display(double canvasWidth, double canvasHeight, int screenWidthPx, int screenHeightPx, std::string assetRoot)
    : root_(std::make_shared<Group>()),
      textures_(std::move(assetRoot)),
      fonts_(std::make_unique<Fonts>()),
      contentW_(canvasWidth),
      contentH_(canvasHeight),
      screenW_(screenWidthPx),
      screenH_(screenHeightPx) {
    // The root goes through no factory and is set up by hand. It is counted too, so liveObjects()
    // is 1 on an empty display.
    root_->display_ = this;
    root_->liveCount_ = liveCount_;
    ++*liveCount_;
    // Letterbox: the content fits the screen uniformly; the spare length on one
    // side shows as bands, which belong to the visible area.
    double scale = std::min(screenWidthPx / canvasWidth, screenHeightPx / canvasHeight);
    // A 300 by 200 canvas on a 1000 by 400 screen gets scale 2, so 500 units are visible across
    // and originX_ is -100, while originY_ is 0.
    double visW = screenWidthPx / scale, visH = screenHeightPx / scale;
    originX_ = -(visW - canvasWidth) / 2;
    originY_ = -(visH - canvasHeight) / 2;
}

// Defined here because the header only declares Fonts, and unique_ptr needs the full type to
// delete it.
Display::~Display() = default;

void Display::adopt(const Obj& o, Group* parent) {
    o->display_ = this;
    o->liveCount_ = liveCount_;
    ++*liveCount_;
    // Copied at creation: objects made before setPhysics keep the pointer the display had then.
    o->physics_ = physics_;
    o->anchorX = defaultAnchorX;
    o->anchorY = defaultAnchorY;
    (parent ? parent : root_.get())->insert(o);
}

GroupPtr Display::makeGroup(Group* parent) {
    auto g = std::make_shared<Group>();
    adopt(g, parent);
    return g;
}

Obj Display::makeRect(double x, double y, double w, double h, Group* parent) {
    auto r = std::make_shared<DisplayObject>(DisplayObject::Kind::Rect);
    // Written directly, as a new object has neither a body to tell nor shifts to take.
    r->x_ = x;
    r->y_ = y;
    r->width = w;
    r->height = h;
    adopt(r, parent);
    return r;
}

Obj Display::makeImage(const std::string& path, double x, double y, Group* parent, double w, double h) {
    std::string error;
    auto tex = textures_.get(path, error);
    if (!tex) {
        std::cout << "could not load image " << path << ": " << error << std::endl;
        return nullptr;
    }
    Obj img = makeImage(std::move(tex), x, y, parent);
    // Width and height are overridden separately, so w 100 with h 0 keeps the natural height and
    // may stretch the image.
    if (w > 0) img->width = w;
    if (h > 0) img->height = h;
    return img;
}

Obj Display::makeImage(std::shared_ptr<Texture> texture, double x, double y, Group* parent) {
    auto img = std::make_shared<DisplayObject>(DisplayObject::Kind::Image);
    // The texture must not be null, and its size is read before the pointer is moved away below.
    img->width = texture->width;
    img->height = texture->height;
    img->texture = std::move(texture);
    img->x_ = x;
    img->y_ = y;
    adopt(img, parent);
    return img;
}

namespace {
void collectHits(const Obj& o, double cx, double cy, std::vector<Obj>& out) {
    // A hidden or fully transparent group drops its whole branch, so parents need no second look
    // further down.
    if (!o->visible || o->alpha <= 0 || o->isRemoved()) return;
    if (o->kind() == DisplayObject::Kind::Group) {
        auto* g = static_cast<Group*>(o.get());
        auto kids = g->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(*it, cx, cy, out);
        return;
    }
    // An object without listeners is passed over and does not block those beneath it.
    if (o->hasInputListeners() && o->hitTest(cx, cy)) out.push_back(o);
}
}  // namespace

void Display::hitList(double cx, double cy, std::vector<Obj>& out) {
    out.clear();
    // The result runs from top-most down and holds shared pointers, so an entry stays valid if
    // handling an earlier one destroys it.
    collectHits(root_, cx, cy, out);
}

}  // namespace plat
