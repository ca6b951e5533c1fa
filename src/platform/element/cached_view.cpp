#include "platform/element/cached_scope.h"
#include "platform/element/element.h"
#include "platform/layout/layout_style.h"
#include "platform/window/window.h"
#include "support/verify.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace quorbin {
namespace {

/// What a view's drawing depends on, besides the entities that it reads.
struct Surroundings {
    Bounds bounds;
    /// Where its content is laid out on its own, as origin off `bounds`' origin. For a drawing made in the
    /// tree around it, the fraction of a pixel by which its box lay off there before snapping, and the width
    /// that its lines broke in; its height is `bounds`', which a box that takes its drawing again is given.
    Bounds laid_out;
    Bounds content_mask;
    TextStyle text_style;

    bool operator==(const Surroundings&) const = default;
};

struct Cache;

/// Where a view's drawing lies in a frame.
struct Drawing {
    std::uint64_t frame = 0;
    /// The frame in which its content was last made; the frames since copied it.
    std::uint64_t made = 0;
    Surroundings surroundings;
    /// Whether its content lies as the tree around it laid it out: made there, or laid out on its own since
    /// as it lay there, so that it breaks its lines and snaps its edges alike. One made on its own from the
    /// first lies in the box that its bounds snapped to.
    bool as_in_the_tree = false;
    Frame::Mark prepaint_from, prepaint_to, paint_from, paint_to;
    /// Hovered hitboxes of its own, outside the drawings inside it.
    std::vector<HitboxId> hovered;
    float opacity = 1;
    bool repeatable = true;
    /// The cached views and memos drawn directly inside it, in the order they were drawn.
    std::vector<Cache*> inside;
    /// The deferred draws it made itself, outside the drawings inside it.
    std::vector<MadeDeferred> deferred;
};

struct Cache {
    AnyEntity redraw_token = make_entity<RedrawToken>();
    Drawing last;
    /// A memo's inputs when it last drew.
    std::shared_ptr<const MemoInputs> inputs;
    /// A cached view, and what it was drawn in, so that it can be drawn again in its place while the drawing
    /// around it is copied; a memo's rendering belongs to the view around it, so it has none.
    AnyView view;
    LayoutStyle style;
    /// In the numbering of the frame that `last` lies in.
    DrawScope scope;
};

/// The list that a kept drawing being drawn afresh adds the kept drawings inside it to.
std::vector<Cache*>* drawn_inside = nullptr;
/// The last drawing of the kept drawing whose content is being made, while it is.
const Drawing* made_around = nullptr;

class KeptDrawing;
std::unique_ptr<KeptDrawing> view_again(const Cache& cache);

/// Calls `visit` for each deferred draw that `drawing` and the drawings inside it made, and returns whether
/// all of those were drawn in the same frame, as a copy of it needs.
bool for_each_deferred(const Drawing& drawing, FunctionRef<void(const KeptDeferred&)> visit) {
    for (const MadeDeferred& made : drawing.deferred)
        visit(*made.kept);
    bool whole = true;
    for (const Cache* inner : drawing.inside)
        whole = inner->last.frame == drawing.frame && for_each_deferred(inner->last, visit) && whole;
    return whole;
}

/// A stretch of the last frame copied into this one.
struct Copied {
    Frame::Mark from, to, at;
    /// The scene's items of the stretch that the copy left out, cut away whole where it moved to.
    std::vector<std::size_t> cut;

    bool holds(const Frame::Mark& mark) const {
        for (std::size_t index = 0; index < Frame::list_count; ++index) {
            if (mark.sizes[index] < from.sizes[index] || mark.sizes[index] > to.sizes[index])
                return false;
        }
        return true;
    }
};

/// A box laid out by its style alone, whose content is drawn as a root of its own and copied from the last
/// frame while nothing that it depends on has changed. While only cached views inside it changed, it copies
/// what lies around them and draws only them again, each in its own place.
///
/// Made with `Layout::Around`, its content is made when it is laid out, and laid out in the tree around it;
/// what that reads and keeps is its drawing's, as if it lay in the drawing's stretch.
class KeptDrawing : public ElementNode {
public:
    /// With `OwnRootInTreePixels`, its content is made as a root of its own, but laid out at the width that
    /// the tree gave its box before snapping, and off the pixels by the fraction that the box lay off them,
    /// as content laid out in the tree lies.
    enum class Layout { OwnRoot, OwnRootInTreePixels, Around };

    KeptDrawing(ElementId id, const LayoutStyle& style, Layout layout = Layout::OwnRoot)
        : id_(id),
          style_(style),
          taken_(layout == Layout::Around ? std::make_shared<TakenLayout>() : nullptr),
          in_tree_pixels_(layout == Layout::OwnRootInTreePixels) {}

protected:
    /// Whether what the content is made from is what it was last made from, besides the entities it read.
    virtual bool same_inputs(const Cache& cache) const = 0;
    /// The content, to be drawn afresh; it then counts as made from the present inputs.
    virtual Element content(Cache& cache, Context& context) = 0;
    /// Notes what drawing it again in its place, at `bounds`, takes.
    virtual void remember(Cache&, Bounds) const {}
    const LayoutStyle& style() const { return style_; }

private:
    /// One drawn again while the drawing around it is copied.
    struct Again {
        /// Its last drawing, which drawing it again replaces.
        Drawing was;
        /// Where it is drawn now: where it was, or as far on as this one, in the mask that it is copied into.
        Surroundings at;
        TextStyle text_style;
        std::unique_ptr<KeptDrawing> drawing;
    };
    /// A kept drawing directly inside this one. A long list copies thousands of them at each key, and draws
    /// one of them again: only that one keeps its last drawing here.
    struct Inner {
        Cache* cache;
        /// Set if it is drawn again.
        std::unique_ptr<Again> again;
    };

    ElementId element_id() const override { return id_; }

    LayoutId request_layout(Context& context) override {
        if (!taken_)
            return layout_ = context.request_layout(style_);
        Window& window = Window::of(context);
        // Its own state is kept with what its content keeps.
        const auto states = static_cast<std::ptrdiff_t>(window.next.states.size());
        cache_ = &context.element_state<Cache>();
        taken_->states.assign(window.next.states.begin() + states, window.next.states.end());
        taken_->redraw_token = &cache_->redraw_token;
        LayoutId laid_out;
        window.take_layout(taken_, [&] {
            const Drawing* outer_made = std::exchange(made_around, &cache_->last);
            content_ = content(*cache_, context);
            laid_out = content_.request_layout(context);
            made_around = outer_made;
        });
        return layout_ = laid_out;
    }

    void prepaint(Bounds bounds, Context& context) override {
        Window& window = Window::of(context);
        // Drawn again in its place, it has its state already.
        if (!cache_)
            cache_ = &context.element_state<Cache>();
        if (drawn_inside)
            drawn_inside->push_back(cache_);
        const bool as_in_the_tree = taken_ || in_tree_pixels_ || cache_->last.as_in_the_tree;
        Bounds laid_out{{}, bounds.size};
        if (again_laid_out_) {
            // Drawn again in its place, it has no box in this frame's layout: it takes that of its last.
            laid_out = *again_laid_out_;
        } else if (as_in_the_tree) {
            laid_out = context.layout_tree().laid_out_bounds(layout_);
            laid_out.origin -= snap_to_device(laid_out.origin, context.scale_factor());
            laid_out.size.height = bounds.size.height;
        }
        now_ = {.frame = context.frame_number(),
                .surroundings = {bounds, laid_out, context.content_mask(), context.text_style()},
                .as_in_the_tree = as_in_the_tree};
        now_.prepaint_from = window.next.mark();

        const auto unrepeatable = window.unrepeatable_draws;
        if (can_reuse(window)) {
            copying_ = true;
            now_.made = cache_->last.made;
            now_.inside = cache_->last.inside;
            now_.deferred = cache_->last.deferred;
            auto* outer_deferred = std::exchange(window.keeping_deferred, nullptr);
            copy_around_inner(
                window, context, &Drawing::prepaint_from, &Drawing::prepaint_to,
                [&](Inner& inner) { inner.again->drawing->prepaint(inner.again->at.bounds, context); });
            window.keeping_deferred = outer_deferred;
        } else {
            copying_ = false;
            now_.made = now_.frame;
            inner_.clear();
            // Content made by the one who lays it out is not a drawing that might have been copied.
            if (window.inspected && !taken_)
                window.next.drawn_afresh.push_back(id_);
            drawing(window, [&] {
                std::vector<Cache*>* outer = std::exchange(drawn_inside, &now_.inside);
                auto* outer_deferred = std::exchange(window.keeping_deferred, &now_.deferred);
                if (taken_) {
                    Frame& frame = window.next;
                    frame.reads.insert(frame.reads.end(), taken_->reads.begin(), taken_->reads.end());
                    frame.states.insert(frame.states.end(), taken_->states.begin(), taken_->states.end());
                    content_.prepaint(context);
                } else {
                    const auto outer_size = std::exchange(window.root_size, bounds.size);
                    const Drawing* outer_made = std::exchange(made_around, &cache_->last);
                    content_ = content(*cache_, context);
                    content_.prepaint_in_place(bounds.origin, laid_out, context);
                    made_around = outer_made;
                    window.root_size = outer_size;
                }
                window.keeping_deferred = outer_deferred;
                drawn_inside = outer;
            });
        }
        now_.repeatable =
            window.unrepeatable_draws == unrepeatable && (!taken_ || !taken_->unrepeatable_draws);
        now_.prepaint_to = window.next.mark();
        cache_->scope = window.scope;
        remember(*cache_, bounds);
    }

    void paint(Bounds, Context& context) override {
        Window& window = Window::of(context);
        const Drawing& last = cache_->last;
        now_.paint_from = window.next.mark();
        now_.opacity = context.scene().opacity();

        if (copying_) {
            move_prepainted();
            copy_around_inner(window, context, &Drawing::paint_from, &Drawing::paint_to, [&](Inner& inner) {
                Scene& scene = window.next.scene;
                const float opacity = scene.opacity();
                scene.set_opacity(inner.again->was.opacity);
                inner.again->drawing->paint(inner.again->at.bounds, context);
                scene.set_opacity(opacity);
            });
            for (Inner& inner : inner_) {
                if (!inner.again)
                    follow_copy(window, *inner.cache);
            }
        } else {
            drawing(window, [&] { content_.paint(context); });
        }
        now_.paint_to = window.next.mark();
        now_.hovered = hovered_hitboxes(window, now_);
        // These are only known now that it is too late for this frame.
        if (copying_ && (now_.opacity != last.opacity || now_.hovered != last.hovered))
            cache_->redraw_token.notify();
        cache_->last = std::move(now_);
        // The inner drawings drawn again stay in `inner_`: they go with the rest of the frame's elements,
        // which are freed off the main thread.
    }

    bool can_reuse(const Window& window) {
        const Drawing& last = cache_->last;
        offset_ = {};
        if (!window.may_reuse || last.frame == 0 || last.frame + 1 != now_.frame || !last.repeatable ||
            !same_inputs(*cache_))
            return false;
        if (last.surroundings != now_.surroundings) {
            if (!can_move(window, last))
                return false;
            offset_ = now_.surroundings.bounds.origin - last.surroundings.bounds.origin;
        }
        auto stale = [&](const Drawing& drawing) {
            auto count = [&](const Frame::Mark& from, const Frame::Mark& to) {
                return std::ranges::count_if(window.shown.reads_between(from, to), &EntityRead::is_stale);
            };
            auto stale = count(drawing.prepaint_from, drawing.prepaint_to) +
                         count(drawing.paint_from, drawing.paint_to);
            // What its deferred draws read, after the rest of the frame, counts as its own.
            for_each_deferred(drawing, [&](const KeptDeferred& kept) {
                stale += count(kept.prepaint_from, kept.prepaint_to) + count(kept.paint_from, kept.paint_to);
            });
            return stale;
        };
        if (!repeatable(last))
            return false;
        auto outside = stale(last);
        inner_.reserve(last.inside.size());
        inner_.clear();
        for (Cache* inner : last.inside) {
            if (inner->last.frame != last.frame)
                return false;
            Inner& kept = inner_.emplace_back(Inner{inner, nullptr});
            if (const auto changed = stale(inner->last)) {
                // A memo is made by the view around it; what is drawn unrepeatably, in part by what lies
                // around it, is drawn again with that.
                if (!inner->view || !repeatable(inner->last))
                    return false;
                outside -= changed;
                kept.again =
                    std::make_unique<Again>(Again{inner->last, moved(inner->last.surroundings),
                                                  inner->last.surroundings.text_style, view_again(*inner)});
                kept.again->drawing->cache_ = inner;
                kept.again->drawing->again_laid_out_ = inner->last.surroundings.laid_out;
            }
        }
        return outside == 0;
    }

    /// Whether a drawing that only stands elsewhere now, as an item of a list does below a line added above
    /// it, can be copied to its new place as it is: of its size, layout and text style, with no deferred draw
    /// inside it, holding nothing that knows where it was drawn, and moved by whole device pixels. The kept
    /// drawings inside it, as those of a list inside the item, move with it; one of them drawn again draws
    /// where the copy puts it (`moved`). What it painted was cut to its mask: the copy shows what a drawing
    /// afresh would if the mask moved with it, as the box of an item's text does, or if, in a mask that
    /// stayed, it lay inside it with room around it. One out of its mask both then and now, as an item far
    /// below the view, painted nothing and would paint nothing, and its hitboxes cannot be hovered: the mouse
    /// listeners that hear only over them stay unheard.
    bool can_move(const Window& window, const Drawing& last) const {
        const Surroundings& was = last.surroundings;
        const Surroundings& now = now_.surroundings;
        // Where it lay in the tree, its box stood off the pixels by the same fraction, but for the float's
        // error at another place, and its lines broke at the same width.
        const auto alike = [](const Bounds& one, const Bounds& other) {
            constexpr float error = 1e-3F;
            return std::abs(one.left() - other.left()) < error && std::abs(one.top() - other.top()) < error &&
                   std::abs(one.width() - other.width()) < error &&
                   std::abs(one.height() - other.height()) < error;
        };
        if (was.bounds.size != now.bounds.size || !alike(was.laid_out, now.laid_out) ||
            was.text_style != now.text_style)
            return false;
        bool deferred = false;
        for_each_deferred(last, [&](const KeptDeferred&) { deferred = true; });
        if (deferred)
            return false;
        const Scene& shown = window.shown.scene;
        const float scale = shown.scale_factor();
        const Point moved = now.bounds.origin - was.bounds.origin;
        const Point offset = moved * scale;
        const auto x = static_cast<int>(std::lround(offset.x));
        const auto y = static_cast<int>(std::lround(offset.y));
        if (std::abs(offset.x - static_cast<float>(x)) > 1e-3F ||
            std::abs(offset.y - static_cast<float>(y)) > 1e-3F || scale != window.next.scene.scale_factor())
            return false;
        // What a box paints may stand out of it a little, as a glyph's overhang does.
        constexpr float overhang = 8;
        const Range items{last.paint_from.scene_items, last.paint_to.scene_items};
        const auto out_of = [&](const Bounds& mask, const Bounds& bounds) {
            return mask.intersect(bounds.dilate(overhang)).is_empty();
        };
        const std::span<const Hitbox> hitboxes =
            window.shown.hitboxes_between(last.prepaint_from, last.prepaint_to);
        const bool unseen = items.empty() && out_of(was.content_mask, was.bounds) &&
                            out_of(now.content_mask, now.bounds) &&
                            std::ranges::none_of(hitboxes, [&](const Hitbox& hitbox) {
                                const Bounds mask = (hitbox.content_mask + moved).intersect(now.content_mask);
                                return !hitbox.bounds.intersect(hitbox.content_mask).is_empty() ||
                                       !(hitbox.bounds + moved).intersect(mask).is_empty();
                            });
        const auto unheard = unseen ? std::optional(hitboxes) : std::nullopt;
        if (!window.shown.can_move(last.prepaint_from, last.prepaint_to, unheard) ||
            !window.shown.can_move(last.paint_from, last.paint_to, unheard))
            return false;
        if (unseen)
            return true;
        const PixelRect clip = PixelRect::nearest(was.content_mask * scale);
        const PixelRect window_clip = shown.pixel_bounds();
        if (was.content_mask != now.content_mask)
            return PixelRect::nearest(now.content_mask * scale) == clip.moved(x, y) &&
                   window_clip.contains(clip) && window_clip.contains(clip.moved(x, y)) &&
                   shown.can_move(items);
        return was.content_mask.contains(was.bounds.dilate(overhang)) &&
               shown.can_move(items, clip.intersect(window_clip));
    }

    /// Copies one phase of the last drawing but for the inner drawings drawn again, which `draw` draws in
    /// their places, in the scope that they were drawn in.
    void copy_around_inner(Window& window, Context& context, Frame::Mark Drawing::* from,
                           Frame::Mark Drawing::* to, FunctionRef<void(Inner&)> draw) {
        const Drawing& last = cache_->last;
        const bool prepainting = from == &Drawing::prepaint_from;
        if (prepainting)
            shift_ = {.parent = window.scope.node};
        std::vector<Copied> copied;
        auto copy = [&](const Frame::Mark& start, const Frame::Mark& end) {
            Copied& stretch = copied.emplace_back(Copied{start, end, window.next.mark(), {}});
            if (offset_ == Point{})
                window.next.copy_from(window.shown, start, end, shift_);
            else
                stretch.cut = window.next.copy_moved(window.shown, start, end, shift_, offset_,
                                                     now_.surroundings.content_mask);
        };
        Frame::Mark cursor = last.*from;
        std::vector<std::size_t> queued;
        std::size_t own = 0;
        // The deferred draws made before the inner drawing at `index`, and those of the one before it if it
        // is copied: one drawn again queues its own.
        auto queue_before = [&](std::size_t index) {
            if (index > 0 && !inner_[index - 1].again)
                queue_copies(window, inner_[index - 1].cache->last, queued);
            for (; own < last.deferred.size() && last.deferred[own].after_drawings <= index; ++own)
                queue_copy(window, last.deferred[own], queued);
        };
        for (std::size_t index = 0; index < inner_.size(); ++index) {
            Inner& inner = inner_[index];
            if (prepainting)
                queue_before(index);
            if (!inner.again)
                continue;
            const Drawing& was = inner.again->was;
            copy(cursor, was.*from);
            DrawScope scope = inner.cache->scope;
            scope.node = shift_(scope.node);
            scope.text_style = &inner.again->text_style;
            const DrawScope outer_scope = std::exchange(window.scope, scope);
            std::vector<Cache*>* outer_inside = std::exchange(drawn_inside, nullptr);
            context.with_content_mask(inner.again->at.content_mask, [&] { draw(inner); });
            drawn_inside = outer_inside;
            window.scope = outer_scope;
            cursor = was.*to;
        }
        copy(cursor, last.*to);
        if (prepainting) {
            queue_before(inner_.size());
            // Each hangs from the element that made it, where this frame numbers it.
            for (std::size_t at : queued) {
                DeferredDraw& draw = window.deferred[at];
                draw.scope.node = shift_(draw.scope.node);
            }
            moves_.clear();
        }
        for (Inner& inner : inner_) {
            if (!inner.again)
                move_copied(*inner.cache, copied, from, to, prepainting);
        }
    }

    /// Where a kept drawing copied with this one lies in the frame being prepainted, and how it numbers the
    /// element around it.
    struct Move {
        Cache* cache;
        Frame::Mark from, to;
        NodeIndex node;
    };

    /// Moves the prepaint marks of the kept drawings copied with this one. A prepaint may run again in the
    /// same frame, copying from where they lay in the last frame once more, so they are moved only as it
    /// paints.
    void move_prepainted() {
        for (const Move& move : moves_) {
            move.cache->last.prepaint_from = move.from;
            move.cache->last.prepaint_to = move.to;
            move.cache->scope.node = move.node;
        }
        moves_.clear();
    }

    /// Queues a copy of a deferred draw that a copied drawing made, noting where it is queued.
    static void queue_copy(Window& window, const MadeDeferred& made, std::vector<std::size_t>& queued) {
        const KeptDeferred& kept = *made.kept;
        queued.push_back(window.deferred.size());
        window.deferred.push_back({Element(), kept.priority, kept.scope, kept.text_style, made.kept, {}});
    }

    /// Queues copies of the deferred draws that a copied drawing and those inside it made, in that order.
    static void queue_copies(Window& window, const Drawing& drawing, std::vector<std::size_t>& queued) {
        std::size_t own = 0;
        for (std::size_t index = 0; index <= drawing.inside.size(); ++index) {
            for (; own < drawing.deferred.size() && drawing.deferred[own].after_drawings <= index; ++own)
                queue_copy(window, drawing.deferred[own], queued);
            if (index < drawing.inside.size())
                queue_copies(window, drawing.inside[index]->last, queued);
        }
    }

    /// Whether a copy of the drawing draws all that it drew, its deferred draws and those inside it included.
    static bool repeatable(const Drawing& drawing) {
        bool all = drawing.repeatable;
        const bool whole =
            for_each_deferred(drawing, [&](const KeptDeferred& kept) { all = all && kept.repeatable; });
        return all && whole;
    }

    /// Moves the marks of a kept drawing copied with this one, and of those inside it, to where the copy
    /// lies.
    void move_copied(Cache& cache, const std::vector<Copied>& copied, Frame::Mark Drawing::* from,
                     Frame::Mark Drawing::* to, bool prepainting) {
        Drawing& drawing = cache.last;
        auto stretch = std::ranges::find_if(
            copied, [&](const Copied& each) { return each.holds(drawing.*from) && each.holds(drawing.*to); });
        VERIFY(stretch != copied.end());
        const Frame::Mark moved_from = Frame::moved(drawing.*from, stretch->from, stretch->at, stretch->cut);
        const Frame::Mark moved_to = Frame::moved(drawing.*to, stretch->from, stretch->at, stretch->cut);
        if (prepainting) {
            moves_.push_back({&cache, moved_from, moved_to, shift_(cache.scope.node)});
        } else {
            drawing.*from = moved_from;
            drawing.*to = moved_to;
        }
        for (Cache* inner : drawing.inside)
            move_copied(*inner, copied, from, to, prepainting);
    }

    /// Where a kept drawing inside this one that lay at `surroundings` lies in the copy: as far on as this
    /// one, in the mask that it is copied into, which is that of this one where it lay in this one's, else
    /// its own moved with it.
    Surroundings moved(const Surroundings& surroundings) const {
        if (offset_ == Point{})
            return surroundings;
        const Bounds& was = cache_->last.surroundings.content_mask;
        const Bounds& now = now_.surroundings.content_mask;
        Surroundings moved = surroundings;
        moved.bounds.origin = moved.bounds.origin + offset_;
        moved.content_mask = moved.content_mask == was ? now : (moved.content_mask + offset_).intersect(now);
        return moved;
    }

    /// Readies a kept drawing copied with this one for the next frame, as if it had drawn itself: it and
    /// those inside it are drawn again if what they show hovered changed. Copied to another place, it stands
    /// where `moved` puts it, as one drawn again inside the copy does.
    void follow_copy(const Window& window, Cache& cache) const {
        Drawing& drawing = cache.last;
        drawing.frame = now_.frame;
        drawing.surroundings = moved(drawing.surroundings);
        if (hovered_hitboxes(window, drawing) != drawing.hovered)
            cache.redraw_token.notify();
        for (Cache* inner : drawing.inside)
            follow_copy(window, *inner);
    }

    /// The hovered hitboxes that a drawing in the next frame inserted itself, outside the drawings inside it.
    static std::vector<HitboxId> hovered_hitboxes(const Window& window, const Drawing& drawing) {
        const Frame& frame = window.next;
        std::vector<HitboxId> hovered;
        const std::span<const Hitbox> all =
            frame.hitboxes_between(drawing.prepaint_from, drawing.prepaint_to);
        std::size_t at = 0;
        auto take_until = [&](std::size_t end) {
            for (; at < end && at < all.size(); ++at) {
                if (all[at].is_hovered(window))
                    hovered.push_back(all[at].id);
            }
        };
        const Hitbox* first = all.data();
        for (const Cache* inner : drawing.inside) {
            const std::span<const Hitbox> own =
                frame.hitboxes_between(inner->last.prepaint_from, inner->last.prepaint_to);
            take_until(static_cast<std::size_t>(own.data() - first));
            at = std::max(at, static_cast<std::size_t>(own.data() - first) + own.size());
        }
        take_until(all.size());
        return hovered;
    }

    /// Runs a phase of the content so that all it reads is listed between this element's marks.
    void drawing(Window& window, FunctionRef<void()> phase) {
        ReadTracker::begin_span();
        (void)*cache_->redraw_token;
        const AnyEntity* outer = std::exchange(window.scope.redraw_token, &cache_->redraw_token);
        phase();
        window.scope.redraw_token = outer;
        // What the drawing around it reads from here on is listed again in its own stretch, which may be
        // copied while this one is drawn again.
        ReadTracker::begin_span();
    }

    ElementId id_;
    LayoutStyle style_;
    /// Set for content laid out in the tree around it.
    std::shared_ptr<TakenLayout> taken_;
    bool in_tree_pixels_ = false;
    LayoutId layout_{};
    /// Set when it is drawn again in its place while the drawing around it is copied.
    std::optional<Bounds> again_laid_out_;
    Element content_;
    Cache* cache_ = nullptr;
    Drawing now_;
    /// Whether the last drawing is copied, but for the inner drawings drawn again.
    bool copying_ = false;
    std::vector<Inner> inner_;
    Frame::NodeShift shift_;
    /// How far the copy stands from the last drawing.
    Point offset_;
    /// Of the last prepaint that copied, made as it paints.
    std::vector<Move> moves_;
};

class CachedView final : public KeptDrawing {
public:
    CachedView(AnyView view, const LayoutStyle& style, KeptBy by = KeptBy::Place)
        : KeptDrawing(cached_view_id(view), style), view_(std::move(view)), by_(by) {}

private:
    bool id_names_it_alone() const override { return by_ == KeptBy::View; }
    // What the view draws depends on its own state, which its notifications tell.
    bool same_inputs(const Cache&) const override { return true; }
    Element content(Cache&, Context&) override { return view_; }
    void remember(Cache& cache, Bounds) const override {
        cache.view = view_;
        cache.style = style();
    }

    AnyView view_;
    KeptBy by_;
};

/// A view laid out in the tree around it, always drawn afresh, and kept as the view's drawing, which the next
/// frame's `cached(view, ...)` may copy.
class ViewLaidOutAround final : public KeptDrawing {
public:
    ViewLaidOutAround(AnyView view, KeptBy by)
        : KeptDrawing(cached_view_id(view), {}, Layout::Around), view_(std::move(view)), by_(by) {}

private:
    bool id_names_it_alone() const override { return by_ == KeptBy::View; }
    // The one who lays it out has just changed what the view draws.
    bool same_inputs(const Cache&) const override { return false; }
    Element content(Cache&, Context&) override { return view_; }
    void remember(Cache& cache, Bounds bounds) const override {
        // Drawn again in its place, the view itself fills what its content took.
        cache.view = view_;
        cache.style = {};
        cache.style.size.width = px(bounds.size.width);
        cache.style.size.height = px(bounds.size.height);
        cache.style.flex_grow = 0;
        cache.style.flex_shrink = 0;
    }

    AnyView view_;
    KeptBy by_;
};

std::unique_ptr<KeptDrawing> view_again(const Cache& cache) {
    return std::make_unique<CachedView>(cache.view, cache.style);
}

class Memo final : public KeptDrawing {
public:
    Memo(ElementId id, std::shared_ptr<const MemoInputs> inputs, const LayoutStyle& style,
         std::function<Element(Context&)> render, Layout layout = Layout::OwnRoot, KeptBy by = KeptBy::Place)
        : KeptDrawing(id, style, layout), inputs_(std::move(inputs)), render_(std::move(render)), by_(by) {}

private:
    bool id_names_it_alone() const override { return by_ == KeptBy::View; }
    bool same_inputs(const Cache& cache) const override {
        return cache.inputs && cache.inputs->equals(*inputs_);
    }

    Element content(Cache& cache, Context& context) override {
        cache.inputs = inputs_;
        return render_(context);
    }

    std::shared_ptr<const MemoInputs> inputs_;
    std::function<Element(Context&)> render_;
    KeptBy by_;
};

}  // namespace

Element cached(AnyView view, const LayoutStyle& style) {
    return CachedView(std::move(view), style);
}

Element cached(AnyView view, const LayoutStyle& style, KeptBy by) {
    return CachedView(std::move(view), style, by);
}

Element detail::memo(ElementId id, std::shared_ptr<const MemoInputs> inputs, const LayoutStyle& style,
                     std::function<Element(Context&)> render) {
    return Memo(id, std::move(inputs), style, std::move(render));
}

Element detail::memo_in_tree_pixels(ElementId id, std::shared_ptr<const MemoInputs> inputs,
                                    const LayoutStyle& style, std::function<Element(Context&)> render,
                                    KeptBy by) {
    return Memo(id, std::move(inputs), style, std::move(render), KeptDrawing::Layout::OwnRootInTreePixels,
                by);
}

bool unchanged_since(std::uint64_t frame, const Context& context) {
    return made_around && made_around->made != 0 && made_around->made <= frame &&
           made_around->frame + 1 == context.frame_number();
}

Element laid_out_as_cached(AnyView view, KeptBy by) {
    return ViewLaidOutAround(std::move(view), by);
}

ElementId cached_view_id(const AnyView& view) {
    return {"cached", view.id()};
}

std::size_t kept_drawings_drawn() {
    return drawn_inside ? drawn_inside->size() : 0;
}

void forget_kept_drawings_after(std::size_t count) {
    if (drawn_inside && drawn_inside->size() > count)
        drawn_inside->resize(count);
}

}  // namespace quorbin
