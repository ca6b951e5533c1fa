#include "app/visual/rows/build.h"

#include "app/visual/rows/builder.h"
#include "support/overloaded.h"

#include <algorithm>
#include <span>

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;
using projection::Block;
using projection::ConstructRole;

namespace {

/// The stamp of the next block converted, counted over every row.
std::uint64_t last_stamp = 0;

std::uint64_t next_stamp() {
    return ++last_stamp;
}

bool is_source(const Block& block) {
    return std::holds_alternative<projection::block::Source>(block.value);
}

template <typename T>
bool holds(const Block& block) {
    return std::holds_alternative<T>(block.value);
}

text::Container container(text::Blocks children, bool indent = false,
                          std::optional<TextAlign> align = std::nullopt) {
    return text::Container{std::move(children), indent, align, std::nullopt};
}

text::ColumnAlign column_align(projection::table::Align align) {
    switch (align) {
    case projection::table::Align::Left: return text::ColumnAlign::Left;
    case projection::table::Align::Center: return text::ColumnAlign::Center;
    case projection::table::Align::Right: return text::ColumnAlign::Right;
    }
    return text::ColumnAlign::None;
}

}  // namespace

Builder::Builder(const projection::Projection& projection, std::size_t chunk, Assets& assets,
                 const Palette& palette, const Built* before)
    : projection_(projection),
      chunk_(projection.chunks()[chunk]),
      index_(chunk),
      view_(projection.view(chunk)),
      text_(chunk_.span.text(projection.source())),
      assets_(assets),
      palette_(palette),
      numbers_(assets.numbers),
      before_(before) {
    const auto& theorem_numbers = projection.theorem_numbers(numbers_ ? &*numbers_ : nullptr);
    if (chunk < theorem_numbers.size())
        environment_numbers_ = theorem_numbers[chunk];
}

Built Builder::build() && {
    const auto& blocks = view_->blocks;
    const bool starts_with_source = !blocks.empty() && is_source(blocks.front());
    if (chunk_.span.kind == projection::ChunkKind::Preamble && index_ == 0)
        built_.mode = starts_with_source ? Mode::PreambleSource : Mode::FoldedPreamble;
    else
        built_.mode = view_->raw ? Mode::Raw : Mode::Plain;
    const bool preview = starts_with_source && view_->sole && view_->sole->is_display();

    built_.items.reserve(blocks.size() + 1);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        built_.items.push_back(item(blocks[i]));
        if (i == 0 && preview) {
            const std::string source =
                diagram_source(projection::Local{}, slice_to(text_, chunk_.span.content_len.value()));
            built_.items.push_back(item::Block{live_preview(source)});
        }
    }
    return std::move(built_);
}

BlockNode Builder::live_preview(std::string_view source) {
    built_.uses_assets = true;
    LiveMath live = assets_.live_math(chunk_.id, source, ink());
    return text::CustomBlock{text::MarkdownNode(preview_kind, std::move(live))};
}

RenderItem Builder::item(const Block& block) {
    return std::visit(
        Overloaded{
            [&](const projection::block::Title&) -> RenderItem {
                return item::TitleBlock{this->block(block)};
            },
            [&](const projection::block::Source& source) -> RenderItem {
                return item::Block{code(source.leaf)};
            },
            [&](const projection::block::Callout& callout) -> RenderItem { return this->callout(callout); },
            [&](const projection::block::Float& group) -> RenderItem {
                ++built_.converted;
                return figure(group);
            },
            [&](const auto&) -> RenderItem {
                ++built_.converted;
                return item::Block{this->block(block)};
            },
        },
        block.value);
}

item::Callout Builder::callout(const projection::block::Callout& callout) {
    item::Callout result;
    if (callout.header)
        result.header = BlockNode(paragraph(*callout.header));
    std::optional<std::string_view> number;
    for (const auto& numbered : environment_numbers_) {
        if (numbered.at == callout.at) {
            number = numbered.text;
            result.stale = numbered.stale;
            break;
        }
    }
    result.title = projection::callout_title(callout.kind, callout.title, callout.note, number);
    result.kind = callout.kind;

    // The blocks of the chunk's own callout, the first at the top level, that the view took from the one
    // before stand where they stood in the last build's callout.
    const item::Callout* before = nullptr;
    if (std::exchange(own_callout_, false) && before_ && !view_->taken.empty()) {
        for (const RenderItem& each : before_->items) {
            if (const auto* found = std::get_if<item::Callout>(&each)) {
                if (found->body.size() == found->stamps.size())
                    before = found;
                break;
            }
        }
    }
    const auto& body = callout.body;
    result.body.reserve(body.size());
    result.stamps.reserve(body.size());
    auto taken = view_->taken.begin();
    for (std::size_t j = 0; j < body.size();) {
        while (before && taken != view_->taken.end() && taken->first_block + taken->blocks <= j)
            ++taken;
        if (before && taken != view_->taken.end() && taken->first_block == j &&
            j + taken->blocks <= std::min(body.size(), before->body.size())) {
            take(*before, result, *taken);
            j += taken->blocks;
            continue;
        }
        result.body.push_back(block(body[j]));
        result.stamps.push_back(next_stamp());
        ++built_.converted;
        ++j;
    }
    return result;
}

void Builder::take(const item::Callout& from, item::Callout& to, const projection::TakenBlocks& taken) {
    const auto first = static_cast<std::ptrdiff_t>(taken.first_block);
    const auto end = first + static_cast<std::ptrdiff_t>(taken.blocks);
    to.body.insert(to.body.end(), from.body.begin() + first, from.body.begin() + end);
    to.stamps.insert(to.stamps.end(), from.stamps.begin() + first, from.stamps.begin() + end);
    took_ = true;
    const auto ours = [&](std::uint32_t leaf) {
        return leaf >= taken.first_leaf && leaf - taken.first_leaf < taken.leaves;
    };
    for (const auto& [key, colours] : before_->foreground) {
        if (ours(projection::leaf_of(key)))
            built_.foreground.emplace_back(key, colours);
    }
    // Its cells are drawn as a table, as the conversion would have noted.
    const auto leaves =
        std::span(view_->leaves)
            .subspan(std::min<std::size_t>(taken.first_leaf, view_->leaves.size()),
                     std::min<std::size_t>(
                         taken.leaves, view_->leaves.size() -
                                           std::min<std::size_t>(taken.first_leaf, view_->leaves.size())));
    if (std::ranges::any_of(leaves, [](const projection::Leaf& leaf) {
            return std::holds_alternative<projection::leaf_role::Cell>(leaf.role);
        }))
        built_.has_table = true;
}

BlockNode Builder::block(const Block& block) {
    return std::visit(
        Overloaded{
            [&](const projection::block::Heading& heading) -> BlockNode {
                return text::Heading{paragraph(heading.leaf), std::clamp<int>(heading.level, 1, 6),
                                     std::nullopt};
            },
            [&](const projection::block::Paragraph& each) -> BlockNode { return paragraph(each.leaf); },
            [&](const projection::block::Caption& each) -> BlockNode { return paragraph(each.leaf); },
            [&](const projection::block::List& each) -> BlockNode { return list(each); },
            [&](const projection::block::Quote& quote) -> BlockNode {
                text::Blockquote result;
                for (const Block& child : quote.body)
                    result.children.push_back(this->block(child));
                return result;
            },
            [&](const projection::block::Callout& callout) -> BlockNode {
                // Below the top level a callout shows without its title line.
                text::Blocks children;
                if (callout.header)
                    children.push_back(paragraph(*callout.header));
                for (const Block& child : callout.body)
                    children.push_back(this->block(child));
                return container(std::move(children));
            },
            [&](const projection::block::Float& group) -> BlockNode {
                text::Blocks children;
                for (const Block& child : group.body)
                    children.push_back(this->block(child));
                return container(std::move(children));
            },
            [&](const projection::block::Subfloat& group) -> BlockNode {
                text::Blocks children;
                for (const Block& child : group.body)
                    children.push_back(this->block(child));
                return container(std::move(children));
            },
            [&](const projection::block::Table& each) -> BlockNode { return table(each); },
            [&](const projection::block::Picture& each) -> BlockNode {
                return container({paragraph(each.leaf)}, false, TextAlign::Center);
            },
            [&](const projection::block::Title& each) -> BlockNode {
                return container({paragraph(each.leaf)}, false, TextAlign::Center);
            },
            [&](const projection::block::Source& each) -> BlockNode { return source_block(each.leaf); },
            [&](const projection::block::Unsupported& each) -> BlockNode {
                return container({text::CustomBlock{text::MarkdownNode(banner_kind, each.reason.message())},
                                  code(each.leaf)});
            },
        },
        block.value);
}

BlockNode Builder::source_block(std::uint32_t leaf) {
    text::CodeBlock block = code(leaf);
    const projection::Leaf* shown = view_->leaf(leaf);
    if (!shown)
        return block;
    // A display or diagram that starts in the source gets its live preview below it.
    for (const projection::Occurrence& occurrence : view_->constructs) {
        if (!occurrence.construct || !occurrence.construct->is_display())
            continue;
        if (occurrence.start < shown->source.start || occurrence.start >= shown->source.end)
            continue;
        const std::string_view source = projection::local_slice(text_, {occurrence.start, occurrence.end});
        return container({std::move(block), live_preview(diagram_source(occurrence.start, source))});
    }
    return block;
}

BlockNode Builder::list(const projection::block::List& list) {
    if (list.kind == 2) {
        text::Blocks items;
        for (const auto& entry : list.items) {
            text::Blocks parts;
            if (!entry.empty())
                parts.push_back(block(entry.front()));
            if (entry.size() > 1) {
                text::Blocks rest;
                for (std::size_t i = 1; i < entry.size(); ++i)
                    rest.push_back(block(entry[i]));
                parts.push_back(container(std::move(rest), true));
            }
            items.push_back(container(std::move(parts)));
        }
        return container(std::move(items), true);
    }
    text::ListBlock result;
    result.ordered = list.kind == 1;
    std::uint32_t counter = 0;
    for (const auto& entry : list.items) {
        text::ListItem item;
        if (auto marker = item_marker(entry, counter))
            item.marker = SharedString(*marker);
        for (std::size_t i = 0; i < entry.size();) {
            std::size_t run = i;
            while (run < entry.size() && holds<projection::block::Paragraph>(entry[run]))
                ++run;
            if (run - i >= 2) {
                text::Blocks paragraphs;
                for (; i < run; ++i)
                    paragraphs.push_back(block(entry[i]));
                item.children.push_back(container(std::move(paragraphs)));
            } else {
                item.children.push_back(block(entry[i]));
                ++i;
            }
        }
        result.children.push_back(std::move(item));
    }
    return result;
}

BlockNode Builder::table(const projection::block::Table& table) {
    built_.has_table = true;
    text::Table result;
    for (const auto& row : table.rows) {
        text::TableRow cells;
        for (std::uint32_t leaf : row) {
            text::TableCell cell{paragraph(leaf), 1, std::nullopt};
            // A `\multicolumn` brings a column of its own: its span and its alignment.
            const projection::Leaf* shown = view_->leaf(leaf);
            const auto* role = shown ? std::get_if<projection::leaf_role::Cell>(&shown->role) : nullptr;
            if (role && role->table < view_->tables.size()) {
                const auto& grid = view_->tables[role->table].table;
                if (role->row < grid.rows.size() && role->cell < grid.rows[role->row].cells.size()) {
                    if (const auto& merged = grid.rows[role->row].cells[role->cell].multicolumn) {
                        cell.colspan = merged->span;
                        cell.align = column_align(merged->column.align);
                    }
                }
            }
            cells.push_back(std::move(cell));
        }
        result.rows.push_back(std::move(cells));
    }
    for (const auto align : table.columns)
        result.aligns.push_back(column_align(align));
    return result;
}

item::Figure Builder::figure(const projection::block::Float& group) {
    item::Figure result;
    const bool has_table = std::ranges::any_of(group.body, holds<projection::block::Table>);
    result.label = has_table ? "Table" : "Figure";
    bool editable = !has_table;
    for (const Block& block : group.body) {
        if (holds<projection::block::Subfloat>(block)) {
            editable = false;
        } else if (const auto* picture = std::get_if<projection::block::Picture>(&block.value)) {
            const projection::Leaf* leaf = view_->leaf(picture->leaf);
            const bool image =
                leaf && std::ranges::any_of(leaf->segments, [&](const projection::Segment& segment) {
                    const auto* atom = segment.atom();
                    return atom && atom->construct < view_->constructs.size() &&
                           view_->constructs[atom->construct].construct->role == ConstructRole::Image;
                });
            editable = editable && image;
        }
    }
    result.editable = editable;

    for (const Block& block : group.body) {
        const auto* sub = std::get_if<projection::block::Subfloat>(&block.value);
        if (!sub) {
            result.items.push_back(figure_part(block));
            continue;
        }
        Panel panel;
        if (sub->width)
            panel.width = static_cast<float>(*sub->width) / 1000;
        const auto outer = std::exchange(panel_width_, panel.width);
        for (const Block& each : sub->body)
            panel.parts.push_back(figure_part(each));
        panel_width_ = outer;
        if (sub->command) {
            std::ranges::stable_partition(
                panel.parts, [](const FigurePart& part) { return part.kind != FigurePartKind::Caption; });
        }
        auto* row = result.items.empty() ? nullptr : std::get_if<std::vector<Panel>>(&result.items.back());
        if (row && !sub->row_break)
            row->push_back(std::move(panel));
        else
            result.items.push_back(std::vector<Panel>{std::move(panel)});
    }
    return result;
}

FigurePart Builder::figure_part(const Block& block) {
    if (const auto* caption = std::get_if<projection::block::Caption>(&block.value))
        return {FigurePartKind::Caption, container({paragraph(caption->leaf)}, false, TextAlign::Center)};
    FigurePartKind kind = FigurePartKind::Other;
    if (holds<projection::block::Picture>(block))
        kind = FigurePartKind::Picture;
    else if (holds<projection::block::Table>(block))
        kind = FigurePartKind::Table;
    return {kind, this->block(block)};
}

Built build(const projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, const Built* before) {
    // A typesetting run rebuilds only the rows that wait for one of its formulas: on a book, each key in a
    // display formula ended a run that built every formula row on screen again.
    std::vector<std::uint64_t> waiting;
    assets.waiting = &waiting;
    Builder builder(projection, chunk, assets, palette, before);
    Built built = std::move(builder).build();
    assets.waiting = nullptr;
    built.waiting = std::move(waiting);
    if (before && builder.took()) {
        // What the taken blocks read of the pictures is not known block by block: the row goes on waiting
        // for all that the last build waited for, and is stale when they change.
        for (const std::uint64_t each : before->waiting) {
            if (std::ranges::find(built.waiting, each) == built.waiting.end())
                built.waiting.push_back(each);
        }
        built.uses_assets = built.uses_assets || before->uses_assets;
        built.shows_title = built.shows_title || before->shows_title;
    }
    return built;
}

}  // namespace quorbin::application::visual::rows
