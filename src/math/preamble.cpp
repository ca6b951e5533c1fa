#include "math/preamble.h"

#include "latex/editing/lines.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/lexical.h"
#include "support/hash.h"
#include "support/strings.h"

#include <fmt/format.h>

namespace quorbin::math {
namespace {

using Names = std::span<const std::string_view>;

// A package of the project is read into the preamble with its `\RequirePackage`s, and its commands with `@`
// in their names between `\makeatletter` and `\makeatother`, which a document's own preamble uses so too.
constexpr std::string_view definitions[] = {"usepackage",   "RequirePackage",      "newcommand",
                                            "renewcommand", "DeclareMathOperator", "def",
                                            "makeatletter", "makeatother"};

/// The counters and lengths that formulas read: the columns that a matrix may have, and the spaces of arrays,
/// aligned rows, boxes and delimiters. Other settings may name what a package that pictures do without
/// defines, and an error in the preamble costs a batch a second run.
constexpr std::string_view formula_counters[] = {"MaxMatrixCols"};
constexpr std::string_view formula_lengths[] = {"arraycolsep",   "arrayrulewidth", "delimitershortfall",
                                                "doublerulesep", "fboxrule",       "fboxsep",
                                                "jot",           "mathsurround",   "medmuskip",
                                                "multlinegap",   "multlinetaggap", "nulldelimiterspace",
                                                "scriptspace",   "tabcolsep",      "thickmuskip",
                                                "thinmuskip"};

constexpr std::string_view settings[] = {"addtocounter", "addtolength", "setcounter", "setlength"};
constexpr std::string_view tikz_settings[] = {"usetikzlibrary", "usepgflibrary", "usepgfplotslibrary",
                                              "tikzset", "pgfplotsset"};
constexpr std::string_view tikz_packages[] = {"tikz", "pgf", "pgfplots"};

constexpr std::string_view algorithm_settings[] = {
    "algnewcommand", "algrenewcommand",    "algdef",        "algrenewtext", "SetKw",
    "SetKwInOut",    "SetKwInput",         "SetKwFunction", "SetKwProg",    "SetAlgoLined",
    "SetAlgoNoLine", "DontPrintSemicolon", "RestyleAlgo"};
constexpr std::string_view algorithm_packages[] = {"algorithm", "algorithm2e", "algorithmic", "algorithmicx",
                                                   "algpseudocode"};

constexpr std::string_view unneeded_packages[] = {
    "adjustbox", "amsthm",         "appendix",   "authblk",   "biblatex",  "booktabs", "caption",
    "cleveref",  "comment",        "csquotes",   "diagbox",   "doi",       "enumitem", "epstopdf",
    "fancyhdr",  "float",          "footmisc",   "framed",    "geometry",  "graphics", "graphicx",
    "hyperref",  "lineno",         "lipsum",     "listings",  "longtable", "makecell", "mdframed",
    "microtype", "minted",         "multicol",   "multirow",  "natbib",    "pdfpages", "placeins",
    "setspace",  "sidecap",        "subcaption", "subfig",    "svg",       "tabularx", "tcolorbox",
    "thmtools",  "threeparttable", "titlesec",   "todonotes", "url",       "wrapfig",  "xurl"};

bool is_among(std::string_view name, Names names) {
    return std::ranges::find(names, name) != names.end();
}

/// The braces of a statement that is read line by line.
struct Nesting {
    int depth = 0;
    int groups = 0;  ///< Those closed at the top level.
    bool unbalanced = false;
    bool in_options = false;  ///< Within the brackets of `\usepackage`. Other brackets need not pair up.

    static Nesting before(std::string_view line) {
        return {.in_options = latex::leading_control_word(line) == "usepackage" &&
                              trim_start(without_prefix(line, "\\usepackage")).starts_with('[')};
    }

    Nesting after(std::string_view part) const {
        Nesting next = *this;
        for (size_t at = 0; at < part.size() && !next.unbalanced; at += part[at] == '\\' ? 2 : 1)
            next.read(part[at]);
        return next;
    }

    void read(char c) {
        if (c == '{')
            ++depth;
        else if (c == '}' && depth == 0)
            unbalanced = true;
        else if (c == '}' && --depth == 0 && !in_options)
            ++groups;
        else if (c == ']' && depth == 0)
            in_options = false;
    }

    bool is_open() const { return depth > 0 || in_options; }
    bool is_complete(int wanted_groups) const { return !is_open() && !unbalanced && groups >= wanted_groups; }
};

struct Statement {
    std::string text;
    size_t line_count = 1;
};

/// The first lines as one, without comments, up to where their braces close.
std::optional<Statement> gather(Names lines) {
    std::vector<std::string_view> parts;
    Nesting nesting = Nesting::before(lines.front());
    for (size_t index = 0; index < lines.size() && !nesting.unbalanced; ++index) {
        const std::string_view part = trim_end(latex::editing::uncommented(lines[index]));
        if (part.empty())
            continue;
        parts.push_back(part);
        nesting = nesting.after(part);
        if (nesting.is_complete(1))
            return Statement{join(parts, " "), index + 1};
    }
    return std::nullopt;
}

/// The setting that `code` starts with, `\setcounter`, `\setlength` or the like, if it is of a counter or
/// length that formulas read and gives its value whole; what follows it on its line is left out, as it may
/// name what the pictures do without.
std::optional<std::string_view> formula_setting(std::string_view code, std::string_view command) {
    const std::string_view setting = trim_start(code);
    std::string_view rest = trim_start(without_prefix(setting, fmt::format("\\{}", command)));
    std::string_view name;
    if (const auto braced = latex::group(rest, latex::Escapes::Honoured)) {
        name = trim(braced->inner);
        rest = braced->rest;
    } else {
        name = slice_to(rest, rest.starts_with('\\') ? 1 + latex::leading_control_word(rest).size() : 0);
        rest.remove_prefix(name.size());
    }
    const bool known = command.ends_with("counter")
                           ? is_among(name, formula_counters)
                           : name.starts_with('\\') && is_among(name.substr(1), formula_lengths);
    const auto value = latex::group(trim_start(rest), latex::Escapes::Honoured);
    if (!known || !value)
        return std::nullopt;
    return slice_to(setting, setting.size() - value->rest.size());
}

/// The statement that `lines` start with, if it is whole and can matter to a picture.
std::optional<Statement> kept_statement(Names lines) {
    const std::string_view line = lines.front();
    const std::string_view command = latex::leading_control_word(line);
    const std::string_view code = latex::editing::uncommented(line);
    const Nesting nesting = Nesting::before(line).after(code);
    const auto whole_line = [&] { return std::optional(Statement{std::string(line)}); };
    if (is_among(command, definitions))
        return nesting.is_open() ? gather(lines) : whole_line();
    if (command == "definecolor" || command == "colorlet")
        return nesting.is_complete(command == "colorlet" ? 2 : 3) ? whole_line() : std::nullopt;
    // Set once the document starts: the package that defines what it sets, amsmath for one, may be loaded
    // after the preamble, by the document class or by the pictures' own document.
    if (is_among(command, settings) && !nesting.is_open()) {
        if (const auto setting = formula_setting(code, command))
            return Statement{fmt::format("\\AtBeginDocument{{{}}}", *setting)};
    }
    if (is_among(command, tikz_settings) || is_among(command, algorithm_settings))
        return code.find_first_of("{}") == code.npos ? whole_line() : gather(lines);
    return std::nullopt;
}

/// What a batch of pictures asks of the preamble.
struct Needs {
    bool tikz = false;
    bool algorithm = false;

    bool setting(std::string_view command) const {
        return (tikz || !is_among(command, tikz_settings)) &&
               (algorithm || !is_among(command, algorithm_settings));
    }

    bool package(std::string_view name) const {
        return !is_among(name, unneeded_packages) && (tikz || !is_among(name, tikz_packages)) &&
               (algorithm || !is_among(name, algorithm_packages));
    }
};

/// `line` without what is not needed; none if nothing of it is.
std::optional<std::string> trimmed_line(std::string_view line, Needs needs) {
    std::string_view rest = trim_start(line);
    if (!needs.setting(latex::leading_control_word(rest)))
        return std::nullopt;
    if (!consume_prefix(rest, "\\usepackage"))
        return std::string(line);
    const std::string_view options =
        rest.starts_with('[') && rest.contains(']') ? rest.substr(0, rest.find(']') + 1) : "";
    rest.remove_prefix(options.size());
    const auto list = consume_prefix(rest, "{") ? split_once(rest, "}") : std::nullopt;
    if (!list)
        return std::string(line);
    auto names = split_trimmed(list->first, ',');
    std::erase_if(names, [&](std::string_view name) { return !needs.package(name); });
    if (names.empty())
        return std::nullopt;
    return fmt::format("\\usepackage{}{{{}}}{}", options, join(names, ","), list->second);
}

}  // namespace

Preamble::Preamble(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))), hash_(sip_hash_string(*text_)) {}

std::string preamble(std::string_view document) {
    const auto begin = latex::begin_document(document);
    auto all = lines(begin ? slice_to(document, begin->start) : document);
    for (std::string_view& line : all)
        line = trim_start(line);

    std::vector<std::string> kept;
    for (Names rest = all; !rest.empty();) {
        auto statement = kept_statement(rest);
        rest = rest.subspan(statement ? statement->line_count : 1);
        if (statement)
            kept.push_back(std::move(statement->text));
    }
    return join(kept, "\n");
}

std::string for_math(std::string_view preamble, std::span<const Diagram> diagrams) {
    const Needs needs{std::ranges::count(diagrams, Diagram::Tikz) > 0,
                      std::ranges::count(diagrams, Diagram::Algorithm) > 0};
    std::vector<std::string> kept;
    for (const std::string_view line : lines(preamble)) {
        if (auto trimmed = trimmed_line(line, needs))
            kept.push_back(std::move(*trimmed));
    }
    return join(kept, "\n");
}

}  // namespace quorbin::math
