#pragma once

#include "latex/editing/edit.h"
#include "support/function_ref.h"
#include "support/range.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The editing rules of the visual editor: pure functions that turn an action at a selection of the projection
// into one source edit that keeps the LaTeX whole, into nothing (the rule does not apply), or into a refusal
// sentence for the user. This file holds their common outcome and the small algebra they build edits with.

namespace quorbin::latex::projection {
class Projection;
}

namespace quorbin::latex::rules {

using editing::Edit;

/// What a rule that may refuse gives: an edit to apply, nothing (it does not apply), or a sentence for the
/// user.
struct RuleOutcome {
    struct Declined {
        friend bool operator==(const Declined&, const Declined&) = default;
    };
    struct Refused {
        std::string message;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    std::variant<Declined, Edit, Refused> value;

    static RuleOutcome declined() { return {Declined{}}; }
    static RuleOutcome refused(std::string message) { return {Refused{std::move(message)}}; }
    static RuleOutcome edit(Edit edit) { return {std::move(edit)}; }

    const Edit* as_edit() const { return std::get_if<Edit>(&value); }
    const std::string* refusal() const {
        const auto* refused = std::get_if<Refused>(&value);
        return refused ? &refused->message : nullptr;
    }
    bool is_declined() const { return std::holds_alternative<Declined>(value); }
    friend bool operator==(const RuleOutcome&, const RuleOutcome&) = default;
};

/// `text` over `start`..`end`, with the caret after it.
Edit insert(std::size_t start, std::size_t end, std::string_view text);
/// `source` with the edit made.
std::string after(std::string_view source, const Edit& edit);
/// `first` and then `second`, which is expressed on `between` (the source after `first`), as one edit on the
/// source before `first`. The selection is `second`'s.
Edit then(std::string_view between, const Edit& first, const Edit& second);
/// Edits in ascending order that do not overlap (they may touch) as one edit, selecting what the last one
/// selects. Nothing when the list is empty or out of order.
std::optional<Edit> merge(std::string_view source, std::span<const Edit> edits);
/// The room edit, and then `edit`'s text at the room's caret, whatever `edit` replaced before.
Edit put_in(std::string_view source, const Edit& room, const Edit& edit);
/// The room edit, and then the text that `fill` gives for the rest of the caret's line in the room.
Edit fill_room(std::string_view source, const Edit& room, FunctionRef<std::string(std::string_view)> fill);
/// The same two on the projection's text, reading only the chunks around the room.
Edit put_in(const projection::Projection& projection, const Edit& room, const Edit& edit);
Edit fill_room(const projection::Projection& projection, const Edit& room,
               FunctionRef<std::string(std::string_view)> fill);
/// The text that goes into a room for pasted LaTeX: a block is followed by a paragraph break when text
/// follows on the caret's line.
std::string pasted_into_room(std::string_view latex, bool block, std::string_view rest);
/// What `edit`, made by typing `text`, replaces when it is nothing but plain typing of `text` on one line;
/// the source editor may then type it itself.
std::optional<Range> types_over(const Edit& edit, std::string_view text);

}  // namespace quorbin::latex::rules
