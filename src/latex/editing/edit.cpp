#include "latex/editing/edit.h"

#include "latex/editing/lines.h"
#include "support/rope.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::editing {

namespace {

bool has_bare_line_feed(std::string_view text) {
    return count_occurrences(text, "\n") > count_occurrences(text, "\r\n");
}

std::string with_crlf(std::string_view text) {
    return replace_all(replace_all(text, "\r\n", "\n"), "\n", "\r\n");
}

}  // namespace

Edit Edit::select(Range selection) {
    return {"", Range::at(selection.start), selection};
}

Edit Edit::around(Range range, std::string_view before, std::string_view selected, std::string_view after) {
    return {std::string(before).append(selected).append(after), range,
            Range::sized(range.start + before.size(), selected.size())};
}

Edit Edit::with_line_ends_of(std::string_view document, std::string_view unbroken) const {
    return with_line_ends_around(document, 0, unbroken);
}

Edit Edit::from(std::size_t at) const {
    return {text, {range.start + at, range.end + at}, {selection.start + at, selection.end + at}};
}

Edit Edit::with_line_ends_of(const Rope& document, std::string_view unbroken) const {
    const size_t row = document.offset_to_row(range.start);
    // From the line break before the edit's line, which may be a CR LF, to the first one at or after its
    // start, and at least all that it replaces.
    const size_t from = saturating_sub(document.line_start_offset(row), 2);
    const size_t to = std::max(range.end, std::min(document.line_end_offset(row) + 1, document.size()));
    return with_line_ends_around(document.slice({from, to}), from, unbroken);
}

/// `around` is a stretch of the document, from `at`, that holds the text `range` covers, the line break
/// before the line of `range.start` and the first one at or after it: when it holds none, neither does the
/// document, and the edit's line breaks are `unbroken`.
Edit Edit::with_line_ends_around(std::string_view around, size_t at, std::string_view unbroken) const {
    // A region that already mixes the two styles is left as mixed as it is.
    const Range local{saturating_sub(range.start, at), saturating_sub(range.end, at)};
    const std::string_view line_break = around.contains('\n') ? line_end_at(around, local.start) : unbroken;
    if (line_break == "\n" || !has_bare_line_feed(text) || has_bare_line_feed(slice(around, local)))
        return *this;

    const auto moved = [&](size_t offset) {
        if (offset <= range.start)
            return offset;
        const auto before = slice_to(text, utf8::floor_boundary(text, offset - range.start));
        return range.start + with_crlf(before).size() + saturating_sub(offset, range.start + text.size());
    };
    return {with_crlf(text), range, {moved(selection.start), moved(selection.end)}};
}

}  // namespace quorbin::latex::editing
