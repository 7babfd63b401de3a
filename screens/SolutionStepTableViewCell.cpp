/*
 * Builds one solution-step row from the solutionStepCell scene of the SolutionViewController
 * layout, takes its outlets as their expected types, and moves the formula label into a new
 * sideways scroll view appended to the stack. setStepTitle then hides the title line or shows it
 * in book or heavy type, and setStepFormula loads the polished LaTeX.
 */
#include "screens/SolutionStepTableViewCell.hpp"

#include "app/AppContext.hpp"
#include "core/TextTools.hpp"
#include "platform/ui/Layout.hpp"

namespace acm {

SolutionStepTableViewCell::SolutionStepTableViewCell(AppContext& app, const std::string& id) {
  SceneInstance scene = Layouts::instantiate(app.ui(), "SolutionViewController", kReuseIdentifier, id);
  // at throws for a missing outlet, and an outlet of another type than the target's element type
  // throws LayoutError.
  auto take = [&](const char* name, auto& target) {
    using T = typename std::remove_reference_t<decltype(target)>::element_type;
    target = std::dynamic_pointer_cast<T>(scene.outlets.at(name));
    if (!target) throw LayoutError(std::string("solutionStepCell: outlet ") + name + " is of another kind");
  };
  take("stackView", stackView);
  take("stepTitleLabelView", stepTitleLabelView);
  take("mathLabel", mathLabel);
  take("stepTitleLabel", stepTitleLabel);

  // The formula sits in a sideways scroll view of its own, so that a wide
  // formula scrolls while the row keeps its height.
  scrollView = makeView<ScrollView>(app.ui(), id + "/scrollView", true);
  scrollView->setStyleClass("step-formula-scroll");
  mathLabel->removeFromSuperview();
  scrollView->addSubview(mathLabel);
  stackView->addSubview(scrollView);
  mathLabel->setContentInsets({0, 50, 20, 80});
  mathLabel->setTextColor(app.colors().labelText());
}

void SolutionStepTableViewCell::setStepTitle(const std::string& title) {
  // A step without a title hides the title line and styles the stack as a continuation of the step
  // before it.
  if (title.empty()) {
    stepTitleLabelView->setHidden(true);
    stackView->setStyleClass("step-cell continuation");
    return;
  }
  stepTitleLabelView->setHidden(false);
  stackView->setStyleClass("step-cell");
  const std::string marker = "#bold";
  // A title ending in "#bold" is shown in the heavy font with the marker removed, so "Step 1#bold"
  // shows as a bold "Step 1".
  if (title.ends_with(marker)) {
    stepTitleLabel->setFont({"Avenir-Heavy", 16});
    stepTitleLabel->setAttributedText({TextRun{replacingAll(title, marker, ""), std::nullopt, true}});
  } else {
    stepTitleLabel->setFont({"Avenir-Book", 16});
    stepTitleLabel->setText(title);
  }
}

void SolutionStepTableViewCell::setStepFormula(const SolutionStep& step) {
  // Setting an empty string first means the property always changes, even when the new LaTeX
  // equals the old.
  mathLabel->setLatex("");
  mathLabel->setLatex(NoluStringOutput::polishLatex(step.latexString));
}

}  // namespace acm
