#pragma once

#include <optional>
#include <string>
#include <vector>

namespace acm {

// A named quantity of a formula collection, as the parser's variables mode
// shows it: "v" with LaTeX "v" and unit "m/s".
struct FormulaSymbol {
  std::string category;
  std::string subcategory;
  std::string topic;
  std::string key;
  std::string latex;
  std::string name;
  std::string unit;
};

// The formula collections behind the parser's variables mode. This app types
// plain coefficients and never uses them, so its catalogue is empty.
class FormulaCatalogue {
 public:
  virtual ~FormulaCatalogue() = default;
  // Symbols with the given subcategory, topic and key, loading the topic on
  // demand.
  virtual std::vector<FormulaSymbol> symbols(const std::string& subcategory, const std::string& topic,
                                             const std::string& key) const = 0;
  virtual std::string unitLatex(const std::string& unitKey) const = 0;

  static const FormulaCatalogue& empty();
};

}  // namespace acm
