#pragma once

#include <memory>
#include <string>

#include "core/NoluStringOutput.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

class AppContext;

// The row of one step: a title line above the typeset formula, which
// scrolls sideways when it is wider than the row.
class SolutionStepTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "solutionStepCell";

  // Builds the cell from its layout scene with the given id.
  SolutionStepTableViewCell(AppContext& app, const std::string& id);

  std::shared_ptr<StackView> stackView;
  std::shared_ptr<View> stepTitleLabelView;
  std::shared_ptr<ScrollView> scrollView;
  std::shared_ptr<LatexLabel> mathLabel;
  std::shared_ptr<Label> stepTitleLabel;

  void setStepTitle(const std::string& title);
  void setStepFormula(const SolutionStep& step);
  std::shared_ptr<View> root() const { return stackView; }
};

}  // namespace acm
