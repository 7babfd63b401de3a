/*
 * Converts a history entry between its struct form and the stored property-list dictionary, and
 * builds entries from typed texts or as a fixed example. asDictionary writes all four keys.
 * fromDictionary reads them back through helpers that turn a missing or mistyped entry into an
 * empty value, so a read never fails. fromTexts and exampleCalculation both stamp the setup with
 * this app's key.
 */
#include "history/Calculation.hpp"

#include "core/NoluStringOutput.hpp"
#include "history/CalculationLatex.hpp"
#include "core/AppKey.hpp"

namespace acm {
namespace {

constexpr const char* kLatexKey = "_latexString";
constexpr const char* kInputsKey = "inputParameters";
constexpr const char* kStepsKey = "solutionSteps";
constexpr const char* kSetupKey = "setupParameter";

// Null when the key is absent, so callers can test presence and type with one pointer check.
const PropertyList* entry(const PropertyList::Dictionary& dictionary, const char* key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &found->second;
}

// A map whose every value is a text; anything else reads as no map at all.
std::map<std::string, std::string> textMap(const PropertyList* value) {
  std::map<std::string, std::string> texts;
  if (!value || !value->dictionary()) return texts;
  for (const auto& [key, item] : *value->dictionary()) {
    // One non-text value also discards the keys already copied, so the whole map reads as empty.
    if (!item.string()) return {};
    texts.emplace(key, *item.string());
  }
  return texts;
}

// A list whose every element is a map; anything else reads as empty.
PropertyList::Array listOfMaps(const PropertyList* value) {
  if (!value || !value->array()) return {};
  for (const auto& item : *value->array()) {
    if (!item.dictionary()) return {};
  }
  return *value->array();
}

PropertyList::Dictionary setupOfThisApp() { return {{"appKey", PropertyList(std::string(appKeyText(AppKey::ac)))}}; }

}  // namespace

PropertyList::Dictionary Calculation::asDictionary() const {
  PropertyList::Dictionary inputs;
  for (const auto& [key, text] : inputParameters) inputs.emplace(key, PropertyList(text));
  return {
      {kLatexKey, PropertyList(_latexString)},
      {kInputsKey, PropertyList(std::move(inputs))},
      {kStepsKey, PropertyList(solutionSteps)},
      {kSetupKey, PropertyList(setupParameter)},
  };
}

Calculation Calculation::fromDictionary(const PropertyList::Dictionary& dictionary) {
  Calculation record;
  record.inputParameters = textMap(entry(dictionary, kInputsKey));
  const PropertyList* latex = entry(dictionary, kLatexKey);
  // A missing or non-text line is polished as an empty text. The stored line passes through
  // polishLatex again on every read.
  record._latexString = NoluStringOutput::polishLatex(latex && latex->string() ? *latex->string() : "");
  record.solutionSteps = listOfMaps(entry(dictionary, kStepsKey));
  const PropertyList* setup = entry(dictionary, kSetupKey);
  // Any other stored type leaves the setup empty instead of failing the read.
  if (setup && setup->dictionary()) record.setupParameter = *setup->dictionary();
  return record;
}

std::optional<Calculation> Calculation::fromTexts(const std::string& aText, const std::string& bText,
                                                  const std::string& cText) {
  auto line = calculationLatexLine(aText, bText, cText);
  // No record is built when the texts give no line, so the caller never gets a partial entry.
  if (!line) return std::nullopt;
  Calculation record;
  record._latexString = std::move(*line);
  // The list holds pointers, so each text is copied only once, into the map, and only when it is
  // not empty.
  for (auto [key, text] : {std::pair{"a", &aText}, {"b", &bText}, {"c", &cText}}) {
    if (!text->empty()) record.inputParameters.emplace(key, *text);
  }
  record.setupParameter = setupOfThisApp();
  return record;
}

Calculation Calculation::exampleCalculation() {
  Calculation record;
  record._latexString = NoluStringOutput::polishLatex("0.25x^2 + 1.5x + 2.25");
  record.inputParameters = {{"a", "0.25"}, {"b", "1.5"}, {"c", "2.25"}};
  record.setupParameter = setupOfThisApp();
  return record;
}

}  // namespace acm
