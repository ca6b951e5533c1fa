#include "tamsi/base/text/inline/inline_flow.h"

#include "platform/element/label_node.h"
#include "platform/paint/scene.h"
#include "platform/window/context.h"
#include "support/overloaded.h"
#include "support/vector_room.h"
#include "tamsi/base/text/inline/editor_sink.h"
#include "tamsi/base/text/inline/flow_layout.h"
#include "tamsi/base/text/inline/inline_image.h"
#include "tamsi/base/text/inline/inline_object.h"
#include "tamsi/base/text/inline/placed_text.h"
#include "tamsi/base/theme.h"

#include <algorithm>
#include <memory>
#include <ranges>
#include <vector>

namespace quorbin::tamsi::base::text {

namespace {

// Never destroyed: the drop thread may still be freeing a frame's flows when the program exits, as it does at
// once when the display goes away.
VectorRoom<InlineFlowItem>& item_room() {
    static auto* room = new VectorRoom<InlineFlowItem>();
    return *room;
}

VectorRoom<InlineObject>& object_room() {
    static auto* room = new VectorRoom<InlineObject>();
    return *room;
}

/// What a flow keeps of its objects from frame to frame.
struct KeptObjects {
    /// Their looks, in the text style they were worked out in.
    std::optional<ObjectLooks> looks;
    /// Their measures, in those looks.
    KeptObjectMeasures measures;
};

/// What a flow keeps from frame to frame.
struct KeptFlow {
    FlowLayoutCache layouts;
    std::shared_ptr<KeptObjects> objects;
};

/// From this many objects on, a flow's are among those of the flows measured lately.
constexpr size_t least_objects_shared = 64;
constexpr size_t flows_shared = 3;

/// The objects of the long flows measured lately, the last measured last. Never destroyed, as the rooms.
std::vector<std::shared_ptr<const KeptObjects>>& measured_lately() {
    static auto* flows = new std::vector<std::shared_ptr<const KeptObjects>>();
    return *flows;
}

/// The objects that a flow met for the first time keeps: for a long one, as the two paragraphs that an Enter
/// makes of one, or the one that a Backspace joins them into, those of the long flows measured lately in the
/// present text style, whose measures it takes where its objects are the same, rather than render each of
/// them to measure it.
std::shared_ptr<KeptObjects> first_objects(size_t count, const Context& context) {
    auto objects = std::make_shared<KeptObjects>();
    if (count < least_objects_shared)
        return objects;
    for (const auto& flow : measured_lately() | std::views::reverse) {
        if (!flow->looks || !flow->looks->fit(context))
            continue;
        if (!objects->looks)
            objects->looks = flow->looks;
        objects->measures.take_from(flow->measures);
    }
    return objects;
}

/// Makes `objects`, of a flow of `count` objects just measured, the latest measured.
void measured(const std::shared_ptr<KeptObjects>& objects, size_t count) {
    if (count < least_objects_shared)
        return;
    auto& lately = measured_lately();
    if (!lately.empty() && lately.back() == objects)
        return;
    std::erase(lately, objects);
    if (lately.size() == flows_shared)
        lately.erase(lately.begin());
    lately.push_back(objects);
}

/// Renders the `object_count` objects among `items` into `objects`, in order, and measures the flow. None
/// where it measures as `last` does: most flows of a page are as they were at the last frame. The objects'
/// looks are taken from `looks` where they are those of the present text style, and so are the measures in
/// `kept` of the objects that did not change.
std::optional<MeasuredFlow> measure_items(std::span<const InlineFlowItem> items, size_t object_count,
                                          std::vector<InlineObject>& objects, Context& context,
                                          const MeasuredFlow& last, std::optional<ObjectLooks>& looks,
                                          KeptObjectMeasures* kept, float first_line_indent = 0,
                                          std::optional<bidi::Direction> direction = std::nullopt,
                                          std::optional<FlowLabel> label = std::nullopt) {
    FlowMeasure flow(last,
                     {{},
                      context.text_style(),
                      context.rem_size(),
                      context.scale_factor(),
                      first_line_indent,
                      direction,
                      label},
                     items.size());
    if (objects.empty() && objects.capacity() < object_count)
        objects = object_room().take(object_count);
    objects.reserve(object_count);
    bool looks_checked = false;
    if (kept)
        kept->next_frame(context);
    for (const InlineFlowItem& item : items) {
        if (const auto* text = std::get_if<FlowText>(&item)) {
            flow.add(MeasuredText{text->text, text->highlights});
        } else if (const auto* image = std::get_if<FlowImage>(&item)) {
            flow.add(MeasuredImage{measure_image_size(*image, context), image->align});
        } else {
            if (!looks_checked && (!looks || !looks->fit(context))) {
                looks.emplace(context);
                if (kept)
                    kept->clear();
            }
            looks_checked = true;
            const auto& object = std::get<FlowObject>(item);
            const ObjectLook& look = looks->of(object.style);
            if (const ObjectMeasure* measure = kept ? kept->take(object) : nullptr) {
                flow.add(objects.emplace_back(object, look, *measure).measured());
                continue;
            }
            const InlineObject& made = objects.emplace_back(object, look, context);
            if (kept)
                kept->keep(object, made.measure());
            flow.add(made.measured());
        }
    }
    return std::move(flow).finish();
}

class FlowNode final : public ElementNode {
public:
    explicit FlowNode(InlineFlow flow) : flow_(std::move(flow)) {
        // One look at each item, for what the phases would each look at every item for: a long paragraph
        // has thousands.
        for (const InlineFlowItem& item : flow_.items) {
            if (std::holds_alternative<FlowObject>(item))
                ++object_count_;
            else if (const auto* text = std::get_if<FlowText>(&item); text && text->reveal)
                reveals_ = true;
        }
    }
    FlowNode(const FlowNode&) = delete;
    FlowNode& operator=(const FlowNode&) = delete;
    ~FlowNode() override {
        // What refers to the items goes first.
        paint_items_.clear();
        objects_.clear();
        object_room().keep(std::move(objects_));
        item_room().keep(std::move(flow_.items));
    }

    ElementId element_id() const override { return flow_.id; }
    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    struct PlacedImage {
        Element element;
        std::optional<Span> source;
    };

    struct PaintItem {
        std::variant<PlacedText, InlineObject*, PlacedImage> content;
        Bounds bounds;
        /// Behind the content.
        std::optional<CodeBox> code_box;
        /// Over it: the backgrounds of an object or image, which may be opaque.
        ColorRanges tints;
    };

    void index_leaf_offsets();
    size_t leaf_offset(size_t flow_offset) const;
    LineBox line_box(Bounds bounds) const;
    const PositionedFragment* fragment_to_reveal() const;
    /// The text of the fragment, held by the layout.
    std::shared_ptr<const LaidOutText> laid_out(const PositionedFragment& fragment) const {
        return {layout_, &*fragment.text};
    }
    PlacedText place_text(const PositionedFragment& fragment, Point origin);
    /// The image of the `number`th fragment.
    PlacedImage place_image(const FlowImage& image, Bounds bounds, size_t number, Context& context) const;
    /// The fragment stands in a line of `direction` at `origin`.
    void report(const PositionedFragment& fragment, PaintItem& item, Point origin, bidi::Direction direction,
                EditorSink& sink) const;
    /// Tells `sink` of a fragment that is not drawn, standing in a line of `direction` at `origin`.
    void report_undrawn(const PositionedFragment& fragment, Point origin, bidi::Direction direction,
                        EditorSink& sink) const;

    InlineFlow flow_;
    std::vector<InlineObject> objects_;
    /// Serves a flow without an id.
    std::optional<KeptFlow> own_state_;
    std::shared_ptr<const InlineFlowLayout> layout_;
    /// Where each item begins in the leaf.
    std::vector<size_t> leaf_starts_;
    std::vector<PaintItem> paint_items_;
    size_t object_count_ = 0;
    /// Whether some text asks to be revealed.
    bool reveals_ = false;
};

LayoutId FlowNode::request_layout(Context& context) {
    KeptFlow& kept = flow_.id ? context.element_state<KeptFlow>() : own_state_.emplace();
    FlowLayoutCache& cache = kept.layouts;
    // Only a flow with an id is told from others: one without is measured afresh at each frame.
    const size_t object_count = flow_.id ? object_count_ : 0;
    if (!kept.objects)
        kept.objects = first_objects(object_count, context);
    if (auto flow =
            measure_items(flow_.items, object_count_, objects_, context, cache.flow(), kept.objects->looks,
                          &kept.objects->measures, flow_.first_line_indent, flow_.direction, flow_.label))
        cache.set_flow(std::move(*flow));
    measured(kept.objects, object_count);
    const bool wraps = context.text_style().white_space == WhiteSpace::Normal;
    static const LayoutStyle plain;
    const auto fit = [this, &context](MeasuredFlow& flow, float width) {
        auto object = objects_.begin();
        for (MeasureItem& item : flow.items) {
            if (std::holds_alternative<MeasuredObject>(item))
                item = object++->fitted(width, context);
        }
    };
    return context.request_measured_layout(plain, [this, &cache, fit, wraps](const MeasureRequest& request) {
        layout_ = cache.layout(wraps ? request.available.width.definite() : std::nullopt, fit);
        return Measurement(layout_->size, layout_->lines.empty()
                                              ? std::nullopt
                                              : std::optional(layout_->lines.front().baseline));
    });
}

void FlowNode::index_leaf_offsets() {
    size_t start = 0;
    leaf_starts_.clear();
    for (const InlineFlowItem& item : flow_.items) {
        leaf_starts_.push_back(start);
        const auto* text = std::get_if<FlowText>(&item);
        start += text ? text->text.size() : leaf_object_length;
    }
}

size_t FlowNode::leaf_offset(size_t flow_offset) const {
    size_t offset = 0;
    for (auto item = flow_.items.begin(); flow_offset > 0; ++item) {
        const auto* text = std::get_if<FlowText>(&*item);
        const size_t passed = text ? std::min(text->text.size(), flow_offset) : 1;
        offset += text ? passed : leaf_object_length;
        flow_offset -= passed;
    }
    return offset;
}

/// Around the lines that have something to select: from the first such line to the last, which are found
/// from either end without a walk over the lines between.
LineBox FlowNode::line_box(Bounds bounds) const {
    const auto selectable = [this](const FlowLine& line) {
        return !std::ranges::all_of(line.fragments, [this](const PositionedFragment& fragment) {
            return std::holds_alternative<FlowImage>(flow_.items[fragment.item]);
        });
    };
    const std::vector<FlowLine>& lines = layout_->lines;
    const auto first = std::ranges::find_if(lines, selectable);
    if (first == lines.end())
        return LineBox();
    const auto last = std::ranges::find_if(lines | std::views::reverse, selectable);
    const auto box = [&](const FlowLine& line) {
        return Bounds{bounds.origin + line.bounds.origin, {bounds.width(), line.bounds.height()}};
    };
    const Bounds top = box(*first);
    const Bounds bottom = box(*last);
    return LineBox{top.united(bottom), top.height(), bottom.height()};
}

/// The first fragment of a text to reveal that ends after its offset, or else the last fragment of such a
/// text. The lines follow the flow's offsets and their fragments the items, so the lines of each such text
/// are found by a search, not by a walk over every fragment of a long paragraph.
const PositionedFragment* FlowNode::fragment_to_reveal() const {
    if (!reveals_)
        return nullptr;
    const PositionedFragment* found = nullptr;
    const std::vector<FlowLine>& lines = layout_->lines;
    size_t start = 0;
    for (size_t index = 0; index < flow_.items.size(); ++index) {
        const auto* text = std::get_if<FlowText>(&flow_.items[index]);
        const size_t item_start = std::exchange(start, start + (text ? text->text.size() : 1));
        if (!text || !text->reveal)
            continue;
        const auto line = std::ranges::lower_bound(lines, item_start, {},
                                                   [](const FlowLine& each) { return each.range.end; });
        for (auto each = line; each != lines.end(); ++each) {
            if (!each->fragments.empty() && each->fragments.front().item > index)
                break;
            for (const PositionedFragment& fragment : each->fragments) {
                if (fragment.item != index)
                    continue;
                found = &fragment;
                if (fragment.range.end > text->reveal->offset)
                    return found;
            }
        }
    }
    return found;
}

void FlowNode::prepaint(Bounds bounds, Context& context) {
    if (!layout_)
        return;
    EditorSink* sink = flow_.leaf_key ? EditorSink::current() : nullptr;
    if (sink) {
        // A piece for each fragment, and one for each empty line.
        size_t pieces = 0;
        for (const FlowLine& line : layout_->lines)
            pieces += line.fragments.size() + (line.range.empty() ? 1 : 0);
        sink->begin_pieces(*flow_.leaf_key, pieces);
        index_leaf_offsets();
    }
    const LineBox paragraph = line_box(bounds);
    const PositionedFragment* revealed = fragment_to_reveal();
    // Only the lines near the view are placed and painted, unless the text is selectable or read aloud,
    // which want all of it. The margin keeps what overhangs a line, as a code box's padding, and what the
    // caret meets just outside.
    const bool all_drawn = InlineHost::current() || context.accessibility_active();
    const Bounds view = context.content_mask();
    const auto drawn = [&](Bounds line) {
        const float margin = 2 * line.height();
        return all_drawn || (line.bottom() >= view.top() - margin && line.top() <= view.bottom() + margin);
    };
    auto next_object = objects_.begin();
    size_t fragments = 0;
    // Only what is near the view is kept to paint: room for every fragment of a long paragraph would be
    // megabytes taken and given back at each frame.
    paint_items_.clear();

    for (const FlowLine& line : layout_->lines) {
        // Where the line's fragments are placed from: the top of the line, as it is aligned.
        const Point origin = bounds.origin + Point{align_offset(context.text_style().text_align,
                                                                bounds.width(), line.bounds.width()),
                                                   line.bounds.top()};
        const Bounds full_line{bounds.origin + line.bounds.origin, {bounds.width(), line.bounds.height()}};
        if (sink)
            sink->begin_line(full_line);
        if (sink && line.range.empty()) {
            Bounds empty{origin + Point{line.bounds.left(), 0}, line.bounds.size};
            // The caret of an empty first line stands after the room left free there, not over the heading.
            if (&line == &layout_->lines.front() && line.direction != bidi::Direction::RightToLeft) {
                const float indent = std::min(flow_.first_line_indent, empty.width());
                empty.origin.x += indent;
                empty.size.width -= indent;
            }
            sink->report_empty_piece(*flow_.leaf_key, leaf_offset(line.range.start), empty);
        }

        for (const PositionedFragment& fragment : line.fragments) {
            const size_t number = fragments++;
            // Only a fragment without text may be an image: the items of the others are not looked at.
            const auto* image = fragment.text ? nullptr : std::get_if<FlowImage>(&flow_.items[fragment.item]);
            if (!image && !drawn(full_line) && &fragment != revealed) {
                // Text and objects far from what shows draw nothing: the editor still learns where they lie,
                // for the carets and hits that reach there before a frame shows them.
                if (!fragment.text)
                    ++next_object;
                if (sink)
                    report_undrawn(fragment, origin, line.direction, *sink);
                continue;
            }
            PaintItem item{.bounds = fragment.bounds + origin, .code_box = fragment.code_box};
            if (item.code_box)
                item.code_box->bounds.origin += origin;
            if (image) {
                item.content = place_image(*image, item.bounds, number, context);
            } else if (!fragment.text) {
                next_object->prepaint(item.bounds, full_line, paragraph, line.direction, context);
                item.content = &*next_object++;
            } else {
                PlacedText& text = item.content.emplace<PlacedText>(place_text(fragment, origin));
                text.flow = {full_line, paragraph, item.bounds};
                text.layout.direction = line.direction;
                if (&fragment == revealed) {
                    text.reveal = std::get<FlowText>(flow_.items[fragment.item]).reveal;
                    text.reveal->offset = saturating_sub(text.reveal->offset, fragment.range.start);
                }
                text.prepaint(context);
                add_label_node(text.layout.text, text.layout.bounds, context);
            }
            if (sink)
                report(fragment, item, origin, line.direction, *sink);
            paint_items_.push_back(std::move(item));
        }
    }
}

PlacedText FlowNode::place_text(const PositionedFragment& fragment, Point origin) {
    auto& item = std::get<FlowText>(flow_.items[fragment.item]);
    if (!item.state)
        item.state = std::make_shared<InlineState>();
    PlacedText text;
    text.layout = *fragment.text;
    text.layout.bounds.origin += origin;
    text.state = item.state;
    text.state_offset = fragment.range.start;
    text.links = item.links.slice(fragment.range);
    text.on_link_click = flow_.on_link_click;
    text.backgrounds = slice_ranges(item.backgrounds, fragment.range);
    return text;
}

FlowNode::PlacedImage FlowNode::place_image(const FlowImage& image, Bounds bounds, size_t number,
                                            Context& context) const {
    ImageElement picture =
        img(image.source)
            .id(number)
            .w(bounds.width())
            .h(bounds.height())
            .with_fallback([alt = image.alt, &context] { return BrokenImage{alt}.content(context); });
    Element element = image.link ? linked_image(std::move(picture), image.link->url, flow_.on_link_click)
                                 : std::move(picture);
    element.prepaint_as_root(bounds.origin, AvailableSize::definite(bounds.size), context);
    return {std::move(element), image.span};
}

/// Tells `sink` of `item`, and takes the backgrounds that it has for it.
void FlowNode::report(const PositionedFragment& fragment, PaintItem& item, Point origin,
                      bidi::Direction direction, EditorSink& sink) const {
    const LeafKey leaf = *flow_.leaf_key;
    const size_t start = leaf_starts_[fragment.item];
    if (auto* text = std::get_if<PlacedText>(&item.content)) {
        // What is placed to be drawn is the fragment's text at `origin`, in the line's direction.
        sink.report_text_piece(leaf, fragment.range + start, laid_out(fragment), origin, direction,
                               item.bounds);
        std::ranges::copy(slice_ranges(sink.backgrounds(leaf), fragment.range + start),
                          std::back_inserter(text->backgrounds));
    } else {
        const Range range = Range::sized(start, leaf_object_length);
        sink.report_box_piece(leaf, range, item.bounds, fragment.right_to_left);
        item.tints = slice_ranges(sink.backgrounds(leaf), range);
    }
}

void FlowNode::report_undrawn(const PositionedFragment& fragment, Point origin, bidi::Direction direction,
                              EditorSink& sink) const {
    const LeafKey leaf = *flow_.leaf_key;
    const size_t start = leaf_starts_[fragment.item];
    if (fragment.text)
        sink.report_text_piece(leaf, fragment.range + start, laid_out(fragment), origin, direction,
                               fragment.bounds + origin);
    else
        sink.report_box_piece(leaf, Range::sized(start, leaf_object_length), fragment.bounds + origin,
                              fragment.right_to_left);
}

void FlowNode::paint(Bounds, Context& context) {
    for (const InlineFlowItem& item : flow_.items) {
        if (const auto* text = std::get_if<FlowText>(&item); text && text->state)
            reset_painted_selection(*text->state);
    }
    const auto host = InlineHost::current();
    for (PaintItem& item : paint_items_) {
        if (item.code_box) {
            Style()
                .rounded(Theme::global().tokens.radius.sm)
                .refine_style(*item.code_box->style)
                .paint(context.scene(), item.code_box->bounds, context.rem_size());
        }
        match(
            item.content, [&](PlacedText& text) { text.paint(context); },
            [&](InlineObject* object) { object->paint(flow_.on_link_click, context); },
            [&](PlacedImage& image) {
                if (image.source && host && host->does_hit_testing())
                    host->painted.images.push_back({item.bounds, *image.source});
                image.element.paint(context);
            });
        for (const auto& tint : item.tints)
            context.scene().paint_quad({item.bounds, tint.value});
    }
}

}  // namespace

Element InlineFlow::into_element() && {
    return Element(std::make_unique<FlowNode>(std::move(*this)));
}

std::vector<InlineFlowItem> room_for_flow_items(size_t count) {
    return item_room().take(count);
}

float intrinsic_width(std::span<const InlineFlowItem> items, Context& context) {
    std::vector<InlineObject> objects;
    const MeasuredFlow none;
    std::optional<ObjectLooks> looks;
    const auto object_count = static_cast<size_t>(std::ranges::count_if(
        items, [](const auto& item) { return std::holds_alternative<FlowObject>(item); }));
    std::optional<MeasuredFlow> flow =
        measure_items(items, object_count, objects, context, none, looks, nullptr);
    return flow ? layout_measured_flow(std::move(*flow), std::nullopt).size.width : 0;
}

}  // namespace quorbin::tamsi::base::text
