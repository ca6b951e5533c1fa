#pragma once

#include "latex/scanner/allowance.h"
#include "latex/scanner/commands.h"
#include "support/range.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorbin::latex {

/// Whether `%` starts a comment inside a group.
enum class GroupMode { Source, Literal };

/// Reads the arguments of commands for the scanner. Every position is a byte offset into the one text.
class Lookahead {
public:
    explicit Lookahead(std::string_view text) : text_(text), allowance_(text) {}

    /// The inside of a plain `{name}` after spaces: on one line, without a comment or a nested group.
    std::optional<Range> name_group(std::size_t position) const;
    /// The inside of a `{list}` of names after spaces, without a nested group: authors write such lists one
    /// name a line, with comments between, so it is read over lines and past comments, within the paragraph.
    std::optional<Range> list_group(std::size_t position);
    /// The brace that closes the group opening at `position`, within the paragraph.
    std::optional<std::size_t> group_close(std::size_t position, GroupMode mode);
    /// Just past the closing brace of the group at `position`, or past its opening one if it has none.
    std::size_t past_group(std::size_t position, GroupMode mode);

    /// Past spaces, and past one line break if a `[` or `{` follows it.
    std::size_t argument_start(std::size_t position) const;
    /// Past one TeX argument: a group, a control sequence or a character.
    std::size_t past_argument(std::size_t position);
    /// Past any `[...]` on this line and the spaces around them; nothing if one stays open.
    std::optional<std::size_t> skip_optional(std::size_t position);
    /// Past the next `\fi`, or at the end of the text. Conditionals do not nest.
    std::size_t skip_past_fi(std::size_t position) const;
    /// Past the name, parameters and body of a definition whose command, of class `definition`, ends at
    /// `position`: TeX keeps what they hold for later, so nothing in them counts where they stand.
    std::size_t past_definition(std::size_t position, CommandClass definition);

    /// The title of a heading whose command ends at `position`. An unclosed title ends with its line.
    std::optional<Range> title(std::size_t position);

    /// Whether a group search read to the text's end without finding its close, which text after it could
    /// hold.
    bool group_ran_out() const { return group_ran_out_; }
    /// How far the group searches that found no close read, up to the blank line or the text's end where
    /// they stopped: a brace typed before it, or one taken away, could close them. 0 when none failed.
    std::size_t open_reach() const { return open_reach_; }
    /// How many group searches found no close.
    std::size_t unclosed_groups() const { return unclosed_groups_; }

    /// How many bytes the searches have read, up to all that they may.
    std::size_t spent() const { return allowance_.spent(); }

private:
    std::optional<std::size_t> title_brace(std::size_t position);
    /// Past any bracketed arguments, each after spaces and at most one line break.
    std::size_t past_optionals(std::size_t position);

    std::string_view text_;
    Allowance allowance_;
    bool group_ran_out_ = false;
    std::size_t open_reach_ = 0;
    std::size_t unclosed_groups_ = 0;
};

}  // namespace quorbin::latex
