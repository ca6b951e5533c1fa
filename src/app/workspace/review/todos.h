#pragma once

#include "support/function_ref.h"
#include "support/range.h"
#include "support/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The notes that authors leave in their sources, `% TODO ...` and `\todo{...}`, and how one of them becomes a
// comment thread on the text beside it.
namespace quorbin::application::review {

struct Todo {
    enum class Kind : std::uint8_t {
        TrailingComment,  ///< `% TODO` after code on its line.
        CommentLine,      ///< `% TODO` on a line of its own.
        Command,          ///< `\todo{...}`.
    };

    std::string text;
    /// At the `%`, or at the backslash.
    size_t start = 0;
    /// The end of the comment's line, before its break; or just after the closing brace.
    size_t end = 0;
    Kind kind = Kind::CommentLine;

    Range range() const { return {start, end}; }
    bool operator==(const Todo&) const = default;
};

/// A note of some file of the project.
struct FileTodo {
    std::string path;
    Todo todo;
    std::uint32_t line = 1;
};

namespace todos {

/// Every note of `text`, in text order. Verbatim text, `\verb` and the bodies of definitions hold none.
std::vector<Todo> scan(std::string_view text);

/// What to cut out of the text and what to comment on instead.
struct Cut {
    Range remove;
    Range comment;
};

/// The cut that turns `todo` into a comment, or why there is none, in words for the user. `all` are the notes
/// of `text`, among them `todo`.
Result<Cut> conversion(std::string_view text, std::span<const Todo> all, const Todo& todo);

/// The line that holds `offset`, without its break.
Range line_around(std::string_view text, size_t offset);

enum class Direction : std::uint8_t { Forward, Backward };

/// Hands `visit` the lines of `text` one at a time, as `line_around` gives them, until it returns false:
/// forward from the line that holds `offset` to the last line, or backward from the line that ends just
/// before `offset` to the first.
void lines_from(std::string_view text, size_t offset, Direction direction,
                FunctionRef<bool(Range line)> visit);

}  // namespace todos

}  // namespace quorbin::application::review
