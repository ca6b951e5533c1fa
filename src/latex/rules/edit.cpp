/*
 * Builds, composes and merges source edits as plain values, without touching a document. An edit's
 * range counts in the text before it and its selection in the text after it, and most of the
 * arithmetic here converts between the two. Work with a room runs in two steps: the room is made
 * in a copy of the text, a second edit is placed at its caret, and `then` folds both into one edit
 * on the untouched source. The projection overloads do the same on an excerpt and shift the result
 * back by its base.
 */
#include "latex/rules/edit.h"

#include "latex/projection/projection.h"
#include "support/ascii.h"

#include <algorithm>

namespace quorbin::latex::rules {

Edit insert(std::size_t start, std::size_t end, std::string_view text) {
    const std::size_t caret = start + text.size();
    return Edit{std::string(text), {start, end}, Range::at(caret)};
}

std::string after(std::string_view source, const Edit& edit) {
    std::string result(source);
    result.replace(edit.range.start, edit.range.size(), edit.text);
    return result;
}

Edit then(std::string_view between, const Edit& first, const Edit& second) {
    const std::size_t lo = std::min(first.range.start, second.range.start);
    // `hi` counts in `between`, and reaches at least the end of `first`'s text so the subtraction
    // below cannot wrap. With `first` putting "abc" over 5..7 and `second` inserting at 8, `lo` is
    // 5 and `hi` is 8, which maps back to 8 - 3 + 2 = 7: the joint edit replaces 5..7.
    const std::size_t hi = std::max(second.range.end, first.range.start + first.text.size());
    std::string text(between.substr(lo, second.range.start - lo));
    text += second.text;
    text += between.substr(second.range.end, hi - second.range.end);
    return Edit{std::move(text), {lo, hi - first.text.size() + first.range.size()}, second.selection};
}

std::optional<Edit> merge(std::string_view source, std::span<const Edit> edits) {
    if (edits.empty())
        return std::nullopt;
    const std::size_t first = edits.front().range.start;
    std::size_t pos = first;
    std::string text;
    for (const Edit& edit : edits) {
        if (edit.range.start < pos)
            return std::nullopt;
        // Source between two edits is copied in, since the merged range covers it too.
        text += source.substr(pos, edit.range.start - pos);
        text += edit.text;
        pos = std::max(pos, edit.range.end);
    }
    const Edit& last = edits.back();
    // Where the last edit's text starts once all are made. Deleting 2..5 and inserting one
    // character at 8 with the caret at 9 gives four characters of text, so `base` is 2 + 4 - 1 = 5
    // and the caret lands on 6.
    const std::size_t base = first + text.size() - last.text.size();
    const auto moved = [&](std::size_t end) { return base + (end - last.range.start); };
    return Edit{std::move(text), {first, pos}, {moved(last.selection.start), moved(last.selection.end)}};
}

namespace {

/// `edit`'s text at the room's caret, on `between`, the text with the room made.
Edit put_in_room(std::string_view between, const Edit& room, const Edit& edit) {
    const std::size_t caret = room.selection.start;
    // Only distances from `edit`'s start count, so its offsets may belong to another text than
    // `between`.
    const auto moved = [&](std::size_t end) { return caret + (end - edit.range.start); };
    const Edit at_room{edit.text, Range::at(caret), {moved(edit.selection.start), moved(edit.selection.end)}};
    return then(between, room, at_room);
}

/// What `fill` gives for the rest of the caret's line in the room, put in it, on `between`.
Edit fill_in_room(std::string_view between, const Edit& room,
                  FunctionRef<std::string(std::string_view)> fill) {
    const std::size_t caret = std::min(room.selection.start, between.size());
    // Without a line break the search gives `npos`, which the minimum turns into the end of the
    // text.
    const std::size_t line_end = std::min(between.find_first_of("\r\n", caret), between.size());
    const std::string text = fill(between.substr(caret, line_end - caret));
    return put_in_room(between, room, insert(caret, caret, text));
}

/// The chunks around a room, with the room made in them: a room and the rest of its caret's line lie in the
/// chunks that hold the room's ends, a chunk holding whole lines, and the next one when the room ends at a
/// chunk's end.
struct RoomNear {
    std::size_t base = 0;
    Edit room;
    std::string between;
};

RoomNear room_near(const projection::Projection& projection, const Edit& room) {
    const auto near = projection.excerpt(projection::At{room.range.start}, projection::At{room.range.end}, 1);
    const std::size_t base = near.base();
    Edit local{room.text,
               {room.range.start - base, room.range.end - base},
               {room.selection.start - base, room.selection.end - base}};
    std::string between = after(near.text(), local);
    return {base, std::move(local), std::move(between)};
}

}  // namespace

Edit put_in(std::string_view source, const Edit& room, const Edit& edit) {
    return put_in_room(after(source, room), room, edit);
}

Edit fill_room(std::string_view source, const Edit& room, FunctionRef<std::string(std::string_view)> fill) {
    return fill_in_room(after(source, room), room, fill);
}

Edit put_in(const projection::Projection& projection, const Edit& room, const Edit& edit) {
    const RoomNear near = room_near(projection, room);
    // `edit` needs no shift to the excerpt, unlike the room.
    return put_in_room(near.between, near.room, edit).from(near.base);
}

Edit fill_room(const projection::Projection& projection, const Edit& room,
               FunctionRef<std::string(std::string_view)> fill) {
    const RoomNear near = room_near(projection, room);
    return fill_in_room(near.between, near.room, fill).from(near.base);
}

std::string pasted_into_room(std::string_view latex, bool block, std::string_view rest) {
    std::string text(latex);
    if (block && std::ranges::any_of(rest, [](char c) { return !ascii::is_whitespace(c); }))
        text += "\n\n";
    return text;
}

std::optional<Range> types_over(const Edit& edit, std::string_view text) {
    const std::size_t caret = edit.range.start + text.size();
    // A selection typed over still qualifies: "a" over 3..5 with the caret at 4 gives 3..5.
    if (text.find_first_of("\r\n") != std::string_view::npos || edit.text != text ||
        edit.selection != Range::at(caret))
        return std::nullopt;
    return edit.range;
}

}  // namespace quorbin::latex::rules
