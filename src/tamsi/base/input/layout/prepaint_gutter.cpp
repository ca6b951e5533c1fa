/*
 * Measures the gutter of a code editor and prepares what is painted in it and across its rows.
 * Measuring yields the column widths, which the later prepaint pass uses to place numbers, fold
 * icons, change marks and line icons. That pass writes quads, shaped text and elements into the
 * frame for the painter to use. Line numbers are also kept in the display state from one frame to
 * the next, so scrolling or moving the caret need not shape them all again.
 */
#include "platform/element/div.h"
#include "platform/element/svg_element.h"
#include "platform/window/context.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/layout/prepaint_state.h"
#include "tamsi/base/input/state.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::tamsi::base::input {

namespace {

// An icon of 14 in a column of 18 leaves 2 on either side.
constexpr float fold_column_width = 18;
constexpr float fold_icon_size = 14;
/// These two are fractions of the line height.
constexpr float icon_column_width = 0.8F;
// At a line height of 20 the icon is 12 high, in a column 16 wide.
constexpr float icon_size = 0.6F;
constexpr float mark_column_padding = 4;
constexpr float boundary_mark_height = 8;
// Lines beyond this all show this number, which keeps the digits within nine and makes their cache
// keys alike.
constexpr size_t highest_line_number = 999'999'999;

// Returns a reference, either to the renderer in the settings or to a default that lives as long
// as the program. Measuring and shaping both ask here, so they agree on the widths.
const EditorLineNumberRenderer& line_number_renderer(const InputBaseState& state) {
    static const EditorLineNumberRenderer plain;
    const auto& custom = state.display().settings.line_number_renderer;
    return custom ? *custom : plain;
}

// Each of the two drawings is built once, at its first use, and copied afterwards. The stroke is
// `currentColor`, so it follows the colour of the element around it.
Svg chevron(bool folded) {
    const auto stroked = [](std::string_view path) {
        return Svg(fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                               R"(stroke="currentColor" stroke-width="2" stroke-linecap="round" )"
                               R"(stroke-linejoin="round"><path d="{}"/></svg>)",
                               path));
    };
    static const Svg right = stroked("m9 18 6-6-6-6");
    static const Svg down = stroked("m6 9 6 6 6-6");
    return folded ? right : down;
}

/// The bytes of `lines` and of what is folded away after them, up to the next line that shows.
Range visible_buffer_span(const Rope& text, const DisplayMap& map, Range lines) {
    // Also keeps `lines.end - 1` below from wrapping around at zero.
    if (lines.empty())
        return {};
    return {text.line_start_offset(lines.start),
            text.line_start_offset(map.next_visible_line(lines.end - 1))};
}

using LineNumbers = decltype(InputDisplay::line_numbers);

/// Lays out what goes into and across the gutter. Nothing of it moves with the horizontal scroll offset but
/// the placeholders of folds.
class GutterBuilder {
public:
    // The origin mixes two bounds: the left edge of the input, which stays put, and the top of the
    // text, which the rows are measured from.
    GutterBuilder(const InputBaseState& state, PrepaintState& frame, Context& context)
        : state_(state),
          display_(state.display()),
          layout_(*display_.last_layout),
          colors_(display_.resolved_editor_style),
          origin_{display_.input_bounds.left(), display_.last_bounds->top()},
          frame_(frame),
          context_(context) {}

    /// A number that the last frame showed is taken again once the first of its kind (the caret's, or
    /// another) shaped afresh comes out as that frame's did: a key then shapes only the numbers that are new
    /// to the view, while a change of theme, font or colour shapes them all.
    void layout_line_numbers(LineNumbers& kept) {
        const EditorLineNumberRenderer& renderer = line_number_renderer(state_);
        TextStyle style = context_.text_style();
        frame_.line_number_baseline_offset = renderer.resolve_line_number_baseline_offset(style, context_);
        frame_.line_numbers.reserve(layout_.lines.size());
        // Collected apart from `kept`, which is still searched while the loop runs, and put in its
        // place at the end. Numbers that have left the view are dropped that way.
        LineNumbers shown;
        shown.reserve(layout_.lines.size());
        // For the caret's number and the others: whether they look as they did, once that is known.
        std::array<std::optional<bool>, 2> unchanged;
        for (const VisibleLine& line : layout_.lines) {
            const bool is_current = line.line == frame_.current_line;
            // Line index 41 gives the number 42. The flag belongs to the key because the caret's
            // line has another colour, so moving the caret changes the keys of two lines.
            const std::pair key{std::min(line.line + 1, highest_line_number), is_current};
            const auto earlier = std::ranges::lower_bound(kept, key, {}, &LineNumbers::value_type::first);
            const bool was_shown = earlier != kept.end() && earlier->first == key;
            std::optional<bool>& alike = unchanged[is_current ? 1 : 0];
            // An unknown answer does not equal true, so the first number of each kind is shaped
            // even if it was shown before.
            if (was_shown && alike == true) {
                shown.emplace_back(key, earlier->second);
            } else {
                // The style is shared by the whole loop, so its colour is set anew for each number
                // that is shaped.
                style.color = is_current ? colors_.foreground : colors_.muted_foreground;
                ShapedLine number = renderer.shape_line_number(key.first, is_current, style, context_);
                // The answer is settled once for each kind. If the first comparison fails, it
                // stays false and every later number of that kind is shaped afresh.
                if (was_shown && !alike)
                    alike = number.layout == earlier->second.layout &&
                            number.decorations == earlier->second.decorations;
                shown.emplace_back(key, std::move(number));
            }
            // Pushed in the order of the visible lines, whatever the sort below does, since the
            // painter pairs numbers with lines by index.
            frame_.line_numbers.push_back(shown.back().second);
        }
        // The binary search of the next call needs this order. Lines past the highest number share
        // it, and among them the caret's flag may come too early.
        std::ranges::sort(shown, {}, &LineNumbers::value_type::first);
        kept = std::move(shown);
    }

    void layout_folds() {
        const FoldMap& folds = display_.display_map.folds();
        // The chevrons of lines that are neither folded nor current show only while the pointer is over the
        // gutter, and crossing it draws the input again: until then they are not made at all, but for a
        // screen reader, which lists them. What the hitboxes drawn so far tell may take the pointer to be
        // over the gutter where something drawn later covers it, and then they are made for nothing.
        const bool all_shown = frame_.gutter_hitbox.is_hovered_at(context_.mouse_position(), context_) ||
                               context_.accessibility_active();
        for (const VisibleLine& line : layout_.lines) {
            const bool folded = folds.is_folded_at(line.line);
            if (folds.is_fold_candidate(line.line)) {
                // Set even when no icon is made, because the painter watches the pointer on the
                // strength of it.
                frame_.has_fold_candidates = true;
                if (all_shown || folded || line.line == frame_.current_line)
                    layout_fold_icon(line, folded);
            }
            // Does not depend on the fold icon: the background and the placeholder are prepared
            // whether or not the pointer is near.
            if (folded)
                layout_folded_line(line);
        }
    }

    void layout_gutter_decorations() {
        // What is folded away after the last line is marked on that line.
        Range span = visible_buffer_span(state_.text(), display_.display_map, layout_.buffer_line_range());
        // The end is exclusive, so a span from 0 to 40 becomes one to 41 and takes in a decoration
        // that sits at offset 40 itself.
        ++span.end;
        const float width = display_.settings.gutter_mark_width;
        const float x = origin_.x + layout_.gutter.item_x(GutterColumnKind::Decorations, width);
        // Takes its edges relative to the top of the text and adds the origin, and keeps the same
        // x and width for every mark.
        const auto mark = [&](float top, float bottom, Hsla color, float radius = 0) {
            frame_.gutter_decoration_quads.push_back(
                {Bounds::from_edges(x, origin_.y + top, x + width, origin_.y + bottom), color,
                 Corners::all(radius)});
        };
        for (const GutterDecoration& decoration : display_.decorations.gutter.intersecting({&span, 1})) {
            const Hsla color = decoration.color.value_or(colors_.foreground);
            const auto [rows, first_line_hidden] = decoration_rows(display_.display_map, decoration.range);
            float top = layout_.row_top(rows.start);
            if (rows.empty()) {
                // An empty row range is a boundary between rows: at a top of 60 the mark runs from
                // 56 to 64, with ends rounded by half its width.
                mark(top - boundary_mark_height / 2, top + boundary_mark_height / 2, color, width / 2);
                continue;
            }
            // The row that stands for a folded first line is marked by itself, in the secondary
            // colour if there is one, and the main mark starts a row further down.
            if (first_line_hidden) {
                mark(top, top + layout_.line_height, decoration.secondary_color.value_or(color));
                top = layout_.row_top(rows.start + 1);
            }
            // If the hidden first line was the whole range, rows 4 to 5 say, the top has already
            // moved to row 5 while the bottom is that of row 4, so no second mark is made.
            if (const float bottom = layout_.row_top(rows.end - 1) + layout_.line_height; bottom > top)
                mark(top, bottom, color);
        }
    }

    void layout_line_decorations() {
        const float size = icon_size * layout_.line_height;
        // Centred in the first row of its line, so on a wrapped line the icon stays beside the
        // number.
        const Point corner = origin_ + Point{layout_.gutter.item_x(GutterColumnKind::Icons, size),
                                             (layout_.line_height - size) / 2};
        for (const LineDecoration& decoration :
             display_.line_decoration_providers.query(layout_.buffer_line_range())) {
            // A provider may name a line that is not laid out. The lookup then gives null and both
            // the background and the icon are skipped.
            const VisibleLine* line = layout_.line(decoration.line);
            if (line && decoration.background)
                frame_.row_backgrounds.push_back({line->top, line->layout.height(), *decoration.background});
            // Measuring gives the icon column no width without line numbers, so no icon may be
            // placed then either.
            if (line && decoration.gutter_icon && layout_.gutter.digits > 0)
                frame_.gutter_icons.emplace_back(Bounds{corner + Point{0, line->top}, {size, size}},
                                                 *decoration.gutter_icon);
        }
    }

    // Must run after the line decorations: both append to the same list, which is painted in
    // order, so a spacer's colour lies over a line's. A spacer of 3 rows at a line height of 20
    // gives a band 60 high.
    void place_spacer_backgrounds() {
        for (const SpacerRows& entry :
             display_.display_map.spacer_map().of_lines(layout_.buffer_line_range())) {
            if (entry.spacer.background)
                frame_.row_backgrounds.push_back({layout_.row_top(entry.display_rows().start),
                                                  float(entry.spacer.rows) * layout_.line_height,
                                                  *entry.spacer.background});
        }
    }

private:
    // Shared by the fold icon and the placeholder. The line is captured by value, as the handler
    // runs long after this pass, and the press is stopped so that it does not go on to other
    // handlers.
    Handler<MouseDownEvent> fold_toggler(size_t line) const {
        return context_.listener(&state_, [line](InputBaseState& state, Context& context) {
            context.stop_propagation();
            state.display().display_map.toggle_fold(line);
            state.notify();
        });
    }

    void layout_fold_icon(const VisibleLine& line, bool folded) {
        // A renderer from the style takes precedence over the built-in chevron, but either one is
        // wrapped in the same marker, which carries the id, the size and the handler.
        Element icon = colors_.fold_icon_renderer ? colors_.fold_icon_renderer(line.line, folded)
                                                  : Element(svg(chevron(folded)).size_full());
        Element marker = div()
                             .id({"fold", line.line})
                             .size(fold_icon_size)
                             .child(std::move(icon))
                             .on_mouse_down(MouseButton::Left, fold_toggler(line.line));
        // Centred across the column and within the first row: at a line height of 20 the icon
        // starts 2 from the column's edge and 3 below the line's top.
        const Point corner{layout_.gutter.gutter_column(GutterColumnKind::Fold).x +
                               (fold_column_width - fold_icon_size) / 2,
                           line.top + (layout_.line_height - fold_icon_size) / 2};
        marker.prepaint_as_root(origin_ + corner, {fold_column_width, layout_.line_height}, context_);
        // The flag tells the painter to show this icon even when the gutter is not hovered.
        frame_.fold_icons.push_back({folded || line.line == frame_.current_line, std::move(marker)});
    }

    void layout_folded_line(const VisibleLine& line) {
        const DisplaySettings& settings = display_.settings;
        if (settings.folded_line_background)
            frame_.folded_line_backgrounds.push_back(
                {{origin_ + Point{0, line.top}, {display_.input_bounds.width(), line.layout.height()}},
                 *settings.folded_line_background});
        if (!settings.fold_placeholder_renderer)
            return;
        // A wrapped line ends in its last row, and the placeholder follows the text there. A line
        // needs at least one row for this.
        const size_t row = line.layout.row_count() - 1;
        const Point end{layout_.text_x + line.layout.row_x(row) + line.layout.row(row).width(),
                        line.top + line.layout.row_y(row)};
        Element placeholder = div()
                                  .flex_row()
                                  .items_center()
                                  .h(layout_.line_height)
                                  .child(div()
                                             .id({"fold-placeholder", line.line})
                                             .cursor_pointer()
                                             .child(settings.fold_placeholder_renderer(line.line))
                                             .on_mouse_down(MouseButton::Left, fold_toggler(line.line)));
        // Uses the origin of the text and not that of the gutter, so that the placeholder stays
        // attached to the end of its line.
        placeholder.prepaint_as_root(display_.last_bounds->origin + end,
                                     {AvailableSpace::min_content(), layout_.line_height}, context_);
        frame_.fold_placeholders.push_back(std::move(placeholder));
    }

    const InputBaseState& state_;
    const InputDisplay& display_;
    const LastLayout& layout_;
    const InputEditorStyle& colors_;
    Point origin_;
    PrepaintState& frame_;
    Context& context_;
};

}  // namespace

// Anything but a code editor gets a gutter with just its side filled in. The widths found here
// decide where prepaint places its items, so a condition changed here must be changed there too.
GutterLayout measure_gutter(const InputBaseState& state, Context& context) {
    GutterLayout gutter{.on_right = state.settings.gutter_on_right};
    if (!state.layout_mode.code_editor())
        return gutter;
    const InputDisplay& display = state.display();
    // Zero digits stand for no line numbers, and the icon column depends on that as well. The
    // renderer is still asked to measure and may answer with a width and a gap.
    gutter.digits = state.layout_mode.has_line_numbers() ? line_number_len(state.text().lines_len()) : 0;
    const auto numbers =
        line_number_renderer(state).measure_line_numbers(gutter.digits, context.text_style(), context);
    const bool has_icons = gutter.digits > 0 && display.line_decoration_providers.has_gutter_icons();
    gutter.gap = numbers.gap;
    // Given by position: folds, numbers, icons, marks. A column that is not in use has no width,
    // and the mark column takes room once there is any gutter decoration, in view or not.
    gutter.column_widths = {
        state.layout_mode.is_folding() ? fold_column_width : 0,
        numbers.width,
        has_icons ? icon_column_width * context.line_height() : 0,
        display.decorations.gutter.empty() ? 0 : display.settings.gutter_mark_width + mark_column_padding,
    };
    return gutter;
}

void prepaint_gutter(InputBaseState& state, PrepaintState& frame, Context& context) {
    InputDisplay& display = state.display();
    if (!state.layout_mode.code_editor())
        return;
    // Inserted before the builder runs, because the fold pass asks this hitbox whether the pointer
    // is over the gutter.
    frame.gutter_hitbox =
        context.insert_hitbox(editor_gutter_bounds(display.input_bounds, {}, display.last_layout->gutter));

    // The layout, the bounds and the frame's current line must be set by now: the builder reads
    // them and does not work them out.
    GutterBuilder builder(state, frame, context);
    if (state.layout_mode.has_line_numbers())
        builder.layout_line_numbers(display.line_numbers);
    else
        display.line_numbers.clear();
    if (state.layout_mode.is_folding())
        builder.layout_folds();
    // Not tied to a layout mode beyond the code editor: marks, line backgrounds and spacers come
    // from their own collections, which may be empty.
    builder.layout_gutter_decorations();
    builder.layout_line_decorations();
    builder.place_spacer_backgrounds();
}

}  // namespace quorbin::tamsi::base::input
