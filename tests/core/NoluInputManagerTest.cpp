/*
 * Checks how NoluInputManager reads text fields into Digits. It covers numbers, fractions, natural
 * constants and variables, the first error with the tag of its field, and the rules for required
 * and empty fields. It also covers the static parseForRecord, which reads without writing any
 * step.
 */
#include <gtest/gtest.h>

#include "core/NoluInputManager.hpp"

namespace acm {
namespace {

class Parser : public ::testing::Test {
 protected:
  // Tags are the field positions 1, 2, 3…, so an error tag names the field that failed.
  ParseResult parse(std::vector<std::string> texts, bool withInputStep = true) {
    output.reset();
    std::vector<int> tags;
    for (size_t i = 0; i < texts.size(); ++i) tags.push_back(static_cast<int>(i) + 1);
    return manager.parseInputs({.texts = std::move(texts),
                                .tags = std::move(tags),
                                .inputFormat = {"ax^{2} + bx + c = (? + ?)(? + ?)"},
                                .withInputStep = withInputStep});
  }

  NoluStringOutput output;
  NoluInputManager manager{output};
};

// zConstant is the key of the first numerator constant, and "" means no constant or variable is
// expected.
struct ReadCase {
  const char* text;
  double z;
  double n;
  const char* zConstant;
  const char* zVariable;
  const char* nVariable;
};

// Reads one text with the parse's own rules but without its passes, so the
// digits are seen exactly as typed.
Digit readOne(const std::string& text) {
  // On failure a default Digit is returned, whose z is absent, so the caller's ASSERT on z fails
  // instead of dereferencing.
  auto digits = NoluInputManager::parseForRecord({text}, true);
  EXPECT_TRUE(digits) << text;
  return digits ? digits->front() : Digit();
}

TEST(ReadingTexts, NumbersFractionsConstantsAndVariables) {
  // A lone constant or variable has coefficient 1, or -1 with a minus. In "1/x" the variable sits
  // in the denominator over z = 1. A variable and a constant may share one field, and non-ASCII
  // letters count as variables.
  const ReadCase cases[] = {
      {"3/4", 3, 4, "", "", ""},     {"-3/4", -3, 4, "", "", ""},    {"3/-4", 3, -4, "", "", ""},
      {"(3)/(4)", 3, 4, "", "", ""}, {"π", 1, 1, "π", "", ""},       {"-π", -1, 1, "π", "", ""},
      {"2π", 2, 1, "π", "", ""},     {"e", 1, 1, "e", "", ""},       {"x", 1, 1, "", "x", ""},
      {"-x", -1, 1, "", "x", ""},    {"2x", 2, 1, "", "x", ""},      {"x/2", 1, 2, "", "x", ""},
      {"1/x", 1, 1, "", "", "x"},    {".5", 0.5, 1, "", "", ""},     {"5.", 5, 1, "", "", ""},
      {"+5", 5, 1, "", "", ""},      {"2.5xπ", 2.5, 1, "π", "x", ""}, {"ä", 1, 1, "", "ä", ""},
      {"3Ж", 3, 1, "", "Ж", ""},
  };
  for (const auto& c : cases) {
    Digit d = readOne(c.text);
    ASSERT_TRUE(d.z) << c.text;
    EXPECT_EQ(*d.z, c.z) << c.text;
    EXPECT_EQ(d.n, c.n) << c.text;
    EXPECT_EQ(d.zConstants.empty() ? "" : d.zConstants[0].key, c.zConstant) << c.text;
    EXPECT_EQ(d.zVariable, c.zVariable) << c.text;
    EXPECT_EQ(d.nVariable, c.nVariable) << c.text;
    // powerOfZVariable is 1 only when the numerator carries a variable; for "1/x" it stays 0.
    EXPECT_EQ(d.powerOfZVariable, *c.zVariable ? 1 : 0) << c.text;
  }
}

TEST_F(Parser, ReportsTheFirstErrorWithItsField) {
  // "1e5" reads e as a constant after digits and so reports a wrong position. A doubled bar in
  // field 3 is reported before the bad "abc" in field 1, so bars are checked across all fields
  // first. Empty fields report the first empty tag.
  const std::pair<std::vector<std::string>, std::pair<const char*, int>> cases[] = {
      {{"3//4", "1", "1"}, {"inputParameterError", 1}},
      {{"1", "1/2/3", "1"}, {"inputParameterError", 2}},
      {{"3/", "1", "1"}, {"fractionIncomplete", 1}},
      {{"1", "/4", "1"}, {"fractionIncomplete", 2}},
      {{"1", "1", "/"}, {"fractionIncomplete", 3}},
      {{"1", "3/0", "1"}, {"inputZeroInDenominator", 2}},
      {{"1", "1", "3/-0"}, {"inputZeroInDenominator", 3}},
      {{"π2", "1", "1"}, {"naturalConstantInWrongPositionOfSubstring", 1}},
      {{"1", "2ππ", "1"}, {"toManyNaturalConstantsInSubstring", 2}},
      {{"1", "πe", "1"}, {"toManyNaturalConstantsInSubstring", 2}},
      {{"1", "1", "1e5"}, {"naturalConstantInWrongPositionOfSubstring", 3}},
      {{"x2", "1", "1"}, {"naturalConstantInWrongPositionOfSubstring", 1}},
      {{"1", "xy", "1"}, {"toManyVariablesInSubstring", 2}},
      {{"1,5", "1", "1"}, {"inputParameterError", 1}},
      {{" 1", "1", "1"}, {"inputParameterError", 1}},
      {{"1 ", "1", "1"}, {"inputParameterError", 1}},
      {{"-", "1", "1"}, {"inputParameterError", 1}},
      {{"1.2.3", "1", "1"}, {"inputParameterError", 1}},
      {{"\xff\xfe", "1", "1"}, {"inputParameterError", 1}},
      // A doubled bar in a later field is found before a bad number earlier.
      {{"abc", "1", "1//2"}, {"inputParameterError", 3}},
      {{"1", "", ""}, {"notEnoughInputValues", 2}},
  };
  for (const auto& [texts, expected] : cases) {
    auto result = parse(texts);
    ASSERT_TRUE(result.errorKey) << texts[0] << " " << texts[1] << " " << texts[2];
    EXPECT_EQ(*result.errorKey, expected.first) << texts[0] << " " << texts[1] << " " << texts[2];
    ASSERT_TRUE(result.errorTags);
    EXPECT_EQ(result.errorTags->front(), expected.second) << texts[0] << " " << texts[1] << " " << texts[2];
    EXPECT_FALSE(result.inputs);
    // Every failure leaves the step list empty.
    EXPECT_TRUE(output.solutionSteps.empty()) << "no step is written on failure";
  }
}

// Unlike the first error alone, errorTags lists every empty field and errorIds gives the same tags
// as strings.
TEST_F(Parser, CompletenessReportsEveryEmptyField) {
  auto result = parse({"1", "", ""});
  EXPECT_EQ(result.errorTags, (std::vector<int>{2, 3}));
  EXPECT_EQ(result.errorIds, (std::vector<std::string>{"2", "3"}));
}

TEST_F(Parser, CompletenessRulesForOptionalFields) {
  output.reset();
  // With allRequired false, only requiredCount filled fields and every listed requiredId must be
  // present.
  auto parseWith = [&](std::vector<std::string> texts, int requiredCount, std::vector<std::string> requiredIds) {
    return manager.parseInputs({.texts = texts, .tags = {1, 2, 3}, .requiredCount = requiredCount,
                                .allRequired = false, .requiredIds = std::move(requiredIds)});
  };
  EXPECT_FALSE(parseWith({"", "", ""}, 0, {}).errorKey) << "requiredCount 0 passes at the first field";
  EXPECT_FALSE(parseWith({"", "2", "3"}, 2, {}).errorKey);
  EXPECT_EQ(parseWith({"1", "", ""}, 2, {}).errorKey, "notEnoughInputValues");
  // Only field 3 is required by id, so the empty field 1 goes unreported.
  auto missingC = parseWith({"", "2", ""}, 0, {"3"});
  EXPECT_EQ(missingC.errorTags, (std::vector<int>{3}));
  EXPECT_FALSE(manager.parseInputs({.texts = {}, .tags = {}}).inputs) << "no fields at all fails";
}

// One bar in any field makes all fields fractions: "5" becomes 5/1, and "x" keeps its variable.
TEST_F(Parser, FractionModeReadsEveryFieldAsAFraction) {
  auto result = parse({"1/2", "5", "x"});
  ASSERT_TRUE(result.inputs);
  EXPECT_TRUE(result.isWithFraction);
  EXPECT_EQ((*result.inputs)[1].n, 1);
  EXPECT_EQ(*(*result.inputs)[1].z, 5);
  EXPECT_EQ((*result.inputs)[2].zVariable, "x");
}

TEST(ParseForRecord, ReadsLenientlyWithoutTouchingState) {
  // Empty fields are accepted and come back with no numerator. A zero denominator or two variables
  // still make the whole read fail.
  auto digits = NoluInputManager::parseForRecord({"1/2", "3", ""}, true);
  ASSERT_TRUE(digits);
  EXPECT_EQ(*(*digits)[0].z, 1);
  EXPECT_EQ((*digits)[0].n, 2);
  EXPECT_EQ(*(*digits)[1].z, 3);
  EXPECT_EQ((*digits)[1].n, 1);
  EXPECT_FALSE((*digits)[2].z);
  EXPECT_FALSE(NoluInputManager::parseForRecord({"1/0", "3", "4"}, true));
  EXPECT_FALSE(NoluInputManager::parseForRecord({"1", "xy", "4"}, true));
}

}  // namespace
}  // namespace acm
