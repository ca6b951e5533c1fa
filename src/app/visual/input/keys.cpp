#include "latex/rules/keys.h"

#include "app/common/edit_in_editor.h"
#include "app/visual/editor/actions.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/math_tip.h"
#include "app/visual/editor/motion.h"
#include "app/visual/paste/paste.h"
#include "latex/editing/lists.h"
#include "latex/rules/balance.h"
#include "latex/rules/brace.h"
#include "latex/rules/item.h"
#include "latex/rules/selection.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "support/ascii.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::application::visual::editor {

namespace input = tamsi::base::input;
namespace ui = tamsi::base;
namespace rules = latex::rules;

namespace {

/// A page key scrolls this share of the viewport.
constexpr float page_share = 0.9f;

template <typename A, typename F>
void listen(Div& element, const VisualEditor* editor, F f) {
    element.on_action<A>(Context::listener(editor, std::move(f)));
}

}  // namespace

void VisualEditor::key_activity() {
    last_key_at = now();
    hover.close();
    switched.reset();
    left_in_blanks.reset();
}

void VisualEditor::remember_left_in_blanks(const latex::editing::Edit& edit) {
    const auto& active = source->selections().active();
    if (!edit.selection.empty() || !active.empty() || active.start <= edit.selection.start)
        return;
    const std::size_t left = edit.selection.start;
    const std::string blanks = source->text().slice({left, active.start});
    if (ascii::is_blank(static_cast<unsigned char>(blanks.front())) &&
        std::ranges::all_of(blanks,
                            [](char c) { return ascii::is_blank_or_break(static_cast<unsigned char>(c)); }) &&
        std::ranges::count(blanks, '\n') <= 1)
        left_in_blanks = LeftInBlanks{left, active.start, source->text_generation()};
}

void VisualEditor::go(std::size_t target, bool side, bool extend, motion::Goal column) {
    std::size_t anchor = target;
    if (extend) {
        const auto& active = source->selections().active();
        const bool forward = target >= active.head();
        std::tie(anchor, target) = rules::selection::keeping_markup(
            projection, active.anchor(), motion::selection_end(projection, target), forward);
    }
    select(anchor, target, CaretIntent::moved(column, side));
}

void VisualEditor::move_along(bool forward, bool by_word, bool extend) {
    key_activity();
    const auto& active = source->selections().active();
    std::size_t target = 0;
    if (by_word || extend || active.empty())
        target = motion::horizontal(projection, active.head(), forward, by_word);
    else
        target = forward ? active.end : active.start;
    go(target, true, extend, {});
}

void VisualEditor::move_line(bool down, bool extend) {
    key_activity();
    const auto place = motion::vertical(projection, geometry, head(), after, goal, down);
    if (!place) {
        reveal = reveal_steps;
        notify();
        return;
    }
    go(place->caret.offset, place->caret.after, extend, motion::Goal::column(place->goal_x));
}

void VisualEditor::move_to_line_edge(bool end, bool extend) {
    key_activity();
    const auto edge = motion::line_edge(projection, geometry, head(), after, end);
    if (!edge) {
        reveal = reveal_steps;
        notify();
        return;
    }
    go(edge->offset, edge->after, extend, {});
}

void VisualEditor::page(bool down, bool extend) {
    key_activity();
    if (page_move) {
        page_move->steps += down ? 1 : -1;
        page_move->extend = extend;
        notify();
        return;
    }
    const float delta = (down ? page_share : -page_share) * rows.viewport_bounds().height();
    if (const auto caret = caret_bounds()) {
        const float x = goal.is_set() ? goal.x : caret->left() + caret->width() / 2;
        page_move = PageMove{{x, caret->top() + caret->height() / 2},
                             delta,
                             scroll_offset(),
                             rows.logical_scroll_top(),
                             0,
                             extend};
    }
    rows.scroll_by(delta);
    notify();
}

float VisualEditor::scroll_offset() const {
    return -rows.scroll_px_offset_for_scrollbar().y;
}

void VisualEditor::escape(Context& window) {
    if (auto* tip = std::get_if<std::unique_ptr<math_tip::Tip>>(&math_tip);
        tip && *tip && (*tip)->displayed) {
        math_tip = math_tip::Dismissed{(*tip)->key};
        notify();
        return;
    }
    const auto& active = source->selections().active();
    if (active.empty()) {
        window.propagate();
        return;
    }
    const std::size_t at = active.head();
    select(at, at, CaretIntent::moved({}, after));
}

void VisualEditor::enter(bool secondary, bool line_break, Context& window) {
    if (secondary) {
        window.propagate();
        return;
    }
    key_activity();
    const Range chosen = edited_range();
    const std::size_t start = chosen.start;
    const std::size_t end = chosen.end;
    // Over a selection that cuts a construct in two, Enter only takes the selection out.
    const bool cuts = rules::keys::enter_only_takes_out(projection, start, end);
    const auto edit = cuts ? rules::balance::replace_balanced(projection, start, end, "")
                           : rules::keys::enter(projection, start, end, line_break);
    const std::uint64_t generation = source->text_generation();
    const latex::editing::Edit fitted = fitted_to(*source, edit);
    std::string replaced = source->text().slice(fitted.range);
    apply(edit, window);
    const auto& now = source->selections().active();
    const bool at_caret = start == end && now.empty();
    // Enters pressed one where the other left the caret are given back one by one.
    const bool in_a_row =
        !entered.empty() && entered.back().caret == start && entered.back().generation == generation;
    if (!at_caret || !in_a_row)
        entered.clear();
    if (!at_caret)
        return;
    // An Enter that writes nothing, as a second one at the start of the paragraph the first began or one
    // that only steps out of a heading, is given back by a Backspace that only takes the caret back: as many
    // Backspaces as Enters give back the text, where the last would otherwise take the letter before it.
    if (source->text_generation() == generation)
        entered.push_back({now.head(), generation, Range::at(now.head()), {}, start});
    else
        entered.push_back({now.head(), source->text_generation(),
                           Range::sized(fitted.range.start, fitted.text.size()), std::move(replaced), start});
}

void VisualEditor::cut(Context& window) {
    key_activity();
    if (!copy())
        return;
    const Range taken = edited_range();
    apply(rules::keys::taken_away(projection, taken.start, taken.end), window);
}

void VisualEditor::select_all() {
    select(0, source->text().size(), CaretIntent::keep());
    all_selected = AllSelected{source->text_generation(), source->selections().active_range()};
}

Range VisualEditor::edited_range() const {
    const Range active = source->selections().active_range();
    if (all_selected && !active.empty() && all_selected->shown == active &&
        all_selected->generation == source->text_generation())
        return {0, source->text().size()};
    return active;
}

void VisualEditor::delete_at(bool forward, bool by_word, Context& window) {
    key_activity();
    const auto& active = source->selections().active();
    // Ctrl+Backspace there too: the word before the caret lies past the break that Enter made.
    if (!forward && active.empty() && !entered.empty() && entered.back().caret == active.start &&
        entered.back().generation == source->text_generation()) {
        const Entered back = std::move(entered.back());
        entered.pop_back();
        if (back.written.empty() && back.replaced.empty()) {
            // Only the caret goes back, and the Enters before this one stay to be given back in turn.
            std::vector<Entered> before = std::move(entered);
            select(back.from, back.from, CaretIntent::reset());
            entered = std::move(before);
            return;
        }
        apply(latex::editing::Edit{back.replaced, back.written, Range::at(back.from)}, window);
        // The text is again as the Enter before left it, and the caret where it left it.
        if (!entered.empty())
            entered.back().generation = source->text_generation();
        return;
    }
    entered.clear();
    if (!forward && !by_word && active.empty()) {
        const std::size_t caret = active.start;
        if (const auto edit = rules::brace::empty_argument(projection, caret))
            return apply(*edit, window);
        // Backspace from a caret stop steps into a label hidden at the start of a list item, unless the caret
        // starts a heading's title, which the rule turns into a paragraph.
        if (!rules::keys::heading_titled_at(projection, caret) &&
            projection.stop(At{caret}, false) == At{caret}) {
            if (const auto label = motion::into_hidden_label(projection, caret))
                return apply(latex::editing::Edit::select(Range::at(*label)), window);
        }
    }
    // A caret that no leaf owns, as one kept where an item's text begins above a blank line, shows at the
    // stop after it: Delete takes what follows there, and not only the hidden markup up to it.
    const Range chosen = edited_range();
    const std::size_t caret =
        forward && chosen.empty() ? projection.stop(At{chosen.start}, true).value() : chosen.start;
    const auto edit =
        rules::keys::delete_at(projection, caret, std::max(caret, chosen.end), forward, by_word);
    if (!edit)
        return;
    // What only takes away the character at the caret, or the chip or break that stands there, joins the
    // deletions before it in one undo step, as in the source editor; a word, a selection and what a rule
    // rewrites are steps of their own.
    const bool at_caret = forward ? edit->range.start == caret : edit->range.end == caret;
    if (active.empty() && !by_word && at_caret && edit->text.empty() && !edit->range.empty() &&
        edit->selection == Range::at(edit->range.start)) {
        const bool naming = !forward && edit->range.size() == 1 &&
                            typed_to == TypedTo{caret, source->text_generation()} &&
                            ascii::is_alpha(source->text().byte_at(edit->range.start).value_or(' '));
        apply_deleted(*edit, forward, window);
        remember_left_in_blanks(*edit);
        // A letter of a name being typed, taken back, leaves the name being typed: what comes next mends it.
        if (naming)
            typed_to = TypedTo{source->selections().active().head(), source->text_generation()};
        return;
    }
    apply(*edit, window);
    remember_left_in_blanks(*edit);
}

void VisualEditor::delete_to_line_edge(bool end, Context& window) {
    key_activity();
    const auto& active = source->selections().active();
    Range range = active.range();
    if (active.empty()) {
        const auto edge = motion::line_edge(projection, geometry, active.start, after, end);
        if (!edge)
            return;
        range = Range::between(active.start, edge->offset);
    }
    if (!range.empty())
        apply(rules::keys::taken_away(projection, range.start, range.end), window);
}

void VisualEditor::tab(bool outdent, Context& window) {
    key_activity();
    const auto& active = source->selections().active();
    if (const auto edit = rules::keys::tab(projection, active.start, active.end, outdent))
        apply(*edit, window);
}

void VisualEditor::indent_item(bool outdent, Context& window) {
    key_activity();
    using latex::editing::ItemMove;
    const auto edit = latex::rules::item::indent(projection, source->selections().active_range(),
                                                 outdent ? ItemMove::Outdent : ItemMove::Indent);
    if (edit)
        apply(*edit, window);
}

void VisualEditor::body_edge(bool end, bool extend) {
    key_activity();
    const std::size_t target = end ? motion::document_edge(projection, true)
                                   : projection.stop(projection.body_start(), true).value();
    if (extend)
        go(target, true, true, {});
    else
        select(target, target, CaretIntent::moved({}, true));
    // The body's first stop lies below the preamble's row: the start shows the document from its top. The
    // caret is still scrolled into view should it lie lower.
    if (!end)
        rows.scroll_to({0, 0});
}

Div VisualEditor::on_keys(Div element) {
    using E = VisualEditor;
    // Motion.
    listen<input::MoveLeft>(element, this, [](E& e) { e.move_along(false, false, false); });
    listen<input::MoveRight>(element, this, [](E& e) { e.move_along(true, false, false); });
    listen<ui::SelectLeft>(element, this, [](E& e) { e.move_along(false, false, true); });
    listen<ui::SelectRight>(element, this, [](E& e) { e.move_along(true, false, true); });
    listen<input::MoveToPreviousWord>(element, this, [](E& e) { e.move_along(false, true, false); });
    listen<input::MoveToNextWord>(element, this, [](E& e) { e.move_along(true, true, false); });
    listen<input::SelectToPreviousWordStart>(element, this, [](E& e) { e.move_along(false, true, true); });
    listen<input::SelectToNextWordEnd>(element, this, [](E& e) { e.move_along(true, true, true); });
    listen<input::MoveUp>(element, this, [](E& e) { e.move_line(false, false); });
    listen<input::MoveDown>(element, this, [](E& e) { e.move_line(true, false); });
    listen<ui::SelectUp>(element, this, [](E& e) { e.move_line(false, true); });
    listen<ui::SelectDown>(element, this, [](E& e) { e.move_line(true, true); });
    listen<input::MoveHome>(element, this, [](E& e) { e.move_to_line_edge(false, false); });
    listen<input::MoveEnd>(element, this, [](E& e) { e.move_to_line_edge(true, false); });
    listen<input::SelectToStartOfLine>(element, this, [](E& e) { e.move_to_line_edge(false, true); });
    listen<input::SelectToEndOfLine>(element, this, [](E& e) { e.move_to_line_edge(true, true); });
    listen<input::MoveToStart>(element, this, [](E& e) { e.body_edge(false, false); });
    listen<input::MoveToEnd>(element, this, [](E& e) { e.body_edge(true, false); });
    listen<input::SelectToStart>(element, this, [](E& e) { e.body_edge(false, true); });
    listen<input::SelectToEnd>(element, this, [](E& e) { e.body_edge(true, true); });
    listen<input::MovePageUp>(element, this, [](E& e) { e.page(false, false); });
    listen<input::MovePageDown>(element, this, [](E& e) { e.page(true, false); });
    listen<ui::SelectPageUp>(element, this, [](E& e) { e.page(false, true); });
    listen<ui::SelectPageDown>(element, this, [](E& e) { e.page(true, true); });
    listen<input::SelectAll>(element, this, [](E& e) { e.select_all(); });
    listen<input::Escape>(element, this, [](E& e, Context& window) { e.escape(window); });
    // Editing.
    listen<input::Backspace>(element, this, [](E& e, Context& window) { e.delete_at(false, false, window); });
    listen<input::Delete>(element, this, [](E& e, Context& window) { e.delete_at(true, false, window); });
    listen<input::DeleteToPreviousWordStart>(element, this,
                                             [](E& e, Context& window) { e.delete_at(false, true, window); });
    listen<input::DeleteToNextWordEnd>(element, this,
                                       [](E& e, Context& window) { e.delete_at(true, true, window); });
    listen<input::DeleteToBeginningOfLine>(
        element, this, [](E& e, Context& window) { e.delete_to_line_edge(false, window); });
    listen<input::DeleteToEndOfLine>(element, this,
                                     [](E& e, Context& window) { e.delete_to_line_edge(true, window); });
    listen<input::Enter>(element, this, [](E& e, const input::Enter& enter, Context& window) {
        e.enter(enter.secondary, enter.shift, window);
    });
    listen<input::IndentInline>(element, this, [](E& e, Context& window) { e.tab(false, window); });
    listen<input::OutdentInline>(element, this, [](E& e, Context& window) { e.tab(true, window); });
    listen<input::Indent>(element, this, [](E& e, Context& window) { e.indent_item(false, window); });
    listen<input::Outdent>(element, this, [](E& e, Context& window) { e.indent_item(true, window); });
    listen<EditAsLatex>(element, this, [](E& e) { e.toggle_raw(); });
    // The clipboard and the history.
    listen<input::Copy>(element, this, [](E& e) { e.copy(); });
    listen<input::Cut>(element, this, [](E& e, Context& window) { e.cut(window); });
    listen<input::Paste>(element, this, [](E& e, Context& window) { e.rich_paste(window); });
    listen<paste::PastePlainText>(element, this, [](E& e, Context& window) { e.paste(true, window); });
    listen<input::Undo>(element, this, [](E& e, Context& window) { e.history(true, window); });
    listen<input::Redo>(element, this, [](E& e, Context& window) { e.history(false, window); });
    return element;
}

}  // namespace quorbin::application::visual::editor
