#include "platform/element/list.h"

#include "platform/element/autoscroll.h"
#include "platform/element/box_painting.h"
#include "platform/element/list_model.h"
#include "platform/window/context.h"

#include <map>

namespace quorbin {

/// The items of one frame. Those in view are built and measured afresh; the others only if their height is
/// outdated and soon needed.
class List::Frame {
public:
    Frame(detail::ListModel& model, const ItemBuilder& build_item, Context& context)
        : model_(model), build_item_(build_item), context_(context) {}

    void lay_out() {
        if (const auto item = std::exchange(model_.item_to_reveal, std::nullopt);
            item && *item < model_.count())
            reveal(*item);
        settle_top();
        const Range before = model_.visible;
        find_visible();
        // The first frame builds only what it shows, however often it lays the list out, and so does a frame
        // that jumped to items none of which were in view: the items around them are measured in the next.
        const std::uint64_t frame = context_.frame_number();
        if (model_.overdraw > 0 && !model_.measures_all && model_.count() > 0) {
            if (!model_.first_shown_in)
                model_.first_shown_in = model_.shown_afresh_in = frame;
            else if (model_.shown_afresh_in != frame && !before.empty() && !before.overlaps(model_.visible))
                model_.shown_afresh_in = frame;
        }
        if (model_.shown_afresh_in == frame)
            context_.request_animation_frame();
        else
            measure_ahead();
        if (const auto wanted = std::exchange(model_.to_measure, std::nullopt))
            for (std::size_t index = wanted->start; index < std::min(wanted->end, model_.count()); ++index)
                current_height(index);
        model_.settle_estimate();
    }

    void prepaint() {
        float y = first_y_;
        for (std::size_t index = model_.visible.start; index < model_.visible.end; ++index) {
            Built& item = built(index);
            item.element.prepaint_at({model_.content.left(), y}, context_);
            y += item.height;
        }
    }

    void paint() {
        for (auto& [index, item] : built_)
            item.element.paint(context_);
    }

    Hitbox hitbox;

private:
    struct Built {
        Element element;
        float height = 0;
    };

    Built build(std::size_t index) {
        Built item{build_item_(index, context_)};
        item.height =
            item.element.layout_as_root({AvailableSpace::exactly(model_.content.width())}, context_).height;
        model_.set_height(index, item.height);
        return item;
    }

    Built& built(std::size_t index) {
        const auto known = built_.find(index);
        return known != built_.end() ? known->second : built_.emplace(index, build(index)).first->second;
    }

    float current_height(std::size_t index) {
        return model_.is_current(index) ? model_.height(index) : build(index).height;
    }

    /// `position`, whose offset may be negative, as a place inside an item.
    ListOffset backed_up(ListOffset position) {
        while (position.offset_in_item < 0 && position.item > 0)
            position.offset_in_item += built(--position.item).height;
        return {position.item, std::max(0.0F, position.offset_in_item)};
    }

    void reveal(std::size_t index) {
        const auto is_above = [](ListOffset a, ListOffset b) {
            return std::pair(a.item, a.offset_in_item) < std::pair(b.item, b.offset_in_item);
        };
        const ListOffset at_top{index, 0};
        if (is_above(at_top, model_.top)) {
            model_.top = at_top;
            return;
        }
        const ListOffset at_bottom =
            backed_up({index, std::min(0.0F, built(index).height - model_.content.height())});
        model_.top = std::max(model_.top, at_bottom, is_above);
    }

    /// Brings the scroll position inside its item, and back so far that no room is left below the last item.
    /// At a new width a place inside the top item keeps its share of the item's height: the same distance
    /// from its top would show another part of it, or, in an item made shorter, the items after it.
    void settle_top() {
        model_.rescaled_top.reset();
        const ListOffset from = model_.top;
        if (std::exchange(model_.width_changed, false) && from.item < model_.count() &&
            from.offset_in_item > 0 && model_.was_measured(from.item) && !model_.is_current(from.item)) {
            const float height = model_.height(from.item);
            model_.rescaled_top = detail::ListModel::Rescaled{from.item, height, built(from.item).height};
        }
        const ListOffset rescaled = model_.rescaled(from);
        ListOffset top = backed_up({std::min(rescaled.item, model_.count()), rescaled.offset_in_item});
        while (top.item < model_.count() && top.offset_in_item > 0 &&
               top.offset_in_item >= built(top.item).height)
            top.offset_in_item -= built(top.item++).height;

        float unfilled = model_.content.height() + top.offset_in_item;
        for (std::size_t index = top.item; index < model_.count() && unfilled > 0; ++index)
            unfilled -= built(index).height;
        top.offset_in_item -= std::max(0.0F, unfilled);
        model_.top = backed_up(top);
    }

    /// The padding scrolls with the items, so they show in it too.
    void find_visible() {
        Range& visible = model_.visible = Range::at(model_.top.item);
        first_y_ = end_y_ =
            snap_to_device(model_.content.top() - model_.top.offset_in_item, context_.scale_factor());
        while (visible.start > 0 && first_y_ > model_.viewport.top())
            first_y_ -= built(--visible.start).height;
        while (visible.end < model_.count() && end_y_ < model_.viewport.bottom())
            end_y_ += built(visible.end++).height;
    }

    void measure_ahead() {
        const float reach = model_.measures_all ? std::numeric_limits<float>::infinity() : model_.overdraw;
        float above = model_.viewport.top() - first_y_;
        for (std::size_t index = model_.visible.start; index > 0 && above < reach; --index)
            above += current_height(index - 1);
        float below = end_y_ - model_.viewport.bottom();
        for (std::size_t index = model_.visible.end; index < model_.count() && below < reach; ++index)
            below += current_height(index);
    }

    detail::ListModel& model_;
    const ItemBuilder& build_item_;
    Context& context_;
    std::map<std::size_t, Built> built_;
    /// The top of the first visible item and the bottom of the last.
    float first_y_ = 0;
    float end_y_ = 0;
};

List::List(ListState state, ItemBuilder build_item)
    : state_(std::move(state)), build_item_(std::move(build_item)) {
    style().overflow_x_hidden().overflow_y_scroll();
}

List::List(List&&) noexcept = default;
List::~List() = default;

LayoutId List::request_layout(Context& context) {
    return context.request_layout(style().layout);
}

void List::within_box(Bounds bounds, Context& context, FunctionRef<void()> body) const {
    const Bounds mask =
        style().overflow_mask(bounds, context.content_mask(), context.rem_size(), context.scale_factor());
    context.with_text_style(style().text, [&] { context.with_content_mask(mask, body); });
}

void List::prepaint(Bounds bounds, Context& context) {
    detail::ListModel& model = *state_.model_;
    const Bounds content = style().layout.content_bounds(bounds, context.rem_size(), context.scale_factor());
    if (content.width() != model.content.width()) {
        state_.remeasure();
        model.width_changed = true;
        // Every item has to be laid out again at the new width, and while the window is being resized that
        // is so at each step: the ones in view go first, and those about them follow in the next frame.
        if (model.overdraw > 0 && !model.measures_all && model.first_shown_in)
            model.shown_afresh_in = context.frame_number();
    }
    model.viewport = bounds;
    model.content = content;

    frame_ = std::make_unique<Frame>(model, build_item_, context);
    frame_->hitbox = context.insert_hitbox(bounds);
    within_box(bounds, context, [&] {
        frame_->lay_out();
        follow_autoscroll(
            bounds, context, [&] { frame_->prepaint(); },
            [&](Point delta) { return Point{0, -model.scroll_within_range(-delta.y)}; });
    });
}

void List::paint(Bounds bounds, Context& context) {
    paint_box(style(), bounds, context, [&] {
        if (style().box.cursor)
            context.set_cursor_style(*style().box.cursor, frame_->hitbox);
        context.on_mouse_event<ScrollWheelEvent>(
            [model = state_.model_, hitbox = frame_->hitbox, redraw = context.redraw_token(),
             line_height = context.line_height()](const ScrollWheelEvent& event, DispatchPhase phase,
                                                  Context& context) {
                if (phase != DispatchPhase::Bubble || context.default_prevented() ||
                    !hitbox.should_handle_scroll(context))
                    return;
                if (model->scroll_within_range(-event.delta.pixel_delta(line_height).y) != 0) {
                    context.prevent_default();
                    redraw.notify();
                }
            });
        within_box(bounds, context, [&] { frame_->paint(); });
    });
}

}  // namespace quorbin
