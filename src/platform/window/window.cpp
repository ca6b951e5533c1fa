#include "platform/window/window.h"

#include "platform/task/channel.h"
#include "platform/window/app.h"
#include "platform/window/host.h"
#include "support/verify.h"

#include <algorithm>

namespace quorbin {
namespace {

/// Layouts settle within a few frames. A view that notifies each time it is drawn never would.
constexpr std::uint64_t most_echoes = 16;

Task<std::optional<std::size_t>> answer_of(Receiver<std::optional<std::size_t>> answers) {
    auto answer = co_await answers.receive();
    co_return answer.value_or(std::nullopt);
}

}  // namespace

Window::Window(WindowId id)
    : id(id), redraw_token_(make_entity<RedrawToken>()), focus_token_(make_entity<RedrawToken>()) {
    static const TextStyle default_text_style;
    scope.text_style = &default_text_style;
    scope.redraw_token = &redraw_token_;
    shown.clear();
    next.clear();
}

Window::~Window() = default;

void Window::invalidate() {
    echoes_ = 0;
    whole_frame_due_ = true;
    request_frame();
}

void Window::request_frame() {
    if (!std::exchange(dirty_, true) && !closed)
        host->request_frame();
}

void Window::entity_notified(EntityId entity) {
    if (!in_frame_)
        echoes_ = 0;
    if (dirty_ || !shows_outdated(entity))
        return;
    if (!in_frame_ || ++echoes_ <= most_echoes)
        request_frame();
}

bool Window::shows_outdated(EntityId entity) {
    // A frame reads thousands of entities, and a key notifies a few of them, but a long list's views may
    // notify by the hundred once it is drawn: past the first few, the reads are looked up by entity.
    constexpr std::size_t scans_before_index = 4;
    if (!reads_indexed_ && ++reads_scanned_ <= scans_before_index)
        return std::ranges::any_of(shown.reads, [&](const EntityRead& read) {
            return read.entity.id() == entity && read.is_stale();
        });
    if (!std::exchange(reads_indexed_, true)) {
        reads_by_entity_.clear();
        reads_by_entity_.reserve(shown.reads.size());
        for (std::size_t at = 0; at < shown.reads.size(); ++at)
            reads_by_entity_.emplace_back(shown.reads[at].entity.id(), at);
        std::ranges::sort(reads_by_entity_);
    }
    const auto [first, last] = std::ranges::equal_range(reads_by_entity_, entity, {}, &ReadAt::first);
    return std::any_of(first, last, [&](const ReadAt& read) { return shown.reads[read.second].is_stale(); });
}

Subscription Window::add_observer(TypeId topic, Handler<> handler) {
    return observers_.add(topic, [this, handler](const void*) {
        handler(*this);
        return true;
    });
}

void Window::announce(TypeId topic, const void* payload) {
    UpdateScope update;
    if (!closed)
        observers_.call(topic, payload);
}

void Window::appearance_changed() {
    refresh();
    announce(type_id<AppearanceChanged>());
}

void Window::bounds_changed() {
    refresh();
    announce(type_id<BoundsChanged>());
}

void Window::activation_changed(bool active) {
    // Their release goes to whichever window has the keyboard by then.
    if (!active)
        modifiers_ = {};
    // A window that takes the keyboard while a file panel waits would keep what is typed, Escape too, from
    // the panel, which alone can take it: the panel comes forward in its place.
    if (active && !closed && app().file_panel_open())
        app().desktop().raise_panel();
    refresh();
    announce(type_id<ActivationChanged>());
}

void Window::close_requested() {
    UpdateScope update;
    // The panel was asked for by one of the program's windows, and its answer will act on it: closing a
    // window under it would leave the panel to no window, or its answer to one that has gone.
    if (!closed && app().file_panel_open())
        return app().desktop().raise_panel();
    if (auto should_close = should_close_; !closed && (!should_close || should_close(*this)))
        remove_window();
}

void Window::destroyed() {
    UpdateScope update;
    if (closed)
        return;
    if (auto lost = lost_)
        lost(*this);
    remove_window();
}

WindowHandle::WindowHandle(const Context& context) : id_(Window::of(context).id) {}

Context* WindowHandle::get() const {
    return id_ == 0 ? nullptr : app().find_window(id_);
}

HostWindow& Context::host_window() const {
    return *Window::of(*this).host;
}

const AnyView& Context::root_view() const {
    return Window::of(*this).root;
}

Size Context::viewport_size() const {
    return host_window().content_size();
}

Size Context::root_size() const {
    const Window& window = Window::of(*this);
    return window.root_size ? *window.root_size : viewport_size();
}

Bounds Context::fully_visible_bounds() const {
    const Bounds viewport{{}, viewport_size()};
    // A frame is as thick at the bottom as at the sides. The rest of its height is the title bar.
    const Bounds framed = host_window().bounds();
    const float side = (framed.width() - viewport.width()) / 2;
    const Point origin = framed.origin + Point{side, framed.height() - viewport.height() - side};

    std::optional<Bounds> visible;
    for (const Display& display : app().desktop().displays()) {
        if (const Bounds part = viewport.intersect(display.bounds - origin); !part.is_empty())
            visible = visible ? visible->united(part) : part;
    }
    return visible.value_or(viewport);
}

float Context::scale_factor() const {
    return host_window().scale_factor();
}

bool Context::is_window_active() const {
    return host_window().is_active();
}

WindowAppearance Context::appearance() const {
    return app().desktop().settings().appearance;
}

void Context::set_min_size(Size size) {
    if (std::exchange(Window::of(*this).min_size_, size) != size)
        host_window().set_min_size(size);
}

void Context::set_client_inset(float inset) {
    if (std::exchange(Window::of(*this).client_inset_, inset) != inset)
        host_window().set_client_inset(inset);
}

Edges Context::client_insets() const {
    const Tiling tiling = host_window().tiling();
    auto inset = [&](bool tiled) { return tiled ? 0 : Window::of(*this).client_inset_; };
    return {inset(tiling.top), inset(tiling.right), inset(tiling.bottom), inset(tiling.left)};
}

float Context::rem_size() const {
    return Window::of(*this).rem_pixels;
}

void Context::set_rem_size(float pixels) {
    Window& window = Window::of(*this);
    if (std::exchange(window.rem_pixels, pixels) == pixels)
        return;
    // A root view sets this as it renders, ahead of all that is measured by it.
    window.may_reuse = false;
    if (!window.drawing)
        refresh();
}

void Context::remove_window() {
    Window& window = Window::of(*this);
    // The window may be deep in a call of its own. It goes when the event loop has it back.
    if (!std::exchange(window.closed, true))
        app().host().post([id = window.id] { app().destroy_window(id); });
}

void Context::on_should_close(std::function<bool(Context&)> should_close) {
    Window::of(*this).should_close_ = std::move(should_close);
}

void Context::on_lost(std::function<void(Context&)> lost) {
    Window::of(*this).lost_ = std::move(lost);
}

Task<std::optional<std::size_t>> Context::prompt(Prompt prompt) {
    auto [sender, receiver] = channel<std::optional<std::size_t>>();
    Window& window = Window::of(*this);
    // One that a key asks for answers that key: it neither waits nor is in the way of keys under way.
    if (window.key_asks_) {
        window.host_window().prompt(std::move(prompt),
                                    [sender](std::optional<std::size_t> answer) { sender.send(answer); });
        return answer_of(std::move(receiver));
    }
    prompt.amid_typing = true;
    window.waiting_prompts_.emplace_back([&window, prompt = std::move(prompt), sender]() mutable {
        window.host_window().prompt(std::move(prompt),
                                    [sender](std::optional<std::size_t> answer) { sender.send(answer); });
    });
    window.open_prompts_after_typing();
    return answer_of(std::move(receiver));
}

void Window::open_prompts_after_typing() {
    auto quiet = [this] { return last_key_ ? now() - *last_key_ : Duration::max(); };
    if (quiet() < prompt_typing_pause) {
        if (!prompt_timer_.is_pending()) {
            prompt_timer_ = [](Window& window, auto quiet) -> Task<> {
                while (quiet() < prompt_typing_pause)
                    co_await sleep(prompt_typing_pause - quiet());
                window.open_prompts_after_typing();
            }(*this, quiet);
        }
        return;
    }
    // Each may ask for another.
    while (!waiting_prompts_.empty() && !closed) {
        auto open = std::move(waiting_prompts_.front());
        waiting_prompts_.pop_front();
        open();
    }
}

Subscription Context::observe_bounds(Handler<> handler) {
    return Window::of(*this).add_observer(type_id<Window::BoundsChanged>(), std::move(handler));
}

Subscription Context::observe_activation(Handler<> handler) {
    return Window::of(*this).add_observer(type_id<Window::ActivationChanged>(), std::move(handler));
}

Subscription Context::observe_appearance(Handler<> handler) {
    return Window::of(*this).add_observer(type_id<Window::AppearanceChanged>(), std::move(handler));
}

void Context::refresh() {
    Window::of(*this).refreshing_ = true;
    Window::of(*this).invalidate();
}

AnyWeakEntity Context::redraw_token() const {
    return *Window::of(*this).scope.redraw_token;
}

void Context::request_animation_frame() {
    Window& window = Window::of(*this);
    if (!window.drawing)
        return refresh();
    window.animating_.push_back(redraw_token());
    window.invalidate();
}

void Context::paint_in_motion(std::function<bool(Context&)> paint) {
    paint_in_time([paint = std::move(paint)](Context& context) -> std::optional<Instant> {
        if (paint(context))
            return Instant{};
        return std::nullopt;
    });
}

void Context::paint_in_time(std::function<std::optional<Instant>(Context&)> paint) {
    Window& window = Window::of(*this);
    VERIFY(window.drawing);
    const std::size_t first = scene().size();
    const std::optional<Instant> changes_at = paint(*this);
    window.next.in_motion.push_back({.items = {first, scene().size()},
                                     .content_mask = content_mask(),
                                     .opacity = scene().opacity(),
                                     .paint = std::move(paint),
                                     .changes_at = changes_at});
}

Subscription Context::observe_frames(Handler<> handler) {
    return Window::of(*this).add_observer(type_id<Window::FrameDrawn>(), std::move(handler));
}

void Context::on_next_frame(Handler<> handler) {
    Window::of(*this).next_frame_handlers_.push_back(std::move(handler));
    Window::of(*this).invalidate();
}

void Context::defer(Handler<> handler) {
    quorbin::defer([window = handle(), handler] { window.update(handler); });
}

std::uint64_t Context::frame_number() const {
    return Window::of(*this).frames_begun;
}

}  // namespace quorbin
