/*
 * Declares the widget views of the UI layer, each built on View with a kind string ("label",
 * "field", "latex" and so on) and keeping most of its state as named properties through
 * setProperty and propertyOr. Setters write a property and getters read it back with a default for
 * when it was never set. A few widgets keep state in C++ as well: Button holds its tap action,
 * TextField a delegate pointer, LatexLabel a size callback and the last reported size, and
 * WindowView its width and height. Browser events reach a widget through its handleEvent override.
 * Font, TextRun, TextSelection and EdgeInsets are plain values, and most of them compare with
 * defaulted equality.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.hpp"

namespace acm {

// A font is a family name and a point size; toJson turns it into the value of a view's "font"
// property.
struct Font {
  std::string family;  // a named font such as "Avenir-Heavy"
  // Point size used when none is given.
  double size = 17;
  bool operator==(const Font&) const = default;
};
nlohmann::json toJson(const Font& font);

enum class TextAlignment { left, center, right };

// A run of attributed text.
struct TextRun {
  std::string text;
  // An unset color is serialized as an empty optional; the label decides how to treat it.
  std::optional<Color> color;
  bool bold = false;
};

class Label : public View {
 public:
  Label(Ui& ui, std::string id) : View(ui, std::move(id), "label") {}
  // Reads the "text" property and gives an empty string while it is unset.
  std::string text() const { return propertyOr("text", std::string()); }
  void setText(std::string text);
  void setAttributedText(const std::vector<TextRun>& runs);
  void setFont(const Font& font) { setProperty("font", toJson(font)); }
  void setTextColor(std::optional<Color> color) { setProperty("color", toJson(color)); }
  void setTextAlignment(TextAlignment alignment);
  void setNumberOfLines(int lines) { setProperty("lines", lines); }
};

enum class ButtonStyle { plain, icon, flat, fab };

class Button : public View {
 public:
  // The style is given once at construction and kept in style_; no setter changes it later.
  Button(Ui& ui, std::string id, ButtonStyle style = ButtonStyle::plain);
  std::string title() const { return propertyOr("title", std::string()); }
  void setTitle(std::string title) { setProperty("title", std::move(title)); }
  void setTitleColor(std::optional<Color> color) { setProperty("titleColor", toJson(color)); }
  void setImage(std::string iconName) { setProperty("image", std::move(iconName)); }
  void setTintColor(std::optional<Color> color) { setProperty("tint", toJson(color)); }
  void setFont(const Font& font) { setProperty("font", toJson(font)); }
  ButtonStyle style() const { return style_; }
  // The touch-up-inside action.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // Receives a browser event by name together with its JSON body and reports an EventOutcome.
  EventOutcome handleEvent(std::string_view event, const nlohmann::json& body) override;

 private:
  ButtonStyle style_;
  // Stays empty until setAction is called.
  std::function<void()> action_;
};

// Text positions count Unicode code points, as the browser reports them.
struct TextSelection {
  // Half-open range [start, end); start == end is a bare caret, as CalculateViewController's
  // delete and keypad handlers assume.
  size_t start = 0;
  size_t end = 0;
  bool operator==(const TextSelection&) const = default;
};

class TextField : public View {
 public:
  // Every hook has a default body, so a delegate overrides only the ones it needs, and edits pass
  // unless shouldChangeCharacters is overridden.
  struct Delegate {
    virtual ~Delegate() = default;
    // Asked before the person's edit replaces [start, end) by text; the
    // field applies it only when this answers true.
    virtual bool shouldChangeCharacters(TextField&, TextSelection range, const std::string& replacement) {
      (void)range, (void)replacement;
      return true;
    }
    virtual void didBeginEditing(TextField&) {}
    virtual void didEndEditing(TextField&) {}
    virtual void didChangeSelection(TextField&) {}
    // After the person's edit changed the text.
    virtual void didChangeText(TextField&) {}
  };

  TextField(Ui& ui, std::string id) : View(ui, std::move(id), "field") {}
  std::string text() const { return propertyOr("text", std::string()); }
  void setText(std::string text);
  void setPlaceholder(std::string placeholder) { setProperty("placeholder", std::move(placeholder)); }
  TextSelection selection() const;
  void setSelection(TextSelection selection);
  void setHighlightColor(std::optional<Color> color) { setProperty("highlight", toJson(color)); }
  std::optional<Color> highlightColor() const;
  // A replaced input view means the phone keyboard never opens.
  void setSystemKeyboard(bool shown) { setProperty("keyboard", shown ? "system" : "none"); }
  // False until the "focused" property has been set.
  bool isFocused() const { return propertyOr("focused", false); }
  void setFocused(bool focused) { setProperty("focused", focused); }
  // Stores a raw pointer that the field never deletes, so the delegate must outlive the field or
  // be replaced first.
  void setDelegate(Delegate* delegate) { delegate_ = delegate; }

  EventOutcome handleEvent(std::string_view event, const nlohmann::json& body) override;

 private:
  // Null means that no delegate hooks are called.
  Delegate* delegate_ = nullptr;
};

class StackView : public View {
 public:
  enum class Axis { horizontal, vertical };
  // Stacks default to vertical.
  StackView(Ui& ui, std::string id, Axis axis = Axis::vertical);
  void setSpacing(double spacing) { setProperty("spacing", spacing); }
};

class ScrollView : public View {
 public:
  ScrollView(Ui& ui, std::string id, bool horizontal = false);
};

class ImageView : public View {
 public:
  ImageView(Ui& ui, std::string id) : View(ui, std::move(id), "image") {}
  void setImage(std::string assetName) { setProperty("src", std::move(assetName)); }
  void setTintColor(std::optional<Color> color) { setProperty("tint", toJson(color)); }
};

class ActivityIndicator : public View {
 public:
  ActivityIndicator(Ui& ui, std::string id, bool large = false);
  void setColor(std::optional<Color> color) { setProperty("color", toJson(color)); }
  void startAnimating() { setProperty("animating", true); }
  void stopAnimating() { setProperty("animating", false); }
  // False until startAnimating has set the property.
  bool isAnimating() const { return propertyOr("animating", false); }
};

struct EdgeInsets {
  // Aggregate order is top, left, bottom, right, so {0, 50, 20, 80} means left 50, bottom 20 and
  // right 80.
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// A label that typesets LaTeX in the browser.
class LatexLabel : public View {
 public:
  LatexLabel(Ui& ui, std::string id) : View(ui, std::move(id), "latex") {}
  std::string latex() const { return propertyOr("latex", std::string()); }
  void setLatex(std::string latex) { setProperty("latex", std::move(latex)); }
  void setTextColor(std::optional<Color> color) { setProperty("color", toJson(color)); }
  void setContentInsets(EdgeInsets insets);
  void setFontSize(double size) { setProperty("size", size); }
  void setScrollable(bool scrollable) { setProperty("scrollable", scrollable); }
  void setTextAlignment(TextAlignment alignment);
  // Asks the browser to report the typeset size; `onSize` gets it.
  void setOnTypesetSize(std::function<void(double width, double height)> onSize);
  // Empty until the browser has reported a typeset size.
  std::optional<std::pair<double, double>> typesetSize() const { return typesetSize_; }

  EventOutcome handleEvent(std::string_view event, const nlohmann::json& body) override;

 private:
  std::function<void(double, double)> onSize_;
  // Last size the browser reported; it stays empty until the first report.
  std::optional<std::pair<double, double>> typesetSize_;
};

// The root of an instance's tree: the page.
class WindowView : public View {
 public:
  WindowView(Ui& ui, std::string id) : View(ui, std::move(id), "window") {}
  void setDark(bool dark) { setProperty("dark", dark); }
  bool isDark() const { return propertyOr("dark", false); }
  // Width and height are C++ fields and not properties, and they read 390 by 844 until setSize is
  // called.
  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double width, double height) { width_ = width, height_ = height; }

 private:
  double width_ = 390;
  double height_ = 844;
};

// One alert button: its title, a style of normal, cancel or destructive, and the handler to run.
struct AlertAction {
  enum class Style { normal, cancel, destructive };
  std::string title;
  Style style = Style::normal;
  std::function<void()> handler;
};

// The body of a presented alert: title, message and its action buttons.
class AlertView : public View {
 public:
  AlertView(Ui& ui, std::string id) : View(ui, std::move(id), "alert") {}
  void setTitle(std::string title) { setProperty("title", std::move(title)); }
  void setMessage(std::string message) { setProperty("message", std::move(message)); }
};

}  // namespace acm
