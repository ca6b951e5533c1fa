#include "latex/editing/edit.h"

#include "latex/editing/lines.h"
#include "support/strings.h"
#include "support/utf8.h"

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

Edit Edit::with_line_ends_of(std::string_view document) const {
    // A region that already mixes the two styles is left as mixed as it is.
    if (line_end_at(document, range.start) == "\n" || !has_bare_line_feed(text) ||
        has_bare_line_feed(slice(document, range)))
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
