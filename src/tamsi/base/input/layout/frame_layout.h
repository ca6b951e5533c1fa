#pragma once

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/layout/line_shaper.h"
#include "tamsi/base/input/layout/prepaint_state.h"

namespace quorbin::tamsi::base::input {

/// Brings the rows of `state` up to date for the text style and an element `width` wide. Returns a layout
/// that has its horizontal measures but no lines yet.
LastLayout prepare_rows(InputBaseState& state, float width, Context& context);

/// The room in which a row of that layout wraps, if it does.
float effective_wrap_width(const LastLayout& layout);

/// The lines that show at the vertical offset `scroll_y` and one more, in their places but not shaped.
std::vector<VisibleLine> calculate_visible_range(const DisplayMap& map, const LastLayout& layout,
                                                 float viewport_height, double scroll_y);

/// Decides where an input is scrolled in one frame, lays out its lines and carets, and stores the result in
/// it.
class FrameLayout {
public:
    /// `layout` is from `prepare_rows`.
    FrameLayout(InputBaseState& state, LastLayout layout, Bounds bounds, PrepaintState& frame,
                Context& context);

    /// `token_line_width` is that of the widest line while there are chips.
    void run(std::optional<float> token_line_width, FrameExtras& extras);

private:
    void ask_for_spacers();
    bool was_caret_visible() const;
    /// How many rows the caret's row moved by since the last frame, in which it was in view, if only the rows
    /// above it changed and the view did not scroll.
    std::optional<double> rows_moved_above_caret() const;
    void resolve_vertical_scroll_f64();
    void place_inline_completion();
    ShapingWindow shaping_window() const;
    float longest_width();
    void resolve_horizontal_scroll();
    void layout_cursors(Point origin);
    void request_reveal();
    bool needs_another_frame(Bounds shifted) const;
    void commit(Bounds shifted);

    InputBaseState& state_;
    InputDisplay& display_;
    PrepaintState& frame_;
    Context& context_;
    LastLayout layout_;
    Bounds bounds_;
    LineShaper shaper_;

    /// The active selection; while text is being composed, a caret after that.
    CursorSelection selection_;
    bool follows_selection_ = false;
    bool keeps_caret_visible_ = false;
    bool has_tokens_ = false;
    /// The display row of the caret.
    size_t caret_row_ = 0;
    ScrollOffset offset_;
    float content_width_ = 0;
    double content_height_ = 0;
};

}  // namespace quorbin::tamsi::base::input
