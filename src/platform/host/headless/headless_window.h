#pragma once

#include "platform/paint/display_list.h"
#include "platform/paint/scene.h"
#include "platform/task/clock.h"
#include "platform/window/host_window.h"

#include <compare>
#include <deque>
#include <set>
#include <vector>

namespace quorbin {

class HeadlessHost;

/// What a rasteriser draws a glyph's pixels for: its face, size in device pixels, glyph and subpixel step,
/// and the colour of its item.
struct DrawnGlyph {
    const FontFace* face = nullptr;
    float font_size = 0;
    std::uint32_t id = 0;
    int subpixel = 0;
    Pixel color = 0;

    auto operator<=>(const DrawnGlyph&) const = default;
};

/// Those of the glyph items of `scene` whose area meets `within`.
std::set<DrawnGlyph> drawn_glyphs(const Scene& scene, PixelRect within);

/// A window without pixels. What the framework tells it can be read from its members.
class HeadlessWindow final : public HostWindow {
public:
    struct OpenPrompt {
        Prompt prompt;
        PromptCallback done;
    };

    HeadlessWindow(HeadlessHost& host, const WindowOptions& options, HostWindowDelegate& delegate);
    ~HeadlessWindow() override;

    void request_frame() override;
    void present(const Scene& scene, const Scene& previous) override;
    void draw_ahead(const Scene& scene) override;

    Size content_size() const override { return placement.bounds.size; }
    float scale_factor() const override { return scale; }
    Bounds bounds() const override { return placement.bounds; }
    WindowBounds window_bounds() const override { return placement; }
    std::optional<DisplayId> display() const override;
    bool is_active() const override;

    void set_title(std::string_view text) override { title = text; }
    void set_min_size(Size size) override;
    void set_cursor(CursorStyle style) override { cursor = style; }
    void set_text_content_type(std::string_view token) override { text_content_type = token; }
    void activate() override;
    void minimize() override { minimized = true; }
    void zoom() override;
    void prompt(Prompt prompt, PromptCallback done) override;

    Decorations decorations() const override { return decorated_by; }
    bool is_resizable() const override { return resizable; }
    Tiling tiling() const override { return tiled; }
    void set_client_inset(float inset) override { client_inset = inset; }
    void start_resize(ResizeEdge edge) override { resizing = edge; }

    bool accessibility_active() const override { return screen_reader; }
    void update_accessibility(AccessibilityTree tree) override { accessibility = std::move(tree); }

    /// Draws the frame that was asked for, if it is due. Returns whether it was.
    bool draw_if_due();

    HostWindowDelegate& delegate;
    WindowBounds placement;
    float scale = 1;
    Decorations decorated_by;
    bool resizable;
    Tiling tiled;
    bool screen_reader = false;

    std::string title;
    CursorStyle cursor = CursorStyle::Arrow;
    std::string text_content_type;
    bool minimized = false;
    float client_inset = 0;
    std::optional<Size> min_size;
    std::optional<ResizeEdge> resizing;
    std::deque<OpenPrompt> prompts;
    AccessibilityTree accessibility;

    /// When the frame that was asked for will be drawn.
    std::optional<Instant> frame_due;
    std::size_t frames_presented = 0;
    Damage last_damage;
    /// The pixels that the frames presented have painted, added up until a test sets it to zero again.
    std::int64_t area_painted = 0;
    /// The icons of the scenes drawn ahead, in order.
    std::vector<SvgItem> icons_drawn_ahead;
    /// The glyphs of the scenes drawn ahead.
    std::set<DrawnGlyph> glyphs_drawn_ahead;

private:
    HeadlessHost& host_;
    /// How many frames have each asked for the next.
    int frames_in_a_row_ = 0;
    Instant last_frame_;
};

}  // namespace quorbin
