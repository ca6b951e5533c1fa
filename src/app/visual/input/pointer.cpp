/*
 * Turns mouse presses, drags and presses on row controls into selections of the source text. A
 * press is hit-tested against the projection and the geometry to get a source offset, which then
 * goes to `select`. Two fields carry a gesture from one event to the next: `last_press` keeps the
 * place of the first click for the clicks that follow, and `drag` keeps the range that a drag must
 * not deselect, empty while none is armed. `track_pointer` listens on the window, so moves reach
 * `drag_to` through `mouse_dragged` until `end_drag` clears the range and syncs.
 */
#include "app/visual/input/pointer.h"

#include "app/visual/editor/editor.h"
#include "app/visual/editor/motion.h"
#include "app/visual/input/spell.h"
#include "app/visual/rows/builder.h"
#include "app/visual/tips/tips.h"
#include "app/visual/toolbar/commands.h"
#include "latex/rules/selection.h"
#include "latex/scanner/live_text.h"
#include "platform/window/context.h"
#include "support/overloaded.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/input/context_menus.h"
#include "tamsi/component/menu/native_menu.h"

#include <algorithm>

namespace quorbin::application::visual {

namespace {

using latex::projection::At;

using latex::projection::ChunkKind;

// Works for each kind of place, since every alternative of the variant has an `offset`.
std::size_t offset_of(const motion::HitPlace& place) {
    return std::visit([](const auto& at) { return at.offset; }, place);
}

/// The caret takes the later of two places at a gap place too.
bool after_of(const motion::HitPlace& place) {
    const auto* caret = std::get_if<motion::Caret>(&place);
    return !caret || caret->after;
}

/// The selection that the pointer extends from `anchor` to `head`: an end in the markup of a chip, a note or
/// formatting shown as its source goes to its edge, as it does with the keys, so that what is drawn selected
/// is what a key takes away.
std::pair<std::size_t, std::size_t> extended(const latex::projection::Projection& projection,
                                             std::size_t anchor, std::size_t head) {
    if (head == anchor)
        return {anchor, head};
    // The last argument tells the direction: true when the head lies after the anchor.
    return latex::rules::selection::keeping_markup(projection, anchor, head, head > anchor);
}

}  // namespace

std::vector<Range> input::float_sources(const latex::projection::Projection& projection, std::size_t chunk) {
    const auto view = projection.view(chunk);
    if (!view)
        return {};
    // The constructs count their offsets from the start of the chunk, so this is added to get
    // source ranges.
    const std::size_t start = projection.chunks()[chunk].start().value();
    const auto& constructs = view->constructs;
    std::vector<Range> floats;
    for (const auto& entry : constructs) {
        if (!entry.construct || !entry.construct->is_float())
            continue;
        // Any construct can enclose a float, not just another float. With a float at 10 to 50, one
        // at 5 to 50 or at 10 to 60 encloses it, but one at exactly 10 to 50 does not, so two
        // equal ranges never drop each other.
        const bool enclosed = std::ranges::any_of(constructs, [&](const auto& other) {
            return &other != &entry && ((other.start < entry.start && other.end >= entry.end) ||
                                        (other.start == entry.start && other.end > entry.end));
        });
        if (!enclosed)
            floats.push_back({start + entry.start.value(), start + entry.end.value()});
    }
    // The order matters: `EditFigure` picks a float by its index in this list.
    std::ranges::sort(floats, {}, &Range::start);
    return floats;
}

namespace editor {

// The source range of the whole leaf shown at `offset`, found by mapping the two ends of the
// leaf's text back to the source. Where there is no leaf, or an end has no source place, the range
// is empty at `offset`, so the caller selects nothing but still places the caret.
std::pair<std::size_t, std::size_t> VisualEditor::leaf_range(std::size_t offset) const {
    const auto shown = projection.to_leaf(At{offset}, true);
    const auto* leaf = shown ? projection.leaf(shown->leaf) : nullptr;
    if (!leaf)
        return {offset, offset};
    const auto start = projection.to_source(shown->leaf, latex::projection::Shown{}, true);
    const auto end = projection.to_source(shown->leaf, latex::projection::Shown{leaf->text.size()}, false);
    if (!start || !end)
        return {offset, offset};
    return {start->value(), end->value()};
}

// Two clicks take the word and any other count takes the leaf. The range also becomes `drag`, so
// that moving on with the button held extends from the whole unit.
void VisualEditor::select_unit(std::size_t offset, bool side, int clicks) {
    const auto range = clicks == 2 ? motion::word_at(projection, offset) : leaf_range(offset);
    drag = range;
    select(range.first, range.second, CaretIntent::pointer(side));
    // Set again so that the drag is armed with this range whatever `select` did to it.
    drag = range;
}

void VisualEditor::mouse_down(const MouseDownEvent& event, Context& window) {
    focus.focus(window);
    switched.reset();
    // A press takes the pointer's card away, even where the caret stays.
    tips::drop_pointer_tip(*this);
    // Only a single click with the secondary modifier is offered to the command click; when that
    // declines, the press goes on as a plain one.
    if (event.click_count == 1 && event.modifiers.secondary() &&
        tips::command_click(*this, event.position, window))
        return;
    std::optional<motion::HitPlace> place;
    bool into_source = false;
    // Later clicks reuse the place of the first press instead of a new hit test, so a view that
    // opened or moved after the first click does not change which word is taken. Without a stored
    // press they are hit-tested as a first click is.
    if (event.click_count > 1 && last_press) {
        const auto* stored = std::get_if<motion::Caret>(&last_press->place);
        // The first press landed on a control, so the rest of the click sequence does nothing in
        // the text.
        if (!stored)
            return;
        place = *stored;
    } else {
        place = motion::hit(projection, geometry, event.position);
        if (!place)
            return;
        // A plain press on a display drawn as a picture goes into its source; a shift-click extends the
        // selection to the picture's edge.
        if (!event.modifiers.shift) {
            if (const auto inside = motion::press(projection, geometry, event.position)) {
                // True only when the press goes somewhere other than the plain hit; this decides
                // below whether the drag is let go before selecting.
                into_source = *inside != *place;
                place = inside;
            }
        }
    }
    const std::size_t offset = offset_of(*place);

    // A press outside a composition ends it, keeping what was composed.
    if (const auto marked = source->marked_range()) {
        // The marked range is compared in UTF-16 units, with both edges counted as inside: for
        // marks at 4 to 7, a press at 7 keeps the composition and one at 8 ends it.
        const Utf16Range units = source->range_to_utf16(*marked);
        const Utf16 at = projection.utf16_at(At{offset});
        if (at < units.start || at > units.end) {
            write_source([](tamsi::base::input::InputBaseState& state) { state.unmark_text(); });
            sync(SyncReason::Internal);
        }
    }

    const bool side = after_of(*place);
    // `last_press` is left as it is, so a third click works from the same place as the second.
    if (event.click_count >= 2)
        return select_unit(offset, side, event.click_count);

    if (event.modifiers.shift) {
        last_press = LastPress{motion::Caret{offset, side}};
        const std::size_t anchor = source->selections().active().anchor();
        // An empty range at the old anchor, so a drag after the shift-click keeps extending from
        // there and not from the pressed place.
        drag = std::pair{anchor, anchor};
        const auto [tail, head_at] = extended(projection, anchor, motion::selection_end(projection, offset));
        select(tail, head_at, CaretIntent::pointer(side));
        return;
    }
    // A press on a chip that has a key puts the caret at the key and arms no drag, so moves that
    // follow select nothing.
    if (const auto key = motion::chip_key(projection, geometry, event.position)) {
        last_press = LastPress{motion::Caret{*key, side}};
        drag.reset();
        select(*key, *key, CaretIntent::pointer(side));
        return;
    }
    last_press = LastPress{motion::Caret{offset, side}};
    // While a drag is armed the chunk shown as LaTeX stays so, and the views around the caret wait; a press
    // on a gap place lets them go at once, and so does one into a display's source, which must open for the
    // caret to stay inside it.
    if (std::holds_alternative<motion::GapPlace>(*place) || into_source)
        drag.reset();
    else
        drag = std::pair{offset, offset};
    select(offset, offset, CaretIntent::pointer(side));
    // Armed after the selection in either case, so a drag can start even from a place where it was
    // let go above.
    drag = std::pair{offset, offset};
}

// Runs at each button release, so it syncs only when a drag was armed. The range is cleared before
// the sync, because what waits on an armed drag would go on waiting otherwise.
void VisualEditor::end_drag() {
    auto_scroll.stop();
    if (std::exchange(drag, std::nullopt))
        sync(SyncReason::Internal);
}

void VisualEditor::track_pointer(Context& window) {
    using E = VisualEditor;
    window.on_mouse_event<MouseMoveEvent>(Context::listener(
        this, [](E& editor, const MouseMoveEvent& event, DispatchPhase phase, Context& context) {
            if (phase != DispatchPhase::Bubble)
                return;
            // A move without the button held while a drag is armed means that the release never
            // arrived here, so the drag ends now.
            if (event.dragging())
                editor.mouse_dragged(event, context);
            else if (editor.drag)
                editor.end_drag();
        }));
    window.on_mouse_event<MouseUpEvent>(
        Context::listener(this, [](E& editor, const MouseUpEvent&, DispatchPhase phase) {
            if (phase == DispatchPhase::Capture)
                editor.end_drag();
        }));
    window.on_mouse_event<MouseDownEvent>(
        Context::listener(this, [](E& editor, const MouseDownEvent& event, DispatchPhase phase) {
            // The capture phase comes before the bubble phase, so the first click of a sequence
            // forgets the old press before a bubbling handler stores its own. A press outside the
            // text then leaves nothing for a second click to reuse.
            if (phase == DispatchPhase::Capture && event.click_count == 1)
                editor.last_press.reset();
        }));
}

void VisualEditor::mouse_dragged(const MouseMoveEvent& event, Context& window) {
    if (!drag)
        return;
    drag_to(event.position);
    // Kept for the scroll callback: the rows move under a pointer that stays still, so the
    // selection must be worked out again at the same point after each step.
    drag_point = event.position;
    const auto speed = tamsi::base::AutoScroll::compute_delta(rows.viewport_bounds(), event.position.y);
    auto_scroll.set(speed, callback_in(window.handle(), [](VisualEditor& editor, float delta) {
                        editor.rows.scroll_by(delta);
                        if (editor.drag_point)
                            editor.drag_to(*editor.drag_point);
                        editor.notify();
                    }));
}

// With a word at 10 to 15 in `drag`, a pointer at 5 selects from 15 back to 5, one at 12 selects
// 10 to 15, and one at 20 selects 10 to 20. After a single click both ends are equal and the
// anchor simply stays. A point that hits no place leaves the selection alone.
void VisualEditor::drag_to(Point point) {
    if (!drag)
        return;
    const auto [a, b] = *drag;
    const auto place = motion::hit(projection, geometry, point);
    if (!place)
        return;
    std::size_t head_at = motion::selection_end(projection, offset_of(*place));
    std::size_t tail = a;
    // Whatever the pointer does, the word or leaf that a double or triple click took stays selected.
    if (head_at < a)
        tail = b;
    else if (head_at < b)
        head_at = b;
    std::tie(tail, head_at) = extended(projection, tail, head_at);
    const auto& active = source->selections().active();
    // Compared after the ends were widened, so moves within one place or one piece of markup do
    // not select again.
    if (active.anchor() == tail && active.head() == head_at)
        return;
    select(tail, head_at, CaretIntent::pointer(after_of(*place)));
}

void VisualEditor::context_menu(const MouseDownEvent& event, Context& window) {
    focus.focus(window);
    tips::drop_pointer_tip(*this);
    std::optional<tamsi::base::input::Misspelling> misspelling;
    if (const auto place = motion::hit(projection, geometry, event.position))
        misspelling = spell::misspelling_at(*spell, source->text(), offset_of(*place));

    namespace input = tamsi::base::input;
    tamsi::NativeMenu menu;
    tamsi::spelling_context_menu(menu, misspelling);
    menu.menu("Cut", input::Cut{}).menu("Copy", input::Copy{}).menu("Paste", input::Paste{});
    menu.separator().menu("Select All", input::SelectAll{});
    // Moved only after the menu has read it, and stored before the menu shows, for
    // `learn_spelling` and `correct_spelling` to use. A press off any marked word stores none,
    // which clears the word of an earlier menu.
    spell->misspelling = std::move(misspelling);
    menu.show(event.position, window);
}

void VisualEditor::press_control(const rows::ChunkAction& action, std::uint64_t clicks, Context& window) {
    focus.focus(window);
    tips::drop_pointer_tip(*this);
    if (clicks > 1 && last_press) {
        // The second press of a double click that began in text selects there, not on the control.
        if (const auto* stored = std::get_if<motion::Caret>(&last_press->place))
            select_unit(stored->offset, stored->after, static_cast<int>(std::min<std::uint64_t>(clicks, 3)));
        return;
    }
    last_press = LastPress{LastPress::Control{}};
    const auto chunks = projection.chunks();
    match(
        action, [&](const rows::action::ShowPreamble&) { select(0, 0, CaretIntent::reset()); },
        [&](const rows::action::HidePreamble&) {
            const std::size_t start = projection.stop(projection.body_start(), true).value();
            select(start, start, CaretIntent::reset());
        },
        [&](const rows::action::EditTitle& made) {
            const auto index = projection.index_of(made.chunk);
            // The title that the block shows.
            std::optional<Range> title =
                index ? rows::made_title(projection, *index, made.at.value()).title_source : std::nullopt;
            // Without a title of its own, the block falls back to the title argument in the
            // preamble, and to the start of the source when that is absent too.
            if (!title && !chunks.empty() && chunks.front().span.kind == ChunkKind::Preamble)
                title = latex::argument_range(projection.text(0), "title");
            if (title)
                select(title->start, title->end, CaretIntent::reset());
            else
                select(0, 0, CaretIntent::reset());
        },
        [&](const rows::action::EnterCallout& callout) {
            // The action names its chunk by identity, and a chunk that is no longer in the
            // projection makes the press do nothing.
            const auto index = projection.index_of(callout.chunk);
            if (!index)
                return;
            const auto first = projection.scan(chunks[*index].at(callout.at), true);
            const std::size_t at = first ? first->value() : chunks[*index].at(callout.at).value();
            select(at, at, CaretIntent::reset());
        },
        [&](const rows::action::EditLatex& latex) {
            const auto index = projection.index_of(latex.chunk);
            if (!index)
                return;
            projection.set_raw_chunk(latex.chunk);
            const std::size_t start = chunks[*index].start().value();
            select(start, start, CaretIntent::reset());
        },
        [&](const rows::action::FinishLatex&) {
            const auto raw = projection.raw_chunk();
            // Looked up before the raw chunk is cleared, since nothing tells afterwards which
            // chunk was open. The caret goes to the end of that chunk's content, or stays at the
            // head when none was open.
            const auto index = raw ? projection.index_of(*raw) : std::nullopt;
            projection.set_raw_chunk(std::nullopt);
            const std::size_t end =
                index ? chunks[*index].at(chunks[*index].span.content_len).value() : head();
            select(end, end, CaretIntent::keep());
        },
        [&](const rows::action::EditFigure& figure) {
            const auto index = projection.index_of(figure.chunk);
            if (!index)
                return;
            // The rows number their edit buttons in the order of the chunk's outermost floats.
            const auto floats = input::float_sources(projection, *index);
            // The number comes from the row, so it is checked against the floats found now.
            if (figure.figure < floats.size())
                toolbar::request_figure(*this, toolbar::FigureRequest::of(floats[figure.figure]), window);
        });
}

}  // namespace editor

}  // namespace quorbin::application::visual
