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

/// The last `\\item` at or before `before`, not a longer command's name such as `\\itemsep`.
std::size_t item_marker_before(std::string_view text, std::size_t before) {
    constexpr std::string_view marker = "\\item";
    for (std::size_t found = text.rfind(marker, before); found != std::string_view::npos;
         found = found == 0 ? std::string_view::npos : text.rfind(marker, found - 1)) {
        const std::size_t after = found + marker.size();
        if (after >= text.size() || !ascii::is_alpha(text[after]))
            return found;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t past_item_marker(std::string_view text, std::size_t at) {
    at += std::string_view{"\\item"}.size();
    if (at < text.size() && text[at] == '<')
        if (const std::size_t close = text.find_first_of(">{}\r\n", at + 1);
            close != std::string_view::npos && text[close] == '>')
            return close + 1;
    return at;
}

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

/// Joining two list items, `start..end` being the source between their texts. Where Enter started the second
/// item inside a line, it wrote a line break, the indentation and `\item ` into the white space there, and
/// the join gives that white space back; where that would run two words together, as between items written
/// on lines of their own, only the marker goes.
std::optional<Edit> join_items(std::string_view source, std::size_t start, std::size_t end) {
    const auto horizontal = [](char c) { return c == ' ' || c == '\t'; };
    const std::string_view between = source.substr(start, end - start);
    std::size_t at = 0;
    while (at < between.size() && horizontal(between[at]))
        ++at;
    const std::string_view lead = between.substr(0, at);
    if (between.substr(at).starts_with("\r\n"))
        at += 2;
    else if (between.substr(at).starts_with('\n'))
        ++at;
    else
        return std::nullopt;
    while (at < between.size() && horizontal(between[at]))
        ++at;
    constexpr std::string_view marker = "\\item";
    if (!between.substr(at).starts_with(marker))
        return std::nullopt;
    const std::size_t marker_start = at;
    at = past_item_marker(between, at);
    std::string_view tail = between.substr(at);
    if (tail.empty() || !std::ranges::all_of(tail, horizontal))
        return std::nullopt;
    tail.remove_prefix(1);
    std::string joined = std::string(lead) + std::string(tail);
    const bool word_before = start > 0 && !ascii::is_whitespace(source[start - 1]);
    const bool word_after =
        end < source.size() && !ascii::is_whitespace(source[end]) && !keys::closes_word(source, end);
    if (joined.empty() && word_before && word_after)
        joined = std::string(between.substr(0, marker_start)) + std::string(tail);
    return Edit{std::move(joined), {start, end}, Range::at(start)};
}

/// Backspace at the start of a list's first item, which takes the list out: read in the chunks of the lists
/// around the caret and one on each side, since the rewrite reads the lines on each side of the list.
std::optional<Edit> leave_list(const projection::Projection& projection, std::size_t caret) {
    const auto around = projection.lists_around(projection::At{caret}, projection::At{caret}, 1);
    const std::size_t base = around.base();
    const auto left = editing::leave_list(around.text(), caret - base);
    return left ? std::optional(left->from(base)) : std::nullopt;
}

/// The caret steps back from such an item's text into the environment above, and the two items stay apart:
/// the join leaves the text on its own line after the environment's end, the inverse of the Enter that leaves
/// an inner list with a new item of the outer one.
std::optional<Edit> joining_after_environment(const projection::Projection& projection, std::size_t caret) {
    const auto around = projection.lists_around(projection::At{caret}, projection::At{caret}, 1);
    const std::string_view text = around.text();
    const std::size_t base = around.base();
    if (caret <= base || caret - base > text.size())
        return std::nullopt;
    const std::size_t at = caret - base;
    const std::size_t own = item_marker_before(text, at - 1);
    if (own == std::string_view::npos)
        return std::nullopt;
    // The caret at the start of the item's text, a labelled item's label being its own.
    const std::size_t marker_end = past_item_marker(text, own);
    if (marker_end > at || !ascii::all_blank(text.substr(marker_end, at - marker_end)))
        return std::nullopt;
    // The marker starts its line, and the line above ends an environment.
    const std::size_t line = quorbin::line_start(text, own);
    if (line == 0 || !ascii::all_blank(text.substr(line, own - line)))
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t\r\n", line - 1);
    if (last == std::string_view::npos || text[last] != '}')
        return std::nullopt;
    constexpr std::string_view end_of = "\\end{";
    const std::size_t end = text.rfind(end_of, last);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = text.substr(end + end_of.size(), last - end - end_of.size());
    if (name.empty() || name.find_first_of("{}\\ \t\r\n") != std::string_view::npos)
        return std::nullopt;
    return Edit{"", {base + own, caret}, Range::at(base + own)};
}

std::optional<Edit> into_term(const projection::Projection& projection,
                              const projection::leaf_role::Item& item, std::size_t caret) {
    if (item.kind != 2)
        return std::nullopt;
    const auto around = projection.lists_around(projection::At{caret}, projection::At{caret}, 1);
    const std::string_view text = around.text();
    const std::size_t base = around.base();
    if (caret <= base || caret - base > text.size())
        return std::nullopt;
    const std::size_t at = caret - base;
    const std::size_t close = text.find_last_not_of(" \t", at - 1);
    if (close == std::string_view::npos || close + 1 == at || text[close] != ']')
        return std::nullopt;
    // The bracket closes the label that follows the caret's own marker, on its line.
    const std::size_t own = item_marker_before(text, close);
    if (own == std::string_view::npos)
        return std::nullopt;
    const std::size_t label = past_item_marker(text, own);
    if (label >= close || text[label] != '[' ||
        text.substr(label, close - label).find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    // An empty term shows nothing: Backspace there joins the item above.
    if (close == label + 1)
        return std::nullopt;
    return Edit::select(Range::at(base + close));
}

/// Backspace in an empty label, as Enter at the end of a label, or over its end, leaves it: the item joins
/// the one above, the inverse of that Enter. Its marker and brackets go, and its text goes on the item above:
/// into that item's label where nothing follows the label, else after its text. A list that opens or closes
/// between the two items, or a comment there, leaves the items as they are.
/// So does Backspace at the start of the text of a description's item whose empty term shows nothing.
std::optional<Edit> joining_empty_label(const projection::Projection& projection,
                                        const projection::leaf_role::Item& item, std::size_t caret) {
    const auto around = projection.lists_around(projection::At{caret}, projection::At{caret}, 1);
    const std::string_view text = around.text();
    const std::size_t base = around.base();
    if (caret <= base || caret - base >= text.size())
        return std::nullopt;
    std::size_t at = caret - base;
    if (text[at - 1] != '[' || text[at] != ']') {
        std::size_t back = at;
        while (back > 0 && (text[back - 1] == ' ' || text[back - 1] == '\t'))
            --back;
        if (item.kind != 2 || back < 2 || text.substr(back - 2, 2) != "[]")
            return std::nullopt;
        at = back - 1;
    }
    const auto marker_before = [&](std::size_t before) { return item_marker_before(text, before); };
    const std::size_t own = marker_before(at - 1);
    if (own == std::string_view::npos || own == 0 || past_item_marker(text, own) != at - 1)
        return std::nullopt;
    const std::size_t previous = marker_before(own - 1);
    if (previous == std::string_view::npos)
        return std::nullopt;
    const std::string_view between = text.substr(previous, own - previous);
    if (between.contains("\\begin") || between.contains("\\end") || between.contains('%'))
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t\r\n", own - 1);
    if (last == std::string_view::npos || last < previous)
        return std::nullopt;
    // The label of the item above, where it has one and nothing stands after it.
    std::size_t close = std::string_view::npos;
    if (const std::size_t open = past_item_marker(text, previous); open < text.size() && text[open] == '[') {
        int depth = 0;
        for (std::size_t i = open + 1; i < own; ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}') {
                --depth;
            } else if (text[i] == ']' && depth == 0) {
                close = i;
                break;
            }
        }
    }
    if (close == last)
        return Edit{"", {base + last, base + at}, Range::at(base + last)};
    // Blanks left alone on the line after the brackets go with them.
    std::size_t end = at + 1;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    if (end < text.size() && text[end] != '\r' && text[end] != '\n')
        end = at + 1;
    const bool word_after = end < text.size() && !ascii::is_whitespace(text[end]);
    std::string joined = word_after ? " " : "";
    return Edit{std::move(joined), {base + last + 1, base + end}, Range::at(base + last + 1)};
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
