/*
 * Tests the solve command through runSolve in its three output formats, and the built binary
 * through a shell. solve runs one quadratic from three coefficient texts and returns the exit
 * status with both streams. command runs ACMETHOD_BINARY through popen with stderr discarded, so
 * only stdout and the status come back. The cases cover JSON success and error objects, text
 * errors that name the field, colour only on request, LaTeX output and the command line's exit
 * statuses.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "cli/SolveCommand.hpp"

namespace acm {
namespace {

struct Run {
  int status;
  std::string out, err;
};

Run solve(std::array<std::string, 3> texts, SolveFormat format, bool colour = false) {
  std::ostringstream out, err;
  // The options are given by position: texts, format, colour.
  int status = runSolve({texts, format, colour}, out, err);
  return {status, out.str(), err.str()};
}

TEST(SolveCommand, JsonOnSuccessHasStepsCoefficientsAndTheHistoryLine) {
  auto run = solve({"1", "5", "6"}, SolveFormat::json);
  EXPECT_EQ(run.status, 0);
  auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["ok"], true);
  // For 1, 5, 6 there are 64 steps, and the step at index 1 carries the title "Step 1    Your
  // Input".
  EXPECT_EQ(json["steps"].size(), 64u);
  EXPECT_EQ(json["steps"][1]["title"], "Step 1    Your Input");
  EXPECT_EQ(json["a"], 1.0);
  EXPECT_EQ(json["b"], 5.0);
  EXPECT_EQ(json["c"], 6.0);
  EXPECT_EQ(json["withFraction"], false);
  EXPECT_EQ(json["latexLine"], "1x^2 + 5x + 6");
  // The only newline is the last byte, so the whole object sits on one line.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "exactly one JSON object on one line";
}

TEST(SolveCommand, JsonOnInputErrorNamesKeyAndTag) {
  auto run = solve({"1", "3/0", "6"}, SolveFormat::json);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(nlohmann::json::parse(run.out),
            nlohmann::json::parse(R"({"ok": false, "errorKey": "inputZeroInDenominator", "tag": 2})"));
  auto untagged = solve({"()", "1", "1"}, SolveFormat::json);
  EXPECT_TRUE(nlohmann::json::parse(untagged.out)["tag"].is_null());
}

TEST(SolveCommand, TextNamesTheFieldOfAnError) {
  auto run = solve({"1", "5", "x2"}, SolveFormat::text);
  EXPECT_EQ(run.status, 1);
  // Text-mode errors go to stderr only, naming the field, here c.
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err, "Error in field c: Put π, e or the variable at the end of the number, as in 2π.\n");
}

TEST(SolveCommand, TextIsReadableAndColouredOnlyWhenAsked) {
  auto plain = solve({"1", "5", "6"}, SolveFormat::text);
  EXPECT_NE(plain.out.find("Step 9    Result\n  1.0x² + 5.0x + 6.0 = (1x + 2)(1x + 3)\n"), std::string::npos)
      << plain.out;
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
  // With colour off there are no escape bytes, and with no backslash left the LaTeX has been
  // turned fully into plain text.
  EXPECT_EQ(plain.out.find('\\'), std::string::npos) << "no LaTeX left for a reader";
  auto coloured = solve({"1", "5", "6"}, SolveFormat::text, true);
  EXPECT_NE(coloured.out.find('\x1b'), std::string::npos);
}

TEST(SolveCommand, LatexPrintsTitlesAndFormulas) {
  auto run = solve({"1", "1", "1"}, SolveFormat::latex);
  EXPECT_EQ(run.status, 0);
  // For 1, 1, 1 the output holds a "No solution" title written as a LaTeX comment and followed by
  // a blank line.
  EXPECT_NE(run.out.find("% No solution\n\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\\begin{eqalign}&1.0x^2"), std::string::npos);
}

// The command line itself: negative texts after "--", exit statuses.
Run command(const std::string& arguments) {
  std::string line = std::string(ACMETHOD_BINARY) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  char buffer[4096];
  // Reads until fread returns 0 at end of input.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = pclose(pipe);
  // A command that did not exit normally reports -1; err is always empty because stderr went to
  // /dev/null.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ""};
}

TEST(AcmethodCommand, ExitStatusesAndNegativeTexts) {
  // "--" ends option parsing, so -1 -5 -6 are read as coefficients.
  auto negative = command("solve --format json -- -1 -5 -6");
  EXPECT_EQ(negative.status, 0);
  EXPECT_EQ(nlohmann::json::parse(negative.out)["a"], -1.0);
  // Exit 1 marks an input error; exit 2 marks a usage error such as two texts, an unknown format,
  // an unknown subcommand or no subcommand; --help exits 0.
  EXPECT_EQ(command("solve --format json 1 '' 6").status, 1);
  EXPECT_EQ(command("solve 1 2").status, 2);
  EXPECT_EQ(command("solve --format xml 1 2 3").status, 2);
  EXPECT_EQ(command("frobnicate").status, 2);
  EXPECT_EQ(command("").status, 2);
  EXPECT_EQ(command("--help").status, 0);
}

}  // namespace
}  // namespace acm
