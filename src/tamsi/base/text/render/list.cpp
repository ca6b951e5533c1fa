#include "platform/element/svg_element.h"
#include "platform/text/text_system.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/render/list_marker.h"
#include "tamsi/base/text/render/parts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base::text {

namespace {

Element check_mark(Hsla color) {
    static const Svg shape(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="none">)"
                           R"(<path d="m3.25 8.25 3 3 6.5-7" stroke="black" stroke-width="1.8" )"
                           R"(stroke-linecap="round" stroke-linejoin="round"/></svg>)");
    return svg(shape).size(0.75_rem).text_color(color);
}

Element check_box(const ListItem& item, LayoutDirection direction, const NodeContext& nodes,
                  const Context& context) {
    const TextViewStyle& style = *nodes.style;
    Div square = h_flex()
                     .justify_center()
                     .size(0.9375_rem)
                     .rounded(4_px)
                     .border(1.5_px)
                     .border_color(style.list_item.text.color.value_or(style.muted_color));
    if (*item.checked)
        square.bg(style.link_color)
            .border_color(style.link_color)
            .child(check_mark(style.dark ? colors::black : colors::white));
    Div box = h_flex()
                  .justify_center()
                  .flex_none()
                  .me(0.5_rem, direction)
                  .h(context.line_height())
                  .child(std::move(square));
    if (nodes.on_task_toggle && item.span && item.checkbox_span) {
        const TaskToggle toggle{*item.span, *item.checkbox_span, !*item.checked};
        box.id({"task-toggle", item.span->start})
            .on_click([handler = nodes.on_task_toggle, toggle](Context& window) {
                TextSelection::end(window);
                window.stop_propagation();
                handler(toggle, window);
            });
    }
    return box;
}

/// The options of the blocks of `item`, the item of a list drawn with `list`, with `index` set per block.
BlockRenderOptions item_options(const ListItem& item, const BlockRenderOptions& list,
                                LayoutDirection direction) {
    BlockRenderOptions options = list;
    options.position.last = true;
    options.in_task = item.checked.has_value();
    options.direction = direction;
    ++options.depth;
    return options;
}

/// How many of the item's blocks are drawn.
size_t shown_blocks(const ListItem& item) {
    return static_cast<size_t>(
        std::ranges::count_if(item.children, [](const BlockNode& child) { return !child.is_invisible(); }));
}

/// Whether the item's first paragraph begins with its own label, which then stands in the marker's column.
/// Right to left, the label stays in the line after the marker's room.
bool sets_out_own_label(const ListItem& item, const BlockRenderOptions& list, LayoutDirection direction) {
    return item.label_nodes > 0 && !item.checked && !list.in_task &&
           direction == LayoutDirection::LeftToRight && !item.children.empty() &&
           !item.children.front().is<ListBlock>();
}

/// The options of a list that lies in a block drawn with `options`, as `render_block` gives them.
BlockRenderOptions list_options(const BlockNode& list, const BlockRenderOptions& options,
                                const NodeContext& nodes) {
    BlockRenderOptions inner = options;
    inner.direction = nodes.direction_of(list, options.direction);
    return inner;
}

/// The room of a list's markers, with the gap after them: where the items' text starts.
float marker_width(float body) {
    return 1.4F * body;
}

/// The gap between a marker and its item's text, in a room of `room`.
float marker_gap(float room) {
    return 0.3F * room;
}

/// How far a label stands out before the markers' room at most: within the margin of a rem before a list in a
/// theorem's box, which larger text does not widen.
float label_overhang(const Context& context) {
    return 0.9F * context.rem_size();
}

/// The markers' room of a list whose numbers have three digits or more: the room that holds its widest
/// number, which stands out before it no further than a label does (`label_overhang`), so that every item's
/// lines start in one line and no number reaches under the edge of a theorem's box. Shorter numbers keep the
/// room as it is.
float number_room(const ListBlock& list, const BlockRenderOptions& options, const NodeContext& nodes,
                  Context& context, float body) {
    const float room = marker_width(body);
    if (options.in_task)
        return room;
    const auto digits = [](std::string_view marker) {
        return std::ranges::count_if(marker, [](char c) { return c >= '0' && c <= '9'; });
    };
    // The number with the most digits, the widest but for the digits' own widths.
    std::string longest;
    const auto take = [&](std::string_view marker) {
        if (digits(marker) > digits(longest))
            longest = marker;
    };
    size_t count = 0;
    for (const auto& child : list.children) {
        const auto* item = child.as<ListItem>();
        if (!item)
            continue;
        ++count;
        if (item->marker && !item->marker_is_label && !item->checked)
            take(*item->marker);
    }
    if (list.ordered && count > 0)
        take(list_item_prefix(list, count - 1, options.depth));
    if (digits(longest) < 3)
        return room;
    float widest = 0;
    const TextStyleRefinement& marker = nodes.style->list_item.text;
    const float size = marker.font_size ? marker.font_size->to_pixels(context.rem_size(), body) : body;
    context.with_text_style(marker, [&] {
        const TextStyle& text = context.text_style();
        // Every digit as wide as the widest of the font, which holds each number of as many digits.
        char32_t wide = '0';
        float advance = 0;
        for (char32_t digit = '0'; digit <= '9'; ++digit) {
            if (const float of = text_system().advance(text.font(), size, digit); of > advance) {
                advance = of;
                wide = digit;
            }
        }
        std::ranges::replace_if(
            longest, [](char c) { return c >= '0' && c <= '9'; }, static_cast<char>(wide));
        widest = text_system().shape_line(longest, size, text.to_run(longest.size())).width();
    });
    return std::max(room, std::ceil(widest + marker_gap(room) - label_overhang(context)));
}

/// `box` of an item's blocks, which fills the item's column and clips what is wider: a closing mark that a
/// full line lets stand past its end is still drawn, in the room of an em after the column. The box reaches
/// that far, and its padding keeps its blocks in the column.
Div clipped_column(Div box, LayoutDirection direction, float body) {
    return std::move(box.overflow_hidden().pe(px(body), direction).me(px(-body), direction));
}

class ListRenderer {
public:
    ListRenderer(const ListBlock& list, const BlockRenderOptions& options, const NodeContext& nodes,
                 Context& context)
        : list_(list),
          options_(options),
          nodes_(nodes),
          context_(context),
          body_(body_font_size(nodes, context)),
          marker_width_(marker_width(body_)),
          number_room_(number_room(list, options, nodes, context, body_)) {}

    Element render() const {
        Div box = div().w_full().min_w(0_px).pb(block_gap(options_, nodes_));
        ItemBlockPlace place{&list_, 0, 0};
        if (nodes_.item_block) {
            for (const auto& child : list_.children) {
                if (const auto* item = child.as<ListItem>())
                    place.slots += shown_blocks(*item);
            }
        }
        if (nodes_.item_band && nodes_.kept_item && nodes_.measured_item &&
            list_.children.size() > banded_list) {
            if (const std::optional<ItemBand> band = nodes_.item_band(list_, nodes_))
                return render_near(*band, std::move(box), place);
        }
        size_t ordinal = 0;
        for (const auto& child : list_.children) {
            if (const auto* item = child.as<ListItem>()) {
                box.child(render_measured(*item, ordinal++, place));
                if (nodes_.item_block)
                    place.slot += shown_blocks(*item);
            }
        }
        return box;
    }

private:
    /// The items are built in blocks of this many, so that a band that moves a little builds the same ones.
    static constexpr size_t band_block = 16;
    /// With more items never laid out as they are than this, all are built.
    static constexpr size_t most_unknown = 16;
    /// Built items kept as drawn are drawn in runs of at least this many as one drawing (`kept_run`).
    static constexpr size_t shortest_run = 2;

    struct Planned {
        const ListItem* item = nullptr;
        ItemBlockPlace first;
        std::optional<float> kept;
        bool build = false;
    };

    /// The list with only the items near `band` built, and those whose last drawing `kept_item` cannot
    /// vouch for, with their neighbours, which a caret that moves up or down steps into: each run of the
    /// others stands as a box of their kept heights and the room above each.
    Element render_near(const ItemBand& band, Div box, ItemBlockPlace place) const {
        std::vector<Planned> items;
        items.reserve(list_.children.size());
        size_t unknown = 0;
        double known = 0;
        for (const auto& child : list_.children) {
            const auto* item = child.as<ListItem>();
            if (!item)
                continue;
            Planned& planned = items.emplace_back(Planned{item, place});
            const LayoutDirection direction = nodes_.direction_of(item->children, options_.direction);
            planned.kept = nodes_.kept_item(*item, place, first_options(*item, direction), number_room_,
                                            nodes_, context_);
            if (planned.kept)
                known += *planned.kept;
            else
                ++unknown;
            place.slot += shown_blocks(*item);
        }
        // Past a first drawing, or one at another width, every item is to be laid out.
        if (unknown > most_unknown || unknown == items.size()) {
            for (size_t at = 0; at < items.size(); ++at)
                box.child(render_measured(*items[at].item, at, items[at].first));
            return box;
        }
        // Where the items stand, those to be built taken at an average height: a key changes one item or two.
        const double typical = known / static_cast<double>(items.size() - unknown);
        const auto meets = [](double top, double bottom, float from, float to) {
            return bottom >= from && top <= to;
        };
        // Where each item starts, added up in single precision, box by box, as the layout adds up a column's
        // boxes: a run of kept items stands as one box as high as from its first item's top to the top of
        // the item after it, so that what follows it falls on the pixels where a build of every item sets it.
        std::vector<float> tops(items.size() + 1);
        float y = 0;
        for (size_t at = 0; at < items.size(); ++at) {
            Planned& planned = items[at];
            tops[at] = y;
            const float top = y + gap_before(at);
            const float height = gap_before(at) + planned.kept.value_or(static_cast<float>(typical));
            y += height;
            const bool near = meets(top, y, band.from, band.to) ||
                              (band.also && meets(top, y, band.also->first, band.also->second));
            if (near) {
                const size_t start = at / band_block * band_block;
                for (size_t each = start; each < std::min(start + band_block, items.size()); ++each)
                    items[each].build = true;
            }
            if (!planned.kept) {
                for (size_t each = at > 0 ? at - 1 : 0; each < std::min(at + 2, items.size()); ++each)
                    items[each].build = true;
            }
        }
        tops.back() = y;
        for (size_t at = 0; at < items.size();) {
            if (items[at].build) {
                const size_t end = run_end(items, at);
                if (end - at >= shortest_run) {
                    if (std::optional<Element> run = render_run(items, at, end, tops)) {
                        box.child(std::move(*run));
                        at = end;
                        continue;
                    }
                }
                for (const size_t stop = std::max(end, at + 1); at < stop; ++at)
                    box.child(render_measured(*items[at].item, at, items[at].first));
                continue;
            }
            const size_t from = at;
            while (at < items.size() && !items[at].build)
                ++at;
            box.child(div().w_full().flex_none().h(px(tops[at] - tops[from])));
        }
        return box;
    }

    /// Whether `item` may be drawn in a run of kept items: a row of one block after a marker that its room
    /// holds, a bullet or a number that the room was made wide enough for (`number_room`), so that a run
    /// copied with the marker's room blank sets its block where the row would.
    bool runs(const ListItem& item) const {
        if (item.checked || options_.in_task || item.marker_is_label)
            return false;
        if (item.marker) {
            // A number, or a mark of a few bytes at most, as a bullet or "(b)".
            const std::string_view marker = *item.marker;
            if (marker.empty() || (marker.size() > 3 && !std::ranges::all_of(marker, [](char c) {
                                       return c == '.' || (c >= '0' && c <= '9');
                                   })))
                return false;
        } else if (list_.ordered && options_.depth > 0 && list_.start != 0U) {
            // Letters, which the room was not made for.
            return false;
        }
        return nodes_.direction_of(item.children, options_.direction) == LayoutDirection::LeftToRight &&
               one_row(item, LayoutDirection::LeftToRight);
    }

    /// Where the run of kept items that may start at `at` ends. A run ends after an item whose stamp says so,
    /// one in eight or so: the runs away from an edit hold the same items from key to key, wherever the
    /// edit made or took an item.
    size_t run_end(const std::vector<Planned>& items, size_t at) const {
        if (!nodes_.kept_run)
            return at;
        size_t end = at;
        while (end < items.size() && items[end].build && items[end].kept && runs(*items[end].item)) {
            const std::uint64_t stamp = items[end].item->stamp.value;
            ++end;
            if ((stamp * 0x9e3779b97f4a7c15U) >> 61 == 0)
                break;
        }
        return end;
    }

    /// The items from `from` to `to`, kept as drawn, drawn as one drawing, with their markers beside it at
    /// the tops where the items' rows start: an Enter above it that moves it by whole pixels, the rooms
    /// above its items as they were, renumbers them, and the drawing is copied.
    std::optional<Element> render_run(const std::vector<Planned>& items, size_t from, size_t to,
                                      const std::vector<float>& tops) const {
        std::vector<RunItem> run;
        run.reserve(to - from);
        // Its own height added up from its first item, the same wherever it stands.
        float height = 0;
        for (size_t at = from; at < to; ++at) {
            run.push_back({items[at].item, items[at].first, gap_before(at)});
            height += run.back().gap + *items[at].kept;
        }
        std::optional<Element> drawn =
            nodes_.kept_run(run, RunRows{.room = number_room_, .body = body_}, height, nodes_, context_);
        if (!drawn)
            return std::nullopt;
        Div box = div().relative().w_full().flex_none().h(px(tops[to] - tops[from]));
        box.child(std::move(*drawn));
        for (size_t at = from; at < to; ++at) {
            Div marker = render_marker(*items[at].item, at, LayoutDirection::LeftToRight);
            marker.absolute().left(0_px).top(px(tops[at] - tops[from] + run[at - from].gap));
            box.child(std::move(marker));
        }
        return box;
    }

    /// The item built, in a box that learns its height for `kept_item` where the owner keeps it.
    Element render_measured(const ListItem& item, size_t ordinal, ItemBlockPlace place) const {
        Element built = render_item(item, ordinal, place);
        if (!nodes_.measured_item)
            return built;
        return nodes_.measured_item(std::move(built), item, place, gap_before(ordinal), number_room_, nodes_);
    }

    /// The options that `render_item` draws the first shown block of `item` with.
    BlockRenderOptions first_options(const ListItem& item, LayoutDirection direction) const {
        BlockRenderOptions options = item_options(item, options_, direction);
        options.index = 0;
        if (one_row(item, direction))
            return options;
        while (options.index < item.children.size() && item.children[options.index].is_invisible())
            ++options.index;
        if (options.index == 0 && sets_out_own_label(item, options_, direction)) {
            options.position.label_nodes = item.label_nodes;
            options.position.label_column = marker_column();
        }
        return options;
    }

    /// `place` is that of the item's first shown block.
    Element render_item(const ListItem& item, size_t ordinal, ItemBlockPlace place) const {
        // The box of the item's blocks, with the room above it. An item of no place in the source is told
        // apart by its place in the list, unless the one who draws it draws its blocks itself and tells them
        // apart, as views of their own do: what they keep from frame to frame, such as the lines of their
        // text, must stay with them when an item before them comes or goes.
        const auto item_box = [&](Div box) {
            box.w_full().min_w(0_px).pt(gap_before(ordinal));
            if (!item.span && !nodes_.item_block)
                box.id({"item", ordinal});
            return box;
        };
        // The marker stands at the side where the item's text starts, and what follows it is indented from
        // there.
        const LayoutDirection direction = nodes_.direction_of(item.children, options_.direction);
        // An item of one paragraph after its marker, as most are, is that row alone: a long list lays out a
        // box less for each.
        if (one_row(item, direction)) {
            BlockRenderOptions options = item_options(item, options_, direction);
            options.index = 0;
            const BlockNode& only = item.children.front();
            Element content = nodes_.item_block ? nodes_.item_block(only, options, place, nodes_, context_)
                                                : render_block(only, options, nodes_, context_);
            return item_box(render_list_item_row(item, ordinal, direction, std::move(content)));
        }
        Div box = item_box(div());
        BlockRenderOptions options = item_options(item, options_, direction);
        for (options.index = 0; options.index < item.children.size(); ++options.index) {
            const BlockNode& child = item.children[options.index];
            if (child.is_invisible())
                continue;
            const bool own_label = options.index == 0 && sets_out_own_label(item, options_, direction);
            if (own_label) {
                options.position.label_nodes = item.label_nodes;
                options.position.label_column = marker_column();
            }
            // A list inside the item is handed over whole, as its other blocks are: one that an edit before
            // it only moved is drawn as it was, not item by item.
            Element content = nodes_.item_block ? nodes_.item_block(child, options, place, nodes_, context_)
                                                : render_block(child, options, nodes_, context_);
            ++place.slot;
            options.position.label_nodes = 0;
            if (own_label)
                box.child(clipped(div().ps(marker_column(), direction), direction).child(std::move(content)));
            else if (child.is<ListBlock>())
                box.child(div().ms(number_room_, direction).child(std::move(content)));
            else if (options.index == 0)
                box.child(render_list_item_row(item, ordinal, direction, std::move(content)));
            else
                box.child(clipped(div().ps(number_room_, direction), direction).child(std::move(content)));
        }
        return box;
    }

    /// The room above the item at `ordinal`, a quarter of the body's size, in whole device pixels: the gaps
    /// above it add up to the nearest pixel of as many quarters. Items of whole lines then start on pixels,
    /// within half a pixel of where quarters would set them, and one added or taken above others moves
    /// them by whole pixels, where what they drew can be shown again as it was.
    float gap_before(size_t ordinal) const {
        if (ordinal == 0)
            return 0;
        const float scale = context_.scale_factor();
        const float quarter = 0.25F * body_ * scale;
        const auto up_to = [&](size_t count) { return std::round(quarter * static_cast<float>(count)); };
        return (up_to(ordinal) - up_to(ordinal - 1)) / scale;
    }
    /// The marker's room, with the gap after it: where the items' text starts.
    float marker_column() const { return number_room_; }
    float marker_gap() const { return text::marker_gap(marker_width_); }
    /// How far a wide marker may stand out before its room: enough for a number of three digits, and within
    /// the margin before a list in the pane or in a theorem's box. A label may be as wide as any text, and
    /// the box's margin is a rem, which larger text does not widen: a label stands out no further than that,
    /// lest it reach under the box's edge, and widens its room beyond.
    float marker_overhang(const ListItem& item) const {
        const float overhang = 0.75F * marker_width_;
        return item.marker_is_label || number_room_ > marker_width_ ? std::min(overhang, label_overhang())
                                                                    : overhang;
    }
    float label_overhang() const { return text::label_overhang(context_); }

    Div clipped(Div box, LayoutDirection direction) const {
        return clipped_column(std::move(box), direction, body_);
    }

    /// Whether the item shows one block, its first, drawn after its marker: neither a list nor a paragraph
    /// that sets out the item's own label. The row of the two is then the whole item.
    bool one_row(const ListItem& item, LayoutDirection direction) const {
        const BlockNode* first = item.children.empty() ? nullptr : &item.children.front();
        return shown_blocks(item) == 1 && !first->is_invisible() && !first->is<ListBlock>() &&
               !sets_out_own_label(item, options_, direction);
    }

    /// The marker's room is as wide for every item, so that the text of each starts in one line, and what
    /// continues it after an inner list under it: a marker wider than its room, as "10.", stands out before
    /// the room, as a typeset list sets it. It stands out no further than the margin that the pane or the
    /// item around the list leaves blank: a marker wider than that, as a long label, widens the room and
    /// pushes the first line's text instead.
    Div render_marker(const ListItem& item, size_t ordinal, LayoutDirection direction) const {
        const TextViewStyle& style = *nodes_.style;
        Div marker = div();
        marker.flex_none()
            .min_w(number_room_)
            .flex_row_dir(direction)
            .justify_end()
            .pe(marker_gap(), direction)
            .text_color(style.muted_color)
            .refine_style(style.list_item)
            .child(div()
                       .flex_none()
                       .ms(-marker_overhang(item), direction)
                       .child(item.marker ? *item.marker : list_item_prefix(list_, ordinal, options_.depth)));
        return marker;
    }

    Div render_list_item_row(const ListItem& item, size_t ordinal, LayoutDirection direction,
                             Element content) const {
        const TextViewStyle& style = *nodes_.style;
        Div row = div().flex_row_dir(direction).items_start().w_full().min_w(0_px);
        if (item.checked)
            row.child(check_box(item, direction, nodes_, context_));
        else if (!options_.in_task)
            row.child(render_marker(item, ordinal, direction));
        row.child(clipped(div().flex_auto().min_w(0_px), direction)
                      .when(item.checked == true, [&](Div& done) { done.text_color(style.muted_color); })
                      .child(std::move(content)));
        return row;
    }

    const ListBlock& list_;
    const BlockRenderOptions& options_;
    const NodeContext& nodes_;
    Context& context_;
    float body_;
    float marker_width_;
    float number_room_;
};

}  // namespace

Element render_list(const ListBlock& list, const BlockRenderOptions& options, const NodeContext& nodes,
                    Context& context) {
    return ListRenderer(list, options, nodes, context).render();
}

Element run_row(const RunRows& rows, float gap, Element block) {
    // As `render_list_item_row` lays it out, the marker's room as wide as it holds the marker.
    constexpr LayoutDirection direction = LayoutDirection::LeftToRight;
    return div()
        .flex_row_dir(direction)
        .items_start()
        .w_full()
        .min_w(0_px)
        .pt(px(gap))
        .child(div().flex_none().min_w(px(rows.room)))
        .child(clipped_column(div().flex_auto().min_w(0_px), direction, rows.body).child(std::move(block)));
}

namespace {

/// Pairs the blocks of two lists' items as `render_list` hands them to `NodeContext::item_block`, while the
/// two draw alike around them.
class ItemPairs {
public:
    ItemPairs(const NodeContext& nodes, Context& context, float body)
        : nodes_(nodes), context_(context), body_(body) {}

    bool add(const ListBlock& before, const ListBlock& now, const BlockRenderOptions& was,
             const BlockRenderOptions& is) {
        if (was != is || before.ordered != now.ordered || before.start != now.start ||
            before.span != now.span || before.children.size() != now.children.size())
            return false;
        const float column = number_room(now, is, nodes_, context_, body_);
        // Most items hold one block.
        pairs_.reserve(pairs_.size() + now.children.size());
        for (std::size_t at = 0; at < now.children.size(); ++at) {
            const ListItem* one = before.children[at].as<ListItem>();
            const ListItem* other = now.children[at].as<ListItem>();
            if (!one || !other) {
                // Not drawn.
                if (one || other)
                    return false;
                continue;
            }
            if (!add(*one, *other, was, column))
                return false;
        }
        return true;
    }

    std::vector<ItemBlockPair> take() && { return std::move(pairs_); }

private:
    bool add(const ListItem& before, const ListItem& now, const BlockRenderOptions& list, float column) {
        if (before.marker != now.marker || before.marker_is_label != now.marker_is_label ||
            before.label_nodes != now.label_nodes || before.spread != now.spread ||
            before.checked != now.checked || before.checkbox_span != now.checkbox_span ||
            before.span != now.span || before.children.size() != now.children.size())
            return false;
        // Items of one stamp hold the same blocks, whose text gives the same direction.
        const bool same_item = now.stamp.value != 0 && now.stamp.value == before.stamp.value;
        const LayoutDirection direction = nodes_.direction_of(now.children, list.direction);
        if (!same_item && nodes_.direction_of(before.children, list.direction) != direction)
            return false;
        // As `ListRenderer::render_item` sets them, block by block.
        BlockRenderOptions options = item_options(now, list, direction);
        for (options.index = 0; options.index < now.children.size(); ++options.index) {
            const BlockNode& one = before.children[options.index];
            const BlockNode& other = now.children[options.index];
            if (one.kind.index() != other.kind.index() || one.is_invisible() != other.is_invisible())
                return false;
            if (other.is_invisible())
                continue;
            if (options.index == 0 && sets_out_own_label(now, list, direction)) {
                options.position.label_nodes = now.label_nodes;
                options.position.label_column = column;
            }
            pairs_.push_back({&one, &other, options, same_item});
            options.position.label_nodes = 0;
        }
        return true;
    }

    const NodeContext& nodes_;
    Context& context_;
    float body_;
    std::vector<ItemBlockPair> pairs_;
};

}  // namespace

std::optional<std::vector<ItemBlockPair>> item_blocks_between(const BlockNode& before, const BlockNode& now,
                                                              const BlockRenderOptions& options,
                                                              const NodeContext& nodes, Context& context) {
    const auto* was = before.as<ListBlock>();
    const auto* is = now.as<ListBlock>();
    if (!was || !is)
        return std::nullopt;
    ItemPairs pairs(nodes, context, body_font_size(nodes, context));
    if (!pairs.add(*was, *is, list_options(before, options, nodes), list_options(now, options, nodes)))
        return std::nullopt;
    return std::move(pairs).take();
}

}  // namespace quorbin::tamsi::base::text
