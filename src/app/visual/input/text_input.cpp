/*
 * Carries the platform's typing, compositions and text queries into the source editor's state.
 * Changes to the source run inside `write_source`, and changes to its text are followed by `sync`,
 * so that the next step reads a projection that fits. A composition is recorded when it begins;
 * its commit may use that record to take the composition back and send the final text through the
 * typing rules. Plain text ends up in `type_text`, which chooses between an edit made by a rule
 * and ordinary insertion.
 */
#include "app/visual/input/text_input.h"

#include "app/visual/completion/completion.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/motion.h"
#include "latex/rules/brace.h"
#include "latex/rules/edit.h"
#include "latex/rules/keys.h"
#include "latex/rules/quotes.h"
#include "latex/rules/special.h"
#include "latex/rules/typing.h"
#include "platform/window/context.h"
#include "support/overloaded.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/input_buffer.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::application::visual {

namespace {

namespace rules = latex::rules;
using tamsi::base::input::HistoryDirection;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

bool is_one_character(std::string_view text) {
    return !text.empty() && utf8::char_count(text) == 1;
}

}  // namespace

// Bounds are checked first, so the rope only converts offsets inside the text. In "aé😀b" the units
// 2 to 4 are the bytes 3 to 7: the emoji is two units but four bytes.
Range input::bytes(const InputBaseState& state, Utf16Range units) {
    const Rope& text = state.text();
    const Utf16 length = text.utf16_length();
    const auto at = [&](Utf16 offset) {
        return offset >= length ? text.size() : text.utf16_to_offset(offset);
    };
    return {at(units.start), at(units.end)};
}

// The inverse of `bytes`: in "aé😀b" the bytes 3 to 7 become the units 2 to 4. Both directions
// depend on the state's present text, so convert before a change or after it, but do not carry
// offsets across one.
Utf16Range input::utf16(const InputBaseState& state, Range bytes) {
    const Rope& text = state.text();
    const auto at = [&](std::size_t offset) {
        return offset >= text.size() ? text.utf16_length() : text.offset_to_utf16(offset);
    };
    return {at(bytes.start), at(bytes.end)};
}

namespace editor {

// `syncing` is up exactly while the change runs. It is a plain flag, not a counter, so `change`
// must not call `write_source` again: the inner call would lower it too early. Syncing afterwards
// is left to the caller.
void VisualEditor::write_source(FunctionRef<void(InputBaseState&)> change) {
    syncing = true;
    source.update([&](InputBaseState& state) { change(state); });
    syncing = false;
}

void VisualEditor::typing_started() {
    hover.close();
    restart_blink();
    after = true;
    goal = {};
    reveal = reveal_steps;
}

// Only the active selection is reported, with its direction, even when there are several cursors.
std::optional<Utf16Selection> VisualEditor::selected_text_range(Context&) {
    const auto& active = source->selections().active();
    return Utf16Selection{input::utf16(*source, active.range()), active.reversed};
}

std::optional<Utf16Range> VisualEditor::marked_text_range(Context&) {
    const auto marked = source->marked_range();
    return marked ? std::optional(input::utf16(*source, *marked)) : std::nullopt;
}

std::optional<std::string> VisualEditor::text_for_range(Utf16Range range, std::optional<Utf16Range>& adjusted,
                                                        Context& window) {
    std::optional<std::string> text;
    // The state's method needs mutable access, hence the update; the answer is carried out through
    // the captured `text`.
    source.update([&](InputBaseState& state) { text = state.text_for_range(range, adjusted, window); });
    return text;
}

// The caret's box is the answer whichever range is asked about.
std::optional<Bounds> VisualEditor::bounds_for_range(Utf16Range, Bounds, Context&) {
    return caret_bounds();
}

std::optional<Utf16> VisualEditor::character_index_for_point(Point point, Context&) {
    const auto place = motion::hit(projection, geometry, point);
    if (!place)
        return std::nullopt;
    // Each kind of place that a hit can give has an `offset`, so one generic visitor serves them
    // all.
    const std::size_t offset = std::visit([](const auto& at) { return at.offset; }, *place);
    return projection.utf16_at(At{offset});
}

bool VisualEditor::accepts_text_input(Context& window) {
    return focus.is_focused(window);
}

void VisualEditor::unmark_text(Context&) {
    write_source([](InputBaseState& state) { state.unmark_text(); });
    sync(SyncReason::Internal);
}

// Ends the composition and tries to bring back the source as it was when it began. The range it
// began over is returned only if the text matches the record again; otherwise the composed text is
// still there and the caller must remove it.
std::optional<Range> VisualEditor::uncompose(const std::optional<input::Composing>& record) {
    std::optional<Range> before;
    write_source([&](InputBaseState& state) {
        state.unmark_text();
        if (!record)
            return;
        // Nothing of the composition is in the text, so an undo here would take back an earlier
        // edit.
        if (state.text() == record->text) {
            before = record->range;
            return;
        }
        const Rope composed = state.text();
        state.replay_history(HistoryDirection::Undo);
        // An undo that led to some other text is reversed by a redo. If it changed nothing there
        // is nothing to redo, which is what the comparison with `composed` finds out.
        if (state.text() == record->text)
            before = record->range;
        else if (!(state.text() == composed))
            state.replay_history(HistoryDirection::Redo);
    });
    return before;
}

// Keeps the active selection and its direction and drops the other cursors. Breaking the
// coalescing makes the next typed character start an undo step of its own.
void VisualEditor::collapse_cursors_and_end_typing_run() {
    write_source([](InputBaseState& state) {
        const auto active = state.selections().active();
        tamsi::base::input::set_selected_range_with_direction(state, active.range(), active.reversed);
        state.buffer().history().break_transaction_coalescing();
    });
}

void VisualEditor::replace_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                         Context& window) {
    last_key_at = now();
    hover.close();
    if (range) {
        const Range replaced = input::bytes(*source, *range);
        // If the range is the marked one, the mark must stay: the code below recognises a
        // composition by it. Any other range ends the composition and becomes the selection.
        if (source->marked_range() != replaced)
            write_source([&](InputBaseState& state) {
                state.unmark_text();
                tamsi::base::input::set_selected_range_with_direction(state, replaced);
            });
    }

    // The record is taken out whichever way the commit goes, so it cannot be applied to a later
    // composition.
    const auto record = std::exchange(composing, std::nullopt);
    // A composition that ends in one character (a dead key), or that began in a table cell, goes in as if it
    // had been typed: the composition is taken back, and the text goes through the typing rules.
    const auto marked = source->marked_range();
    if (marked && (is_one_character(text) || (record && record->in_cell))) {
        const auto before = uncompose(record);
        // The typing rules read the projection, which must show the text without the composition
        // by then.
        sync(SyncReason::Internal);
        // If the old text is back, the range it began over is selected again. If not, the text is
        // still the composed one, so `marked` still fits and is deleted by an edit.
        if (before)
            write_source([&](InputBaseState& state) {
                tamsi::base::input::set_selected_range_with_direction(state, *before);
            });
        else
            apply(latex::editing::Edit{"", *marked, Range::at(marked->start)}, window);
    }

    // Both are measured before typing, for the comparison after it.
    const Range selection = source->selections().active_range();
    const std::size_t length = source->text().size();
    if (source->marked_range())
        return type_text(text, window);

    // The quote is chosen from what stands around the selection before the typed character goes
    // in.
    const auto quote = rules::quotes::curly(projection, selection, text);
    type_text(text, window);
    if (!quote)
        return;
    const std::size_t caret = source->selections().active().end;
    const Rope& now_text = source->text();
    // The straight quote is only replaced if typing did nothing else. With 10 bytes and 3
    // selected, one typed byte leaves 8, and 8 + 3 = 10 + 1. A caret at 5 and a quote of two bytes
    // then replace bytes 4 to 5 and put the caret at 6.
    if (caret != 0 && now_text.size() + selection.size() == length + 1 && now_text.byte_at(caret - 1) == '"')
        apply_typed(latex::editing::Edit{std::string(*quote),
                                         {caret - 1, caret},
                                         Range::at(caret - 1 + quote->size())},
                    window);
}

void VisualEditor::take_left_in_blanks() {
    // The note is used up by the first call, whether it applies or not. It applies only while the
    // caret stands at `shown` with nothing selected and the text is unchanged.
    const auto left = std::exchange(left_in_blanks, std::nullopt);
    const auto& active = source->selections().active();
    if (!left || source->marked_range() || active.range() != Range::at(left->shown) ||
        source->text_generation() != left->generation)
        return;
    write_source([&](InputBaseState& state) {
        tamsi::base::input::set_selected_range_with_direction(state, Range::at(left->left));
    });
}

void VisualEditor::type_text(std::string_view typed, Context& window) {
    // This may move the caret, so it comes before the selection is read.
    take_left_in_blanks();
    const auto marked = source->marked_range();
    const Range selection = edited_range();
    const auto in_prose = rules::special::in_prose(projection, marked.value_or(selection), typed);
    // `text` may point into `in_prose`, which therefore has to live until the end of the function.
    const std::string_view text = in_prose ? std::string_view(*in_prose) : typed;

    std::optional<Range> over;
    bool auto_close = false;
    if (!marked) {
        // True only if the caret is where the last typed text ended and the source has not changed
        // since. Moving the caret away or editing elsewhere makes the next key count as coming
        // after a word.
        const bool typing_on =
            selection.empty() && typed_to == TypedTo{selection.start, source->text_generation()};
        const auto after_name = typing_on ? rules::special::AfterName::Name : rules::special::AfterName::Word;
        if (const auto edit = rules::typed(projection, selection, text, after_name)) {
            // An edit that merely types the text over some range goes the ordinary way below, with
            // that range selected first. Any other edit is applied as the rule gave it.
            over = rules::types_over(*edit, text);
            if (!over)
                return apply_typed(*edit, window);
        } else if (selection != source->selections().active_range()) {
            // The range to edit is not what the state has selected, so it has to be selected
            // before typing.
            over = selection;
        } else {
            auto_close = rules::brace::pairs_brace(projection, selection, text);
        }
    }

    typing_started();
    // A brace after a command name opens its argument: it pairs wherever it is typed, also before a word,
    // which the source editor's pairing would leave to fall into the argument.
    if (auto_close && text == "{" && selection.empty()) {
        // With the caret at 7, "{}" fills 7 to 9, the caret goes to 8, and the pair is recorded as
        // 7 to 8 and 8 to 9.
        write_source([&](InputBaseState& state) {
            const std::size_t between = selection.start + 1;
            state.change_text(
                TextReplacement::ranges({{selection, "{}"}}),
                {.edit = {
                     .origin = tamsi::base::input::EditOrigin::Typed,
                     .selections_after = {state.selections().active().collapsed_to(between)},
                     .auto_closed_pair = {{Range::sized(selection.start, 1), Range::sized(between, 1)}}}});
            // The text went in through `change_text`, so the state's kind is told here that it was
            // typed.
            state.kind().on_text_typed(state, text);
        });
        sync(SyncReason::Internal);
        return;
    }
    write_source([&](InputBaseState& state) {
        if (over)
            tamsi::base::input::set_selected_range_with_direction(state, *over);
        // The choice holds for this one insertion; pairing is switched on again right after it.
        state.set_auto_close(auto_close);
        state.replace_text_in_range(std::nullopt, text, window);
        state.set_auto_close(true);
    });
    sync(SyncReason::Internal);
    // Position and generation are read after the insertion, since the next key is compared with
    // them. Text that goes in over a marked range leaves no such trace.
    if (!marked)
        typed_to = TypedTo{source->selections().active().head(), source->text_generation()};
}

void VisualEditor::replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                                  std::optional<Utf16Range> selection, Context& window) {
    typing_started();
    // Only the first step of a composition gets in here. Later steps find marked text and go
    // straight to the write at the end, so the record keeps the state from the beginning.
    if (!source->marked_range()) {
        if (!range) {
            take_left_in_blanks();
            // What Select All left stands for the whole file, which a composition replaces as a key does.
            if (const Range edited = edited_range(); edited != source->selections().active_range())
                write_source([&](InputBaseState& state) {
                    tamsi::base::input::set_selected_range_with_direction(state, edited);
                });
        }
        const Range active = source->selections().active_range();
        const Range began = range ? input::bytes(*source, *range) : active;
        // This must come before any write of the composition, because `uncompose` compares the
        // text with this copy.
        composing = input::Composing{source->text(), began,
                                     latex::rules::keys::in_table_cell(projection, began.start)};
        if (!range) {
            if (const auto room = rules::before_composition(projection, active, text)) {
                dismiss_completion();
                const auto filled =
                    rules::fill_room(projection, *room, [&](std::string_view) { return std::string(text); });
                const std::size_t start = room->selection.start;
                // The whole filled room goes in first, then the mark is narrowed to the composed
                // text inside it. Each range is converted against the text at that moment: the
                // first before the room is written, the second after it.
                write_source([&](InputBaseState& state) {
                    const Utf16Range whole = input::utf16(state, filled.range);
                    state.replace_and_mark_text_in_range(whole, filled.text, std::nullopt, window);
                    const Utf16Range composed = input::utf16(state, Range::sized(start, text.size()));
                    state.replace_and_mark_text_in_range(composed, text, selection, window);
                });
                sync(SyncReason::Internal);
                return;
            }
        }
    }
    write_source(
        [&](InputBaseState& state) { state.replace_and_mark_text_in_range(range, text, selection, window); });
    sync(SyncReason::Internal);
}

}  // namespace editor

}  // namespace quorbin::application::visual
