#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

// Asking for a line of the open file and putting the caret there.
namespace quorbin {
class Context;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::goto_line {

/// A line counted from 1, or why the entry is none.
using Target = std::variant<size_t, std::string_view>;

/// The line that `entry` asks for, among `line_count` lines: a whole number, clamped to them.
Target read_line(std::string_view entry, size_t line_count);

/// Opens the prompt for the open file. The caret goes to the start of the line, out of any fold.
void open(Workspace& workspace, Context& window);

}  // namespace quorbin::application::goto_line
