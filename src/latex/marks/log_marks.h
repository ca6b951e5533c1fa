#pragma once

#include "latex/checks/code_checks.h"
#include "support/range.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core::logs {
struct Card;
}

/// What the last compile's log says about the lines of one file.
namespace quorbin::latex::marks {

/// A mark on a whole line.
struct Row {
    /// A bad box: the line is tinted.
    bool highlight = false;
    /// A warning that names no place within the line: an icon in the gutter.
    bool icon = false;

    bool operator==(const Row&) const = default;
};

/// By line, from 0.
using Rows = std::map<std::size_t, Row>;

/// An underlined range.
struct Mark {
    Range range;
    codecheck::Severity severity = codecheck::Severity::Error;
    std::string message;

    bool operator==(const Mark&) const = default;
};

struct LogMarks {
    /// In the order of the cards.
    std::vector<Mark> marks;
    Rows rows;
};

/// The marks that `cards`, with the log they came from, leave on `text`, the current text of the project file
/// `path`. Cards of other files, and of lines that `text` lacks, leave none.
LogMarks compile_marks(std::span<const std::string> log_lines, std::span<const core::logs::Card> cards,
                       std::string_view path, std::string_view text);

/// Where `key` stands in `line` as an item of a braced comma list.
std::optional<Range> key_in(std::string_view line, std::string_view key);

/// What follows the first `open` up to the first `close` after it.
std::optional<std::string_view> between(std::string_view text, std::string_view open, std::string_view close);

}  // namespace quorbin::latex::marks
