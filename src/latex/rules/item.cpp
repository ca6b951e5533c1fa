#include "latex/rules/item.h"

#include "latex/editing/lines.h"
#include "latex/rules/keys.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <iterator>

namespace quorbin::latex::rules::item {
namespace {

std::string_view marker_text(std::uint8_t kind) {
    return kind == 2 ? "\\item[] " : "\\item ";
}

/// A new item line's text, with the caret between the brackets of a description item.
Edit new_item(std::string text, Range range, std::uint8_t kind) {
    const std::size_t back = kind == 2 ? 2 : 0;
    const std::size_t caret = range.start + text.size() - back;
    return Edit{std::move(text), range, Range::at(caret)};
}

std::optional<std::uint32_t> paragraph_leaf(const projection::Block& block) {
    if (const auto* paragraph = std::get_if<projection::block::Paragraph>(&block.value))
        return paragraph->leaf;
    return std::nullopt;
}

}  // namespace

Marker Marker::of(const projection::Projection& projection, std::size_t chunk, projection::Local marker) {
    // Chunks start at a line's start, so the marker's line up to it is in its chunk.
    const std::string_view text = projection.text(chunk);
    const std::size_t at = std::min<std::size_t>(marker.value(), text.size());
    const std::size_t start = quorbin::line_start(text, at);
    const std::string_view before = text.substr(start, at - start);
    const bool only_blanks = ascii::all_blank(before);
    return {only_blanks ? std::string(before) : std::string(),
            projection.chunks()[chunk].start().value() + start, only_blanks};
}

std::optional<std::uint32_t> last_block_of_item(std::span<const projection::Block> blocks,
                                                std::uint32_t leaf) {
    for (const auto& block : blocks) {
        if (const auto* list = std::get_if<projection::block::List>(&block.value)) {
            for (const auto& item : list->items) {
                if (item.size() >= 2) {
                    const auto first = paragraph_leaf(item.front());
                    const auto last = paragraph_leaf(item.back());
                    if (first && last && *last == leaf)
                        return first;
                }
                if (auto found = last_block_of_item(item, leaf))
                    return found;
            }
            continue;
        }
        const auto* body = std::visit(
            [](const auto& value) -> const std::vector<projection::Block>* {
                if constexpr (requires { value.body; })
                    return &value.body;
                else
                    return nullptr;
            },
            block.value);
        if (body)
            if (auto found = last_block_of_item(*body, leaf))
                return found;
    }
    return std::nullopt;
}

Edit enter(const projection::Projection& projection, std::size_t chunk,
           const projection::leaf_role::Item& item, std::size_t position, std::size_t end, bool is_blank) {
    const Marker marker = Marker::of(projection, chunk, item.start);
    const bool collapsed = position == end;
    bool empty_label = false;
    // A selection that starts in the label takes its part of the label with it: where it starts, and what
    // of the label stays after it.
    std::optional<std::size_t> label_cut;
    std::string label_kept;
    if (item.labelled) {
        // A labelled item shows its label in its brackets, and a new description item leaves the caret
        // between them: the break goes after the label, which it would cut in two, and an item that shows
        // only empty brackets is empty.
        const std::string_view text = projection.text(chunk);
        const std::size_t chunk_start = projection.chunks()[chunk].start().value();
        const std::size_t text_start = chunk_start + item.text.value();
        if (position < text_start) {
            const std::size_t close = chunk_start + text.find_last_not_of(" \t", item.text.value() - 1);
            const std::size_t open = text.find('[', item.start.value());
            if (!collapsed && open != std::string_view::npos && position > chunk_start + open &&
                position < close) {
                label_cut = position;
                if (end < close)
                    label_kept = text.substr(end - chunk_start, close - end);
            }
            position = std::max(position, close + 1);
            end = std::max(end, text_start);
        }
        const std::size_t line_end = editing::line_end(text, item.start.value());
        std::string marker_line;
        std::ranges::remove_copy_if(text.substr(item.start.value(), line_end - item.start.value()),
                                    std::back_inserter(marker_line),
                                    [](char c) { return ascii::is_space(c); });
        empty_label = marker_line == "\\item[]";
    }
    // The caret's line is in the chunks around it.
    const std::size_t caret = std::min(position, projection.size());
    const auto near = projection.excerpt(projection::At{caret});
    const std::size_t line = near.base() + quorbin::line_start(near.text(), caret - near.base());
    // Below an \item[] line the lines hold the item's text: such an item is empty with the caret on its line.
    is_blank = is_blank || (empty_label && line == marker.line_start);
    if (is_blank && item.last != 0 && collapsed && marker.starts_line) {
        if (auto left = keys::leave_environment(
                projection, chunk, item.list, marker.line_start, item.last == 2,
                item.nested ? std::optional<std::string_view>("\\item ") : std::nullopt)) {
            left->selection = Range::at(left->selection.end);
            return *left;
        }
    }
    // At the start of a line of the item's text, the line becomes the new item: a line break written before
    // it would leave a line of blanks behind.
    if (!is_blank && collapsed && line > marker.line_start &&
        ascii::all_blank(near.text().substr(line - near.base(), caret - line)))
        return new_item(std::string(marker_text(item.kind)), {position, end}, item.kind);
    std::string text = "\n";
    text += marker.indent;
    text += marker_text(item.kind);
    if (label_cut)
        return new_item(label_kept + "]" + text, {*label_cut, end}, item.kind);
    return new_item(std::move(text), {position, end}, item.kind);
}

std::optional<Edit> enter_on_empty_end(const projection::Projection& projection, std::size_t caret) {
    const auto owner = projection.owner(projection.stop(projection::At{caret}, true));
    if (!owner)
        return std::nullopt;
    const auto view = projection.view(owner->chunk);
    const auto first = last_block_of_item(view->blocks, owner->leaf);
    if (!first)
        return std::nullopt;
    const projection::Leaf* leaf = view->leaf(*first);
    const auto* item = leaf ? std::get_if<projection::leaf_role::Item>(&leaf->role) : nullptr;
    if (!item)
        return std::nullopt;

    // The item's text ends in the caret's chunk or the one before it, unless blank lines run back past it:
    // then the chunks before are taken in, twice as many each time, until one holds text or the text starts.
    const std::size_t at = std::min(caret, projection.size());
    auto near = projection.excerpt(projection::At{at});
    const auto back_to_text = [&] {
        std::size_t end = line_start(near.text(), at - near.base());
        while (end > 0 && std::string_view(" \t\r\n").contains(near.text()[end - 1]))
            --end;
        return end;
    };
    std::size_t text_end = back_to_text();
    for (std::size_t back = 1; text_end == 0 && near.base() > 0; back *= 2) {
        const std::size_t first = projection.chunk_at(projection::At{near.base() - 1});
        near = projection.excerpt(projection.chunks()[first - std::min(first, back)].start(),
                                  projection::At{at}, 1);
        text_end = back_to_text();
    }
    const std::string_view source = near.text();
    const std::size_t base = near.base();
    const std::size_t line = line_start(source, at - base);
    const auto next = editing::line_after(source, text_end);
    const std::size_t u = base + (next ? std::min(next->start, line) : line);

    const Marker marker = Marker::of(projection, owner->chunk, item->start);
    if (marker.starts_line) {
        if (auto left = keys::leave_environment(projection, owner->chunk, item->list, base + line, false,
                                                item->nested ? std::optional<std::string_view>("\\item ")
                                                             : std::nullopt);
            left && left->range.start == base + line) {
            left->range.start = u;
            left->selection = Range::at(left->selection.end - (base + line - u));
            return left;
        }
    }
    std::string text(marker.indent);
    text += marker_text(item->kind);
    const std::size_t line_end = base + editing::line_end(source, line);
    return new_item(std::move(text), {u, line_end}, item->kind);
}

std::optional<Edit> indent(const projection::Projection& projection, Range selection,
                           editing::ItemMove move) {
    using projection::At;
    const auto around = projection.lists_around(At{selection.start}, At{selection.end});
    const std::size_t base = around.base();
    const auto edit =
        editing::indent_item(around.text(), {selection.start - base, selection.end - base}, move);
    return edit ? std::optional(edit->from(base)) : std::nullopt;
}

}  // namespace quorbin::latex::rules::item

namespace quorbin::latex::rules::keys {

std::optional<Edit> leave_environment(const projection::Projection& projection, std::size_t chunk,
                                      std::uint32_t list, std::size_t line_start, bool only_item,
                                      std::optional<std::string_view> continuation) {
    const auto view = projection.view(chunk);
    if (list >= view->constructs.size() || view->constructs[list].area.kind != projection::Area::Kind::Two)
        return std::nullopt;
    const auto& entry = view->constructs[list];
    const std::size_t chunk_start = projection.chunks()[chunk].start().value();
    // The list is in its chunk, and the line after its end in that chunk or the next: offsets below are in
    // the chunks around them, from `base`.
    const auto near = projection.excerpt(projection::At{std::min(chunk_start, line_start)},
                                         projection::At{chunk_start + entry.area.second.end.value()}, 1);
    const std::size_t base = near.base();
    const std::string_view source = near.text();
    const std::size_t local_start = chunk_start - base;
    const std::size_t g = local_start + entry.area.first.start.value();
    const std::size_t h = local_start + entry.area.second.start.value();
    const std::size_t l = local_start + entry.area.second.end.value();
    if (line_start > near.end())
        return std::nullopt;
    line_start -= base;

    const auto after_line = editing::line_after(source, line_start);
    if (!after_line || after_line->start != h)
        return std::nullopt;
    const auto after_close = editing::line_after(source, l);
    const std::size_t u = after_close ? after_close->start : source.size();
    const std::string_view closing = source.substr(h, u - h);
    const std::string_view indent = closing.substr(0, closing.find_first_not_of(" \t"));

    std::string text;
    std::size_t start = line_start;
    bool removed = false;
    const std::size_t list_start = local_start + entry.start.value();
    if (only_item && trim(source.substr(g, list_start - g)).empty()) {
        start = g;
        removed = true;
    } else {
        text = closing;
        if (!text.ends_with('\n'))
            text += '\n';
    }
    if (continuation) {
        text += indent;
        text += *continuation;
    }
    const std::size_t caret = start + text.size();
    if (u < source.size()) {
        const std::size_t next_end = editing::line_end(source, u);
        const bool has_text = !trim(source.substr(u, next_end - u)).empty();
        if (has_text && !continuation)
            text += "\n\n";
        else if (continuation || !removed)
            text += '\n';
    } else if (continuation) {
        text += '\n';
    }
    return Edit{std::move(text), {start, u}, Range::at(caret)}.from(base);
}

}  // namespace quorbin::latex::rules::keys
