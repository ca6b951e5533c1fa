#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How many words the document has, from the main document through what it includes.
namespace quorbin {
class Context;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::word_count {

/// One row of the dialog.
struct Line {
    std::string_view label;
    std::uint64_t count = 0;
    std::optional<std::string> detail;
};

/// "0 min read", "< 1 min read", "~2 min read": 225 words a minute.
std::string reading_time(std::uint64_t words);
/// The characters, and with `reading` the reading time, as a row's detail.
Line prose_line(std::string_view label, std::uint64_t words, std::uint64_t characters, bool reading);

/// Counts the main document, with the open file as the editor has it, and shows the counts in a dialog.
void show_word_count(Workspace& workspace, Context& window);

}  // namespace quorbin::application::word_count
