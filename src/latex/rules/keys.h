#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "support/function_ref.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// What the caret stands in, for the rules of the keys the visual editor handles itself.

namespace quorbin::latex::rules::keys {

/// The leaf that owns a source offset, as the key rules read it.
struct CaretContext {
    std::size_t chunk = 0;
    std::uint32_t leaf = 0;
    /// The leaf's role, with its data (a list item's markers, a cell's place).
    projection::LeafRole role;
    /// The leaf shows nothing but white space.
    bool blank = false;

    template <typename R>
    bool is() const {
        return std::holds_alternative<R>(role);
    }
};

/// A character of a word, for moving and deleting by word: a letter or digit of any script, an apostrophe, a
/// right single quotation mark or an underscore.
bool is_word(char32_t c);

/// Nothing when no leaf owns `at`, snapped to a caret stop (forward first).
std::optional<CaretContext> context(const projection::Projection& projection, std::size_t at);

/// Punctuation that never starts a word: a break before it, with no white space on either side, can only
/// have split the word before it from its punctuation, which joining puts together again.
bool closes_word(std::string_view source, std::size_t at);
/// Whether the construct shows as a chip, whose source the keys keep whole.
bool is_chip(const projection::Occurrence& entry);
/// Whether a leaf of the table cell role owns `at`.
bool in_table_cell(const projection::Projection& projection, std::size_t at);

/// Enter, or Shift+Enter with `line_break`: always an edit.
Edit enter(const projection::Projection& projection, std::size_t start, std::size_t end, bool line_break);
/// Whether Enter over the selection only takes it out, since it cuts a construct in two. A selection that
/// runs from inside a list item's label into the item's text breaks the item as `enter` does, after the
/// label.
bool enter_only_takes_out(const projection::Projection& projection, std::size_t start, std::size_t end);
/// The selection taken out, keeping the constructs it cuts whole. Whole lines of a paragraph or list item
/// take a line break with them, since the line left empty would break in two what showed as one: the break
/// before them, which becomes a space when text follows, or the one after at the leaf's first line and
/// below a line that a comment ends.
Edit taken_away(const projection::Projection& projection, std::size_t start, std::size_t end);
/// Backspace, or Delete with `forward`; nothing where the key does nothing.
std::optional<Edit> delete_at(const projection::Projection& projection, std::size_t start, std::size_t end,
                              bool forward, bool by_word);

/// Tab, or Shift+Tab with `backwards`: the next cell in a table, else the list items nested or lifted.
std::optional<Edit> tab(const projection::Projection& projection, std::size_t start, std::size_t end,
                        bool backwards);

/// Enter on a line of labels: the caret goes to the start of the body, with room before text that follows.
Edit into_body(std::string_view source, std::size_t at, bool extra_line);
/// Enter in a heading: the caret goes to the line below, with a line opened before a command there.
Edit below(std::string_view source, std::size_t at);
/// `step` at `start`, after deleting the selection when there is one.
Edit replacing(std::string_view source, std::size_t start, std::size_t end,
               FunctionRef<Edit(std::string_view, std::size_t)> step);

struct HeadingTitle {
    Range heading;
    Range title;
};
/// The sectioning command whose title starts at `at`.
std::optional<HeadingTitle> heading_titled_at(const projection::Projection& projection, std::size_t at);
/// The blanks that open `at`'s line, up to `at`.
std::string_view indent_before(std::string_view source, std::size_t at);
/// Joins the two leaves around the source `start`..`end`.
Edit join(std::string_view source, std::size_t start, std::size_t end, bool forward);
/// Removing the one hidden piece `start`..`end` of a construct in the leaf: the construct gives way to its
/// content, or goes whole when it is a chip.
std::optional<Edit> unwrap(const projection::Projection& projection, std::size_t chunk, std::uint32_t leaf,
                           std::size_t start, std::size_t end);
/// Whether the edit would let a `%` comment take in the next line.
bool ends_comment(std::string_view source, const Edit& edit);

}  // namespace quorbin::latex::rules::keys
