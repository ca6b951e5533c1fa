#include "tamsi/base/global_state.h"
#include "tamsi/base/scroll/scrollable_mask.h"
#include "tamsi/base/text/copy/markdown_writer.h"
#include "tamsi/base/text/inline/editor_sink.h"
#include "tamsi/base/text/inline/inline_host.h"
#include "tamsi/base/text/render/parts.h"
#include "tamsi/base/text/render/table_columns.h"
#include "tamsi/base/text/render/table_row.h"
#include "tamsi/base/theme.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base::text {

namespace {

/// Tells the selection, the editor and the text inside it where a cell is.
class TableCellElement : public ElementNode {
public:
    TableCellElement(Element child, std::optional<LeafKey> leaf_key, std::optional<ScrollHandle> scroll,
                     AnyWeakEntity redraw)
        : child_(std::move(child)),
          leaf_key_(leaf_key),
          scroll_(std::move(scroll)),
          redraw_(std::move(redraw)) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        if (const auto host = InlineHost::current())
            host->record_table_cell(bounds);
        if (auto* sink = EditorSink::current(); sink && leaf_key_) {
            sink->report_cell(*leaf_key_, bounds,
                              scroll_ ? std::optional(SidewaysScroll{*scroll_, redraw_}) : std::nullopt);
        }
        inside(bounds, [&] { child_.prepaint(context); });
    }

    void paint(Bounds bounds, Context& context) override {
        inside(bounds, [&] { child_.paint(context); });
    }

private:
    static void inside(Bounds cell, FunctionRef<void()> body) {
        GlobalState::get().table_cell_stack.push_back(cell);
        body();
        GlobalState::get().table_cell_stack.pop_back();
    }

    Element child_;
    std::optional<LeafKey> leaf_key_;
    /// Of a table that scrolls sideways, and what draws the table again.
    std::optional<ScrollHandle> scroll_;
    AnyWeakEntity redraw_;
};

/// Which body row of a table lies under the pointer, that row lit. One hitbox and one pair of listeners for
/// the whole table find it from where the rows lay: a hover style of each row's own would set up as many of
/// each as the table has rows at every frame, and a long table is drawn again at each key typed in it.
struct TableHover {
    /// The one drawn lit.
    std::optional<size_t> row;
    /// Where each row lay in the frame that last drew the table.
    std::vector<Bounds> rows;

    /// The body row under `position`, if any. The rows lie one under another.
    std::optional<size_t> row_at(Point position) const {
        const auto below =
            std::ranges::upper_bound(rows, position.y, {}, [](const Bounds& row) { return row.origin.y; });
        if (below == rows.begin())
            return std::nullopt;
        const auto at = static_cast<size_t>(below - rows.begin()) - 1;
        if (at == 0 || !rows[at].contains(position))
            return std::nullopt;
        return at;
    }
};

/// Records where a row of the table lies, for `TableHover`.
class TableRowElement : public ElementNode {
public:
    TableRowElement(Element child, std::shared_ptr<TableHover> hover, size_t index)
        : child_(std::move(child)), hover_(std::move(hover)), index_(index) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override {
        hover_->rows[index_] = bounds;
        child_.prepaint(context);
    }
    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    Element child_;
    std::shared_ptr<TableHover> hover_;
    size_t index_;
};

/// Records where each of a run of rows lies that stands unbuilt in one box, for `TableHover`: the box is as
/// high as the rows, one under another.
class TableRunElement : public ElementNode {
public:
    /// `tops` are those of the rows from `first` on, from the first's, and then the bottom of the last.
    TableRunElement(Element child, std::shared_ptr<TableHover> hover, size_t first, std::vector<float> tops)
        : child_(std::move(child)), hover_(std::move(hover)), first_(first), tops_(std::move(tops)) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override {
        for (size_t at = 0; at + 1 < tops_.size(); ++at) {
            hover_->rows[first_ + at] = Bounds{{bounds.origin.x, bounds.origin.y + tops_[at] - tops_.front()},
                                               {bounds.size.width, tops_[at + 1] - tops_[at]}};
        }
        child_.prepaint(context);
    }
    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    Element child_;
    std::shared_ptr<TableHover> hover_;
    size_t first_;
    std::vector<float> tops_;
};

/// The table's rows, which finds the row under the pointer as it moves and has the table drawn again when
/// that is another than the one lit.
class TableHoverElement : public ElementNode {
public:
    TableHoverElement(Element child, std::shared_ptr<TableHover> hover, size_t rows)
        : child_(std::move(child)), hover_(std::move(hover)) {
        hover_->rows.assign(rows, Bounds());
    }

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override {
        hitbox_ = context.insert_hitbox(bounds);
        child_.prepaint(context);
    }
    void paint(Bounds, Context& context) override {
        const auto lit = [hover = hover_, hitbox = hitbox_](const Context& context) {
            return hitbox.is_hovered(context) && !context.active_drag()
                       ? hover->row_at(context.mouse_position())
                       : std::nullopt;
        };
        const AnyWeakEntity redraw = context.redraw_token();
        // Hovering is known from here on. The rows may have moved under a resting pointer, as when the view
        // scrolls: the table is drawn again once this frame is done.
        if (const std::optional<size_t> row = lit(context); row != hover_->row) {
            hover_->row = row;
            context.defer([redraw](Context&) { redraw.notify(); });
        }
        child_.paint(context);
        const auto check = [hover = hover_, lit, redraw](Context& context) {
            if (const std::optional<size_t> row = lit(context); std::exchange(hover->row, row) != row)
                redraw.notify();
        };
        context.on_mouse_event<MouseMoveEvent>(check);
        context.on_mouse_event<MouseExitEvent>(check);
    }

private:
    Element child_;
    std::shared_ptr<TableHover> hover_;
    Hitbox hitbox_;
};

/// One row of a table, drawn as its plan says.
class RowRenderer {
public:
    RowRenderer(const TableRow& cells, const TableRowPlan& plan, const NodeContext& nodes, Context& context)
        : cells_(cells), plan_(plan), nodes_(nodes), style_(*nodes.style), context_(context) {}

    Div row() {
        Div row = row_box();
        for (size_t i = 0, column = 0; column < plan_.columns.size(); ++i) {
            const TableCell* cell = i < cells_.size() ? &cells_[i] : nullptr;
            const Range columns = Range::sized(column, cell ? cell->columns() : 1);
            if (plan_.spanning)
                add_spanning_cell(row, cell, columns);
            else
                add_cell(row, cell, column);
            column = columns.end;
        }
        return row;
    }

private:
    float ruled_width(Range columns) const {
        float sum = 0;
        for (size_t i = columns.start; i < columns.end; ++i)
            sum += plan_.columns[i].width + plan_.columns[i].border;
        return sum;
    }

    Div row_box() const {
        const auto& frame = style_.table.box.corner_radii;
        const auto inner = [&](const std::optional<Length>& radius) {
            return std::max(radius.value_or(0_px).to_pixels(context_.rem_size()) - 1, 0.0F);
        };
        Div row = div().id({"row", plan_.index}).w_full().flex_row();
        if (!plan_.last)
            row.border_b().border_color(style_.border_color);
        else
            row.rounded_bl(inner(frame.bottom_left)).rounded_br(inner(frame.bottom_right));
        if (plan_.index == 0) {
            row.bg(style_.muted_background)
                .text_color(style_.text_color)
                .rounded_tl(inner(frame.top_left))
                .rounded_tr(inner(frame.top_right))
                .refine_style(style_.table_head);
        } else if (plan_.lit) {
            row.bg(*style_.table_row_hover);
        }
        return row;
    }

    /// `cell` is null where the row is too short.
    Element cell_element(Div box, const TableCell* cell, size_t column) {
        box.overflow_hidden().flex_col().justify_center().px(table_cell_padding).py(7_px);
        const BlockRenderOptions& options = plan_.options;
        if (const ColumnAlign align = plan_.cell_align(cell, column); align == ColumnAlign::Center)
            box.text_center();
        else if (align == ColumnAlign::Right)
            box.text_right();
        else if (cell && nodes_.block_direction == BlockDirection::OwnText)
            box.text_align(options.align.value_or(nodes_.direction_of(cell->content, options.direction) ==
                                                          LayoutDirection::RightToLeft
                                                      ? TextAlign::Right
                                                      : TextAlign::Left));
        box.refine_style(style_.table_cell);
        if (cell) {
            context_.with_text_style(box.style().text, [&] {
                box.child(render_paragraph(
                    cell->content, TextLeafKey::of(plan_.table_span, plan_.cells_before + ++cell_number_),
                    nodes_, context_));
            });
        }
        return TableCellElement(std::move(box), cell ? cell->content.leaf_key() : std::nullopt, plan_.scroll,
                                plan_.redraw);
    }

    Div spacer(float growth) const {
        Div box = div().flex_basis(0_px).grow(growth).shrink(0).border_color(
            style_.table_cell.box.border_color.value_or(style_.border_color));
        box.style().box.background = style_.table_cell.box.background;
        return box;
    }

    /// Spare width goes to the cells until none wraps, and only then to the spacers beside them, in
    /// proportion to the columns. Cells that may grow past their columns' widths take it all: the spacers
    /// then take none, so that the row lies the same whatever the columns' preferred widths.
    void add_cell(Div& row, const TableCell* cell, size_t index) {
        constexpr float cell_growth = 1'000'000;
        const TableColumn& column = plan_.columns[index];
        const ColumnAlign align = plan_.cell_align(cell, index);
        // Factors that add up to less than 1 would leave some width unused.
        const float share = column.width;
        const float lead = align == ColumnAlign::Center ? share / 2 : align == ColumnAlign::Right ? share : 0;
        const float spacer_share = plan_.unbounded_cells ? 0 : 1;
        if (lead > 0)
            row.child(spacer(lead * spacer_share));
        row.child(cell_element(div()
                                   .flex_basis(0_px)
                                   .grow(plan_.unbounded_cells ? 1 : cell_growth * plan_.ruled_width)
                                   .min_w(column.min_width)
                                   .max_w(column.width),
                               cell, index));
        if (column.border > 0 || lead < share)
            row.child(spacer((share - lead) * spacer_share).border_r(column.border));
    }

    void add_spanning_cell(Div& row, const TableCell* cell, Range columns) {
        row.child(cell_element(div()
                                   .flex_basis(relative(ruled_width(columns) / plan_.ruled_width))
                                   .min_w(0_px)
                                   .border_color(style_.border_color)
                                   .border_r(plan_.columns[columns.end - 1].border),
                               cell, columns.start));
    }

    const TableRow& cells_;
    const TableRowPlan& plan_;
    const NodeContext& nodes_;
    const TextViewStyle& style_;
    Context& context_;
    size_t cell_number_ = 0;
};

class TableRenderer {
public:
    TableRenderer(const Table& table, const BlockRenderOptions& options, const NodeContext& nodes,
                  Context& context, TableCellWidths& last_widths, std::shared_ptr<TableHover> hover)
        : table_(table),
          nodes_(nodes),
          style_(*nodes.style),
          context_(context),
          hover_(std::move(hover)),
          widths_(last_widths),
          padding_(table_cell_padding_width(style_, context.rem_size())) {
        plan_.table_span = table.span;
        plan_.aligns = table.aligns;
        plan_.columns = measure_table_columns(table, nodes, context, &last_widths);
        plan_.spanning = std::ranges::any_of(table.rows, [](const TableRow& row) {
            return std::ranges::any_of(row, [](const TableCell& cell) { return cell.columns() > 1; });
        });
        plan_.unbounded_cells = style_.table_cell.layout.max_size.width == auto_length;
        plan_.options = options;
        float ruled = 0;
        for (const TableColumn& column : plan_.columns)
            ruled += column.width + column.border;
        plan_.ruled_width = std::max(ruled, 1.0F);
    }

    /// The width the rows need before a table that scrolls sideways scrolls. Cells that are not held to their
    /// columns' widths share out the width they are given, so that the table need only be as wide as their
    /// smallest widths: as wide as the columns' preferred widths, a long cell would widen every other column
    /// as much as itself, and push itself out of the frame. A cell across columns takes a part of the width
    /// in proportion to the columns' preferred widths, the same in every row so that the columns line up, and
    /// does not keep to its smallest width: such a table stays as wide as its columns prefer, lest a short
    /// column be cut to a sliver beside a long one.
    float content_width() const {
        if (plan_.spanning || !plan_.unbounded_cells)
            return plan_.ruled_width;
        float sum = 0;
        for (const TableColumn& column : plan_.columns)
            sum += column.min_width + column.border;
        return std::max(sum, 1.0F);
    }

    /// `scroll` is the table's position if it scrolls sideways. Each row is drawn through the owner's
    /// `table_row` where it has one; of a long table, where the owner asks, only those near its band.
    Elements rows(std::optional<ScrollHandle> scroll = std::nullopt) {
        plan_.scroll = std::move(scroll);
        if (plan_.scroll)
            plan_.redraw = context_.redraw_token();
        std::optional<ItemBand> band;
        if (nodes_.table_row && nodes_.table_band)
            band = nodes_.table_band(table_, nodes_);
        if (band && nodes_.kept_table_row && table_.rows.size() > banded_table && plan_.unbounded_cells &&
            !plan_.spanning) {
            if (std::optional<Elements> near = rows_near(*band))
                return std::move(*near);
        }
        plan_.cells_before = 0;
        Elements rows;
        rows.reserve(table_.rows.size());
        for (size_t index = 0; index < table_.rows.size(); ++index) {
            rows.push_back(row(index));
            plan_.cells_before += drawn_cells(table_.rows[index]);
        }
        return rows;
    }

    /// `rows`, with the body row under the pointer lit, if the style lights one.
    Element with_hover(Div rows) {
        if (!hover_)
            return std::move(rows).into_element();
        return TableHoverElement(std::move(rows), hover_, table_.rows.size());
    }

private:
    /// The rows are built in blocks of this many, so that a band that moves a little builds the same ones.
    static constexpr size_t band_block = 16;
    /// With more rows never laid out as they are than this, all are built.
    static constexpr size_t most_unknown = 16;

    struct Planned {
        size_t cells_before = 0;
        std::optional<float> kept;
        bool build = false;
    };

    /// How many of `cells` fill the table's columns: those past them are not drawn.
    size_t drawn_cells(const TableRow& cells) const {
        size_t count = 0;
        for (size_t column = 0; count < cells.size() && column < plan_.columns.size(); ++count)
            column += cells[count].columns();
        return count;
    }

    /// Sets the plan's place for the row `index`.
    void place(size_t index) {
        plan_.index = index;
        plan_.last = index + 1 == table_.rows.size();
        plan_.lit = hover_ && index > 0 && hover_->row == index;
    }

    /// The row `index` drawn, the plan's cells before it set.
    Element row(size_t index) {
        place(index);
        const TableRow& cells = table_.rows[index];
        Element row = nodes_.table_row ? nodes_.table_row(cells, plan_, nodes_, context_)
                                       : render_table_row(cells, plan_, nodes_, context_);
        if (hover_)
            return TableRowElement(std::move(row), hover_, index);
        return row;
    }

    /// Whether each cell of the row `index` lies on one line, drawn as `plan` in a row `width` wide. Such
    /// cells start from nothing and share out what the rules leave of the row, none narrower than its
    /// column's smallest width.
    bool on_one_line(size_t index, const TableRowPlan& plan, float width) const {
        const std::vector<TableColumn>& columns = plan.columns;
        if (!plan.unbounded_cells || plan.spanning || columns.empty() ||
            columns.size() != plan_.columns.size())
            return false;
        // Some room for the error of the layout's arithmetic.
        constexpr float slack = 1;
        float rules = 0;
        float least = 0;
        for (const TableColumn& column : columns) {
            rules += column.border;
            least += column.min_width;
        }
        // A table whose cells' smallest widths fill the row is as wide as they are, which is another width.
        if (!(least + rules + slack <= width))
            return false;
        // Those held at their smallest widths leave the others less; each turn holds more, or none.
        const float room = width - rules;
        float share = room / static_cast<float>(columns.size());
        for (size_t turn = 0; turn < columns.size(); ++turn) {
            float held = 0;
            size_t free = 0;
            for (const TableColumn& column : columns) {
                if (column.min_width > share)
                    held += column.min_width;
                else
                    ++free;
            }
            if (free == 0)
                return false;
            const float next = (room - held) / static_cast<float>(free);
            if (next == share)
                break;
            share = next;
        }
        const TableRow& cells = table_.rows[index];
        for (size_t column = 0; column < std::min(cells.size(), columns.size()); ++column) {
            const std::optional<float> natural = widths_.width_of(index, column, cells[column], nodes_);
            if (!natural || !(*natural + padding_ + slack <= std::max(columns[column].min_width, share)))
                return false;
        }
        return true;
    }

    /// The height of the row `index`, placed, as the owner last laid it out, where it would take the same
    /// now.
    std::optional<float> kept_height(size_t index) const {
        const std::optional<KeptTableRow> kept = nodes_.kept_table_row(table_.rows[index], plan_, nodes_);
        if (!kept || !kept->plan || !on_one_line(index, *kept->plan, kept->width) ||
            !on_one_line(index, plan_, kept->width))
            return std::nullopt;
        return kept->height;
    }

    /// The rows near `band`, the head, and those whose last drawings the owner cannot vouch for, with their
    /// neighbours, which a caret that moves up or down steps into: each run of the others stands as a box of
    /// their kept heights. Nothing where most rows are to be built.
    std::optional<Elements> rows_near(const ItemBand& band) {
        const size_t count = table_.rows.size();
        std::vector<Planned> planned(count);
        size_t unknown = 0;
        double known = 0;
        plan_.cells_before = 0;
        for (size_t index = 0; index < count; ++index) {
            place(index);
            Planned& each = planned[index];
            each.cells_before = plan_.cells_before;
            // The head lies where the table starts, which the owner learns from it.
            if (index > 0)
                each.kept = kept_height(index);
            if (each.kept)
                known += *each.kept;
            else
                ++unknown;
            plan_.cells_before += drawn_cells(table_.rows[index]);
        }
        if (unknown > most_unknown || unknown == count)
            return std::nullopt;
        // Where the rows stand, those to be built taken at an average height.
        const double typical = known / static_cast<double>(count - unknown);
        const auto meets = [](float top, float bottom, float from, float to) {
            return bottom >= from && top <= to;
        };
        // Added up in single precision, row by row, as the layout adds up the table's rows: a run of kept
        // rows stands as one box from its first row's top to the top of the row after it.
        std::vector<float> tops(count + 1);
        float y = 0;
        for (size_t index = 0; index < count; ++index) {
            tops[index] = y;
            y += planned[index].kept.value_or(static_cast<float>(typical));
            if (meets(tops[index], y, band.from, band.to) ||
                (band.also && meets(tops[index], y, band.also->first, band.also->second))) {
                const size_t start = index / band_block * band_block;
                for (size_t each = start; each < std::min(start + band_block, count); ++each)
                    planned[each].build = true;
            }
            if (!planned[index].kept) {
                for (size_t each = index > 0 ? index - 1 : 0; each < std::min(index + 2, count); ++each)
                    planned[each].build = true;
            }
        }
        tops.back() = y;
        Elements rows;
        for (size_t at = 0; at < count;) {
            if (planned[at].build) {
                plan_.cells_before = planned[at].cells_before;
                rows.push_back(row(at));
                ++at;
                continue;
            }
            const size_t from = at;
            while (at < count && !planned[at].build)
                ++at;
            Element run = div().w_full().flex_none().h(px(tops[at] - tops[from])).into_element();
            if (hover_) {
                run = TableRunElement(std::move(run), hover_, from,
                                      std::vector<float>(tops.begin() + static_cast<std::ptrdiff_t>(from),
                                                         tops.begin() + static_cast<std::ptrdiff_t>(at) + 1));
            }
            rows.push_back(std::move(run));
        }
        return rows;
    }

    const Table& table_;
    const NodeContext& nodes_;
    const TextViewStyle& style_;
    Context& context_;
    /// Null where the style lights no row.
    std::shared_ptr<TableHover> hover_;
    /// What each cell took on one line when the columns were last measured.
    const TableCellWidths& widths_;
    /// That on both sides of a cell's content.
    float padding_;
    /// That of the row being drawn.
    TableRowPlan plan_;
};

}  // namespace

bool TableRowPlan::draws_as(const TableRowPlan& other, float width) const {
    if (*this == other)
        return true;
    if (!same_but_columns(other) || !unbounded_cells || spanning || columns.size() != other.columns.size() ||
        columns.empty())
        return false;
    // The cells start from nothing and grow by equal shares of what the rules leave of the row. While neither
    // plan holds any of them at its smallest width, they lie alike.
    float rules = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].border != other.columns[i].border)
            return false;
        rules += columns[i].border;
    }
    // Some room for the error of the layout's arithmetic.
    constexpr float slack = 1;
    const float share = (width - rules) / static_cast<float>(columns.size()) - slack;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!(std::max(columns[i].min_width, other.columns[i].min_width) <= share))
            return false;
    }
    return true;
}

Element render_table_row(const TableRow& cells, const TableRowPlan& plan, const NodeContext& nodes,
                         Context& context) {
    return RowRenderer(cells, plan, nodes, context).row().into_element();
}

Element render_table(const Table& table, const BlockRenderOptions& options, const NodeContext& nodes,
                     Context& context) {
    const TextViewStyle& style = *nodes.style;
    const Style frame = Style()
                            .text_size(context.text_style().font_size)
                            .bg(style.table_background.value_or(Theme::global().tokens.colors.popover))
                            .border()
                            .border_color(style.border_color)
                            .refine_style(style.table);
    const ElementId id = block_id("table", table.span, options);
    // An editor builds its table anew at each key, most of its cells unchanged.
    auto& last_widths =
        context.keyed_state<TableCellWidths>(block_id("table-cell-widths", table.span, options));
    std::shared_ptr<TableHover> hover;
    if (style.table_row_hover)
        hover = context.keyed_state<std::shared_ptr<TableHover>>(
            block_id("table-hover", table.span, options), [] { return std::make_shared<TableHover>(); });
    TableRenderer renderer(table, options, nodes, context, last_widths, std::move(hover));
    Div box = div().w_full().pb(block_gap(options, nodes));
    if (style.table.layout.overflow_x == Overflow::Scroll) {
        std::optional<ScrollHandle> kept = nodes.table_scroll ? nodes.table_scroll(table) : std::nullopt;
        const ScrollHandle handle =
            kept ? *kept : context.keyed_state<ScrollHandle>(block_id("table-scroll", table.span, options));
        box.child(horizontal_scroll_area(
            id, handle, frame,
            renderer.with_hover(
                div().min_w(full_length).w(renderer.content_width() + 2).children(renderer.rows(handle)))));
    } else {
        box.child(renderer.with_hover(
            div().id(id).w_full().overflow_hidden().refine_style(frame).children(renderer.rows())));
    }
    if (nodes.table_actions) {
        if (!table.data_cache)
            table.data_cache = std::make_shared<const TableData>(table_data(table));
        box.child(div()
                      .id(block_id("table-actions", table.span, options))
                      .mt(0.25_rem)
                      .child(nodes.table_actions(*table.data_cache, context)));
    }
    return box;
}

}  // namespace quorbin::tamsi::base::text
