#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/PropertyList.hpp"

namespace acm {

// One entry of the history: the typed texts of a, b and c, the quadratic as
// one polished LaTeX line, and the calculator that produced it. Two entries
// are the same entry when their lines are equal. The solution itself is
// computed again on reopening, never stored.
struct Calculation {
  std::string _latexString;
  std::map<std::string, std::string> inputParameters;  // "a", "b", "c"; empty fields have no entry
  PropertyList::Array solutionSteps;                   // always empty in this app
  PropertyList::Dictionary setupParameter;              // {"appKey": "AC"}

  // The stored form; all four keys are always written.
  PropertyList::Dictionary asDictionary() const;
  // Reads a stored map; missing or mistyped entries fall back to empty values,
  // so a stored map never makes the read fail.
  static Calculation fromDictionary(const PropertyList::Dictionary& dictionary);

  // The record of typed texts after a successful calculation; nothing when
  // the texts do not read as numbers.
  static std::optional<Calculation> fromTexts(const std::string& aText, const std::string& bText,
                                              const std::string& cText);
  // The example that every start adds to the history unless it is there.
  static Calculation exampleCalculation();

  bool operator==(const Calculation&) const = default;
};

}  // namespace acm
