#include "platform/element/image_element.h"
#include "support/bidi.h"
#include "support/utf8.h"
#include "tamsi/base/selection/selectable_test.h"
#include "tamsi/base/text/inline/inline_flow.h"
#include "tamsi/base/text/inline/leaf_geometry.h"

#include <map>
#include <set>

namespace quorbin::tamsi::base::text {
namespace {

using enum Affinity;

constexpr LeafKey leaf = 7;

FlowObject box(Size size = {30, 12}) {
    return FlowObject::of({.text = "box",
                           .render =
                               [size](const InlineRenderContext&, Context&) {
                                   return InlineElement{div().w(size.width).h(size.height).bg(colors::green),
                                                        size.height};
                               }},
                          0, std::make_shared<bool>());
}

class InlineTest : public SelectableTest {
protected:
    /// Shows what `render` gives as an editor would, and keeps its geometry.
    void show_leaf(std::function<Element()> render, float width, TextAlign align = TextAlign::Left) {
        show_text([=, this] { return Surface(*this, div().text_align(align).child(render())); }, width);
    }
    void show_flow(std::vector<InlineFlowItem> items, float width, TextAlign align = TextAlign::Left) {
        show_leaf([=] { return InlineFlow{"flow", items, {}, leaf}; }, width, align);
    }
    void show_flow_in(std::vector<InlineFlowItem> items, bidi::Direction direction) {
        show_leaf([=] { return InlineFlow{"flow", items, {}, leaf, 0, direction}; }, 600,
                  direction == bidi::Direction::RightToLeft ? TextAlign::Right : TextAlign::Left);
    }

    Point position_of(size_t offset, Affinity affinity) {
        return snap_to_device(leaves.at(leaf).position_for_caret({offset, affinity}), 16);
    }
    LeafCaret caret_at(float x, float y) { return leaves.at(leaf).caret_for_position({x, y}); }

    LeafColorRanges backgrounds;
    LeafGeometries leaves;
    std::shared_ptr<TestHost> view = std::make_shared<TestHost>();

private:
    class Surface : public ElementWrapper {
    public:
        Surface(InlineTest& test, Element content) : test_(test), content_(std::move(content)) {}

        void prepaint(Bounds bounds, Context& context) override {
            test_.leaves =
                collect_leaf_geometry(test_.backgrounds, [&] { ElementWrapper::prepaint(bounds, context); });
        }

    private:
        Element build(Context&) override { return std::move(content_); }

        InlineTest& test_;
        Element content_;
    };
};

TEST_F(InlineTest, ACaretAtAWrapHasTwoPlacesInTextAndInAFlow) {
    *view->state = {.text = "one two three\n\nx", .leaf_key = leaf};
    for (const bool as_flow : {false, true}) {
        SCOPED_TRACE(as_flow);
        if (as_flow)
            show_flow({FlowText{view->state->text}}, 100);
        else
            show_leaf([&] { return Inline(view->state, {}, {}); }, 100);
        EXPECT_EQ(position_of(8, Upstream), Point(80, 0));
        EXPECT_EQ(position_of(8, Downstream), Point(0, 20));
        EXPECT_EQ(position_of(13, Downstream), Point(50, 20));
        EXPECT_EQ(position_of(14, Upstream), Point(0, 40));
        EXPECT_EQ(position_of(99, Downstream), Point(10, 60));
        EXPECT_EQ(caret_at(99, 10), (LeafCaret{8, Upstream}));
        EXPECT_EQ(caret_at(-9, 30), (LeafCaret{8, Downstream}));
        EXPECT_EQ(caret_at(44, 30).offset, 12);
        EXPECT_EQ(caret_at(70, 50).offset, 14);
        EXPECT_EQ(caret_at(70, 500).offset, 16);
    }
}

TEST_F(InlineTest, AnObjectIsThreeBytesOfTheLeaf) {
    backgrounds[leaf] = {{{4, 6}, colors::red}};
    show_flow({FlowText{"hell "}, box(), FlowText{"abc\n"}}, 210, TextAlign::Center);
    EXPECT_EQ(position_of(5, Upstream), Point(100, 0));
    EXPECT_EQ(position_of(8, Downstream), Point(130, 0));
    EXPECT_EQ(position_of(9, Downstream), Point(140, 0));
    EXPECT_EQ(position_of(12, Downstream), Point(105, 20));
    EXPECT_EQ(caret_at(114, 10), (LeafCaret{5, Downstream}));
    EXPECT_EQ(caret_at(115.01F, 10), (LeafCaret{8, Upstream}));
    EXPECT_EQ(color_at({95, 10}), 0xff0000);
    EXPECT_EQ(color_at({128, 10}), 0xff0000);
    EXPECT_EQ(color_at({135, 1}), 0xffffff);
}

TEST_F(InlineTest, TheHeightOfAnObjectMisleadsNeitherClicksNorCarets) {
    show_flow({FlowText{"one two "}, box({20, 50}), FlowText{"\n"}, box({20, 6}), FlowText{"x"}}, 200);
    EXPECT_EQ(caret_at(21, 1).offset, 2);
    const Point beside_text = position_of(15, Downstream);
    EXPECT_EQ(position_of(15, Upstream), beside_text);
    EXPECT_EQ(caret_at(29, leaves.at(leaf).position_for_caret({15}).y).offset, 16);
}

TEST_F(InlineTest, EveryCaretOfAMixedFlowIsFoundAgainAtItsPosition) {
    const HighlightRuns looks{
        {{4, 9}, {.font_family = "serif", .size_factor = 0.875F, .code_box = std::make_shared<Style>()}},
        {{10, 16}, {.style = {.font_weight = FontWeight::Bold}, .font_family = "serif"}},
        {{16, 18}, {.size_factor = 0.75F, .baseline_shift = -0.25F}}};
    const std::string text = "the code() office12 and some more words";
    show_flow({FlowText{text, looks}, box({25, 40}), FlowText{"end"}}, 130, TextAlign::Right);
    const LeafGeometry& geometry = leaves.at(leaf);
    // Where a drawing copied elsewhere shows it, as a cached row moved down by a line added above it.
    LeafGeometries moved = leaves;
    const Point by{7, 30};
    move_leaf_geometry(moved, by, {{0, 0}, {500, 500}});
    for (size_t offset = 0; offset <= text.size() + 6; ++offset) {
        if (offset > text.size() && offset < text.size() + 3)
            continue;
        for (const Affinity affinity : {Upstream, Downstream}) {
            const Point middle =
                geometry.position_for_caret({offset, affinity}) + Point{0, geometry.line_height() / 2};
            EXPECT_EQ(geometry.caret_for_position(middle).offset, offset);
            const Point there = moved.at(leaf).position_for_caret({offset, affinity});
            const Point wanted = geometry.position_for_caret({offset, affinity}) + by;
            EXPECT_NEAR(there.x, wanted.x, 0.001F);
            EXPECT_NEAR(there.y, wanted.y, 0.001F);
            EXPECT_EQ(moved.at(leaf).caret_for_position(middle + by).offset, offset);
        }
    }
}

TEST_F(InlineTest, ARightToLeftParagraphRunsFromTheRightAcrossItsObjects) {
    // The first word ends at 8, the object at 13, and the bracket and space at 15.
    show_flow({FlowText{"שלום ("}, box(), FlowText{") "}, box(), FlowText{" עולם שלום"}}, 200,
              TextAlign::Right);
    EXPECT_NEAR(position_of(0, Downstream).x, 200, 0.1);
    const LeafGeometry& geometry = leaves.at(leaf);
    float previous = 201;
    for (const size_t offset : {0, 2, 8, 9, 10, 13, 14, 15, 18, 19, 27}) {
        const Point place = geometry.position_for_caret({offset});
        EXPECT_LT(place.x, previous) << offset;
        EXPECT_EQ(caret_at(place.x, 10).offset, offset);
        previous = place.x;
    }
    EXPECT_NEAR(position_of(28, Downstream).x, 200, 0.1);

    // In an English paragraph, a text that begins with Hebrew keeps its English words on the right.
    show_flow({FlowText{"a "}, box(), FlowText{"שלום b"}}, 200);
    EXPECT_EQ(position_of(2, Downstream).x, 20);
    EXPECT_GT(position_of(14, Downstream).x, position_of(7, Downstream).x);
}

/// The pieces of each line of the leaf, from left to right: their text, or "#" for an object.
std::vector<std::string> lines_from_the_left(const LeafGeometry& geometry) {
    std::vector<const LeafPiece*> pieces;
    for (const LeafPiece& piece : geometry.pieces)
        pieces.push_back(&piece);
    std::ranges::sort(pieces, {}, [](const LeafPiece* piece) {
        return std::pair(piece->line.top(), piece->bounds.left());
    });
    std::vector<std::string> lines;
    std::optional<float> top;
    for (const LeafPiece* piece : pieces) {
        if (piece->line.top() != top)
            lines.emplace_back();
        else
            lines.back() += "|";
        top = piece->line.top();
        lines.back() += piece->laid_out ? std::string(piece->laid_out->text.view()) : "#";
    }
    return lines;
}

// A paragraph has one direction, that of its first letter, and every line of it is ordered under it: a line
// that begins with a word of the other direction, after a line feed or a wrap, keeps its runs in that order.
// An object typed at the paragraph's end stands at the end of its line.
TEST_F(InlineTest, EveryLineOfAParagraphIsOrderedUnderItsDirection) {
    const struct {
        std::vector<InlineFlowItem> items;
        bool right_to_left;
    } paragraphs[] = {
        {{FlowText{"Let "}, box(),
          FlowText{" on [0, 1]. % why?\nשלום עולם and then more\nשלום the end עולם ok "}, box()},
         false},
        {{FlowText{"שלום "}, box(), FlowText{" עולם. % מה?\nabc def שלום\nend עולם "}, box()}, true},
    };
    for (const auto& [items, right_to_left] : paragraphs) {
        for (const float width : {600.0F, 260.0F, 170.0F, 120.0F}) {
            SCOPED_TRACE(testing::Message() << right_to_left << " at " << width);
            show_flow(items, width, right_to_left ? TextAlign::Right : TextAlign::Left);
            const LeafGeometry& geometry = leaves.at(leaf);
            std::map<float, std::vector<const LeafPiece*>> lines;
            for (const LeafPiece& piece : geometry.pieces)
                lines[piece.line.top()].push_back(&piece);
            ASSERT_GE(lines.size(), 3u);
            for (auto& [top, pieces] : lines) {
                // From the line's start: with no numbers in a run of the other direction, the runs of a line
                // follow each other in the text's order.
                std::ranges::sort(pieces, {}, [&](const LeafPiece* piece) {
                    return right_to_left ? -piece->bounds.right() : piece->bounds.left();
                });
                for (size_t index = 1; index < pieces.size(); ++index) {
                    EXPECT_GE(pieces[index]->range.start, pieces[index - 1]->range.end)
                        << "line at " << top << ", piece " << index;
                }
                // The carets in the words of the paragraph's own direction, taken in the text's order, move
                // away from the line's start.
                std::optional<float> previous;
                const auto own = right_to_left ? bidi::Direction::RightToLeft : bidi::Direction::LeftToRight;
                std::ranges::sort(pieces, {}, [](const LeafPiece* piece) { return piece->range.start; });
                for (const LeafPiece* piece : pieces) {
                    if (!piece->laid_out || bidi::first_strong_direction(piece->laid_out->text.view()) != own)
                        continue;
                    for (size_t offset = piece->range.start; offset < piece->range.end; ++offset) {
                        if (utf8::is_continuation(piece->laid_out->text.view()[offset - piece->range.start]))
                            continue;
                        const float x = geometry.position_for_caret({offset}).x * (right_to_left ? -1 : 1);
                        if (previous)
                            EXPECT_GT(x, *previous) << "caret at " << offset;
                        previous = x;
                    }
                }
            }
            const LeafPiece& last = geometry.pieces.back();
            EXPECT_EQ(last.kind, LeafPiece::Kind::Box);
            for (const LeafPiece& piece : geometry.pieces) {
                if (piece.line == last.line && &piece != &last) {
                    EXPECT_TRUE(right_to_left ? piece.bounds.left() >= last.bounds.right()
                                              : piece.bounds.right() <= last.bounds.left());
                }
            }
        }
    }
    show_flow(paragraphs[0].items, 170);
    EXPECT_EQ(lines_from_the_left(leaves.at(leaf)),
              (std::vector<std::string>{"Let |#| on [0, 1]. ", "% why?", "שלום עולם| and ", "then more",
                                        "שלום| the end |עולם| ", "ok |#"}));
}

// A line is ordered as its whole paragraph reads: an address wrapped after its "http://" in a right-to-left
// paragraph keeps the "://" with its letters, where the line read alone ends on those neutrals and shows
// them, in the paragraph's direction, as "//:http"; so too the slash that ends the next line.
TEST_F(InlineTest, AnAddressWrappedInARightToLeftParagraphKeepsItsOrder) {
    show_leaf(
        [] {
            return InlineFlow{"flow", {FlowText{"مثل "}, box(), FlowText{" http://example.org/arabic ثم"}},
                              {},     leaf,
                              0,      bidi::Direction::RightToLeft};
        },
        160, TextAlign::Right);
    const std::vector<std::string> lines = lines_from_the_left(leaves.at(leaf));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "http://| |#|مثل ");
    EXPECT_EQ(lines[1], "example.org/");
}

// A paragraph of text alone, without objects, is drawn as one text, not as a flow: its lines after a line
// feed are ordered under its direction all the same. On the second line of each, the English words come after
// the Hebrew ones in a left-to-right paragraph, and before them, on the right, in a right-to-left one.
TEST_F(InlineTest, ATextOfOneParagraphOrdersEveryLineUnderItsDirection) {
    const struct {
        std::string_view text;
        TextAlign align;
    } paragraphs[] = {
        {"ABC first % note\nשלום עולם טוב, and more.", TextAlign::Left},
        {"שלום עולם % הערה\nand then more שלום", TextAlign::Right},
    };
    for (const auto& [text, align] : paragraphs) {
        for (const bool as_flow : {false, true}) {
            SCOPED_TRACE(testing::Message() << text << (as_flow ? " as a flow" : ""));
            *view->state = {.text = SharedString(text), .leaf_key = leaf};
            if (as_flow)
                show_flow({FlowText{view->state->text}}, 600, align);
            else
                show_leaf([&] { return Inline(view->state, {}, {}).in_one_paragraph(); }, 600, align);
            const size_t second = text.find('\n') + 1;
            const size_t english = text.find("and");
            const size_t hebrew = text.find("שלום", second);
            EXPECT_EQ(position_of(english, Downstream).y, position_of(hebrew + 2, Downstream).y);
            EXPECT_GT(position_of(english, Downstream).x, position_of(hebrew + 2, Downstream).x);
        }
    }
    // Given the paragraph's direction, where markup shown before its first word would say otherwise.
    *view->state = {.text = SharedString("\\emph{שלום} and more"), .leaf_key = leaf};
    const size_t english = view->state->text.view().find("and");
    for (const bool as_flow : {false, true}) {
        SCOPED_TRACE(as_flow ? "a flow of the other direction" : "a text of the other direction");
        if (as_flow) {
            show_flow_in({FlowText{view->state->text}}, bidi::Direction::RightToLeft);
        } else {
            show_leaf(
                [&] { return Inline(view->state, {}, {}).in_one_paragraph(bidi::Direction::RightToLeft); },
                600, TextAlign::Right);
        }
        EXPECT_LT(position_of(english, Downstream).x, position_of(9, Downstream).x);
    }
    // A text of lines that are paragraphs of their own, as code, orders each by its own first letter.
    *view->state = {.text = SharedString("ABC first\nשלום עולם טוב, and more."), .leaf_key = leaf};
    show_leaf([&] { return Inline(view->state, {}, {}); }, 600);
    EXPECT_LT(position_of(view->state->text.view().find("and"), Downstream).x, position_of(12, Downstream).x);
}

// Home and End go to where the line begins and ends in the text's order, which in a line of both directions
// is not where it begins and ends on screen.
TEST_F(InlineTest, TheEndsOfALineAreThoseOfItsText) {
    const struct {
        std::vector<InlineFlowItem> items;
        float width;
        /// At the middle of each line, from the top.
        std::vector<std::pair<size_t, size_t>> ends;
    } cases[] = {
        {{FlowText{"ABC שלום עולם טוב"}}, 600, {{0, 28}}},
        {{FlowText{"שלום עולם טוב ABC"}}, 600, {{0, 28}}},
        {{FlowText{"abc def ghi"}}, 600, {{0, 11}}},
        {{FlowText{"שלום עולם"}}, 600, {{0, 17}}},
        // Wrapped, with an object at the end and a line feed.
        {{FlowText{"one two שלום עולם three four\nטוב end "}, box()},
         120,
         {{0, 17}, {17, 32}, {32, 36}, {37, 51}}},
    };
    for (const auto& [items, width, ends] : cases) {
        SCOPED_TRACE(std::get<FlowText>(items.front()).text.view());
        show_flow(items, width);
        const LeafGeometry& geometry = leaves.at(leaf);
        std::set<float> tops;
        for (const LeafPiece& piece : geometry.pieces)
            tops.insert(piece.line.top());
        ASSERT_EQ(tops.size(), ends.size());
        size_t line = 0;
        for (const float top : tops) {
            const auto [start, end] = geometry.line_ends({width / 2, top + geometry.line_height() / 2});
            EXPECT_EQ(std::pair(start.offset, end.offset), ends[line]) << "line " << line;
            // Each stays on its line: the end of a wrapped line is also the start of the next.
            EXPECT_EQ(geometry.position_for_caret(start).y, top);
            EXPECT_EQ(geometry.position_for_caret(end).y, top);
            ++line;
        }
    }
}

TEST_F(InlineTest, WhatCannotBeDrawnIsShownAsText) {
    FlowObject unusable = box({0, 12});
    unusable.edit_face().text = "a\nb";
    show_flow({unusable, FlowImage{.source = ImageSource::bytes("no image"), .alt = "alt"}}, 200);
    ASSERT_TRUE(wait_until([&] { return find_text("alt").has_value(); }));
    EXPECT_EQ(texts(), (std::vector<std::string>{"a b", "alt"}));
    EXPECT_NEAR(leaves.at(leaf).pieces[0].bounds.width(), 30, 0.01);
    EXPECT_GT(leaves.at(leaf).pieces[1].bounds.width(), 45);
}

TEST_F(InlineTest, ObjectsOfManyLooksInOneFlowAreEachRenderedInTheirOwn) {
    // Each is as wide as its look says, in more looks than a flow keeps worked out, in an order that comes
    // back to earlier ones.
    std::vector<InlineFlowItem> items;
    for (int each = 0; each < 14; ++each) {
        FlowObject object = box();
        object.edit_face().render = [](const InlineRenderContext& run, Context&) {
            const TextStyle& look = run.text_style;
            const float width =
                10 + std::round(look.color.h * 110) + (look.font_weight == FontWeight::Bold ? 200 : 0);
            return InlineElement{div().w(width).h(12), 12.0F};
        };
        object.style = {.color = Hsla{static_cast<float>(each % 11) / 11, 1, 0.5F, 1},
                        .font_weight = each % 3 == 0 ? FontWeight::Bold : FontWeight::Normal};
        object.number = static_cast<std::uint64_t>(each);
        items.emplace_back(std::move(object));
    }
    show_flow(items, 8000);
    ASSERT_EQ(leaves.at(leaf).pieces.size(), items.size());
    for (size_t each = 0; each < items.size(); ++each) {
        const float wanted = static_cast<float>(10 + each % 11 * 10 + (each % 3 == 0 ? 200 : 0));
        EXPECT_FLOAT_EQ(leaves.at(leaf).pieces[each].bounds.width(), wanted) << each;
    }
}

// A flow of thousands of objects, drawn frame after frame, keeps its measure while nothing changed, and one
// that changed, in all its objects or in one, is measured anew.
TEST_F(InlineTest, ALongFlowDrawnAgainMeasuresEachObjectAsItsOwn) {
    std::vector<InlineFlowItem> items;
    const auto width_of = [](float width, size_t each) {
        return width + static_cast<float>(each % 3) + (each == 4321 ? 20.0F : 0.0F);
    };
    bool started = false;
    for (const float width : {7.0F, 7.0F, 11.0F, 11.0F, 7.0F}) {
        items.clear();
        for (size_t each = 0; each < 6000; ++each) {
            FlowObject object = box({width_of(width, each), 12});
            object.number = each;
            items.emplace_back(std::move(object));
        }
        if (!started)
            show_leaf([&] { return InlineFlow{"flow", items, {}, leaf}; }, 4000);
        else
            redraw();
        started = true;
        const auto& pieces = leaves.at(leaf).pieces;
        ASSERT_EQ(pieces.size(), items.size());
        for (size_t each = 0; each < pieces.size(); ++each)
            ASSERT_FLOAT_EQ(pieces[each].bounds.width(), width_of(width, each)) << width << " " << each;
    }
}

// The looks that a flow's objects were rendered in last are taken again only in the text style they were
// worked out in: a flow drawn again in a larger text, or another colour, renders its objects in that.
TEST_F(InlineTest, ObjectsDrawnAgainInAnotherTextStyleTakeItsLook) {
    FlowObject object = box();
    object.edit_face().render = [](const InlineRenderContext& run, Context&) {
        const float width = run.font_size * 2 + std::round(run.text_style.color.h * 100);
        return InlineElement{div().w(width).h(12), 12.0F};
    };
    const std::vector<InlineFlowItem> items{FlowText{"a "}, object, FlowText{" b"}};
    float size = 16;
    Hsla color = Hsla{0.2F, 1, 0.5F, 1};
    show_leaf(
        [&] { return div().text_size(size).text_color(color).child(InlineFlow{"flow", items, {}, leaf}); },
        600);
    for (const auto& [new_size, hue] :
         {std::pair(16.0F, 0.2F), std::pair(20.0F, 0.2F), std::pair(20.0F, 0.5F)}) {
        size = new_size;
        color.h = hue;
        redraw();
        ASSERT_EQ(leaves.at(leaf).pieces.size(), 3);
        EXPECT_FLOAT_EQ(leaves.at(leaf).pieces[1].bounds.width(), size * 2 + std::round(hue * 100))
            << size << " " << hue;
    }
}

// What an object is rendered from: a box of a width in pixels past the font size, or words, which wrap in a
// line narrower than they are.
struct Drawn {
    float width = 0;
    std::string words;
};

struct ShownObject {
    std::shared_ptr<const Drawn> from;
    bool bold = false;
};

/// A line of text and an object for each of `objects`; `renders` counts what the objects render.
std::vector<InlineFlowItem> flow_of(const std::vector<ShownObject>& objects, std::shared_ptr<int> renders) {
    std::vector<InlineFlowItem> items;
    for (size_t each = 0; each < objects.size(); ++each) {
        items.emplace_back(FlowText{"\nline " + std::to_string(each) + " "});
        FlowObject object = box();
        object.edit_face().render = [renders, from = objects[each].from](const InlineRenderContext& run,
                                                                         Context&) {
            ++*renders;
            const float bold = run.text_style.font_weight == FontWeight::Bold ? 7 : 0;
            if (!from->words.empty())
                return InlineElement{div().bg(colors::blue).child(from->words).into_element(), std::nullopt};
            return InlineElement{div().w(from->width + run.font_size + bold).h(12).bg(colors::green), 12.0F};
        };
        object.edit_face().size_key =
            fmt::format("{} {}", objects[each].from->width, objects[each].from->words);
        object.style.font_weight = objects[each].bold ? FontWeight::Bold : FontWeight::Normal;
        object.number = each;
        items.emplace_back(std::move(object));
    }
    return items;
}

// A flow drawn again keeps the measures of the objects whose size key, text and style stayed and renders them
// only where they are drawn; one that changed, or a flow in another text size, is measured anew. At each
// frame, it shows and tells what a flow measured afresh beside it does.
TEST_F(InlineTest, ObjectsRenderedFromWhatTheyWereKeepTheirMeasure) {
    const auto drawn = [](float width, std::string words = {}) {
        return std::make_shared<const Drawn>(Drawn{width, std::move(words)});
    };
    std::vector<ShownObject> objects;
    for (int each = 0; each < 40; ++each)
        objects.push_back({drawn(static_cast<float>(each % 9))});
    objects[12].from = drawn(0, "words that are too long for one line of the flow");
    auto kept_renders = std::make_shared<int>(0);
    auto fresh_renders = std::make_shared<int>(0);
    float size = 16;
    constexpr float width = 200;
    constexpr Size window{2 * width, 150};
    const auto content = [&] {
        return div()
            .flex()
            .flex_row()
            .items_start()
            .text_size(size)
            .child(div().w(width).child(InlineFlow{"flow", flow_of(objects, kept_renders), {}, leaf}))
            .child(
                div().w(width).child(InlineFlow{{}, flow_of(objects, fresh_renders), {}, LeafKey{leaf + 1}}));
    };
    const auto shows_the_fresh_flow = [&] {
        const auto& kept = leaves.at(leaf).pieces;
        const auto& fresh = leaves.at(leaf + 1).pieces;
        const Point beside{width, 0};
        ASSERT_EQ(kept.size(), fresh.size());
        for (size_t each = 0; each < kept.size(); ++each) {
            EXPECT_EQ(kept[each].range, fresh[each].range) << each;
            EXPECT_EQ(kept[each].bounds + beside, fresh[each].bounds) << each;
        }
        EXPECT_TRUE(colors_in({{0, 0}, {width, window.height}}) ==
                    colors_in({{width, 0}, {width, window.height}}));
    };

    show_leaf(content, 2 * width);
    resize(window);
    ASSERT_GT(leaves.at(leaf).bounds().height(), 4 * window.height);
    shows_the_fresh_flow();
    *kept_renders = 0;
    *fresh_renders = 0;
    redraw();
    shows_the_fresh_flow();
    // A flow measured afresh measures the objects of one size key once.
    EXPECT_EQ(*fresh_renders, 10);
    EXPECT_GT(*kept_renders, 0);
    EXPECT_LT(*kept_renders, 20);

    const std::vector<std::pair<std::string, std::function<void()>>> edits{
        {"two replaced", [&] { objects[3].from = drawn(30), objects[30].from = drawn(2); }},
        {"a larger text", [&] { size = 20; }},
        {"one bold", [&] { objects[5].bold = true; }},
        {"one gone", [&] { objects.erase(objects.begin() + 7); }},
        {"one drawn as another", [&] { objects[2].from = objects[9].from; }},
        {"the long words changed",
         [&] { objects[11].from = drawn(0, "other words, as long as those were or more"); }},
        {"the first text size again", [&] { size = 16; }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        redraw();
        shows_the_fresh_flow();
    }
}

// A long flow met for the first time, as each paragraph that an Enter cuts one into or the one that a
// Backspace joins them into, takes the measures of the objects that it shares with the flow it was cut from
// and renders only those it draws. It shows and tells what flows measured afresh beside it do.
TEST_F(InlineTest, ALongFlowCutFromAnotherTakesTheMeasuresOfTheObjectsItShares) {
    std::vector<ShownObject> objects;
    for (int each = 0; each < 160; ++each)
        objects.push_back({std::make_shared<const Drawn>(Drawn{static_cast<float>(each % 150)})});
    auto renders = std::make_shared<int>(0);
    auto fresh_renders = std::make_shared<int>(0);
    constexpr float width = 200;
    constexpr Size window{2 * width, 150};
    using Flows = std::vector<std::pair<std::string, std::vector<ShownObject>>>;
    Flows flows{{"whole", objects}};
    const auto content = [&] {
        Div kept = div().w(width);
        Div fresh = div().w(width);
        for (size_t each = 0; each < flows.size(); ++each) {
            const auto& [id, shown] = flows[each];
            kept = std::move(kept).child(
                InlineFlow{ElementId(id), flow_of(shown, renders), {}, LeafKey{leaf + each}});
            fresh = std::move(fresh).child(
                InlineFlow{{}, flow_of(shown, fresh_renders), {}, LeafKey{leaf + flows.size() + each}});
        }
        return div().flex().flex_row().items_start().child(std::move(kept)).child(std::move(fresh));
    };
    const auto shows_the_fresh_flows = [&] {
        const Point beside{width, 0};
        for (size_t each = 0; each < flows.size(); ++each) {
            const auto& kept = leaves.at(leaf + each).pieces;
            const auto& fresh = leaves.at(leaf + flows.size() + each).pieces;
            ASSERT_EQ(kept.size(), fresh.size()) << each;
            for (size_t piece = 0; piece < kept.size(); ++piece) {
                EXPECT_EQ(kept[piece].range, fresh[piece].range) << each << " " << piece;
                EXPECT_EQ(kept[piece].bounds + beside, fresh[piece].bounds) << each << " " << piece;
            }
        }
        EXPECT_TRUE(colors_in({{0, 0}, {width, window.height}}) ==
                    colors_in({{width, 0}, {width, window.height}}));
    };

    show_leaf(content, 2 * width);
    resize(window);
    ASSERT_GT(leaves.at(leaf).bounds().height(), 10 * window.height);
    shows_the_fresh_flows();
    const std::vector<std::pair<std::string, Flows>> edits{
        {"cut in two",
         {{"first", {objects.begin(), objects.begin() + 80}},
          {"second", {objects.begin() + 80, objects.end()}}}},
        {"joined again", {{"joined", objects}}},
        {"cut and one changed",
         {{"start", {objects.begin(), objects.begin() + 90}},
          {"end", {objects.begin() + 90, objects.end()}}}},
    };
    for (const auto& [name, cut] : edits) {
        SCOPED_TRACE(name);
        flows = cut;
        if (name == "cut and one changed")
            flows[1].second[3].from = std::make_shared<const Drawn>(Drawn{155});
        *renders = 0;
        *fresh_renders = 0;
        redraw();
        shows_the_fresh_flows();
        // Flows measured afresh render an object for each size key.
        EXPECT_GE(*fresh_renders, 150);
        EXPECT_GT(*renders, 0);
        EXPECT_LT(*renders, 30);
    }
}

TEST(FlowItemRoom, ALongFlowThatGoesLeavesItsItemsMemoryToTheNext) {
    const auto gone = [](size_t count) {
        std::vector<InlineFlowItem> items = room_for_flow_items(count);
        items.reserve(count);
        for (size_t each = 0; each < count; ++each)
            items.emplace_back(each % 2 == 0 ? InlineFlowItem(FlowText{"word "}) : InlineFlowItem(box()));
        const void* memory = items.data();
        {
            Element dropped = InlineFlow{"flow", std::move(items)}.into_element();
        }
        return memory;
    };
    // A flow of a few items leaves nothing: a long one's room stays for the next long one.
    gone(40);
    EXPECT_EQ(room_for_flow_items(40).capacity(), 0);
    const void* long_one = gone(8000);
    // A short flow after it leaves the room to the next long one.
    EXPECT_EQ(room_for_flow_items(40).capacity(), 0);
    const std::vector<InlineFlowItem> room = room_for_flow_items(7000);
    EXPECT_EQ(room.data(), long_one);
    EXPECT_TRUE(room.empty());
    EXPECT_EQ(room_for_flow_items(7000).capacity(), 0);
}

// A picture that the flow paints itself lands on the very pixels, in lines broken at the same places, as the
// image element of its size that would draw it otherwise: at fractional sizes and places, in every scale.
TEST_F(InlineTest, APictureIsDrawnWhereAnImageElementOfItsSizeWouldDrawIt) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 23; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(11 * x), static_cast<std::uint8_t>(23 * y), 90, 255});
    }
    const SharedImage image = Image::from_rgba(23, 11, std::move(rgba));
    struct Case {
        Size size;
        std::optional<float> baseline;
        float scale;
    };
    const Case cases[] = {
        {{12.5F, 6.25F}, 5.1F, 1},
        {{12.5F, 6.25F}, 5.1F, 1.5F},
        {{31.3F, 17.7F}, 12.4F, 2},
        {{7.6F, 21.3F}, std::nullopt, 1.25F},
        {{40, 9}, 9, 1.5F},
        // Wider than its line.
        {{120.4F, 9.5F}, 7, 1.5F},
        // Not drawn, and shown as its text, either way.
        {{12, 8}, 9, 1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message()
                     << each.size.width << "x" << each.size.height << " at " << each.scale);
        const auto flow_with = [&](bool as_picture) {
            FlowObject object = FlowObject::of({.text = "pic"}, 0, std::make_shared<bool>());
            if (as_picture) {
                object.edit_face().picture = InlinePicture{image, each.size, each.baseline};
            } else {
                object.edit_face().render = [&](const InlineRenderContext&, Context&) {
                    return InlineElement{img(image).w(px(each.size.width)).h(px(each.size.height)),
                                         each.baseline};
                };
            }
            std::vector<InlineFlowItem> items{FlowText{"ab c"}};
            for (std::uint64_t number = 1; number <= 5; ++number) {
                object.number = number;
                items.emplace_back(object);
                items.emplace_back(FlowText{number % 2 ? " d, " : "e"});
            }
            return items;
        };
        const auto drawn = [&](bool as_picture) {
            show_flow(flow_with(as_picture), 97.3F);
            resize({300, 200}, each.scale);
            std::vector<Bounds> pieces;
            for (const auto& piece : leaves.at(leaf).pieces)
                pieces.push_back(piece.bounds);
            return std::pair(pieces, colors_in({{0, 0}, {150, 120}}));
        };
        const auto [element_pieces, element_pixels] = drawn(false);
        const auto [picture_pieces, picture_pixels] = drawn(true);
        EXPECT_EQ(picture_pieces, element_pieces);
        EXPECT_TRUE(picture_pixels == element_pixels);
        EXPECT_EQ(std::ranges::count(texts(), "pic"), each.baseline > each.size.height ? 5 : 0);
    }
}

// A block of text that stands in a line, as a document's title does, is laid out in the line's width when it
// is wider, and back at its own when the room allows.
TEST_F(InlineTest, AnObjectWiderThanItsLineWrapsItsTextInIt) {
    const FlowObject block = FlowObject::of(
        {.text = "block", .render = [](const InlineRenderContext&, Context&) {
             return InlineElement{
                 v_flex().items_center().child(div().child("one two three four")).into_element(),
                 std::nullopt};
         }});
    for (const float width : {100.0F, 300.0F, 100.0F}) {
        SCOPED_TRACE(width);
        show_flow({FlowText{"a "}, block, FlowText{"b"}}, width);
        const Bounds object = leaves.at(leaf).pieces[1].bounds;
        const auto text = find_text("one two three four");
        ASSERT_TRUE(text);
        EXPECT_TRUE(object.contains(text->center()));
        if (width < 180) {
            EXPECT_EQ(object.height(), 40);
            EXPECT_LE(object.width(), width);
            EXPECT_EQ(text->height(), 40);
            EXPECT_LE(text->right(), width);
            EXPECT_GE(leaves.at(leaf).pieces[2].bounds.top(), object.top());
        } else {
            EXPECT_EQ(object.size, (Size{180, 20}));
            EXPECT_EQ(text->height(), 20);
        }
    }
}

TEST_F(InlineTest, ARevealReportsTheRowOfItsOffset) {
    const RevealAt reveal{std::make_shared<std::optional<RevealReport>>(), 9};
    show_flow({FlowText{.text = "one two three", .reveal = reveal}}, 100);
    EXPECT_EQ(snap_to_device(reveal.slot->value().bounds, 1), (Bounds{{10, 20}, {10, 20}}));
    EXPECT_TRUE(reveal.slot->value().visible);
}

TEST_F(InlineTest, ARevealInALongFlowReportsTheRowOfItsOffsetWhereverItStands) {
    // Texts of many lines between objects, the last far below the window.
    std::vector<InlineFlowItem> items;
    std::vector<size_t> leaf_starts;
    size_t leaf_start = 0;
    for (int stretch = 0; stretch < 8; ++stretch) {
        std::string text;
        for (int word = 0; word < 40 + 7 * stretch; ++word)
            text += "w" + std::to_string(word % 10) + (word % 3 ? " " : "ide ");
        leaf_starts.push_back(leaf_start);
        leaf_start += text.size() + leaf_object_length;
        items.emplace_back(FlowText{text});
        FlowObject object = box();
        object.number = stretch + 1;
        items.emplace_back(object);
    }
    struct Case {
        size_t stretch;
        size_t offset;
    };
    // At a text's start, inside it, past its end (where its last letter shows), and where its rows begin.
    std::vector<Case> cases{{0, 0}, {0, 45}, {3, 0}, {3, 101}, {5, 230}, {7, 0}, {7, 333}, {7, 100000}};
    show_flow(items, 120);
    for (const LeafPiece& piece : leaves.at(leaf).pieces) {
        for (const size_t stretch : {size_t{3}, size_t{7}}) {
            if (piece.kind == LeafPiece::Kind::Text && piece.range.start > leaf_starts[stretch] &&
                piece.range.start < leaf_starts[stretch] + 200)
                cases.push_back({stretch, piece.range.start - leaf_starts[stretch]});
        }
    }
    ASSERT_GT(cases.size(), 12);
    for (const Case each : cases) {
        const size_t item = 2 * each.stretch;
        const size_t size = std::get<FlowText>(items[item]).text.size();
        SCOPED_TRACE(testing::Message() << each.stretch << " at " << each.offset);
        const RevealAt reveal{std::make_shared<std::optional<RevealReport>>(), each.offset};
        std::vector<InlineFlowItem> revealing = items;
        std::get<FlowText>(revealing[item]).reveal = reveal;
        show_flow(revealing, 120);
        ASSERT_TRUE(reveal.slot->has_value());
        const size_t shown = std::min(each.offset, size - 1);
        const Point caret = position_of(leaf_starts[each.stretch] + shown, Downstream);
        EXPECT_EQ(snap_to_device(reveal.slot->value().bounds.origin, 16), caret);
    }
}

TEST_F(InlineTest, TheSelectionOfAFlowCoversItsTextsAndObjects) {
    view->state->text = "one two three";
    const FlowObject object = box();
    show_text(
        [&] {
            return view->view(
                InlineFlow{"flow", {FlowText{.text = view->state->text, .state = view->state}, object}});
        },
        100);
    drag({41, 10}, {21, 30});
    EXPECT_EQ(selected_text(), "two th");
    EXPECT_FALSE(*object.selected);

    for (const CopyProjection& projection : view->painted.copy_projections)
        projection.reset();
    for (const CopyProjection& projection : view->painted.copy_projections)
        projection.project({{61, 10}, {70, 30}});
    EXPECT_EQ(view->selected(), "o three");
    EXPECT_TRUE(*object.selected);

    multi_click({65, 28}, 2);
    EXPECT_EQ(view->selected(), "");
    EXPECT_TRUE(*object.selected);
    multi_click({5, 10}, 3);
    EXPECT_EQ(view->selected(), "one two three");
    EXPECT_TRUE(*object.selected);
}

TEST_F(InlineTest, ALinkIsRecolouredHasATooltipAndIsFollowedUnlessTextIsSelected) {
    view->state->text = "████ ████";
    view->look.link_hover_color = colors::red;
    view->link_tooltip = [](const LinkMark& link, Context&) -> AnyView {
        return make_entity<test::FunctionView>([url = link.url](Context&) -> Element { return url; });
    };
    std::vector<SharedString> followed;
    show_text([&] {
        return view->view(
            Inline(view->state, LinkRanges{{{0, 6}, {"first"}}, {{6, 12}, {"second"}}}, {},
                   [&](const SharedString& url, const ClickEvent&) { followed.push_back(url); }));
    });
    move_mouse({35, 12});
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(color_at({25, 8}), 0xff0000);
    EXPECT_EQ(color_at({5, 8}), 0);
    EXPECT_TRUE(find_text("second"));
    move_mouse({75, 10});
    EXPECT_EQ(color_at({25, 8}), 0);
    EXPECT_FALSE(find_text("second"));

    drag({75, 10}, {5, 10});
    click({75, 10});
    click({5, 10});
    EXPECT_EQ(followed, std::vector<SharedString>{"first"});
}

// A long flow in a box that scrolls places and paints only the text near what shows, yet at every place it
// is scrolled to, carets and hits find every line where the whole flow shown at once has it, and what shows
// is that flow's pixels.
TEST_F(InlineTest, AScrolledFlowIsHitAndDrawnAsTheWholeFlowShown) {
    // Six stretches of ten lines, each with a code box and ending in an object.
    std::vector<InlineFlowItem> items;
    std::string text;
    const HighlightRuns looks{{{30, 50}, {.code_box = std::make_shared<Style>(Style().bg(colors::blue))}}};
    for (int stretch = 0; stretch < 6; ++stretch) {
        std::string lines;
        for (int line = 0; line < 10; ++line)
            lines += "line " + std::to_string(10 * stretch + line) + " of code()\n";
        text += lines;
        items.emplace_back(FlowText{lines, looks});
        FlowObject object = box();
        object.number = stretch + 1;
        items.emplace_back(object);
    }
    items.emplace_back(FlowText{" end"});
    backgrounds[leaf] = {{{60, 120}, colors::red}, {{380, 720}, colors::red}};
    constexpr float width = 200;
    constexpr float shown = 100;
    // Without the scrollbar at the box's right.
    constexpr float compared = 170;

    show_flow(items, width);
    resize({300, 1400});
    const LeafGeometry whole = leaves.at(leaf);
    ASSERT_GT(whole.bounds().height(), 1100);
    std::map<int, std::vector<std::uint32_t>> whole_pixels;
    for (int top = 0; top + shown <= whole.bounds().bottom(); ++top)
        whole_pixels[top] = colors_in({{0, static_cast<float>(top)}, {compared, shown}});

    show_leaf(
        [=] {
            return div().id("view").h(shown).overflow_y_scroll().child(InlineFlow{"flow", items, {}, leaf});
        },
        width);
    for (const float step : {0.F, -3.F, -7.F, -15.F, -30.F, 12.F, -40.F, 25.F}) {
        scroll({50, 50}, ScrollDelta::pixels(0, step));
        const LeafGeometry& scrolled = leaves.at(leaf);
        ASSERT_EQ(scrolled.pieces.size(), whole.pieces.size());
        const float offset = whole.pieces.front().bounds.top() - scrolled.pieces.front().bounds.top();
        SCOPED_TRACE(offset);
        const Point by{0, offset};
        for (size_t index = 0; index < whole.pieces.size(); ++index) {
            const LeafPiece& mine = scrolled.pieces[index];
            const LeafPiece& theirs = whole.pieces[index];
            EXPECT_EQ(mine.kind, theirs.kind);
            EXPECT_EQ(mine.range, theirs.range);
            EXPECT_EQ(mine.bounds + by, theirs.bounds);
            EXPECT_EQ(mine.line + by, theirs.line);
            EXPECT_EQ(mine.fragment.has_value(), theirs.fragment.has_value());
            ASSERT_EQ(mine.text().has_value(), theirs.text().has_value());
            if (mine.text()) {
                EXPECT_EQ(mine.text()->text, theirs.text()->text);
                EXPECT_EQ(mine.text()->bounds + by, theirs.text()->bounds);
            }
        }
        for (size_t offset_in_text = 0; offset_in_text < text.size(); offset_in_text += 37) {
            const LeafCaret caret{offset_in_text, Downstream};
            EXPECT_EQ(scrolled.position_for_caret(caret) + by, whole.position_for_caret(caret));
            EXPECT_EQ(scrolled.caret_for_position(whole.position_for_caret(caret) - by + Point{1, 5}),
                      whole.caret_for_position(whole.position_for_caret(caret) + Point{1, 5}));
        }
        ASSERT_TRUE(whole_pixels.contains(static_cast<int>(offset)));
        EXPECT_TRUE(colors_in({{0, 0}, {compared, shown}}) == whole_pixels[static_cast<int>(offset)]);
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
