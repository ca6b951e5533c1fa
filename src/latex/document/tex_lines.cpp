/*
 * Finds lines as TeX counts them and converts between their numbers and byte offsets. Both lookups
 * rebuild the list of line starts, so each call scans the whole text.
 */
#include "latex/document/tex_lines.h"

#include "support/rope.h"
#include "support/saturating.h"

#include <algorithm>
#include <cstring>

namespace quorbin::latex {

std::vector<size_t> tex_line_starts(std::span<const std::string_view> chunks) {
    std::vector<size_t> starts{0};
    size_t offset = 0;
    bool after_cr =
        false;  // A CR ended the chunk before, and what follows it decides whether it ends a line.
    for (const std::string_view chunk : chunks) {
        for (size_t at = 0; at < chunk.size(); ++at) {
            const char byte = chunk[at];
            // `a\rb` gives starts 0 and 2, while `a\r\nb` gives 0 and 3, even if a chunk ends
            // between CR and LF.
            if (after_cr && byte != '\n')
                starts.push_back(offset + at);
            after_cr = byte == '\r';
            if (byte == '\n')
                starts.push_back(offset + at + 1);
        }
        offset += chunk.size();
    }
    // A CR at the very end also starts a last, empty line.
    if (after_cr)
        starts.push_back(offset);
    return starts;
}

std::vector<size_t> tex_line_starts(const Rope& text) {
    return tex_line_starts(text.chunks({0, text.size()}));
}

Range tex_line(const Rope& text, std::uint32_t number) {
    const std::vector<size_t> starts = tex_line_starts(text);
    // Number 0 is treated as 1. `starts` holds at least the 0, so its size less one cannot wrap.
    const size_t index = std::min<size_t>(saturating_sub(number, 1), starts.size() - 1);
    size_t end = index + 1 < starts.size() ? starts[index + 1] : text.size();
    // The LF must go first, or the CR of a CR LF would stay.
    if (end > starts[index] && text.byte_at(end - 1) == '\n')
        --end;
    if (end > starts[index] && text.byte_at(end - 1) == '\r')
        --end;
    return {starts[index], end};
}

std::uint32_t tex_line_of(const Rope& text, size_t offset) {
    const std::vector<size_t> starts = tex_line_starts(text);
    return static_cast<std::uint32_t>(std::ranges::upper_bound(starts, offset) - starts.begin());
}

}  // namespace quorbin::latex
