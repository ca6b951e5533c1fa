// How the platform types into an input: plain keys, input methods and the character palette.

#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/language/auto_close.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"

namespace quorbin::tamsi::base::input {

Utf16Range InputBaseState::range_to_utf16(Range range) const {
    return {text().offset_to_utf16(range.start), text().offset_to_utf16(range.end)};
}

Range InputBaseState::range_from_utf16(Utf16Range range) const {
    return {text().utf16_to_offset(range.start), text().utf16_to_offset(range.end)};
}

std::string InputBaseState::readable_text(Range range) const {
    // A character of 4 bytes in UTF-8 takes 2 units in UTF-16 and so gives 2 bullets. The masked
    // text thus has the length that the platform's own ranges count with.
    return settings.masked ? repeat("•", range_to_utf16(range).size().value()) : text().slice(range);
}

std::optional<Utf16Selection> InputBaseState::selected_text_range(Context&) {
    const auto& active = selections().active();
    return Utf16Selection{range_to_utf16(active.range()), active.reversed};
}

std::optional<Utf16Range> InputBaseState::marked_text_range(Context&) {
    const auto marked = marked_range();
    return marked ? std::optional(range_to_utf16(*marked)) : std::nullopt;
}

std::optional<Utf16> InputBaseState::text_length_utf16(Context&) {
    return text().utf16_length();
}

std::optional<std::string> InputBaseState::text_for_range(Utf16Range range,
                                                          std::optional<Utf16Range>& adjusted, Context&) {
    const Range bytes = range_from_utf16(range);
    // Converted back from the bytes and not copied from the request, so that it describes the very
    // text returned, even where the conversion moved an end.
    adjusted = range_to_utf16(bytes);
    return readable_text(bytes);
}

// A range named by the platform comes first, then the marked text, then the active selection. Only
// the named one is passed through `normalize_token_range`.
Range InputBaseState::replacement_range(std::optional<Utf16Range> utf16_range) const {
    if (utf16_range)
        return buffer_.normalize_token_range(range_from_utf16(*utf16_range));
    return marked_range().value_or(selections().active_range());
}

void InputBaseState::replace_text_in_range(std::optional<Utf16Range> range, std::string_view typed,
                                           Context&) {
    if (!is_editable())
        return;
    const Range replaced = replacement_range(range);
    // True only for an empty range at the caret. Replacing a selection or marked text of some
    // length therefore neither steps over a closer nor adds one. Where a typed character could do
    // both, stepping over wins, as it is tried first.
    const bool at_caret = replaced == Range::at(cursor());
    if (at_caret && type_over_closer(typed))
        return;

    if (!at_caret || !type_with_closer(typed)) {
        // With no range named, the text goes to every selection, or to the marked text while
        // composing; `replaced` is then no more than the active one.
        change_text(range ? TextReplacement::ranges({{replaced, normalize_input(typed)}})
                          : TextReplacement::selections(typed),
                    {.edit = {.origin = EditOrigin::Typed}});
    }
    // Also reached after a pair was closed, but not after stepping over a closer, which returned
    // above.
    kind_->on_text_typed(*this, typed);
}

bool InputBaseState::type_over_closer(std::string_view typed) {
    const auto* language = layout_mode.auto_close_language();
    const auto target = language ? skip_over_target(buffer_, *language, typed) : std::nullopt;
    if (!target)
        return false;
    // The text stays as it is, so there is no undo step and `change_text` does not run. What has
    // to follow the caret is therefore called here. Other carets are dropped, since one selection
    // replaces them all.
    buffer_.selections().replace_all({selections().active().collapsed_to(*target)});
    update_preferred_column(*this);
    pause_blink_cursor(*this);
    dismiss_suggestions();
    notify();
    return true;
}

bool InputBaseState::type_with_closer(std::string_view typed) {
    const auto* language = layout_mode.auto_close_language();
    const auto pair = language ? auto_close_target(buffer_, *language, typed) : std::nullopt;
    if (!pair)
        return false;
    // With the caret at 10, typing "(" inserts "()": `between` is 11, the opener is 10..11 and the
    // closer 11..12. The opener is measured back from `between` because part of it may stand there
    // already: one of two characters, the last typed at 10, is 9..11.
    const size_t between = cursor() + typed.size();
    change_text(TextReplacement::ranges({{Range::at(cursor()), std::string(typed) + pair->close}}),
                {.edit = {
                     .origin = EditOrigin::Typed,
                     .selections_after = {selections().active().collapsed_to(between)},
                     .auto_closed_pair = {{{between - pair->open.size(), between},
                                           Range::sized(between, pair->close.size())}},
                 }});
    return true;
}

void InputBaseState::replace_and_mark_text_in_range(std::optional<Utf16Range> range,
                                                    std::string_view composed,
                                                    std::optional<Utf16Range> units, Context&) {
    if (!is_editable())
        return;
    TextEdit edit{replacement_range(range), normalize_input(composed)};
    // `value()` returns a copy, so the rules judge the text as it would become while the buffer is
    // untouched. A refusal leaves any composition as it was.
    if (!is_multi_line() && !settings.rules.allows_change(
                                value(), value().replace(edit.range.start, edit.range.size(), edit.text)))
        return;
    std::optional<Range> selection;
    // `units` counts from the start of the composed text, not of the document. After a composed
    // "é", unit 1 is byte 2.
    if (units)
        selection = Range::between(utf8::utf16_to_offset(edit.text, units->start),
                                   utf8::utf16_to_offset(edit.text, units->end));

    // Taken by the first step of a composition only, so that subscribers later hear of one change
    // from the text before it, not of each step.
    if (!text_before_change_)
        text_before_change_ = text();
    // Composing does not go through `change_text`, so its steps are made here. The language
    // features are reset before the text changes, and refreshed once the followers and the
    // highlighter have caught up with it.
    kind_->reset_language_features(*this);
    const auto change = buffer_.compose(edit.range, edit.text, selection);
    follow(change);
    drive_highlighter(change);
    kind_->refresh_language_features(*this);
    pause_blink_cursor(*this);
    // With nothing left marked the composition is over, and the change has yet to be reported.
    if (!marked_range())
        unmark_text();
}

void InputBaseState::set_selected_text_range(Utf16Range range, Context&) {
    const auto old = selections().active();
    const auto [start, end] = range_from_utf16(range);
    const Range selected = buffer_.normalize_token_range(Range::between(start, end));

    // The platform names no direction, so the end that moved is taken for the head.
    const bool start_moved = selected.end == old.start || selected.end == old.end;
    // From 5..9, a new range of 3..9 or 2..5 puts the head at the start, while 5..12 leaves it at
    // the end. An unchanged range keeps its direction; its equal end would otherwise make it
    // reversed.
    set_selected_range_with_direction(*this, selected, selected == old.range() ? old.reversed : start_moved);
    scroll_to_with_padding(*this, cursor());
}

std::optional<Bounds> InputBaseState::bounds_for_range(Utf16Range range, Bounds, Context&) {
    return range_bounds(*this, range_from_utf16(range));
}

std::optional<Utf16> InputBaseState::character_index_for_point(Point point, Context&) {
    const auto offset = offset_under_point(*this, point);
    return offset ? std::optional(text().offset_to_utf16(*offset)) : std::nullopt;
}

}  // namespace quorbin::tamsi::base::input
