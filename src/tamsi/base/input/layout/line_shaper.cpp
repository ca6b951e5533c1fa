#include "tamsi/base/input/layout/line_shaper.h"

#include "platform/text/text_system.h"
#include "support/bidi.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/display/tab_stops.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/layout/highlights.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <optional>

namespace quorbin::tamsi::base::input {

namespace {

/// How much of a line is searched for the letter that gives its direction.
constexpr size_t direction_probe_bytes = 1024;

bool is_too_long_to_highlight(const VisibleLine& line) {
    return line.layout.len() > longest_highlighted_line;
}

/// Cuts `runs`, which start at `start`, at the ends of `range`, and calls `change` for those inside it.
void restyle(std::vector<TextRun>& runs, size_t start, Range range, FunctionRef<void(TextRun&)> change) {
    std::vector<TextRun> cut;
    for (const TextRun& run : runs) {
        const Range whole = Range::sized(start, run.len);
        const Range inside = range.clamped_to(whole);
        for (const Range part : {Range{whole.start, inside.start}, inside, Range{inside.end, whole.end}}) {
            if (part.empty())
                continue;
            cut.emplace_back(run).len = part.size();
            if (part == inside)
                change(cut.back());
        }
        start = whole.end;
    }
    runs = std::move(cut);
}

/// Lines that show more rows than this have their bounds taken at once, since each is looked up a few times
/// in this frame and the next.
constexpr size_t rows_bounded_at_once = 8;

/// The shaped row of `layout` that starts at `start`, if there is one. The search begins at `next`, and
/// leaves it at the first row that does not start before `start`.
std::optional<size_t> seek_row(const LineLayout& layout, size_t& next, size_t start) {
    // Rows are looked for in order, so the one sought is mostly at `next` or a few rows on. After an edit
    // rows start a little off, and a search finds where to go on from.
    constexpr size_t nearby_rows = 4;
    const Range rows = layout.shaped_rows();
    size_t row = rows.clamp(next);
    const size_t nearby_end = std::min(rows.end, row + nearby_rows);
    const bool is_behind = row > rows.start && layout.shaped_row(row - 1).start >= start;
    while (!is_behind && row < nearby_end && layout.shaped_row(row).start < start)
        ++row;
    if (is_behind || (row == nearby_end && row < rows.end)) {
        row = std::clamp(layout.rows.row_of(start), rows.start, rows.end - 1);
        if (layout.shaped_row(row).start < start)
            ++row;
    }
    next = row;
    return row < rows.end && layout.shaped_row(row).start == start ? std::optional(row) : std::nullopt;
}

/// Whether the two differ in no more than their lengths.
bool looks_alike(const TextRun& run, const TextRun& other) {
    TextRun alike = run;
    alike.len = other.len;
    return alike == other;
}

/// One bullet for each character of `text`, with `runs` stretched to cover the bullets.
std::string bullets_for(std::string_view text, std::span<TextRun> runs) {
    std::string bullets;
    for (TextRun& run : runs) {
        const size_t characters = utf8::char_count(slice_to(text, run.len));
        text = slice_from(text, run.len);
        run.len = characters * mask_bullet.size();
        for (size_t count = 0; count < characters; ++count)
            bullets += mask_bullet;
    }
    return bullets;
}

/// The bytes of a long line to shape for `span`, which move in large steps.
Range bytes_in_view(const CellIndex& cells, XRange span) {
    const Range columns = window_columns(span.left, span.right, cells.columns(), cells.cell_width());
    return {cells.byte_for_column(columns.start), cells.byte_for_column(columns.end)};
}

}  // namespace

bool RunSlice::operator==(const RunSlice& other) const {
    if (runs_.size() != other.runs_.size())
        return false;
    size_t start = start_;
    size_t other_start = other.start_;
    for (size_t index = 0; index < runs_.size(); ++index) {
        const TextRun& run = runs_[index];
        const TextRun& their = other.runs_[index];
        if (Range::sized(start, run.len).clamped_to(bytes_).size() !=
            Range::sized(other_start, their.len).clamped_to(other.bytes_).size())
            return false;
        if (!looks_alike(run, their))
            return false;
        start += run.len;
        other_start += their.len;
    }
    return true;
}

void RunSlice::cut(std::vector<TextRun>& runs) const {
    runs.clear();
    size_t start = start_;
    for (const TextRun& run : runs_) {
        runs.emplace_back(run).len = Range::sized(start, run.len).clamped_to(bytes_).size();
        start += run.len;
    }
}

void RunCursor::reset(std::span<const TextRun> runs, size_t start) {
    runs_ = runs;
    first_start_ = next_start_ = start;
    next_ = 0;
}

RunSlice RunCursor::over(Range bytes) {
    if (bytes.start < next_start_) {
        next_ = 0;
        next_start_ = first_start_;
    }
    for (; next_ < runs_.size() && next_start_ + runs_[next_].len <= bytes.start; ++next_)
        next_start_ += runs_[next_].len;
    size_t end = next_;
    for (size_t start = next_start_; end < runs_.size() && start < bytes.end; ++end)
        start += runs_[end].len;
    return {runs_.subspan(next_, end - next_), next_start_, bytes};
}

LineShaper::LineShaper(InputBaseState& state, const TextStyle& style, float font_size)
    : state_(state),
      style_(style),
      font_size_(font_size),
      tab_width_(tab_stop_width(style.font(), font_size, state.layout_mode.tab_size().tab_size)) {
    if (const auto& earlier = state.display().last_layout)
        changed_ = state.buffer().changed_since(earlier->text_generation);
}

Hsla LineShaper::dimmed(Hsla color) const {
    return state_.disabled() ? color.opacity(0.5F) : color;
}

std::vector<TextRun> LineShaper::runs_for_range(Range bytes) const {
    std::vector<TextRun> runs;
    size_t covered = bytes.start;
    const auto extend = [&](size_t end, const TextStyle& style) {
        if (end > covered)
            runs.emplace_back(style.to_run(end - std::exchange(covered, end))).color = dimmed(style.color);
    };
    auto next = std::ranges::upper_bound(styles_, bytes.start, {},
                                         [](const Highlight& style) { return style.range.end; });
    // A run for each style and one for the text before each and after the last.
    const auto last = std::find_if(next, styles_.end(),
                                   [&](const Highlight& style) { return style.range.start >= bytes.end; });
    runs.reserve(2 * size_t(last - next) + 1);
    for (; next != last; ++next) {
        extend(next->range.start, style_);
        extend(std::min(next->range.end, bytes.end), style_.highlight(next->style));
    }
    extend(bytes.end, style_);

    if (const auto marked = state_.marked_range(); marked && marked->overlaps(bytes))
        restyle(runs, bytes.start, *marked,
                [&](TextRun& run) { run.underline = {.color = dimmed(style_.color)}; });
    for (const ColorSwatch& swatch : swatches_) {
        if (swatch.range.overlaps(bytes))
            restyle(runs, bytes.start, swatch.range, [&](TextRun& run) {
                run.color = swatch.color.l >= 0.5F ? colors::black : colors::white;
            });
    }
    return runs;
}

std::string_view LineShaper::text_of(Range bytes) {
    // Mostly the rows taken again from the last frame need no text, and the others are few and together.
    constexpr size_t read_at_once = 4096;
    if (!bytes.empty() && !read_.contains(bytes) && rows_text_.contains(bytes)) {
        read_ = Range{bytes.start, std::max(bytes.end, bytes.start + read_at_once)}.clamped_to(rows_text_);
        read_text_ = state_.text().view(read_, line_scratch_);
    }
    return read_.contains(bytes) && !bytes.empty() ? slice(read_text_, bytes - read_.start)
                                                   : state_.text().view(bytes, scratch_);
}

ShapedLine LineShaper::shape(Range bytes) {
    auto runs = runs_for_range(bytes);
    if (state_.settings.masked)
        return text_system().shape_line(bullets_for(text_of(bytes), runs), font_size_, runs, base_);
    return shape(bytes, runs);
}

ShapedLine LineShaper::shape(Range bytes, std::span<const TextRun> runs) {
    ShapedLine shaped = text_system().shape_line(text_of(bytes), font_size_, runs, base_);
    expand_tabs(shaped, tab_width_);
    return shaped;
}

ShapedLine LineShaper::shape_plain(std::string_view text, Hsla color, float scale) const {
    return text_system().shape_line(text, font_size_ * scale, TextRun{text.size(), style_.font(), color});
}

std::vector<Inlay> LineShaper::inlays_in(Range offsets) const {
    const EditorExtras* extras = state_.kind().extras();
    return extras ? extras->lsp.inlay_hints.in(offsets) : std::vector<Inlay>();
}

InputLine LineShaper::layout_row(Range bytes, bool ends_line) {
    if (state_.settings.masked)
        return InputLine::masked(state_.text().slice(bytes), shape(bytes));

    InputLine row;
    const auto append_text_to = [&](size_t end) {
        if (const Range text{bytes.start + row.len(), end}; !text.empty())
            row.append_text(shape(text));
    };
    // Only a code editor has inlays, and only the other kinds have tokens.
    for (const Inlay& inlay : inlays_in({bytes.start, bytes.end + (ends_line ? 1 : 0)})) {
        append_text_to(inlay.offset);
        row.append_inlay(
            shape_plain(inlay.label, dimmed(state_.display().resolved_editor_style.muted_foreground)),
            inlay.follows_insertion);
    }
    for (const InlineMetric& box :
         state_.display().display_map.wrapper().inline_metrics().overlapping(bytes)) {
        if (box.range.empty())
            continue;
        append_text_to(box.range.start);
        row.append_blank(box.range.clamped_to(bytes).size(), box.width);
    }
    append_text_to(bytes.end);
    return row;
}

bool LineShaper::is_plain_row(Range bytes, bool ends_line) const {
    if (state_.settings.masked || bytes.empty() ||
        !inlays_in({bytes.start, bytes.end + (ends_line ? 1 : 0)}).empty())
        return false;
    return std::ranges::all_of(state_.display().display_map.wrapper().inline_metrics().overlapping(bytes),
                               [](const InlineMetric& box) { return box.range.empty(); });
}

void LineShaper::find_earlier_line(const VisibleLine& line) {
    earlier_ = nullptr;
    auto& earlier_layout = state_.display().last_layout;
    if (!earlier_layout)
        return;
    auto& lines = earlier_layout->lines;
    // A line is looked for where it started in that frame's text, so that the lines an inserted or removed
    // line moved take their rows again as the others do; else by its number, as a line whose start was
    // edited away still has rows that end as they did.
    auto earlier = lines.end();
    if (changed_) {
        const size_t start = earlier_start_of(line);
        earlier = std::ranges::lower_bound(lines, start, {}, &VisibleLine::start);
        if (earlier != lines.end() && earlier->start != start)
            earlier = lines.end();
    }
    if (earlier == lines.end()) {
        earlier = std::ranges::lower_bound(lines, line.line, {}, &VisibleLine::line);
        if (earlier != lines.end() && earlier->line != line.line)
            earlier = lines.end();
    }
    if (earlier == lines.end() || earlier->layout.shaped_tab_width != tab_width_ ||
        earlier->layout.shaped_font_size != font_size_ || earlier->layout.shaped_runs.empty())
        return;
    earlier_ = &earlier->layout;
    earlier_start_ = earlier->start;
    earlier_rows_.fill(earlier_->first_shaped);
    earlier_kind_ = 0;
    const size_t shaped_start = earlier_->shaped_row(earlier_->first_shaped).start;
    for (RunCursor& runs : earlier_runs_)
        runs.reset(earlier_->shaped_runs, shaped_start);
    // Rows of a line that is in one style throughout, as it was, need no runs compared.
    const std::span<const TextRun> runs = line.layout.shaped_runs;
    const std::span<const TextRun> earlier_runs = earlier_->shaped_runs;
    runs_alike_ = runs.size() == 1 && earlier_runs.size() == 1 && looks_alike(runs[0], earlier_runs[0]);
}

size_t LineShaper::earlier_start_of(const VisibleLine& line) const {
    // A line that starts after what the edits wrote only moved; one that starts before starts where it did.
    // One that starts inside what was written is new, and is given the start of the first line written.
    const Range& replaced = changed_->range;
    if (line.start >= replaced.start + changed_->new_length)
        return offset_by(line.start, -changed_->delta());
    return std::min(line.start, replaced.start);
}

bool LineShaper::is_text_kept(Range earlier, Range now) const {
    if (!changed_ || earlier.size() != now.size())
        return false;
    // Before what changed the text is as it was, and after it only moved.
    const Range& replaced = changed_->range;
    if (now.end <= replaced.start)
        return earlier == now;
    return now.start >= replaced.start + changed_->new_length &&
           earlier.start == offset_by(now.start, -changed_->delta());
}

InputLine* LineShaper::earlier_row(size_t line_start, size_t line_len, Range row) {
    if (!earlier_)
        return nullptr;
    LineLayout& before = *earlier_;
    // A row before an edit of the line starts where it did, one after it as far from the line's end.
    const size_t from_end = line_len - row.start;
    const std::array starts{row.start, before.len() >= from_end ? before.len() - from_end : row.start};
    // Rows come in stretches of one kind, so the kind that was found last is tried first.
    for (const size_t which : {earlier_kind_, 1 - earlier_kind_}) {
        const auto found = seek_row(before, earlier_rows_[which], starts[which]);
        if (!found)
            continue;
        InputLine& shaped = before.shaped[*found - before.first_shaped];
        if (!shaped.is_only_text() ||
            (!is_text_kept(before.shaped_row(*found) + earlier_start_, row + line_start) &&
             shaped.fragments()[0].shaped->text() != text_of(row + line_start)) ||
            (!runs_alike_ && earlier_runs_[which].over(before.shaped_row(*found)) != row_runs_.over(row)))
            continue;
        earlier_kind_ = which;
        return &shaped;
    }
    return nullptr;
}

std::optional<Range> LineShaper::window_bytes(const VisibleLine& line, XRange span) {
    const auto cells = state_.display().long_lines.index(state_.text(), line.line);
    return cells ? std::optional(bytes_in_view(*cells, span)) : std::nullopt;
}

std::optional<InputLine> LineShaper::layout_window(const VisibleLine& line, XRange span) {
    if (line.layout.len() < long_line_bytes || !inlays_in({line.start, line.bytes().end + 1}).empty())
        return std::nullopt;
    LongLineCache& cache = state_.display().long_lines;
    auto cells = cache.index(state_.text(), line.line);
    if (!cells)
        return std::nullopt;
    const Range window = bytes_in_view(*cells, span);
    if (is_too_long_to_highlight(line))
        styles_ = highlight_lines(state_, window + line.start, SyntaxColors::Skip);
    ShapedLine shaped = shape(window + line.start);
    if (!cache.check_window(line.line, shaped))
        return std::nullopt;
    return InputLine::windowed(std::move(*cells), window, std::move(shaped));
}

void LineShaper::layout_line(VisibleLine& line, const ShapingWindow& window) {
    LineLayout& layout = line.layout;
    layout.shaped.clear();
    layout.shaped_runs.clear();
    layout.shaped_tab_width = tab_width_;
    layout.shaped_font_size = font_size_;
    // A line has one direction, settled by its start, under which every row of it is ordered: code reads from
    // left to right whatever its words, so that a command beside a right-to-left word stays whole.
    base_ = state_.is_code_editor() ? std::optional(bidi::Direction::LeftToRight) : std::nullopt;
    if (state_.is_multi_line() && !state_.is_code_editor()) {
        const size_t end =
            state_.text().clip_offset(line.start + std::min(layout.len(), direction_probe_bytes), Bias::Left);
        const auto direction = bidi::first_strong_direction(state_.text().view({line.start, end}, scratch_));
        layout.alignment = direction == bidi::Direction::RightToLeft ? TextAlign::Right : TextAlign::Left;
        base_ = direction.value_or(bidi::Direction::LeftToRight);
    }
    if (!layout.shaped_bounds.empty())
        layout.shaped_bounds = {};
    if (auto row = window.span ? layout_window(line, *window.span) : std::nullopt)
        return layout.shaped.push_back(std::move(*row));

    const Range rows = (window.display_rows - line.display_row).clamped_to({0, layout.row_count()});
    if (rows.size() > rows_bounded_at_once)
        layout.shaped_bounds = layout.rows.bounds(rows);
    const Range bytes_of_rows =
        rows.empty() ? Range::at(layout.rows[rows.start].start)
                     : Range{layout.shaped_row(rows.start).start, layout.shaped_row(rows.end - 1).end};
    if (is_too_long_to_highlight(line))
        styles_ = highlight_lines(state_, bytes_of_rows + line.start, SyntaxColors::Skip);
    layout.first_shaped = rows.start;
    layout.shaped.reserve(rows.size());
    // The rows are styled at once, and read a good many at a time: finding each in the text and the styles
    // on its own costs more than shaping it.
    rows_text_ = bytes_of_rows + line.start;
    // Mostly no row has inlays or boxes, and then each that has text is plain.
    const bool is_plain = is_plain_row(rows_text_, rows.end == layout.row_count());
    if (!state_.settings.masked)
        layout.shaped_runs = runs_for_range(rows_text_);
    row_runs_.reset(layout.shaped_runs, bytes_of_rows.start);
    find_earlier_line(line);
    for (size_t row = rows.start; row < rows.end; ++row) {
        const Range row_bytes = layout.shaped_row(row);
        const Range bytes = row_bytes + line.start;
        const bool ends_line = row + 1 == layout.row_count();
        if (is_plain ? bytes.empty() : !is_plain_row(bytes, ends_line)) {
            layout.shaped.push_back(layout_row(bytes, ends_line));
            continue;
        }
        // Most rows look as they did in the frame before: those are taken again rather than shaped.
        // Moving a row leaves it without fragments, so that no other takes it too.
        if (InputLine* earlier = earlier_row(line.start, layout.len(), row_bytes)) {
            layout.shaped.push_back(std::move(*earlier));
        } else {
            row_runs_.over(row_bytes).cut(cut_runs_);
            layout.shaped.emplace_back(shape(bytes, cut_runs_));
        }
    }
    rows_text_ = read_ = {};
}

void LineShaper::layout_lines(std::span<VisibleLine> lines, const ShapingWindow& window) {
    if (const EditorExtras* extras = state_.kind().extras())
        swatches_ = document_color_swatches(extras->lsp.document_colors, state_.text(),
                                            {lines.front().line, lines.back().line + 1});

    // Lines that follow one another are highlighted together; a fold between them ends the group, since
    // only what is shown is styled.
    const auto ends_group = [](const VisibleLine& a, const VisibleLine& b) {
        return a.line + 1 != b.line || is_too_long_to_highlight(a) || is_too_long_to_highlight(b);
    };
    while (!lines.empty()) {
        const auto group = lines.first(std::min(
            size_t(std::ranges::adjacent_find(lines, ends_group) - lines.begin()) + 1, lines.size()));
        if (!is_too_long_to_highlight(group.front()))
            styles_ = highlight_lines(
                state_, {group.front().start, std::min(group.back().bytes().end + 1, state_.text().size())},
                SyntaxColors::Include);
        for (VisibleLine& line : group)
            layout_line(line, window);
        lines = lines.subspan(group.size());
    }
}

void LineShaper::follow_window(std::span<VisibleLine> lines, XRange span) {
    for (VisibleLine& line : lines) {
        const LineLayout& layout = line.layout;
        const auto shown = layout.shaped.size() == 1 ? layout.shaped.front().window() : std::nullopt;
        if (!shown || window_bytes(line, span) == shown)
            continue;
        // Rows that are not windows were taken from the last frame by the first pass, and stay as they are.
        if (!is_too_long_to_highlight(line))
            styles_ =
                highlight_lines(state_, {line.start, std::min(line.bytes().end + 1, state_.text().size())},
                                SyntaxColors::Include);
        layout_line(line, {{line.display_row, line.display_row + 1}, span});
    }
}

float LineShaper::measure_line(size_t line) {
    const Range bytes = state_.text().line_range(line);
    if (bytes.size() >= long_line_bytes) {
        if (const auto cells = state_.display().long_lines.index(state_.text(), line))
            return cells->x_for_byte(bytes.size());
    }
    styles_.clear();
    return shape(bytes).width();
}

std::vector<ShapedLine> LineShaper::layout_placeholder() const {
    if (!state_.text().empty() || state_.settings.placeholder.empty())
        return {};
    const Hsla color = dimmed(state_.display().resolved_editor_style.muted_foreground);
    if (!state_.is_multi_line())
        return {shape_plain(state_.settings.placeholder, color)};
    std::vector<ShapedLine> rows;
    for (const std::string_view row : split(state_.settings.placeholder.view(), '\n'))
        rows.push_back(shape_plain(row, color));
    return rows;
}

std::vector<ShapedLine> LineShaper::layout_inline_completion(std::string_view text) const {
    std::vector<ShapedLine> rows;
    for (const std::string_view row : split(text, '\n')) {
        rows.push_back(
            shape_plain(row, state_.display().resolved_editor_style.muted_foreground.opacity(0.5F)));
        expand_tabs(rows.back(), tab_width_);
    }
    return rows;
}

std::optional<WhitespaceIndicators> LineShaper::whitespace_indicators() const {
    if (!state_.display().settings.show_whitespace)
        return std::nullopt;
    const InputEditorStyle& colors = state_.display().resolved_editor_style;
    const Hsla color = colors.whitespace.value_or(colors.muted_foreground);
    return WhitespaceIndicators{shape_plain("•", color, 0.5F), shape_plain("→", color)};
}

}  // namespace quorbin::tamsi::base::input
