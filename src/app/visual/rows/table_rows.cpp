#include "app/visual/rows/blocks.h"
#include "app/visual/rows/drawing.h"
#include "app/visual/rows/inside.h"
#include "app/visual/rows/leaf_keys.h"
#include "app/visual/rows/payloads.h"
#include "platform/element/cached_scope.h"
#include "platform/element/div.h"
#include "platform/entity/entity.h"
#include "platform/window/context.h"
#include "support/function_ref.h"
#include "support/scope_exit.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

// The rows of the tables that a block draws, each drawn in a view of its own: a key in one cell of a long
// table lays out and paints that cell's row and takes the others' last drawings.
namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

/// The same of two rows of a table.
bool same_drawing(const text::TableRow& a, const text::TableRow& b) {
    if (&a == &b)
        return true;
    if (a != b)
        return false;
    static std::vector<Payload> these;
    static std::vector<Payload> those;
    for (std::size_t at = 0; at < a.size(); ++at) {
        these.clear();
        those.clear();
        payloads_of(a[at].content, these);
        payloads_of(b[at].content, those);
        if (!same_payloads(these, those))
            return false;
    }
    return true;
}

/// Everything that a table's row is drawn from, compared between frames.
struct TableRowLook {
    /// Held in the build it came from, not copied, as a block's node is; taken again, the equal row of the
    /// build it was taken for.
    std::shared_ptr<const text::TableRow> cells;
    text::TableRowPlan plan;
    /// Of its cells, in order.
    std::vector<LeafKey> leaves;
    std::vector<std::pair<LeafKey, text::ColorRanges>> foreground;
    text::LeafColorRanges backgrounds;
    BlockSurroundings around;
};

/// What a row's view draws, and what it keeps of its drawing.
struct TableRowState {
    TableRowLook look;
    std::shared_ptr<const text::NodeContext> nodes;
    ViewDrawing drawing;
};

/// A row of a table drawn in a view of its own, so that a key in another row can take its last drawing.
class TableRowView final : public View {
public:
    explicit TableRowView(std::shared_ptr<TableRowState> state) : state_(std::move(state)) {}

    Element render(Context& context) override {
        TableRowState& state = *state_;
        state.drawing.rendered = context.frame_number();
        // Its leaves' ids are its own, and stay when a row made or taken away before it moves its leaves.
        const text::LeafIdsFrom ids(state.look.leaves.empty() ? 0 : state.look.leaves.front());
        Element content = text::render_table_row(*state.look.cells, state.look.plan, *state.nodes, context);
        return div()
            .w_full()
            .child(measured(std::move(content), state.drawing.content_height))
            .into_element();
    }

private:
    std::shared_ptr<TableRowState> state_;
};

}  // namespace

struct TableRowDrawing {
    Entity<TableRowView> view;
    /// The view's.
    std::shared_ptr<TableRowState> state;
    /// Its last frame, with the view's look.
    LastDrawing last;
};

namespace {

/// Calls `visit` with each cell of `cells` and its leaf's key, if it has one.
void for_each_cell_leaf(const text::TableRow& cells, FunctionRef<void(LeafKey)> visit) {
    for (const text::TableCell& cell : cells) {
        if (const auto key = cell.content.leaf_key())
            visit(*key);
    }
}

/// Whether a row drawn as `was` would be drawn as with `plan` in a row `width` wide. Of a row that stands
/// elsewhere in its table now, as those after a row made before them do, all but its place must agree.
bool plans_draw_alike(const text::TableRowPlan& was, const text::TableRowPlan& plan, float width,
                      const text::NodeContext& nodes) {
    if (was.index == plan.index && was.cells_before == plan.cells_before)
        return was.draws_as(plan, width);
    // The head is drawn apart, and its cells' place in the table names what a text view lays over them.
    if ((was.index == 0) != (plan.index == 0) || nodes.fade_frame || nodes.range_highlights || nodes.reveal)
        return false;
    text::TableRowPlan there = was;
    there.index = plan.index;
    there.cells_before = plan.cells_before;
    return there.draws_as(plan, width);
}

/// Whether the row `cells` would have the look `look` in all but its plan and its surroundings. With `moved`,
/// whether it would but for its leaves, which stand `moved` places on from those of `look`.
bool same_content(const TableRowLook& look, const text::TableRow& cells, const text::NodeContext& nodes,
                  const text::LeafColorRanges& backgrounds, LeafKey moved = 0) {
    std::size_t at = 0;
    bool same = true;
    for_each_cell_leaf(cells, [&](LeafKey key) {
        same = same && at < look.leaves.size() && look.leaves[at] + moved == key;
        ++at;
    });
    if (!same || at != look.leaves.size())
        return false;
    auto foreground = look.foreground.begin();
    for (const LeafKey leaf : look.leaves) {
        if (const auto found = nodes.host_foreground_highlights.find(leaf + moved);
            found != nodes.host_foreground_highlights.end()) {
            if (foreground == look.foreground.end() || foreground->first != leaf ||
                !(foreground->second == found->second))
                return false;
            ++foreground;
        }
        const auto found = backgrounds.find(leaf + moved);
        const auto was = look.backgrounds.find(leaf);
        if ((found == backgrounds.end()) != (was == look.backgrounds.end()) ||
            (found != backgrounds.end() && !(was->second == found->second)))
            return false;
    }
    return foreground == look.foreground.end() && same_drawing(*look.cells, cells);
}

/// Whether the row `cells` drawn as `plan` would have the look `look`, found without making one: all the
/// rows of a long table but the one typed in are as they were at each key. `width` is that of the row as
/// last laid out. With `moved`, whether it would but for its leaves, which stand `moved` places on from
/// those of `look`, and its place in the table.
bool looks_as(const TableRowLook& look, const text::TableRow& cells, const text::TableRowPlan& plan,
              float width, const text::NodeContext& nodes, const text::LeafColorRanges& backgrounds,
              const BlockSurroundings& around, LeafKey moved = 0) {
    return plans_draw_alike(look.plan, plan, width, nodes) && look.around == around &&
           same_content(look, cells, nodes, backgrounds, moved);
}

TableRowLook look_of(std::shared_ptr<const text::TableRow> cells, const text::TableRowPlan& plan,
                     const text::NodeContext& nodes, const text::LeafColorRanges& backgrounds,
                     const BlockSurroundings& around) {
    TableRowLook look{.cells = std::move(cells), .plan = plan, .around = around};
    for_each_cell_leaf(*look.cells, [&](LeafKey leaf) {
        look.leaves.push_back(leaf);
        if (const auto found = nodes.host_foreground_highlights.find(leaf);
            found != nodes.host_foreground_highlights.end())
            look.foreground.emplace_back(leaf, found->second);
        if (const auto found = backgrounds.find(leaf); found != backgrounds.end())
            look.backgrounds.emplace(leaf, found->second);
    });
    return look;
}

/// Whether a drawing last laid out in `frame` is on screen as it was then.
bool shown_before(std::uint64_t frame, const Context& context) {
    const std::uint64_t now = context.frame_number();
    return frame < now && (frame + 1 == now || unchanged_since(frame, context));
}

/// Main thread.
std::size_t table_rows_drawn_count = 0;

/// Around the tables of a block drawn in the row's own drawing: learns how far below the top of the row's
/// blocks they start, once the row has been laid out in the same frame. It lies in the row's drawing, which
/// the row's record holds: it holds neither back.
class TableTop final : public ElementNode {
public:
    TableTop(Element child, std::weak_ptr<TableRowDrawings> rows, std::weak_ptr<const LastDrawing> row,
             float room)
        : child_(std::move(child)), rows_(std::move(rows)), row_(std::move(row)), room_(room) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override {
        top_ = bounds.origin.y;
        child_.prepaint(context);
    }
    void paint(Bounds, Context& context) override {
        // The row learns where it stands once all inside it has been placed.
        const auto rows = rows_.lock();
        const auto row = row_.lock();
        if (rows && row && row->frame == context.frame_number())
            rows->top = top_ - row->origin.y - room_;
        child_.paint(context);
    }

private:
    Element child_;
    std::weak_ptr<TableRowDrawings> rows_;
    std::weak_ptr<const LastDrawing> row_;
    float room_;
    float top_ = 0;
};

}  // namespace

bool TableRowDrawings::all_measured() const {
    return std::ranges::all_of(tables, [](const auto& rows) {
        return std::ranges::all_of(rows, [](const std::shared_ptr<TableRowDrawing>& row) {
            return !row || !row->view || row->last.height;
        });
    });
}

namespace {

std::optional<LeafKey> first_leaf(const text::TableRow& cells) {
    for (const text::TableCell& cell : cells) {
        if (const auto key = cell.content.leaf_key())
            return key;
    }
    return std::nullopt;
}

/// Takes a drawing of the rows of a table whose rows came or went, that of the row which `cells` was
/// before the change, if it looks as `cells` would but for its place and its leaves, and moves it to
/// them. Null if there is none.
std::shared_ptr<TableRowDrawing> take_moved(TableRowDrawings& drawings, const text::TableRow& cells,
                                            const text::TableRowPlan& plan, const Inside& here,
                                            const text::NodeContext& nodes, Context& context) {
    const auto index = static_cast<std::ptrdiff_t>(plan.index);
    const std::optional<LeafKey> first = first_leaf(cells);
    // Before the change, the row stood where it stands; after it, as many places on as rows came or went.
    for (const std::ptrdiff_t was : {index, index + drawings.fewer}) {
        if (was < 0 || std::cmp_greater_equal(was, drawings.before.size()))
            continue;
        std::shared_ptr<TableRowDrawing>& candidate = drawings.before[static_cast<std::size_t>(was)];
        if (!candidate || !candidate->view || !candidate->last.height || !first ||
            !shown_before(candidate->last.frame, context))
            continue;
        TableRowLook& look = candidate->state->look;
        if (look.leaves.empty())
            continue;
        const LeafKey moved = *first - look.leaves.front();
        if (!looks_as(look, cells, plan, candidate->last.width, nodes, *here.backgrounds, *here.around,
                      moved))
            continue;
        for (LeafKey& leaf : look.leaves)
            leaf += moved;
        for (auto& [leaf, colours] : look.foreground)
            leaf += moved;
        move_keys(look.backgrounds, moved);
        move_keys(candidate->last.geometry, moved);
        return std::move(candidate);
    }
    return nullptr;
}

}  // namespace

Element BlockDrawings::table_row(const text::TableRow& cells, const text::TableRowPlan& plan,
                                 const text::NodeContext& nodes, Context& context) {
    Inside* const here = inside_now;
    if (!here || !here->table_rows || &nodes != here->nodes.get())
        return text::render_table_row(cells, plan, nodes, context);
    TableRowDrawings& drawings = *here->table_rows;
    // `table_band` found the table.
    if (!here->table || drawings.tables.size() <= *here->table)
        return text::render_table_row(cells, plan, nodes, context);
    auto& rows = drawings.tables[*here->table];
    // Past the last row, those of a longer table before.
    if (rows.size() <= plan.index || plan.last)
        rows.resize(plan.index + 1);
    std::shared_ptr<TableRowDrawing>& slot = rows[plan.index];
    // The row lies in the block drawn around it, which its drawing holds from there.
    std::shared_ptr<const text::TableRow> held(here->owner, &cells);
    if (!drawings.before.empty()) {
        slot = take_moved(drawings, cells, plan, *here, nodes, context);
        // Drawn anew, it takes the drawing of the row that stood here unless a row after it may take that.
        if (!slot && drawings.fewer > 0 && plan.index < drawings.before.size())
            slot = std::move(drawings.before[plan.index]);
        if (plan.last)
            drawings.before.clear();
    }
    if (!slot)
        slot = std::make_shared<TableRowDrawing>();
    TableRowDrawing& drawn = *slot;
    const std::shared_ptr<LastDrawing> last(slot, &drawn.last);
    if (drawn.view && drawn.last.height && here->around->width > 0 &&
        shown_before(drawn.last.frame, context) &&
        looks_as(drawn.state->look, cells, plan, drawn.last.width, nodes, *here->backgrounds,
                 *here->around)) {
        // An equal row is as good as the one drawn, and one drawn afresh from here draws the present build's,
        // in the present columns and at its present place.
        drawn.state->look.cells = std::move(held);
        if (!(drawn.state->look.plan == plan))
            drawn.state->look.plan = plan;
        drawn.state->nodes = here->nodes;
        return drawn_again(last, drawn.state->drawing, drawn.state->look.backgrounds, AnyView(drawn.view));
    }
    ++table_rows_drawn_count;
    if (!drawn.view) {
        drawn.state = std::make_shared<TableRowState>();
        drawn.view = make_entity<TableRowView>(drawn.state);
    }
    drawn.last.height.reset();
    drawn.state->look = look_of(std::move(held), plan, nodes, *here->backgrounds, *here->around);
    drawn.state->nodes = here->nodes;
    return drawn_anew(last, drawn.state->drawing, drawn.state->look.backgrounds, AnyView(drawn.view));
}

std::optional<text::ItemBand> BlockDrawings::table_band(const text::Table& table,
                                                        const text::NodeContext& nodes) {
    Inside* const here = inside_now;
    if (!here || !here->table_rows || &nodes != here->nodes.get())
        return std::nullopt;
    TableRowDrawings& drawings = *here->table_rows;
    here->table = here->table ? *here->table + 1 : 0;
    if (drawings.tables.size() <= *here->table)
        drawings.tables.resize(*here->table + 1);
    auto& rows = drawings.tables[*here->table];
    drawings.before.clear();
    // Of a table that is the block drawn, the rows after those that came or went may take the drawings of the
    // rows they were; one inside another block has its rows' drawings compared by their places.
    const bool drawn = here->owner && here->owner->as<text::Table>() == &table;
    if (drawn && rows.size() != table.rows.size()) {
        if (!rows.empty()) {
            drawings.fewer = std::ssize(rows) - std::ssize(table.rows);
            drawings.before = std::exchange(rows, {});
        }
        rows.resize(table.rows.size());
    }
    // The band is that of the block's first table, which is the block or stands in it where it was found.
    if (!drawn || *here->table != 0 || !here->band || !drawings.before.empty())
        return std::nullopt;
    return *here->band;
}

std::optional<text::KeptTableRow> BlockDrawings::kept_table_row(const text::TableRow& cells,
                                                                const text::TableRowPlan& plan,
                                                                const text::NodeContext& nodes) {
    const Inside* const here = inside_now;
    if (!here || !here->table_rows || &nodes != here->nodes.get() || !here->table || !here->band ||
        here->around->width <= 0)
        return std::nullopt;
    const TableRowDrawings& drawings = *here->table_rows;
    if (!drawings.before.empty() || *here->table >= drawings.tables.size())
        return std::nullopt;
    const auto& rows = drawings.tables[*here->table];
    if (plan.index >= rows.size() || !rows[plan.index])
        return std::nullopt;
    TableRowDrawing& drawn = *rows[plan.index];
    if (!drawn.view || !drawn.last.height)
        return std::nullopt;
    TableRowLook& look = drawn.state->look;
    // The caret's row is built wherever it lies.
    if (here->caret && !look.leaves.empty() && look.leaves.front() <= *here->caret &&
        *here->caret <= look.leaves.back())
        return std::nullopt;
    if (!look.plan.same_but_columns(plan) || !(look.around == *here->around) ||
        !same_content(look, cells, nodes, *here->backgrounds))
        return std::nullopt;
    // Its drawing holds the equal row of the present build, as one taken again does: a row that stands
    // unbuilt for many keys would keep the build it was drawn from alive.
    look.cells = std::shared_ptr<const text::TableRow>(here->owner, &cells);
    drawn.state->nodes = here->nodes;
    return text::KeptTableRow{
        .plan = &look.plan, .width = drawn.last.width, .height = drawn.last.laid_out_height};
}

std::size_t BlockDrawings::table_rows_drawn() {
    return table_rows_drawn_count;
}

Element BlockDrawings::with_table_rows(std::uint32_t index, std::shared_ptr<const BlockNode> node,
                                       const std::shared_ptr<const text::NodeContext>& nodes,
                                       const text::LeafColorRanges& backgrounds,
                                       const BlockSurroundings& around, FunctionRef<Element()> draw) {
    if (outside_.size() <= index)
        outside_.resize(index + 1);
    std::shared_ptr<TableRowDrawings>& rows = outside_[index];
    if (!rows)
        rows = std::make_shared<TableRowDrawings>();
    // The band about the view, from the top of the row's blocks, is moved to the table's, as the table last
    // stood in the row.
    rows->band.reset();
    if (band_ && rows->top) {
        text::ItemBand band = *band_;
        band.from -= *rows->top;
        band.to -= *rows->top;
        if (band.also) {
            band.also->first -= *rows->top;
            band.also->second -= *rows->top;
        }
        rows->band = band;
    }
    Inside here{nullptr, std::move(node), ElementId(), nodes, &backgrounds, &around};
    here.table_rows = rows.get();
    here.band = rows->band ? &*rows->band : nullptr;
    here.caret = caret_;
    Inside* const outer = std::exchange(inside_now, &here);
    const ScopeExit restore([&] { inside_now = outer; });
    Element drawn = draw();
    rows->tables.resize(here.table ? *here.table + 1 : 0);
    if (row_.expired())
        return drawn;
    return TableTop(std::move(drawn), rows, row_, room_);
}

}  // namespace quorbin::application::visual::rows
