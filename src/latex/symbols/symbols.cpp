/*
 * Reads the symbol table from an embedded file, searches it, and works out the edit that puts a
 * symbol into a text. The table is parsed on first use and kept, and both lookups return pointers
 * into it. An insertion depends on its surroundings: the text is parsed to learn whether the place
 * is already in math, which decides about dollars, a trailing space and the caret.
 */
#include "latex/symbols/symbols.h"

#include "latex/syntax/parse.h"
#include "support/ascii.h"
#include "support/embedded.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::embedded {
extern const EmbeddedFiles symbols;
}

namespace quorbin::latex::symbols {
namespace {

constexpr std::array<std::pair<std::string_view, Category>, 5> category_names{{
    {"greek", Category::Greek},
    {"arrows", Category::Arrows},
    {"operators", Category::Operators},
    {"relations", Category::Relations},
    {"misc", Category::Misc},
}};

constexpr std::array<std::string_view, 3> math_kinds{"displayed_equation", "math_environment",
                                                     "inline_formula"};

/// The rows of the table file: command, glyph, arguments, category, package and description, split by tabs.
std::vector<Symbol> read_table(std::string_view file) {
    std::vector<Symbol> rows;
    for (const std::string_view line : lines(file)) {
        if (line.empty() || line.starts_with('#'))
            continue;
        const auto fields = split(line, '\t');
        // An empty package still needs its tab, or the row has five fields.
        VERIFY(fields.size() == 6);
        const auto category =
            std::ranges::find(category_names, fields[3], &std::pair<std::string_view, Category>::first);
        VERIFY(category != category_names.end());
        rows.push_back({
            .command = fields[0],
            .glyph = fields[1],
            .description = fields[5],
            .arguments = parse_integer<unsigned>(fields[2]).value(),
            .category = category->second,
            .package = fields[4],
        });
    }
    return rows;
}

// Spaces part the fields, and query words hold none, so a word cannot match across two fields.
std::string search_text(const Symbol& symbol) {
    return unicode::to_lower(fmt::format("{} {} {} {}", trim_start(symbol.command, "\\"), symbol.description,
                                         symbol.glyph, symbol.package));
}

bool ends_in_letter(std::string_view command) {
    return !command.empty() && ascii::is_alpha(static_cast<unsigned char>(command.back()));
}

}  // namespace

std::string_view label(Category category) {
    switch (category) {
    case Category::Greek: return "Greek";
    case Category::Arrows: return "Arrows";
    case Category::Operators: return "Operators";
    case Category::Relations: return "Relations";
    case Category::Misc: return "Misc math";
    }
    return {};
}

std::span<const Symbol> table() {
    // The rows are never changed after this, so pointers to them stay good while the program runs.
    static const std::vector<Symbol> rows = read_table(embedded::symbols.find("math_symbols.tsv").value());
    return rows;
}

std::vector<const Symbol*> search(std::string_view query) {
    std::vector<std::string> words;
    for (const std::string_view word : split_whitespace(query)) {
        // A word of nothing but backslashes is dropped, and so cannot match every symbol.
        if (const std::string_view bare = trim_start(word, "\\"); !bare.empty())
            words.push_back(unicode::to_lower(bare));
    }
    std::vector<const Symbol*> found;
    if (words.empty())
        return found;
    for (const Symbol& symbol : table()) {
        const std::string text = search_text(symbol);
        if (std::ranges::all_of(words, [&](const std::string& word) { return text.contains(word); }))
            found.push_back(&symbol);
    }
    return found;
}

std::vector<const Symbol*> in_category(Category category) {
    std::vector<const Symbol*> found;
    for (const Symbol& symbol : table()) {
        if (symbol.category == category)
            found.push_back(&symbol);
    }
    return found;
}

bool in_math(std::string_view text, std::size_t offset) {
    const auto tree = parse(text);
    if (!tree)
        return false;
    // Climbs from the innermost node, and the nearest math node decides. For a formula spanning 0
    // to 3, as `$x$`, offsets 1 and 2 are inside; 0 and 3, at its outer edges, are not.
    for (std::optional node = tree->root().descendant_for({offset, offset}); node; node = node->parent()) {
        if (std::ranges::find(math_kinds, node->kind()) != math_kinds.end())
            return node->start() < offset && offset < node->end();
    }
    return false;
}

Insertion insertion(std::string_view text, std::size_t start, std::size_t end, const Symbol& symbol) {
    const bool math = in_math(text, start);
    const auto next = utf8::char_at(text, end);
    std::string body(symbol.command);
    for (unsigned argument = 0; argument < symbol.arguments; ++argument)
        body += "{}";
    const bool before_space = next && unicode::is_whitespace(*next);
    // A command ending in a letter would run together with a letter typed after it, as `\alpha`
    // and `x` into `\alphax`. Within math, a blank that already follows does the job.
    if (symbol.arguments == 0 && ends_in_letter(symbol.command) && !(math && before_space))
        body += ' ';
    std::size_t caret = start + (math ? 0 : 1);
    // With arguments the caret goes between the first braces: `\frac` inserted at 10 within math
    // gives 10 + 5 + 1 = 16. Without, it goes after the body: `\alpha` at 0 outside math writes
    // `$\alpha $` and gives 1 + 7 = 8, just before the closing dollar.
    caret += symbol.arguments > 0 ? symbol.command.size() + 1 : body.size();
    return {math ? body : fmt::format("${}$", body), {start, end}, caret};
}

}  // namespace quorbin::latex::symbols
