#pragma once

#include "core/logs/site.h"
#include "support/range.h"
#include "tamsi/base/input/buffer/position.h"

#include <cstdint>
#include <variant>

namespace quorbin {
class Rope;
}

namespace quorbin::application::jump {

/// A line, counting from 1; 0 counts as 1.
struct Line {
    std::uint32_t number = 1;
};

/// A line as TeX counts it in its errors and its SyncTeX records, from 1: a CR that no LF follows ends one
/// too, inside one line of the editor.
struct TexLine {
    std::uint32_t number = 1;
};

/// The line of a compile error, as TeX counts it, with what the log says about where on that line TeX
/// stopped.
struct LogSite {
    std::uint32_t line = 1;
    core::logs::ErrorSite site;
};

}  // namespace quorbin::application::jump

namespace quorbin::application {

/// A place to show in the source editor: a line, a byte range of its text, a range as the language features
/// give it (code points counted from 0), a line that TeX named, or the line of a compile error.
using JumpTarget =
    std::variant<jump::Line, Range, tamsi::base::input::PositionRange, jump::TexLine, jump::LogSite>;

namespace jump {

/// Where a place revealed comes to stand in the view.
enum class Landing {
    /// Wholly in view with the least scroll: at the edge it came in by, or where it is when already shown.
    LeastScroll,
    /// Near the top, as a heading chosen in the outline, so that the text it heads shows below it.
    NearTop,
};

/// Where `place` lies in `text`, clamped to it.
Range range_in(const Rope& text, const JumpTarget& place);

}  // namespace jump

}  // namespace quorbin::application
