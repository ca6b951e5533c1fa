/*
 * Connects one text view to the selection of its window. The window calls in through hooks and
 * events, which find the adapter by way of the weak view and turn what they hear into flags and a
 * stored snapshot. A frame runs from begin_frame, which empties what was painted, through
 * painting, which reads painted_selection, to register_frame, which hands the new boxes and runs
 * to the handle. Copying and reporting then read the selection back from the document's blocks.
 * Select-all and multi clicks are kept here rather than as window points, and a later press or
 * reset ends a multi click.
 */
#include "tamsi/base/text/view/selection_adapter.h"

#include "platform/window/context.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/view/state.h"

namespace quorbin::tamsi::base::text {

namespace {

/// Scrolling moves the window points, but not the selection.
bool is_same_selection(const std::optional<TextSelectionSnapshot>& a,
                       const std::optional<TextSelectionSnapshot>& b) {
    // Two absent snapshots count as different, so an event without a selection still marks a
    // change. It goes no further than report_change, which stays quiet if no selection had been
    // told before.
    return a && b && a->anchor == b->anchor && a->focus == b->focus && a->pressed == b->pressed &&
           a->span == b->span;
}

void clear_selection(const ParsedDocument& document) {
    for (const auto& block : document.blocks)
        text::clear_selection(*block);
}

}  // namespace

std::shared_ptr<TextViewSelectionAdapter> TextViewSelectionAdapter::create(WeakEntity<TextViewState> view) {
    using Self = TextViewSelectionAdapter;
    // The window may hold on to a participant after its view is gone.
    const auto hook = [view](auto f) {
        // Once the view is gone, a hook answers with a default value: an empty string for copying,
        // no key for a point, and nothing at all for the hooks that return void.
        return [view, f](auto&&... args) -> std::invoke_result_t<decltype(f), Self&, decltype(args)...> {
            using Outcome = std::invoke_result_t<decltype(f), Self&, decltype(args)...>;
            // This strong reference lasts through the call, which is why the hooks below can use
            // `view_.upgrade()` without checking it.
            const auto state = view.upgrade();
            return state ? std::invoke(f, *state->selection(), args...) : Outcome();
        };
    };
    auto adapter = std::make_shared<Self>(view);
    // The hooks capture the weak view and not the adapter, so neither the handle nor the
    // subscription, both owned by the adapter, keeps it alive.
    adapter->handle_.emplace(ParticipantHooks{
        .focus = hook([](Self& self, Context& context) {
            // Set before any snapshot arrives, so that a new text that comes in right after the
            // press does not reset the selection.
            self.dragging_ = true;
            context.focus(self.view_.upgrade()->focus_handle());
        }),
        .clear = hook([](Self& self) {
            self.reset();
            clear_selection(self.view_.upgrade()->document());
            self.view_.notify();
        }),
        .copy = hook(&Self::selected_text),
        .resolve_content_key = hook([](Self& self, Point point) -> std::optional<TextSelectionContentKey> {
            // The point counts from the origin of the content, while block_index_at wants a height
            // in the window. With the origin at 40, a point at 210 is looked up at 250. A view
            // that does not scroll gives no key.
            return self.view_.upgrade()->block_index_at((point + self.content_origin()).y);
        }),
    });
    adapter->subscription_ = adapter->handle_->subscribe(hook(&Self::on_event));
    return adapter;
}

void TextViewSelectionAdapter::on_event(const TextSelectionEvent& event) {
    match(
        event, [&](const selection_event::Changed& changed) { on_snapshot(changed.snapshot); },
        [&](const selection_event::AutoScroll& request) {
            // Where the view does not scroll, the speed is dropped whatever the request says.
            const bool scrollable = view_.upgrade()->settings().scrollable;
            auto_scroll_.set(scrollable ? request.speed : std::nullopt, [view = view_](float delta) {
                return view.update([&](TextViewState& state) {
                    state.list_state().scroll_by(delta);
                    state.notify();
                });
            });
        },
        [](const selection_event::Cleared&) {},
        [&](const selection_event::TouchChanged&) { view_.notify(); });
}

void TextViewSelectionAdapter::on_snapshot(const std::optional<TextSelectionSnapshot>& snapshot) {
    // The stored snapshot is replaced even if the selection is the same, so its window points keep
    // up with scrolling.
    if (!is_same_selection(std::exchange(snapshot_, snapshot), snapshot)) {
        // The kept selection belonged to the old ends. With new ones, the blocks have to be
        // projected from the points again.
        keep_ = false;
        changed_ = true;
    }
    dragging_ = snapshot && snapshot->pressed;
    // A press that turns into a selection of its own takes over from a held multi click, and the
    // local flag set for that click goes with it.
    if (dragging_ && multi_click_) {
        multi_click_.reset();
        handle_->set_local_selection(false);
    }
    view_.notify();
}

// Forgets the adapter's own state alone. The handle's local flag, the snapshot, the stale mark and
// the marks in the blocks are left to the callers. The text of the multi click may stay, since it
// is read only while `multi_click_` is set.
void TextViewSelectionAdapter::reset() {
    multi_click_.reset();
    all_ = dragging_ = keep_ = false;
    changed_ = true;
    auto_scroll_.stop();
}

void TextViewSelectionAdapter::take_own_selection() {
    reset();
    handle_->set_local_selection(true);
    view_.notify();
}

void TextViewSelectionAdapter::select_all() {
    take_own_selection();
    // This has to follow take_own_selection, whose reset turns it off.
    all_ = true;
}

void TextViewSelectionAdapter::set_multi_click_selection(const MultiClick& click, SharedString text,
                                                         CaretPair carets) {
    // content_origin needs a living view.
    if (!view_)
        return;
    take_own_selection();
    // Stored relative to the content, so that it scrolls along; painted_selection adds the origin
    // back. A click at height 300 with the origin at 40 is stored as 260, and is painted at 200
    // once the origin has moved to -60.
    multi_click_ = click + -content_origin();
    multi_click_text_ = std::move(text);
    handle_->hold_multi_click(carets, click.unit == MultiClick::Unit::Word ? SelectionUnitKind::Word
                                                                           : SelectionUnitKind::Line);
}

void TextViewSelectionAdapter::content_replaced(const ParsedDocument& outdated) {
    // The mark adds up: a second replacement before the next frame cannot take back what the first
    // one found.
    stale_ |= handle_->snapshot().has_value();
    handle_->clear_table_cell_selection();
    // These were recorded while the outdated document was painted, and project_again must not run
    // them for the new one.
    painted.copy_projections.clear();
    clear_selection(outdated);
}

void TextViewSelectionAdapter::reset_unless_dragging(const ParsedDocument& document) {
    // During a drag the user still holds the selection. The stale mark stays as well, and
    // begin_frame acts on it after the release.
    if (dragging_)
        return;
    reset();
    clear_selection(document);
    handle_->set_local_selection(false);
}

void TextViewSelectionAdapter::begin_frame(Context& context) {
    painted.line_boxes.clear();
    painted.runs.clear();
    painted.copy_projections.clear();
    painted.carets.reset();
    // The order of the test matters: while dragging, the exchange is not reached, so the mark
    // survives until a frame without a drag.
    if (!dragging_ && std::exchange(stale_, false))
        context.defer(&TextSelection::clear);
}

void TextViewSelectionAdapter::register_frame(const Hitbox& hitbox, Context& context) {
    const auto view = view_.upgrade();
    // The runs are moved out here, which is why begin_frame has to empty them before the next
    // paint adds more.
    handle_->set_hit_test_runs(std::move(painted.runs));
    handle_->register_frame({.text_rects = painted.line_boxes,
                             .hitbox = hitbox,
                             .bounds = view->content_bounds(),
                             .scroll_offset = view->scroll_offset(),
                             .carets = painted.carets,
                             .scrollable = view->settings().scrollable},
                            context);
}

// For callers that know the view to be alive, as it is upgraded without a check.
Point TextViewSelectionAdapter::content_origin() const {
    const auto view = view_.upgrade();
    return view->content_bounds().origin + view->scroll_offset();
}

const TextViewStyle& TextViewSelectionAdapter::style() const {
    return view_ ? *view_.upgrade()->settings().style : *TextViewStyle::standard();
}

bool TextViewSelectionAdapter::is_selectable() const {
    return view_ && view_.upgrade()->settings().selectable;
}

bool TextViewSelectionAdapter::shows_text_cursor() const {
    return view_ && view_.upgrade()->settings().shows_text_cursor;
}

bool TextViewSelectionAdapter::has_selection() const {
    const auto& snapshot = handle_->snapshot();
    // A selection that reaches beyond this view counts without a look at the blocks. One that lies
    // within it has to be found in at least one of them.
    if (all_ || multi_click_ || (snapshot && snapshot->span != SelectionSpan::Within))
        return true;
    // A click that slips by a pixel has two points, but nothing between them.
    return snapshot && view_ &&
           std::ranges::any_of(view_.upgrade()->document().blocks,
                               [](const SharedBlock& block) { return text::has_selection(*block); });
}

PaintedSelection TextViewSelectionAdapter::painted_selection() const {
    const auto& cells = GlobalState::get().table_cell_stack;
    return {
        .all = all_,
        .keep = keep_,
        .multi_click =
            multi_click_.transform([&](const MultiClick& click) { return click + content_origin(); }),
        .points = handle_->selection_points(cells.empty() ? std::nullopt : std::optional(cells.back())),
    };
}

bool TextViewSelectionAdapter::reveal_link_target(const SharedString& url) {
    return view_.update(&TextViewState::reveal_link_target, url).value_or(false);
}

/// The selection may have moved since the last frame.
void TextViewSelectionAdapter::project_again() const {
    // A multi click has no points to project. A kept selection that has not changed stays as
    // painted, because after a relayout its points would fall on other words.
    if (multi_click_ || !handle_->snapshot() || (keep_ && is_same_selection(snapshot_, handle_->snapshot())))
        return;
    // Resetting comes first, so a projection whose cell has no points now does not hold on to the
    // result of the last paint.
    for (const auto& projection : painted.copy_projections)
        projection.reset();
    for (const auto& projection : painted.copy_projections) {
        if (const auto points = handle_->selection_points(projection.cell))
            projection.project(*points);
    }
}

/// None where the blocks themselves know best.
std::optional<Range> TextViewSelectionAdapter::selected_blocks() const {
    const auto& snapshot = handle_->snapshot();
    if (!snapshot || multi_click_)
        return std::nullopt;
    const auto view = view_.upgrade();
    const auto& blocks = view->document().blocks;
    // A key from another participant counts that one's blocks and would be a wrong index here.
    const auto own_key = [&](const SelectionEndpoint& end) {
        return end.participant == handle_->id() ? end.content_key : std::nullopt;
    };
    const auto anchor = own_key(snapshot->anchor);
    const auto focus = own_key(snapshot->focus);
    // If the selection leaves this view, one end belongs to another participant, and the end that
    // is left marks the block.
    const auto either = anchor ? anchor : focus;
    std::optional<Range> range;
    // A selection of table cells stays in one table, so the block of the anchor is enough.
    if (handle_->table_cell_selection())
        range = anchor.transform([](size_t index) { return Range::sized(index, 1); });
    else if (snapshot->span == SelectionSpan::PassesThrough)
        return Range{0, blocks.size()};
    else if (snapshot->span == SelectionSpan::BeginsHere && either)
        range = {*either, blocks.size()};
    else if (snapshot->span == SelectionSpan::EndsHere && either)
        range = {0, *either + 1};
    else if (anchor && focus)
        range = {std::min(*anchor, *focus), std::max(*anchor, *focus) + 1};
    if (!range)
        return range;
    // An end of the selection may lie in a block and yet take in none of it.
    const auto is_missed = [&](size_t index) {
        // Comparing with an unset key gives false, so only blocks that hold an end are tested. The
        // bounds check covers a key that lies past the present blocks.
        return (index == anchor || index == focus) && index < blocks.size() &&
               !text::has_selection(*blocks[index]);
    };
    // With ends in blocks 5 and 2 the range is 2 to 6, its end excluded. If nothing is selected in
    // block 5, it shrinks to 2 to 5.
    return Range{range->start + is_missed(range->start), range->end - is_missed(range->end - 1)};
}

std::string TextViewSelectionAdapter::selected_text() const {
    const auto view = view_.upgrade();
    // The blocks still show the former text, so there is nothing to copy until the new one is
    // parsed.
    if (view->is_outdated())
        return {};
    const CopyFormat format =
        view->format() == TextFormat::Html ? CopyFormat::Plain : view->settings().copy_format;
    if (all_)
        return whole_text(view->document(), format);
    // The stored words are plain text. For another format the blocks have to write the selection
    // themselves.
    if (multi_click_ && !multi_click_text_.empty() && format == CopyFormat::Plain)
        return multi_click_text_.str();
    project_again();
    return text::selected_text(view->document(), selected_blocks(), format);
}

std::optional<Span> TextViewSelectionAdapter::selected_source_range() const {
    const auto view = view_.upgrade();
    if (view->format() == TextFormat::Html || view->is_outdated())
        return std::nullopt;
    return all_ ? Span{0, view->document().source.size()} : text::selected_source_range(view->document());
}

std::optional<TextViewSelection> TextViewSelectionAdapter::current_selection() const {
    // Starting a drag is thus told as an empty selection. The release changes `pressed`, which
    // on_snapshot takes for a change, and the result is told then.
    if (!is_selectable() || dragging_)
        return std::nullopt;
    // Braces evaluate from left to right: selected_text projects the selection again before the
    // source range is read from the same blocks.
    TextViewSelection selection{std::string(trim(selected_text())), selected_source_range()};
    if (const auto& snapshot = handle_->snapshot(); snapshot && !all_)
        selection.position = snapshot->window_points.end;
    else if (multi_click_)
        selection.position = multi_click_->position + content_origin();
    return selection.text.empty() ? std::nullopt : std::optional(std::move(selection));
}

void TextViewSelectionAdapter::report_change(const Handler<std::optional<TextViewSelection>>& handler,
                                             Context& context) {
    if (!handler) {
        // A handler that comes later hears of the selection as it is then.
        changed_ = true;
        reported_ = false;
        return;
    }
    if (!std::exchange(changed_, false))
        return;
    auto selection = current_selection();
    // Going from a selection to none is told once, and from none to none not at all. The exchange
    // stands first so that `reported_` is updated in either case.
    if (std::exchange(reported_, selection.has_value()) || selection)
        context.defer(
            [handler, selection = std::move(selection)](Context& window) { handler(selection, window); });
}

}  // namespace quorbin::tamsi::base::text
