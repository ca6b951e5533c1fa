#pragma once

#include "latex/paste/content.h"

#include <optional>
#include <string>

namespace quorbin::latex::paste {

/// Where pasted content goes.
enum class PasteTarget : std::uint8_t {
    /// Blocks stand on their own; a table becomes a table float.
    Float,
    /// The same in a multi-column environment, where the float spans the columns.
    WideFloat,
    /// Blocks stand on their own, but no float may: a table is a bare `tabular`.
    NoFloat,
    /// Everything becomes one run of inline text.
    Inline,
};

/// Writes pasted content as LaTeX, every text escaped.
class Writer {
public:
    /// Without `links`, a link is its text followed by the address in parentheses.
    Writer(bool links, PasteTarget target) : links_(links), target_(target) {}

    /// A block at the top level: a table that can be one becomes a float where the target allows it.
    std::string top_block(const Block& block) const;
    /// Continuation lines carry `indent`; the first line is the caller's to place.
    std::string block(const Block& block, std::string_view indent) const;
    /// With `breaks`, a `Break` is a LaTeX line break; without, a space.
    std::string inline_text(const Pieces& pieces, bool breaks) const;
    /// Nothing when the table has no regular grid of one-line cells.
    std::optional<std::string> tabular(const Table& table, std::string_view indent) const;
    /// A table as paragraphs, one a row.
    std::string paragraphs(const Table& table, std::string_view indent) const;

private:
    std::string list(const List& list, std::string_view indent) const;
    std::string cell(const Blocks& cell) const;

    bool links_;
    PasteTarget target_;
};

/// A heading's pieces without the bold or italic that every one of them has.
Pieces unmarked(Pieces pieces);

/// `text` as it may stand in the address of `\href`.
std::string escape_url(std::string_view text);

}  // namespace quorbin::latex::paste
