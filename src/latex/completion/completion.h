#pragma once

#include "latex/bibtex/entry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {
class Overlay;
}
namespace quorbin::latex::bibtex {
class CiteIndex;
}
namespace quorbin::latex::labels {
struct Numbers;
}

/// What may be typed at the caret of a LaTeX line, and the names that complete it.
namespace quorbin::latex::completion {

/// What kind of name the caret is in.
enum class Want : std::uint8_t { Command, Environment, Label, Citation, File, Image };

struct Wanted {
    Want kind;
    /// Where the typed key begins, in bytes from the start of the line.
    std::size_t start = 0;
    /// The typed key, from `start` to the caret.
    std::string_view prefix;

    bool operator==(const Wanted&) const = default;
};

/// The kinds of the menu's items, numbered as the language protocol numbers them.
enum class ItemKind : std::uint32_t { Function = 3, Module = 9, Value = 12, File = 17, Reference = 18 };

struct Suggestion {
    /// Replaces the typed key.
    std::string label;
    std::optional<std::string> detail;
    ItemKind kind = ItemKind::Function;

    bool operator==(const Suggestion&) const = default;
};

/// The names offered after a backslash and inside `\begin{`, in the order of the menu.
std::span<const std::string_view> commands();
std::span<const std::string_view> environments();

/// What `line`, the caret's line up to the caret, is typing; nothing where no completion applies.
std::optional<Wanted> classify(std::string_view line);

/// Whether typed text may start or go on with a completion.
bool is_trigger(std::string_view typed);

/// Whether `name` starts with `key` once both are in lower case.
bool starts_like(std::string_view name, std::string_view key);

/// The names that start like `key`, in the order given, without `key` itself and without repeats in a row.
template <typename Names>
std::vector<Suggestion> matching(const Names& names, std::string_view key, ItemKind kind) {
    std::vector<Suggestion> found;
    for (const auto& name : names) {
        const std::string_view text(name);
        if (text == key || !starts_like(text, key))
            continue;
        if (found.empty() || found.back().label != text)
            found.push_back({std::string(text), std::nullopt, kind});
    }
    return found;
}

/// Title, authors' last names and year, as a menu shows them beside a citation key.
std::optional<std::string> cite_detail(const BibEntry& entry);

/// Offered names with whether the typed key already is one of them, so that nothing is left to complete.
struct Offer {
    std::vector<Suggestion> suggestions;
    bool exact = false;
};

/// Labels of the project, with the open file's current ones, described by the last compile's `numbers`, with
/// the numbers within keys in their order: `thm:2` before `thm:10`.
Offer label_offer(const Overlay& overlay, std::string_view key, const labels::Numbers* numbers);
/// The open file's own `\bibitem` keys, then the best bibliography entries.
Offer citation_offer(const Overlay& overlay, const bibtex::CiteIndex& cites, std::string_view key);
/// Project files as `\input` or `\includegraphics` takes them.
Offer file_offer(std::span<const std::string> names, std::string_view key);

}  // namespace quorbin::latex::completion
