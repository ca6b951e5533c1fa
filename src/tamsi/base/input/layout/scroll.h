#pragma once

#include "platform/element/scroll_handle.h"
#include "platform/text/text_style.h"
#include "tamsi/base/input/buffer/selections.h"

namespace quorbin::tamsi::base::input {

class DisplayMap;
class InputBaseState;
struct InputDisplay;
struct LastLayout;

/// Zero at the start and negative further on. A float would lose whole pixels far down a long text.
struct ScrollOffset {
    float x = 0;
    double y = 0;

    Point point() const { return {x, float(y)}; }
    bool operator==(const ScrollOffset&) const = default;
};

/// Where the active caret was in the last frame, to keep it in view through a resize.
struct ScrollAnchor {
    Bounds caret_bounds;
    Bounds viewport_bounds;
    ScrollOffset offset;
    /// Whether it was revealed for having been in view. It then counts as in view until the user scrolls.
    bool exact = false;
    /// The display row of the caret. While only the rows above it change, as spacers come or go or lines
    /// above are folded, a caret that was in view keeps its place on screen.
    size_t caret_row = 0;
};

/// A place named by the text, for the next frame to scroll to once it has laid out its rows: rows that come
/// or go before then, wrapped anew or taken by spacers, do not move it as they would move an offset in
/// pixels.
struct RowAnchor {
    /// The offset whose row is to be the first shown.
    size_t top = 0;
    /// An offset whose row is to lie between the first and the last fully visible rows. It wins over `top`.
    std::optional<size_t> kept_in_view;
    /// How far into the row of `top` the view begins, in pixels, while that row stays the first: a view left
    /// between two rows, by the scrollbar or at the end of the text, does not move for a place already in it.
    double into_top = 0;
    /// The rows kept in view about `kept_in_view` besides its own, as far as the view holds them.
    std::size_t padding_rows = 0;
    /// Whether a reveal asked for since chose `kept_in_view`: the view is then no longer where the asker
    /// meant it, and the frame that places it tells them no offset.
    bool revealed_since = false;
};

struct ScrollState {
    /// The scrollbar moves this.
    ScrollHandle handle;
    /// The handle's y at full precision, unless someone else has moved it.
    double precise_y = 0;
    float content_width = 0;
    double content_height = 0;
    /// For the next frame, in place of revealing the caret.
    std::optional<ScrollOffset> pending_scroll;
    /// For the next frame, in place of revealing the caret or of `pending_scroll`.
    std::optional<RowAnchor> pending_anchor;
    /// The vertical offset when `pending_anchor` was asked for. A wheel or the scrollbar that has moved the
    /// view since wins over the anchor.
    double anchor_asked_at = 0;
    /// The vertical offset at which a frame placed `pending_anchor`, until it is taken.
    std::optional<double> anchored_y;
    /// An offset to scroll sideways to as well. Its x is not known until its line has been laid out.
    std::optional<size_t> pending_reveal;
    std::optional<CursorSelection> last_selection;
    std::optional<ScrollAnchor> scroll_anchor;
    /// While the scrollbar's thumb is held, the rows that a new width left for later wait, so that the
    /// content keeps its height under the pointer.
    bool thumb_held = false;
    /// The part of the window that was on screen when the focused input last asked to be scrolled into it.
    std::optional<Bounds> reveal_window_bounds;

    ScrollOffset offset() const;
    void set_offset(ScrollOffset offset);
    /// Whether `pending_anchor` is still to be placed with the view at `y`: not once the user has scrolled
    /// since it was asked for.
    bool anchor_holds_at(double y) const;
};

ScrollOffset scroll_offset(const InputBaseState& state);
/// The nearest offset that the content of the last frame allows.
ScrollOffset clamped_scroll_offset(const InputBaseState& state, ScrollOffset offset);
/// Scrolls at once, as far as the content of the last frame allows.
void update_scroll_offset_parts(InputBaseState& state, ScrollOffset offset);
void scroll_by_y_f64(InputBaseState& state, double delta);
/// Has the next frame scroll there, as far as its content allows. Works before the first layout too.
void request_scroll_offset(InputBaseState& state, ScrollOffset offset);

/// Has the next frame scroll to `anchor` among the rows it lays out, as far as its content allows. Works
/// before the first layout too; a later request for an offset, or a reveal that may move the view one way
/// only, replaces it.
void request_scroll_to_anchor(InputBaseState& state, RowAnchor anchor);
/// The vertical offset at which a frame placed the anchor asked for, once, if one has since the last call.
std::optional<double> take_anchored_offset(InputBaseState& state);
/// The vertical offset that shows `anchor` among the rows of `map`, before clamping to the content.
double anchored_offset(const DisplayMap& map, RowAnchor anchor, double line_height, double viewport_height);

/// The first line in view and its display row, to keep it in place while the rows above it change.
struct TopLine {
    size_t line = 0;
    size_t row = 0;
};

/// None before the first layout.
std::optional<TopLine> top_line(const InputDisplay& display);
/// The lines that a new width or an edit of many lines wraps at once: those in view, and one more, or in a
/// text that keeps its offset, every line from its start. They are counted among the lines shown, which folds
/// can put thousands of lines apart. Lines scrolled into view before the rest is wrapped are wrapped as they
/// come, a few at a frame, so that a window being resized wraps no more than it shows at each size.
std::optional<Range> lines_about_view(const InputDisplay& display, const std::optional<TopLine>& top);
/// Moves the view by the rows that came or went above `top` since it was taken, rows `line_height` high. A
/// scroll asked for in pixels is left as it was asked.
void keep_top_line(InputDisplay& display, const TopLine& top, float line_height);
/// Wraps the lines that a new width left for later, for what counts rows across the whole text, while the
/// view keeps its first line.
void settle_wrapping(InputBaseState& state);
/// Whether a text keeps its offset in pixels at a new width, as short texts always have, rather than the line
/// at the top of its view: the lines from its start through those about the view are wrapped at once.
bool keeps_offset(const DisplayMap& map);
/// Wraps, of the lines that a new width left for later, a page of shown lines each way about `line`, a fold
/// counting as one: every row that placing it in view counts, as a view further off puts it at an edge
/// whatever the rows between. In a text that keeps its offset, every line above it too, which the offset
/// counts. The offset is left as it was.
void wrap_lines_about(InputDisplay& display, size_t line);
/// The same about the line of `offset`, while the view keeps its first line: the rest is wrapped later.
void wrap_about(InputBaseState& state, size_t offset);

/// Which way a reveal may move the view.
enum class ScrollLimit { EitherWay, TowardsStart, TowardsEnd };

/// Whether a code editor keeps some rows in view above and below what it reveals.
enum class CaretPadding { None, Rows };

/// Has the next frame scroll the least that shows `offset`. Does nothing before the first layout. While an
/// anchor waits for that frame, a reveal either way keeps `offset` in view among the rows that the frame lays
/// out, from where the anchor puts the view.
void scroll_to_with_padding(InputBaseState& state, size_t offset, ScrollLimit limit = ScrollLimit::EitherWay,
                            CaretPadding padding = CaretPadding::None);

/// Shows the top left of a new text, and forgets the requests that were made for the old one.
void scroll_to_origin(InputBaseState& state);

/// The room that is kept in view around the caret.
float cursor_surrounding_padding(const InputBaseState& state, float viewport_height, float line_height);
/// The offset nearest to `offset` that shows a row with `padding` above it and below its top.
double reveal_row_f64(double offset, double row_top, double row_height, double viewport_height,
                      double padding);
/// What is kept free beside a caret that is revealed sideways: room for the caret in text that is not left
/// aligned, none at the right of right-aligned text, whose caret is drawn inside the edge.
float reveal_margin(TextAlign align);
/// The horizontal offset nearest to `offset` that shows `x` of the text with a margin beside it.
float reveal_x(const LastLayout& layout, float offset, float x);
double clamp_vertical_scroll_offset_f64(double offset, double content_height, double viewport_height);
float clamp_horizontal_scroll_offset(TextAlign align, float offset, float content_width,
                                     float viewport_width);

}  // namespace quorbin::tamsi::base::input
