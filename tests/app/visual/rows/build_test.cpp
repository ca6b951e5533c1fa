/*
 * Builds rows from small LaTeX sources and checks what comes out: block nodes, marks, colours,
 * list markers, figures, callouts and atoms. Most tests open a source through the fixture, build
 * the row of one chunk, picked by its opening text or its index, and go down through the row's
 * nodes to the paragraph or atom in question. A row reflects the document, palette and assets as
 * they are when it is built, so a test that changes one of them builds again before it looks.
 * Nodes and atoms are reached by pointers into the row, which therefore stays in a local while
 * they are read.
 */
#include "app/visual/rows/builder.h"
#include "rows_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ranges>

namespace quorbin::application::visual::rows::test {
namespace {

// Ends in a blank line, so the body starts a paragraph of its own and its first words can name its
// chunk.
constexpr std::string_view preamble = "\\documentclass{article}\n\\begin{document}\n\n";

// A body that ends in a newline gets a blank line before `\end{document}`; one without has that
// command on the very next line.
std::string document(std::string_view body) {
    return std::string(preamble) + std::string(body) + "\n\\end{document}\n";
}

// Takes a paragraph as it is, a heading's content, or the first paragraph down a chain of first
// children of containers. The result refers into the node, so the row must outlive it. Anything
// else, an empty container included, fails the test but still returns an empty paragraph, so the
// caller can go on to its own checks.
const text::Paragraph& paragraph_of(const BlockNode& node) {
    // Static because it is returned by reference: a plain local would be gone when the caller
    // reads it.
    static const text::Paragraph none;
    if (const auto* paragraph = node.as<text::Paragraph>())
        return *paragraph;
    if (const auto* heading = node.as<text::Heading>())
        return heading->content;
    if (const auto* group = node.as<text::Container>(); group && !group->children.empty())
        return paragraph_of(group->children.front());
    ADD_FAILURE() << "not a paragraph";
    return none;
}

/// Its first `count` nodes.
text::Paragraph leading(const text::Paragraph& paragraph, std::size_t count) {
    // A copy, so it can be passed to `shown` like any paragraph. `take` stops at the end by
    // itself: a count of 0 gives an empty paragraph, one beyond the last node gives the whole.
    text::Paragraph part;
    for (const auto& node : paragraph.inlines() | std::views::take(count))
        part.push(node);
    return part;
}

TEST_F(RowsTest, HeadingsTakeLevelsFromOneToSixAndParagraphsCarryTheirLeafKeys) {
    open(document("\\part{A}\n\n\\chapter{B}\n\n\\section{C}\n\n\\subparagraph{D}\n\nSome text.\n"));
    // `\part` and `\chapter` share level 1, so a level does not tell which command made the
    // heading; `\subparagraph` gives the deepest, 6.
    const std::pair<std::string_view, int> levels[] = {
        {"\\part", 1}, {"\\chapter", 1}, {"\\section", 2}, {"\\subparagraph", 6}};
    for (const auto& [prefix, level] : levels) {
        const Built row = built(prefix);
        const auto* heading = only(row).as<text::Heading>();
        ASSERT_TRUE(heading) << prefix;
        EXPECT_EQ(heading->level, level) << prefix;
    }
    // The index is kept beside the row because the leaf key is checked against the chunk's id,
    // combined with 0 for the chunk's first leaf.
    const std::size_t index = chunk("Some");
    const Built row = built(index);
    const auto& paragraph = paragraph_of(only(row));
    EXPECT_EQ(shown(paragraph), "Some text.");
    EXPECT_EQ(paragraph.leaf_key(), projection::leaf_key(doc.chunks()[index].id, 0));
    EXPECT_EQ(row.mode, Mode::Plain);
    EXPECT_FALSE(row.uses_assets);
}

TEST_F(RowsTest, SegmentsBecomeMarkedTextAndColouredRanges) {
    open(std::string("\\documentclass{article}\n\\usepackage{xcolor}\n\\begin{document}\n\n") +
         "\\textbf{\\textit{\\texttt{all}}} \\textsc{Abc \xC3\xA9} \\textcolor{yellow}{pale} "
         "\\colorbox{black}{dark} \\textcolor{nosuch}{odd}\n\n\\end{document}\n");
    const Built row = built("\\textbf");
    const auto& paragraph = paragraph_of(only(row));
    // Looks for a node whose whole text is `content`, so it also checks how the text is split:
    // words merged with a neighbour or broken in two are not found. The null it then returns is
    // caught by the assertions before each use.
    const auto node_with = [&](std::string_view content) -> const text::InlineNode* {
        for (const auto& node : paragraph.inlines()) {
            if (node.text == content)
                return &node;
        }
        ADD_FAILURE() << "no node " << content;
        return nullptr;
    };
    const auto* all = node_with("all");
    // Three nested commands make one mark with three flags, not three marks, and its range counts
    // from the start of the node's own text.
    ASSERT_TRUE(all && all->marks.size() == 1);
    EXPECT_TRUE(all->marks[0].mark.bold && all->marks[0].mark.italic && all->marks[0].mark.code);
    EXPECT_EQ(all->marks[0].range, (Range{0, 3}));
    // Called only for the failure it reports when there is no such node. Small capitals are made
    // by upper-casing the ASCII letters; the two bytes of the accented letter stay as they are.
    node_with("ABC \xC3\xA9");

    const auto* dark = node_with("dark");
    ASSERT_TRUE(dark && dark->marks.size() == 1);
    EXPECT_EQ(dark->marks[0].mark.highlight, rgb(0x000000));
    // A colour name that cannot be resolved still leaves a trace: the text gets a faint highlight,
    // and, as checked below, no foreground colour.
    const auto* odd = node_with("odd");
    ASSERT_TRUE(odd && odd->marks.size() == 1);
    EXPECT_EQ(odd->marks[0].mark.highlight, palette.faint.opacity(0.18F));

    // Yellow is as light as a page of dark ink, so it is darkened; text on black is made white.
    ASSERT_EQ(row.foreground.size(), 1U);
    const auto& [key, ranges] = row.foreground[0];
    EXPECT_EQ(key, paragraph.leaf_key());
    const std::string text = shown(paragraph);
    // Foreground ranges count bytes in the whole paragraph's shown text, not in a node as the
    // marks do. In "all ABC é pale dark odd" the word "pale" is the range 11 to 15, since "é"
    // takes two bytes. Only an exact match counts: a range that covers more than the word gives
    // nothing.
    const auto colour_at = [&](std::string_view word) -> std::optional<Hsla> {
        const auto at = text.find(word);
        for (const auto& [range, colour] : ranges) {
            if (range == Range{at, at + word.size()})
                return colour;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(colour_at("pale"));
    // Pure yellow has a lightness of 0.5 in HSL, so 0.3 or less shows that it was darkened and not
    // passed through.
    EXPECT_LE(colour_at("pale")->l, 0.3F);
    EXPECT_EQ(colour_at("dark"), hsla(0, 0, 1, 1));
    EXPECT_FALSE(colour_at("odd"));

    // On a dark page the same yellow already stands out.
    palette.ink = {0.95F, 0.95F, 0.95F, 1};
    // The document is the same and only the ink has changed: the correction is made while the row
    // is built, so a row built under another palette would keep the old colours.
    const Built light = built("\\textbf");
    const auto& [_, on_dark] = light.foreground[0];
    // The ranges also hold the white of the text on black, hence a search for yellow among them
    // instead of a look at a fixed position.
    EXPECT_TRUE(std::ranges::any_of(
        on_dark, [&](const auto& each) { return each.value == Hsla::from_rgba({1, 1, 0, 1}); }));
}

TEST(RowColours, LowContrastIsLightenedOnDarkBackgroundsAndDarkenedOnLightOnes) {
    const Hsla grey = hsla(0, 0, 0.5F, 1);
    // The second argument is the background's luminance. At 0.4 it counts as dark and the grey
    // goes up to a lightness of 0.7; at 0.6 it counts as light and the grey goes down to 0.3; at
    // 0.1 the grey stands out enough and keeps its 0.5.
    EXPECT_EQ(with_contrast(grey, 0.4F).l, 0.7F);
    EXPECT_EQ(with_contrast(grey, 0.6F).l, 0.3F);
    EXPECT_EQ(with_contrast(grey, 0.1F).l, 0.5F);
    // Red and green weigh 0.2126 and 0.7152, which add up to 0.9278. With channels of just 0 and
    // 1, the sum is the same whether or not they are made linear first.
    EXPECT_NEAR(luminance({1, 1, 0, 1}), 0.9278F, 1e-4);
}

// The markup shown about the caret, as the `\emph{` of a construct or the source of a formula open there,
// does not turn a Hebrew paragraph into an English one: it would jump to the other side as the caret comes
// in.
TEST_F(RowsTest, TheMarkupShownAtTheCaretLeavesItsParagraphsDirection) {
    for (const std::string_view body : {"\\emph{שלום} עולם and more.", "$x^2$ שלום עולם and more."}) {
        const std::string text = document(body);
        // Two bytes into the body is inside the construct, after `\e` or `$x`, so its source is
        // shown; at "more" the caret is outside it and the source is hidden.
        for (const std::size_t at : {text.find(body) + 2, text.find("more")}) {
            SCOPED_TRACE(testing::Message() << body << " at " << at);
            open(text, at);
            // The first three bytes, `\em` or `$x^`, are all ASCII, so the cut does not split a
            // Hebrew letter.
            const Built row = built(body.substr(0, 3));
            const auto& paragraph = paragraph_of(only(row));
            // Makes sure that the markup really is shown in the first case and hidden in the
            // second; without this the direction check could pass with no markup in the paragraph
            // at all.
            EXPECT_EQ(shown(paragraph).starts_with(body.substr(0, 3)), at < text.find("more"))
                << shown(paragraph);
            EXPECT_EQ(paragraph.direction(), bidi::Direction::RightToLeft);
        }
    }
}

TEST_F(RowsTest, ListItemsGetMarkersByKindAndDepth) {
    open(document(
        "\\begin{enumerate}\n\\item One\n\\item Two\n\\begin{enumerate}\n\\item In\n\\end{enumerate}\n"
        "\\item[--- x~y] Labelled\n\\item Three\n\nMore.\n\nAnd more.\n\\end{enumerate}\n"));
    const Built row = built("\\begin{enumerate}");
    const auto* list = only(row).as<text::ListBlock>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->ordered);
    std::vector<std::string> markers;
    std::vector<bool> labels;
    for (const auto& item : list->children) {
        // "none" tells an item that has no marker from one whose marker is an empty string.
        markers.push_back(std::string(item.as<text::ListItem>()->marker.value_or("none")));
        labels.push_back(item.as<text::ListItem>()->marker_is_label);
    }
    // An item with its own label does not advance the count: "Three" is the fourth item but gets
    // "3.". In the label, `---` becomes an em dash and `~` a no-break space, as in running text.
    EXPECT_EQ(markers, (std::vector<std::string>{"1.", "2.", "\u2014 x\u00A0y", "3."}));
    // A label may be as wide as any text, which the list draws otherwise than its numbers.
    EXPECT_EQ(labels, (std::vector<bool>{false, false, true, false}));

    // The nested list is lettered; the last item's three paragraphs are one container.
    const auto& second = *list->children[1].as<text::ListItem>();
    // The nested list is the last child of the item that holds it, after the item's own text.
    const auto* inner = second.children.back().as<text::ListBlock>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->children[0].as<text::ListItem>()->marker, SharedString("(a)"));
    const auto& last = *list->children[3].as<text::ListItem>();
    ASSERT_EQ(last.children.size(), 1U);
    const auto* group = last.children[0].as<text::Container>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), 3U);
}

// A label that holds a formula or a command is drawn in its item's line, the formula as a formula, the
// command as what it makes; the marker keeps its room and shows nothing. Words alone stay the marker.
TEST_F(RowsTest, ItemLabelsWithFormulasOrCommandsAreDrawnInTheirLine) {
    for (const std::string_view list : {"itemize", "enumerate"}) {
        SCOPED_TRACE(list);
        // Doubled braces are literal ones to fmt, and `{0}` puts the same environment name at both
        // ends. The labels are the same for both kinds of list, and so are the expected results.
        open(document(
            fmt::format("\\begin{{{0}}}\n\\item[$\\bullet$] third item\n\\item[\\textbf{{(a)}}] next\n"
                        "\\item[$\\mathrm{{(i)}}$] then\n\\item[(ii)] last\n\\end{{{0}}}\n",
                        list)));
        const Built row = built(fmt::format("\\begin{{{}}}", list));
        const auto* items = only(row).as<text::ListBlock>();
        ASSERT_TRUE(items);
        std::vector<std::string> markers;
        std::vector<std::string> lines;
        std::vector<std::string> labels;
        for (const auto& child : items->children) {
            const auto& item = *child.as<text::ListItem>();
            markers.push_back(std::string(item.marker.value_or("none")));
            lines.push_back(shown(paragraph_of(item.children.front())));
            // `label_nodes` counts inline nodes, not bytes, so the label is cut out of the line by
            // nodes. An item whose label stayed in its marker, such as "(ii)", gives an empty
            // string here.
            labels.push_back(shown(leading(paragraph_of(item.children.front()), item.label_nodes)));
        }
        EXPECT_EQ(markers, (std::vector<std::string>{"", "", "", "(ii)"}));
        // U+FFFC is the character that stands in shown text for an atom, here the formula. The
        // bold "(a)" is ordinary text and appears as itself.
        EXPECT_EQ(lines, (std::vector<std::string>{"\uFFFC third item", "(a) next", "\uFFFC then", "last"}));
        // The label's nodes lead the line, to stand in the marker's column.
        EXPECT_EQ(labels, (std::vector<std::string>{"\uFFFC", "(a)", "\uFFFC", ""}));
    }
}

// With the caret in it, a label shows as it is written, all of it still the label; an item's later paragraphs
// have none.
TEST_F(RowsTest, AnItemsOwnLabelIsItsLeadingNodesWithTheCaretInItToo) {
    const std::string text =
        "\\begin{itemize}\n\\item[\\textbf{(a)}] one\n\n two\n\\item plain\n\\end{itemize}\n";
    // One byte past the opening parenthesis is within the label's `\textbf` group, so the caret
    // opens the label and nothing else in the list.
    open(document(text), document(text).find("(a)") + 1);
    const Built row = built("\\begin{itemize}");
    const auto* items = only(row).as<text::ListBlock>();
    ASSERT_TRUE(items);
    const auto& first = *items->children.front().as<text::ListItem>();
    const text::Paragraph& opening = paragraph_of(first.children.front());
    EXPECT_EQ(shown(leading(opening, first.label_nodes)), "[\\textbf{(a)}]") << shown(opening);
    // What follows the label's nodes begins with the space between label and text, so the space
    // belongs to the line and not to the label.
    EXPECT_EQ(shown(opening).substr(shown(leading(opening, first.label_nodes)).size()), " one");
    EXPECT_EQ(items->children.back().as<text::ListItem>()->label_nodes, 0u);
}

TEST_F(RowsTest, DeepListsCountInRomanAndCapitalLetters) {
    open(document(
        "\\begin{itemize}\n\\item a\n\\begin{itemize}\n\\item b\n\\begin{itemize}\n\\item c\n"
        "\\begin{itemize}\n\\item d\n\\end{itemize}\n\\end{itemize}\n\\end{itemize}\n\\end{itemize}\n\n"
        "\\begin{enumerate}\n\\item a\n\\begin{enumerate}\n\\item b\n\\begin{enumerate}\n\\item c\n"
        "\\item c\n\\item c\n\\item c\n\\begin{enumerate}\n\\item d\n\\item d\n\\end{enumerate}\n"
        "\\end{enumerate}\n\\end{enumerate}\n\\end{enumerate}\n"));
    std::vector<std::string> markers;
    // Gathers markers in the order of the walk, an item before those nested in it. So the
    // third-level list gives "i." to "iv." first, and "A." and "B." follow, since the innermost
    // list sits in its fourth item.
    const std::function<void(const BlockNode&)> collect = [&](const BlockNode& node) {
        node.walk([&](const BlockNode& each) {
            if (const auto* item = each.as<text::ListItem>())
                markers.push_back(std::string(item->marker.value_or("none")));
        });
    };
    collect(only(built("\\begin{itemize}")));
    collect(only(built("\\begin{enumerate}")));
    EXPECT_EQ(markers, (std::vector<std::string>{"\u2022", "\u2013", "\u2217", "\u00B7", "1.", "(a)", "i.",
                                                 "ii.", "iii.", "iv.", "A.", "B."}));
}

TEST_F(RowsTest, DescriptionItemsAreIndentedContainersWithoutMarkers) {
    open(document("\\begin{description}\n\\item[Term] Only its line\n\\item[Other] First\n\nSecond\n"
                  "\\end{description}\n"));
    const Built row = built("\\begin{description}");
    const auto* list = only(row).as<text::Container>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->indent);
    ASSERT_EQ(list->children.size(), 2U);
    // The term and the words after it share one line, so an item with a single paragraph has a
    // single child. A further paragraph, as in the second item, is a second child, wrapped in an
    // indented container of its own.
    EXPECT_EQ(list->children[0].as<text::Container>()->children.size(), 1U);
    const auto& second = *list->children[1].as<text::Container>();
    ASSERT_EQ(second.children.size(), 2U);
    EXPECT_TRUE(second.children[1].as<text::Container>()->indent);
}

TEST_F(RowsTest, FloatsBecomeFiguresThatAreEditableOnlyWhenTheyHoldImages) {
    open(document(
        "\\begin{figure}\n\\centering\n\\includegraphics[width=.5\\linewidth]{plot}\n"
        "\\caption{A plot.}\n\\label{fig:plot}\n\\end{figure}\n\n"
        "\\begin{table}\n\\begin{tabular}{lc}\na & b \\\\\n\\multicolumn{2}{c}{wide} \\\\\n"
        "\\end{tabular}\n\\caption{Numbers.}\n\\end{table}\n\n"
        "\\begin{figure}\n\\begin{subfigure}{0.45\\linewidth}\n\\includegraphics{a}\n\\end{subfigure}\n"
        "\\begin{subfigure}{0.45\\linewidth}\n\\includegraphics[width=0.5\\linewidth]{b}\n"
        "\\end{subfigure}\n\\caption{Two.}\n\\end{figure}\n"));
    // The longer opening tells this figure from the third float, which also starts with
    // `\begin{figure}` but goes on with a subfigure.
    const Built plot = built("\\begin{figure}\n\\centering");
    ASSERT_EQ(plot.items.size(), 1U);
    const auto* figure = std::get_if<item::Figure>(&plot.items[0]);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->editable);
    EXPECT_STREQ(figure->label, "Figure");
    EXPECT_TRUE(plot.uses_assets);
    std::vector<FigurePartKind> kinds;
    kinds.reserve(figure->items.size());
    // A figure's line is either one part or a row of panels. `std::get` throws on the latter, so
    // this loop also proves that a plain figure has no panels.
    for (const auto& line : figure->items)
        kinds.push_back(std::get<FigurePart>(line).kind);
    // The parts follow the source: the image, the caption, then the `\label`. `\centering` adds
    // none.
    EXPECT_EQ(kinds, (std::vector{FigurePartKind::Picture, FigurePartKind::Caption, FigurePartKind::Other}));
    const auto& picture = std::get<FigurePart>(figure->items[0]).node;
    const text::Paragraph* inner = nullptr;
    // The guard keeps the first paragraph the walk meets, whatever comes after it.
    picture.walk([&](const BlockNode& each) {
        if (!inner)
            inner = each.as<text::Paragraph>();
    });
    ASSERT_TRUE(inner);
    const auto found = atoms(*inner);
    ASSERT_EQ(found.size(), 1U);
    const auto& image = std::get<atom::Figure>(*found[0]);
    EXPECT_EQ(image.width, 0.5F);
    EXPECT_EQ(image.preview.name, "plot");

    const Built numbers = built("\\begin{table}");
    const auto& table_figure = std::get<item::Figure>(numbers.items[0]);
    EXPECT_STREQ(table_figure.label, "Table");
    EXPECT_FALSE(table_figure.editable);
    EXPECT_TRUE(numbers.has_table);
    const text::Table* table = nullptr;
    for (const auto& line : table_figure.items) {
        if (const auto* part = std::get_if<FigurePart>(&line); part && part->kind == FigurePartKind::Table)
            part->node.walk([&](const BlockNode& each) { table = table ? table : each.as<text::Table>(); });
    }
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 2U);
    // A cell's own alignment is empty unless the cell sets one, and then the column's counts. So
    // "a" has none and is left by the `l` of `{lc}`, while `\multicolumn{2}{c}` spans both columns
    // and carries its own centring.
    EXPECT_EQ(table->rows[0][0].colspan, 1U);
    EXPECT_EQ(table->rows[1][0].colspan, 2U);
    // The merged cell is centred by its own column, over the first column's left.
    EXPECT_EQ(table->rows[0][0].align, std::nullopt);
    EXPECT_EQ(table->rows[1][0].align, text::ColumnAlign::Center);
    EXPECT_EQ(table->aligns, (std::vector{text::ColumnAlign::Left, text::ColumnAlign::Center}));

    const Built two = built("\\begin{figure}\n\\begin{subfigure}");
    const auto& panels = std::get<item::Figure>(two.items[0]);
    EXPECT_FALSE(panels.editable);
    // Subfigures that follow one another share one line as a row of panels, so two panels and a
    // caption make two items, not three.
    ASSERT_EQ(panels.items.size(), 2U);
    const auto& row = std::get<std::vector<Panel>>(panels.items[0]);
    ASSERT_EQ(row.size(), 2U);
    EXPECT_EQ(row[0].width, 0.45F);
    EXPECT_EQ(std::get<FigurePart>(panels.items[1]).kind, FigurePartKind::Caption);
    // Within a panel an image's width is a share of the panel's.
    std::vector<std::optional<float>> widths;
    for (const auto& panel : row) {
        for (const auto& part : panel.parts) {
            part.node.walk([&](const BlockNode& each) {
                if (const auto* paragraph = each.as<text::Paragraph>()) {
                    for (const Atom* atom : atoms(*paragraph))
                        widths.push_back(std::get<atom::Figure>(*atom).width);
                }
            });
        }
    }
    ASSERT_EQ(widths.size(), 2U);
    // An image without options fills its panel and gets the panel's share of the line, 0.45. The
    // one at half the width gets 0.5 × 0.45 = 0.225.
    EXPECT_FLOAT_EQ(*widths[0], 0.45F);
    EXPECT_FLOAT_EQ(*widths[1], 0.225F);
}

TEST_F(RowsTest, ADisplayShownAsLatexHasItsLivePreviewUnderItsSource) {
    const std::string text = document("Before.\n\n\\begin{equation}\nE = mc^2\n\\end{equation}\n\nAfter.\n");
    open(text);
    const std::size_t index = chunk("\\begin{equation}");
    EXPECT_EQ(built(index).items.size(), 1U);

    // Marking the chunk raw is followed by a sync with the caret in the formula, and the row is
    // built only after both. The text stays the same, so `index` still names the same chunk.
    doc.set_raw_chunk(doc.chunks()[index].id);
    const auto at = text.find("E = mc");
    doc.sync(version, [&] { return source; }, latex::projection::At{at}, latex::projection::At{at}, false);
    const Built raw = built(index);
    EXPECT_EQ(raw.mode, Mode::Raw);
    // The source comes first as a code block, the preview second. The preview is a custom block
    // known by its name, with the formula in its data.
    ASSERT_EQ(raw.items.size(), 2U);
    EXPECT_TRUE(only(raw, 0).is<text::CodeBlock>());
    const auto* preview = only(raw, 1).as<text::CustomBlock>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->node.name, preview_kind);
    ASSERT_TRUE(preview->node.data<LiveMath>());
    EXPECT_TRUE(raw.uses_assets);
}

TEST_F(RowsTest, ChipsCarryTheirNumbers) {
    // A comment in a list names no key.
    open(document(
        "See \\cite{alpha, *} and \\cite{alpha, beta} and \\cite{#1} and \\cite{alpha, % beta\n alpha} and "
        "\\ref{eq:one}.\n"));
    // Builds the row anew at each call, so the numbers before and after a change of the assets can
    // be compared. A chip without a number is kept as an empty entry, so positions match the order
    // of the commands.
    const auto cited = [&] {
        std::vector<std::optional<std::string>> numbers;
        for (const Atom* atom : atoms(paragraph_of(only(built("See"))))) {
            const auto& chip = std::get<atom::Chip>(*atom);
            numbers.push_back(chip.number ? std::optional(chip.number->text) : std::nullopt);
        }
        return numbers;
    };
    // Until the set of known keys is there, no key is called unknown: all five chips are without a
    // number.
    EXPECT_EQ(cited(), (std::vector<std::optional<std::string>>(5)));
    assets.update([](Assets& self) {
        self.set_cite_keys(std::make_shared<const std::set<std::string>>(std::set<std::string>{"alpha"}));
    });
    const auto numbers = cited();
    // With only "alpha" known, the second chip gets "?" because of "beta". The `*` and `#1` are
    // not looked up as keys, the "beta" after the percent sign is part of a comment, and the
    // `\ref` does not depend on the citation keys.
    EXPECT_EQ(numbers, (std::vector<std::optional<std::string>>{std::nullopt, "?", std::nullopt, std::nullopt,
                                                                std::nullopt}));
    EXPECT_TRUE(built("See").uses_assets);
}

TEST_F(RowsTest, PanelsAndTitleAtomsSayWhatTheyStandFor) {
    std::string text = "\\documentclass{article}\n";
    // With the `\documentclass` line before these ten and the `\begin{document}` line after them,
    // the folded head counts 1 + 10 + 1 = 12 lines.
    for (int i = 0; i < 10; ++i)
        text += "% line\n";
    text += "\\begin{document}\n\n\\maketitle\n\nText.\n\\end{document}\n";
    open(text);
    const Built head = built(0);
    EXPECT_EQ(head.mode, Mode::FoldedPreamble);
    const text::Paragraph* marker = nullptr;
    only(head).walk([&](const BlockNode& each) { marker = marker ? marker : each.as<text::Paragraph>(); });
    ASSERT_TRUE(marker);
    const auto found = atoms(*marker);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(std::get<atom::Text>(*found[0]).text, "Preamble, 12 lines");

    const Built title = built("\\maketitle");
    ASSERT_TRUE(std::holds_alternative<item::TitleBlock>(title.items[0]));
    const text::Paragraph* inner = nullptr;
    only(title).walk([&](const BlockNode& each) { inner = inner ? inner : each.as<text::Paragraph>(); });
    ASSERT_TRUE(inner);
    // No title is set anywhere in this document, so the atom shows the command itself in its
    // place.
    EXPECT_EQ(std::get<atom::Title>(*atoms(*inner)[0]).title, "\\maketitle");
    EXPECT_TRUE(title.uses_assets);

    // The find bar's marking of the title travels with the atom.
    assets.update([](Assets& self) {
        TitleHits hits;
        hits.query = "make";
        self.set_title_hits(hits);
    });
    const Built marked = built("\\maketitle");
    // Without this reset the lambda below would keep the paragraph of the earlier row, and the
    // check would read the atom built before the hits were set.
    inner = nullptr;
    only(marked).walk([&](const BlockNode& each) { inner = inner ? inner : each.as<text::Paragraph>(); });
    EXPECT_EQ(std::get<atom::Title>(*atoms(*inner)[0]).hits.query, "make");
}

TEST_F(RowsTest, ATitleSetInTheBodyBeforeMaketitleIsTheOneItShows) {
    // As a thesis' main file often has it: the preamble comes from files it inputs, and the title is set
    // just before it is made.
    const auto title_of = [&](const std::string& text) {
        // Opens the text, builds the first chunk that holds `\maketitle` and returns the title and
        // authors of its title atom.
        open(text);
        std::optional<Built> title;
        // Searches within the chunks instead of by their opening text, because `\title` and
        // `\author` may stand before `\maketitle` in the same chunk.
        for (std::size_t i = 0; i < doc.chunks().size() && !title; ++i)
            if (doc.chunks()[i].span.text(doc.source()).contains("\\maketitle"))
                title = built(i);
        const atom::Title* found = nullptr;
        for (std::size_t item = 0; title && item < title->items.size(); ++item)
            if (std::holds_alternative<item::TitleBlock>(title->items[item]))
                only(*title, item).walk([&](const BlockNode& each) {
                    if (const auto* paragraph = each.as<text::Paragraph>(); paragraph && !found)
                        for (const Atom* atom : atoms(*paragraph))
                            found = found ? found : std::get_if<atom::Title>(atom);
                });
        // A plain expectation, since googletest's ASSERT macros can only be used in functions that
        // return void. The empty pair returned after a failure then fails the caller's comparison
        // too.
        EXPECT_TRUE(found) << text;
        return found ? std::pair(found->title, found->authors)
                     : std::pair<std::string, std::vector<std::string>>();
    };
    using Authors = std::vector<std::string>;
    // This head sets no title itself, so in the cases built on it a title can only come from the
    // body.
    const std::string head = "\\documentclass{report}\n\\input{macros}\n";
    // Title and authors are settled apart from each other: further down, "Final" from the body
    // replaces the preamble's "Draft", while "Ann", set only in the preamble, stays.
    EXPECT_EQ(title_of(head + "\\begin{document}\n\\title{Operators, Flows and Estimates}\n"
                              "\\author{A. Candidate}\n\\maketitle\n\\tableofcontents\n\n"
                              "Text.\n\\end{document}\n"),
              std::pair(std::string("Operators, Flows and Estimates"), Authors{"A. Candidate"}));
    // In a paragraph of its own before the title's, and with the preamble's title set again.
    EXPECT_EQ(title_of("\\documentclass{article}\n\\title{Draft}\n\\author{Ann}\n\\begin{document}\n"
                       "\\title{Final}\n\n\\maketitle\n\nText.\n\\end{document}\n"),
              std::pair(std::string("Final"), Authors{"Ann"}));
    // What comes after the title is made is not its title.
    EXPECT_EQ(title_of(head + "\\begin{document}\n\\maketitle\n\n\\title{Later}\n\\end{document}\n"),
              std::pair(std::string("\\maketitle"), Authors{}));
    // A short title, authors parted by \and, a title put out in a comment, CR LF.
    EXPECT_EQ(title_of("\\documentclass{report}\r\n\\begin{document}\r\n% \\title{Old}\r\n"
                       "\\title[Short]{Long Title} % set here\r\n\\author{Ann \\and Bob}\r\n\\maketitle\r\n"
                       "\r\nText.\r\n\\end{document}\r\n"),
              std::pair(std::string("Long Title"), Authors{"Ann", "Bob"}));
    // The last of two in one paragraph.
    EXPECT_EQ(
        title_of(
            head +
            "\\begin{document}\n\\title{Draft}\\author{Ann}\\title{Final}\n\\maketitle\n\\end{document}\n"),
        std::pair(std::string("Final"), Authors{"Ann"}));
}

TEST(IncludeGraphics, OptionsAndPathAreReadFromTheCommand) {
    // The star is accepted and blanks around the path are dropped. A bracket that is never closed
    // does not count as options: all that follows the command's name, bracket included, is read as
    // the path. A command without braces gives its options and an empty path.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"\\includegraphics*[width=.5\\linewidth]{ fig.png }", "width=.5\\linewidth", "fig.png"},
        {"\\includegraphics{plot}", "", "plot"},
        {"\\includegraphics[width=2cm{plot}", "", "[width=2cm{plot}"},
        {"\\includegraphics[scale=2]", "scale=2", ""},
    };
    for (const auto& [source, options, path] : cases) {
        const auto [read_options, read_path] = parse_includegraphics(source);
        EXPECT_EQ(read_options, options) << source;
        EXPECT_EQ(read_path, path) << source;
    }
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test

namespace quorbin::application::visual::rows::test {
namespace {

// The text starts right after the opening parenthesis, so `\documentclass` is its first character.
// The order of the statements matters to the test that uses it: the theorem with the note "Zorn"
// comes before the one in the list, which makes them 1 and 2.
constexpr std::string_view paper = R"(\documentclass{article}
\usepackage{amsmath,amsthm,graphicx}
\newtheorem{theorem}{Theorem}
\title{A Paper}
\author{Ada \and Bob}
\begin{document}

\maketitle

\section{Introduction}

Text with $x^2$ inline and a reference \ref{eq:a}.

\begin{theorem}[Zorn] Every chain has an upper bound.

\begin{itemize}
\item Nested \begin{align}a\end{align}
\end{itemize}
\end{theorem}

\begin{proof}
Obvious.
\end{proof}

\begin{equation}
E = mc^2 \label{eq:a}
\end{equation}

\begin{itemize}
\item One
\begin{theorem}
Inside.
\end{theorem}
\end{itemize}

\ce{SO4^2-}

\end{document}
)";

TEST_F(RowsTest, ASectionSignStandsBeforeItsReference) {
    open(document("See \\S\\ref{sec:x} and \\S 2 of the notes.\n"));
    const Built row = built("See");
    const auto* paragraph = std::get<item::Block>(row.items.at(0)).node.as<text::Paragraph>();
    ASSERT_TRUE(paragraph);
    // As in TeX, the space after the command's name ends it and is not printed.
    EXPECT_EQ(shown(*paragraph), "See \u00A7\xEF\xBF\xBC and \u00A72 of the notes.");
}

TEST_F(RowsTest, ACalloutKnowsWhereItsTitleShowsItsNote) {
    // The find bar's hits in a note are marked in the title, at the bytes that show the note's source.
    open(document("\\begin{theorem}[Kähler]\nA.\n\\end{theorem}\n\n\\begin{proof}[ Of Kähler's ]\nB.\n"
                  "\\end{proof}\n\n\\begin{theorem}\nC.\n\\end{theorem}\n"));
    // The openings go far enough to tell the two theorems apart, one by its bracket and the other
    // by its first word. The blanks inside the proof's brackets are not part of the expected note.
    const struct {
        std::string_view chunk, note;
    } cases[] = {
        {"\\begin{theorem}[", "Kähler"}, {"\\begin{proof}", "Of Kähler's"}, {"\\begin{theorem}\nC", ""}};
    for (const auto& one : cases) {
        const Built row = built(one.chunk);
        const auto* callout = std::get_if<item::Callout>(&row.items.at(0));
        ASSERT_TRUE(callout) << one.chunk;
        if (one.note.empty()) {
            EXPECT_FALSE(callout->note) << callout->title;
            continue;
        }
        ASSERT_TRUE(callout->note) << callout->title;
        const auto& chunk_text = doc.chunks()[chunk(one.chunk)].span.text(doc.source());
        // Two places are checked: the note's range in the chunk's source and its offset in the
        // title, both in bytes. In a title such as "Theorem 1 (Zorn)." the note starts at byte 11.
        EXPECT_EQ(projection::local_slice(chunk_text, callout->note->source), one.note);
        EXPECT_EQ(callout->title.substr(callout->note->at, one.note.size()), one.note) << callout->title;
    }
}

// A statement in a list item or a quotation is titled and numbered as it would be on its own.
TEST_F(RowsTest, StatementsInAListOrAQuotationKeepTheirTitles) {
    open("\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n"
         "\\newtheorem{lemma}{Lemma}\n\\begin{document}\n\n"
         "\\begin{itemize}\n  \\item Before.\n    \\begin{lemma}\n    X\n    \\end{lemma}\n  \\item After.\n"
         "\\end{itemize}\n\n"
         "\\begin{quote}\n\\begin{theorem}[Title] Words here\nY\n\\end{theorem}\n\\end{quote}\n\n"
         "\\begin{theorem}\nZ\n\\end{theorem}\n\n\\end{document}\n");
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < doc.chunks().size(); ++i) {
        // Goes through all chunks in document order, since numbers are given in that order. A
        // statement at the top level is a callout item with its title; one inside a list or
        // quotation appears as a title block among the nodes, so both places are searched.
        for (const RenderItem& item : built(i).items) {
            if (const auto* callout = std::get_if<item::Callout>(&item))
                titles.push_back(callout->title);
            if (const auto* block = std::get_if<item::Block>(&item)) {
                block->node.walk([&](const BlockNode& each) {
                    const auto* custom = each.as<text::CustomBlock>();
                    if (custom && custom->node.name == callout_title_kind)
                        titles.push_back(std::string(custom->node.text));
                });
            }
        }
    }
    // Each `\newtheorem` here has its own counter: the lemma does not use up a theorem number, and
    // the theorem in the quotation is counted before the one after it.
    EXPECT_EQ(titles, (std::vector<std::string>{"Lemma 1.", "Theorem 1 (Title).", "Theorem 2."}));
}

TEST_F(RowsTest, APaperBuildsEveryRowWithItsCalloutsFormulasAndTitle) {
    open(std::string(paper));
    // Covers the chunks that no check below looks at: whatever a chunk holds, its row must have at
    // least one item.
    for (std::size_t i = 0; i < doc.chunks().size(); ++i)
        EXPECT_FALSE(built(i).items.empty()) << doc.chunks()[i].span.text(doc.source());

    const Built theorem = built("\\begin{theorem}[Zorn]");
    const auto* callout = std::get_if<item::Callout>(&theorem.items[0]);
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->title, "Theorem 1 (Zorn).");
    EXPECT_EQ(callout->kind, projection::CalloutKind::Theorem);
    ASSERT_TRUE(callout->header);
    // Words on the same line as `\begin{theorem}[Zorn]` become the callout's header, a paragraph
    // apart from its title.
    EXPECT_EQ(shown(*callout->header->as<text::Paragraph>()), "Every chain has an upper bound.");

    const Built proof = built("\\begin{proof}");
    EXPECT_EQ(std::get<item::Callout>(proof.items[0]).kind, projection::CalloutKind::Proof);

    // A display alone in its chunk is one math atom, asked for as that chunk's.
    const Built equation = built("\\begin{equation}");
    const text::Paragraph* inner = nullptr;
    only(equation).walk([&](const BlockNode& each) { inner = inner ? inner : each.as<text::Paragraph>(); });
    ASSERT_TRUE(inner);
    const auto& math = std::get<atom::Math>(*atoms(*inner)[0]);
    EXPECT_TRUE(math.display);
    EXPECT_FLOAT_EQ(math.depth, 16 * 0.35F);
    EXPECT_TRUE(equation.uses_assets);

    // Below the top level a callout keeps its paragraphs under a line of its title, numbered in its turn.
    const Built list = built("\\begin{itemize}\n\\item One");
    // The checks below run only if the walk comes upon the nested theorem, so the flag is what
    // makes the test fail when it does not.
    bool nested = false;
    only(list).walk([&](const BlockNode& each) {
        const auto* container = each.as<text::Container>();
        if (!container || container->children.size() != 2)
            return;
        const auto* title = container->children[0].as<text::CustomBlock>();
        const auto* paragraph = container->children[1].as<text::Paragraph>();
        if (!title || !paragraph || shown(*paragraph) != "Inside.")
            return;
        nested = true;
        EXPECT_EQ(title->node.name, callout_title_kind);
        ASSERT_TRUE(title->node.data<CalloutTitle>());
        EXPECT_EQ(title->node.data<CalloutTitle>()->text, "Theorem 2.");
    });
    EXPECT_TRUE(nested);

    const Built title = built("\\maketitle");
    // Keeps the last paragraph, not the first: `inner` still points into the equation's row, and a
    // lambda that keeps what is already set would never replace it. Were no paragraph found,
    // `std::get` below would throw on the equation's atom.
    only(title).walk([&](const BlockNode& each) {
        inner = each.as<text::Paragraph>() ? each.as<text::Paragraph>() : inner;
    });
    const auto& block = std::get<atom::Title>(*atoms(*inner)[0]);
    EXPECT_EQ(block.title, "A Paper");
    EXPECT_EQ(block.authors, (std::vector<std::string>{"Ada", "Bob"}));

    const Built chem = built("\\ce");
    only(chem).walk([&](const BlockNode& each) {
        inner = each.as<text::Paragraph>() ? each.as<text::Paragraph>() : inner;
    });
    EXPECT_EQ(std::get<atom::Chemistry>(*atoms(*inner)[0]).text, "SO₄²⁻");
}

TEST_F(RowsTest, AProofsBlocksGoOnItsParagraphUntilABlankLineThatACommentLineDoesNotHide) {
    const std::string display = "\\begin{equation*} u = v \\end{equation*}";
    // One flag for each block of the proof, true if the block goes on the paragraph before it. The
    // first is always false here, as nothing precedes it. With a blank line only after the
    // display, the flags are false, true, false: the display goes on "Holds", while "Ends." starts
    // anew.
    const std::pair<std::string, std::vector<bool>> cases[] = {
        {"Holds\n" + display + "\nEnds.", {false, true, true}},
        {"Holds " + display + " Ends.", {false, true, true}},
        {"Holds\n\n" + display + "\n\nEnds.", {false, false, false}},
        {"Holds\n" + display + "\n\nEnds.", {false, true, false}},
        // A comment at a line's end does not end the paragraph, nor does a line holding only a comment.
        {"Holds % see below\n" + display + " % done\nEnds.", {false, true, true}},
        {"Holds\n% see below\n" + display + "\n%\nEnds.", {false, true, true}},
        // A blank line does, with comment lines after it, which stand as a block of their own, or before it.
        {"Holds\n\n% see below\n" + display + "\n\n% done\nEnds.", {false, false, false, false}},
        {"Holds\n% see below\n\n" + display + "\n%\n  \n%\nEnds.", {false, false, false, false}},
    };
    for (const auto& [body, expected] : cases) {
        for (const std::string_view eol : {"\n", "\r\n"}) {
            std::string text = document("\\begin{proof}\n" + body + "\n\\end{proof}");
            // Turns each line end into CR LF. After the insertion the newline stands at `at + 1`,
            // so the search goes on from `at + 2`; from one byte earlier it would find the same
            // newline again and never finish. For plain line ends the condition fails at once and
            // the text stays as it is.
            for (std::size_t at = text.find('\n'); eol == "\r\n" && at != std::string::npos;
                 at = text.find('\n', at + 2))
                text.insert(at, "\r");
            open(text);
            const Built proof = built("\\begin{proof}");
            // A row without items gives null and so fails the assertion below, instead of reading
            // an element that is not there.
            const auto* callout = proof.items.empty() ? nullptr : std::get_if<item::Callout>(&proof.items[0]);
            ASSERT_TRUE(callout) << body;
            EXPECT_EQ(callout->runs_on, expected) << body << (eol == "\n" ? "" : " in CR LF");
        }
    }
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
