/*
 * Records what the framework asks of a window, and decides when its frames are due by the host's
 * clock. `request_frame` sets `frame_due`, and the host calls `draw_if_due`, whose delegate may
 * ask for the next frame while drawing. The two share a count of consecutive frames, which tells a
 * layout that is settling from an animation. Notifications to the delegate about activation and
 * size go through the host's queue.
 */
#include "platform/host/headless/headless_window.h"

#include "platform/host/headless/headless_host.h"

#include <algorithm>
#include <span>

namespace quorbin {
namespace {

/// A layout may take a few frames to settle, with no time passing. More than that is an animation.
constexpr int settling_frames = 4;
constexpr Size default_size{800, 600};

}  // namespace

// `frame_due` starts at the present, so the first frame needs no request.
HeadlessWindow::HeadlessWindow(HeadlessHost& host, const WindowOptions& options, HostWindowDelegate& delegate)
    : delegate(delegate),
      placement(options.bounds.value_or(WindowBounds{.bounds = {{}, default_size}})),
      decorated_by(options.decorations),
      resizable(options.resizable),
      title(options.title),
      frame_due(host.now()),
      host_(host) {
    host_.windows_.push_back(this);
}

// The host holds raw pointers to its windows, so the list, the waiting input and `active_` must
// all let go of this one.
HeadlessWindow::~HeadlessWindow() {
    std::erase(host_.windows_, this);
    std::erase_if(host_.waiting_input_, [this](const auto& waiting) { return waiting.first == this; });
    if (is_active())
        host_.active_ = nullptr;
}

void HeadlessWindow::request_frame() {
    // Frames 1 to 4 at one instant may each have the next at once. The request made during the
    // fourth finds the count at 4 and is put off by 16 ms.
    const bool animating = frames_in_a_row_ >= settling_frames && last_frame_ == host_.now();
    frame_due = animating ? last_frame_ + HeadlessHost::frame_interval : host_.now();
}

bool HeadlessWindow::draw_if_due() {
    if (!frame_due || *frame_due > host_.now())
        return false;
    // A frame that had to wait belongs to a running animation, whose next one waits too.
    const bool waited =
        *frame_due == last_frame_ + HeadlessHost::frame_interval && frames_in_a_row_ >= settling_frames;
    // Cleared before drawing, so that a value found afterwards is a new request; without one the
    // row of frames ends.
    frame_due.reset();
    last_frame_ = host_.now();
    frames_in_a_row_ = waited ? settling_frames : frames_in_a_row_ + 1;
    delegate.draw_frame();
    if (!frame_due)
        frames_in_a_row_ = 0;
    return true;
}

std::set<DrawnGlyph> drawn_glyphs(const Scene& scene, PixelRect within) {
    std::set<DrawnGlyph> drawn;
    const DisplayList& list = scene.display_list();
    for (const DisplayItem& item : list.items) {
        const auto* run = std::get_if<GlyphsItem>(&item.content);
        if (!run || item.area.intersect(within).is_empty())
            continue;
        // Only the subpixel step of the position is kept, so a glyph repeated at other whole
        // pixels is one entry.
        for (const PlacedGlyph& glyph : std::span(list.glyphs).subspan(run->first, run->count))
            drawn.insert({run->face, run->font_size, glyph.id, glyph.subpixel_x & (glyph_subpixel_steps - 1),
                          run->color});
    }
    return drawn;
}

void HeadlessWindow::draw_ahead(const Scene& scene) {
    for (const DisplayItem& item : scene.display_list().items) {
        if (const auto* icon = std::get_if<SvgItem>(&item.content))
            icons_drawn_ahead.push_back(*icon);
    }
    glyphs_drawn_ahead.merge(drawn_glyphs(scene, scene.pixel_bounds()));
}

void HeadlessWindow::present(const Scene& scene, const Scene& previous) {
    ++frames_presented;
    last_damage = damage_between(previous, scene);
    for (const PixelRect rect : last_damage)
        area_painted += rect.area();
}

std::optional<DisplayId> HeadlessWindow::display() const {
    for (const Display& screen : host_.desktop().screens) {
        if (screen.bounds.contains(bounds().center()))
            return screen.id;
    }
    return std::nullopt;
}

bool HeadlessWindow::is_active() const {
    return host_.active_ == this;
}

void HeadlessWindow::activate() {
    host_.post([&host = host_, window = this] { host.set_active(window); });
}

void HeadlessWindow::zoom() {
    placement.mode = placement.mode == WindowMode::Windowed ? WindowMode::Maximized : WindowMode::Windowed;
}

// Only grows the window: 800 by 600 with a minimum of 1000 by 400 becomes 1000 by 600.
void HeadlessWindow::set_min_size(Size size) {
    min_size = size;
    const Size grown{std::max(placement.bounds.size.width, size.width),
                     std::max(placement.bounds.size.height, size.height)};
    if (grown == placement.bounds.size)
        return;
    placement.bounds.size = grown;
    // The window may be destroyed before this job runs, so it is looked up before its delegate is
    // touched.
    host_.post([&host = host_, window = this] {
        if (std::ranges::find(host.windows_, window) != host.windows_.end())
            window->delegate.bounds_changed();
    });
}

void HeadlessWindow::prompt(Prompt prompt, PromptCallback done) {
    prompts.push_back({std::move(prompt), std::move(done)});
}

}  // namespace quorbin
