/*
 * Tests terminalMath, which turns LaTeX from the solver's steps into plain terminal text and can
 * wrap colour groups in ANSI escapes. Parameterised cases map LaTeX to the expected uncoloured
 * text for scripts, fractions, symbols and aligned rows. The colour tests check exactly where
 * escapes are placed. Helpers strip escapes, split lines and measure columns in code points, so
 * alignment can be checked with colour on. Robustness tests feed malformed, deeply nested, large
 * and random input, and require well-formed UTF-8 with no control characters except line breaks
 * and the three colour sequences.
 */
#include "cli/TerminalMath.hpp"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using acm::terminalMath;

// The only escapes the output may contain; the tests expect #5774f7 to map to kBlue and #bf5afa to
// kPurple in either letter case, and any other colour to no escape.
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kPurple = "\x1b[35m";
constexpr std::string_view kReset = "\x1b[0m";

std::string withoutEscapes(std::string_view text) {
    std::string visible;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Skips from ESC up to the next 'm', which ends each colour sequence; an ESC with no 'm'
        // after it drops the rest of the text.
        if (text[at] == '\x1b') {
            at = text.find('m', at);
            if (at == std::string_view::npos) break;
        } else {
            visible += text[at];
        }
    }
    return visible;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on '\n' and keeps empty pieces, so text ending in a newline gives a trailing empty
    // line, and empty text gives one empty line.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The terminal column of the first occurrence of `mark`, counting code points.
std::size_t columnOf(const std::string& line, std::string_view mark) {
    // A missing mark is recorded as a failure, and the loop then counts the whole line.
    const std::size_t byte = line.find(mark);
    EXPECT_NE(byte, std::string::npos) << line;
    std::size_t column = 0;
    for (std::size_t at = 0; at < byte && at < line.size(); ++at) {
        // Counts only bytes that are not UTF-8 continuation bytes (10xxxxxx), so "₁", which is
        // three bytes, counts as one column.
        column += (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
    }
    return column;
}

struct Case {
    const char* name;
    std::string_view latex;
    std::string_view text;
};

// Lets gtest name a Case by its name in failure output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TerminalMathText : public testing::TestWithParam<Case> {};

TEST_P(TerminalMathText, RendersWithoutColour) {
    EXPECT_EQ(terminalMath(GetParam().latex, false), GetParam().text);
}

// Each case is named by its name field, such as
// Scripts/TerminalMathText.RendersWithoutColour/powers. Exponents that have superscript forms
// become superscripts, others fall back to ^(…), and without braces only one token is raised:
// "x^23" becomes "x²3".
INSTANTIATE_TEST_SUITE_P(
    Scripts, TerminalMathText,
    testing::Values(
        Case{"powers", R"(1.0x^2 + 5.0x + 6.0 = ax^{2} + bx + c)", "1.0x² + 5.0x + 6.0 = ax² + bx + c"},
        Case{"negativeExponent", R"(x^{-10} \cdot x^3)", "x⁻¹⁰ · x³"},
        Case{"exponentWithoutSuperscriptForm", R"(x^{2.0} + x^{\pi})", "x^(2.0) + x^π"},
        Case{"scriptTakesOneToken", R"(x^23)", "x²3"},
        Case{"exponentNotation", R"(1e-05x^2)", "1e-05x²"},
        Case{"subscripts", R"(?_1 \cdot ?_2 = A \cdot C)", "?₁ · ?₂ = A · C"}),
    [](const auto& info) { return std::string{info.param.name}; });

// A fraction becomes a/b, and a part is bracketed when it holds several terms: \frac{5}{10} gives
// 5/10, but \frac{0.5 \cdot 10}{1 \cdot 10} gives (0.5 · 10)/(1 · 10).
INSTANTIATE_TEST_SUITE_P(
    Fractions, TerminalMathText,
    testing::Values(
        Case{"compoundParts", R"(0.5 = \frac{0.5 \cdot 10}{1 \cdot 10} = \frac{5}{10})",
             "0.5 = (0.5 · 10)/(1 · 10) = 5/10"},
        Case{"reduction", R"(\frac{5}{10}= \frac{5 : 5}{10 : 5} =  \frac{1}{2})",
             "5/10= (5 : 5)/(10 : 5) = 1/2"},
        Case{"bracketedParts", R"(\frac{6 : (-2)}{(-4) : (-2)} =  \left(-\frac{3}{2}\right))",
             "(6 : (-2))/((-4) : (-2)) = (-3/2)"},
        Case{"pi", R"(\frac{2\pi : 2\pi}{4\pi : 2\pi} =  \frac{1}{2})", "(2π : 2π)/(4π : 2π) = 1/2"},
        Case{"nested", R"(\frac{\frac{1}{2}}{3} + \frac{1}{\frac{2}{3}})", "(1/2)/3 + 1/(2/3)"},
        Case{"denominators", R"(\frac{1}{y} + \frac{1}{x^2} + \frac{1}{2\pi} + \frac{1}{-2})",
             "1/y + 1/x² + 1/(2π) + 1/(-2)"},
        Case{"singleTermNumerators", R"(\frac{2(1x + 3)}{4} = \frac{-3}{2})", "2(1x + 3)/4 = -3/2"}),
    [](const auto& info) { return std::string{info.param.name}; });

// \quad becomes four spaces and \! becomes nothing, runs of blanks collapse to one space, unknown
// commands lose their backslash, and without colour a colour group keeps only its content.
INSTANTIATE_TEST_SUITE_P(
    Symbols, TerminalMathText,
    testing::Values(
        Case{"infinity", R"(-\infty, \infty)", "-∞, ∞"},
        Case{"delimiters", R"(\left( \right), \left. x \right))", "( ), x )"},
        Case{"quadIsWideGap", R"(A = 1.0 \quad B = 5.0)", "A = 1.0    B = 5.0"},
        Case{"edgeGapsTrimmed", R"(\quad ... = ((-0.5)x + 1.5)((-0.5)x + 1.5) )",
             "... = ((-0.5)x + 1.5)((-0.5)x + 1.5)"},
        Case{"smallSpaces", R"(a\,b\;c\!d\ e)", "a b cd e"},
        Case{"blankRunsCollapse", "a  +\t\n b", "a + b"},
        Case{"unknownCommand", R"(\foo x)", "foo x"},
        Case{"escapedCharacters", R"(\{a\} \& 50\%)", "{a} & 50%"},
        Case{"colourGroupsPlain",
             R"(1.0x^2 + \color{#5774f7}{5.0x} + 6.0 = 1.0x^2 + \color{#5774f7}{?_1 x + ?_2 x} + 6.0)",
             "1.0x² + 5.0x + 6.0 = 1.0x² + ?₁ x + ?₂ x + 6.0"},
        Case{"spacedColour", R"(\;\color{#5774f7}{x})", "x"}),
    [](const auto& info) { return std::string{info.param.name}; });

INSTANTIATE_TEST_SUITE_P(
    AlignedRows, TerminalMathText,
    testing::Values(
        Case{"emptyFirstColumn",
             R"(\begin{eqalign}&1.0x^2 + 5.0x + 6.0 = Ax^2 + Bx + C \\& A = 1.0 \quad B = 5.0 \quad C = 6.0 \end{eqalign})",
             "1.0x² + 5.0x + 6.0 = Ax² + Bx + C\nA = 1.0    B = 5.0    C = 6.0"},
        Case{"thinSpaceAfterAlignment",
             R"(\begin{eqalign} ?_1 \cdot ?_2 = &\,A \cdot C \\ ?_1 + ?_2 = &\,B \end{eqalign})",
             "?₁ · ?₂ = A · C\n?₁ + ?₂ = B"},
        Case{"spacedAlignment", R"(\begin{eqalign} ?_1 = & \, 3 \\ ?_2 = & \, 2 \end{eqalign})", "?₁ = 3\n?₂ = 2"},
        Case{"rightAlignedFirstColumn", R"(\begin{aligned} x &= 1 \\ 10x + 5 &= 10 \end{aligned})",
             "      x = 1\n10x + 5 = 10"},
        Case{"widthInCodePoints", R"(\begin{eqalign} ?_1 \cdot ?_2 &= 6 \\ ab &= 5 \end{eqalign})",
             "?₁ · ?₂ = 6\n     ab = 5"},
        Case{"colouredRows",
             R"(\begin{eqalign}&= \color{#5774f7}{1x}\color{#bf5afa}{(1x + 3)} + \color{#5774f7}{2}\color{#bf5afa}{(1x + 3)} \\&= \color{#5774f7}{(1x + 2)}\color{#bf5afa}{(1x + 3)} \end{eqalign})",
             "= 1x(1x + 3) + 2(1x + 3)\n= (1x + 2)(1x + 3)"},
        Case{"trailingRowBreak", R"(a &= 1 \\ b &= 2 \\)", "a = 1\nb = 2"}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(TerminalMathColour, WrapsGroupContentsAndLeavesBlanksOutside) {
    // Escapes wrap only the trimmed content, so the blanks in "{ 2 }" fall outside, and the
    // unknown colour #ff0000 adds no escape.
    EXPECT_EQ(terminalMath(R"(1 + \color{#5774f7}{5.0x} + \color{#BF5AFA}{ 2 } + \color{#ff0000}{7})", true),
              "1 + " + std::string{kBlue} + "5.0x" + std::string{kReset} + " + " + std::string{kPurple} + "2" +
                  std::string{kReset} + " + 7");
}

TEST(TerminalMathColour, InnerGroupHandsColourBackToOuterGroup) {
    // Closing the inner group re-emits the outer colour, and a single reset follows the outermost
    // group.
    EXPECT_EQ(terminalMath(R"(\color{#5774f7}{a \color{#bf5afa}{b} c})", true),
              std::string{kBlue} + "a " + std::string{kPurple} + "b" + std::string{kBlue} + " c" +
                  std::string{kReset});
}

TEST(TerminalMathColour, EscapeSequencesTakeNoColumns) {
    const std::string_view latex =
        R"(\begin{eqalign} \color{#5774f7}{x} &= \color{#bf5afa}{1} \\ \color{#bf5afa}{10x + 5} &= 10 \end{eqalign})";
    // Stripping the escapes must give exactly the uncoloured output, and the "=" signs must still
    // line up, so padding depends only on visible text.
    const std::string coloured = terminalMath(latex, true);
    EXPECT_EQ(withoutEscapes(coloured), terminalMath(latex, false));
    const std::vector<std::string> lines = linesOf(coloured);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "      " + std::string{kBlue} + "x" + std::string{kReset} + " = " + std::string{kPurple} +
                            "1" + std::string{kReset});
    EXPECT_EQ(columnOf(withoutEscapes(lines[0]), "="), columnOf(withoutEscapes(lines[1]), "="));
}

// Whatever the input, the output must be safe to print: well-formed UTF-8 whose
// only control characters are line breaks and the colour sequences.
void expectPrintable(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // This call has no buffer and only probes the input; U_INVALID_CHAR_FOUND marks malformed
    // UTF-8, while the buffer error such a call sets is not a failure.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    EXPECT_NE(status, U_INVALID_CHAR_FOUND) << "malformed UTF-8";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\x1b') {
            const std::string_view rest = std::string_view{text}.substr(at);
            // An ESC byte is allowed only at the start of one of the three colour sequences.
            const bool colourSequence = rest.starts_with(kBlue) || rest.starts_with(kPurple) ||
                                        rest.starts_with(kReset);
            EXPECT_TRUE(colourSequence) << "stray escape at byte " << at;
        } else {
            EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F) << "control byte at " << at;
            // In UTF-8, a C1 control is 0xC2 followed by a byte from 0x80 to 0x9F; valid text
            // always has at least 0x80 after 0xC2, so checking for at most 0x9F is enough.
            const bool c1Control = byte == 0xC2 && at + 1 < text.size() &&
                                   static_cast<unsigned char>(text[at + 1]) <= 0x9F;
            EXPECT_FALSE(c1Control) << "C1 control at " << at;
        }
    }
}

TEST(TerminalMathRobustness, MalformedInputGivesPrintableText) {
    // The inputs cover unclosed groups and commands, stray braces, raw control bytes, invalid or
    // truncated UTF-8 and 100,000 unmatched braces.
    const std::vector<std::string> inputs{
        "",
        "\\",
        "a\\",
        "{a}}}",
        "{{{a",
        "\\frac{1}",
        "\\frac",
        "\\frac{1}{",
        "^",
        "_",
        "x^{",
        "\\color{#5774f7}",
        "\\color{#5774f7}{x",
        "\\left",
        "\\begin{eqalign",
        "&&&\\\\&\\\\\\",
        "\x1b[31mred\x07\r\x7f",
        "\xc2\x9b" "2J \xff\xfe \xed\xa0\x80 \xe2\x82",
        std::string(100'000, '{'),
        std::string(100'000, '}'),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 40));
        expectPrintable(terminalMath(input, true));
        expectPrintable(terminalMath(input, false));
    }
    // An unclosed group gives the text read so far, and extra closing braces are ignored.
    EXPECT_EQ(terminalMath("\\foo{", false), "foo");
    EXPECT_EQ(terminalMath("{a}}}", false), "a");
}

TEST(TerminalMathRobustness, DeepNestingGivesPrintableText) {
    std::string fractions;
    std::string scripts;
    std::string colours;
    // Builds 20,000 unclosed levels of fractions, scripts and colour groups.
    for (int k = 0; k < 20'000; ++k) {
        fractions += "\\frac{";
        scripts += "x^{";
        colours += "\\color{#5774f7}{";
    }
    for (const std::string& input : {fractions, scripts, colours, fractions + "1}{2}"}) {
        expectPrintable(terminalMath(input, true));
    }
}

TEST(TerminalMathRobustness, AlignmentPaddingStaysProportionalToInput) {
    std::string input(5'000, 'a');
    for (int k = 0; k < 5'000; ++k) input += "\\\\x";
    // The input is 20,000 bytes, so the limit is one million; padding all 5,000 rows to the
    // 5,000-character first row would give about 25 million.
    EXPECT_LT(terminalMath(input, false).size(), 50 * input.size());
}

TEST(TerminalMathRobustness, RandomInputGivesPrintableText) {
    const std::vector<std::string_view> pieces{
        "\\frac", "{", "}", "^", "_", "&", "\\\\", "\\", "\\color{#5774f7}", "\\color{#bf5afa}",
        "\\left(", "\\right)", "\\quad", "\\cdot", "\\,", "\\!", "x", "2", " ", "-", "(", ")", "\\begin{eqalign}",
    };
    // A fixed seed gives the same samples on every run.
    std::mt19937 random{20240601};
    // The range includes pieces.size(), which stands for a raw random byte, so with 23 pieces one
    // draw in 24 adds a byte.
    std::uniform_int_distribution<std::size_t> pieceIndex{0, pieces.size()};
    std::uniform_int_distribution<int> byte{0, 255};
    for (int sample = 0; sample < 2'000; ++sample) {
        std::string input;
        for (int k = 0; k < 40; ++k) {
            const std::size_t index = pieceIndex(random);
            if (index == pieces.size()) {
                input += static_cast<char>(byte(random));
            } else {
                input += pieces[index];
            }
        }
        SCOPED_TRACE(input);
        // Even samples run with colour and odd ones without.
        expectPrintable(terminalMath(input, sample % 2 == 0));
    }
}

}  // namespace
