/*
 * Concrete widgets built on View's property bag. Constructors and setters turn their arguments
 * into JSON properties with literal keys, and handleEvent overrides turn browser events back into
 * state and callbacks, falling back to View's handling for events they don't know. Text fields
 * keep text and selection in code points, apply edits through an optional delegate that can refuse
 * them, and store selection and focus quietly because the browser already shows them. A malformed
 * event body is reported as malformed and changes no state.
 */
#include "platform/ui/Widgets.hpp"

#include <algorithm>

#include "platform/ui/Utf8.hpp"

namespace acm {
namespace {

const char* alignmentName(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::left: return "left";
    case TextAlignment::center: return "center";
    case TextAlignment::right: return "right";
  }
  return "left";
}

const char* styleName(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::plain: return "plain";
    case ButtonStyle::icon: return "icon";
    case ButtonStyle::flat: return "flat";
    case ButtonStyle::fab: return "fab";
  }
  return "plain";
}

// A non-negative integer field of an event, or nothing.
std::optional<size_t> indexField(const nlohmann::json& body, const char* key) {
  auto found = body.find(key);
  // Missing, non-integer and negative values such as -1 or 2.5 give nothing; the sign is checked
  // before the unsigned read.
  if (found == body.end() || !found->is_number_integer() || found->get<long long>() < 0) return std::nullopt;
  return found->get<size_t>();
}

}  // namespace

nlohmann::json toJson(const Font& font) { return nlohmann::json::array({font.family, font.size}); }

void Label::setText(std::string text) {
  // Runs are cleared so plain text replaces attributed text.
  setProperty("runs", nullptr);
  setProperty("text", std::move(text));
}

void Label::setAttributedText(const std::vector<TextRun>& runs) {
  nlohmann::json list = nlohmann::json::array();
  std::string plain;
  for (const auto& run : runs) {
    nlohmann::json item = {{"text", run.text}};
    if (run.color) item["color"] = toJson(*run.color);
    if (run.bold) item["bold"] = true;
    list.push_back(std::move(item));
    // The joined plain text is kept as "text", so readers of text() see the same characters as the
    // runs.
    plain += run.text;
  }
  setProperty("text", std::move(plain));
  setProperty("runs", std::move(list));
}

void Label::setTextAlignment(TextAlignment alignment) { setProperty("align", alignmentName(alignment)); }

Button::Button(Ui& ui, std::string id, ButtonStyle style) : View(ui, std::move(id), "button"), style_(style) {
  setProperty("style", styleName(style));
}

EventOutcome Button::handleEvent(std::string_view event, const nlohmann::json& body) {
  // Otherwise View's handling runs, which can still fire an action set with setOnTap.
  if (event == "tap" && action_ && isEnabled() && !isHidden()) {
    auto keepAlive = shared_from_this();
    auto action = action_;
    action();
    return EventOutcome::handled;
  }
  return View::handleEvent(event, body);
}

void TextField::setText(std::string text) {
  // The length is taken before the move. With a new text of 5 code points, selection {3,8} becomes
  // {3,5} and {7,8} becomes {5,5}.
  const size_t length = utf8Length(text);
  setProperty("text", std::move(text));
  auto current = selection();
  if (current.end > length) setSelection({std::min(current.start, length), length});
}

TextSelection TextField::selection() const {
  const auto& value = property("sel");
  if (!value.is_array() || value.size() != 2) return {};
  // Indices count code points; any other shape reads as an empty selection.
  return {value[0].get<size_t>(), value[1].get<size_t>()};
}

void TextField::setSelection(TextSelection selection) {
  setProperty("sel", nlohmann::json::array({selection.start, selection.end}));
}

std::optional<Color> TextField::highlightColor() const { return colorProperty("highlight"); }

EventOutcome TextField::handleEvent(std::string_view event, const nlohmann::json& body) {
  // Delegate callbacks may release the field.
  auto keepAlive = shared_from_this();
  const size_t length = utf8Length(text());
  if (event == "edit") {
    auto start = indexField(body, "start"), end = indexField(body, "end");
    auto replacement = body.find("text");
    if (!start || !end || *start > *end || replacement == body.end() || !replacement->is_string()) {
      return EventOutcome::malformed;
    }
    // Ends clamp to the length: an edit from 2 to 99 on a five-code-point text replaces 2 to 5.
    const TextSelection range{std::min(*start, length), std::min(*end, length)};
    const std::string inserted = replacement->get<std::string>();
    // A refused edit still counts as handled and leaves text and selection unchanged.
    if (delegate_ && !delegate_->shouldChangeCharacters(*this, range, inserted)) return EventOutcome::handled;
    std::string current = text();
    // The stored text is UTF-8, so indices become byte offsets: in "héllo", code point 2 starts at
    // byte 3.
    const size_t from = utf8Offset(current, range.start), to = utf8Offset(current, range.end);
    current.replace(from, to - from, inserted);
    setText(std::move(current));
    const size_t caret = range.start + utf8Length(inserted);
    // The caret goes after the inserted text: replacing {1,3} with "ab" leaves it at 3.
    setSelection({caret, caret});
    if (delegate_) delegate_->didChangeText(*this);
    return EventOutcome::handled;
  }
  if (event == "select") {
    auto selected = body.find("sel");
    if (selected == body.end() || !selected->is_array() || selected->size() != 2 ||
        !(*selected)[0].is_number_integer() || !(*selected)[1].is_number_integer()) {
      return EventOutcome::malformed;
    }
    const long long a = (*selected)[0].get<long long>(), b = (*selected)[1].get<long long>();
    // The start must not be negative or come after the end.
    if (a < 0 || b < a) return EventOutcome::malformed;
    const size_t start = std::min(static_cast<size_t>(a), length), end = std::min(static_cast<size_t>(b), length);
    setPropertyQuietly("sel", nlohmann::json::array({start, end}));
    if (delegate_) delegate_->didChangeSelection(*this);
    return EventOutcome::handled;
  }
  if (event == "focus" || event == "blur") {
    const bool focused = event == "focus";
    setPropertyQuietly("focused", focused);
    if (delegate_) {
      if (focused) delegate_->didBeginEditing(*this);
      else delegate_->didEndEditing(*this);
    }
    return EventOutcome::handled;
  }
  return View::handleEvent(event, body);
}

StackView::StackView(Ui& ui, std::string id, Axis axis) : View(ui, std::move(id), "stack") {
  setProperty("axis", axis == Axis::horizontal ? "h" : "v");
}

ScrollView::ScrollView(Ui& ui, std::string id, bool horizontal) : View(ui, std::move(id), "scroll") {
  setProperty("axis", horizontal ? "h" : "v");
}

ActivityIndicator::ActivityIndicator(Ui& ui, std::string id, bool large) : View(ui, std::move(id), "activity") {
  // Left unset when false; an absent property reads as null.
  if (large) setProperty("large", true);
}

void LatexLabel::setContentInsets(EdgeInsets insets) {
  setProperty("insets", {{"t", insets.top}, {"l", insets.left}, {"b", insets.bottom}, {"r", insets.right}});
}

void LatexLabel::setTextAlignment(TextAlignment alignment) { setProperty("align", alignmentName(alignment)); }

void LatexLabel::setOnTypesetSize(std::function<void(double, double)> onSize) {
  onSize_ = std::move(onSize);
  // Asks the browser to report "size" events.
  setProperty("report", static_cast<bool>(onSize_));
}

EventOutcome LatexLabel::handleEvent(std::string_view event, const nlohmann::json& body) {
  if (event != "size") return View::handleEvent(event, body);
  auto width = body.find("w"), height = body.find("h");
  if (width == body.end() || height == body.end() || !width->is_number() || !height->is_number()) {
    return EventOutcome::malformed;
  }
  // Stored even when no callback is set.
  typesetSize_ = std::pair{width->get<double>(), height->get<double>()};
  if (onSize_) onSize_(typesetSize_->first, typesetSize_->second);
  return EventOutcome::handled;
}

}  // namespace acm
