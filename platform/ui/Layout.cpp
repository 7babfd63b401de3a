/*
 * Turns XML layout text compiled into the program into view trees. document() parses each named
 * resource on first use and caches it behind a mutex. instantiate() finds a scene element by id,
 * and Builder walks it depth-first: one widget per element kind, common attributes applied to
 * each, and outlet names and action names recorded into a SceneInstance.
 * LayoutViewController::loadView then builds its scene, runs bind() so the subclass can take
 * outlets and register handlers, and finally connects every recorded action to a registered
 * handler.
 */
#include "platform/ui/Layout.hpp"

#include <pugixml.hpp>

#include <mutex>

#include "platform/ui/TableView.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

const std::map<std::string, std::string>& embeddedLayouts();

namespace {

// Parsed once per process; the documents are only read afterwards.
const pugi::xml_document& document(const std::string& layout) {
  // The returned reference stays valid after the lock is released because cache entries are never
  // removed and each document sits behind its own unique_ptr.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<pugi::xml_document>> parsed;
  std::lock_guard lock(mutex);
  auto found = parsed.find(layout);
  if (found != parsed.end()) return *found->second;
  const auto& sources = embeddedLayouts();
  auto source = sources.find(layout);
  // An unknown name throws before anything is cached, so every later request for it throws again.
  if (source == sources.end()) throw LayoutError("no layout resource " + layout);
  auto doc = std::make_unique<pugi::xml_document>();
  auto result = doc->load_string(source->second.c_str());
  // A document that fails to parse is not cached either; each call parses it again and throws the
  // same error.
  if (!result) throw LayoutError("layout " + layout + " is not well-formed: " + result.description());
  return *parsed.emplace(layout, std::move(doc)).first->second;
}

// An unrecognised or absent name falls back to left alignment.
TextAlignment alignment(const char* name) {
  std::string_view text(name);
  if (text == "center") return TextAlignment::center;
  if (text == "right") return TextAlignment::right;
  return TextAlignment::left;
}

// An unrecognised or absent style falls back to plain.
ButtonStyle buttonStyle(std::string_view name) {
  if (name == "icon") return ButtonStyle::icon;
  if (name == "flat") return ButtonStyle::flat;
  if (name == "fab") return ButtonStyle::fab;
  return ButtonStyle::plain;
}

// Holds a reference to the SceneInstance it fills, so that instance must outlive every build()
// call.
class Builder {
 public:
  Builder(Ui& ui, std::string prefix, SceneInstance& scene) : ui_(ui), prefix_(std::move(prefix)), scene_(scene) {}

  std::shared_ptr<View> build(const pugi::xml_node& element, const std::string& path) {
    const std::string outletName = element.attribute("outlet").as_string();
    // An outlet name replaces the positional path in the id, but children still extend the
    // positional path. With prefix "Login", the third element under the root gets "Login/view.2",
    // while an element with outlet="submit" gets "Login/submit" wherever it sits.
    const std::string id = prefix_ + "/" + (outletName.empty() ? path : outletName);
    std::shared_ptr<View> view = make(element, id);
    applyCommon(element, *view);
    // emplace keeps the first view for an outlet name; a later element with the same name is built
    // but is not reachable as an outlet.
    if (!outletName.empty()) scene_.outlets.emplace(outletName, view);
    if (auto action = element.attribute("action")) scene_.actions.emplace_back(view, action.as_string());

    size_t index = 0;
    for (const auto& child : element.children()) {
      // index advances only for element children, so other nodes between elements do not shift the
      // paths of their siblings.
      if (child.type() != pugi::node_element) continue;
      view->addSubview(build(child, path + "." + std::to_string(index++)));
    }
    return view;
  }

 private:
  std::shared_ptr<View> make(const pugi::xml_node& element, const std::string& id) {
    const std::string_view kind = element.name();
    if (kind == "label") {
      auto label = makeView<Label>(ui_, id);
      if (auto text = element.attribute("text")) label->setText(text.as_string());
      if (auto lines = element.attribute("lines")) label->setNumberOfLines(lines.as_int());
      if (auto align = element.attribute("align")) label->setTextAlignment(alignment(align.as_string()));
      // A font without a size attribute gets size 17.
      if (auto font = element.attribute("font")) label->setFont({font.as_string(), element.attribute("size").as_double(17)});
      return label;
    }
    if (kind == "button") {
      auto button = makeView<Button>(ui_, id, buttonStyle(element.attribute("style").as_string()));
      if (auto title = element.attribute("title")) button->setTitle(title.as_string());
      if (auto image = element.attribute("image")) button->setImage(image.as_string());
      if (auto font = element.attribute("font")) button->setFont({font.as_string(), element.attribute("size").as_double(17)});
      return button;
    }
    if (kind == "field") {
      auto field = makeView<TextField>(ui_, id);
      if (auto placeholder = element.attribute("placeholder")) field->setPlaceholder(placeholder.as_string());
      // keyboard="none" turns the system keyboard off and any other value turns it on; without the
      // attribute the field keeps its default.
      if (auto keyboard = element.attribute("keyboard")) field->setSystemKeyboard(std::string_view(keyboard.as_string()) != "none");
      return field;
    }
    if (kind == "stack") {
      // Only axis="h" gives a horizontal stack; any other value or no value gives a vertical one.
      auto stack = makeView<StackView>(ui_, id, std::string_view(element.attribute("axis").as_string()) == "h"
                                                    ? StackView::Axis::horizontal
                                                    : StackView::Axis::vertical);
      if (auto spacing = element.attribute("spacing")) stack->setSpacing(spacing.as_double());
      return stack;
    }
    if (kind == "scroll") return makeView<ScrollView>(ui_, id, std::string_view(element.attribute("axis").as_string()) == "h");
    if (kind == "image") {
      auto image = makeView<ImageView>(ui_, id);
      if (auto src = element.attribute("src")) image->setImage(src.as_string());
      return image;
    }
    if (kind == "activity") return makeView<ActivityIndicator>(ui_, id, element.attribute("large").as_bool());
    if (kind == "latex") {
      auto latex = makeView<LatexLabel>(ui_, id);
      if (auto text = element.attribute("latex")) latex->setLatex(text.as_string());
      if (auto size = element.attribute("size")) latex->setFontSize(size.as_double());
      // Only a true value is applied; false or absent leaves the label's default.
      if (element.attribute("scrollable").as_bool()) latex->setScrollable(true);
      return latex;
    }
    if (kind == "table") return makeView<TableView>(ui_, id);
    if (kind == "view") return makeView<View>(ui_, id);
    // One unknown element aborts the whole scene, because the exception leaves instantiate().
    throw LayoutError("unknown element <" + std::string(kind) + "> in " + prefix_);
  }

  void applyCommon(const pugi::xml_node& element, View& view) {
    if (auto cls = element.attribute("cls")) view.setStyleClass(cls.as_string());
    if (auto tag = element.attribute("tag")) view.setTag(tag.as_int());
    if (auto a11y = element.attribute("a11y")) view.setAccessibilityIdentifier(a11y.as_string());
    if (auto label = element.attribute("label")) view.setAccessibilityLabel(label.as_string());
    if (auto hidden = element.attribute("hidden")) view.setHidden(hidden.as_bool());
    if (auto alpha = element.attribute("alpha")) view.setAlpha(alpha.as_double());
  }

  Ui& ui_;
  std::string prefix_;
  SceneInstance& scene_;
};

}  // namespace

SceneInstance Layouts::instantiate(Ui& ui, const std::string& layout, const std::string& identifier,
                                   const std::string& idPrefix) {
  const auto& doc = document(layout);
  const auto scene = doc.child("layout").find_child_by_attribute("scene", "id", identifier.c_str());
  if (!scene) throw LayoutError("layout " + layout + " has no scene " + identifier);
  // Only the scene's first child becomes the root; any later siblings are not built.
  const auto rootElement = scene.first_child();
  if (!rootElement || rootElement.type() != pugi::node_element) throw LayoutError("scene " + identifier + " is empty");

  SceneInstance instance;
  instance.controllerClass = scene.attribute("class").as_string();
  // The root's positional path is "view", so unnamed views get ids such as "<prefix>/view.0.1".
  instance.root = Builder(ui, idPrefix, instance).build(rootElement, "view");
  return instance;
}

// Reads the controller class without building any views, though it still parses and caches the
// layout if needed.
std::string Layouts::sceneClass(const std::string& layout, const std::string& identifier) {
  const auto scene = document(layout).child("layout").find_child_by_attribute("scene", "id", identifier.c_str());
  if (!scene) throw LayoutError("layout " + layout + " has no scene " + identifier);
  return scene.attribute("class").as_string();
}

// Parses every embedded layout; one that is not well-formed throws and ends the listing.
std::vector<std::pair<std::string, std::string>> Layouts::allScenes() {
  std::vector<std::pair<std::string, std::string>> scenes;
  for (const auto& [layout, text] : embeddedLayouts()) {
    for (const auto& scene : document(layout).child("layout").children("scene")) {
      scenes.emplace_back(layout, scene.attribute("id").as_string());
    }
  }
  return scenes;
}

std::shared_ptr<View> LayoutViewController::loadView() {
  // The scene must exist before bind(), because outlet() looks names up in scene_.outlets; bind()
  // must run before the loop below so that handlers registered there are found.
  scene_ = Layouts::instantiate(ui(), layout_, identifier_, name());
  bind();
  for (auto& [control, actionName] : scene_.actions) {
    auto handler = actions_.find(actionName);
    if (handler == actions_.end()) throw LayoutError(identifier_ + " offers no action " + actionName);
    // The closure is stored on the control itself, so it holds the control weakly to avoid a
    // control that keeps itself alive. The handler is copied in, so later changes to actions_ do
    // not reach controls that are already wired.
    std::weak_ptr<View> sender = control;
    auto run = [sender, handler = handler->second] {
      if (auto touched = sender.lock()) handler(*touched);
    };
    // Buttons take the handler as their action; every other view kind gets it as a tap handler.
    if (auto button = std::dynamic_pointer_cast<Button>(control)) button->setAction(run);
    else control->setOnTap(run);
  }
  return scene_.root;
}

void LayoutViewController::action(const std::string& name, std::function<void(View&)> handler) {
  // Registering a name again replaces the earlier handler.
  actions_[name] = std::move(handler);
}

void LayoutViewController::action(const std::string& name, std::function<void()> handler) {
  actions_[name] = [handler = std::move(handler)](View&) { handler(); };
}

}  // namespace acm
