/*
 * Keeps each widget's state as a short list of JSON properties, each with its own dirty mark, and
 * a tree of shared-owned subviews that point back to their parent through raw pointers. Setters
 * record a change and add the view to the Ui's dirty set. node() writes the whole subtree and
 * clears every mark, while takeDirtyProperties and takeChildrenOp write only what changed, sending
 * children the browser already has as refs. A view registers under a unique id when built and
 * unregisters when destroyed. The sent flag tracks whether the browser holds a copy, and detaching
 * clears it across the subtree so a re-added view is written in full.
 */
#include "platform/ui/View.hpp"

#include <algorithm>
#include <cassert>

#include "platform/ui/Ui.hpp"

namespace acm {
namespace {
// property() returns a reference, so a missing key needs a null that outlives every caller.
const nlohmann::json kNull;
}

nlohmann::json toJson(const Color& color) { return color.css(); }

nlohmann::json toJson(const std::optional<Color>& color) { return color ? toJson(*color) : nlohmann::json(); }

// The id is made unique before registerView because the registry is keyed by a view of id_.
View::View(Ui& ui, std::string id, std::string_view kind) : ui_(ui), id_(ui.uniqueId(id)), kind_(kind) {
  ui_.registerView(*this);
}

View::~View() {
  // Children can outlive this view through other owners; clearing their back pointer stops a later
  // removeFromSuperview from reaching a destroyed parent.
  for (auto& child : subviews_) child->superview_ = nullptr;
  // Dropping out of the dirty set first means a flush never reaches a destroyed view.
  ui_.forgetDirty(*this);
  ui_.unregisterView(*this);
}

// ---- Tree ------------------------------------------------------------------

void View::childrenChangedNow() {
  // Any change to the child list flags the whole list, which takeChildrenOp then rewrites.
  ui_.assertOnQueue();
  childrenDirty_ = true;
  ui_.markDirty(*this);
}

void View::detachChild(View& child) {
  child.superview_ = nullptr;
  // A detached subtree no longer has a browser copy, so if it is added again it goes out as full
  // nodes, not refs.
  child.markUnsent();
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
  assert(view && view.get() != this);
  // Removal happens first, so the index counts positions after it. Moving a from [a,b,c] to index
  // 2 of the same parent gives [b,c,a], and a is marked unsent.
  view->removeFromSuperview();
  view->superview_ = this;
  // An index past the end appends, so index 10 on three children inserts at 3.
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), std::move(view));
  childrenChangedNow();
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // Keep this view alive while it leaves its parent's list.
  auto self = shared_from_this();
  auto& siblings = parent->subviews_;
  // A view hung with attachDetached is not in the list; for it only the detach step runs.
  auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == this; });
  if (found != siblings.end()) {
    siblings.erase(found);
    parent->childrenChangedNow();
  }
  parent->detachChild(*this);
}

void View::removeAllSubviews() {
  // The list is moved out first, so subviews_ is already empty while the children detach. Children
  // with no other owner are freed when `children` goes out of scope.
  auto children = std::move(subviews_);
  subviews_.clear();
  for (auto& child : children) detachChild(*child);
  childrenChangedNow();
}

// Sets the parent pointer without list membership, so node() skips the view; the subclass writes
// it through writeExtraChildren.
void View::attachDetached(View& view) { view.superview_ = this; }

void View::releaseDetached(View& view) { detachChild(view); }

View* View::viewWithTag(int wanted) {
  if (tag() == wanted) return this;
  for (auto& child : subviews_) {
    if (View* found = child->viewWithTag(wanted)) return found;
  }
  return nullptr;
}

void View::markUnsent() {
  // Recurses through subviews only; a detached-attached view is reached only by an override.
  sent_ = false;
  for (auto& child : subviews_) child->markUnsent();
}

// ---- Properties --------------------------------------------------------------

const nlohmann::json& View::property(std::string_view key) const {
  for (const auto& entry : properties_) {
    if (entry.key == key) return entry.value;
  }
  return kNull;
}

void View::setProperty(std::string_view key, nlohmann::json value) {
  ui_.assertOnQueue();
  for (auto& entry : properties_) {
    if (entry.key != key) continue;
    // Setting an equal value does nothing, so repeating a setter sends nothing.
    if (entry.value == value) return;
    entry.value = std::move(value);
    // dirtyCount_ counts entries, not changes: setting a key twice before a flush counts once.
    if (!entry.dirty) {
      entry.dirty = true;
      ++dirtyCount_;
    }
    ui_.markDirty(*this);
    return;
  }
  // Most views end with a handful of properties; growing one at a time
  // keeps a page's thousands of them from doubling their room.
  properties_.reserve(properties_.size() + (properties_.size() < 4 ? 2 : 4));
  properties_.push_back({key, std::move(value), true});
  ++dirtyCount_;
  ui_.markDirty(*this);
}

// Neither marks the view dirty nor checks the queue. It clears a pending mark so the browser's own
// value is not echoed back; a new key is stored clean.
void View::setPropertyQuietly(std::string_view key, nlohmann::json value) {
  for (auto& entry : properties_) {
    if (entry.key != key) continue;
    entry.value = std::move(value);
    if (entry.dirty) {
      entry.dirty = false;
      --dirtyCount_;
    }
    return;
  }
  properties_.push_back({key, std::move(value), false});
}

// The fallback applies only to an absent or null value; a value of another JSON type makes get
// throw.
int View::tag() const { return propertyOr("tag", 0); }
void View::setTag(int tag) { setProperty("tag", tag); }
bool View::isHidden() const { return propertyOr("hidden", false); }
void View::setHidden(bool hidden) { setProperty("hidden", hidden); }
double View::alpha() const { return propertyOr("alpha", 1.0); }
void View::setAlpha(double alpha) { setProperty("alpha", alpha); }
double View::cornerRadius() const { return propertyOr("radius", 0.0); }
void View::setCornerRadius(double radius) { setProperty("radius", radius); }
bool View::clipsToBounds() const { return propertyOr("clip", false); }
void View::setClipsToBounds(bool clips) { setProperty("clip", clips); }
void View::setStyleClass(std::string classes) { setProperty("cls", std::move(classes)); }
std::string View::styleClass() const { return propertyOr("cls", std::string()); }
void View::setAccessibilityIdentifier(std::string identifier) { setProperty("a11y", std::move(identifier)); }
void View::setAccessibilityLabel(std::string label) { setProperty("label", std::move(label)); }
bool View::isEnabled() const { return propertyOr("enabled", true); }
void View::setEnabled(bool enabled) { setProperty("enabled", enabled); }
void View::setSlot(std::string slot) { setProperty("slot", std::move(slot)); }

std::optional<Color> View::colorProperty(std::string_view key) const {
  const auto& value = property(key);
  // A non-string value, such as the null a cleared colour stores, reads as no colour.
  return value.is_string() ? Color::fromCss(value.get<std::string>()) : std::nullopt;
}

std::optional<Color> View::backgroundColor() const { return colorProperty("bg"); }

void View::setBackgroundColor(std::optional<Color> color) { setProperty("bg", toJson(color)); }

std::optional<Shadow> View::shadow() const {
  const auto& value = property("shadow");
  // Any other shape, including the null a cleared shadow stores, reads as no shadow.
  if (!value.is_array() || value.size() != 5) return std::nullopt;
  Shadow shadow;
  shadow.opacity = value[1].get<double>();
  shadow.offsetX = value[2].get<double>();
  shadow.offsetY = value[3].get<double>();
  shadow.radius = value[4].get<double>();
  return shadow;
}

void View::setShadow(std::optional<Shadow> shadow) {
  // Null is stored rather than the entry removed, so the clearing reaches the browser as a dirty
  // property.
  if (!shadow) return setProperty("shadow", nullptr);
  // An array, not an object: most views of a light page carry a shadow.
  setProperty("shadow", nlohmann::json::array(
                            {toJson(shadow->color), shadow->opacity, shadow->offsetX, shadow->offsetY, shadow->radius}));
}

std::optional<Rect> View::frame() const {
  const auto& value = property("frame");
  if (!value.is_object()) return std::nullopt;
  // Missing x, y or w read as 0; h is filled only when it is a number.
  Rect rect{value.value("x", 0.0), value.value("y", 0.0), value.value("w", 0.0), std::nullopt};
  if (value.contains("h") && value["h"].is_number()) rect.height = value["h"].get<double>();
  return rect;
}

void View::setFrame(std::optional<Rect> frame) {
  if (!frame) return setProperty("frame", nullptr);
  setProperty("frame", {{"x", frame->x},
                        {"y", frame->y},
                        {"w", frame->width},
                        {"h", frame->height ? nlohmann::json(*frame->height) : nlohmann::json()}});
}

void View::setOnTap(std::function<void()> action) {
  onTap_ = std::move(action);
  // Turns false again when the action is cleared.
  setProperty("tappable", static_cast<bool>(onTap_));
}

EventOutcome View::handleEvent(std::string_view event, const nlohmann::json&) {
  // Taps on disabled or hidden views, and every other event, still count as handled.
  if (event == "tap" && onTap_ && isEnabled() && !isHidden()) {
    // The action may release this view (a screen replacing itself).
    auto keepAlive = shared_from_this();
    // Running a copy keeps the function alive if the action replaces onTap_.
    auto action = onTap_;
    action();
  }
  return EventOutcome::handled;
}

// ---- Writing -------------------------------------------------------------------

nlohmann::json View::node() {
  // A full node replaces any pending patch, so every mark in the subtree is cleared.
  nlohmann::json properties = nlohmann::json::object();
  for (auto& entry : properties_) {
    properties[std::string(entry.key)] = entry.value;
    entry.dirty = false;
  }
  dirtyCount_ = 0;
  childrenDirty_ = false;
  sent_ = true;

  nlohmann::json result = {{"id", id_}, {"k", kind_}, {"p", std::move(properties)}};
  nlohmann::json children = nlohmann::json::array();
  for (auto& child : subviews_) children.push_back(child->node());
  // Extra children come after subviews; "c" is left out when there are none.
  writeExtraChildren(children);
  if (!children.empty()) result["c"] = std::move(children);
  didMarkSent();
  return result;
}

nlohmann::json View::takeDirtyProperties() {
  nlohmann::json changed = nlohmann::json::object();
  for (auto& entry : properties_) {
    if (!entry.dirty) continue;
    changed[std::string(entry.key)] = entry.value;
    entry.dirty = false;
  }
  dirtyCount_ = 0;
  return changed;
}

nlohmann::json View::takeChildrenOp() {
  nlohmann::json children = nlohmann::json::array();
  for (auto& child : subviews_) {
    // Sent children go as refs and the rest as full nodes, which marks them sent: [a sent, b new]
    // gives [{"ref":"a"}, b's node]. The view's own dirty properties stay pending.
    if (child->isSent()) children.push_back({{"ref", child->id()}});
    else children.push_back(child->node());
  }
  writeExtraChildren(children);
  childrenDirty_ = false;
  return children;
}

}  // namespace acm
