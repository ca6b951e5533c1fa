#pragma once

#include "support/range.h"

#include <optional>
#include <span>
#include <string_view>

// Lines of LaTeX source, which end in LF or CR LF. `line_start` is in support/strings.h.

namespace quorbin::latex::editing {

/// One level of indentation in the source that commands write.
inline constexpr std::string_view indent_unit = "  ";

/// The end of the line around `offset`, before its LF or CR LF (`quorbin::line_end` stops after the CR).
size_t line_end(std::string_view text, size_t offset);
/// The line around `offset`, without its line break.
Range line_at(std::string_view text, size_t offset);
/// The break that ends the line around `offset`; on the last line, the one before it; else LF.
std::string_view line_end_at(std::string_view text, size_t offset);
/// The line before the one around `offset`, without its LF but with its CR.
std::optional<std::string_view> line_before(std::string_view text, size_t offset);

struct NextLine {
    size_t start = 0;
    /// The break that comes before it.
    std::string_view line_break;
};

std::optional<NextLine> line_after(std::string_view text, size_t offset);

/// How many spaces and tabs `line` starts with.
size_t line_indent(std::string_view line);
/// The bytes of leading white space that all the lines, blank ones aside, have in common.
size_t shared_indent(std::span<const std::string_view> lines);
/// The end of `selection`, but on the line before if it only reaches the start of a line.
size_t last_selected(std::string_view text, Range selection);
/// `line` up to its first unescaped `%`.
std::string_view uncommented(std::string_view line);

}  // namespace quorbin::latex::editing
