#include "platform/element/canvas.h"
#include "platform/paint/image.h"
#include "support/strings.h"
#include "tamsi/base/text/inline/leaf_geometry.h"
#include "tamsi/base/text/markdown/import.h"
#include "tamsi/base/text/render/ahead.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/highlights.h"
#include "tamsi/base/text/render/list_marker.h"
#include "tamsi/base/text/render/paragraph.h"
#include "tamsi/base/text/render/table_columns.h"
#include "tamsi/base/text/render/table_row.h"
#include "ui_testing/ui_test.h"

#include <array>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace quorbin::tamsi::base::text {
namespace {

using testing::ElementsAre;

class BlockRendering : public test::UiTest {
protected:
    /// Each top-level block gets its index as its id.
    void show_markdown(std::string_view source, Size size = default_window_size) {
        document = markdown::parse(source);
        show(
            [this](Context& context) {
                Div column = div().text_size(16_px).line_height(20_px);
                for (size_t i = 0; i < document.blocks.size(); ++i)
                    column.child(div().id(i).child(render_root_block(document, i, nodes, context)));
                return column;
            },
            size);
    }

    void restyle(FunctionRef<void(TextViewStyle&)> change) {
        auto style = *nodes.style;
        change(style);
        nodes.style = std::make_shared<TextViewStyle>(std::move(style));
    }

    /// A cell that holds an object `width` wide.
    TableCell cell(float width, size_t colspan = 1) {
        Paragraph content;
        content.push_image({.width = px(width), .height = 10_px});
        return {std::move(content), colspan};
    }

    std::vector<TableColumn> columns_of(const Table& table, float scale_factor = 1) {
        std::vector<TableColumn> columns;
        nodes.image_resolver = [](const SharedString&) {
            return Image::from_rgba(1, 1, std::vector<std::uint8_t>(4));
        };
        show([&](Context& context) {
            columns = measure_table_columns(table, nodes, context);
            return div();
        });
        resize(default_window_size, scale_factor);
        update([](Context& window) { window.remove_window(); });
        return columns;
    }

    ParsedDocument document;
    NodeContext nodes;
};

TEST_F(BlockRendering, NeighboursDecideTheSpacing) {
    show_markdown("[r]: u\n\n## a\n\nb\n\n## c\n\n---\n\n---\n\nd");
    const float size = 16 * 4.0F / 3;
    const float heading = std::round(1.35F * size) + 0.35F * size;
    const float heights[] = {
        0, heading, 20 + 12, 22.133334F + heading, 25.6F - 0.35F * size + 1 + 25.6F, 1 + 25.6F, 20};
    for (size_t i = 0; i < std::size(heights); ++i)
        EXPECT_NEAR(bounds_of(i).height(), heights[i], 1) << i;
}

TEST_F(BlockRendering, ListsShowMarkersByDepth) {
    show_markdown("3. a\n   1. b\n      1. c\n         - d\n4. e");
    EXPECT_THAT(texts(), ElementsAre("3.", "a", "A.", "b", "a.", "c", "‣", "d", "4.", "e"));
    EXPECT_EQ(list_item_prefix({.ordered = true}, 26, 2), "aa.");
    EXPECT_EQ(list_item_prefix({.ordered = true, .start = 0}, 1, 1), "1.");
    EXPECT_EQ(list_item_prefix({.ordered = true, .start = UINT32_MAX}, 1, 0), "4294967295.");
}

// An item that draws its own label at the start of its first paragraph sets it in the marker's column,
// against the text: the item's text, its later lines and its later paragraphs start where a marked item's
// text starts. A label wider than the column starts at the list's edge and pushes the first line's text only.
TEST_F(BlockRendering, AnItemsOwnLabelStandsInTheMarkersColumn) {
    nodes.image_resolver = [](const SharedString&) {
        return Image::from_rgba(1, 1, std::vector<std::uint8_t>(4));
    };
    const auto labelled = [](float width, std::string_view first, std::string_view second) {
        Paragraph opening;
        opening.push_image({.width = px(width), .height = 10_px});
        opening.push_str(first);
        ListItem item{.children = {std::move(opening), Paragraph(SharedString(second))},
                      .marker = SharedString()};
        item.label_nodes = 1;
        return item;
    };
    ListBlock list{.ordered = true};
    list.children = {ListItem{.children = {Paragraph(SharedString("plain"))}},
                     labelled(12, " narrow\nnext", "later"), labelled(60, " wide\nthen", "after")};
    document = {};
    document.push(std::move(list));
    show([this](Context& context) {
        return div().text_size(16_px).line_height(20_px).child(
            div().id("list").child(render_root_block(document, 0, nodes, context)));
    });
    for (const auto* text : {"plain", " narrow", "next", "later", " wide", "then", "after"})
        ASSERT_TRUE(find_text(text)) << text;
    const float edge = bounds_of("list").left();
    const float column = find_text("plain")->left();
    ASSERT_GT(column - edge, 20);
    // The narrow label ends against the text, its blank before the first word.
    EXPECT_LT(find_text(" narrow")->left(), column);
    EXPECT_GT(find_text(" narrow")->left(), column - 8);
    // The wide one starts at the list's edge.
    EXPECT_NEAR(find_text(" wide")->left(), edge + 60, 1);
    for (const auto* text : {"next", "later", "then", "after"})
        EXPECT_NEAR(find_text(text)->left(), column, 1) << text;
}

// A number wider than the markers' column stands out before it, as a typeset list sets it: the item's text,
// and what continues it after an inner list, start where the other items' text starts.
TEST_F(BlockRendering, AWideMarkerLeavesTheItemsTextInLineWithTheOthers) {
    for (const auto language : {LayoutDirection::LeftToRight, LayoutDirection::RightToLeft}) {
        SCOPED_TRACE(language == LayoutDirection::RightToLeft ? "right to left" : "left to right");
        set_global(GlobalLayoutDirection{language});
        show_markdown("9. nine\n10. ten\n    - inside\n\n    continues\n11. eleven");
        for (const auto* text : {"9.", "nine", "10.", "ten", "inside", "continues", "eleven"})
            ASSERT_TRUE(find_text(text)) << text;
        const bool rtl = language == LayoutDirection::RightToLeft;
        const auto start = [&](std::string_view text) {
            return rtl ? find_text(text)->right() : find_text(text)->left();
        };
        for (const auto* text : {"ten", "continues", "eleven"})
            EXPECT_NEAR(start(text), start("nine"), 1) << text;
        if (rtl)
            EXPECT_GT(find_text("10.")->left(), find_text("ten")->right());
        else
            EXPECT_LT(find_text("10.")->right(), find_text("ten")->left());
        EXPECT_EQ(find_text("10.")->top(), find_text("ten")->top());
    }
}

// A label too wide to stand out before the room into the pane's margin, as a long label given to an item,
// widens the room and pushes the first line's text, so that it is drawn whole and not over the text; the
// other items' text, and the label's item's later blocks, stay in line.
TEST_F(BlockRendering, ALongLabelStaysInThePaneAndPushesItsFirstLine) {
    const auto item = [](std::optional<std::string_view> marker, std::string_view first,
                         std::optional<std::string_view> later = std::nullopt) {
        ListItem result{.children = {Paragraph(SharedString(first))}};
        if (marker) {
            result.marker = SharedString(*marker);
            result.marker_is_label = marker->find("label") != std::string_view::npos;
        }
        if (later)
            result.children.push_back(Paragraph(SharedString(*later)));
        return result;
    };
    // A theorem's box leaves a rem before a list, which larger text does not widen.
    for (const auto [language, body] : {std::pair{LayoutDirection::LeftToRight, 16.0F},
                                        {LayoutDirection::RightToLeft, 16.0F},
                                        {LayoutDirection::LeftToRight, 28.0F}}) {
        SCOPED_TRACE(
            std::string(language == LayoutDirection::RightToLeft ? "right to left" : "left to right") +
            ", text of " + std::to_string(static_cast<int>(body)) + " px");
        set_global(GlobalLayoutDirection{language});
        nodes.text_size = body;
        const bool rtl = language == LayoutDirection::RightToLeft;
        ListBlock inner;
        inner.children = {item("inner long label", "inner text")};
        ListItem outer = item("outer long label", "outer text", "outer later");
        outer.children.push_back(std::move(inner));
        ListBlock list;
        list.children = {item(std::nullopt, "plain"), std::move(outer), item("10.", "ten")};
        document = {};
        document.push(std::move(list));
        float pane = 0;
        show([&](Context& context) {
            pane = context.rem_size();
            return div()
                .text_size(px(body))
                .line_height(px(1.25F * body))
                .px(px(pane))
                .child(div().id("list").child(render_root_block(document, 0, nodes, context)));
        });
        for (const auto* text : {"plain", "outer long label", "outer text", "outer later", "inner long label",
                                 "inner text", "10.", "ten"})
            ASSERT_TRUE(find_text(text)) << text;
        // Where a text starts and ends, from the list's start toward its end.
        const Bounds edge = bounds_of("list");
        const auto start = [&](std::string_view text) {
            return rtl ? edge.right() - find_text(text)->right() : find_text(text)->left() - edge.left();
        };
        const auto end = [&](std::string_view text) {
            return rtl ? edge.right() - find_text(text)->left() : find_text(text)->right() - edge.left();
        };
        EXPECT_GE(start("outer long label"), -pane);
        EXPECT_LT(end("outer long label"), start("outer text"));
        EXPECT_GT(start("outer text"), start("plain"));
        // A nested label stands out into the outer item's room no further, and stays before its own text.
        EXPECT_GE(start("inner long label"), start("plain") - pane);
        EXPECT_LT(end("inner long label"), start("inner text"));
        for (const auto* text : {"ten", "outer later"})
            EXPECT_NEAR(start(text), start("plain"), 1) << text;
    }
}

// Numbers of three digits widen the room of every item of their list, so that each item's lines, and what
// continues it, start in one line with the others', and the numbers stay within the margin of a theorem's
// box, a rem that larger text does not widen.
TEST_F(BlockRendering, ThreeDigitNumbersWidenTheRoomOfTheirList) {
    for (const auto [language, body] : {std::pair{LayoutDirection::LeftToRight, 16.0F},
                                        {LayoutDirection::RightToLeft, 16.0F},
                                        {LayoutDirection::LeftToRight, 20.0F},
                                        {LayoutDirection::LeftToRight, 28.0F}}) {
        SCOPED_TRACE(
            std::string(language == LayoutDirection::RightToLeft ? "right to left" : "left to right") +
            ", text of " + std::to_string(static_cast<int>(body)) + " px");
        set_global(GlobalLayoutDirection{language});
        nodes.text_size = body;
        const bool rtl = language == LayoutDirection::RightToLeft;
        ListBlock list;
        list.ordered = true;
        list.start = 95;
        for (int number = 95; number <= 105; ++number) {
            const std::string text = number == 95    ? "first"
                                     : number == 100 ? "hundred"
                                                     : "n" + std::to_string(number);
            ListItem item{.children = {Paragraph(SharedString(text))}};
            if (number == 100)
                item.children.push_back(Paragraph(SharedString("continues")));
            list.children.push_back(std::move(item));
        }
        document = {};
        document.push(std::move(list));
        float pane = 0;
        show([&](Context& context) {
            pane = context.rem_size();
            return div()
                .text_size(px(body))
                .line_height(px(1.25F * body))
                .px(px(pane))
                .child(div().id("list").child(render_root_block(document, 0, nodes, context)));
        });
        for (const auto* text : {"95.", "first", "100.", "hundred", "continues", "105.", "n105"})
            ASSERT_TRUE(find_text(text)) << text;
        const Bounds edge = bounds_of("list");
        const auto start = [&](std::string_view text) {
            return rtl ? edge.right() - find_text(text)->right() : find_text(text)->left() - edge.left();
        };
        const auto end = [&](std::string_view text) {
            return rtl ? edge.right() - find_text(text)->left() : find_text(text)->right() - edge.left();
        };
        for (const auto* text : {"hundred", "continues", "n105"})
            EXPECT_NEAR(start(text), start("first"), 1) << text;
        for (const auto* number : {"100.", "105."}) {
            EXPECT_GT(start(number), -0.95F * pane) << number;
            EXPECT_LT(end(number), start("first")) << number;
        }
    }
}

// Each item starts below the one before it by the room of a quarter of the body's size, in whole device
// pixels, with its marker on its first line, whether it is one paragraph or holds more blocks or a list.
TEST_F(BlockRendering, EveryItemStandsBelowTheLastByTheRoomAboveIt) {
    nodes.text_size = 15;
    ListBlock inner;
    inner.children = {ListItem{.children = {Paragraph(SharedString("inner"))}}};
    ListBlock list{.ordered = true, .start = 98};
    std::vector<std::string> firsts;
    for (int number = 98; number <= 106; ++number) {
        firsts.push_back("n" + std::to_string(number));
        ListItem item{.children = {Paragraph(SharedString(firsts.back()))}};
        if (number == 100)
            item.children.push_back(Paragraph(SharedString("later")));
        if (number == 103)
            item.children.emplace_back(inner);
        list.children.push_back(std::move(item));
    }
    document = {};
    document.push(std::move(list));
    show([this](Context& context) {
        return div().text_size(15_px).line_height(20_px).px(16_px).child(
            div().id("list").child(render_root_block(document, 0, nodes, context)));
    });
    for (const float scale : {1.0F, 1.5F, 1.75F}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        resize(default_window_size, scale);
        for (const auto* text : {"later", "inner"})
            ASSERT_TRUE(find_text(text)) << text;
        // The rooms above the items add up to the nearest device pixel of as many quarters.
        const auto room_above = [&](size_t ordinal) {
            const auto up_to = [&](size_t count) {
                return std::round(0.25F * 15 * scale * static_cast<float>(count)) / scale;
            };
            return up_to(ordinal) - up_to(ordinal - 1);
        };
        const float column = find_text(firsts[0])->left();
        EXPECT_NEAR(find_text(firsts[0])->top(), bounds_of("list").top(), 0.01F);
        for (size_t ordinal = 0; ordinal < firsts.size(); ++ordinal) {
            SCOPED_TRACE(firsts[ordinal]);
            const Bounds text = *find_text(firsts[ordinal]);
            const Bounds marker = *find_text(std::to_string(98 + ordinal) + ".");
            EXPECT_NEAR(text.left(), column, 0.01F);
            EXPECT_EQ(marker.top(), text.top());
            EXPECT_LT(marker.right(), text.left());
            if (ordinal == 0)
                continue;
            const std::string before = ordinal == 3 ? "later" : ordinal == 6 ? "inner" : firsts[ordinal - 1];
            EXPECT_NEAR(text.top(), find_text(before)->bottom() + room_above(ordinal), 0.01F) << before;
        }
    }
}

// A closing mark may stand past the end of a line that the word before it fills: in an item, whose text is
// clipped to its column, it is still drawn, on the line of that word.
TEST_F(BlockRendering, AMarkThatEndsAnItemPastItsLastLineIsDrawn) {
    nodes.image_resolver = [](const SharedString&) {
        return Image::from_rgba(1, 1, std::vector<std::uint8_t>(4));
    };
    // The text after a formula, in an item of that paragraph alone and in one whose first block it is not.
    for (const bool later_block : {false, true}) {
        SCOPED_TRACE(later_block ? "later block" : "only block");
        Paragraph text(SharedString("The norm "));
        text.push_image({.width = 40_px, .height = 10_px});
        text.push_str(" of we.");
        ListItem item;
        if (later_block)
            item.children.push_back(Paragraph(SharedString("first")));
        item.children.push_back(std::move(text));
        ListBlock list{.ordered = true};
        list.children = {std::move(item)};
        document = {};
        document.push(std::move(list));
        show(
            [this](Context& context) {
                return div().text_size(16_px).line_height(20_px).pe(40_px).child(
                    div().id("list").child(render_root_block(document, 0, nodes, context)));
            },
            {400, 200});
        const std::uint32_t blank = color_at({1, 1});
        const float full = find_text(" of we.")->right() + 40;
        // From room for the whole line down to where the word before the period goes to a line of its own:
        // at some of these the period stands past the line's end.
        size_t hanging = 0;
        for (float width = full + 2; width >= full - 30; width -= 0.5F) {
            SCOPED_TRACE(width);
            resize({width, 200});
            const Bounds box = bounds_of("list");
            std::optional<Bounds> last = find_text(" of we.");
            if (!last)
                last = find_text("we.");
            ASSERT_TRUE(last) << join(texts(), "|");
            EXPECT_LE(last->bottom(), box.bottom());
            hanging += last->right() > box.right() ? 1 : 0;
            // The period is the last few pixels of its fragment, past the ink of the "e".
            EXPECT_TRUE(inked_bounds(
                Bounds::from_edges(last->right() - 3, last->top(), last->right(), last->bottom()), blank));
        }
        EXPECT_GT(hanging, 0U);
    }
}

// An item's own label stands in the room that its list's three-digit numbers widened, so that its text starts
// with the numbered items' text.
TEST_F(BlockRendering, AnOwnLabelStandsInTheRoomOfThreeDigitNumbers) {
    nodes.image_resolver = [](const SharedString&) {
        return Image::from_rgba(1, 1, std::vector<std::uint8_t>(4));
    };
    ListBlock list{.ordered = true, .start = 98};
    for (const auto* text : {"first", "second", "third"})
        list.children.push_back(ListItem{.children = {Paragraph(SharedString(text))}});
    Paragraph opening;
    opening.push_image({.width = 12_px, .height = 10_px});
    opening.push_str(" labelled\nnext");
    ListItem labelled{.children = {std::move(opening), Paragraph(SharedString("later"))},
                      .marker = SharedString()};
    labelled.label_nodes = 1;
    list.children.push_back(std::move(labelled));
    document = {};
    document.push(std::move(list));
    show([this](Context& context) {
        return div().text_size(16_px).line_height(20_px).px(16_px).child(
            div().id("list").child(render_root_block(document, 0, nodes, context)));
    });
    for (const auto* text : {"first", "third", " labelled", "next", "later"})
        ASSERT_TRUE(find_text(text)) << text;
    const float column = find_text("first")->left();
    EXPECT_NEAR(find_text("third")->left(), column, 1);
    EXPECT_LT(find_text(" labelled")->left(), column);
    for (const auto* text : {"next", "later"})
        EXPECT_NEAR(find_text(text)->left(), column, 1) << text;
}

TEST_F(BlockRendering, AnItemWhoseNumberBecomesItsLabelIsNotRedrawnInPlace) {
    // "100." written as the item's label stands out less than the number it reads as, and pushes the text.
    const auto list_of = [](bool label) {
        ListItem item{.children = {Paragraph(SharedString("text"))}};
        item.marker = SharedString("100.");
        item.marker_is_label = label;
        ListBlock list;
        list.children.emplace_back(std::move(item));
        return BlockNode(std::move(list));
    };
    const BlockNode number = list_of(false);
    const BlockNode label = list_of(true);
    bool same = false;
    bool changed = true;
    show([&](Context& context) {
        same = item_blocks_between(number, list_of(false), {}, nodes, context).has_value();
        changed = item_blocks_between(number, label, {}, nodes, context).has_value();
        return div();
    });
    EXPECT_TRUE(same);
    EXPECT_FALSE(changed);
}

TEST_F(BlockRendering, InRightToLeftAMarkerAndAQuoteRuleStandAtTheRight) {
    set_global(GlobalLayoutDirection{LayoutDirection::RightToLeft});
    show_markdown("1. a\n   - b\n\n> c");
    ASSERT_TRUE(find_text("1.") && find_text("a") && find_text("◦") && find_text("b"));
    EXPECT_GT(find_text("1.")->left(), find_text("a")->right());
    // The nested list is indented from the right too.
    EXPECT_LT(find_text("◦")->right(), find_text("1.")->left());
    EXPECT_GT(find_text("◦")->left(), find_text("b")->right());
    // The rule is on the right edge of the quote.
    const Bounds quote = bounds_of(1);
    const std::uint32_t blank = color_at({quote.left() + 1, quote.bottom() + 10});
    EXPECT_NE(color_at({quote.right() - 1, quote.center().y}), blank);
}

TEST_F(BlockRendering, ADocumentsBlocksStandWhereTheirOwnTextStartsInEitherLanguage) {
    nodes.block_direction = BlockDirection::OwnText;
    for (const auto language : {LayoutDirection::LeftToRight, LayoutDirection::RightToLeft}) {
        SCOPED_TRACE(language == LayoutDirection::RightToLeft ? "right to left" : "left to right");
        set_global(GlobalLayoutDirection{language});
        show_markdown(
            "Some words\n\nכמה מילים\n\n1. item\n2. פריט\n\n> quoted\n\n> מצוטט\n\n12 (3)\n\n"
            "<div align=\"center\">\n\nמרכז\n\n</div>\n\nleft column head|a wide head\n-|-:\nשורה|z",
            {400, 800});
        const std::uint32_t blank = color_at({399, 799});
        const auto glyphs = [&](std::string_view text) {
            return inked_bounds(find_text(text).value(), blank).value();
        };
        const float middle = 200;
        EXPECT_LT(glyphs("Some words").right(), middle);
        EXPECT_GT(glyphs("כמה מילים").left(), middle);
        // Each item's marker stands before its own text.
        EXPECT_LT(glyphs("1.").right(), glyphs("item").left());
        EXPECT_LT(glyphs("item").right(), middle);
        EXPECT_GT(glyphs("2.").left(), glyphs("פריט").right());
        EXPECT_GT(glyphs("פריט").left(), middle);
        // A quote's rule is at the side where its text starts.
        const auto rule_at = [&](size_t block) {
            const Bounds quote = bounds_of(block);
            return std::pair(color_at({quote.left() + 1, quote.center().y}) != blank,
                             color_at({quote.right() - 1, quote.center().y}) != blank);
        };
        EXPECT_EQ(rule_at(3), std::pair(true, false));
        EXPECT_EQ(rule_at(4), std::pair(false, true));
        // Digits and punctuation alone start at the left, as in a text field.
        EXPECT_LT(glyphs("12 (3)").right(), middle);
        // What the document asks for holds over the direction: a centred block, a right-aligned column.
        EXPECT_NEAR(glyphs("מרכז").center().x, middle, 2);
        // A cell follows its own text unless its column says otherwise.
        EXPECT_NEAR(glyphs("שורה").right(), glyphs("left column head").right(), 1.5);
        EXPECT_NEAR(glyphs("z").right(), glyphs("a wide head").right(), 1.5);
    }
}

TEST_F(BlockRendering, AClickOnATaskAsksForTheOppositeState) {
    std::optional<TaskToggle> asked;
    nodes.on_task_toggle = [&](const TaskToggle& toggle) { asked = toggle; };
    show_markdown("- [ ] a\n- [x] b");
    click(center_of({"task-toggle", 8}));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->checkbox_span, (Span{10, 13}));
    EXPECT_FALSE(asked->checked);
}

TEST_F(BlockRendering, AnItemsBlocksDrawnByTheirOwnerKeepTheirStateWhenAnItemBeforeThemComesOrGoes) {
    // An editor that draws the blocks of a list's items itself keeps each one's drawing with the item, and
    // an item made or taken away before them moves every later item to another place in the list.
    const auto list_of = [](std::initializer_list<std::string_view> words) {
        ListBlock list;
        for (const std::string_view word : words) {
            Paragraph paragraph;
            paragraph.push_str(word);
            ListItem item;
            item.children.emplace_back(std::move(paragraph));
            list.children.emplace_back(std::move(item));
        }
        return BlockNode(std::move(list));
    };
    std::map<std::string, bool> kept;
    nodes.item_block = [&kept](const BlockNode& block, const BlockRenderOptions&, ItemBlockPlace,
                               const NodeContext&, Context&) {
        std::string word(block.as<Paragraph>()->inlines().begin()->text);
        return div()
            .id(word)
            .h(10_px)
            .child(canvas(
                       [&kept, word](Bounds, Context& context) {
                           bool& seen = context.keyed_state<bool>("seen");
                           kept[word] = std::exchange(seen, true);
                       },
                       nullptr)
                       .size_full())
            .into_element();
    };
    BlockNode shown = list_of({"b", "c", "d"});
    show([&](Context& context) { return render_block(shown, {}, nodes, context); });
    shown = list_of({"a", "b", "c", "d"});
    redraw();
    EXPECT_EQ(kept, (std::map<std::string, bool>{{"a", false}, {"b", true}, {"c", true}, {"d", true}}));
    kept.clear();
    shown = list_of({"a", "d"});
    redraw();
    EXPECT_EQ(kept, (std::map<std::string, bool>{{"a", true}, {"d", true}}));
}

TEST_F(BlockRendering, AnItemsBlockIsToldItsPlaceAmongTheShownBlocksOfItsList) {
    // What it draws, its place and how many places its list has: blocks not shown take none, and an inner
    // list is one block of its item, its own items placed in it.
    std::vector<std::tuple<std::string, const ListBlock*, size_t, size_t>> seen;
    nodes.item_block = [&seen](const BlockNode& block, const BlockRenderOptions& options,
                               ItemBlockPlace place, const NodeContext& nodes, Context& context) {
        const auto* paragraph = block.as<Paragraph>();
        seen.emplace_back(paragraph ? std::string(paragraph->inlines().begin()->text) : "list", place.list,
                          place.slot, place.slots);
        return render_block(block, options, nodes, context);
    };
    show_markdown("- a\n\n  [r]: u\n\n  b\n- c\n  - d\n  - e\n- f");
    ASSERT_EQ(seen.size(), 7U);
    const ListBlock* outer = std::get<1>(seen[0]);
    const ListBlock* inner = std::get<1>(seen[4]);
    EXPECT_NE(outer, inner);
    using Seen = std::vector<std::tuple<std::string, const ListBlock*, size_t, size_t>>;
    EXPECT_EQ(seen, (Seen{{"a", outer, 0, 5},
                          {"b", outer, 1, 5},
                          {"c", outer, 2, 5},
                          {"list", outer, 3, 5},
                          {"d", inner, 0, 2},
                          {"e", inner, 1, 2},
                          {"f", outer, 4, 5}}));
}

TEST_F(BlockRendering, ColumnWidths) {
    const Table wide{.rows = {{cell(376)}}};
    EXPECT_EQ(columns_of(wide)[0].min_width, 64);
    restyle([](TextViewStyle& style) { style.table.overflow_x_scroll(); });
    EXPECT_EQ(columns_of(wide)[0].min_width, 200);
    restyle([](TextViewStyle& style) { style.table_cell.whitespace_nowrap(); });
    EXPECT_EQ(columns_of(wide)[0].min_width, 400);

    EXPECT_EQ(columns_of({.rows = {{{}, {}, {}}}}, 2)[1].width, 47);
    const auto spanned = columns_of({.rows = {{cell(75), {}}, {cell(224, 2)}}});
    EXPECT_EQ(spanned[0].width, 100 + 50 - 1);
    EXPECT_EQ(spanned[1].width, 48 + 50);
}

/// Objects of the width their node holds: drawn as pictures of it, or, where it is negative, as an element of
/// the opposite width, as a formula is before its picture is ready.
class Boxes : public MarkdownPlugin {
    SharedString name() const override { return "box"; }
    std::optional<InlineElement> render_inline(const MarkdownNode& node, const InlineRenderContext&,
                                               Context&) const override {
        return InlineElement{div().w(px(-*node.data<float>())).h(10_px).into_element()};
    }
    std::optional<InlinePicture> inline_picture(const MarkdownNode& node) const override {
        const float width = *node.data<float>();
        if (width < 0)
            return std::nullopt;
        return InlinePicture{Image::from_rgba(1, 1, std::vector<std::uint8_t>(4)), {width, 10}, 8.0F};
    }
};

// A table built anew at each edit, as an editor builds one, takes the widths of its unchanged cells from the
// last measure: the columns must come out as a table measured afresh has them.
TEST_F(BlockRendering, ATableBuiltAnewMeasuresAsAFreshOne) {
    struct Cell {
        std::string text;
        TextMark mark;
        size_t colspan = 1;
        /// Of the object after the text, if any.
        std::optional<float> box;
    };
    auto extensions = std::make_shared<MarkdownExtensions>();
    extensions->plugin(std::make_shared<Boxes>());
    nodes.extensions = extensions;
    std::mt19937 random(5959);
    const auto pick = [&](size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    };
    const std::vector<std::string> words = {"a",   "wide",           "estimate", "iii",
                                            "WWW", "semicontinuous", "x y",      ""};
    const auto words_of = [&] {
        return words[pick(words.size())] + (pick(3) == 0 ? " " + words[pick(4)] : "");
    };
    std::vector<std::vector<Cell>> shape(6, std::vector<Cell>(3));
    for (auto& row : shape) {
        for (Cell& cell : row)
            cell.text = words_of();
    }
    const auto table_of = [&] {
        Table table;
        for (const auto& row : shape) {
            TableRow cells;
            for (const Cell& cell : row) {
                Paragraph content;
                content.push({SharedString(cell.text), cell.mark});
                if (cell.box) {
                    MarkdownNode box("box", *cell.box);
                    box.text = "b";
                    content.push(InlineNode(std::move(box)));
                }
                cells.push_back({std::move(content), cell.colspan});
            }
            table.rows.push_back(std::move(cells));
        }
        return table;
    };
    TableCellWidths last;
    float font_size = 15;
    for (int step = 0; step < 300; ++step) {
        auto& row = shape[pick(shape.size())];
        Cell& cell = row[pick(row.size())];
        switch (pick(8)) {
        case 0: cell.mark.bold = !cell.mark.bold; break;
        case 1: cell.mark.code = !cell.mark.code; break;
        case 2: cell.colspan = row.size() > 1 && &cell == &row.front() && cell.colspan == 1 ? 2 : 1; break;
        case 3:
            if (pick(2) == 0 && shape.size() > 1)
                shape.erase(shape.begin() + static_cast<std::ptrdiff_t>(pick(shape.size())));
            else
                shape.insert(shape.begin() + static_cast<std::ptrdiff_t>(pick(shape.size())), row);
            break;
        // A formula typed, drawn, drawn again at another size, or deleted.
        case 4:
            cell.box =
                pick(4) == 0 ? std::nullopt : std::optional(std::array{-150.0F, 150.0F, 300.0F}[pick(3)]);
            break;
        case 5: font_size = pick(6) == 0 ? (font_size == 15 ? 19 : 15) : font_size; [[fallthrough]];
        default: cell.text = words_of();
        }
        std::vector<TableColumn> carried;
        std::vector<TableColumn> fresh;
        show([&](Context& context) {
            context.with_text_style({.font_size = px(font_size)}, [&] {
                carried = measure_table_columns(table_of(), nodes, context, &last);
                fresh = measure_table_columns(table_of(), nodes, context);
            });
            return div();
        });
        ASSERT_EQ(carried.size(), fresh.size()) << step;
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(carried[i].width, fresh[i].width) << step << " column " << i;
            EXPECT_EQ(carried[i].min_width, fresh[i].min_width) << step << " column " << i;
        }
    }
}

TEST_F(BlockRendering, TableColumnsLineUpAndWrapWhenNarrow) {
    show_markdown("a|b|c\n-|-|-:\nsome words that must wrap here|x|y\nshort", {240, 400});
    EXPECT_EQ(find_text("b")->left(), find_text("x")->left());
    EXPECT_LE(find_text("y")->right(), 240);
    EXPECT_GT(bounds_of({"row", 1}).height(), 2 * 20);
    resize({900, 400});
    EXPECT_LT(bounds_of({"row", 1}).height(), 2 * 20);
    EXPECT_GT(find_text("y")->right(), 880);
}

TEST_F(BlockRendering, AnEditorLearnsWhereSpanningAndEmptyCellsLie) {
    Paragraph empty_code;
    empty_code.push({"", TextMark{.code = true}});
    const BlockNode table =
        Table{{{{Paragraph("head").with_leaf_key(1), 2}},
               {{Paragraph("a").with_leaf_key(2)}, {std::move(empty_code).with_leaf_key(3)}}}};
    LeafGeometries leaves;
    show([&](Context&) {
        return div().on_prepaint([&](Context& context) {
            leaves = collect_leaf_geometry({}, [&] {
                render_block(table, {}, nodes, context)
                    .prepaint_as_root({}, AvailableSize::exactly({300, 200}), context);
            });
        });
    });
    ASSERT_EQ(leaves.size(), 3U);
    const auto cell_of = [&](LeafKey leaf) { return leaves.at(leaf).cell.value(); };
    EXPECT_EQ(cell_of(1).left(), cell_of(2).left());
    EXPECT_EQ(cell_of(1).right(), cell_of(3).right());
    EXPECT_TRUE(cell_of(3).contains(leaves.at(3).position_for_caret({})));
}

// An editor takes a row's last drawing again while its plan says the row is drawn as before: in a table whose
// cells may grow past their columns, while columns that change stay within their share of the row, and never
// where a cell would lie elsewhere.
TEST_F(BlockRendering, ARowsPlanTellsWhichColumnsLeaveItsCellsWhereTheyLie) {
    const NodeContext held = nodes;
    restyle([](TextViewStyle& style) { style.table_cell.max_w(auto_length); });
    constexpr float width = 600;
    const TableRow cells{{Paragraph("one").with_leaf_key(1)},
                         {Paragraph("two").with_leaf_key(2)},
                         {Paragraph("three").with_leaf_key(3)}};
    const auto plan_of = [](std::vector<TableColumn> columns, bool unbounded) {
        TableRowPlan plan;
        plan.index = 1;
        plan.last = true;
        plan.aligns = {ColumnAlign::Left, ColumnAlign::Center, ColumnAlign::Right};
        plan.unbounded_cells = unbounded;
        plan.ruled_width = 0;
        for (const TableColumn& column : columns)
            plan.ruled_width += column.width + column.border;
        plan.columns = std::move(columns);
        return plan;
    };
    const TableRowPlan before = plan_of({{100, 100, 1}, {60, 60, 1}, {150, 150, 0}}, true);
    const struct {
        const char* what;
        TableRowPlan plan;
        bool alike;
    } cases[] = {
        {"the same", before, true},
        {"a column wider", plan_of({{100, 100, 1}, {60, 60, 1}, {190, 180, 0}}, true), true},
        {"columns narrower", plan_of({{80, 70, 1}, {50, 50, 1}, {150, 150, 0}}, true), true},
        {"a column past its share", plan_of({{100, 100, 1}, {60, 60, 1}, {320, 260, 0}}, true), false},
        {"at its share", plan_of({{100, 100, 1}, {60, 60, 1}, {200, 199.5F, 0}}, true), false},
        {"cells held to their columns", plan_of({{100, 100, 1}, {60, 60, 1}, {150, 150, 0}}, false), false},
        {"cells held to a wider column", plan_of({{100, 100, 1}, {60, 60, 1}, {190, 180, 0}}, false), false},
    };
    std::vector<const TableRowPlan*> plans{&before};
    for (const auto& each : cases)
        plans.push_back(&each.plan);
    // Where each plan lays the cells out, the first being `before`'s.
    std::vector<std::vector<Bounds>> laid_out;
    show([&](Context&) {
        return div().on_prepaint([&](Context& context) {
            laid_out.clear();
            for (const TableRowPlan* plan : plans) {
                const LeafGeometries leaves = collect_leaf_geometry({}, [&] {
                    render_table_row(cells, *plan, plan->unbounded_cells ? nodes : held, context)
                        .prepaint_as_root({}, AvailableSize::exactly({width, 200}), context);
                });
                auto& bounds = laid_out.emplace_back();
                for (const LeafKey leaf : {1, 2, 3})
                    bounds.push_back(leaves.at(leaf).cell.value());
            }
        });
    });
    ASSERT_EQ(laid_out.size(), std::size(cases) + 1);
    for (std::size_t at = 0; at < std::size(cases); ++at) {
        SCOPED_TRACE(cases[at].what);
        EXPECT_EQ(before.draws_as(cases[at].plan, width), cases[at].alike);
        // Only a held cell lies elsewhere, here.
        if (cases[at].alike)
            EXPECT_EQ(laid_out[at + 1], laid_out[0]);
    }
    // The widest column past its share widens its cells, and narrows the others; cells held to their
    // columns widen with them.
    EXPECT_GT(laid_out[4][2].width(), laid_out[0][2].width());
    EXPECT_LT(laid_out[4][0].width(), laid_out[0][0].width());
    EXPECT_GT(laid_out[7][2].width(), laid_out[6][2].width());
}

TEST_F(BlockRendering, AnEditorLearnsWhatALeafsPaintIsClippedToAndKeepsItWhenToldAgain) {
    // Lower than its line, as the box of a list item's text may be by a fraction of a pixel.
    const BlockNode paragraph = Paragraph("clipped words").with_leaf_key(1);
    LeafGeometries leaves;
    LeafGeometries again;
    show([&](Context&) {
        return div().on_prepaint([&](Context& context) {
            leaves = collect_leaf_geometry(
                {},
                [&] {
                    Element clip = div().w(300_px).h(7_px).overflow_hidden().child(
                        render_block(paragraph, {}, nodes, context));
                    clip.prepaint_as_root({}, AvailableSize::exactly({300, 200}), context);
                },
                &context);
            again = collect_leaf_geometry(
                {}, [&] { report_leaf_geometry(leaves, *EditorSink::current()); }, &context);
        });
    });
    ASSERT_EQ(leaves.size(), 1U);
    const auto boxes = leaves.at(1).background_boxes({0, 7}, 0, 200).behind;
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_GT(leaves.at(1).line_height(), 7);
    EXPECT_EQ(boxes[0].top(), 0);
    EXPECT_EQ(boxes[0].bottom(), 7);
    EXPECT_GT(boxes[0].width(), 0);
    EXPECT_EQ(again.at(1).background_boxes({0, 7}, 0, 200).behind, boxes);
    // Told again, a leaf keeps the pieces it had, not a copy of each.
    EXPECT_TRUE(again.at(1).pieces.shares(leaves.at(1).pieces));
}

TEST_F(BlockRendering, WideTablesAndLongCodeScroll) {
    restyle([](TextViewStyle& style) {
        style.table.overflow_x_scroll();
        style.table_cell.whitespace_nowrap();
        style.code_block.overflow_y_scroll().max_h(80_px);
    });
    show_markdown("many words in a wide cell|end\n-|-\n\n```\n1\n2\n3\n4\n5\n6\n```", {200, 400});
    const auto position = [&] {
        return Point{find_text("many words in a wide cell")->left(), find_text("1\n2\n3\n4\n5\n6")->top()};
    };
    const Point before = position();
    scroll(center_of(0), ScrollDelta::pixels(-30, 0));
    advance(std::chrono::seconds(1));
    scroll(center_of(1), ScrollDelta::pixels(0, -30));
    EXPECT_EQ(position(), (before - Point{30, 30}));
}

// A table lights the body row under the pointer, in a plain frame and in one that scrolls sideways alike, and
// no other: not the head, not a row the pointer has left, none once it has left the table.
TEST_F(BlockRendering, TheBodyRowUnderThePointerLightsUp) {
    for (const bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls);
        restyle([&](TextViewStyle& style) {
            style.table_row_hover = rgb(0xff0000);
            if (scrolls)
                style.table.overflow_x_scroll();
        });
        show_markdown("a|b\n-|-\nc|d\ne|f\n\nafter", {300, 400});
        // Beside the cells' text, in the middle of the row.
        const auto point_in = [&](size_t row) {
            const Bounds bounds = bounds_of({"row", row});
            return Point{bounds.right() - 20, bounds.center().y};
        };
        const auto lit = [&] {
            std::vector<size_t> rows;
            for (size_t row = 0; row < 3; ++row) {
                if (color_at(point_in(row)) == 0xff0000)
                    rows.push_back(row);
            }
            return rows;
        };
        EXPECT_THAT(lit(), ElementsAre());
        move_mouse(point_in(1));
        EXPECT_THAT(lit(), ElementsAre(1));
        move_mouse(point_in(2));
        EXPECT_THAT(lit(), ElementsAre(2));
        move_mouse(point_in(0));
        EXPECT_THAT(lit(), ElementsAre());
        move_mouse(point_in(2));
        move_mouse(find_text("after")->center());
        EXPECT_THAT(lit(), ElementsAre());
        update([](Context& window) { window.remove_window(); });
    }
}

TEST_F(BlockRendering, ASecondFrameReusesWhatTheFirstDerived) {
    int highlighted = 0;
    nodes.code_block_highlighter =
        std::make_shared<CodeBlockHighlighter::element_type>([&](const CodeBlock&) {
            ++highlighted;
            return CodeBlockColours{{{{0, 99}, {}}}};
        });
    show_markdown("[a](u)\n\n```\nb\n```\n\nc|d\n-|-");
    const auto caches = [&] {
        return std::pair(document.blocks[0]->as<Paragraph>()->render_cache,
                         document.blocks[2]->as<Table>()->widths_cache);
    };
    const auto first = caches();
    restyle([](TextViewStyle&) {});
    redraw();
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(caches().first.get(), first.first.get());
    EXPECT_EQ(caches().second.get(), first.second.get());

    nodes.resolve_link = [](const Link&) { return std::optional<Link>(); };
    redraw();
    EXPECT_NE(caches().first.get(), first.first.get());
}

TEST_F(BlockRendering, ACodeBlockWithProvisionalColoursAsksAgainOnceAParseLands) {
    int asked = 0;
    nodes.code_block_highlighter =
        std::make_shared<CodeBlockHighlighter::element_type>([&](const CodeBlock&) {
            ++asked;
            return CodeBlockColours{{{{0, 1}, {}}}, asked == 1};
        });
    show_markdown("```\nb\n```");
    EXPECT_EQ(asked, 1);
    restyle([](TextViewStyle&) {});
    redraw();
    EXPECT_EQ(asked, 1);
    code_block_colours_settled();
    restyle([](TextViewStyle&) {});
    redraw();
    EXPECT_EQ(asked, 2);
    // Settled colours stay until the block or its highlighter changes.
    code_block_colours_settled();
    restyle([](TextViewStyle&) {});
    redraw();
    EXPECT_EQ(asked, 2);
}

TEST_F(BlockRendering, MarksAndSurfacesGetReadableColours) {
    const auto text_on = [&](Hsla color) {
        return mark_highlight({.highlight = color}, nodes.style).style.color;
    };
    EXPECT_EQ(text_on(rgb(0x000080)), colors::white);
    EXPECT_EQ(text_on(rgb(0x000080).alpha(0.2F)), colors::black);
    EXPECT_EQ(mark_highlight({.code = true, .script = Script::Superscript}, nodes.style).size_factor,
              0.65625F);
    EXPECT_TRUE(nodes.style->on_text_color(colors::white).dark);
    EXPECT_EQ(nodes.style->on_text_color(rgb(0x444444)).link_color, nodes.style->link_color);
}

TEST_F(BlockRendering, AnEditorCountsAnObjectAsThreeBytes) {
    MarkdownNode chip("chip");
    chip.text = "label";
    Paragraph paragraph("ab");
    paragraph.push(InlineNode(chip));
    paragraph.push_str("cd");
    nodes.host_foreground_highlights[7] = {{{2, 6}, colors::white}};
    nodes.range_highlights =
        std::make_shared<RangeHighlightFrame>(RangeHighlightFrame{{{0}, {{{8, 9}, colors::black}}}});
    const auto items = inline_flow_items(std::move(paragraph).with_leaf_key(7), TextLeafKey(), nodes);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(std::get<FlowObject>(items[1]).style.color, colors::white);
    const auto& after = std::get<FlowText>(items[2]);
    EXPECT_EQ(after.highlights.begin()->range, (Range{0, 1}));
    EXPECT_EQ(after.backgrounds.at(0).range, (Range{1, 2}));
}

TEST_F(BlockRendering, WhatAnEditorLaysOverAParagraphReachesOnlyThePiecesItCovers) {
    // Three bold words between chips, in the editor's offsets "ab*" at 0, "cd*" at 5 and "ef" at 10 (a chip
    // is three bytes): a colour over the first piece, the composed text in the second, nothing on the third.
    MarkdownNode chip("chip");
    chip.text = "x";
    Paragraph paragraph;
    for (const char* word : {"ab", "cd", "ef"}) {
        if (!paragraph.inlines().empty())
            paragraph.push(InlineNode(chip));
        paragraph.push(InlineNode(word, TextMark{.bold = true}));
    }
    paragraph = std::move(paragraph).with_leaf_key(7);
    const auto texts = [&] {
        std::vector<FlowText> found;
        for (auto& item : inline_flow_items(paragraph, TextLeafKey(), nodes)) {
            if (auto* text = std::get_if<FlowText>(&item))
                found.push_back(std::move(*text));
        }
        return found;
    };
    const std::vector<FlowText> plain = texts();
    nodes.host_foreground_highlights[7] = {{{0, 1}, colors::white}, {{13, 20}, colors::black}};
    nodes.host_marked_highlights[7] = {6, 7};
    const std::vector<FlowText> overlaid = texts();
    ASSERT_EQ(overlaid.size(), 3U);
    const auto runs = [](const FlowText& text) {
        return std::vector(text.highlights.begin(), text.highlights.end());
    };
    EXPECT_EQ(runs(overlaid[0]).front().value.style.color, colors::white);
    EXPECT_EQ(runs(overlaid[0]).front().range, (Range{0, 1}));
    EXPECT_TRUE(runs(overlaid[1])[1].value.style.underline);
    EXPECT_EQ(runs(overlaid[1])[1].range, (Range{1, 2}));
    // The last has nothing over it: it is shown with the runs it was cut with, as they were.
    EXPECT_EQ(runs(overlaid[2]), runs(plain[2]));
    EXPECT_EQ(overlaid[2].highlights.begin(), plain[2].highlights.begin());
}

TEST_F(BlockRendering, ALongParagraphMadeAgainAfterAnEditIsCutAsAFreshOne) {
    // A paragraph of marked words, chips and pictures made again after each of many random edits, sharing
    // the nodes that the edit left as a paragraph built again does: its flow is that of a paragraph of the
    // same nodes, none shared.
    std::mt19937 random(11);
    const auto pick = [&](size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    };
    const auto node = [&]() -> InlineNode {
        switch (pick(10)) {
        case 0: {
            MarkdownNode chip("chip");
            chip.text = "c" + std::to_string(pick(50));
            return InlineNode(chip);
        }
        case 9: {
            MarkdownNode chip("chip");
            chip.text = "l" + std::to_string(pick(5));
            chip.stand_in = "linked";
            InlineNode linked(chip);
            linked.marks.push_back(
                {{0, 2}, TextMark{.link = LinkMark{.url = "https://b.org/" + std::to_string(pick(3))}}});
            return linked;
        }
        case 1: return InlineNode(ImageNode{.url = "p.png", .width = px(8), .height = px(8)});
        case 2: return {"code" + std::to_string(pick(9)), TextMark{.code = true}};
        case 3: return {"x", TextMark{.script = Script::Superscript}};
        case 4:
            return {"site ", TextMark{.link = LinkMark{.url = "https://a.org/" + std::to_string(pick(4))}}};
        case 5: return {"bold ", TextMark{.bold = true}};
        default: return {std::string(1 + pick(9), static_cast<char>('a' + pick(26))) + " "};
        }
    };
    const auto flow_of = [&](const Paragraph& paragraph) {
        return inline_flow_items(Paragraph(paragraph).with_leaf_key(7), TextLeafKey(), nodes);
    };
    std::vector<std::shared_ptr<const InlineNode>> shared;
    for (int each = 0; each < 400; ++each)
        shared.push_back(std::make_shared<const InlineNode>(node()));
    for (int edit = 0; edit < 300; ++edit) {
        const size_t at = pick(4) == 0 ? (pick(2) == 0 ? 0 : shared.size() - 1) : pick(shared.size());
        const size_t gone = std::min(pick(4), shared.size() - at);
        std::vector<std::shared_ptr<const InlineNode>> added;
        for (size_t count = pick(4); count > 0; --count)
            added.push_back(std::make_shared<const InlineNode>(node()));
        shared.erase(shared.begin() + static_cast<std::ptrdiff_t>(at),
                     shared.begin() + static_cast<std::ptrdiff_t>(at + gone));
        shared.insert(shared.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());

        Paragraph edited;
        Paragraph fresh;
        for (const auto& each : shared) {
            edited.push_shared(each);
            fresh.push(*each);
        }
        const auto found = flow_of(edited);
        const auto wanted = flow_of(fresh);
        SCOPED_TRACE(testing::Message() << "edit " << edit << " at " << at);
        ASSERT_EQ(found.size(), wanted.size());
        for (size_t item = 0; item < found.size(); ++item) {
            ASSERT_EQ(found[item].index(), wanted[item].index()) << item;
            if (const auto* text = std::get_if<FlowText>(&found[item])) {
                const auto& other = std::get<FlowText>(wanted[item]);
                EXPECT_EQ(text->text, other.text) << item;
                EXPECT_TRUE(std::ranges::equal(text->highlights, other.highlights)) << item;
                EXPECT_TRUE(std::ranges::equal(text->links, other.links)) << item;
            } else if (const auto* object = std::get_if<FlowObject>(&found[item])) {
                const auto& other = std::get<FlowObject>(wanted[item]);
                EXPECT_EQ(object->face->text, other.face->text) << item;
                EXPECT_EQ(object->face->selection_text, other.face->selection_text) << item;
                EXPECT_EQ(object->number, other.number) << item;
                EXPECT_EQ(object->face->link, other.face->link) << item;
                EXPECT_EQ(object->style, other.style) << item;
            }
        }
        if (testing::Test::HasFailure())
            break;
    }
}

TEST_F(BlockRendering, ALongParagraphPartedAndJoinedAgainIsCutAsFreshOnesFromThePiecesItHad) {
    // An Enter parts a long paragraph of words, linked words and chips in a word: the two halves share its
    // nodes but the one parted, and the Backspace that joins them makes one that shares its start with the
    // first and its end with the second. Each is cut as a paragraph of the same nodes, none shared, and the
    // chips far from the edit keep the faces that the whole one had.
    const auto word = [](int each) -> InlineNode {
        if (each % 7 == 0)
            return {"site ", TextMark{.link = LinkMark{.url = "https://a.org/" + std::to_string(each % 3)}}};
        return InlineNode("word" + std::to_string(each) + " ");
    };
    const auto chip = [](int each) {
        MarkdownNode node("chip");
        node.text = "c" + std::to_string(each);
        return std::make_shared<const InlineNode>(InlineNode(node));
    };
    const auto paragraph_of = [](const std::vector<std::shared_ptr<const InlineNode>>& shared, bool fresh) {
        Paragraph paragraph;
        for (const auto& node : shared) {
            if (fresh)
                paragraph.push(*node);
            else
                paragraph.push_shared(node);
        }
        return std::move(paragraph).with_leaf_key(7);
    };
    const auto expect_alike = [](const std::vector<InlineFlowItem>& found,
                                 const std::vector<InlineFlowItem>& wanted) {
        ASSERT_EQ(found.size(), wanted.size());
        for (size_t item = 0; item < found.size(); ++item) {
            ASSERT_EQ(found[item].index(), wanted[item].index()) << item;
            if (const auto* text = std::get_if<FlowText>(&found[item])) {
                const auto& other = std::get<FlowText>(wanted[item]);
                EXPECT_EQ(text->text, other.text) << item;
                EXPECT_TRUE(std::ranges::equal(text->highlights, other.highlights)) << item;
                EXPECT_TRUE(std::ranges::equal(text->links, other.links)) << item;
            } else {
                const auto& object = std::get<FlowObject>(found[item]);
                EXPECT_EQ(object.face->text, std::get<FlowObject>(wanted[item]).face->text) << item;
                EXPECT_EQ(object.number, std::get<FlowObject>(wanted[item]).number) << item;
            }
        }
    };
    const auto face_of = [](const std::vector<InlineFlowItem>& items, std::string_view text) {
        for (const auto& item : items) {
            if (const auto* object = std::get_if<FlowObject>(&item); object && object->face->text == text)
                return object->face.get();
        }
        return static_cast<const ObjectFace*>(nullptr);
    };
    // Joined while the whole one is kept, and once other long paragraphs were cut since.
    for (const auto& [parted, others_since] :
         {std::pair(150, false), std::pair(150, true), std::pair(1, true), std::pair(298, true)}) {
        SCOPED_TRACE(testing::Message() << "parted at " << parted << (others_since ? ", others since" : ""));
        std::vector<std::shared_ptr<const InlineNode>> whole;
        for (int each = 0; each < 300; ++each) {
            whole.push_back(std::make_shared<const InlineNode>(word(each)));
            whole.push_back(chip(each));
        }
        const auto at = static_cast<std::ptrdiff_t>(2 * parted);
        std::vector first(whole.begin(), whole.begin() + at);
        first.push_back(std::make_shared<const InlineNode>(InlineNode("wo")));
        std::vector second{std::make_shared<const InlineNode>(InlineNode("rd "))};
        second.insert(second.end(), whole.begin() + at + 1, whole.end());
        std::vector joined(first.begin(), first.end() - 1);
        joined.push_back(std::make_shared<const InlineNode>(InlineNode("word ")));
        joined.insert(joined.end(), second.begin() + 1, second.end());

        const auto before = inline_flow_items(paragraph_of(whole, false), TextLeafKey(), nodes);
        const auto halves = std::pair(inline_flow_items(paragraph_of(first, false), TextLeafKey(), nodes),
                                      inline_flow_items(paragraph_of(second, false), TextLeafKey(), nodes));
        if (others_since)
            inline_flow_items(paragraph_of(whole, true), TextLeafKey(), nodes);
        const auto again = inline_flow_items(paragraph_of(joined, false), TextLeafKey(), nodes);
        expect_alike(halves.first, inline_flow_items(paragraph_of(first, true), TextLeafKey(), nodes));
        expect_alike(halves.second, inline_flow_items(paragraph_of(second, true), TextLeafKey(), nodes));
        expect_alike(again, inline_flow_items(paragraph_of(joined, true), TextLeafKey(), nodes));
        // A half of few nodes is cut at each flow, as any short paragraph.
        const ObjectFace* first_chip = face_of(before, "c0");
        const ObjectFace* last_chip = face_of(before, "c299");
        if (first.size() > 100)
            EXPECT_EQ(face_of(halves.first, "c0"), first_chip);
        if (second.size() > 100)
            EXPECT_EQ(face_of(halves.second, "c299"), last_chip);
        EXPECT_EQ(face_of(again, "c0"), first_chip);
        EXPECT_EQ(face_of(again, "c299"), last_chip);
    }
}

TEST_F(BlockRendering, ALongParagraphsObjectsShowWhatTheirLinksAndPluginsGiveNow) {
    // A long paragraph keeps what its objects show from one flow to the next, as it keeps its pieces: once
    // their links resolve elsewhere, or other plugins draw them, it shows what a fresh paragraph shows.
    Paragraph paragraph;
    for (int each = 0; each < 300; ++each) {
        paragraph.push_str("word ");
        InlineNode box(MarkdownNode("box", each % 3 == 0 ? -4.0F : 6.0F));
        box.text = "b";
        if (each % 5 == 0)
            box.marks.push_back(
                {{0, 1}, TextMark{.link = LinkMark{.url = "https://a.org/" + std::to_string(each)}}});
        paragraph.push(std::move(box));
    }
    const auto expect_as_fresh = [&](std::string_view what) {
        SCOPED_TRACE(what);
        const auto found = inline_flow_items(Paragraph(paragraph).with_leaf_key(7), TextLeafKey(), nodes);
        Paragraph fresh;
        for (const auto& node : paragraph.inlines())
            fresh.push(node);
        const auto wanted = inline_flow_items(std::move(fresh).with_leaf_key(7), TextLeafKey(), nodes);
        ASSERT_EQ(found.size(), wanted.size());
        for (size_t item = 0; item < found.size(); ++item) {
            const auto* object = std::get_if<FlowObject>(&found[item]);
            if (!object)
                continue;
            const ObjectFace& ours = *object->face;
            const ObjectFace& theirs = *std::get<FlowObject>(wanted[item]).face;
            EXPECT_EQ(ours.link, theirs.link) << item;
            EXPECT_EQ(object->style, std::get<FlowObject>(wanted[item]).style) << item;
            EXPECT_EQ(ours.picture.has_value(), theirs.picture.has_value()) << item;
            EXPECT_EQ(static_cast<bool>(ours.render), static_cast<bool>(theirs.render)) << item;
            EXPECT_EQ(ours.size_key, theirs.size_key) << item;
        }
    };
    expect_as_fresh("no plugin");
    auto extensions = std::make_shared<MarkdownExtensions>();
    extensions->plugin(std::make_shared<Boxes>());
    nodes.extensions = extensions;
    expect_as_fresh("boxes");
    nodes.resolve_link = [](const Link& link) -> std::optional<Link> {
        if (link.url.view().ends_with("0"))
            return std::nullopt;
        return Link{SharedString(std::string(link.url.view()) + "#moved"), link.title};
    };
    expect_as_fresh("links resolved elsewhere");
}

TEST_F(BlockRendering, AnEditorsColoursReachTheTextAndChipsTheyCover) {
    // A paragraph of words and chips, coloured in ranges apart and in order, as an editor colours its
    // comments: what each text and chip gets is what it gets when the ranges must all be looked through.
    std::mt19937 random(5);
    const auto pick = [&](size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    };
    for (int round = 0; round < 30; ++round) {
        Paragraph paragraph("start ");
        for (int node = 0; node < 40; ++node) {
            if (pick(3) == 0) {
                MarkdownNode chip("chip");
                chip.text = "label";
                paragraph.push(InlineNode(chip));
            } else {
                paragraph.push_str(std::string(1 + pick(12), 'w') + " ");
            }
        }
        ColorRanges colours;
        for (size_t at = pick(8); at < 400; at += 1 + pick(30)) {
            const size_t end = at + pick(25);
            colours.push_back({{at, end}, Hsla{static_cast<float>(pick(10)) / 10, 1, 0.5F, 1}});
            at = end;
        }
        const auto items_with = [&](ColorRanges foregrounds) {
            nodes.host_foreground_highlights[7] = std::move(foregrounds);
            return inline_flow_items(Paragraph(paragraph).with_leaf_key(7), TextLeafKey(), nodes);
        };
        // Two ranges that overlap past the text put the ranges out of order without colouring anything.
        ColorRanges out_of_order = colours;
        out_of_order.push_back({{100000, 100010}, colors::black});
        out_of_order.push_back({{100005, 100020}, colors::white});
        const auto found = items_with(colours);
        const auto wanted = items_with(out_of_order);
        ASSERT_EQ(found.size(), wanted.size());
        for (size_t item = 0; item < found.size(); ++item) {
            if (const auto* text = std::get_if<FlowText>(&found[item])) {
                const auto& other = std::get<FlowText>(wanted[item]);
                EXPECT_TRUE(std::ranges::equal(text->highlights, other.highlights))
                    << "round " << round << ", item " << item;
            } else if (const auto* object = std::get_if<FlowObject>(&found[item])) {
                EXPECT_EQ(object->style.color, std::get<FlowObject>(wanted[item]).style.color)
                    << "round " << round << ", item " << item;
            }
        }
    }
}

TEST_F(BlockRendering, TheDeepestNestingStillDraws) {
    show_markdown(repeat("> - ", 200) + "a\n\n" + repeat("<ul><li>b", 200));
    EXPECT_GT(bounds_of(1).height(), 0);
}

// Drawing text ahead again after an edit shapes only the words that no earlier drawing drew in their look.
TEST_F(BlockRendering, TextAheadLeavesOutWordsDrawnBefore) {
    WordsAhead drawn;
    const auto words_of = [](const std::vector<TextAhead>& texts) {
        std::vector<std::string> words;
        for (const TextAhead& text : texts)
            for (const std::string_view word : split(text.text, ' '))
                words.emplace_back(word);
        std::ranges::sort(words);
        return words;
    };
    const auto ahead = [&](std::string_view source) {
        // The view may be drawn again after this returns, as the next one is shown: it holds what it reads,
        // and the words drawn as they stood when it was made.
        const auto document =
            std::make_shared<const ParsedDocument>(markdown::parse(SharedString(std::string(source))));
        auto texts = std::make_shared<std::vector<TextAhead>>();
        show([this, document, texts, drawn](Context& context) {
            std::vector<const BlockNode*> blocks;
            for (const auto& block : document->blocks)
                blocks.push_back(block.get());
            *texts = text_ahead(blocks, nodes, TextStyle{}, context, drawn);
            return div();
        });
        return *texts;
    };
    const std::vector<TextAhead> first = ahead("1. alpha beta\n2. gamma alpha\n\nbeta *beta*\n");
    // The numbers in the markers' look, the same word upright and slanted, each word once.
    EXPECT_THAT(words_of(first), ElementsAre("1.", "2.", "alpha", "beta", "beta", "gamma"));
    for (const TextAhead& text : first)
        drawn.add(text);
    EXPECT_EQ(drawn.size(), 6u);
    // An item more: its number and its one new word; "beta" slanted was drawn, "gamma" slanted was not.
    const std::vector<TextAhead> again =
        ahead("1. alpha beta\n2. gamma alpha\n3. delta beta\n\n*gamma beta*\n");
    EXPECT_THAT(words_of(again), ElementsAre("3.", "delta", "gamma"));
    EXPECT_TRUE(ahead("1. alpha beta\n").empty());
    drawn.clear();
    EXPECT_THAT(words_of(ahead("1. alpha beta\n")), ElementsAre("1.", "alpha", "beta"));
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
