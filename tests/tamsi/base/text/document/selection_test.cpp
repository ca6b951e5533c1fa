/*
 * Checks copying of selected text as Markdown and as plain text, and the way from a selection back
 * to its source range. No view is involved: with_selection parses a source and writes the
 * selection into the states that the document's paragraphs and code blocks hand out, and the copy
 * functions then read it from there. Those states are reached through pointers, so even a const
 * document can be selected in and cleared. The paragraph test covers the states themselves, which
 * must stay the same for an object from one request to the next.
 */
#include "tamsi/base/text/copy/selection.h"
#include "tamsi/base/text/markdown/import.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorbin::tamsi::base::text {
namespace {

/// Selects the shown text from the first `from` to the end of the next `to`, as painting would.
ParsedDocument with_selection(std::string_view source, std::string_view from, std::string_view to) {
    const auto document = markdown::parse(source);
    std::vector<std::pair<InlineState*, Range>> runs;
    std::string shown;
    const auto end_run = [&](InlineState& state) {
        // A run starts where the last one ended, so the runs cover the shown text without gaps and
        // in document order.
        runs.emplace_back(&state, Range{runs.empty() ? 0 : runs.back().second.end, shown.size()});
    };
    for (const auto& top : document.blocks) {
        top->walk([&](const BlockNode& block) {
            if (const auto* code = block.as<CodeBlock>()) {
                shown += code->code();
                end_run(*code->state());
            }
            block.for_each_paragraph([&](const Paragraph& paragraph) {
                for (std::size_t at = 0; at < paragraph.inlines().size(); ++at) {
                    const auto& node = paragraph.inlines()[at];
                    // The text before an object belongs to that object's run state, and what
                    // follows the last object to the paragraph's own state. The run must end
                    // before the node's text is added, or it would count with the wrong state.
                    if (node.is_object())
                        end_run(*paragraph.run_state(at));
                    shown += node.text;
                }
                end_run(*paragraph.state());
            });
        });
    }
    // Both words must occur in the shown text, "to" not before "from". Adding its size puts the
    // end just past the second word.
    const Range selection{shown.find(from), shown.find(to, shown.find(from)) + to.size()};
    for (const auto& [state, range] : runs) {
        // A state counts from the start of its own run: with runs 0-2 and 2-4, a selection of 1-3
        // becomes 1-2 in the first and 0-1 in the second.
        if (const Range part = selection.clamped_to(range); !part.empty())
            state->selection = part - range.start;
    }
    return document;
}

// Each object keeps one state, whatever order the frames ask for them in, and an object pushed after the
// first was asked for gets its own.
TEST(ParagraphStates, OneForEachObjectInAnyOrder) {
    // Text and images alternate, so the objects are the nodes with odd numbers from 1 to 11.
    Paragraph paragraph;
    for (int n = 0; n < 6; ++n) {
        paragraph.push_str("ab");
        paragraph.push_image(ImageNode{.url = SharedString("p.png")});
    }
    const std::vector<std::vector<std::size_t>> orders = {
        {1, 1, 3, 3, 5, 7, 9, 11}, {11, 9, 7, 5, 3, 1}, {5, 1, 9, 3, 3, 11, 7, 1}, {3, 5, 3, 5, 1, 11, 9, 7}};
    std::map<std::size_t, std::pair<InlineState*, bool*>> first;
    for (const auto& order : orders) {
        for (const std::size_t node : order) {
            const std::pair handles{paragraph.run_state(node).get(), paragraph.selected(node).get()};
            // emplace leaves an entry that is already there alone, so the comparison is with the
            // handles given at the first request.
            const auto [kept, made] = first.emplace(node, handles);
            EXPECT_EQ(kept->second, handles) << "node " << node;
        }
        // Reached once, after the first order has asked for all six objects; the image pushed here
        // is node 12 and makes seven entries.
        if (first.size() == 6) {
            paragraph.push_image(ImageNode{.url = SharedString("later.png")});
            const std::pair later{paragraph.run_state(12).get(), paragraph.selected(12).get()};
            first.emplace(12, later);
            EXPECT_EQ(paragraph.run_state(12).get(), later.first);
        }
    }
    std::set<InlineState*> runs;
    std::set<bool*> selected;
    for (const auto& [node, handles] : first) {
        runs.insert(handles.first);
        selected.insert(handles.second);
        EXPECT_EQ(paragraph.made_state(node) ? &paragraph.made_state(node)->run : nullptr, handles.first);
    }
    // Sets drop equal pointers, so equal sizes mean that no two objects share a state.
    EXPECT_EQ(runs.size(), first.size());
    EXPECT_EQ(selected.size(), first.size());
}

TEST(CopiedText, AsMarkdownAndPlain) {
    // A cut keeps the markup around it: "cd" stays bold, and a list starts at 4 when its item 3 is
    // not selected. A selection inside one table cell gives the bare text with its bar unescaped,
    // while one across two cells gives a table with an empty header.
    const struct {
        std::string_view source, from, to, markdown, plain;
    } cases[] = {
        {"a **bcd** e", "c", "e", "**cd** e", "cd e\n"},
        {"## ab\n\n* x\n\n```c\nde\n```", "b", "d", "## b\n\n* x\n\n```c\nd\n```", "b\nx\nd\n"},
        {"ab![i](u)cd![j](v)e", "b", "c", "b![i](u)c", "bc\n"},
        {"3. a\n4. [x] b\\\n   c\n   - d", "b", "d", "4. [x] b\n   c\n   - d", "b\nc\nd\n"},
        {"> a\\\n> b", "a", "b", "> a\n> b", "a\nb\n\n"},
        {"a|b\n-|-:\nc\\|x|d", "c", "x", "c|x", "c|x\n\n"},
        {"a|b\n-|-:\nc\\|x|d", "c", "d", "|  |  |\n| :-- | --: |\n| c\\|x | d |", "c|x d\n\n"},
    };
    for (const auto& test : cases) {
        const auto document = with_selection(test.source, test.from, test.to);
        // Both formats are read from one document, so copying must leave the selection in place.
        EXPECT_EQ(selected_text(document, {}, CopyFormat::Markdown), test.markdown);
        EXPECT_EQ(selected_text(document, {}, CopyFormat::Plain), test.plain);
    }
}

TEST(CopiedText, AutomaticFormatIsPlainOnlyForUniformText) {
    // The whole selection is bold here, so plain text loses no contrast; the next one mixes plain
    // and bold and comes out as Markdown.
    EXPECT_EQ(selected_text(with_selection("a **bc**", "b", "c"), {}, CopyFormat::Automatic), "bc\n");
    EXPECT_EQ(selected_text(with_selection("a **bc**", "a", "b"), {}, CopyFormat::Automatic), "a **b**");
}

TEST(CopiedText, SourceRangeCoversWholeEscapesAndImages) {
    const std::string_view source = "x *a&amp;b* ![i](u) c\n\n```\nde\n```\n\n<p>f</p>";
    EXPECT_EQ(slice(source, *selected_source_range(with_selection(source, "&", "d"))),
              "&amp;b* ![i](u) c\n\n```\nd");
    // The selection ends in text from an HTML block, and then the whole range is nullopt instead
    // of being cut short.
    const auto into_html = with_selection(source, "e", "f");
    EXPECT_EQ(selected_source_range(into_html), std::nullopt);
    for (const auto& block : into_html.blocks)
        clear_selection(*block);
    EXPECT_EQ(selected_text(into_html, {}, CopyFormat::Plain), "");
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
