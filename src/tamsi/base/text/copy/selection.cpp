/*
 * Finds what is selected in a tree of blocks and writes it as plain text, as Markdown or as a span
 * of the source. The selection lives in states shared by the nodes, which `for_each_state` visits
 * to test or to clear them. For paragraphs, `selected_parts` turns these states into a list of
 * nodes and ranges, on which the plain text, the Markdown and the source span are all built.
 * `text_by_kind` goes down through the blocks, and `selected_text` chooses for each top-level
 * block between its source, its whole text and its selected part.
 */
#include "tamsi/base/text/copy/selection.h"

#include "support/overloaded.h"
#include "support/strings.h"
#include "tamsi/base/text/copy/markdown_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>

namespace quorbin::tamsi::base::text {

namespace {

/// The selected bytes of a text node, or a selected object.
struct SelectedPart {
    const InlineNode& node;
    Range range;
};

/// An image has no selection of its own: it counts as selected when the selection runs across it, or up to it
/// at an edge of the paragraph.
std::vector<SelectedPart> selected_parts(const Paragraph& paragraph) {
    std::vector<SelectedPart> parts;
    // Images that the selection has reached from the left. They are taken once it goes on to their
    // right, and dropped if it does not.
    std::vector<const InlineNode*> pending_images;
    // Whether the selection reaches the current place from the left. It starts as true, so that an
    // image at the start of the paragraph can be taken along with the text after it.
    bool continues = true;
    const auto take_images = [&] {
        for (const auto* image : std::exchange(pending_images, {}))
            parts.push_back({*image, {}});
    };
    const auto end_run = [&](std::ranges::subrange<Inlines::iterator> run, const InlineState& state) {
        const Range selection = state.selection.value_or(Range());
        // The selection goes on right behind the waiting images. They are added before the text of
        // this run, which keeps the parts in document order. In "ab", image, "cd" with 1..2 and
        // 0..1 selected, the parts are "b", the image and "c".
        if (!selection.empty() && selection.start == 0)
            take_images();
        size_t offset = 0;
        for (const auto& node : run) {
            // The selection counts bytes from the start of the run, while a part counts from the
            // start of its node. For nodes "abc" and "def" with 2..5 selected, the parts are 2..3
            // and 0..2.
            if (const Range part = selection.clamped_to(Range::sized(offset, node.text.size()));
                !part.empty())
                parts.push_back({node, part - offset});
            offset += node.text.size();
        }
        // A run without text, as between two adjacent images, changes nothing, so neighbouring
        // images are taken or dropped together.
        if (offset > 0) {
            pending_images.clear();
            continues = !selection.empty() && selection.end >= offset;
        }
    };

    const Inlines nodes = paragraph.inlines();
    auto run_start = nodes.begin();
    for (auto node = nodes.begin(); node != nodes.end(); ++node) {
        if (!node->is_object())
            continue;
        const ObjectState* state = paragraph.made_state(static_cast<std::size_t>(node - nodes.begin()));
        // The state of an object also holds the selection of the text run before it. An object
        // whose state was not made has no selection there.
        end_run({std::exchange(run_start, node + 1), node}, state ? state->run : InlineState());
        if (node->image) {
            if (continues)
                pending_images.push_back(&*node);
            continue;
        }
        // Unlike an image, a custom node has a selected flag of its own, which decides both for
        // itself and for the images waiting before it.
        continues = state && state->selected;
        if (continues) {
            take_images();
            parts.push_back({*node, {0, node->text.size()}});
        } else {
            pending_images.clear();
        }
    }
    end_run({run_start, nodes.end()}, *paragraph.state());
    // The paragraph ends here, so waiting images count as selected if anything else is. A
    // paragraph of nothing but images thus yields no parts.
    if (!parts.empty())
        take_images();
    return parts;
}

MarkdownSource selected_markdown(const Paragraph& paragraph) {
    MarkdownSource source;
    for (const auto& [node, range] : selected_parts(paragraph)) {
        if (node.is_object())
            source.push_object(node);
        else
            source.push_text(node, range);
    }
    return source;
}

std::string paragraph_text(const Paragraph& paragraph, TextKind kind) {
    if (kind == TextKind::Whole)
        return paragraph.text();
    if (kind == TextKind::SelectedMarkdown)
        return selected_markdown(paragraph).finish();
    // An image has an empty range here and adds nothing to plain text, while a custom node adds
    // its own text.
    return join(selected_parts(paragraph), "",
                [](const SelectedPart& part) { return slice(part.node.text, part.range); });
}

/// Calls `visit` for the state of each text in and below `root`.
void for_each_state(const BlockNode& root, FunctionRef<void(InlineState&)> visit,
                    FunctionRef<void(bool&)> visit_object, FunctionRef<void(BlockSelection&)> visit_custom) {
    root.walk([&](const BlockNode& block) {
        // The states can be changed through a const block, which is how `clear_selection` works
        // with the same walk as `has_selection`.
        if (const auto* code = block.as<CodeBlock>())
            visit(*code->state());
        if (const auto* custom = block.as<CustomBlock>())
            visit_custom(*custom->selection);
        block.for_each_paragraph([&](const Paragraph& paragraph) {
            visit(*paragraph.state());
            paragraph.for_each_object_state([&](ObjectState& state) {
                visit(state.run);
                visit_object(state.selected);
            });
        });
    });
}

// Text that already ends in a line end gets a second one, which leaves a blank line after
// containers and tables.
std::string as_line(std::string text) {
    return text.empty() ? text : text + '\n';
}

std::string children_text(std::span<const BlockNode> children, TextKind kind) {
    return join(children, "", [&](const BlockNode& child) { return text_by_kind(child, kind); });
}

std::string quoted_source(const std::string& text, std::string_view first_line = "") {
    if (text.empty())
        return text;
    // The body is trimmed first, so that no lone ">" follows the last line. With the first line
    // "[!note]\n", the text "a\n\nb\n" becomes "> [!note]", "> a", ">" and "> b".
    const auto body = std::string(first_line).append(trim_end(text, "\n"));
    return as_line(
        join(lines(body), "\n", [](auto line) { return line.empty() ? ">" : "> " + std::string(line); }));
}

// Writes the items that have something selected, with `prefix` as the indentation of the whole
// list. Nested lists call it again with the prefix widened by the marker.
std::string list_selected_source(const ListBlock& list, const std::string& prefix) {
    std::string source;
    std::uint64_t number = list.start.value_or(1);
    for (const auto& child : list.children) {
        const auto* item = child.as<ListItem>();
        if (!item)
            continue;
        // The number advances for items without a selection as well, so a copied item keeps the
        // one it has in the document: if a list starts at 3 and its second item alone is selected,
        // that gives "4. ". Past the largest 32-bit value the number stays there.
        const auto marker =
            list.ordered ? fmt::format("{}. ", saturating_cast<std::uint32_t>(number++)) : "- ";
        // Further lines must line up with the text after the marker to stay in the item: two
        // spaces for "- ", four for "10. ".
        const auto continuation = prefix + std::string(marker.size(), ' ');
        std::string body;
        // Kept apart from the body, because nested lines already carry their full indentation and
        // would get it twice below.
        std::string nested;
        for (const auto& block : item->children) {
            if (const auto* inner = block.as<ListBlock>())
                nested += list_selected_source(*inner, continuation);
            else
                body += text_by_kind(block, TextKind::SelectedMarkdown);
        }
        const auto lead = prefix + marker + (!item->checked ? "" : *item->checked ? "[x] " : "[ ] ");
        if (!body.empty()) {
            source += lead;
            source += join(lines(trim_end(body, "\n")), "\n" + continuation);
            source += '\n';
        } else if (!nested.empty()) {
            // The item has nothing selected but its nested list has, so the bare marker is written
            // to keep the nesting.
            source.append(trim_end(lead)) += '\n';
        }
        source += nested;
    }
    return source;
}

// `block` must hold a `Table`. One selected cell is written as its text alone; two or more give
// the whole grid, in which unselected cells stay empty and the columns keep their places.
std::string table_selected_source(const BlockNode& block) {
    const auto markdown = [](const Paragraph& cell) { return selected_markdown(cell).finish(); };
    std::vector<std::string> selected;
    block.for_each_paragraph([&](const Paragraph& cell) {
        if (auto text = markdown(cell); !is_blank(text))
            selected.push_back(replace_all(trim(text), "\n", " "));
    });
    return as_line(selected.size() > 1 ? table_markdown(*block.as<Table>(), markdown) : join(selected, ""));
}

std::string table_text(const Table& table, TextKind kind) {
    std::string text;
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) {
            // Whole text keeps empty cells, so their separating spaces remain; a selection leaves
            // them out.
            if (auto content = paragraph_text(cell.content, kind);
                kind == TextKind::Whole || !content.empty())
                cells.push_back(std::move(content));
        }
        if (!cells.empty())
            text += join(cells, " ") + '\n';
    }
    return as_line(std::move(text));
}

std::string code_text(const CodeBlock& block, TextKind kind) {
    const auto code = kind == TextKind::Whole
                          ? block.code().view()
                          : slice(block.code(), block.state()->selection.value_or(Range()));
    if (kind != TextKind::SelectedMarkdown || code.empty())
        return as_line(std::string(code));
    std::string fence = "```";
    // Code that contains the fence would close it early. The fence doubles from 3 to 6 to 12
    // backticks until the code does not contain it.
    while (code.contains(fence))
        fence += fence;
    return fmt::format("{0}{1}\n{2}\n{0}\n", fence, block.lang.value_or("").view(), trim_end(code, "\n"));
}

/// None unless the segments cover all of `range`.
std::optional<Span> source_of(Range range, const SourceSegments& segments) {
    std::optional<Span> found;
    // The end of what is covered so far. The segments must come in the order of their rendered
    // ranges, since one that starts beyond this point is taken as a gap.
    size_t reached = range.start;
    for (const auto& [rendered, source, exact] : segments) {
        if (!rendered.overlaps(range))
            continue;
        if (rendered.start > reached)
            return std::nullopt;
        // An exact segment maps byte for byte: with rendered 5..10 and source 20..25, the range
        // 6..8 gives 21..23. For any other segment the whole source counts, as no single byte can
        // be placed in it.
        const Span part = exact ? range.clamped_to(rendered) - rendered.start + source.start : source;
        found = found.value_or(part).hull(part);
        reached = rendered.end;
    }
    return reached >= range.end ? found : std::nullopt;
}

std::optional<Range> blocks_with_selection(const ParsedDocument& document) {
    std::optional<Range> found;
    for (size_t i = 0; i < document.blocks.size(); ++i) {
        // The first hit sets the start and later ones move the end, so selections in blocks 2 and
        // 5 give 2..6.
        if (has_selection(*document.blocks[i]))
            found = Range{found ? found->start : i, i + 1};
    }
    return found;
}

}  // namespace

bool has_selection(const BlockNode& block) {
    bool found = false;
    // If empty selections did not count, `selected_text` would see a block at the end of the given
    // `blocks` that has one as unselected, and copy it whole.
    for_each_state(
        block, [&](InlineState& state) { found |= state.selection.has_value(); },
        [&](bool& selected) { found |= selected; },
        [&](BlockSelection& selection) { found |= selection != BlockSelection::None; });
    return found;
}

void clear_selection(const BlockNode& block) {
    for_each_state(
        block, [](InlineState& state) { state.selection.reset(); }, [](bool& selected) { selected = false; },
        [](BlockSelection& selection) { selection = BlockSelection::None; });
}

SelectionStyles selection_styles(const BlockNode& root) {
    auto styles = SelectionStyles::None;
    const auto add = [&](bool uniform) {
        // One uniform stretch gives `Uniform`, and whatever is added after it gives `Mixed`. Two
        // selected table cells are therefore mixed even in the same formatting.
        styles =
            uniform && styles == SelectionStyles::None ? SelectionStyles::Uniform : SelectionStyles::Mixed;
    };
    root.walk([&](const BlockNode& block) {
        if (const auto* code = block.as<CodeBlock>(); code && code->state()->selection)
            add(true);
        if (const auto* custom = block.as<CustomBlock>(); custom && custom->is_selected())
            add(false);
        block.for_each_paragraph([&](const Paragraph& paragraph) {
            if (const auto source = selected_markdown(paragraph); !source.empty())
                add(source.is_uniform());
        });
    });
    return styles;
}

std::string text_by_kind(const BlockNode& block, TextKind kind) {
    const bool markdown = kind == TextKind::SelectedMarkdown;
    const auto inner = [&] { return children_text(block.children(), kind); };
    return match(
        block.kind, [&](const Paragraph& paragraph) { return as_line(paragraph_text(paragraph, kind)); },
        [&](const Heading& heading) {
            // The number signs are left out when nothing of the heading is selected, as a bare
            // marker would count as text and be copied.
            const auto text = paragraph_text(heading.content, kind);
            return as_line(markdown && !text.empty() ? std::string(heading.level, '#') + ' ' + text : text);
        },
        [&](const Container&) { return as_line(inner()); },
        [&](const Blockquote&) { return markdown ? quoted_source(inner()) : as_line(inner()); },
        [&](const Surface& surface) {
            return markdown ? quoted_source(inner(), "[!" + surface.name.str() + "]\n") : inner();
        },
        [&](const ListBlock& list) { return markdown ? list_selected_source(list, "") : inner(); },
        [&](const CodeBlock& code) { return code_text(code, kind); },
        [&](const CustomBlock& custom) {
            const auto text = markdown ? custom.node.to_markdown() : custom.node.text.view();
            return as_line(std::string(kind == TextKind::Whole || custom.is_selected() ? text : ""));
        },
        [&](const Table& table) { return markdown ? table_selected_source(block) : table_text(table, kind); },
        [&](const auto&) { return inner(); });
}

std::optional<Span> selected_source_range(const ParsedDocument& document) {
    std::optional<Span> all;
    bool unmapped = false;
    const auto add = [&](std::optional<Span> span) {
        // One part without a known source spoils the whole result, as the span would otherwise
        // silently miss some of what is selected.
        unmapped |= !span;
        // The result is a single span, so source between the parts is included: 4..6 and 10..12
        // give 4..12.
        if (span)
            all = all.value_or(*span).hull(*span);
    };
    const auto add_block = [&](const BlockNode& block) {
        if (const auto* code = block.as<CodeBlock>();
            code && !code->state()->selection.value_or(Range()).empty())
            add(source_of(*code->state()->selection, code->segments));
        if (const auto* custom = block.as<CustomBlock>(); custom && custom->is_selected())
            add(custom->node.span);
        block.for_each_paragraph([&](const Paragraph& paragraph) {
            for (const auto& [node, range] : selected_parts(paragraph))
                add(node.image    ? node.image->span
                    : node.custom ? node.custom->span
                                  : source_of(range, node.segments));
        });
    };
    for (const auto& block : document.blocks)
        block->walk(add_block);
    return unmapped ? std::nullopt : all;
}

std::string selected_text(const ParsedDocument& document, std::optional<Range> blocks, CopyFormat format) {
    const auto marked = blocks_with_selection(document);
    if (!blocks && !marked)
        return {};
    const Range range = (blocks ? *blocks : *marked).clamped_to({0, document.blocks.size()});
    // The size is tested before the block is looked up, because the range may be empty after
    // clamping.
    const bool is_plain = format == CopyFormat::Plain ||
                          (format == CopyFormat::Automatic && range.size() == 1 &&
                           selection_styles(*document.blocks[range.start]) == SelectionStyles::Uniform);
    std::vector<std::string> pieces;
    for (size_t i = range.start; i < range.end; ++i) {
        const BlockNode& block = *document.blocks[i];
        const bool is_end = i == range.start || i + 1 == range.end;
        if (is_plain) {
            // When the caller names the blocks, those strictly inside the range are copied whole,
            // whatever their states hold. Otherwise each block with a selection gives its selected
            // part.
            const bool in_part = (is_end || !blocks) && has_selection(block);
            pieces.push_back(text_by_kind(block, in_part ? TextKind::SelectedPlain : TextKind::Whole));
            continue;
        }
        // An end block with a selection may be selected in part, so its source cannot be sliced
        // whole and its Markdown is written anew.
        const auto span = is_end && has_selection(block) ? std::nullopt : block.span();
        const auto piece = span ? std::string(slice(document.source, *span))
                                : text_by_kind(block, TextKind::SelectedMarkdown);
        // Blocks without text are dropped and line ends trimmed, so that the join leaves exactly
        // one blank line between pieces. Plain pieces bring their own line ends and are joined
        // with nothing.
        if (const auto text = trim_end(piece, "\n"); !text.empty())
            pieces.emplace_back(text);
    }
    return join(pieces, is_plain ? "" : "\n\n");
}

std::string whole_text(const ParsedDocument& document, CopyFormat format) {
    // `Automatic` acts as `Markdown` here and returns the source as it stands.
    if (format != CopyFormat::Plain)
        return document.source.str();
    return join(document.blocks, "",
                [](const SharedBlock& block) { return text_by_kind(*block, TextKind::Whole); });
}

}  // namespace quorbin::tamsi::base::text
