#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/View.hpp"
#include "platform/ui/ViewController.hpp"

namespace acm {

// A layout resource that lacks a scene, or a scene that lacks what its
// controller binds: a packaging error that must stop the app at once.
struct LayoutError : std::logic_error {
  using std::logic_error::logic_error;
};

// One instantiated scene of a layout resource: the view tree with its
// outlets (views named for the controller) and action connections.
struct SceneInstance {
  std::string controllerClass;
  std::shared_ptr<View> root;
  std::map<std::string, std::shared_ptr<View>> outlets;
  std::vector<std::pair<std::shared_ptr<View>, std::string>> actions;  // control, action name
};

// Layout resources: XML files in resources/layouts, one per storyboard or
// interface file, compiled into the program.
class Layouts {
 public:
  // Builds the scene `identifier` of the layout `layout`; view ids start with
  // `idPrefix`. Throws LayoutError when there is no such scene.
  static SceneInstance instantiate(Ui& ui, const std::string& layout, const std::string& identifier,
                                   const std::string& idPrefix);
  // The controller class a scene names.
  static std::string sceneClass(const std::string& layout, const std::string& identifier);
  // Every (layout, scene identifier) pair there is.
  static std::vector<std::pair<std::string, std::string>> allScenes();
};

// A screen whose view comes from a layout scene. Subclasses name their
// outlets and actions in bind(); a name the scene does not have, or an
// action in the scene that the controller does not offer, is a LayoutError
// when the view loads.
class LayoutViewController : public ViewController {
 public:
  LayoutViewController(Ui& ui, std::string name, std::string layout, std::string identifier)
      : ViewController(ui, std::move(name)), layout_(std::move(layout)), identifier_(std::move(identifier)) {}

 protected:
  std::shared_ptr<View> loadView() override;
  virtual void bind() {}

  template <typename T>
  void outlet(const std::string& name, std::shared_ptr<T>& target) {
    auto found = scene_.outlets.find(name);
    if (found == scene_.outlets.end()) throw LayoutError(identifier_ + " has no outlet " + name);
    target = std::dynamic_pointer_cast<T>(found->second);
    if (!target) throw LayoutError(identifier_ + ": outlet " + name + " is of another kind");
  }
  // An action with its sender, the control that was touched.
  void action(const std::string& name, std::function<void(View& sender)> handler);
  void action(const std::string& name, std::function<void()> handler);

 private:
  std::string layout_, identifier_;
  SceneInstance scene_;
  std::map<std::string, std::function<void(View&)>> actions_;
};

}  // namespace acm
