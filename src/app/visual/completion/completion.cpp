/*
 * Opens, walks and closes the completion list of the source editor, inserts the chosen item, and
 * takes back an inserted key that was left unfilled. Items picked from the open list and the first
 * suggestion taken without one both go through `insert_suggestion`, which may defer
 * `step_past_brace`. An unfilled key is held in `pending_key`, where Escape or a caret that has
 * left it leads to `drop_pending_key`, which undoes the edit. That undo applies only while the
 * source's text generation is still the one stored with the key.
 */
#include "app/visual/completion/completion.h"

#include "app/common/completion_records.h"
#include "app/visual/editor/editor.h"
#include "app/visual/tips/tips.h"
#include "latex/rules/special.h"
#include "platform/window/context.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/buffer/undo_manager.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::application::visual {

namespace base_input = tamsi::base::input;
using base_input::InputBaseState;
using base_input::lsp::CompletionItemKind;

namespace completion {

// Finds what the edit changed by stripping the common prefix and suffix of both texts. From "ab"
// to "a\cite{}b" with the caret at 7, one byte matches at each end, giving start 1, end 8 and
// growth 7. None for a selection that is not empty or an unchanged text.
std::optional<PendingKey> PendingKey::of(std::string_view before, std::string_view after, Range selection,
                                         std::uint64_t version) {
    if (!selection.empty() || before == after)
        return std::nullopt;
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix: from "aa" to "aaa" the prefix takes 2, so the
    // suffix gets 0. Unbounded, it would count the same bytes twice and put the end before the
    // start.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return PendingKey{
        .start = std::min(prefix, selection.start),
        .end = std::max(after.size() - suffix, selection.end),
        .version = version,
        .growth = static_cast<std::int64_t>(after.size()) - static_cast<std::int64_t>(before.size()),
        .caret = selection.start,
    };
}

// Maps an offset in the text with the key to one in the text without it. With start 1, end 8 and
// growth 7, offset 9 becomes 2, while 5, inside the key, becomes 1.
std::size_t PendingKey::without(std::size_t offset) const {
    if (offset <= start)
        return offset;
    if (offset < end)
        return start;
    return static_cast<std::size_t>(static_cast<std::int64_t>(offset) - growth);
}

std::size_t caret_of(const InputBaseState& source) {
    if (const auto marked = source.marked_range())
        return marked->end;
    return source.selections().active().head();
}

namespace {

/// The edit that inserting `item` over `word` makes, as `insert_completion` makes it.
latex::editing::Edit inserted(const InputBaseState& source, const Item& item, Range word) {
    if (item.text_edit) {
        const Range range = base_input::positions_to_range(source.text(), item.text_edit->range);
        return latex::rules::insert(range.start, range.end, item.text_edit->new_text);
    }
    // `insert_text` is added after the word, which stays; a label, below, replaces the word.
    if (item.insert_text)
        return latex::rules::insert(word.end, word.end, *item.insert_text);
    return latex::rules::insert(word.start, word.end, item.label);
}

}  // namespace

// The items are borrowed from the source's menu, so the result must not be kept across a change of
// that menu.
std::optional<Shown> shown(const InputBaseState& source) {
    if (!source.is_code_editor())
        return std::nullopt;
    const auto& menu = base_input::extras_of(source).menu_content;
    if (!menu.completions.open || !menu.trigger_offset || menu.completions.items.empty())
        return std::nullopt;
    // With a trigger at 10 and a query of 2 bytes, the list counts as shown only while the caret
    // is at 12.
    if (*menu.trigger_offset + menu.query.size() != caret_of(source))
        return std::nullopt;
    return Shown{&menu.completions.items, menu.completions.generation, *menu.trigger_offset};
}

std::size_t stepped(std::size_t index, int step, std::size_t count) {
    if (count == 0)
        return 0;
    const auto n = static_cast<std::int64_t>(count);
    // The remainder keeps the sign of the dividend: from 0 by -1 among 5 it is -1, which the next
    // line turns into 4.
    const std::int64_t moved = (static_cast<std::int64_t>(index) + step) % n;
    return static_cast<std::size_t>(moved < 0 ? moved + n : moved);
}

std::string_view kind_tag(const Item& item) {
    if (!item.kind)
        return "cmd";
    switch (*item.kind) {
    case CompletionItemKind::Module: return "env";
    case CompletionItemKind::Value: return "cite";
    case CompletionItemKind::File: return "file";
    case CompletionItemKind::Reference:
        return item.detail && item.detail->size() >= 6 && item.detail->starts_with("Zotero") ? "zotero"
                                                                                             : "ref";
    default: return "cmd";
    }
}

}  // namespace completion

namespace editor {

void VisualEditor::show_completions(Context&) {
    if (!source->is_code_editor())
        return;
    write_source([](InputBaseState& state) { base_input::show_completions(state); });
    sync(SyncReason::Internal);
}

void VisualEditor::dismiss_completion() {
    // `enter_first_suggestion` passes this mark on to `first_suggestion`. It is taken even when
    // the source is no code editor.
    request_watermark = completion_requests();
    typed_to.reset();
    if (!source->is_code_editor())
        return;
    write_source([](InputBaseState& state) {
        // An answer still on its way would open the list again.
        base_input::extras_of(state).pending_menu_request.cancel();
        base_input::dismiss_completion_overlay(state);
    });
}

bool VisualEditor::move_pick(int step) {
    const auto list = completion::shown(*source);
    if (!list)
        return false;
    // The index is stored with the generation of its list, so that it can be told from a pick made
    // in another one.
    pick = {list->list, completion::stepped(pick.in(list->list), step, list->items->size())};
    notify();
    return true;
}

bool VisualEditor::accept_pick(Context& window) {
    const auto list = completion::shown(*source);
    if (!list)
        return false;
    accept_completion(pick.in(list->list), window);
    return true;
}

void VisualEditor::accept_completion(std::size_t index, Context& window) {
    if (!source->is_code_editor())
        return;
    const auto& menu = base_input::extras_of(*source).menu_content;
    if (index >= menu.completions.items.size())
        return;
    // A copy, because inserting dismisses the menu that owns the item.
    const completion::Item item = menu.completions.items[index];
    const std::size_t caret = completion::caret_of(*source);
    // Without a trigger the word is empty, and a trigger past the caret is pulled back to it, so
    // that start never exceeds end.
    insert_suggestion(item, std::min(menu.trigger_offset.value_or(caret), caret), caret, window);
}

void VisualEditor::insert_suggestion(const completion::Item& item, std::size_t start, std::size_t end,
                                     Context& window) {
    tips::drop_pointer_tip(*this);
    hover.close();
    restart_blink();
    typed_to.reset();
    std::size_t caret = 0;
    bool changed = false;
    // A word completed right after a control word keeps out of its name, as a typed one does.
    const auto apart = latex::rules::special::apart_from_control_word(
        projection, completion::inserted(*source, item, {start, end}));
    write_source([&](InputBaseState& state) {
        const Rope before = state.text();
        base_input::insert_completion(state, item, {start, end});
        // Put before the text inserted, which leaves the space's place as it was.
        if (apart)
            state.change_text(base_input::TextReplacement::ranges({{Range::at(apart->range.start), " "}}));
        base_input::dismiss_completion_overlay(state);
        // Read after the space is added, so that the offset handed to `step_past_brace` counts it.
        caret = state.selections().active().head();
        changed = !(state.text() == before);
    });
    sync(SyncReason::Internal);
    // A key or a name is complete once chosen: the caret goes on past the brace that closes it. A command
    // keeps the caret where its name ends, for its arguments.
    if (!item.kind || *item.kind == CompletionItemKind::Function)
        return;
    // The deferred call holds the editor weakly, and carries the caret so that it can tell whether
    // the caret has moved meanwhile.
    window.defer([editor = weak_from(this), caret, changed](Context&) {
        editor.update([&](VisualEditor& self) { self.step_past_brace(caret, changed); });
    });
}

// Does nothing unless the caret still rests where the insertion left it, directly before a closing
// brace. In "\ref{eq:a}" it goes from 9 to 10.
void VisualEditor::step_past_brace(std::size_t caret, bool edited) {
    const auto& active = source->selections().active();
    if (!active.empty() || active.start != caret)
        return;
    const Rope& text = source->text();
    if (caret >= text.size() || text.byte_at(caret) != '}')
        return;
    write_source([&](InputBaseState& state) {
        base_input::set_selected_range_with_direction(state, Range::at(caret + 1));
        // Only an insertion that changed the text has an edit of its own whose recorded selections
        // are to be updated.
        if (edited)
            state.buffer().history().record_selections_after_edit(state.selections().list());
    });
    sync(SyncReason::Internal);
}

bool VisualEditor::enter_first_suggestion(Context& window) {
    if (!source->is_code_editor())
        return false;
    const auto& menu = base_input::extras_of(*source).menu_content;
    const std::size_t caret = completion::caret_of(*source);
    // Applies only while no list is open but a trigger and its query still end at the caret.
    if (menu.completions.open || !menu.trigger_offset || *menu.trigger_offset + menu.query.size() != caret)
        return false;
    const auto item = first_suggestion(window.handle().id(), caret, request_watermark, source->text());
    if (!item)
        return false;
    // The range is empty, so a label goes in at the caret and replaces nothing.
    insert_suggestion(*item, caret, caret, window);
    return true;
}

bool VisualEditor::escape_completion(Context& window) {
    // Read first, since both calls below can close the list. Each runs whatever the other finds,
    // so one Escape closes the list and drops the key.
    const bool listed = completion::shown(*source).has_value();
    const bool dropped = drop_pending_key(window);
    dismiss_completion();
    return listed || dropped;
}

bool VisualEditor::drop_pending_key(Context& window) {
    // The key is cleared whatever follows, so it is dropped at most once. If the text has changed
    // since, undoing would take back another edit, and the key is merely forgotten.
    const auto key = std::exchange(pending_key, std::nullopt);
    if (!key || source->text_generation() != key->version)
        return false;
    const auto& active = source->selections().active();
    // Both ends are read before the undo, as they are offsets in the text that still has the key.
    const std::size_t anchor = active.anchor();
    const std::size_t head_at = active.head();
    dismiss_completion();
    history(true, window);
    // A selection that has left the key's caret is put back at the matching place in the restored
    // text; otherwise the one that the undo leaves stands.
    if (anchor != key->caret || head_at != key->caret)
        select(key->without(anchor), key->without(head_at), CaretIntent::keep());
    return true;
}

// The key stays while the editor has focus, the caret rests in it and the text is unchanged.
// During a drag nothing is decided.
void VisualEditor::watch_pending_key(Context& window) {
    if (!pending_key || drag)
        return;
    const auto& active = source->selections().active();
    const bool resting = active.empty() && active.start == pending_key->caret && window.focused() == focus;
    if (resting && source->text_generation() == pending_key->version)
        return;
    window.defer([editor = weak_from(this)](Context& window) {
        editor.update([&](VisualEditor& self) { self.drop_pending_key(window); });
    });
}

}  // namespace editor

}  // namespace quorbin::application::visual
