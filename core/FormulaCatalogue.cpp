/*
 * Provides the shared empty catalogue, a private subclass that finds no symbols and no unit LaTeX.
 */
#include "core/FormulaCatalogue.hpp"

namespace acm {
namespace {

class EmptyFormulaCatalogue final : public FormulaCatalogue {
 public:
  std::vector<FormulaSymbol> symbols(const std::string&, const std::string&, const std::string&) const override {
    return {};
  }
  std::string unitLatex(const std::string&) const override { return {}; }
};

}  // namespace

const FormulaCatalogue& FormulaCatalogue::empty() {
  // A function-local static, so every caller gets the same instance.
  static const EmptyFormulaCatalogue catalogue;
  return catalogue;
}

}  // namespace acm
