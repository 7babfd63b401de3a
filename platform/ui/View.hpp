#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Color.hpp"

namespace acm {

class Ui;

struct Rect {
  double x = 0, y = 0, width = 0;
  std::optional<double> height;  // absent: as tall as the content
  bool operator==(const Rect&) const = default;
};

struct Shadow {
  Color color;
  double opacity = 0;
  double offsetX = 0, offsetY = 0;
  double radius = 0;
  bool operator==(const Shadow&) const = default;
};

// What became of an event a widget was given.
enum class EventOutcome { handled, malformed };

// A retained widget. Its properties live in a small bag of JSON values with
// a dirty mark each, so that one writer serves every kind for both the full
// node and the patch. Setters must run on the instance's main queue.
class View : public std::enable_shared_from_this<View> {
 public:
  // `kind` must be a string literal: views keep a view of it.
  View(Ui& ui, std::string id, std::string_view kind = "view");
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Ui& ui() const { return ui_; }
  const std::string& id() const { return id_; }
  std::string_view kind() const { return kind_; }

  // The tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void removeFromSuperview();
  void removeAllSubviews();
  // This view or the first descendant, depth first, with the tag.
  View* viewWithTag(int tag);
  // Whether the view hangs in a tree the browser has.
  bool isSent() const { return sent_; }

  // Properties every view has.
  int tag() const;
  void setTag(int tag);
  bool isHidden() const;
  void setHidden(bool hidden);
  double alpha() const;
  void setAlpha(double alpha);
  std::optional<Color> backgroundColor() const;
  void setBackgroundColor(std::optional<Color> color);
  double cornerRadius() const;
  void setCornerRadius(double radius);
  bool clipsToBounds() const;
  void setClipsToBounds(bool clips);
  std::optional<Shadow> shadow() const;
  void setShadow(std::optional<Shadow> shadow);
  std::optional<Rect> frame() const;
  void setFrame(std::optional<Rect> frame);
  void setStyleClass(std::string classes);
  std::string styleClass() const;
  void setAccessibilityIdentifier(std::string identifier);
  void setAccessibilityLabel(std::string label);
  bool isEnabled() const;
  void setEnabled(bool enabled);
  void setSlot(std::string slot);

  // A plain view that reports taps.
  void setOnTap(std::function<void()> action);

  // Runs an event the browser reported for this widget.
  virtual EventOutcome handleEvent(std::string_view event, const nlohmann::json& body);

  // The whole node: {id, k, p, c}. Marks the subtree as sent.
  nlohmann::json node();
  // Dirty properties since the last write, cleared by the call.
  nlohmann::json takeDirtyProperties();
  bool hasDirtyProperties() const { return dirtyCount_ > 0; }
  bool childrenChanged() const { return childrenDirty_; }
  // The children for a `children` op: refs for children the browser has,
  // full nodes for the rest.
  nlohmann::json takeChildrenOp();

  // Reads a property; null when it was never set.
  const nlohmann::json& property(std::string_view key) const;

  // Called when the browser's copy of the view goes away.
  virtual void markUnsent();

 protected:
  // Stores a property; marks it dirty when it changed. Keys are string
  // literals: a page holds thousands of properties, so they are not copied.
  void setProperty(std::string_view key, nlohmann::json value);
  // Stores a value the browser already shows (a caret it moved), so nothing
  // is sent back.
  void setPropertyQuietly(std::string_view key, nlohmann::json value);
  // A colour property; nothing when it was never set or is null.
  std::optional<Color> colorProperty(std::string_view key) const;
  template <typename T>
  T propertyOr(std::string_view key, T fallback) const {
    const auto& value = property(key);
    return value.is_null() ? fallback : value.get<T>();
  }
  // Extra children written into the node that are not subviews (table cells).
  virtual void writeExtraChildren(nlohmann::json&) {}
  virtual void didMarkSent() {}
  // Hangs a view under this one without making it a subview (table cells),
  // and takes it away again.
  void attachDetached(View& view);
  void releaseDetached(View& view);

 private:
  void childrenChangedNow();
  void detachChild(View& child);

  Ui& ui_;
  std::string id_;
  std::string_view kind_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  struct Property {
    std::string_view key;
    nlohmann::json value;
    bool dirty;
  };
  std::vector<Property> properties_;
  size_t dirtyCount_ = 0;
  bool childrenDirty_ = false;
  bool sent_ = false;
  std::function<void()> onTap_;
};

// Makes a widget registered with its instance's UI under a unique id.
template <typename T, typename... Args>
std::shared_ptr<T> makeView(Ui& ui, std::string id, Args&&... args) {
  return std::make_shared<T>(ui, std::move(id), std::forward<Args>(args)...);
}

nlohmann::json toJson(const Color& color);
nlohmann::json toJson(const std::optional<Color>& color);

}  // namespace acm
