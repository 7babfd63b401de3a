/*
 * Builds one solution step record from a title and its LaTeX text.
 */
#include "core/NoluStringOutput.hpp"

namespace acm {

SolutionStep makeStep(std::string title, std::string latexString) {
  return {{"title", std::move(title)}, {"latexString", std::move(latexString)}};
}

}  // namespace acm
