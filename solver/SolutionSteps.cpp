// The numbered steps that explain the chosen factorization, and the list of
// the other factorizations after it.
#include <cmath>
#include <utility>

#include "core/NumberText.hpp"
#include "solver/NoluACMethod.hpp"

namespace acm {
namespace {

// The two colour groups of the split middle term and their binomials.
const std::string kFirstGroup = "\\color{#5774f7}{";
// Each group constant opens a colour with an unclosed brace, so every use below must append the
// closing "}" after the coloured text; a missing one unbalances the whole LaTeX string.
const std::string kSecondGroup = "\\color{#bf5afa}{";

// Numbers the solver computed: five fraction digits, negatives in
// parentheses, noise shown as 0 and overflow as infinity.
std::string number(double value) { return NoluStringOutput::formatNumber("", {}, "", 5, true, false, value); }

// Renders one alternative factorization as a continuation line starting with "... =". The plus
// signs are fixed, so a negative B or D appears as "+ " followed by number's parenthesised form.
std::string furtherFactorization(double A, double B, double C, double D) {
  return "\\quad ... = (" + number(A) + "x + " + number(B) + ")(" + number(C) + "x + " + number(D) + ")";
}

}  // namespace

// The shared solutionStepCounter is raised before the title is built, so every call uses up one
// number and the order of stepTitle calls sets the numbering. From a counter of 0, the first call
// gives "Step 1    Your Input".
std::string NoluACMethod::stepTitle(const std::string& key, std::string_view comment) {
  ++outputHelper.solutionStepCounter;
  return outputHelper.localized("Step", "The input title in solution view") + " " +
         std::to_string(outputHelper.solutionStepCounter) + "    " + outputHelper.localized(key, comment);
}

// Dereferences a, b and c, so it must run only after all three were parsed.
void NoluACMethod::writeInputStep() {
  const std::string sa = doubleText(*a), sb = doubleText(*b), sc = doubleText(*c);
  outputHelper.append(stepTitle("Your Input", "The input title in solution view"),
                      "\\begin{eqalign}&" + sa + "x^2 + " + sb + "x + " + sc +
                          " = Ax^2 + Bx + C \\\\& A = " + sa + " \\quad B = " + sb + " \\quad C = " + sc +
                          " \\end{eqalign}");
}

// With no chosen example, it writes a single localized noSolution row and returns false. The
// caller can use that result to skip the further-results list.
bool NoluACMethod::writeSteps() {
  if (!choosenExample) {
    outputHelper.append(outputHelper.localized("noSolution"), "");
    return false;
  }
  const auto& example = *choosenExample;
  // A and C come from whichever side chooseExample picked; B and D are shared by both sides of a
  // split.
  const double A = isA1Example ? example.A1 : example.A2;
  const double C = isA1Example ? example.C1 : example.C2;
  const double B = example.B, D = example.D;

  const std::string sa = doubleText(*a), sb = doubleText(*b), sc = doubleText(*c);
  const std::string nA = number(A), nB = number(B), nC = number(C), nD = number(D);
  // Since (Ax + B)(Cx + D) = ACx² + (AD + BC)x + BD, the two middle-term parts are p1 = D·A and p2
  // = B·C. For a = 1, b = 5, c = 6 and a split with A = C = 1, B = 2, D = 3: p1 = 3, p2 = 2, 3·2 =
  // 6 = a·c and 3 + 2 = 5 = b. ac is taken from the inputs, not from p1·p2.
  const std::string p1 = number(D * A), p2 = number(B * C), ac = number(*c * *a);
  const std::string secondBinomial = "(" + nC + "x + " + nD + ")";

  outputHelper.append(stepTitle("AC Method", "AC Method"),
                      "\\begin{eqalign} ?_1 \\cdot ?_2 = &\\,A \\cdot C \\\\ ?_1 + ?_2 = &\\,B \\end{eqalign}");
  outputHelper.append(stepTitle("Insert", "Insert"), "\\begin{eqalign} ?_1 \\cdot ?_2 & = " + sa + " \\cdot " + sc +
                                                         " \\\\ ?_1 + ?_2 & = " + sb + " \\end{eqalign}");
  outputHelper.append(stepTitle("Calculate Verb", "Calculate"), "\\begin{eqalign} " + p1 + " \\cdot " + p2 +
                                                                    " & = " + ac + " \\\\ " + p1 + " + " + p2 +
                                                                    " & = " + sb + " \\end{eqalign}");
  // The empty title makes this row a continuation of the Calculate step, so it uses no step
  // number.
  outputHelper.append("", "\\begin{eqalign} ?_1 = & \\, " + p1 + " \\\\ ?_2 = & \\, " + p2 + " \\end{eqalign}");
  outputHelper.append(stepTitle("Your Input", "The input title in solution view"),
                      sa + "x^2 + " + kFirstGroup + sb + "x} + " + sc + " = " + sa + "x^2 + " + kFirstGroup +
                          "?_1 x + ?_2 x} + " + sc);
  outputHelper.append(stepTitle("Insert", "Insert"),
                      "\\begin{eqalign}&=" + sa + "x^2 + " + kFirstGroup + "?_1 x} + " + kSecondGroup + "?_2 x} + " +
                          sc + " \\\\&=" + sa + "x^2 + " + kFirstGroup + p1 + "x} + " + kSecondGroup + p2 + "x} + " +
                          sc + " \\end{eqalign}");

  // The first group is a·x² + p1·x = A·x(C·x + D) and the second is p2·x + c = B(C·x + D). Both
  // identities rely on a = A·C and c = B·D holding for the chosen split.
  const std::string groups = kFirstGroup + sa + "x^2 + " + p1 + "x} + " + kSecondGroup + p2 + "x + " + sc + "}";
  const std::string groupsFactored =
      kFirstGroup + nA + "x" + secondBinomial + "} + " + kSecondGroup + nB + secondBinomial + "}";
  outputHelper.append(stepTitle("Convert", "to convert the formula"),
                      "\\begin{eqalign}&= " + groups + " \\\\&= " + groupsFactored + " \\end{eqalign}");

  // The shared binomial keeps the second colour in both terms, so the factor pulled out in the
  // next line is visibly the same one.
  const std::string commonFactor = kSecondGroup + secondBinomial + "}";
  const std::string f1 = kFirstGroup + nA + "x}" + commonFactor;
  const std::string f2 = kFirstGroup + nB + "}" + commonFactor;
  const std::string f3 = kFirstGroup + "(" + nA + "x + " + nB + ")}";
  outputHelper.append(stepTitle("Convert", "to convert the formula"),
                      "\\begin{eqalign}&= " + f1 + " + " + f2 + " \\\\&= " + f3 + commonFactor + " \\end{eqalign}");

  outputHelper.append(stepTitle("Result", "The final result in solution view"),
                      sa + "x^2 + " + sb + "x + " + sc + " = (" + nA + "x + " + nB + ")" + secondBinomial + " ");
  return true;
}

// Dereferences choosenExample and allResults without checking, so both must hold values before
// this runs.
void NoluACMethod::writeMoreResults() {
  // Only the first appended row carries the localized title. std::exchange hands it over and
  // leaves an empty string, so every later row is a continuation; if nothing is appended, no title
  // row appears.
  std::string pendingTitle = outputHelper.localized("moreResults");
  auto append = [&](std::string latex) {
    outputHelper.append(std::exchange(pendingTitle, std::string()), std::move(latex));
  };

  const auto& example = *choosenExample;
  // The chosen example's other side is listed first, and only when its x coefficient differs;
  // equal A1 and A2 are treated as one factorization.
  if (example.A1 != example.A2) {
    append(isA1Example ? furtherFactorization(example.A2, example.B, example.C2, example.D)
                       : furtherFactorization(example.A1, example.B, example.C1, example.D));
  }
  for (const auto& record : *allResults) {
    // When b² − 4ac is 0, rounding can leave a split's radicand just below
    // zero; such a split has no factorization to show.
    if (std::isnan(record.A1) && std::isnan(record.A2)) continue;
    append(furtherFactorization(record.A1, record.B, record.C1, record.D));
    // The second side of a record is listed only when A2 differs from A1, so equal sides are not
    // shown twice.
    if (record.A1 != record.A2) append(furtherFactorization(record.A2, record.B, record.C2, record.D));
  }
}

}  // namespace acm
