#include "platform/element/cached_scope.h"
#include "platform/element/element.h"
#include "platform/layout/layout_style.h"
#include "platform/window/window.h"

#include <algorithm>

namespace quorbin {
namespace {

/// What a view's drawing depends on, besides the entities that it reads.
struct Surroundings {
    Bounds bounds;
    Bounds content_mask;
    TextStyle text_style;

    bool operator==(const Surroundings&) const = default;
};

/// Where a view's drawing lies in a frame.
struct Drawing {
    std::uint64_t frame = 0;
    Surroundings surroundings;
    Frame::Mark prepaint_from, prepaint_to, paint_from, paint_to;
    std::vector<HitboxId> hovered;
    float opacity = 1;
    bool repeatable = true;
};

struct Cache {
    AnyEntity redraw_token = make_entity<RedrawToken>();
    Drawing last;
};

/// An element in the scope of an id of its own.
class Scoped final : public ElementNode {
public:
    Scoped(ElementId id, Element content) : id_(id), content_(std::move(content)) {}

private:
    ElementId element_id() const override { return id_; }
    LayoutId request_layout(Context& context) override { return content_.request_layout(context); }
    void prepaint(Bounds, Context& context) override { content_.prepaint(context); }
    void paint(Bounds, Context& context) override { content_.paint(context); }

    ElementId id_;
    Element content_;
};

ElementId cached_id(const AnyView& view) {
    return {"cached", view.id()};
}

class CachedView final : public ElementNode {
public:
    CachedView(AnyView view, const LayoutStyle& style) : view_(std::move(view)), style_(style) {}

private:
    ElementId element_id() const override { return cached_id(view_); }
    LayoutId request_layout(Context& context) override { return context.request_layout(style_); }

    void prepaint(Bounds bounds, Context& context) override {
        Window& window = Window::of(context);
        cache_ = &context.element_state<Cache>();
        const Drawing& last = cache_->last;
        now_ = {.frame = context.frame_number(),
                .surroundings = {bounds, context.content_mask(), context.text_style()}};
        now_.prepaint_from = window.next.mark();

        if (can_reuse(window)) {
            shift_ = {last.prepaint_from.first_node(), now_.prepaint_from.first_node(), window.scope.node};
            window.next.copy_from(window.shown, last.prepaint_from, last.prepaint_to, *shift_);
        } else {
            shift_.reset();
            const auto unrepeatable = window.unrepeatable_draws;
            content_ = view_;
            drawing(window, [&] {
                content_.prepaint_as_root(bounds.origin, AvailableSize::exactly(bounds.size), context);
            });
            now_.repeatable = window.unrepeatable_draws == unrepeatable;
        }
        now_.prepaint_to = window.next.mark();
    }

    void paint(Bounds, Context& context) override {
        Window& window = Window::of(context);
        const Drawing& last = cache_->last;
        now_.paint_from = window.next.mark();
        now_.opacity = context.scene().opacity();
        now_.hovered = hovered_hitboxes(window);

        if (shift_) {
            window.next.copy_from(window.shown, last.paint_from, last.paint_to, *shift_);
            // These are only known now that it is too late for this frame.
            if (now_.opacity != last.opacity || now_.hovered != last.hovered)
                cache_->redraw_token.notify();
        } else {
            drawing(window, [&] { content_.paint(context); });
        }
        now_.paint_to = window.next.mark();
        cache_->last = std::move(now_);
    }

    bool can_reuse(const Window& window) const {
        const Drawing& last = cache_->last;
        auto is_stale = [&](const Frame::Mark& from, const Frame::Mark& to) {
            return std::ranges::any_of(window.shown.reads_between(from, to), &EntityRead::is_stale);
        };
        return window.may_reuse && last.frame != 0 && last.frame + 1 == now_.frame && last.repeatable &&
               last.surroundings == now_.surroundings && !is_stale(last.prepaint_from, last.prepaint_to) &&
               !is_stale(last.paint_from, last.paint_to);
    }

    std::vector<HitboxId> hovered_hitboxes(const Window& window) const {
        std::vector<HitboxId> hovered;
        for (const Hitbox& hitbox : window.next.hitboxes_between(now_.prepaint_from, now_.prepaint_to)) {
            if (hitbox.is_hovered(window))
                hovered.push_back(hitbox.id);
        }
        return hovered;
    }

    /// Runs a phase of the content so that all it reads is listed between this view's marks.
    void drawing(Window& window, FunctionRef<void()> phase) {
        ReadTracker::begin_span();
        (void)*cache_->redraw_token;
        const AnyEntity* outer = std::exchange(window.scope.redraw_token, &cache_->redraw_token);
        phase();
        window.scope.redraw_token = outer;
    }

    AnyView view_;
    LayoutStyle style_;
    Element content_;
    Cache* cache_ = nullptr;
    Drawing now_;
    /// Set if the last drawing is reused.
    std::optional<Frame::NodeShift> shift_;
};

}  // namespace

Element cached(AnyView view, const LayoutStyle& style) {
    return CachedView(std::move(view), style);
}

Element in_cached_scope(AnyView view, Element content) {
    // The view's own element keys its drawing inside the cached one.
    const ElementId inner{"view", view.id()};
    return Scoped(cached_id(view), Scoped(inner, std::move(content)));
}

}  // namespace quorbin
