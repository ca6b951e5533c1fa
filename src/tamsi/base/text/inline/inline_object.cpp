/*
 * Takes an object that stands in a line of text through one frame: measured, fitted to a narrower
 * line if need be, prepainted, then painted. It shows as a picture, as its rendered element or,
 * where no usable size comes of those, as its text on one line, which `measured_.shrinks` marks.
 * Measures can be kept from frame to frame, and an object built from one puts off rendering until
 * fitting or prepaint needs the element. Painting also ties the object to its host's selection and
 * to its link.
 */
#include "tamsi/base/text/inline/inline_object.h"

#include "platform/element/div.h"
#include "platform/element/image_element.h"
#include "platform/paint/scene.h"
#include "platform/text/text_system.h"
#include "platform/text/wrapping.h"
#include "platform/window/context.h"
#include "tamsi/base/text/inline/placed_text.h"
#include "tamsi/base/text/model/style.h"
#include "tamsi/base/theme.h"

namespace quorbin::tamsi::base::text {

namespace {

/// Less than this between an object's bounds and its natural width is rounding, not a narrower line.
constexpr float least_narrowing = 0.5F;

// Swaps one character for one, so the length stays the same: the constructor sizes its style run
// by the text before the change.
std::string on_one_line(std::string text) {
    std::ranges::replace_if(text, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

ObjectLooks::ObjectLooks(const Context& context)
    : base_(context.text_style()), rem_size_(context.rem_size()) {}

// The rem size counts as well as the style, since the pixel sizes in a look are worked out from
// it.
bool ObjectLooks::fit(const Context& context) const {
    return rem_size_ == context.rem_size() && base_ == context.text_style();
}

const ObjectLook& ObjectLooks::of(const HighlightStyle& highlight) {
    const auto kept = std::ranges::find(kept_, highlight, &std::pair<HighlightStyle, ObjectLook>::first);
    if (kept != kept_.end())
        return kept->second;
    auto style = std::make_shared<const TextStyle>(base_.highlight(highlight));
    const InlineRenderContext run{*style, style->font_size_in_pixels(rem_size_),
                                  style->line_height_in_pixels(rem_size_), rem_size_};
    // Moving the pointer leaves the style itself where it is, so `run` can still be read further
    // on in the same list.
    ObjectLook look{std::move(style), run, text_system().metrics(run.text_style.font(), run.font_size)};
    // With eight kept, a ninth highlight lands in `other_` and overwrites the look last returned
    // from there. Below eight, growing `kept_` may move its entries. Either way an earlier
    // reference can go bad.
    if (kept_.size() == most_kept)
        return other_ = std::move(look);
    return kept_.emplace_back(highlight, std::move(look)).second;
}

const ObjectMeasure* KeptObjectMeasures::take(const FlowObject& item) {
    // Without a key there is nothing to look up, and a picture brings its size along, so there is
    // nothing to save.
    if (item.face->size_key.empty() || item.face->picture)
        return nullptr;
    const auto found = kept_.find(item.face->size_key);
    // The key alone is not enough: the same key with another text or highlight is a miss, and the
    // object is then measured anew.
    if (found == kept_.end() || found->second.text != item.face->text || found->second.style != item.style)
        return nullptr;
    // Spares the entry in the next sweep by next_frame.
    found->second.seen = true;
    return &found->second.measure;
}

void KeptObjectMeasures::keep(const FlowObject& item, const ObjectMeasure& measure) {
    // Replaces a stale entry under the same key. Of two objects that share a key, the one kept
    // last wins.
    if (!item.face->size_key.empty() && !item.face->picture)
        kept_.insert_or_assign(item.face->size_key, Kept{item.face->text, item.style, measure, true});
}

void KeptObjectMeasures::next_frame(const Context& context) {
    // What an object draws in its own font, as a formula's source does, follows the theme's.
    const TypographyTokens& fonts = Theme::global().tokens.typography;
    if (scale_factor_ != context.scale_factor() || ui_font_ != fonts.ui_font_family ||
        mono_font_ != fonts.mono_font_family) {
        scale_factor_ = context.scale_factor();
        ui_font_ = fonts.ui_font_family;
        mono_font_ = fonts.mono_font_family;
        kept_.clear();
    }
    // Reads the mark and lowers it in one step. An entry used in the last frame survives this
    // call, but goes at the next one unless it is taken or kept again in between.
    for (auto entry = kept_.begin(); entry != kept_.end();)
        entry = std::exchange(entry->second.seen, false) ? std::next(entry) : kept_.erase(entry);
}

void KeptObjectMeasures::take_from(const KeptObjectMeasures& other) {
    // With no measures of its own there is nothing that another scale or font could make wrong, so
    // it takes over the other's.
    if (kept_.empty()) {
        scale_factor_ = other.scale_factor_;
        ui_font_ = other.ui_font_;
        mono_font_ = other.mono_font_;
    } else if (scale_factor_ != other.scale_factor_ || ui_font_ != other.ui_font_ ||
               mono_font_ != other.mono_font_) {
        return;
    }
    for (const auto& [key, kept] : other.kept_) {
        auto [entry, added] = kept_.try_emplace(key, kept);
        // Its mark may have been lowered in the other flow, and the next sweep would then drop it
        // before it was ever used.
        if (added)
            entry->second.seen = true;
    }
}

InlineObject::InlineObject(const FlowObject& item, const ObjectLook& look, Context& context)
    : item_(item), style_(look.style) {
    const InlineRenderContext& run = look.run;
    const FontMetrics& font = look.font;
    // Starts out with the height and baseline of a line of text. This must come before take_size,
    // which reads the text's descent from it, and it is what remains if the picture or element is
    // refused.
    measured_.size.height = std::max(run.line_height, font.ascent + font.descent);
    measured_.baseline = font.baseline(measured_.size.height);
    if (item.face->picture) {
        // As an element of that size would be laid out: to the device's pixels.
        const Bounds laid_out = snap_to_device(Bounds{{}, item.face->picture->size}, context.scale_factor());
        measured_.shrinks = !take_size(laid_out.size, item.face->picture->baseline);
    } else {
        within(context, [&] {
            auto rendered = item.face->render ? item.face->render(run, context) : std::nullopt;
            measured_.shrinks = !rendered || !adopt(std::move(*rendered), context);
        });
    }
    if (measured_.shrinks) {
        // The fallback is measured as it will be drawn, with line breaks turned to spaces. The
        // width is at least 1 because prepaint_element divides by it.
        const ShapedLine line = text_system().shape_line(on_one_line(item.face->text.str()), run.font_size,
                                                         style_->to_run(item.face->text.size()));
        measured_.size.width = std::max(line.width(), 1.0F);
    }
}

InlineObject::InlineObject(const FlowObject& item, const ObjectLook& look, const ObjectMeasure& measure)
    : item_(item), style_(look.style), measured_(measure.measured), baseline_(measure.baseline) {
    // An object shown as text has no element to make, so nothing is left for render_kept to do.
    if (!measured_.shrinks)
        unrendered_ = RunSizes{look.run.font_size, look.run.line_height, look.run.rem_size};
}

void InlineObject::render_kept(Context& context) {
    // Emptied before rendering, so that later calls return at once. It is empty from the start for
    // an object that was rendered when measured.
    const auto run = std::exchange(unrendered_, std::nullopt);
    if (!run)
        return;
    // Its whole text style, as the flow's gave it when the object was measured: it may be laid out where
    // another one is in force.
    const TextStyle& style = *style_;
    context.with_element_id({"inline-object", item_.number}, [&] {
        context.with_text_style(style.refinement(), [&] {
            const InlineRenderContext look{style, run->font_size, run->line_height, run->rem_size};
            auto rendered = item_.face->render ? item_.face->render(look, context) : std::nullopt;
            if (rendered) {
                element_ = std::move(rendered->element);
                // Laid out at its natural size, which is what `room_` says at first, so lay_out
                // can then answer for that room without a second layout.
                element_.layout_as_root(AvailableSize::max_content(), context);
            } else {
                // What was measured as an element is then shown as text, in the room that it was given.
                measured_.shrinks = true;
            }
        });
    });
}

/// Takes the element in place of the text, if its size makes sense.
bool InlineObject::adopt(InlineElement rendered, Context& context) {
    // Layout has to come first, as the size it gives decides whether the element is taken. A
    // refused one is dropped and the text stands in.
    if (!take_size(rendered.element.layout_as_root(AvailableSize::max_content(), context), rendered.baseline))
        return false;
    element_ = std::move(rendered.element);
    return true;
}

bool InlineObject::take_size(Size size, std::optional<float> given_baseline) {
    // Without a baseline of its own, an element hangs as far below the line's baseline as the text
    // does. With a text descent of 5, one 30 high gets its baseline at 25, and one 4 high gets it
    // at 0.
    const float text_descent = measured_.size.height - measured_.baseline;
    const float baseline = given_baseline.value_or(std::max(size.height - text_descent, 0.0F));
    // Tested as a negated range so that a baseline that is not a number is refused too. On refusal
    // the text's height and baseline stay untouched.
    if (size.is_empty() || !std::isfinite(size.width + size.height) ||
        !(baseline >= 0 && baseline <= size.height))
        return false;
    measured_ = {size, baseline};
    // Stays empty for a derived baseline, which tells fitted to derive it again for another
    // height.
    baseline_ = given_baseline;
    return true;
}

MeasuredObject InlineObject::fitted(float width, Context& context) {
    // A picture keeps its size in any room.
    if (measured_.shrinks || item_.face->picture || measured_.size.width <= width + fit_tolerance)
        return measured_;
    // The kept measure was enough until now, but a narrower layout needs the element itself.
    // Rendering may fail and turn the object into text, hence the second test.
    render_kept(context);
    if (measured_.shrinks)
        return measured_;
    const Size size = lay_out(width, context);
    // An element that did not get narrower gains nothing from the new layout and keeps its natural
    // size. The negation also catches a width that is not a number.
    if (!(size.width < measured_.size.width) || !std::isfinite(size.height))
        return measured_;
    // Below the baseline it keeps what it had at its natural size: a line of text's descent.
    const float descent = measured_.size.height - measured_.baseline;
    // An element 20 high with a derived baseline of 15 that wraps to a height of 40 gets its
    // baseline at 35, so its bottom keeps its distance from the line. A given baseline stays the
    // same distance from the top, and is clamped in case the new height is less.
    const float baseline = baseline_ ? *baseline_ : size.height - descent;
    return {size, std::clamp(baseline, 0.0F, size.height)};
}

Size InlineObject::lay_out(AvailableSpace room, Context& context) {
    // Fitting and prepaint may ask for different rooms, so `room_` must name the one that the
    // element was last laid out in.
    if (room == room_)
        return context.layout_tree().bounds(element_.layout_id()).size;
    room_ = room;
    return element_.layout_as_root({room, AvailableSpace::max_content()}, context);
}

/// Runs `body` under the object's id and text style.
void InlineObject::within(Context& context, FunctionRef<void()> body) const {
    // Leaves out the font's family and size, so those come from the style in force around the
    // call.
    const TextStyleRefinement look{.color = style_->color,
                                   .font_weight = style_->font_weight,
                                   .font_style = style_->font_style,
                                   .background_color = style_->background_color,
                                   .underline = style_->underline,
                                   .strikethrough = style_->strikethrough};
    // Must be the id that render_kept uses, so that the element is known by one id whether it is
    // rendered at once or later.
    context.with_element_id({"inline-object", item_.number}, [&] { context.with_text_style(look, body); });
}

void InlineObject::prepaint(Bounds bounds, Bounds line, const LineBox& paragraph, bidi::Direction direction,
                            Context& context) {
    bounds_ = bounds;
    // Drag selection is tested against this and not against the object's own bounds, so a low
    // object in a high line is judged by the line's full height.
    slot_ = {{bounds.left(), line.top()}, {bounds.width(), line.height()}};
    paragraph_ = paragraph;
    direction_ = direction;
    const auto host = InlineHost::current();
    // The conditions under which paint uses the hitbox must not be wider than these, or it would
    // listen on one that was never inserted.
    if (item_.face->link || (host && host->is_selectable()))
        hitbox_ = context.insert_hitbox(bounds);
    if (shows_picture()) {
        picture_bounds_ = {snap_to_device(bounds.origin, context.scale_factor()), measured_.size};
    } else {
        // Comes before prepaint_element because a failed render sets `shrinks`, which decides
        // there between element and text.
        render_kept(context);
        within(context, [&] { prepaint_element(bounds, context); });
    }
    if (host)
        host->line_spans.push_back({bounds.top(), bounds.bottom(), bounds.height()});
}

void InlineObject::prepaint_element(Bounds bounds, Context& context) {
    if (measured_.shrinks) {
        // Text cannot wrap here, so it is made smaller instead: measured 200 wide and given 150,
        // it is drawn at three quarters of its font size.
        const float scale = bounds.width() / measured_.size.width;
        element_ = div()
                       .w(std::ceil(bounds.width()))
                       .h(bounds.height())
                       .overflow_hidden()
                       .whitespace_nowrap()
                       .text_left()
                       .text_size(style_->font_size * scale)
                       .line_height(bounds.height())
                       .child(on_one_line(item_.face->text.str()));
        element_.layout_as_root(AvailableSize::definite(bounds.size), context);
    } else {
        // The lines were broken at the size that one of the measurements gave; the last measured may be
        // another.
        const bool narrowed = bounds.width() + least_narrowing < measured_.size.width;
        lay_out(narrowed ? AvailableSpace(bounds.width()) : AvailableSpace::max_content(), context);
    }
    element_.prepaint_at(bounds.origin, context);
}

void InlineObject::paint(const LinkClickHandler& on_link_click, Context& context) {
    const auto host = InlineHost::current();
    // Where the host allows no selection, or there is none, the flag is cleared, or it would keep
    // what an earlier frame left in it.
    const bool is_selectable = host && host->is_selectable();
    if (is_selectable)
        paint_selection(host, context);
    else if (item_.selected)
        *item_.selected = false;
    if (item_.face->link)
        paint_link(host, on_link_click, context);
    // The callbacks capture the slot and direction by value and not this object, which lasts for
    // one frame.
    if (item_.selected && (is_selectable || (host && host->does_hit_testing()))) {
        host->painted.register_copy_projection({
            .reset = [selected = item_.selected] { *selected = false; },
            .project =
                [selected = item_.selected, slot = slot_, direction = direction_](SelectionEnds points) {
                    *selected = point_in_text_selection(slot, points, direction);
                },
        });
    }
    if (shows_picture())
        paint_picture(context);
    else
        within(context, [&] { element_.paint(context); });
}

/// As an image element of the picture's size paints it.
void InlineObject::paint_picture(Context& context) const {
    // A picture may have a size before it has an image. Its room in the line then stays empty.
    const SharedImage& image = item_.face->picture->image;
    if (!image)
        return;
    const Bounds box = snap_to_device(picture_bounds_, context.scale_factor());
    context.with_content_mask(
        box, [&] { context.scene().paint_image(fit_object(ObjectFit::Contain, image->size(), box), image); });
}

// The order decides: everything selected wins, then a selection to be kept, which trusts the flag
// as it stands, then a multiple click, and last the ends of a drag.
bool InlineObject::is_selected(const PaintedSelection& source) const {
    if (source.all)
        return true;
    if (source.keep)
        return item_.selected && *item_.selected;
    if (const auto& click = source.multi_click) {
        // A click on a line takes the objects whose centre lies in it, and a click on a word takes
        // the object under the pointer. A miss still falls through to the drag's ends.
        if (click->unit == MultiClick::Unit::Line ? click->line.contains(bounds_.center())
                                                  : bounds_.contains(click->position))
            return true;
    }
    return source.points && point_in_text_selection(slot_, *source.points, direction_);
}

void InlineObject::paint_selection(const std::shared_ptr<InlineHost>& host, Context& context) const {
    const bool selected = is_selected(host->painted_selection());
    if (item_.selected)
        *item_.selected = selected;
    if (selected)
        context.scene().paint_quad({bounds_, host->style().selection_color});
    // An object with a link gets its cursor from paint_link.
    if (!item_.face->link && host->shows_text_cursor())
        context.set_cursor_style(CursorStyle::IBeam, hitbox_);
    // Cut to the content mask, so that parts scrolled or clipped away are not reported to the
    // host.
    if (const Bounds visible = bounds_.intersect(context.content_mask()); !visible.is_empty())
        host->painted.line_boxes.push_back(visible);

    context.on_mouse_event_over<MouseDownEvent>(
        hitbox_,
        [host, hitbox = hitbox_, slot = slot_, paragraph = paragraph_, text = item_.face->selection_text,
         flag = item_.selected](const MouseDownEvent& event, DispatchPhase phase, Context& context) {
            if (!is_multi_click(event, phase) || !hitbox.is_hovered(context))
                return;
            // Set at once, without waiting for the next paint to work it out.
            if (flag)
                *flag = true;
            // A third click takes the whole paragraph. Other multiple clicks take the object as if
            // it were one word, with carets as high as its line.
            if (event.click_count == 3)
                return select_paragraph(*host, paragraph);
            GlobalState::suppress_text_selection();
            host->set_multi_click_selection({MultiClick::Unit::Word, event.position}, text,
                                            LineBox{slot, slot.height(), slot.height()}.carets());
        });
}

void InlineObject::paint_link(const std::shared_ptr<InlineHost>& host, const LinkClickHandler& handler,
                              Context& context) const {
    context.set_cursor_style(CursorStyle::PointingHand, hitbox_);
    // Captures the host, handler and link themselves, as the release comes after this frame's
    // object has been painted. follow_link then ignores a release that ended a selection.
    context.on_mouse_event_over<MouseUpEvent>(
        hitbox_, [host, handler, hitbox = hitbox_, link = *item_.face->link](
                     const MouseUpEvent& event, DispatchPhase phase, Context& context) {
            if (phase == DispatchPhase::Bubble && hitbox.is_hovered(context))
                follow_link(link, event, hitbox.bounds, host.get(), handler, context);
        });
}

}  // namespace quorbin::tamsi::base::text
