/*
 * Tests Calculation's conversion to and from a PropertyList dictionary, its construction from
 * typed coefficient texts, and the example record. Round trips must keep every field.
 * fromDictionary must accept partial maps, give an entirely empty record when any present entry
 * has the wrong type, and polish a stored line that is not yet polished.
 */
#include <gtest/gtest.h>

#include "history/Calculation.hpp"

namespace acm {
namespace {

using Dictionary = PropertyList::Dictionary;

// asDictionary writes four entries. fromTexts keeps the typed texts under keys a, b and c, and
// sets setupParameter to appKey "AC".
TEST(Calculation, DictionaryRoundTripKeepsEveryField) {
  Calculation record = *Calculation::fromTexts("1/2", "2", "-3");
  record.solutionSteps = {PropertyList(Dictionary{{"title", "Step 1"}, {"latexString", "x"}})};
  Dictionary stored = record.asDictionary();
  EXPECT_EQ(stored.size(), 4u);
  EXPECT_EQ(Calculation::fromDictionary(stored), record);
  EXPECT_EQ(record.inputParameters, (std::map<std::string, std::string>{{"a", "1/2"}, {"b", "2"}, {"c", "-3"}}));
  EXPECT_EQ(record.setupParameter, (Dictionary{{"appKey", "AC"}}));
}

// Any mistyped entry empties the whole record, not just that field. Inputs with one non-text value
// give an empty record rather than keeping "a", while a map with only valid inputs keeps them. An
// unpolished "1.0x^2 + 5.0x + 6.0" loads as "1x^2 + 5x + 6".
TEST(Calculation, MissingOrMistypedEntriesFallBackToEmpty) {
  struct Case {
    const char* what;
    Dictionary stored;
    Calculation expected;
  };
  const Calculation empty{};
  Calculation onlyInputs;
  onlyInputs.inputParameters = {{"a", "1"}};
  Calculation polished;
  polished._latexString = "1x^2 + 5x + 6";
  const Case cases[] = {
      {"empty map", {}, empty},
      {"line of the wrong type", {{"_latexString", 5}}, empty},
      {"inputs with a non-text value", {{"inputParameters", Dictionary{{"a", "1"}, {"b", 2}}}}, empty},
      {"inputs of the wrong type", {{"inputParameters", PropertyList::Array{}}}, empty},
      {"only inputs", {{"inputParameters", Dictionary{{"a", "1"}}}}, onlyInputs},
      {"steps holding a non-map", {{"solutionSteps", PropertyList::Array{PropertyList("x")}}}, empty},
      {"setup of the wrong type", {{"setupParameter", "AC"}}, empty},
      {"unpolished line is polished", {{"_latexString", "1.0x^2 + 5.0x + 6.0"}}, polished},
  };
  for (const auto& c : cases) EXPECT_EQ(Calculation::fromDictionary(c.stored), c.expected) << c.what;
}

// Loading an already polished line leaves it as it was, so repeated store and load cycles are
// stable.
TEST(Calculation, PolishedLineLoadsUnchanged) {
  Calculation record = *Calculation::fromTexts("-1", "0.5", "2");
  EXPECT_EQ(Calculation::fromDictionary(record.asDictionary())._latexString, record._latexString);
}

// Typing the example's three texts yields the example's exact line, and fromTexts gives an empty
// optional for "1/0".
TEST(Calculation, TypedExampleHasTheExampleLine) {
  Calculation example = Calculation::exampleCalculation();
  EXPECT_EQ(example._latexString, "0.25x^2 + 1.5x + 2.25");
  EXPECT_EQ(Calculation::fromTexts("0.25", "1.5", "2.25")->_latexString, example._latexString);
  EXPECT_EQ(example.inputParameters, (std::map<std::string, std::string>{{"a", "0.25"}, {"b", "1.5"}, {"c", "2.25"}}));
  EXPECT_FALSE(Calculation::fromTexts("1", "1/0", "1"));
}

}  // namespace
}  // namespace acm
