#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbin::tamsi::base::input {

struct TabSize {
    /// The columns of one indentation level, and between tab stops.
    size_t tab_size = 2;
    bool hard_tabs = false;

    /// The text of one indentation level.
    std::string to_string() const { return hard_tabs ? "\t" : std::string(tab_size, ' '); }

    /// The width in columns of the spaces and tabs that `line` starts with.
    size_t indent_count(std::string_view line) const;
};

}  // namespace quorbin::tamsi::base::input
