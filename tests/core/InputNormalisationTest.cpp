/*
 * Checks the normalisation passes of NoluInputManager::parseInputs. When any field has a fraction
 * bar, or elimination is forced, decimals are expanded to integer fractions ("Expand") and then
 * reduced ("Cancel"). Each pass writes steps to a NoluStringOutput between the echoed "Your Input"
 * and "Modified Input". Also covered are fractionDigitCount and the variables mode, which renders
 * quantities through a FormulaCatalogue.
 */
#include <gtest/gtest.h>

#include "core/NoluInputManager.hpp"

namespace acm {
namespace {

// Passed as the input format and echoed unchanged as the LaTeX of both the "Your Input" and
// "Modified Input" steps.
const char* const kTemplate = "ax^{2} + bx + c = (? + ?)(? + ?)";

class Normalisation : public ::testing::Test {
 protected:
  // Resets the output first, so steps() shows only this parse's steps; the tags 1 to 3 are fixed
  // for three fields.
  ParseResult parse(std::vector<std::string> texts, bool forced = false) {
    output.reset();
    return manager.parseInputs({.texts = std::move(texts),
                                .tags = {1, 2, 3},
                                .inputFormat = {kTemplate},
                                .isDecimalEliminationForced = forced});
  }
  std::vector<std::pair<std::string, std::string>> steps() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& step : output.solutionSteps) list.emplace_back(step.title, step.latexString);
    return list;
  }

  // Declared before manager because manager is built with a reference to it, and members are
  // initialised in declaration order.
  NoluStringOutput output;
  NoluInputManager manager{output};
};

using Steps = std::vector<std::pair<std::string, std::string>>;

// The bar in "1/2" turns every field into a fraction. 0.5 has one fraction digit, so both parts
// are multiplied by 10 to give 5/10, which reduces by 5 to 1/2. The plain "3" becomes 3/1.
TEST_F(Normalisation, ExpandsCancelsAndShowsTheModifiedInput) {
  auto result = parse({"1/2", "0.5", "3"});
  ASSERT_TRUE(result.inputs);
  EXPECT_EQ(steps(), (Steps{
                         {"Your Input", kTemplate},
                         {"Expand", "0.5 = \\frac{0.5 \\cdot 10}{1 \\cdot 10} = \\frac{5}{10}"},
                         {"Cancel", "\\frac{5}{10}= \\frac{5 : 5}{10 : 5} =  \\frac{1}{2}"},
                         {"Modified Input", kTemplate},
                     }));
  const auto& inputs = *result.inputs;
  EXPECT_EQ(std::pair(*inputs[0].z, inputs[0].n), std::pair(1.0, 2.0));
  EXPECT_EQ(std::pair(*inputs[1].z, inputs[1].n), std::pair(1.0, 2.0));
  EXPECT_EQ(std::pair(*inputs[2].z, inputs[2].n), std::pair(3.0, 1.0));
}

// With no bar and no forcing no pass runs, so only the input step is written and 0.5 stays a
// decimal.
TEST_F(Normalisation, WithoutFractionBarsDecimalsStay) {
  auto result = parse({"1", "0.5", "6"});
  EXPECT_EQ(steps(), (Steps{{"Your Input", kTemplate}}));
  EXPECT_EQ(*(*result.inputs)[1].z, 0.5);
  EXPECT_FALSE(result.isWithFraction);
}

// Forcing expands even without a bar: 0.25 has two fraction digits, so ×100 gives 25/100, which
// reduces by 25 to 1/4.
TEST_F(Normalisation, ForcedEliminationExpandsThenCancels) {
  auto result = parse({"0.25", "1", "1"}, true);
  auto list = steps();
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[1], (std::pair<std::string, std::string>{
                         "Expand", "0.25 = \\frac{0.25 \\cdot 100}{1 \\cdot 100} = \\frac{25}{100}"}));
  EXPECT_EQ(list[2].first, "Cancel");
  EXPECT_EQ(std::pair(*(*result.inputs)[0].z, (*result.inputs)[0].n), std::pair(1.0, 4.0));
}

struct Outcome {
  std::vector<std::string> texts;
  double z, n;  // of the first input after the passes
  std::vector<std::string> titles;
};

TEST_F(Normalisation, PassesPerInputShape) {
  // 3/-4 only has its sign moved to -3/4, so no Cancel step appears. 0.5/0.25 is scaled by the
  // longer count (2) to 50/25 and then reduced to 2/1. In the last case only the first step of
  // each pass carries a title, and the second expansion and second reduction get "".
  const Outcome cases[] = {
      // "%g" keeps six significant digits, so the seventh is lost.
      {{"0.1234567", "1/2", "1"}, 123457, 1000000, {"Your Input", "Expand", "Modified Input"}},
      {{"3/-4", "1", "1"}, -3, 4, {"Your Input", "Modified Input"}},
      {{"6/-4", "1", "1"}, -3, 2, {"Your Input", "Cancel", "Modified Input"}},
      {{"π/π", "1", "1"}, 1, 1, {"Your Input", "Cancel", "Modified Input"}},
      {{"0.5/0.25", "1", "1"}, 2, 1, {"Your Input", "Expand", "Cancel", "Modified Input"}},
      {{"0.5", "0.25", "1/3"}, 1, 2, {"Your Input", "Expand", "", "Cancel", "", "Modified Input"}},
  };
  for (const auto& c : cases) {
    auto result = parse(c.texts);
    ASSERT_TRUE(result.inputs) << c.texts[0];
    EXPECT_EQ(*(*result.inputs)[0].z, c.z) << c.texts[0];
    EXPECT_EQ((*result.inputs)[0].n, c.n) << c.texts[0];
    std::vector<std::string> titles;
    for (const auto& [title, latex] : steps()) titles.push_back(title);
    EXPECT_EQ(titles, c.titles) << c.texts[0];
  }
}

// Returns the larger fraction-digit count of the two texts. Exponent forms such as "1e-05" count
// as 0, and "0.5" with "0.25" gives 2.
TEST(FractionDigitCount, TakesTheLongerValidFraction) {
  const std::tuple<const char*, const char*, int> cases[] = {
      {"0.5", "1", 1}, {"1", "0.25", 2}, {"0.125", "0.5", 3}, {"1e-05", "1", 0},
      {"1.5e-05", "1", 0}, {"3", "4", 0}, {"1.23457e+06", "1", 0}, {"0.123457", "1", 6},
  };
  for (auto [zs, ns, expected] : cases) EXPECT_EQ(fractionDigitCount(zs, ns), expected) << zs << " " << ns;
}

// A stub catalogue that knows only key "v" under topic "motion", with unit key "mps" rendered as
// \frac{m}{s}; any other lookup finds nothing.
class RecordingCatalogue : public FormulaCatalogue {
 public:
  std::vector<FormulaSymbol> symbols(const std::string&, const std::string& topic,
                                     const std::string& key) const override {
    if (topic == "motion" && key == "v") return {{"physics", "kinematics", "motion", "v", "\\vec{v}", "speed", "mps"}};
    return {};
  }
  std::string unitLatex(const std::string& unitKey) const override {
    return unitKey == "mps" ? "\\frac{m}{s}" : "";
  }
};

// Variables mode shows each input as its own quantity; a template whose key
// the catalogue does not know is shown without a unit.
TEST(VariablesMode, OneStepPerQuantityWithUnits) {
  NoluStringOutput output;
  RecordingCatalogue catalogue;
  NoluInputManager manager(output, NoluMathOperation(), catalogue);
  auto result = manager.parseInputs({.texts = {"0.5", "2"},
                                     .tags = {1, 2},
                                     .inputFormat = {"v = %0", "t = %0"},
                                     .isDecimalEliminationForced = true,
                                     .inputFormatMode = FormatMode::variables,
                                     .topic = "motion"});
  ASSERT_TRUE(result.inputs);
  // One step for each quantity, then the Cancel pass. "v" is shown through the catalogue's \vec{v}
  // with its unit, while "t" is not in the catalogue and appears bare with an empty title.
  ASSERT_EQ(output.solutionSteps.size(), 3u);
  EXPECT_EQ(output.solutionSteps[0].latexString,
            "\\vec{v} = 0.5 \\frac{m}{s} = \\frac{0.5 \\cdot 10}{1 \\cdot 10} = \\frac{5}{10} \\frac{m}{s}");
  EXPECT_EQ(output.solutionSteps[1].latexString, "t = 2 \n");
  EXPECT_EQ(output.solutionSteps[1].title, "");
  EXPECT_EQ(output.solutionSteps[2].title, "Cancel");
}

}  // namespace
}  // namespace acm
