#pragma once

#include "platform/element/element.h"
#include "platform/text/shaped_line.h"
#include "support/bidi.h"

#include <memory>
#include <span>
#include <vector>

namespace quorbin {

/// Where the characters of a `StyledText` were put. Copies share it, and it stays valid after the frame.
/// Indexes are bytes of the text; positions are in the window, with the text's alignment applied.
class TextLayout {
public:
    TextLayout();

    // From layout on.

    const SharedString& text() const;
    /// One for each piece of the text between line feeds.
    std::span<const WrappedLine> lines() const;
    float line_height() const;
    TextAlign align() const;

    // From prepaint on.

    Bounds bounds() const;
    /// The top of a caret before `index`; nothing past the end of what is shown.
    std::optional<Point> position_for_index(std::size_t index,
                                            RowAffinity affinity = RowAffinity::EndOfRow) const;
    /// The character at `position`, or else the nearest end of the nearest row.
    IndexHit index_for_position(Point position) const;
    /// The caret position nearest to `position`.
    std::size_t closest_index_for_position(Point position) const;

private:
    friend class StyledText;
    struct State;
    struct LinePoint;

    std::optional<LinePoint> locate(Point position) const;

    std::shared_ptr<State> state_;
};

/// Text in the inherited style, wrapped to the width it is given. Its min-content width is that of its
/// longest line, unwrapped, so that labels keep their shape in a crowded row; text that may end in "…" has
/// none.
class StyledText : public ElementNode {
public:
    explicit StyledText(SharedString text);

    /// Lays `highlights`, which ascend, over the inherited style.
    StyledText&& with_highlights(std::vector<Highlight> highlights) &&;
    /// Replaces the inherited fonts, colours and decorations.
    StyledText&& with_runs(std::vector<TextRun> runs) &&;
    /// That of the paragraph whose lines the text's line feeds end, under which every line is ordered.
    /// Without one, each line is a paragraph of its own, whose first letter decides.
    StyledText&& with_direction(std::optional<bidi::Direction> direction) &&;

    const TextLayout& layout() const { return layout_; }

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

    // The two halves of `paint`, for an element that draws a selection between them.

    void paint_background(Context& context) const;
    void paint_glyphs(Context& context) const;

private:
    TextLayout layout_;
    std::vector<Highlight> highlights_;
};

}  // namespace quorbin
