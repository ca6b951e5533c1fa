#include "platform/element/cached_scope.h"
#include "platform/layout/layout_style.h"
#include "platform/paint/display_list.h"
#include "platform/paint/scene.h"
#include "platform/task/task.h"
#include "platform/text/text_system.h"
#include "platform/window/ahead.h"
#include "platform/window/window.h"
#include "support/scope_exit.h"
#include "support/verify.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorbin {
namespace {

/// Runs `body` with `slot` set to `value`.
template <typename T>
void with_value(T& slot, T value, FunctionRef<void()> body) {
    T outer = std::exchange(slot, value);
    body();
    slot = outer;
}

}  // namespace

void draw_ahead(Context& context, std::span<const IconAhead> icons) {
    Window& window = Window::of(context);
    if (window.closed || icons.empty())
        return;
    // A frame paints an icon at the size of its box snapped to device pixels, which for a box that does not
    // span whole ones depends on where it stands: each such side is drawn at both of the sizes it may take.
    const float scale = window.scale_factor();
    const auto sides = [scale](float logical) {
        const float device = logical * scale;
        const float below = std::max(1.0F, std::floor(device + 0.01F));
        const float above = std::ceil(device - 0.01F);
        return above > below ? std::vector{below / scale, above / scale} : std::vector{below / scale};
    };
    std::vector<IconAhead> drawn;
    for (const IconAhead& icon : icons) {
        for (const float width : sides(icon.size.width)) {
            for (const float height : sides(icon.size.height))
                drawn.push_back({icon.drawing, {width, height}});
        }
    }
    // Side by side in a strip: the pixels depend on the size alone, wherever it stands.
    Size strip;
    for (const IconAhead& icon : drawn) {
        strip.width += std::ceil(icon.size.width) + 1;
        strip.height = std::max(strip.height, std::ceil(icon.size.height));
    }
    Scene scene;
    scene.reset(strip, scale);
    float left = 0;
    for (const IconAhead& icon : drawn) {
        scene.paint_svg({{left, 0}, icon.size}, icon.drawing, colors::black);
        left += std::ceil(icon.size.width) + 1;
    }
    window.host->draw_ahead(scene);
}

void draw_ahead(Context& context, const TextAhead& text) {
    Window& window = Window::of(context);
    if (window.closed || text.text.empty() || !(text.font_size > 0))
        return;
    // Past the text system's cache of lines: no frame shows this line, and it would push out lines that do.
    const GlyphLayout line = text_system().layout_uncached(text.text, text.font_size, text.font);
    // One copy a subpixel step to the right of the one above it: a glyph of a frame may stand at any of them.
    const float scale = window.scale_factor();
    const float row = std::ceil(2 * text.font_size);
    const Size strip{std::ceil(line.width) + 2, row * glyph_subpixel_steps};
    Scene scene;
    scene.reset(strip, scale);
    for (int step = 0; step < glyph_subpixel_steps; ++step)
        scene.paint_glyphs(
            {static_cast<float>(step) / (glyph_subpixel_steps * scale), row * step + line.ascent},
            line.glyphs, text.font_size, text.color);
    window.host->draw_ahead(scene);
}

void Window::draw_frame() {
    if (closed)
        return;
    {
        UpdateScope update;
        for (const auto& handler : std::exchange(next_frame_handlers_, {}))
            handler(*this);
    }
    draw();
    // A handler that asked for a further frame did so while this one was still due.
    if (!next_frame_handlers_.empty())
        invalidate();
}

void Window::draw() {
    if (!dirty_ || closed || !root)
        return;
    in_frame_ = true;
    const ScopeExit frame_ends([this, before = echoes_] {
        in_frame_ = false;
        if (echoes_ == before)
            echoes_ = 0;
    });
    // Whatever the elements notify is delivered once the frame is on screen, and so asks for one more.
    UpdateScope update;
    for (const auto& token : std::exchange(animating_, {}))
        token.notify();
    dirty_ = false;
    if (only_motion_is_due()) {
        if (repaint_motion())
            return keep_moving();
        // What moves now paints another number of items, and a cached view copied as it was would keep the
        // old ones on screen and ask for this frame again at every frame.
        refreshing_ = true;
    }
    whole_frame_due_ = false;
    may_reuse = !std::exchange(refreshing_, false) && !accessibility_active();
    ++frames_begun;

    drawing = true;
    next.scene.reset(viewport_size(), scale_factor());
    next.scene.follow(&shown.scene);
    layout.set_scale_factor(scale_factor());
    // Queued ahead of what drawing queues, and delivered with it once the frame is drawn.
    defer([](Context& context) { Window::of(context).announce(type_id<FrameDrawn>()); });
    draw_elements();
    drawing = false;

    std::swap(shown, next);
    reads_indexed_ = false;
    reads_scanned_ = 0;
    host->present(shown.scene, next.scene);
    next.clear();
    release_unused_state();
    show_cursor();
    if (accessibility_active())
        publish_accessibility();
    announce_focus();
    keep_moving();
}

bool Window::only_motion_is_due() const {
    const Instant at = now();
    return !whole_frame_due_ && !accessibility_active() && shown.scene.scale_factor() == scale_factor() &&
           shown.scene.pixel_bounds() == PixelRect::nearest({{}, viewport_size() * scale_factor()}) &&
           std::ranges::any_of(shown.in_motion,
                               [at](const PaintInMotion& motion) { return motion.is_due(at); }) &&
           std::ranges::none_of(shown.reads, &EntityRead::is_stale);
}

bool Window::repaint_motion() {
    Scene& scene = next.scene;
    scene.reset(viewport_size(), scale_factor());
    const Instant at = now();
    std::vector<Range> repainted;
    std::vector<std::optional<Instant>> changes;
    std::size_t copied_to = 0;
    drawing = true;
    for (const PaintInMotion& motion : shown.in_motion) {
        if (!motion.is_due(at))
            continue;
        scene.replay(shown.scene, {copied_to, motion.items.start});
        scene.set_content_mask(motion.content_mask);
        scene.set_opacity(motion.opacity);
        const std::size_t first = scene.size();
        changes.push_back(motion.paint(*this));
        if (scene.size() - first != motion.items.size())
            break;
        repainted.push_back(motion.items);
        copied_to = motion.items.end;
    }
    drawing = false;
    if (repainted.size() != changes.size())
        return false;
    scene.replay(shown.scene, {copied_to, shown.scene.size()});
    scene.recall(shown.scene, repainted);

    std::swap(shown.scene, scene);
    auto change = changes.begin();
    for (PaintInMotion& motion : shown.in_motion) {
        if (motion.is_due(at))
            motion.changes_at = *change++;
    }
    host->present(shown.scene, scene);
    return true;
}

void Window::keep_moving() {
    std::optional<Instant> due;
    for (const PaintInMotion& motion : shown.in_motion) {
        if (motion.changes_at && (!due || *motion.changes_at < *due))
            due = motion.changes_at;
    }
    if (!due) {
        motion_timer_ = Task<>::ready();
        return;
    }
    const Instant at = now();
    if (*due <= at) {
        motion_timer_ = Task<>::ready();
        return request_frame();
    }
    // A wait of its own, not one per display frame: a caret that blinks draws twice a second.
    if (motion_timer_.is_pending() && motion_due_ == *due)
        return;
    motion_due_ = *due;
    motion_timer_ = [](Window& window, Duration wait) -> Task<> {
        co_await sleep(wait);
        window.request_frame();
    }(*this, *due - at);
}

void Window::draw_elements() {
    ReadTracker tracker(next.reads);
    (void)*redraw_token_;

    // The root is kept as a cached view is, so a frame that changes only views cached inside it copies the
    // rest of the window.
    LayoutStyle whole;
    whole.size.width = full_length;
    whole.size.height = full_length;
    Element content = cached(root, whole);
    content.prepaint_as_root({}, AvailableSize::exactly(viewport_size()), *this);
    std::vector<DeferredDraw> overlays;
    prepaint_deferred(overlays);

    Element ghost;
    if (drag_ && drag_->view) {
        ghost = drag_->view;
        ghost.prepaint_as_root(mouse_position_ - drag_->cursor_offset, AvailableSize::min_content(), *this);
    }

    track_mouse(next);
    content.paint(*this);
    for (DeferredDraw& overlay : overlays)
        paint_deferred(overlay);
    ghost.paint(*this);

    deferred.clear();
    autoscroll_.reset();
    layout.clear();
    // A frame of a long document has many thousands of nodes, which would take a while to free here.
    free_off_main_thread(std::move(content), std::move(overlays), std::move(ghost));
}

void Window::prepaint_deferred(std::vector<DeferredDraw>& done) {
    while (!deferred.empty()) {
        auto lowest = std::ranges::min_element(deferred, {}, &DeferredDraw::priority);
        DeferredDraw& overlay = done.emplace_back(std::move(*lowest));
        deferred.erase(lowest);
        overlay.scope.text_style = &overlay.text_style;
        if (!overlay.kept) {
            with_value(scope, overlay.scope, [&] { overlay.element.prepaint(*this); });
            continue;
        }
        KeptDeferred& kept = *overlay.kept;
        const Frame::Mark from = next.mark();
        if (overlay.element) {
            const std::uint64_t unrepeatable = unrepeatable_draws;
            const std::size_t queued = deferred.size();
            // What it reads is listed in its own stretch, which a copy of the drawing that made it looks at.
            ReadTracker::begin_span();
            with_value(scope, overlay.scope, [&] { overlay.element.prepaint(*this); });
            ReadTracker::begin_span();
            // A copy of its stretch would leave out what it drew elsewhere.
            if (unrepeatable_draws != unrepeatable || deferred.size() != queued)
                kept.repeatable = false;
        } else {
            // Where the copy that queued it found its maker in this frame, which the next copy starts from.
            kept.scope.node = overlay.scope.node;
            overlay.shift = {.parent = overlay.scope.node};
            next.copy_from(shown, kept.prepaint_from, kept.prepaint_to, overlay.shift);
        }
        kept.prepaint_from = from;
        kept.prepaint_to = next.mark();
    }
}

void Window::paint_deferred(DeferredDraw& overlay) {
    // The list of the frame's deferred draws may have grown since it was prepainted, and moved it.
    overlay.scope.text_style = &overlay.text_style;
    if (!overlay.kept)
        return with_value(scope, overlay.scope, [&] { overlay.element.paint(*this); });
    KeptDeferred& kept = *overlay.kept;
    const Frame::Mark from = next.mark();
    if (overlay.element) {
        ReadTracker::begin_span();
        with_value(scope, overlay.scope, [&] { overlay.element.paint(*this); });
        ReadTracker::begin_span();
    } else {
        next.copy_from(shown, kept.paint_from, kept.paint_to, overlay.shift);
    }
    kept.paint_from = from;
    kept.paint_to = next.mark();
    std::vector<HitboxId> hovered;
    for (const Hitbox& hitbox : next.hitboxes_between(kept.prepaint_from, kept.prepaint_to)) {
        if (hitbox.is_hovered(*this))
            hovered.push_back(hitbox.id);
    }
    // Known only now that it is too late for this frame: the drawing that made it draws it again.
    if (!overlay.element && hovered != kept.hovered && overlay.scope.redraw_token)
        overlay.scope.redraw_token->notify();
    kept.hovered = std::move(hovered);
}

void Window::take_layout(const std::shared_ptr<TakenLayout>& into, FunctionRef<void()> lay_out) {
    // A measure that lays out more of the same drawing, which takes it already.
    if (into == taking_layout)
        return lay_out();
    const std::shared_ptr<TakenLayout> outer = std::exchange(taking_layout, into);
    const AnyEntity* outer_token = std::exchange(scope.redraw_token, into->redraw_token);
    const std::size_t states = next.states.size();
    const std::uint64_t unrepeatable = unrepeatable_draws;
    {
        ReadTracker tracker(into->reads, ReadTracker::Outer::Told);
        lay_out();
    }
    into->states.insert(into->states.end(), next.states.begin() + static_cast<std::ptrdiff_t>(states),
                        next.states.end());
    into->unrepeatable_draws += unrepeatable_draws - unrepeatable;
    scope.redraw_token = outer_token;
    taking_layout = outer;
}

void Window::release_unused_state() {
    for (KeyedState* state : shown.states)
        state->used_in_frame = frames_begun;
    std::erase_if(states_, [&](const auto& entry) { return entry.second.used_in_frame != frames_begun; });
}

void Window::publish_accessibility() {
    const NodeIndex focused_node = dispatch_target({});
    AccessibilityTree tree;
    tree.nodes.push_back({.id = id, .role = Role::Window, .bounds = {{}, viewport_size() * scale_factor()}});
    for (const auto& [node, element] : shown.accessible) {
        tree.nodes[element.parent ? *element.parent + 1 : 0].children.push_back(element.node.id);
        tree.nodes.push_back(element.node);
    }
    // The innermost node around the focus, and of one element's nodes the first: the rest are its parts.
    for (NodeIndex step : shown.path_to(focused_node)) {
        auto found = std::ranges::find(shown.accessible, step, &AtNode<AccessibleElement>::node);
        if (found != shown.accessible.end())
            tree.focus = found->value.node.id;
    }
    host->update_accessibility(std::move(tree));
}

void Window::handle_accessibility_request(const AccessibilityRequest& request) {
    UpdateScope update;
    for (const auto& [node, element] : shown.accessible) {
        if (element.node.id != request.node)
            continue;
        for (const auto& [action, handler] : element.handlers) {
            if (action == request.action)
                return handler(request, *this);
        }
        auto focusable = std::ranges::find(shown.focusables, node, &AtNode<WeakFocusHandle>::node);
        if (request.action == AccessibilityAction::Focus && focusable != shown.focusables.end())
            return focus(focusable->value.upgrade());
    }
}

GlobalElementId Context::element_id() const {
    return Window::of(*this).scope.element_id;
}

void Context::with_element_id(ElementId id, FunctionRef<void()> body) {
    with_value(Window::of(*this).scope.element_id, element_id().child(id), body);
}

std::shared_ptr<void>& Context::state_slot(ElementId id, TypeId type) {
    Window& window = Window::of(*this);
    KeyedState& state = window.states_[{element_id().child(id), type}];
    state.used_in_frame = window.frames_begun;
    if (window.drawing)
        window.next.states.push_back(&state);
    return state.value;
}

LayoutTree& Context::layout_tree() {
    return Window::of(*this).layout;
}

LayoutId Context::request_layout(const LayoutStyle& style, std::span<const LayoutId> children) {
    return layout_tree().add(style, rem_size(), children);
}

LayoutId Context::request_measured_layout(const LayoutStyle& style, MeasureFunction measure) {
    Window& window = Window::of(*this);
    if (window.taking_layout) {
        // Measured when the tree is computed, long after the element asked, it is still laid out for the
        // drawing that it belongs to.
        measure = [&window, into = window.taking_layout,
                   measure = std::move(measure)](const MeasureRequest& request) mutable {
            Measurement measurement;
            window.take_layout(into, [&] { measurement = measure(request); });
            return measurement;
        };
    }
    return layout_tree().add_measured(style, rem_size(), std::move(measure));
}

Bounds Context::layout_bounds(LayoutId id) const {
    const Window& window = Window::of(*this);
    Bounds bounds = window.layout.bounds(id);
    bounds.origin += snap_to_device(element_offset(), window.next.scene.scale_factor());
    return bounds;
}

const TextStyle& Context::text_style() const {
    return *Window::of(*this).scope.text_style;
}

void Context::with_text_style(const TextStyleRefinement& refinement, FunctionRef<void()> body) {
    TextStyle refined = text_style();
    refined.refine(refinement);
    with_value<const TextStyle*>(Window::of(*this).scope.text_style, &refined, body);
}

Point Context::element_offset() const {
    return Window::of(*this).scope.offset;
}

void Context::with_element_offset(Point offset, FunctionRef<void()> body) {
    with_absolute_element_offset(element_offset() + offset, body);
}

void Context::with_absolute_element_offset(Point offset, FunctionRef<void()> body) {
    with_value(Window::of(*this).scope.offset, offset, body);
}

Bounds Context::content_mask() const {
    return Window::of(*this).next.scene.content_mask();
}

void Context::with_content_mask(Bounds mask, FunctionRef<void()> body) {
    const Bounds outer = content_mask();
    scene().set_content_mask(outer.intersect(mask));
    body();
    scene().set_content_mask(outer);
}

Hitbox Context::insert_hitbox(Bounds bounds, HitboxBehavior behavior) {
    Window& window = Window::of(*this);
    return window.next.hitboxes.emplace_back(Hitbox{++window.last_hitbox_, bounds, content_mask(), behavior});
}

void Context::defer_draw(Element element, Point offset, int priority) {
    Window& window = Window::of(*this);
    DrawScope scope = window.scope;
    scope.offset = offset;
    std::shared_ptr<KeptDeferred> kept;
    if (window.keeping_deferred) {
        kept = std::make_shared<KeptDeferred>(
            KeptDeferred{.priority = priority, .scope = scope, .text_style = text_style()});
        window.keeping_deferred->push_back({kept, kept_drawings_drawn()});
    } else {
        ++window.unrepeatable_draws;
    }
    window.deferred.push_back({std::move(element), priority, scope, text_style(), std::move(kept), {}});
}

void Context::claim_tooltip() {
    Window& window = Window::of(*this);
    window.tooltip_claimed_in_frame_ = frame_number();
    // A copy of what claimed it would claim nothing, and a trigger drawn afresh could show its own beside it.
    ++window.unrepeatable_draws;
}

bool Context::is_tooltip_claimed() const {
    return Window::of(*this).tooltip_claimed_in_frame_ == frame_number();
}

void Context::request_autoscroll(Bounds bounds) {
    Window::of(*this).autoscroll_ = bounds;
}

std::optional<Bounds> Context::take_autoscroll() {
    return std::exchange(Window::of(*this).autoscroll_, std::nullopt);
}

bool Context::accessibility_active() const {
    return host_window().accessibility_active();
}

void Context::with_accessibility_node(AccessibilityNode node, FunctionRef<void()> body) {
    Window& window = Window::of(*this);
    if (node.id == 0)
        node.id = element_id().digest();
    window.next.accessible.push_back({window.scope.node, {std::move(node), window.scope.accessible}});
    with_value(window.scope.accessible, std::optional(window.next.accessible.size() - 1), body);
}

void Context::on_accessibility_action(AccessibilityAction action, Handler<AccessibilityRequest> handler) {
    Window& window = Window::of(*this);
    VERIFY(window.scope.accessible);
    AccessibleElement& element = window.next.accessible[*window.scope.accessible].value;
    element.handlers.emplace_back(action, std::move(handler));
    if (std::ranges::count(element.node.actions, action) == 0)
        element.node.actions.push_back(action);
}

Scene& Context::scene() {
    return Window::of(*this).next.scene;
}

void Context::with_opacity(float opacity, FunctionRef<void()> body) {
    const float outer = scene().opacity();
    scene().set_opacity(outer * opacity);
    body();
    scene().set_opacity(outer);
}

void Context::note_text(std::string_view text, Bounds bounds) {
    if (Window& window = Window::of(*this); window.inspected && bounds.intersects(content_mask()))
        window.next.sightings.push_back({.text = std::string(text), .bounds = bounds});
}

}  // namespace quorbin
