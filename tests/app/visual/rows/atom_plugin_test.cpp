#include "app/visual/rows/atom_plugin.h"
#include "rows_fixture.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/inline/inline_flow.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorbin::application::visual::rows::test {
namespace {

class AtomPluginTest : public RowsTest {
protected:
    /// The bounds of `atom` drawn alone, in a run of 16 px text, in a column as wide as it needs or `column`.
    Bounds drawn(Atom atom, std::optional<float> column = std::nullopt) {
        // The root draws again after this returns, so it holds the node itself.
        auto node = std::make_shared<const text::MarkdownNode>(atom_kind, std::move(atom));
        show_in_root([node, column, this](Context& context) {
            const text::InlineRenderContext run{{}, 16, 20, 16};
            auto element = plugin.render_inline(*node, run, context);
            baseline = element ? element->baseline : std::nullopt;
            Div box = div().id("atom").child(element ? std::move(element->element) : Element());
            if (column)
                box.w(px(*column));
            return h_flex().child(std::move(box)).into_element();
        });
        return bounds_of("atom");
    }
    static Picture picture(int width, int height) {
        return {Image::from_rgba(width, height,
                                 std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))),
                {},
                {static_cast<float>(width), static_cast<float>(height)}};
    }

    AtomPlugin plugin;
    std::optional<float> baseline;
};

TEST_F(AtomPluginTest, FiguresAreScaledIntoTheirBoxAndNeverEnlargedWithoutAWidth) {
    const std::tuple<int, int, std::optional<float>, Size> cases[] = {
        {2000, 1000, std::nullopt, {560, 280}},
        {100, 100, std::nullopt, {100, 100}},
        {1000, 500, 0.05F, {64, 32}},
        {100, 100, 0.5F, {280, 280}},
    };
    for (const auto& [width, height, fraction, size] : cases) {
        FigurePreview preview;
        preview.state = FigurePreview::State::Ready;
        preview.picture = picture(width, height);
        const Bounds bounds = drawn(atom::Figure{fraction, preview});
        EXPECT_EQ(bounds.size.width, size.width) << width << "x" << height;
        EXPECT_EQ(bounds.size.height, size.height + 2 * 0.25F * 16) << width << "x" << height;
    }
}

TEST_F(AtomPluginTest, AFigureInANarrowerColumnIsScaledDownToItsWidth) {
    FigurePreview preview;
    preview.state = FigurePreview::State::Ready;
    preview.picture = picture(2000, 1000);
    EXPECT_EQ(drawn(atom::Figure{std::nullopt, preview}, 200).size, (Size{200, 100 + 2 * 0.25F * 16}));
}

TEST_F(AtomPluginTest, ADisplayedFormulaWiderThanItsColumnIsScaledDownIntoIt) {
    // An opaque red picture, so that where it lies shows on screen.
    std::vector<std::uint8_t> red(600 * 40 * 4, 0);
    for (std::size_t at = 0; at < red.size(); at += 4) {
        red[at] = 255;
        red[at + 3] = 255;
    }
    atom::Math math;
    math.display = true;
    math.picture = Slot<Picture>::ready(Picture{Image::from_rgba(600, 40, std::move(red)), {}, {600, 40}});
    numbers::Tags numbered;
    numbered.numbers = {numbers::Number{numbers::Number::State::Current, "(1)"}};

    for (const numbers::Tags& tags : {numbers::Tags{}, numbered}) {
        math.tags = tags;
        // Laid out as a row lays it out: an object of a paragraph's flow, in a column of 200 px.
        auto node = std::make_shared<const text::MarkdownNode>(atom_kind, Atom(math));
        const text::FlowObject object = text::FlowObject::of(
            {.text = "formula",
             .render = [node, this](const text::InlineRenderContext& run, Context& context) {
                 return plugin.render_inline(*node, run, context);
             }});
        show_in_root([object](Context&) {
            return div()
                .id("column")
                .w(200_px)
                .child(text::InlineFlow{"flow", {object}, {}, std::nullopt})
                .into_element();
        });
        const Bounds column = bounds_of("column");
        const std::uint32_t ink = 0xff0000;
        bool inside = false;
        for (float y = column.top(); y < column.bottom(); ++y)
            inside = inside || color_at({column.left() + 100, y}) == ink;
        EXPECT_TRUE(inside) << tags.numbers.size();
        for (float y = column.top(); y < column.bottom(); ++y)
            ASSERT_NE(color_at({column.right() + 20, y}), ink) << tags.numbers.size() << " at " << y;
        EXPECT_LT(column.height(), 40) << "drawn at its full height";
    }
}

TEST_F(AtomPluginTest, AReadyInlineFormulaSitsOnTheBaselineAndAPendingOneShowsItsSource) {
    atom::Math math;
    math.source = "x^2";
    math.depth = 5.6F;
    math.picture = Slot<Picture>::ready(picture(30, 20));
    const Bounds ready = drawn(math);
    EXPECT_EQ(ready.size, (Size{30, 20}));
    EXPECT_EQ(baseline, 20 - 5.6F);
    // The flow paints that picture itself, at the same size and on the same baseline.
    const auto as_picture = [&] { return plugin.inline_picture(text::MarkdownNode(atom_kind, Atom(math))); };
    const auto given = as_picture();
    ASSERT_TRUE(given);
    EXPECT_EQ(given->image, math.picture.value->image);
    EXPECT_EQ(given->size, ready.size);
    EXPECT_EQ(given->baseline, baseline);
    math.display = true;
    EXPECT_FALSE(as_picture()) << "a display is laid out in its column";
    math.display = false;

    math.picture = Slot<Picture>::pending();
    EXPECT_FALSE(as_picture());
    const Bounds pending = drawn(math);
    EXPECT_FALSE(baseline);
    EXPECT_GT(pending.size.width, 0);
    // A formula over two lines of the file still stands in its line with one line of source.
    math.source = "p\n\\ct q";
    EXPECT_EQ(drawn(math).size.height, pending.size.height);
    math.picture = Slot<Picture>::failed("no");
    EXPECT_FALSE(as_picture());
    EXPECT_EQ(drawn(math).size.height, pending.size.height);
    EXPECT_FALSE(
        plugin.render_inline(text::MarkdownNode(atom_kind, std::string("not an atom")), {}, context()));
    EXPECT_FALSE(plugin.inline_picture(text::MarkdownNode(atom_kind, std::string("not an atom"))));
}

TEST_F(AtomPluginTest, AFailedInlineFormulaSaysWhyUnderThePointer) {
    atom::Math math;
    math.source = "\\UU_i";
    math.picture = Slot<Picture>::failed("LaTeX Error: File `missing.sty' not found.");
    const Bounds failed = drawn(math);
    move_mouse(failed.center());
    advance(std::chrono::seconds(1));
    EXPECT_TRUE(shows("Not drawn: LaTeX Error: File `missing.sty' not found."));

    // One that is typeset still has nothing to say.
    move_mouse({0, 0});
    math.picture = Slot<Picture>::pending();
    const Bounds pending = drawn(math);
    move_mouse(pending.center());
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(shows("Not drawn"));
}

TEST_F(AtomPluginTest, ANumberedChipIsWiderThanItsPlainForm) {
    atom::Chip chip{latex::projection::Chip::Reference, "eq:one", std::nullopt};
    const float plain = drawn(chip).size.width;
    chip.number = latex::labels::Number{latex::labels::Number::State::Current, "3"};
    EXPECT_GT(drawn(chip).size.width, plain);
    // A quantity has no label before its text.
    const float quantity =
        drawn(atom::Chip{latex::projection::Chip::Quantity, "eq:one", std::nullopt}).size.width;
    EXPECT_LT(quantity, plain);
}

// A flow takes the size of an atom again while its size key stays: atoms of one key are drawn at one size,
// atoms that differ in what they show have other keys, and what loads a picture once drawn has none.
TEST_F(AtomPluginTest, AtomsOfOneSizeKeyAreDrawnAtOneSize) {
    using latex::projection::Chip;
    using Number = latex::labels::Number;
    const std::vector<Atom> atoms{
        atom::Chip{Chip::Citation, "knuth84", std::nullopt},
        atom::Chip{Chip::Reference, "knuth84", std::nullopt},
        atom::Chip{Chip::Citation, "knuth", std::nullopt},
        atom::Chip{Chip::Reference, "eq:one", Number{Number::State::Current, "3"}},
        atom::Chip{Chip::Reference, "eq:one", Number{Number::State::Stale, "3"}},
        atom::Chip{Chip::Reference, "eq:one", Number{Number::State::Current, "12"}},
        atom::Chip{Chip::Reference, "eq:one", std::nullopt},
        atom::Note{},
        atom::Chemistry{"H2O"},
        atom::Chemistry{"CO2"},
        atom::Text{"a"},
        atom::Text{"ab"},
        atom::Math{.source = "x^2"},
        atom::Math{.source = "x^{22}"},
    };
    const auto key_of = [&](const Atom& atom) {
        return plugin.size_key(text::MarkdownNode(atom_kind, atom));
    };
    for (size_t each = 0; each < atoms.size(); ++each) {
        ASSERT_FALSE(key_of(atoms[each]).empty()) << each;
        for (size_t other = 0; other < each; ++other) {
            // Only a number's state, which colours it, is not in the key.
            if (each == 4 && other == 3)
                EXPECT_EQ(key_of(atoms[each]), key_of(atoms[other]));
            else
                EXPECT_NE(key_of(atoms[each]), key_of(atoms[other])) << each << " " << other;
        }
    }
    EXPECT_EQ(drawn(atoms[4]).size, drawn(atoms[3]).size);
    FigurePreview preview;
    preview.state = FigurePreview::State::Ready;
    preview.picture = picture(20, 10);
    EXPECT_TRUE(key_of(atom::Figure{std::nullopt, preview}).empty());
    EXPECT_TRUE(key_of(atom::Math{.display = true, .source = "x"}).empty());
    EXPECT_TRUE(key_of(atom::Title{"A title", {}, {}}).empty());
}

TEST_F(AtomPluginTest, TheTitleBlockMarksTheFindBarsHitsOverTitleAndAuthorsWithOneCount) {
    constexpr std::uint32_t red = 0xff0000;
    constexpr std::uint32_t green = 0x00ff00;
    TitleHits hits;
    hits.query = "waves";
    hits.hit_color = rgb(red);
    hits.current_color = rgb(green);
    // The second hit is the current one: it lies in the first author, after the title's.
    hits.current = 1;
    drawn(atom::Title{"Waves", {"Ann Waves", "Bob"}, hits});
    const Bounds title = *find_text("Waves");
    const Bounds author = *find_text("Ann Waves");
    EXPECT_EQ(color_at({title.left() + 1, title.top() + 1}), red);
    EXPECT_EQ(color_at({author.right() - 8, author.top() + 1}), green);
    EXPECT_NE(color_at({author.left() + 1, author.top() + 1}), green);

    hits.current.reset();
    hits.query.clear();
    drawn(atom::Title{"Waves", {"Ann Waves", "Bob"}, hits});
    EXPECT_NE(color_at({find_text("Waves")->left() + 1, find_text("Waves")->top() + 1}), red);
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
