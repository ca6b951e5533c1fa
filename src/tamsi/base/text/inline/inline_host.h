#pragma once

#include "platform/element/element.h"
#include "tamsi/base/selection/projection.h"
#include "tamsi/base/text/model/mark.h"

#include <functional>

// What inline text asks of the view that it is drawn in. All geometry is in window coordinates.

namespace quorbin::tamsi::base::text {

struct TextViewStyle;

/// The vertical extent of some lines of text.
struct LineSpan {
    float top = 0;
    float bottom = 0;
    float line_height = 0;
};

/// All the lines of a flow.
struct LineBox {
    Bounds bounds;
    float first_line_height = 0;
    float last_line_height = 0;

    CaretPair carets() const {
        return {{bounds.origin, {0, first_line_height}},
                {{bounds.right(), bounds.bottom() - last_line_height}, {0, last_line_height}}};
    }
};

/// A selection made by a double or triple click.
struct MultiClick {
    enum class Unit : std::uint8_t {
        /// The word or object at `position`.
        Word,
        /// All of the text at `position`.
        Text,
        /// Whatever has its centre in `line`.
        Line,
    };

    Unit unit = Unit::Word;
    Point position;
    Bounds line;

    MultiClick operator+(Point offset) const { return {unit, position + offset, line + offset}; }
};

/// Where the selection that is painted comes from. The first field that is set decides.
struct PaintedSelection {
    bool all = false;
    /// What was selected in the last frame stays so, although the text may have moved.
    bool keep = false;
    std::optional<MultiClick> multi_click;
    /// As they apply in the table cell that is being painted.
    std::optional<SelectionEnds> points;
};

/// Lets a copy bring the selection of something painted up to date without another frame. Several may share
/// one target and each add to it, so all must be reset before any is projected.
struct CopyProjection {
    std::function<void()> reset;
    std::function<void(SelectionEnds)> project;
    /// The table cell that it was painted in.
    std::optional<Bounds> cell;
};

struct RenderedImage {
    Bounds bounds;
    Span source;
};

/// What a view's content has painted in one frame. The view empties it before it paints.
struct PaintedText {
    /// The visible parts of the rows and objects.
    std::vector<Bounds> line_boxes;
    std::vector<TextSelectionRun> runs;
    std::vector<CopyProjection> copy_projections;
    /// The ends of the painted selection.
    std::optional<CaretPair> carets;
    /// Only while the view does hit testing.
    std::vector<RenderedImage> images;

    /// Notes the table cell that is being painted.
    void register_copy_projection(CopyProjection projection);
};

/// A text view, as the elements inside it see it. Their listeners keep it until the next frame.
class InlineHost {
public:
    virtual ~InlineHost() = default;

    /// The innermost one that is being drawn, or null.
    static std::shared_ptr<InlineHost> current();
    /// Makes `host` the current one while `body` runs: for the prepaint and the paint of a view's content.
    static void with(std::shared_ptr<InlineHost> host, FunctionRef<void()> body);

    virtual const TextViewStyle& style() const = 0;
    virtual bool is_selectable() const = 0;
    /// Whether it wants projections and images in this frame even if it is not selectable.
    virtual bool does_hit_testing() const { return false; }
    virtual bool shows_text_cursor() const { return true; }

    virtual PaintedSelection painted_selection() const = 0;
    /// Whether anything is selected in it. Releasing the mouse then follows no link.
    virtual bool has_selection() const = 0;
    /// The view must draw itself again. `text` is empty for the unit `Line`.
    virtual void set_multi_click_selection(const MultiClick& click, SharedString text, CaretPair carets) = 0;

    /// Follows a link within the document. False if `url` is not one.
    virtual bool reveal_link_target(const SharedString&) { return false; }
    /// Called in the prepaint of each table cell.
    virtual void record_table_cell(Bounds) {}

    PaintedText painted;
    /// Appended to in prepaint, for the view to take.
    std::vector<LineSpan> line_spans;
    /// Makes the tooltip of a link. May be empty.
    std::function<AnyView(const LinkMark&, Context&)> link_tooltip;

private:
    friend class InlineLinks;

    /// The link that the mouse was over at the last paint, and its tooltip once that has been made.
    struct HoveredLink {
        Bounds text_bounds;
        SharedString url;
        AnyView tooltip;
    };
    std::optional<HoveredLink> hovered_link_;
};

}  // namespace quorbin::tamsi::base::text
