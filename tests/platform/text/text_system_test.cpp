#include "platform/text/font_face.h"
#include "platform/text/text_system.h"
#include "support/segmentation.h"
#include "testing/processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>

namespace quorbin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr float font_size = 16;
constexpr float line_height = 20;
const TextRun mono{.font = {"DejaVu Sans Mono"}};
const TextRun serif{.font = {"DejaVu Serif"}};

ShapedLine shape(std::string_view text, const TextRun& run = mono) {
    return text_system().shape_line(text, font_size, run);
}

float cells(float count) {
    return count * text_system().advance(mono.font, font_size, '0');
}

std::vector<WrappedLine> shape_within(std::string_view text, const TextLimits& limits) {
    return text_system().shape_text(text, font_size, {&mono, 1}, limits);
}

/// The text of every row, with a bar between two.
std::string rows_of(std::string_view text, const TextLimits& limits) {
    std::string rows;
    for (const WrappedLine& line : shape_within(text, limits)) {
        for (std::size_t number = 0; number < line.row_count(); ++number)
            rows.append(slice(line.text(), line.layout->row(number).bytes)).append("|");
    }
    return rows.substr(0, rows.size() - 1);
}

std::vector<std::size_t> indexes_of(const ShapedLine& line) {
    std::vector<std::size_t> indexes;
    for (const ShapedGlyph& glyph : line.glyphs())
        indexes.push_back(glyph.index);
    return indexes;
}

TEST(Shaping, MonospacedTextLiesOnAnExactFractionalGrid) {
    const ShapedLine zeros = shape(std::string(4096, '0'));
    const ShapedLine mixed = shape("fi ffl ->\t!= www", {.font = {"Menlo"}});
    EXPECT_NE(cells(1), std::round(cells(1)));
    EXPECT_FLOAT_EQ(zeros.width(), cells(4096));
    ASSERT_EQ(mixed.glyphs().size(), mixed.len());
    for (const ShapedGlyph& glyph : mixed.glyphs())
        EXPECT_FLOAT_EQ(glyph.x, mixed.glyphs()[1].x * static_cast<float>(glyph.index));
}

TEST(Shaping, CodeStaysMonospacedWhereTheLocalesScriptHasNoMonospacedFont) {
    // Fontconfig reads the language once in a process, so the check runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const test::ScopedVariable language("FC_LANG", "he");
    auto check = [] {
        auto is_monospaced = [](const Font& font) {
            return text_system().advance(font, font_size, 'i') == text_system().advance(font, font_size, 'W');
        };
        const Font code{.family = text_system().resolve_family("monospace")};
        // At once, so that nothing run at exit, such as a leak check, changes the answer.
        std::_Exit(is_monospaced(code) && is_monospaced({.family = "Menlo"}) ? 0 : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}

TEST(Shaping, FallsBackForEveryScriptWithoutMovingTheBaseline) {
    const ShapedLine line = shape("a 日本語 한글 हिन्दी עברית ไทย 𝔸 e\u0301 😀");
    for (const ShapedGlyph& glyph : line.glyphs())
        EXPECT_NE(glyph.id, 0U) << "at byte " << glyph.index;
    EXPECT_EQ(line.ascent(), shape("").ascent());
    EXPECT_GT(line.ascent(), 0);
}

TEST(Shaping, EmojiAreColouredOnlyWhenMeantToBe) {
    for (const std::string_view emoji : {"😀", "❤\uFE0F", "👩‍🔬", "🇩🇪", "👍🏽"}) {
        const ShapedLine line = shape(emoji);
        EXPECT_THAT(line.glyphs()[0].face->source().path, HasSubstr("Emoji")) << emoji;
        EXPECT_EQ(line.glyphs().back().index, 0U) << emoji;
        EXPECT_LT(line.width(), 1.5 * font_size) << emoji;
    }
    EXPECT_EQ(shape("❤").glyphs()[0].face, shape("a").glyphs()[0].face);
}

/// Mostly ASCII, as source is: an ASCII letter or digit that begins a grapheme is shaped from the face of the
/// rest of it, and a keycap stays a picture.
TEST(Shaping, AGraphemeThatBeginsInASCIIComesFromOneFace) {
    for (const std::string_view text :
         {"see 1\uFE0F\u20E3 and #\uFE0F\u20E3 here", "cafe\u0301 x\u0323\u0302 a\u0951b",
          "ab\r\ncd\u00a0ef\r\n", "\u0301a 12 αβ 34 ab", "😀x😀 e\u0301\u0301\u0301", "tail é"}) {
        const ShapedLine line = shape(text);
        for (const Range grapheme : graphemes(text)) {
            const FontFace* face = nullptr;
            for (const ShapedGlyph& glyph : line.glyphs()) {
                if (!grapheme.contains(glyph.index))
                    continue;
                EXPECT_TRUE(face == nullptr || face == glyph.face) << text << " at " << grapheme.start;
                face = glyph.face;
            }
        }
    }
    const ShapedLine keycap = shape("see 1\uFE0F\u20E3 here");
    EXPECT_THAT(indexes_of(keycap), ElementsAre(0, 1, 2, 3, 4, 11, 12, 13, 14, 15));
    EXPECT_THAT(keycap.glyphs()[4].face->source().path, HasSubstr("Emoji"));
}

TEST(Shaping, ACaretCanStandInsideALigatureButNotInsideAGrapheme) {
    const ShapedLine ligature = shape("fi", serif);
    ASSERT_THAT(indexes_of(ligature), ElementsAre(0));
    EXPECT_FLOAT_EQ(ligature.x_for_index(1), ligature.width() / 2);
    EXPECT_EQ(ligature.closest_index_for_x(ligature.width() * 0.6F), 1U);
    EXPECT_THAT(indexes_of(shape("fi", {.font = {"DejaVu Serif", FontFeatures{{"liga", 0}}}})),
                ElementsAre(0, 1));

    const ShapedLine accented = shape("x\u0301y");
    EXPECT_EQ(accented.closest_index_for_x(cells(0.4F)), 0U);
    EXPECT_EQ(accented.closest_index_for_x(cells(0.6F)), 3U);
    EXPECT_EQ(accented.closest_index_for_x(1e30F), 4U);
    EXPECT_EQ(accented.index_for_x(cells(0.9F)), 0U);
    EXPECT_EQ(accented.index_for_x(cells(2.1F)), std::nullopt);
}

TEST(Shaping, RightToLeftTextIsInVisualOrder) {
    const ShapedLine line = shape("a אבג 12 b");
    EXPECT_THAT(indexes_of(line), ElementsAre(0, 1, 9, 10, 8, 6, 4, 2, 11, 12));
    EXPECT_GT(line.x_for_index(4), line.x_for_index(6));
    EXPECT_EQ(line.closest_index_for_x(line.x_for_index(4) + 1), 4U);
}

TEST(Shaping, APieceOfAParagraphIsOrderedUnderThatParagraphsDirection) {
    // The second row of a left-to-right line that begins with a right-to-left word.
    const std::string_view row = "שלום \\delta def.";
    const ShapedLine own = shape(row);
    const ShapedLine under =
        text_system().shape_line(row, font_size, {&mono, 1}, bidi::Direction::LeftToRight);
    const size_t command = row.find('\\');
    EXPECT_GT(own.x_for_index(command), own.x_for_index(command + 1));
    EXPECT_LT(under.x_for_index(command), under.x_for_index(command + 1));
    EXPECT_LT(under.x_for_index(0), under.x_for_index(command));
    EXPECT_EQ(under.width(), own.width());
}

TEST(Shaping, SurvivesCarelessRunsAndBrokenText) {
    const TextRun inside_character[] = {
        {.len = 1, .font = serif.font}, {.len = 0}, {.len = 2, .font = mono.font, .color = colors::red}};
    const ShapedLine line = text_system().shape_line("éabc", font_size, inside_character);
    EXPECT_THAT(indexes_of(line), ElementsAre(0, 2, 3, 4));
    EXPECT_FLOAT_EQ(line.width(), shape("é", serif).width() + cells(3));
    ASSERT_EQ(line.decorations.size(), 2U);
    EXPECT_EQ(line.decorations[0].end, 2U);

    EXPECT_GT(text_system().shape_line("no runs", font_size, std::span<const TextRun>()).width(), 0);
    EXPECT_EQ(rows_of("a\xFF\xE2z", {.width = cells(1)}), "a|\xFF|\xE2|z");
}

TEST(Shaping, AHeldLayoutStaysTheSameObjectAndOthersAreForgotten) {
    const ShapedLine held = shape("held");
    const std::vector<WrappedLine> wrapped = shape_within("one two", {.width = cells(4)});
    const std::weak_ptr<const GlyphLayout> dropped = shape("dropped").layout;
    for (int number = 0; number < 300; ++number)
        shape(std::to_string(number) + std::string(1000, 'x'));

    EXPECT_EQ(shape("held", {.font = mono.font, .color = colors::red}).layout, held.layout);
    EXPECT_NE(shape("held", serif).layout, held.layout);
    EXPECT_EQ(shape_within("one two", {.width = cells(4)})[0].layout, wrapped[0].layout);
    EXPECT_TRUE(dropped.expired());
}

TEST(Wrapping, RowsKeepToTheLimits) {
    using enum TextOverflow;
    const struct {
        std::string_view text;
        TextLimits limits;
        std::string_view rows;
    } cases[] = {
        {"", {cells(5)}, ""},
        {"a\n\nb\n", {}, "a||b|"},
        {"one two three", {cells(7)}, "one two |three"},
        {"well-known", {cells(8)}, "well-|known"},
        {"a abcdefghi j", {cells(4)}, "a |abcd|efgh|i j"},
        {"  abcd", {cells(4)}, "  ab|cd"},
        {"ab", {0}, "a|b"},
        {"日本語。です", {font_size * 3}, "日本|語。で|す"},
        {"one two three", {cells(7), WhiteSpace::Nowrap}, "one two three"},
        {"one two", {cells(7), WhiteSpace::Nowrap, Ellipsis}, "one two"},
        {"one two three", {cells(9), WhiteSpace::Nowrap, Ellipsis}, "one two…"},
        {"one two three", {cells(7), WhiteSpace::Nowrap, EllipsisStart}, "… three"},
        {"one", {0, WhiteSpace::Nowrap, Ellipsis}, "…"},
        {"one two three four", {cells(5), WhiteSpace::Normal, Clip, 2}, "one |two "},
        {"one two three four", {cells(5), WhiteSpace::Normal, Ellipsis, 3}, "one |two |thr…"},
        {"one\ntwo\nthree", {std::nullopt, WhiteSpace::Normal, Ellipsis, 2}, "one|two…"},
        {"one\ntwo", {cells(5), WhiteSpace::Normal, Ellipsis, 2}, "one|two"},
    };
    for (const auto& [text, limits, rows] : cases)
        EXPECT_EQ(rows_of(text, limits), rows);
    EXPECT_FLOAT_EQ(text_system().min_content_width("one three   \ntwo", font_size, {&mono, 1}), cells(5));
}

TEST(Wrapping, RunsFollowTheTextAcrossLinesAndAnEllipsis) {
    const TextRun runs[] = {{.len = 6, .font = mono.font},
                            {.len = 3, .font = mono.font, .color = colors::red}};
    EXPECT_EQ(text_system().shape_text("one\ntwo!!", font_size, runs)[1].decorations[0].end, 2U);
    const WrappedLine cut = text_system().shape_text(
        "abcdefghi", font_size, runs, {cells(5), WhiteSpace::Nowrap, TextOverflow::EllipsisStart})[0];
    EXPECT_EQ(slice_from(cut.text(), cut.decorations[0].end), "ghi");
}

TEST(Wrapping, ARightToLeftParagraphBeginsInItsFirstRow) {
    const float width = shape("אבג דהו").width() + 1;
    const WrappedLayout layout = *shape_within("אבג דהו זחט", {width})[0].layout;
    EXPECT_EQ(rows_of("אבג דהו זחט", {width}), "אבג דהו |זחט");
    EXPECT_NEAR(layout.position_for_index(0, line_height)->x, layout.row(0).width, 0.01);
    EXPECT_EQ(layout.position_for_index(layout.len(), line_height), (Point{0, line_height}));
}

TEST(Wrapping, PositionsAndIndexesAgree) {
    const WrappedLayout layout = *shape_within("one two", {cells(5)})[0].layout;
    EXPECT_EQ(layout.size(line_height), (Size{cells(4), 2 * line_height}));
    EXPECT_EQ(layout.position_for_index(4, line_height), (Point{cells(4), 0}));
    EXPECT_EQ(layout.position_for_index(4, line_height, RowAffinity::StartOfRow), (Point{0, line_height}));
    EXPECT_EQ(layout.position_for_index(8, line_height), std::nullopt);
    EXPECT_EQ(layout.index_for_position({cells(1.9F), 30}, line_height), (IndexHit{5, true}));
    EXPECT_EQ(layout.closest_index_for_position({cells(1.9F), 30}, line_height), 6U);
    EXPECT_EQ(layout.index_for_position({500, 5}, line_height), (IndexHit{4, false}));
    EXPECT_EQ(layout.index_for_position({-5, 500}, line_height), (IndexHit{4, false}));
}

/// Runs that colour each word of `text` by its first letter, as a syntax highlighter would, and the line
/// feeds in a colour of their own.
std::vector<TextRun> coloured_words(std::string_view text) {
    static const Hsla palette[] = {colors::black, colors::red, colors::blue};
    std::vector<TextRun> runs;
    for (std::size_t start = 0; start < text.size();) {
        const bool word = text[start] != ' ' && text[start] != '\n';
        std::size_t end = start + 1;
        while (end < text.size() && (text[end] != ' ' && text[end] != '\n') == word && text[start] != '\n')
            ++end;
        const Hsla color = text[start] == '\n' ? colors::blue
                           : word              ? palette[static_cast<unsigned char>(text[start]) % 3]
                                               : colors::black;
        runs.push_back(
            {.len = end - start, .font = text[start] == '\\' ? serif.font : mono.font, .color = color});
        start = end;
    }
    return runs;
}

void expect_same_lines(std::span<const WrappedLine> laid_out, std::span<const WrappedLine> fresh) {
    ASSERT_EQ(laid_out.size(), fresh.size());
    for (std::size_t line = 0; line < fresh.size(); ++line) {
        const WrappedLine& got = laid_out[line];
        const WrappedLine& want = fresh[line];
        ASSERT_EQ(got.text(), want.text()) << "line " << line;
        EXPECT_EQ(got.decorations, want.decorations) << "line " << line;
        EXPECT_EQ(got.layout->wrap_boundaries, want.layout->wrap_boundaries) << "line " << line;
        EXPECT_EQ(got.layout->wrap_width, want.layout->wrap_width) << "line " << line;
        const auto& glyphs = got.layout->unwrapped->glyphs;
        const auto& fresh_glyphs = want.layout->unwrapped->glyphs;
        ASSERT_EQ(glyphs.size(), fresh_glyphs.size()) << "line " << line;
        for (std::size_t glyph = 0; glyph < glyphs.size(); ++glyph) {
            EXPECT_EQ(glyphs[glyph].x, fresh_glyphs[glyph].x) << "line " << line;
            EXPECT_EQ(glyphs[glyph].id, fresh_glyphs[glyph].id) << "line " << line;
            EXPECT_EQ(glyphs[glyph].index, fresh_glyphs[glyph].index) << "line " << line;
        }
    }
}

TEST(Wrapping, ALongTextEditedAtRandomLaysOutAsAFreshLayoutOfIt) {
    // A long text lays out again only the lines that an edit touched; each time it must come out as it does
    // in a text system that has laid out nothing before.
    std::mt19937 random(49);
    const auto below = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    const std::string_view pieces[] = {"a",  " ", "\n",     "\\emph{x}", "é",   "日本",
                                       "\t", "{", "$x_i$ ", "\n\n",      "word"};
    std::string text;
    for (int item = 0; item < 300; ++item)
        text += "\\bibitem{k" + std::to_string(item) + "} A. Author, \\emph{A title of some length}, 19" +
                std::to_string(item % 100) + ".\n";
    text += "\n";
    const TextLimits limits[] = {
        {}, {cells(30)}, {cells(30)}, {cells(12)}, {cells(20), WhiteSpace::Nowrap, TextOverflow::Ellipsis}};
    std::size_t recoloured_from = std::string::npos;
    for (int step = 0; step < 120; ++step) {
        // Edits at either end of a line are the ones that can move where lines are shared.
        std::size_t at = below(text.size() + 1);
        if (const std::size_t feed = text.find('\n', at); below(2) == 0 && feed != std::string::npos)
            at = feed + below(2);
        switch (below(4)) {
        case 0: text.insert(at, pieces[below(std::size(pieces))]); break;
        case 1: text.erase(at, below(below(3) == 0 ? 200 : 4)); break;
        case 2:  // A lone brace or dollar changes the colours of all that follows.
            text.insert(at, below(2) ? "{" : "$");
            recoloured_from = at;
            break;
        default: break;
        }
        // Cutting through a character leaves broken text, which must lay out the same too.
        std::vector<TextRun> runs = coloured_words(text);
        for (std::size_t start = 0; TextRun & run : runs) {
            if (start >= recoloured_from)
                run.color = colors::green;
            start += run.len;
        }
        if (step % 7 == 3 && !runs.empty())
            runs[below(runs.size())].color = colors::red;
        if (step % 11 == 5)
            runs.resize(runs.size() / 2);
        if (step % 5 == 2)  // A run past the end is what an empty last line takes.
            runs.push_back({.len = 4, .font = mono.font, .color = colors::yellow});
        const TextLimits& limit = limits[below(std::size(limits))];
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<WrappedLine> laid_out = text_system().shape_text(text, font_size, runs, limit);
        TextSystem fresh;
        expect_same_lines(laid_out, fresh.shape_text(text, font_size, runs, limit));
        if (HasFailure())
            return;
    }
}

TEST(Wrapping, LongTextsLaidOutInTurnComeOutAsTheyDoLineByLine) {
    // Two blocks laid out in turn, at widths that change, with CRLF lines, right-to-left lines, tabs, empty
    // lines, a background and an underline that run across line feeds, and empty runs, one of them growing
    // past the size from which lines are kept and shrinking under it again. Each layout must come out as the
    // text laid out line by line does, which a clamp that never bites forces.
    std::mt19937 random(4949);
    const auto below = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    const std::string_view pieces[] = {"\r\n", "\n",  "\t", "שלום עולם ", "مرحبا ",   "a",  " ",
                                       "\n\n", "x\r", "é",  "{",          "% note\n", "$$", "\\ref{a} "};
    std::string blocks[2];
    for (int line = 0; line < 120; ++line) {
        blocks[0] += "\\item\tline " + std::to_string(line) + " \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D and $x$\r\n";
        blocks[1] += "\\bibitem{k" + std::to_string(line) + "} A. Author, \\emph{Title}\n";
    }
    blocks[1].resize(4090);  // Just under the size from which lines are kept.
    const TextLimits limits[] = {
        {}, {cells(24)}, {cells(40)}, {cells(18), WhiteSpace::Nowrap, TextOverflow::Clip}};
    bool under = false;
    bool over = false;
    for (int step = 0; step < 160; ++step) {
        std::string& text = blocks[below(2)];
        const std::size_t at = below(text.size() + 1);
        if (below(3) == 0)
            text.erase(at, below(below(4) == 0 ? 300 : 3));
        else
            text.insert(at, pieces[below(std::size(pieces))]);
        std::vector<TextRun> runs = coloured_words(text);
        // Empty runs, and a look that spans several lines.
        for (int empty = 0; empty < 3 && !runs.empty(); ++empty)
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(below(runs.size())),
                        {.len = 0, .font = serif.font, .color = colors::red});
        if (step % 3 == 0 && runs.size() > 40) {
            const std::size_t from = below(runs.size() - 30);
            for (std::size_t run = from; run < from + 30; ++run) {
                runs[run].background_color = colors::yellow;
                runs[run].underline = UnderlineStyle{.wavy = step % 2 == 0};
            }
        }
        TextLimits limit = limits[below(std::size(limits))];
        SCOPED_TRACE("step " + std::to_string(step) + ", " + std::to_string(text.size()) + " bytes");
        if (&text == &blocks[1])
            (text.size() < 4096 ? under : over) = true;
        const std::vector<WrappedLine> laid_out = text_system().shape_text(text, font_size, runs, limit);
        limit.line_clamp = std::numeric_limits<std::uint32_t>::max();
        TextSystem fresh;
        expect_same_lines(laid_out, fresh.shape_text(text, font_size, runs, limit));
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(under && over);
}

TEST(Wrapping, LongTextsKeepTheirLinesWithinWhatTheLinesHold) {
    // Each text laid out at three widths, as layout measures a block before it lays it out. A code block of
    // some kilobytes keeps its lines at each; the source of a long list, within the old budget in bytes of
    // text, keeps them only at the last, since its lines alone hold megabytes.
    for (const auto& [lines, kept] : {std::pair{250, 3U}, std::pair{3000, 1U}}) {
        std::string text;
        for (int line = 0; line < lines; ++line)
            text += "  \\item line " + std::to_string(line) + " of the list with $x_{1}$ in it\n";
        TextSystem fresh;
        for (const float width : {cells(30), cells(50), cells(70)})
            (void)fresh.shape_text(text, font_size, {&mono, 1}, {width});
        EXPECT_EQ(fresh.kept_texts(), kept) << text.size() << " bytes";
        // An edit takes the lines of the one kept at its width as before.
        text.insert(text.find("line 3 "), "x");
        expect_same_lines(fresh.shape_text(text, font_size, {&mono, 1}, {cells(70)}),
                          TextSystem().shape_text(text, font_size, {&mono, 1}, {cells(70)}));
        EXPECT_EQ(fresh.kept_texts(), kept);
    }
}

TEST(Wrapping, ALongTextThatNoLayoutHoldsGivesItsLinesBack) {
    std::string text;
    for (int line = 0; line < 400; ++line)
        text += "  \\item line " + std::to_string(line) + " of the list with $x_{1}$ in it\n";
    // As a text element lays a block out: measured without a width, then laid out at the column's, and only
    // the last lines held.
    const auto lay_out = [&](TextSystem& system) {
        const std::vector<WrappedLine> measured = system.shape_text(text, font_size, {&mono, 1}, {});
        return system.shape_text(text, font_size, {&mono, 1}, {cells(30)});
    };
    const auto look_again = [](TextSystem& system) { (void)system.layout_line("x", font_size, {&mono, 1}); };

    TextSystem at_once{Duration::zero()};
    std::optional<std::vector<WrappedLine>> held = lay_out(at_once);
    look_again(at_once);
    EXPECT_EQ(at_once.kept_texts(), 2U) << "the measure without a width goes with the lines held";
    // A copy of the lines holds them as well as the layout that took them.
    std::vector<WrappedLine> copy = *held;
    held.reset();
    look_again(at_once);
    EXPECT_EQ(at_once.kept_texts(), 2U);
    copy.clear();
    look_again(at_once);
    EXPECT_EQ(at_once.kept_texts(), 0U);
    // Their glyphs went too: laying the text out again shapes every line afresh.
    const std::size_t shaped = at_once.lines_shaped();
    held = lay_out(at_once);
    EXPECT_GE(at_once.lines_shaped() - shaped, 400U);

    // Within the grace, an edit laid out after the layout it replaces has gone still takes the kept lines.
    TextSystem in_time;
    held = lay_out(in_time);
    held.reset();
    look_again(in_time);
    EXPECT_EQ(in_time.kept_texts(), 2U);
    text.insert(text.find("line 300 "), "new ");
    const std::size_t before_edit = in_time.lines_shaped();
    held = lay_out(in_time);
    EXPECT_LE(in_time.lines_shaped() - before_edit, 4U);
    expect_same_lines(*held, TextSystem().shape_text(text, font_size, {&mono, 1}, {cells(30)}));
}

TEST(Wrapping, ALongTextKeepsEachLookOnceAndOnlyTheDecorationsOfLinesCutShort) {
    // The source of a long list, coloured word by word: tens of thousands of runs in four looks. Its lines
    // take their decorations from the runs of each layout; only a line cut short to an ellipsis keeps its
    // own, which follow the text shown.
    std::string text;
    for (int line = 0; line < 600; ++line)
        text += "  \\item line " + std::to_string(line) +
                (line % 7 == 0 ? " is a longer line than most" : "") + " with $x$ in it" +
                (line % 2 == 0 ? "\r\n" : "\n");
    const struct {
        TextLimits limits;
        bool cut;
    } cases[] = {
        {{}, false}, {{cells(30)}, false}, {{cells(45), WhiteSpace::Nowrap, TextOverflow::Ellipsis}, true}};
    for (const auto& [limits, cut] : cases) {
        TextSystem fresh;
        for (int edit = 0; edit < 3; ++edit) {
            SCOPED_TRACE("edit " + std::to_string(edit) + (cut ? ", cut short" : ""));
            const std::vector<TextRun> runs = coloured_words(text);
            ASSERT_GT(runs.size(), 10000U);
            const std::vector<WrappedLine> lines = fresh.shape_text(text, font_size, runs, limits);
            expect_same_lines(lines, TextSystem().shape_text(text, font_size, runs, limits));
            EXPECT_EQ(fresh.kept_texts(), 1U);
            EXPECT_EQ(fresh.kept_looks(), 4U);
            std::size_t cut_short = 0;
            for (const WrappedLine& line : lines)
                cut_short += line.text().ends_with("…") ? line.decorations.size() : 0;
            EXPECT_EQ(cut_short > 0, cut);
            EXPECT_EQ(fresh.kept_decorations(), cut_short);
            // An edit in the middle, and one that changes nothing.
            if (edit == 0)
                text.insert(text.find("line 300 "), "new ");
        }
    }
}

TEST(Wrapping, AnEmptyFirstLineTakesTheFirstRunInALongTextToo) {
    // An empty run at the start is what an empty first line takes, at any length of text.
    for (const std::size_t size : {100, 5000}) {
        const std::string text = "\n" + std::string(size, 'a');
        const TextRun runs[] = {{.len = 0, .font = mono.font, .color = colors::red},
                                {.len = 1, .font = mono.font, .color = colors::blue},
                                {.len = size, .font = mono.font}};
        TextSystem fresh;
        const std::vector<WrappedLine> lines = fresh.shape_text(text, font_size, runs);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0].decorations.front().color, colors::red) << size;
        // Laid out again with the empty run in another colour, it is not taken back.
        TextRun recoloured[] = {runs[0], runs[1], runs[2]};
        recoloured[0].color = colors::green;
        EXPECT_EQ(fresh.shape_text(text, font_size, recoloured)[0].decorations.front().color, colors::green)
            << size;
    }
}

TEST(LineWrapper, KeepsElementsWholeAndHangsRowsUnderTheIndent) {
    const LineWrapper wrapper = text_system().line_wrapper(mono.font, font_size);
    const LineFragment chips[] = {LineFragment::text("ab"), LineFragment::element(cells(9), 10),
                                  LineFragment::element(cells(2), 1), LineFragment::element(cells(3), 1),
                                  LineFragment::text(",")};
    EXPECT_THAT(wrapper.wrap_line(chips, cells(5)),
                ElementsAre(RowBreak{2, 0}, RowBreak{12, 0}, RowBreak{13, 0}));
    const LineFragment indented[] = {LineFragment::text("  aa bb cc dd ee")};
    EXPECT_THAT(wrapper.wrap_line(indented, cells(8)), ElementsAre(RowBreak{8, 2}, RowBreak{14, 2}));
    EXPECT_THAT(wrapper.wrap_line({}, 0), ElementsAre());
}

}  // namespace
}  // namespace quorbin
