#pragma once

#include "support/range.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The math symbols that the palette shows and inserts.
namespace quorbin::latex::symbols {

enum class Category : std::uint8_t { Greek, Arrows, Operators, Relations, Misc };

inline constexpr Category categories[] = {Category::Greek, Category::Arrows, Category::Operators,
                                          Category::Relations, Category::Misc};

/// "Greek", "Misc math" and so on.
std::string_view label(Category category);

struct Symbol {
    /// With its backslash, such as `\alpha`.
    std::string_view command;
    /// The character it typesets, or a sample for a command with arguments.
    std::string_view glyph;
    /// In lower case, such as "variant epsilon".
    std::string_view description;
    /// Braced arguments: 0, 1 or 2.
    unsigned arguments = 0;
    Category category = Category::Greek;
    /// "amssymb" or "amsmath"; empty for none.
    std::string_view package;
};

/// Every symbol, by category, in the palette's order.
std::span<const Symbol> table();

/// The symbols whose command, description, glyph or package holds every word of `query`, whatever the case.
/// Leading backslashes of the words do not count. A query without words finds nothing.
std::vector<const Symbol*> search(std::string_view query);

std::vector<const Symbol*> in_category(Category category);

/// Whether `offset` lies strictly inside inline or display math of `text`. Parses the whole text.
bool in_math(std::string_view text, std::size_t offset);

struct Insertion {
    std::string text;
    /// What it replaces.
    Range range;
    /// Where the caret goes afterwards.
    std::size_t caret = 0;

    bool operator==(const Insertion&) const = default;
};

/// What inserting `symbol` over `start`..`end` of `text` writes: in `$…$` outside math, and with its braces.
Insertion insertion(std::string_view text, std::size_t start, std::size_t end, const Symbol& symbol);

}  // namespace quorbin::latex::symbols
