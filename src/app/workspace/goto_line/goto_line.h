#pragma once

#include "support/result.h"

#include <cstddef>
#include <string_view>

// Asking for a line of the open file and putting the caret there.
namespace quorbin {
class Context;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::goto_line {

/// The line, counted from 1, that `entry` asks for among `line_count` lines: a whole number, clamped to them.
/// Fails, in words for the user, on an entry that is no line number.
Result<size_t> read_line(std::string_view entry, size_t line_count);

/// Opens the prompt for the open file. The caret goes to the start of the line, out of any fold.
void open(Workspace& workspace, Context& window);

}  // namespace quorbin::application::goto_line
