/*
 * Turns the text of a view into a document and draws it, keeping scroll place, highlights, reveals
 * and fades in step as the text grows. New text or settings lead to a parse, at once or on a
 * worker, and both ways end in apply, which compares the old document with the new before swapping
 * them. `outdated_` tells a replacement from an addition along that path. Rendering restyles if
 * the typography changed, advances a pending reveal and hands the blocks to a list or a column;
 * prepaint then records the bounds that the selection measures from.
 */
#include "tamsi/base/text/view/state.h"

#include "platform/ui.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/view/selection_adapter.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

constexpr float list_overdraw = 1000;
// About 30 steps a second: 1000 / 33 is a little over 30.
constexpr std::chrono::milliseconds fade_interval{33};

}  // namespace

TextViewState::TextViewState(TextFormat format, SharedString text, SharedExtensions extensions)
    : format_(format),
      text_(std::move(text)),
      settings_{.extensions = std::move(extensions)},
      list_(ListState(0, list_overdraw).measure_all()),
      selection_(TextViewSelectionAdapter::create(weak_from(this))) {
    // This waits for the body because it uses members declared after the selection, such as the
    // fade. A short text has its document when the constructor returns; a long one starts out with
    // an empty document.
    replace_content();
}

TextViewState::~TextViewState() = default;

void TextViewState::set_text(SharedString text) {
    if (text == text_)
        return;
    // "Hello" followed by "Hello you" is an addition, followed by "Help" a replacement. An empty
    // text is left out, since any text starts with it. The test has to precede the move below.
    const bool appends = format_ == TextFormat::Markdown && !text_.empty() && text.view().starts_with(text_);
    text_ = std::move(text);
    if (!appends)
        replace_content();
    else if (!parse_task_.is_pending())
        start_parse();
}

void TextViewState::configure(TextViewSettings settings) {
    // An equal style in a new object is swapped for the old one, so that the comparison of
    // pointers below does not cause a relayout in each frame. Neither style may be null.
    if (settings.style != settings_.style && *settings.style == *settings_.style)
        settings.style = settings_.style;
    if (settings.style != settings_.style ||
        settings.hooks.code_block_highlighter != settings_.hooks.code_block_highlighter)
        restyle();
    if (settings.motion)
        fade_.set_motion(*settings.motion);
    // Has to be worked out before the old settings are overwritten, while replace_content has to
    // come after, as it parses with the new extensions.
    const bool parses_alike = settings.extensions->has_same_parser_configuration(*settings_.extensions);
    settings_ = std::move(settings);
    if (!parses_alike && format_ == TextFormat::Markdown)
        replace_content();
}

void TextViewState::restyle() {
    // New measures move the words under the selection's points, so the selection is first told to
    // stay as it was painted.
    selection_->keep_through_relayout();
    list_.remeasure();
}

void TextViewState::set_content_bounds(Bounds bounds) {
    // In lines that break elsewhere, the selection's points would stand for other words.
    if (std::exchange(content_bounds_, bounds).width() != bounds.width())
        selection_->keep_through_relayout();
}

void TextViewState::replace_content() {
    // Set first, because apply and start_parse both read it.
    outdated_ = true;
    // The old document is still in place here, so the marks in its blocks can be cleared.
    selection_->content_replaced(document_);
    // Otherwise a result for the former text could arrive later and overwrite the new document.
    parse_task_.cancel();
    // A text of exactly 4096 bytes is still parsed at once.
    if (text_.size() <= max_inline_parse_size)
        apply(parse_content({text_, format_, settings_.extensions}));
    else
        start_parse();
}

void TextViewState::start_parse() {
    // The present document goes along when text was added to it. After a replacement it belongs to
    // another text and is left out.
    ParseRequest request{text_, format_, settings_.extensions,
                         outdated_ ? std::nullopt : std::optional(document_)};
    parse_task_ = parse_in_background(weak_from(this), std::move(request));
}

Task<> TextViewState::parse_in_background(WeakEntity<TextViewState> state, ParseRequest request) {
    // Taken before the request is moved into the job.
    const size_t size = request.text.size();
    auto job = in_background([request = std::move(request)] { return parse_content(request); });
    auto parsed = co_await std::move(job);
    state.update([&](TextViewState& self) {
        self.apply(std::move(parsed));
        // Comparing sizes is enough, as the text can only have grown while this request ran: a
        // replacement would have cancelled it. If 5000 bytes were sent and there are 5200 now, the
        // whole text is parsed again.
        if (self.text_.size() > size)
            self.start_parse();
    });
}

void TextViewState::apply(Result<ParsedDocument> parsed) {
    // The error is read before the result is moved from. After a failure the document is empty and
    // render_blocks shows the message instead.
    parse_error_ = parsed ? std::nullopt : std::optional(parsed.error().chain());
    ParsedDocument next = std::move(parsed).value_or(ParsedDocument());
    // The steps from here to the fade compare `document_` with `next`, so they have to run before
    // the move.
    follow_leaves(next);
    resize_list(next);
    if (outdated_)
        fade_.clear();
    else
        fade_.record(document_, next, now());
    document_ = std::move(next);
    // Both caches were built from the former document.
    index_.reset();
    accessible_text_.reset();
    // The mark is lowered only now, since the steps above still depend on it.
    if (std::exchange(outdated_, false))
        selection_->reset_unless_dragging(document_);
    notify();
}

void TextViewState::follow_leaves(const ParsedDocument& next) {
    if (!range_highlights_ && !pending_reveal_)
        return;
    const LeafRemap remap(document_, next);
    // A target whose leaf has no counterpart in the new document is given up.
    if (pending_reveal_ && !pending_reveal_->remap(remap))
        pending_reveal_.reset();
    if (!range_highlights_)
        return;
    RangeHighlightFrame frame;
    for (const auto& [key, ranges] : *range_highlights_) {
        for (const auto& [range, color] : ranges) {
            if (const auto kept = remap.map({key, range}))
                frame[kept->key].push_back({kept->range, color});
        }
    }
    // Frames already handed to rendering share the old map, so a new one is built instead of
    // changing it. Null when nothing is left lets the next parse return early.
    range_highlights_ = frame.empty() ? nullptr : std::make_shared<RangeHighlightFrame>(std::move(frame));
}

void TextViewState::resize_list(const ParsedDocument& next) {
    const size_t old_count = document_.blocks.size();
    const size_t new_count = next.blocks.size();
    // With another number of blocks, a replaced text has no items worth matching, so the list
    // starts over.
    if (outdated_ && old_count != new_count)
        return list_.reset(new_count);
    // From 5 blocks to 7, with the first 4 unchanged, `common` is 5: item 4 is measured again and
    // 2 items are inserted at 5. From 5 to 3, items 3 and 4 are removed.
    const size_t common = std::min(old_count, new_count);
    const auto unchanged =
        static_cast<size_t>(std::ranges::mismatch(document_.blocks, next.blocks).in2 - next.blocks.begin());
    // The block that was last gains a gap below it.
    list_.remeasure_items({std::min(unchanged, saturating_sub(common, 1)), common});
    list_.splice({common, old_count}, new_count - common);
}

const RenderedIndex& TextViewState::rendered_index() const {
    // The reference that is returned holds until the next apply, which drops the index.
    if (!index_)
        index_.emplace(document_);
    return *index_;
}

void TextViewState::describe(Div& box) const {
    // Captured again after a new document, or when select-all is switched on or off, since the
    // ends of the selection are part of the runs.
    if (const bool all = selection_->is_all_selected(); !accessible_text_ || accessible_text_->first != all) {
        const std::string& text = rendered_index().text();
        const auto ends = all ? std::optional(TextSelectionEnds{0, text.size()}) : std::nullopt;
        accessible_text_.emplace(all, A11yTextRuns::capture({"text-view", entity_id()}, text, ends));
    }
    box.role(Role::Document);
    // Pushing uses the runs up, so it works on a copy and the cached ones serve the next frame.
    if (auto runs = accessible_text_->second)
        std::move(*runs).push(box);
}

void TextViewState::set_range_highlights(const ColorRanges& source_ranges) {
    const RenderedIndex& index = rendered_index();
    RangeHighlightFrame frame;
    for (const auto& [source, color] : source_ranges) {
        const auto pieces =
            index.range_for_source(source).and_then([&](Range range) { return index.resolve(range); });
        // A source range that shows no text adds nothing. One that spans several leaves gives a
        // piece for each, and the whole frame replaces the earlier highlights.
        for (const auto& piece : pieces.value_or(std::vector<LeafRange>()))
            frame[piece.key].push_back({piece.range, color});
    }
    range_highlights_ = std::make_shared<RangeHighlightFrame>(std::move(frame));
    notify();
}

bool TextViewState::reveal_range(Range range) {
    const auto target =
        format_ == TextFormat::Markdown ? rendered_index().reveal_target(range) : std::nullopt;
    if (!target)
        return false;
    // A new target takes the place of a pending one, and its time to expire counts from now.
    pending_reveal_.emplace(*target, now());
    notify();
    return true;
}

bool TextViewState::reveal_link_target(std::string_view url) {
    // This also strips the "#": for "#setup", the name looked up is "setup".
    if (!document_.targets || !consume_prefix(url, "#"))
        return false;
    const auto target = document_.targets->find(url);
    const auto range =
        target == document_.targets->end() ? std::nullopt : rendered_index().range_for_source(target->second);
    // Only the start is revealed. A target shown from 120 to 180 scrolls to the place 120, however
    // long it is.
    return range && reveal_range(Range::at(range->start));
}

std::optional<Bounds> TextViewState::take_reveal_progress() {
    // Three cases: no report leaves the reveal waiting, a visible target ends it, and one out of
    // sight gives its bounds and stays pending.
    const auto report = pending_reveal_ ? pending_reveal_->progress() : std::nullopt;
    if (report && report->visible)
        pending_reveal_.reset();
    return report && !report->visible ? std::optional(report->bounds) : std::nullopt;
}

Point TextViewState::scroll_offset() const {
    return settings_.scrollable ? list_.scroll_px_offset_for_scrollbar() : Point();
}

std::optional<size_t> TextViewState::block_index_at(float y) const {
    if (!settings_.scrollable || list_.item_count() == 0)
        return std::nullopt;
    // The scroll top may lie past the last item, hence the clamp.
    size_t index = std::min(list_.logical_scroll_top().item, list_.item_count() - 1);
    // Walks down from the first item in view. With bottoms at 100 and 180, a height of 130 gives
    // the second item, and 100 does too. The last item is not measured, so anything below the
    // others falls to it, and a height above the view falls to the first.
    for (; index + 1 < list_.item_count(); ++index) {
        const auto bounds = list_.bounds_for_item(index);
        // Without a laid-out item on the way, the block at this height is unknown.
        if (!bounds)
            return std::nullopt;
        if (y < bounds->bottom())
            break;
    }
    return index;
}

std::shared_ptr<const StreamFadeFrame> TextViewState::next_fade_frame() {
    if (app().reduce_motion())
        fade_.clear();
    auto frame = fade_.frame(now());
    if (frame.empty())
        return nullptr;
    // One timer at a time: it causes a render, which comes back here and sets the next, until the
    // fade frame is empty.
    if (!fade_task_.is_pending())
        fade_task_ =
            after(fade_interval, [state = weak_from(this)] { state.update(&TextViewState::notify); });
    return std::make_shared<StreamFadeFrame>(std::move(frame));
}

std::optional<std::pair<TextLeafKey, RevealAt>> TextViewState::advance_reveal(Context& context) {
    // A view with a line limit does not scroll to targets, and a target that is not reached in
    // time is dropped.
    if (pending_reveal_ && (settings_.line_limit() || pending_reveal_->has_expired(now())))
        pending_reveal_.reset();
    if (!pending_reveal_)
        return std::nullopt;
    // The list draws only what is in view. Once it draws the block, the leaf inside scrolls the rest of the
    // way.
    if (const auto index = pending_reveal_->block_index(document_); index && settings_.scrollable &&
                                                                    !pending_reveal_->was_laid_out() &&
                                                                    !list_.visible_range().contains(*index))
        list_.scroll_to_reveal_item(*index);
    auto request = pending_reveal_->request();
    // While there is something to ask of the leaf, another frame is needed to carry on. Without a
    // request, the reveal is over.
    if (request)
        context.request_animation_frame();
    else
        pending_reveal_.reset();
    return request;
}

Element TextViewState::render_blocks(Context& context) {
    if (parse_error_)
        return v_flex().gap(0.25_rem).child("Failed to parse content").child(*parse_error_);
    NodeContext nodes{settings_.hooks, settings_.style, settings_.extensions};
    nodes.text_size = context.text_style().font_size_in_pixels(context.rem_size());
    nodes.link_definitions = document_.link_definitions;
    nodes.fade_frame = next_fade_frame();
    nodes.range_highlights = range_highlights_;
    // Runs before the list is built below, so that scrolling to the block takes effect in this
    // frame.
    nodes.reveal = advance_reveal(context);
    if (settings_.scrollable) {
        // The list calls back for the items it draws. The callback holds the state itself and
        // reads the document at that moment, not a copy from now.
        return list(list_,
                    [state = entity_from(this), nodes = std::move(nodes)](size_t index, Context& window) {
                        return render_root_block(state->document_, index, nodes, window);
                    })
            .size_full();
    }
    Div column = div();
    for (size_t index = 0; index < document_.blocks.size(); ++index)
        column.child(render_root_block(document_, index, nodes, context));
    return column;
}

Element TextViewState::render(Context& context) {
    const std::pair typography(context.text_style(), context.rem_size());
    // On the first render there is nothing to compare with, so the present typography stands in
    // for the old one and no restyling takes place.
    if (std::exchange(typography_, typography).value_or(typography) != typography)
        restyle();
    return div()
        .w_full()
        .when(settings_.scrollable, [](Div& box) { box.h_full(); })
        .on_prepaint(context.listener(this, [this](const Bounds& bounds) { set_content_bounds(bounds); }))
        .child(render_blocks(context));
}

}  // namespace quorbin::tamsi::base::text
