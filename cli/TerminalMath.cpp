#include "cli/TerminalMath.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace acm {
namespace {

// A \quad is a deliberate wide gap that the collapsing of blanks has to keep.
// While a line is being rendered the gap is carried by this control
// character; it cannot come from the input, whose control characters are
// dropped.
constexpr char kWideGap = '\x01';
constexpr std::size_t kWideGapColumns = 4;

// Fractions, scripts and colour groups recurse into their arguments. Deeper
// than this, arguments are written flat, so that hostile nesting cannot
// exhaust the stack.
constexpr int kMaxNesting = 64;

// Alignment pads every row to the widest cell of a column. A column wider than
// a terminal gains nothing from it, and padding to such a column would let a
// small hostile input grow quadratically.
constexpr std::size_t kWidestAlignedColumn = 120;

// ---- Characters ------------------------------------------------------------

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;  // 0: the bytes are not well-formed UTF-8
};

CodePoint decodeAt(std::string_view text, std::size_t at) {
    assert(at < text.size());
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {};
        value = (value << 6) | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < smallest || value > 0x10FFFF || surrogate) return {};
    return {value, length};
}

// The length of the code point at `at`, counting a malformed byte as one, so
// that scanning always moves forward.
std::size_t stepAt(std::string_view text, std::size_t at) {
    return std::max<std::size_t>(1, decodeAt(text, at).length);
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSourceBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == kWideGap; }

// Copies one character of the input. The text goes to a terminal, so control
// characters, which could move the cursor or start escape sequences, are
// dropped (line breaks and tabs become blanks), and malformed UTF-8 becomes
// U+FFFD so that column counts stay honest.
void appendSourceCharacter(std::string_view text, std::size_t& at, std::string& out) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        ++at;
        if (isSourceBlank(static_cast<char>(byte))) {
            out += ' ';
        } else if (byte >= 0x20 && byte != 0x7F) {
            out += static_cast<char>(byte);
        }
        return;
    }
    const CodePoint point = decodeAt(text, at);
    if (point.length == 0) {
        out += "\uFFFD";
        ++at;
        return;
    }
    const bool c1Control = point.value <= 0x9F;
    if (!c1Control) out.append(text.substr(at, point.length));
    at += point.length;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// ---- Colour ----------------------------------------------------------------

enum class Hue { plain, blue, purple };

Hue hueOf(std::string_view colourName) {
    while (!colourName.empty() && isSourceBlank(colourName.front())) colourName.remove_prefix(1);
    while (!colourName.empty() && isSourceBlank(colourName.back())) colourName.remove_suffix(1);
    std::string key;
    for (char c : colourName) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (key == "#5774f7") return Hue::blue;
    if (key == "#bf5afa") return Hue::purple;
    return Hue::plain;
}

// The basic ANSI colours work on every terminal, unlike 24-bit ones.
std::string_view selectGraphicRendition(Hue hue) {
    switch (hue) {
    case Hue::blue: return "\x1b[34m";
    case Hue::purple: return "\x1b[35m";
    case Hue::plain: break;
    }
    return "\x1b[0m";
}

// Every escape sequence this file writes is "ESC [ … m", and the input cannot
// contain ESC, so skipping to the "m" skips exactly one sequence.
std::size_t escapeLength(std::string_view text, std::size_t at) {
    const std::size_t end = text.find('m', at);
    return end == std::string_view::npos ? text.size() - at : end - at + 1;
}

std::string withoutEscapes(std::string_view text) {
    std::string visible;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\x1b') {
            at += escapeLength(text, at);
        } else {
            visible += text[at++];
        }
    }
    return visible;
}

// Columns on a terminal: one per code point, none for an escape sequence.
std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\x1b') {
            at += escapeLength(text, at);
        } else {
            at += stepAt(text, at);
            ++width;
        }
    }
    return width;
}

// ---- Scripts ---------------------------------------------------------------

struct ScriptForm {
    char plain;
    std::string_view raised;
    std::string_view lowered;
};

constexpr std::array<ScriptForm, 15> kScriptForms{{
    {'0', "⁰", "₀"}, {'1', "¹", "₁"}, {'2', "²", "₂"}, {'3', "³", "₃"},
    {'4', "⁴", "₄"}, {'5', "⁵", "₅"}, {'6', "⁶", "₆"}, {'7', "⁷", "₇"},
    {'8', "⁸", "₈"}, {'9', "⁹", "₉"}, {'+', "⁺", "₊"}, {'-', "⁻", "₋"},
    {'=', "⁼", "₌"}, {'(', "⁽", "₍"}, {')', "⁾", "₎"},
}};

// The whole script in superscript or subscript characters, if each of its
// characters has such a form.
std::optional<std::string> scriptCharacters(std::string_view text, bool raised) {
    std::string script;
    for (char c : text) {
        const auto form = std::find_if(kScriptForms.begin(), kScriptForms.end(),
                                       [c](const ScriptForm& f) { return f.plain == c; });
        if (form == kScriptForms.end()) return std::nullopt;
        script += raised ? form->raised : form->lowered;
    }
    return script;
}

std::size_t scriptCharacterLength(std::string_view text, std::size_t at) {
    for (const ScriptForm& form : kScriptForms) {
        for (std::string_view glyph : {form.raised, form.lowered}) {
            if (text.substr(at, glyph.size()) == glyph) return glyph.size();
        }
    }
    return 0;
}

// ---- Reading fractions -----------------------------------------------------

constexpr std::array<std::string_view, 16> kOperators{
    "+", "-", "·", "×", "÷", "±", "∓", ":", "/", "=", "<", ">", "≤", "≥", "≠", "≈",
};

std::size_t operatorLength(std::string_view text, std::size_t at) {
    for (std::string_view op : kOperators) {
        if (text.substr(at, op.size()) == op) return op.size();
    }
    return 0;
}

// True when the whole text is one pair of brackets, as in "(1x + 3)" but not
// "(1x + 2)(1x + 3)".
bool isEnclosed(std::string_view text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    std::size_t depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '(') ++depth;
        if (text[at] == ')' && --depth == 0) return at + 1 == text.size();
    }
    return false;
}

// A "+" or "-" that is a sign rather than an operation: in front of the term,
// or in the exponent of a number such as 1e-05.
bool isSign(std::string_view text, std::size_t at) {
    if (text[at] != '+' && text[at] != '-') return false;
    if (at == 0) return true;
    const bool afterExponentMark = text[at - 1] == 'e' || text[at - 1] == 'E';
    return afterExponentMark && at >= 2 && (isDigit(text[at - 2]) || text[at - 2] == '.');
}

// Whether a numerator reads as one term without brackets before a "/":
// nothing at bracket level zero may separate it, so "2(1x + 3)" and "-3"
// qualify but "0.5 · 10" and "a+b" do not.
bool isSingleTerm(std::string_view text) {
    std::size_t depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '(') {
            ++depth;
        } else if (text[at] == ')') {
            if (depth == 0) return false;
            --depth;
        } else if (depth == 0) {
            if (isBlank(text[at])) return false;
            if (const std::size_t length = operatorLength(text, at)) {
                if (!isSign(text, at)) return false;
                at += length;
                continue;
            }
        }
        ++at;
    }
    return depth == 0;
}

bool isNumber(std::string_view text) {
    std::size_t at = 0;
    bool digits = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            digits = true;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponentStart = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        if (at == exponentStart) return false;
    }
    return at == text.size();
}

// Whether a denominator can follow a "/" without brackets. That is stricter
// than for a numerator: "1/2π" would be read as (1/2)π, so only a number, a
// bracketed group or a single symbol with its scripts (y, x², ?₁) qualifies.
bool isSingleFactor(std::string_view text) {
    if (text.empty() || isNumber(text) || isEnclosed(text)) return true;
    const char first = text.front();
    if (isBlank(first) || first == '(' || first == ')' || operatorLength(text, 0) != 0) {
        return false;
    }
    for (std::size_t at = stepAt(text, 0); at < text.size();) {
        const std::size_t length = scriptCharacterLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string bracketedUnless(bool bare, std::string text) {
    return bare ? text : "(" + text + ")";
}

// ---- Commands --------------------------------------------------------------

struct Symbol {
    std::string_view command;
    std::string_view text;
};

constexpr std::array<Symbol, 18> kSymbols{{
    {"cdot", "·"}, {"times", "×"}, {"div", "÷"}, {"pm", "±"}, {"mp", "∓"},
    {"pi", "π"}, {"infty", "∞"}, {"le", "≤"}, {"leq", "≤"}, {"ge", "≥"},
    {"geq", "≥"}, {"ne", "≠"}, {"neq", "≠"}, {"approx", "≈"}, {"ldots", "…"},
    {"cdots", "⋯"}, {"dots", "…"}, {"to", "→"},
}};

// Commands that only choose a typeface or a style, which a terminal cannot
// show; their argument is written as ordinary text.
constexpr std::array<std::string_view, 8> kStyleCommands{
    "text", "textrm", "mathrm", "mathit", "mathbf", "textbf", "operatorname", "displaystyle",
};

bool isStyleCommand(std::string_view name) {
    return std::find(kStyleCommands.begin(), kStyleCommands.end(), name) != kStyleCommands.end();
}

// One argument of a command or script, as TeX reads it: a braced group
// (running to the end of the text when its closing brace is missing), a
// command, or a single character.
std::string_view readArgument(std::string_view latex, std::size_t& at) {
    while (at < latex.size() && isSourceBlank(latex[at])) ++at;
    if (at == latex.size() || latex[at] == '}') return {};
    const std::size_t start = at;
    if (latex[at] == '{') {
        std::size_t depth = 0;
        while (at < latex.size()) {
            const char c = latex[at];
            if (c == '\\') {
                at = std::min(at + 2, latex.size());
                continue;
            }
            ++at;
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) return latex.substr(start + 1, at - start - 2);
        }
        return latex.substr(start + 1);
    }
    if (latex[at] == '\\') {
        ++at;
        if (at < latex.size() && isLetter(latex[at])) {
            while (at < latex.size() && isLetter(latex[at])) ++at;
        } else if (at < latex.size()) {
            at += stepAt(latex, at);
        }
        return latex.substr(start, at - start);
    }
    at += stepAt(latex, at);
    return latex.substr(start, at - start);
}

// Past the nesting limit an argument keeps only its characters: no command
// is interpreted, so nothing recurses further.
std::string flatten(std::string_view latex) {
    std::string out;
    for (std::size_t at = 0; at < latex.size();) {
        if (latex[at] == '\\' || latex[at] == '{' || latex[at] == '}') {
            ++at;
        } else {
            appendSourceCharacter(latex, at, out);
        }
    }
    return out;
}

class Renderer {
public:
    explicit Renderer(bool colour) : colour_{colour} {}

    // The text of `latex` with its blanks not yet collapsed; `depth` counts
    // the arguments it is nested in.
    std::string render(std::string_view latex, int depth) {
        std::string out;
        for (std::size_t at = 0; at < latex.size();) {
            switch (latex[at]) {
            case '{':
            case '}':
                // A group only limits the reach of things a terminal does not show.
                ++at;
                break;
            case '~':
                out += ' ';
                ++at;
                break;
            case '^':
            case '_': {
                const bool raised = latex[at] == '^';
                ++at;
                appendScript(readArgument(latex, at), raised, depth, out);
                break;
            }
            case '\\':
                ++at;
                if (at < latex.size()) appendCommand(latex, at, depth, out);
                break;
            default:
                appendSourceCharacter(latex, at, out);
            }
        }
        return out;
    }

private:
    std::string renderArgument(std::string_view argument, int depth) {
        return depth < kMaxNesting ? render(argument, depth + 1) : flatten(argument);
    }

    // `at` is just after the backslash.
    void appendCommand(std::string_view latex, std::size_t& at, int depth, std::string& out) {
        const std::size_t start = at;
        if (isLetter(latex[at])) {
            while (at < latex.size() && isLetter(latex[at])) ++at;
        } else {
            at += stepAt(latex, at);
        }
        const std::string_view name = latex.substr(start, at - start);

        if (name == "frac" || name == "dfrac" || name == "tfrac") {
            appendFraction(latex, at, depth, out);
        } else if (name == "color") {
            appendColourGroup(latex, at, depth, out);
        } else if (name == "begin" || name == "end") {
            readArgument(latex, at);
        } else if (name == "left" || name == "right") {
            // The delimiter that follows is written as it is, except the
            // invisible one.
            while (at < latex.size() && isSourceBlank(latex[at])) ++at;
            if (at < latex.size() && latex[at] == '.') ++at;
        } else if (name == "quad") {
            out += kWideGap;
        } else if (name == "qquad") {
            out.append(2, kWideGap);
        } else if (name == "," || name == ";" || name == ":" || name == ">" || name == "\\") {
            out += ' ';
        } else if (name == "!" || isStyleCommand(name)) {
            // Negative thin space and typefaces leave no trace.
        } else if (const auto symbol = std::find_if(kSymbols.begin(), kSymbols.end(),
                                                    [name](const Symbol& s) { return s.command == name; });
                   symbol != kSymbols.end()) {
            out += symbol->text;
        } else {
            // Unknown commands and escaped characters such as \{ or \& are
            // written without their backslash.
            for (std::size_t k = 0; k < name.size();) appendSourceCharacter(name, k, out);
        }
    }

    void appendFraction(std::string_view latex, std::size_t& at, int depth, std::string& out) {
        const std::string_view numeratorSource = readArgument(latex, at);
        const std::string_view denominatorSource = readArgument(latex, at);
        std::string numerator{trimBlanks(renderArgument(numeratorSource, depth))};
        std::string denominator{trimBlanks(renderArgument(denominatorSource, depth))};
        const bool bareNumerator = isSingleTerm(withoutEscapes(numerator));
        const bool bareDenominator = isSingleFactor(withoutEscapes(denominator));
        out += bracketedUnless(bareNumerator, std::move(numerator));
        out += '/';
        out += bracketedUnless(bareDenominator, std::move(denominator));
    }

    void appendScript(std::string_view argument, bool raised, int depth, std::string& out) {
        const std::string script{trimBlanks(renderArgument(argument, depth))};
        if (script.empty()) return;
        if (const auto characters = scriptCharacters(script, raised)) {
            out += *characters;
            return;
        }
        // Without superscript characters the script needs a mark, and brackets
        // unless it is one symbol: x^(2.0) cannot be misread as x^2 followed by .0.
        out += raised ? '^' : '_';
        const std::string visible = withoutEscapes(script);
        const bool oneSymbol =
            visible.empty() || stepAt(visible, 0) == visible.size() || isEnclosed(visible);
        out += bracketedUnless(oneSymbol, script);
    }

    // Blanks at the ends of the group are written outside the colour, so that
    // collapsing blanks and trimming lines never has to look past an escape
    // sequence. An inner group hands the colour back to the outer one.
    void appendColourGroup(std::string_view latex, std::size_t& at, int depth, std::string& out) {
        const Hue hue = hueOf(readArgument(latex, at));
        const std::string_view content = readArgument(latex, at);
        if (!colour_ || hue == Hue::plain) {
            out += renderArgument(content, depth);
            return;
        }
        const Hue outer = std::exchange(hue_, hue);
        const std::string text = renderArgument(content, depth);
        hue_ = outer;

        const std::string_view core = trimBlanks(text);
        const std::size_t leading = core.empty() ? text.size() : core.data() - text.data();
        out.append(text, 0, leading);
        if (core.empty()) return;
        out += selectGraphicRendition(hue);
        out += core;
        out += selectGraphicRendition(outer);
        out.append(text, leading + core.size());
    }

    bool colour_;
    Hue hue_ = Hue::plain;
};

// ---- Layout ----------------------------------------------------------------

using SourceRow = std::vector<std::string_view>;

// Rows end at "\\" and cells at "&". The split is made on the raw text, before
// any parsing, so that a malformed group can spoil at most its own cell.
std::vector<SourceRow> splitRows(std::string_view latex) {
    std::vector<SourceRow> rows(1);
    std::size_t cellStart = 0;
    for (std::size_t at = 0; at < latex.size();) {
        if (latex[at] == '&') {
            rows.back().push_back(latex.substr(cellStart, at - cellStart));
            cellStart = ++at;
        } else if (latex.substr(at, 2) == "\\\\") {
            rows.back().push_back(latex.substr(cellStart, at - cellStart));
            rows.emplace_back();
            at += 2;
            cellStart = at;
        } else if (latex[at] == '\\') {
            // An escaped character such as \& belongs to its cell.
            at = std::min(at + 2, latex.size());
        } else {
            ++at;
        }
    }
    rows.back().push_back(latex.substr(cellStart));
    return rows;
}

struct Cell {
    std::string text;
    bool blankBefore = false;
    bool blankAfter = false;
};

// Collapses each run of blanks to one, or to the wide gap of its \quads, and
// trims the ends, remembering whether there were blanks there: the blank
// between "=" and the next cell in "x = & 1" belongs in the line.
Cell tidy(std::string_view raw) {
    Cell cell;
    cell.blankBefore = !raw.empty() && isBlank(raw.front());
    cell.blankAfter = !raw.empty() && isBlank(raw.back());
    for (std::size_t at = 0; at < raw.size();) {
        if (!isBlank(raw[at])) {
            cell.text += raw[at++];
            continue;
        }
        std::size_t wideGaps = 0;
        for (; at < raw.size() && isBlank(raw[at]); ++at) wideGaps += raw[at] == kWideGap;
        if (cell.text.empty() || at == raw.size()) continue;
        cell.text.append(wideGaps == 0 ? 1 : wideGaps * kWideGapColumns, ' ');
    }
    return cell;
}

// Columns alternate between right and left alignment, as in an aligned
// equation, so that "x = 1" and "10x = 10" line up at their "=" signs.
std::string layOut(const std::vector<std::vector<Cell>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t k = 0; k < row.size(); ++k) {
            widths[k] = std::max(widths[k], displayWidth(row[k].text));
        }
    }
    std::vector<bool> gapAfter(widths.size(), false);
    for (const auto& row : rows) {
        for (std::size_t k = 0; k + 1 < row.size(); ++k) {
            if (row[k].blankAfter || row[k + 1].blankBefore) gapAfter[k] = true;
        }
    }

    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0 && gapAfter[k - 1]) line += ' ';
            const std::size_t width = displayWidth(row[k].text);
            const bool aligned = widths[k] <= kWidestAlignedColumn;
            const std::size_t padding = aligned ? widths[k] - width : 0;
            if (k % 2 == 0) {
                line.append(padding, ' ');
                line += row[k].text;
            } else {
                line += row[k].text;
                if (k + 1 < row.size()) line.append(padding, ' ');
            }
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }

    // When the first column is empty in every row, each line starts with the
    // same blanks; they carry no alignment and are removed.
    std::size_t indent = std::string::npos;
    for (const auto& line : lines) indent = std::min(indent, line.find_first_not_of(' '));
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += '\n';
        text.append(line, std::min(indent, line.size()));
    }
    return text;
}

}  // namespace

std::string terminalMath(std::string_view latex, bool colour) {
    Renderer renderer{colour};
    std::vector<std::vector<Cell>> rows;
    for (const SourceRow& sourceRow : splitRows(latex)) {
        std::vector<Cell> row;
        bool empty = true;
        for (std::string_view source : sourceRow) {
            row.push_back(tidy(renderer.render(source, 0)));
            empty = empty && row.back().text.empty();
        }
        // A row break after the last row, common in aligned equations, would
        // otherwise leave an empty line.
        if (!empty) rows.push_back(std::move(row));
    }
    return layOut(rows);
}

}  // namespace acm
