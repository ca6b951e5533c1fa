#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Source-editing commands run at a selection of the rendered document, with the checks that keep what the
// user sees whole: blocks only where a block may go, wrappers only around whole pieces, line commands only on
// balanced lines, and a paragraph of its own for a command given in a gap.

namespace quorbin::latex::rules::balance::commands {

/// Selects the checks of a command.
enum class CommandKind : std::uint8_t {
    FigureBlock,
    WrapBlock,
    Insert,
    InlineWrap,
    KeyCommand,
    LineCommand,
    Emphasis,
};

/// A source-editing command: an edit of the text at the range, or a refusal sentence.
using Command = FunctionRef<Result<Edit>(std::string_view, Range)>;

RuleOutcome command(const projection::Projection& projection, std::size_t start, std::size_t end,
                    CommandKind kind, Command run);
/// The room edit, and then the command at its caret, as one edit; nothing when the command changes nothing.
RuleOutcome in_room(std::string_view source, const Edit& room, Command run);
/// Why a block cannot go at the selection, or nothing when it can.
std::optional<std::string> block_refusal(const projection::Projection& projection, Range selection);
/// The whole lines of the selection, the last without its line break.
std::pair<std::size_t, std::size_t> lines(std::string_view text, Range selection);

}  // namespace quorbin::latex::rules::balance::commands
