#pragma once

#include "latex/editing/edit.h"

#include <optional>
#include <vector>

// Keeping `\end` in step with a `\begin` that is being typed.

namespace quorbin::latex::editing {

/// A `\begin{name}` or `\end{name}`.
struct Marker {
    std::string_view name;
    /// Where the name stands.
    Range range;
    bool begin = false;
};

/// The markers outside comments whose name is closed on its line, in order. They borrow `text`.
std::vector<Marker> markers(std::string_view text);

/// With the caret right after the name in `\begin{name`: adds the brace, a body line and the `\end`, unless
/// text follows on the line or an `\end` is already waiting.
std::optional<Edit> close_begin(std::string_view text, size_t caret);

struct Rename {
    Range range;
    std::string name;
};

/// Whether `inserted` lies in the name of the last `\begin{` before it on its line, closed by a brace on that
/// line: the only change after which `renamed_end` can find an end to rename. Reads that line alone, so
/// `text` may be the line itself, with `inserted` counted from its start.
bool in_begun_name(std::string_view text, Range inserted);

/// After `inserted` took the place of `replaced_size` bytes in the name of a `\begin`: the name of the `\end`
/// that this left without a partner, and what to write there. `text` is the text after that change.
std::optional<Rename> renamed_end(std::string_view text, Range inserted, size_t replaced_size);

}  // namespace quorbin::latex::editing
