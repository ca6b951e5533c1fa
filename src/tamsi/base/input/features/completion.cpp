/*
 * Runs two kinds of suggestion for an editor: a completion menu and an inline completion shown by
 * itself. Both the explicit request and the typed trigger find where the word starts and end in
 * one request function, which remembers that start and the query, so that later typing can carry
 * the word on or the same question be asked again. Inline completions wait for a debounce and give
 * way to an open menu. Answers arrive later, so each is checked against the editor's present state
 * before it is shown.
 */
#include "tamsi/base/input/features/completion.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/rope_ext.h"
#include "tamsi/base/input/features/request.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

// Steps back by whole encoded characters, so the result is a character boundary if `offset` is
// one. In "let foo" offset 7 gives 4; right after the space, offset 4 gives 4 again, an empty
// word.
size_t start_of_word_before(const Rope& text, size_t offset) {
    for (auto c = text.char_before(offset); c && unicode::is_word_char(*c); c = text.char_before(offset))
        offset -= utf8::encoded_size(*c);
    return offset;
}

/// Where the word starts that text typed at `offset` belongs to: with the last request's, if it carries that
/// on.
size_t start_of_typed_word(const ContextMenuContent& menu, const Rope& text, size_t offset) {
    // With an earlier start of 4 and the query "fo", text typed at 6 belongs to the word at 4 as
    // long as the text there still reads "fo"; typed at 9, it starts a word of its own. Without an
    // earlier request both offsets are equal and the result is `offset`.
    const size_t earlier = menu.trigger_offset.value_or(offset);
    // The order of the tests matters: `offset - earlier` is unsigned and would wrap for an offset
    // before the earlier start, which the first test rules out.
    const bool continues = Range::sized(earlier, menu.query.size()).touches(offset) &&
                           text.is_boundary(earlier) &&
                           text_after_matches(text, earlier, slice_to(menu.query, offset - earlier));
    return continues ? earlier : offset;
}

/// A failure counts as an empty answer.
Task<> show_when_answered(WeakEntity<InputBaseState> editor, CaretStamp stamp,
                          Answer<CompletionItems> answer) {
    auto items = co_await std::move(answer);
    // The stamp was taken when the request was made; an answer that it no longer fits is dropped
    // without touching the menu.
    editor.update([&](InputBaseState& state) {
        if (!stamp.is_current(state) || !state.is_editable())
            return;
        auto& completions = extras_of(state).menu_content.completions;
        const bool was_open = completions.open;
        completions.show(std::move(items).value_or(CompletionItems()));
        // No answer to a closed menu changes nothing on screen, and is no reason to draw the window again.
        if (was_open || completions.open)
            state.notify();
    });
}

// A list that is already open stays up until the new answer replaces it, while the code action
// menu closes at once, as its pending request shares the slot cancelled here. `start` and `query`
// are stored before the answer comes, since the next typed text and `ask_completions_again`
// compare the text with them.
void request_completions(InputBaseState& state, size_t start, std::string query,
                         const lsp::CompletionContext& trigger) {
    auto& extras = extras_of(state);
    extras.pending_menu_request.cancel();
    extras.menu_content.code_actions.open = false;
    extras.menu_content.trigger_offset = start;
    extras.menu_content.query = std::move(query);
    state.window().update([&](Context& context) {
        extras.pending_menu_request = show_when_answered(
            weak_from(&state), CaretStamp(state),
            extras.lsp.completion_provider->completions(state.text(), state.cursor(), trigger, context));
    });
    state.notify();
}

void schedule_inline_completion(InputBaseState& state) {
    using Items = std::vector<lsp::InlineCompletionItem>;
    auto& extras = extras_of(state);
    const auto& provider = extras.lsp.completion_provider;
    const auto editor = weak_from(&state);
    // Holds the cursor as it was when scheduled. It is checked twice, after the debounce to spare
    // a useless request and again on the answer, because the caret may move or a menu open during
    // either wait.
    const auto is_wanted = [cursor = state.cursor()](const InputBaseState& now) {
        return now.cursor() == cursor && !extras_of(now).menu_content.any_open();
    };

    extras.inline_completion.task = ask_after(
        provider->inline_completion_debounce(), editor,
        [=](const Rope& text, Context& context) {
            const auto now = editor.upgrade();
            return is_wanted(*now) ? provider->inline_completion(text, now->cursor(), context)
                                   : Answer<Items>::ready();
        },
        [=](InputBaseState& now, Items items) {
            if (items.empty() || !is_wanted(now))
                return;
            extras_of(now).inline_completion.item = std::move(items.front());
            now.notify();
        });
}

}  // namespace

// A query of 3 bytes marks {0, 3} of "print". Rounding down keeps a character whole: 1 byte of a
// label that starts with "é", which takes two, rounds to 0 and marks nothing.
std::vector<Range> highlight_prefix(std::string_view query, const lsp::CompletionItem& item) {
    const size_t end =
        utf8::floor_boundary(item.label, item.filter_text ? item.filter_text->size() : query.size());
    return end > 0 ? std::vector{Range{0, end}} : std::vector<Range>();
}

void show_completions(InputBaseState& state) {
    const auto& extras = extras_of(state);
    if (!extras.lsp.completion_provider || extras.menu_content.completions.open || !state.is_editable() ||
        state.marked_range())
        return;
    clear_inline_completion(state);
    state.focus();
    const size_t start = start_of_word_before(state.text(), state.cursor());
    request_completions(state, start, state.text().slice({start, state.cursor()}), {});
}

void handle_completion_trigger(InputBaseState& state, std::string_view typed) {
    const auto& extras = extras_of(state);
    if (!extras.lsp.completion_provider)
        return;
    // Must come before the scheduling, as clearing resets the inline state as a whole and would
    // discard the new task with it.
    clear_inline_completion(state);
    schedule_inline_completion(state);

    const size_t cursor = state.cursor();
    // `typed` already stands before the cursor, so its start is the cursor less its length; the
    // first test keeps that subtraction from wrapping.
    if (cursor < typed.size() ||
        !extras.lsp.completion_provider->is_completion_trigger(cursor - typed.size(), typed))
        return;
    const size_t start = start_of_typed_word(extras.menu_content, state.text(), cursor - typed.size());
    const std::string query(trim(state.readable_text({start, cursor})));
    request_completions(state, start, query, {lsp::CompletionTriggerKind::TriggerCharacter, query});
}

void ask_completions_again(InputBaseState& state) {
    auto& extras = extras_of(state);
    const ContextMenuContent& menu = extras.menu_content;
    if (!extras.lsp.completion_provider || !state.is_editable() || state.marked_range() ||
        menu.completions.open || !menu.trigger_offset)
        return;
    // A dismissed list keeps its items: only one that found nothing, or whose answer is awaited, is asked
    // for.
    if (!menu.completions.items.empty() && !extras.pending_menu_request.is_pending())
        return;
    const size_t start = *menu.trigger_offset;
    const Rope& text = state.text();
    // The caret must stand right at the end of the unchanged query: for a start of 4 and "fo",
    // that is offset 6 and no other.
    if (start + menu.query.size() != state.cursor() || !text.is_boundary(start) ||
        !text_after_matches(text, start, menu.query))
        return;
    request_completions(state, start, menu.query, {});
}

void insert_completion(InputBaseState& state, const lsp::CompletionItem& item, Range word) {
    TextEdit edit{word, item.label};
    // The item's own edit takes precedence over its other texts. Its positions are turned into
    // offsets in the text as it is now, before the change.
    if (item.text_edit)
        edit = {positions_to_range(state.text(), item.text_edit->range), item.text_edit->new_text};
    else if (item.insert_text)
        edit = {Range::at(word.end), *item.insert_text};
    state.change_text(TextReplacement::ranges({std::move(edit)}));
    state.focus();
}

void dismiss_completion_overlay(InputBaseState& state) {
    if (std::exchange(extras_of(state).menu_content.completions.open, false))
        state.notify();
}

bool accept_inline_completion(InputBaseState& state) {
    // Taken out of the state before the text changes, so the suggestion is no longer there while
    // the change is followed. Moving its text out below leaves the optional engaged, and the
    // result still tells whether there was one.
    auto item = std::exchange(extras_of(state).inline_completion.item, std::nullopt);
    if (item)
        state.change_text(
            TextReplacement::ranges({{Range::at(state.cursor()), std::move(item->insert_text)}}));
    return item.has_value();
}

bool clear_inline_completion(InputBaseState& state) {
    // Drops a scheduled request's task along with the item, but reports, and redraws for, an item
    // alone.
    const bool was_shown = std::exchange(extras_of(state).inline_completion, {}).item.has_value();
    if (was_shown)
        state.notify();
    return was_shown;
}

}  // namespace quorbin::tamsi::base::input
