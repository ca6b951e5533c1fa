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
    /// A memo's inputs when it last drew.
    std::shared_ptr<const MemoInputs> inputs;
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

/// A box laid out by its style alone, whose content is drawn as a root of its own and copied from the last
/// frame while nothing that it depends on has changed.
class KeptDrawing : public ElementNode {
public:
    KeptDrawing(ElementId id, const LayoutStyle& style) : id_(id), style_(style) {}

protected:
    /// Whether what the content is made from is what it was last made from, besides the entities it read.
    virtual bool same_inputs(const Cache& cache) const = 0;
    /// The content, to be drawn afresh; it then counts as made from the present inputs.
    virtual Element content(Cache& cache, Context& context) = 0;

private:
    ElementId element_id() const override { return id_; }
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
            if (window.inspected)
                window.next.drawn_afresh.push_back(id_);
            const auto unrepeatable = window.unrepeatable_draws;
            drawing(window, [&] {
                content_ = content(*cache_, context);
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
               last.surroundings == now_.surroundings && same_inputs(*cache_) &&
               !is_stale(last.prepaint_from, last.prepaint_to) && !is_stale(last.paint_from, last.paint_to);
    }

    std::vector<HitboxId> hovered_hitboxes(const Window& window) const {
        std::vector<HitboxId> hovered;
        for (const Hitbox& hitbox : window.next.hitboxes_between(now_.prepaint_from, now_.prepaint_to)) {
            if (hitbox.is_hovered(window))
                hovered.push_back(hitbox.id);
        }
        return hovered;
    }

    /// Runs a phase of the content so that all it reads is listed between this element's marks.
    void drawing(Window& window, FunctionRef<void()> phase) {
        ReadTracker::begin_span();
        (void)*cache_->redraw_token;
        const AnyEntity* outer = std::exchange(window.scope.redraw_token, &cache_->redraw_token);
        phase();
        window.scope.redraw_token = outer;
    }

    ElementId id_;
    LayoutStyle style_;
    Element content_;
    Cache* cache_ = nullptr;
    Drawing now_;
    /// Set if the last drawing is reused.
    std::optional<Frame::NodeShift> shift_;
};

class CachedView final : public KeptDrawing {
public:
    CachedView(AnyView view, const LayoutStyle& style)
        : KeptDrawing(cached_view_id(view), style), view_(std::move(view)) {}

private:
    // What the view draws depends on its own state, which its notifications tell.
    bool same_inputs(const Cache&) const override { return true; }
    Element content(Cache&, Context&) override { return view_; }

    AnyView view_;
};

class Memo final : public KeptDrawing {
public:
    Memo(ElementId id, std::shared_ptr<const MemoInputs> inputs, const LayoutStyle& style,
         std::function<Element(Context&)> render)
        : KeptDrawing(id, style), inputs_(std::move(inputs)), render_(std::move(render)) {}

private:
    bool same_inputs(const Cache& cache) const override {
        return cache.inputs && cache.inputs->equals(*inputs_);
    }

    Element content(Cache& cache, Context& context) override {
        cache.inputs = inputs_;
        return render_(context);
    }

    std::shared_ptr<const MemoInputs> inputs_;
    std::function<Element(Context&)> render_;
};

}  // namespace

Element cached(AnyView view, const LayoutStyle& style) {
    return CachedView(std::move(view), style);
}

Element detail::memo(ElementId id, std::shared_ptr<const MemoInputs> inputs, const LayoutStyle& style,
                     std::function<Element(Context&)> render) {
    return Memo(id, std::move(inputs), style, std::move(render));
}

Element in_cached_scope(AnyView view, Element content) {
    // The view's own element keys its drawing inside the cached one.
    const ElementId inner{"view", view.id()};
    return Scoped(cached_view_id(view), Scoped(inner, std::move(content)));
}

ElementId cached_view_id(const AnyView& view) {
    return {"cached", view.id()};
}

}  // namespace quorbin
