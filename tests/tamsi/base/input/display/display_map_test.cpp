#include "platform/text/text_system.h"
#include "support/line_shift.h"
#include "support/segmentation.h"
#include "support/strings.h"
#include "tamsi/base/input/display/char_widths.h"
#include "tamsi/base/input/display/display_map.h"
#include "tamsi/base/input/display/long_lines.h"
#include "tamsi/base/input/display/row_breaks.h"

#include <gmock/gmock.h>

#include <numeric>
#include <random>
#include <ranges>
#include <tuple>

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;
using Strings = std::vector<std::string>;

const Font monospace{"Menlo"};
constexpr float font_size = 14;
/// Far less than a cell, and more than the rounding of a position to single precision.
constexpr double pixel_fraction = 1.0 / 256;

float cell() {
    return text_system().advance(monospace, font_size, '0');
}

WrapSettings cells(float count, Font font = monospace) {
    return {font, font_size, count * cell()};
}

/// `edits` ascend.
EditBatch batch_of(const Rope& text, const std::vector<TextEdit>& edits) {
    EditBatch batch{text, text};
    for (const TextEdit& edit : edits | std::views::reverse) {
        batch.after.replace(edit.range, edit.text);
        batch.shifts.insert(batch.shifts.begin(), {edit.range, edit.text.size()});
    }
    return batch;
}

Strings rows_of(const TextWrapper& wrapper) {
    Strings rows;
    for (size_t row = 0; row < wrapper.row_count(); ++row)
        rows.push_back(wrapper.text().slice(wrapper.row_range(row)));
    return rows;
}

/// Of the rows after the first.
std::vector<uint32_t> row_starts(const WrapRows& rows) {
    std::vector<uint32_t> starts;
    for (size_t row = 1; row < rows.count(); ++row)
        starts.push_back(uint32_t(rows[row].start));
    return starts;
}

TextWrapper wrapped(std::string_view text, const WrapSettings& settings) {
    TextWrapper wrapper;
    wrapper.reset(Rope(text), settings);
    return wrapper;
}

TEST(Wrapping, BreaksWhereAReaderExpects) {
    const struct {
        float cells;
        Strings rows;
    } cases[] = {
        {7, {"one ", "two six"}},
        {4, {"abcd", "efgh", "i"}},
        {9, {"    one ", "two ", "six"}},
        {6, {"    ab", "cd", "ef"}},
        {8, {"well-", "known"}},
        {2, {"e\u0301e\u0301", "e\u0301"}},
        {0, {"a", "é", "😀"}},
        {3, {"abc\r"}},
        {4, {"a\tb\t", "c"}},
        {9, {"größer ", "Maße"}},
        {5, {""}},
    };
    for (const auto& [width, rows] : cases) {
        const std::string text = std::accumulate(rows.begin(), rows.end(), std::string());
        EXPECT_EQ(rows_of(wrapped(text, cells(width))), rows);
    }
    EXPECT_EQ(wrapped("    one two six", cells(9)).item(0).indent, 4);
    EXPECT_EQ(wrapped(std::string(300, ' ') + "word", cells(280)).item(0).indent, 256);
    WrapSettings flush = cells(9);
    flush.wrapping_indent = false;
    EXPECT_THAT(rows_of(wrapped("    one two six", flush)), ElementsAre("    one ", "two six"));
}

/// Every place that a row of `text` may be given to end at, up to each grapheme's start, gets the last break
/// that the rules applied to the whole text allow there, from the start and from past an indent.
void expect_breaks_of_the_rules(const std::string& text) {
    const auto all = line_break_opportunities(text);
    const size_t indent = text.find_first_not_of(' ');
    for (const Range grapheme : graphemes(text)) {
        for (const size_t after : {size_t{0}, indent}) {
            const auto next = std::ranges::upper_bound(all, grapheme.start);
            const size_t expected = next == all.begin() || next[-1] <= after ? 0 : next[-1];
            ASSERT_EQ(last_break_opportunity(text, after, grapheme.start).value_or(0), expected)
                << text << " at " << grapheme.start << " after " << after;
        }
    }
}

TEST(Wrapping, ShortcutsAgreeWithTheUnicodeRules) {
    const Strings pieces{"word", "a",  " ", " ", " ",  ".",  ",", "(",  ")",
                         "{",    "\"", "-", "$", "\\", "12", "é", "漢", "/"};
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        while (text.size() < 120)
            text += pieces[random() % pieces.size()];
        expect_breaks_of_the_rules(text);
    }

    // Lines of a book kept a paragraph a line, whose rows end in formulas, commands and their arguments as
    // often as in words.
    const std::string_view lines[] = {
        "Finite is which $\\ip{f}$ and space semicontinuous below notation condition $p=9$ constant depends "
        "metric $k$ since finite subspace smooth depends $x_{6}\\in \\qly$ argument so only $\\frac{1}{7}$ "
        "subspace. So notation form depends $f$ subspace then metric smooth as in \\cite{ref46}.",
        "  Compact suppose problem $f\\circ g$ every argument lower $\\abs{\\lambda}<4$ the $\\qbz$ operator "
        "$\\Omega$ by Lemma\u00a0\\ref{lem:12} and \\eqref{eq:7.2}, \\cite[p.~4]{ref12,ref9}; see "
        "Section~\\ref{sec:3}) for $\\norm{T x}_{L^2(\\Omega)} \\le 3\\norm{x}^{1/2}$, % a remark",
        "\\item (a) the Rellich\u2013Kondrachov inequality in pages 12\u201399 of \\cite{ref3}, "
        "\\emph{\u00c9tienne "
        "B\u00e9zout} and the well-known non-negative well--posed map, \\url{http://a.org/b_c?d=1&e=%20f} "
        "and \\href{https://x.y/z}{here}: $a_{ij}=-1$, $\\{x : |x| \\le 1\\}$, x~y, 3.14, 1,000.",
        "Η απόδειξη ακολουθεί από το λήμμα $\\alpha_{1}$ 漢字の証明は、$f(x)$ により。 \\textbf{\u00d6} "
        "\\[ \\sum_{k=1}^{\\infty} \\frac{a_k}{k^2} \\,\\phi_k + \\int_0^1 K(s,t)\\,ds \\] "
        "\\begin{cases} 0 & x<1, \\\\ 1 & \\text{else} \\end{cases} \"quoted\" ``so'' {it} ( x ) [y]",
    };
    for (const std::string_view line : lines)
        expect_breaks_of_the_rules(std::string(line));
}

TEST(Wrapping, OnlyAMonospaceFontIsCountedInCells) {
    EXPECT_NEAR(MonospaceWidths::cached(monospace, font_size).value().cell_width, cell(), 0.001);
    EXPECT_FALSE(MonospaceWidths::cached(Font{}, font_size));

    const auto wrapper = wrapped(repeat("illicit WWW mammoth ", 400), cells(30, Font{}));
    for (const std::string& row : rows_of(wrapper))
        EXPECT_LE(text_system().layout_uncached(row, font_size, Font{}).width, 30 * cell() + 0.5) << row;
}

TEST(Wrapping, BoxesAndBoldTextTakeTheirRoom) {
    auto wrapper = wrapped("ab chip chip cd", cells(15));
    wrapper.set_inline_metrics({{{3, 12}, 13 * cell()}});
    EXPECT_THAT(rows_of(wrapper), ElementsAre("ab ", "chip chip ", "cd"));
    wrapper.set_inline_metrics({{Range::at(15), 2 * cell()}});
    EXPECT_THAT(rows_of(wrapper), ElementsAre("ab chip chip ", "cd"));

    const std::string text = "some plain words";
    wrapper =
        wrapped(text, {Font{}, font_size, text_system().layout_uncached(text, font_size, Font{}).width});
    EXPECT_EQ(wrapper.row_count(), 1);
    wrapper.set_font_spans({{{0, 16}, FontWeight::Black}});
    EXPECT_EQ(wrapper.row_count(), 2);
}

TEST(Wrapping, OnlyWhatChangedIsWrappedAgain) {
    auto wrapper = wrapped(repeat("short\n", 200) + "a line of twenty-two b", cells(40));
    const auto lines_wrapped_by = [&](auto change) {
        const size_t before = wrapper.lines_wrapped();
        change();
        return wrapper.lines_wrapped() - before;
    };
    EXPECT_EQ(lines_wrapped_by([&] { wrapper.set_settings(cells(30)); }), 0);
    EXPECT_EQ(lines_wrapped_by([&] { wrapper.set_settings(cells(20)); }), 1);
    EXPECT_EQ(lines_wrapped_by([&] {
                  wrapper.update_batch(batch_of(wrapper.text(), {{{2, 2}, "x"}, {{600, 600}, "\n"}}));
              }),
              3);
    EXPECT_EQ(lines_wrapped_by([&] { wrapper.set_settings(cells(3)); }), 201);
}

/// A new width that wraps only the lines about the view of a long text: the rest is wrapped a slice at a
/// time, with edits and another new width between, and must end with the rows of a fresh wrapping.
TEST(Wrapping, RowsLeftForLaterSettleToThoseOfAFreshWrapping) {
    std::string text;
    for (size_t line = 0; line < 6000; ++line)
        text += repeat("word ", line % 23) + (line % 1000 == 7 ? repeat("abé ", 1500) : "") + "\n";
    auto wrapper = wrapped(text, cells(40));
    const auto rows_of_lines = [](const TextWrapper& wrapper, Range lines) {
        Strings rows;
        for (size_t line = lines.start; line < lines.end; ++line) {
            const Range wrap_rows = wrapper.buffer_line_to_wrap_row_range(line);
            for (size_t row = wrap_rows.start; row < wrap_rows.end; ++row)
                rows.push_back(wrapper.text().slice(wrapper.row_range(row)));
        }
        return rows;
    };
    const size_t wrapped_before = wrapper.lines_wrapped();
    wrapper.set_settings(cells(25), Range{3000, 3100});
    EXPECT_LE(wrapper.lines_wrapped() - wrapped_before, 100);
    ASSERT_TRUE(wrapper.has_stale_rows());
    EXPECT_EQ(rows_of_lines(wrapper, {3000, 3100}),
              rows_of_lines(wrapped(wrapper.text().to_string(), cells(25)), {3000, 3100}));

    // A key in a long line and a new line in a short one, neither wrapped yet at the new width.
    const size_t long_line = wrapper.text().line_start_offset(5007);
    wrapper.update_batch(
        batch_of(wrapper.text(), {{Range::at(wrapper.text().line_start_offset(1500)), "a\nb"},
                                  {Range::at(long_line + 3000), "x"}}));
    EXPECT_EQ(rows_of_lines(wrapper, {5008, 5009}),
              rows_of_lines(wrapped(wrapper.text().to_string(), cells(25)), {5008, 5009}));
    for (int slice = 0; wrapper.has_stale_rows(); ++slice) {
        if (slice == 3)
            wrapper.set_settings(cells(31), Range{4000, 4050});
        wrapper.rewrap_stale(500);
        ASSERT_LT(slice, 100);
    }
    EXPECT_EQ(rows_of(wrapper), rows_of(wrapped(wrapper.text().to_string(), wrapper.settings())));

    wrapper.set_settings(cells(20), Range{0, 10});
    wrapper.settle();
    EXPECT_FALSE(wrapper.has_stale_rows());
    EXPECT_EQ(rows_of(wrapper), rows_of(wrapped(wrapper.text().to_string(), wrapper.settings())));
}

/// An edit early in a long line can move the breaks of every row after it, which are then read in larger
/// pieces than the rows around the edit.
TEST(Wrapping, AnEditThatMovesEveryLaterRowGivesTheRowsOfAFreshWrapping) {
    // Three words fill a row, so a word more pushes one into each row after it.
    auto wrapper = wrapped(repeat("abé ", 5000), cells(12));
    const auto breaks = [&] { return row_starts(wrapper.item(0).rows); };
    const auto before = breaks();
    for (const std::string_view inserted : {"xyz ", "x", "vw\txyz "}) {
        wrapper.update_batch(batch_of(wrapper.text(), {{Range::at(5000), std::string(inserted)}}));
        EXPECT_EQ(rows_of(wrapper), rows_of(wrapped(wrapper.text().to_string(), wrapper.settings())))
            << inserted;
        const auto moved = [&](uint32_t start) {
            return start > 5000 && !std::ranges::binary_search(before, start - inserted.size());
        };
        EXPECT_GT(std::ranges::count_if(breaks(), moved), 1000) << inserted;

        wrapper.update_batch(batch_of(wrapper.text(), {{Range::sized(5000, inserted.size()), ""}}));
        EXPECT_EQ(breaks(), before) << inserted;
    }
}

TEST(Wrapping, AnyEditsGiveTheRowsOfAFreshWrapping) {
    const Strings pieces{"word ", "a ", "longerword ", "é", "漢字", "\t", "  ", "x", "(", "😀", "e\u0301"};
    std::mt19937 random(2);
    const auto some_text = [&](size_t count, size_t pieces_per_line) {
        std::string text;
        while (count-- > 0)
            text += random() % pieces_per_line == 0
                        ? "\n"
                        : pieces[random() % (random() % 8 == 0 ? pieces.size() : 3)];
        return text;
    };
    for (const size_t pieces_per_line : {12, 150, 2500}) {
        auto wrapper = wrapped("  " + some_text(2000, pieces_per_line), cells(33));
        for (int round = 0; round < 40; ++round) {
            const Rope text = wrapper.text();
            std::vector<TextEdit> edits;
            // Some batches are edits here and there, others many close together, as a Replace All makes them:
            // several on a line, on neighbouring lines, joining lines and breaking them.
            const size_t spread = round % 2 == 0 ? text.size() : 40;
            for (size_t at = random() % spread; at < text.size(); at += random() % spread) {
                const Range range{text.clip_offset(at, Bias::Left),
                                  text.clip_offset(at + random() % 12, Bias::Left)};
                edits.push_back({range, some_text(random() % 3, pieces_per_line)});
                at = range.end;
            }
            wrapper.update_batch(batch_of(text, edits));
            if (round % 10 == 0)
                wrapper.set_settings(cells(30 + float(random() % 12) / 2));
            const Strings rows = rows_of(wrapper);
            const Strings fresh = rows_of(wrapped(wrapper.text().to_string(), wrapper.settings()));
            const auto [kept, wanted] = std::ranges::mismatch(rows, fresh);
            ASSERT_TRUE(rows == fresh) << round << ": '" << *kept << "' for '" << *wanted << "' in "
                                       << *wrapper.settings().wrap_width / cell() << " cells";
        }
    }
}

/// Replace All over long lines that hold a word many times, with long words about it that rows may end
/// inside: the rows between two matches stay as they were only while nothing they read changed.
TEST(Wrapping, ReplacingAWordAllOverLongLinesGivesTheRowsOfAFreshWrapping) {
    std::mt19937 random(5);
    const auto word = [&] {
        const size_t roll = random() % 60;
        if (roll == 0)
            return std::string(40 + random() % 60, 'w');
        // A row that ends before such a word reads into it further than a lookahead.
        if (roll == 2)
            return std::string(64 + random() % 30, 'w') + "compact" + std::string(random() % 20, 'w');
        return roll == 1 ? std::string("compact") : std::string(1 + random() % 9, char('d' + roll % 20));
    };
    std::string text = "  ";
    for (size_t line = 0; line < 12; ++line) {
        for (const size_t start = text.size(); text.size() - start < 800 + 300 * line;)
            text += word() + (random() % 9 == 0 ? "\u00a0" : " ");
        text += "\n";
    }
    const Strings replacements{"compakt", "compactness", "cpt", "c", "!", "compact"};
    // Rows of 97 and 150 cells read further than a lookahead, so that a row before the one an edit is in
    // may read it. No row starts with "!", so one that started where it goes ends elsewhere. A proportional
    // font measures the rows kept between two edits by shaping, with kerning.
    for (const Font& font : {monospace, Font{}}) {
        for (const float width : {9.F, 33.F, 97.5F, 150.F}) {
            auto wrapper = wrapped(text, cells(width, font));
            std::string from = "compact";
            for (const std::string& to : replacements) {
                const Rope now = wrapper.text();
                const std::string before = now.to_string();
                std::vector<TextEdit> edits;
                for (size_t at = before.find(from); at != std::string::npos; at = before.find(from, at + 1)) {
                    edits.push_back({Range::sized(at, from.size()), to});
                    at += from.size() - 1;
                }
                ASSERT_GT(edits.size(), 50U);
                wrapper.update_batch(batch_of(now, edits));
                ASSERT_EQ(rows_of(wrapper), rows_of(wrapped(wrapper.text().to_string(), wrapper.settings())))
                    << font.family.name() << ", " << width << " cells, " << from << " to " << to;
                from = to;
            }
        }
    }
}

/// Keys typed and deleted all over a long line, at widths where a row reads a word or several rows past its
/// end, as it does into marks that take no room, and with the first row hanging by nothing. A word of
/// decomposed accents runs far enough into the next row that a key there changes where the row before ends.
/// In cells, and in a proportional font, whose widths come from shaping the pieces that the line is read in,
/// with kerning.
TEST(Wrapping, KeysInALongLineGiveTheRowsOfAFreshWrapping) {
    const Strings words{"a",     "of",     "word",   "longerword",
                        "naïve", "漢字",   "x\ty",   "well-known",
                        "(",     "\"",     "😀",     "e" + repeat("\u0301", 24),
                        "Wave",  "AVATAR", "Toward", repeat("e\u0301", 30)};
    const Strings keys{"e", " ", "é", "-", "漢", "\t"};
    std::mt19937 random(3);
    std::string text;
    // Longer than a piece that a line is read in.
    while (text.size() < 4500)
        text += words[random() % words.size()] + " ";
    const auto breaks_of = [](const TextWrapper& wrapper) { return row_starts(wrapper.item(0).rows); };
    for (const Font& font : {monospace, Font{}}) {
        for (const std::string_view indent : {"", "    "}) {
            for (const float width : {3.F, 40.F}) {
                auto wrapper = wrapped(std::string(indent) + text, cells(width, font));
                for (int key = 0; key < 80; ++key) {
                    const Rope& now = wrapper.text();
                    const size_t at = now.clip_offset(random() % now.size(), Bias::Left);
                    wrapper.update_batch(
                        random() % 2 == 0
                            ? batch_of(now, {{Range::at(at), keys[random() % keys.size()]}})
                            : batch_of(now, {{{at, now.clip_offset(at + 1, Bias::Right)}, ""}}));
                    const auto fresh = wrapped(wrapper.text().to_string(), wrapper.settings());
                    ASSERT_EQ(breaks_of(wrapper), breaks_of(fresh))
                        << font.family.name() << ", " << width << " cells, key " << key << " at " << at;
                    ASSERT_EQ(wrapper.item(0).indent, fresh.item(0).indent);
                }
            }
        }
    }
}

/// The widths of the first bytes of `text` that the shaping of all of it gives.
std::vector<double> shaped_prefix_widths(std::string_view text) {
    std::vector<double> widths(text.size() + 1);
    add_glyph_advances(text_system().layout_uncached(text, font_size, monospace), widths);
    std::exclusive_scan(widths.begin(), widths.end(), widths.begin(), 0.0);
    return widths;
}

/// Cells and learnt advances, with what they cannot tell shaped on its own, give each part of a text the
/// width that shaping the text whole gives it, whatever it mixes: letters of the font and of the faces
/// that stand in for it, accents of their own or combining, scripts that join their letters, pictures,
/// tabs and line ends.
TEST(Wrapping, KnownAdvancesGiveTheWidthsOfShapingWhole) {
    const auto cells = MonospaceWidths::cached(monospace, font_size);
    ASSERT_TRUE(cells);
    const Strings texts{
        "plain ASCII, with punctuation -> and => ligature bait; fi ffl www",
        "naïve café, déjà vu: Hölder–Poincaré — Weierstraß, Erdős, Łojasiewicz",
        "cafe\u0301 e\u0301\u0301 x\u0323\u0302 a \u0301 b",
        "Η απόδειξη ακολουθεί από το λήμμα, ώστε ΐ και Ά",
        "by Lemma\u00a0\\ref{lem:3} and Section\u00a0\\ref{sec:1}\u00a0\u00a0x",
        "漢字かな交じり文、カタカナ。한국어 ｆｕｌｌ",
        "😀 👍🏽 🇫🇷🇩🇪 👨‍👩‍👧 ↔\uFE0F ©\uFE0F 1\uFE0F\u20E3",
        "a\tb\t\tc\td é\tf",
        "line\r\nnext\r\n",
        "مرحبا بالعالم and שלום עולם with हिन्दी and ไทยภาษา",
        "soft\u00adhyphen, zero\u200bwidth, joiner\u200dhere",
        "e" + repeat("\u0301", 24) + " tail",
        "\u0301starts with a mark",
        "ends with a base e",
    };
    for (int pass = 0; pass < 2; ++pass) {
        CharWidths widths(monospace, font_size, *cells);
        for (const std::string& text : texts) {
            const std::vector<double> shaped = shaped_prefix_widths(text);
            PrefixWidths summed;
            widths.prepare_prefix_widths(text, summed);
            std::vector<double> advances(text.size() + 1, 0);
            widths.prepare_line(text, advances);
            std::exclusive_scan(advances.begin(), advances.end(), advances.begin(), 0.0);
            for (size_t at = 0; at <= text.size(); ++at) {
                ASSERT_NEAR(summed(at), shaped[at], pixel_fraction) << text << " at " << at;
                ASSERT_EQ(advances[at], summed(at)) << text << " at " << at;
            }
        }
        // What was shaped in a pass answers the next as it did.
        widths.end_pass();
    }
}

/// What is kept of the words checked in one pass answers the next as checking afresh would.
TEST(Wrapping, WordsCheckedOnceAnswerAsAFreshCheck) {
    const auto cells = MonospaceWidths::cached(monospace, font_size);
    ASSERT_TRUE(cells);
    const Strings lines{"naïve café, déjà vu", "漢字 かな 😀 e\u0301 x", "Ωμέγα ﬁne ﬂow", "naïve ﬁne"};
    CharWidths kept(monospace, font_size, *cells);
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& line : lines) {
            CharWidths fresh(monospace, font_size, *cells);
            std::vector<double> kept_advances(line.size()), fresh_advances(line.size());
            fresh.prepare_line(line, fresh_advances);
            kept.prepare_line(line, kept_advances);
            EXPECT_EQ(kept_advances, fresh_advances) << line;

            // Summed as they are looked up, the advances give what summing them afterwards gives, to the bit.
            PrefixWidths widths;
            kept.prepare_prefix_widths(line, widths);
            std::vector<double> summed(line.size() + 1);
            fresh_advances.push_back(0);
            std::exclusive_scan(fresh_advances.begin(), fresh_advances.end(), summed.begin(), 0.0);
            for (size_t at = 0; at <= line.size(); ++at)
                EXPECT_EQ(widths(at), summed[at]) << line << " at " << at;
        }
        kept.end_pass();
    }
}

TEST(Wrapping, AnOffsetAtABreakShowsOnEitherRow) {
    const auto wrapper = wrapped("x\n0123456789abcdefghij", cells(10));
    EXPECT_EQ(wrapper.offset_to_display_point(12), (DisplayPoint{2, 1, 0}));
    EXPECT_EQ(wrapper.offset_to_display_point(12, Affinity::RowEnd), (DisplayPoint{1, 0, 10}));
    EXPECT_EQ(wrapper.offset_to_display_point(99), (DisplayPoint{2, 1, 10}));
    EXPECT_EQ(wrapper.display_point_to_offset({.row = 1, .column = 50}), 12);
    EXPECT_EQ(wrapper.display_point_to_offset({.row = 9}), 22);
}

/// A long line whose shaped window did not lie on the grid is laid out whole until its own text changes,
/// however the edits around it move it.
TEST(LongLines, KnowWhatTheyFoundOfALineThatEditsElsewhereMove) {
    LongLineCache cache;
    cache.begin_frame(monospace, font_size);
    Rope text("a\n" + repeat("é", 3000) + "\n" + std::string(3000, 'b'));
    ASSERT_TRUE(cache.index(text, 1));
    ASSERT_TRUE(cache.index(text, 2));
    const ShapedLine proportional{
        std::make_shared<const GlyphLayout>(text_system().layout_uncached("iiW", font_size, Font{}))};
    EXPECT_FALSE(cache.check_window(1, proportional));

    const auto edit = [&](Range range, std::string_view inserted) {
        const EditBatch batch = batch_of(text, {{range, std::string(inserted)}});
        cache.follow_edits(batch);
        text = batch.after;
    };
    edit(Range::at(0), "\n\n");
    EXPECT_FALSE(cache.index(text, 3));
    EXPECT_EQ(cache.index(text, 4).value().columns(), 3000);
    edit({0, 2}, "");
    EXPECT_FALSE(cache.index(text, 1));
    EXPECT_EQ(cache.index(text, 2).value().columns(), 3000);
    edit(Range::at(2), "é");
    EXPECT_EQ(cache.index(text, 1).value().columns(), 3001);

    // Whatever several edits at once do to the lines, one that is on the grid is one that a fresh look finds
    // there.
    const Strings pieces{"\n", "é", "ab", "\t", "漢"};
    std::mt19937 random(3);
    for (int round = 0; round < 100; ++round) {
        std::vector<TextEdit> edits;
        for (size_t at = random() % 40; at < text.size(); at += 1 + random() % 400) {
            const Range range{text.clip_offset(at, Bias::Left),
                              text.clip_offset(at + random() % 4, Bias::Left)};
            edits.push_back({range, random() % 3 ? pieces[random() % 3] : pieces[random() % pieces.size()]});
            at = range.end;
        }
        const EditBatch batch = batch_of(text, edits);
        cache.follow_edits(batch);
        text = batch.after;
        LongLineCache fresh;
        fresh.begin_frame(monospace, font_size);
        for (size_t line = 0; line <= text.offset_to_row(text.size()); ++line)
            ASSERT_EQ(cache.index(text, line).has_value(), fresh.index(text, line).has_value())
                << round << " " << line;
    }
}

class Folds : public testing::Test {
protected:
    /// Twelve lines of two bytes.
    Folds() {
        edit({}, repeat("x\n", 11) + "x");
        map.set_fold_candidates({{4, 6}, {2, 9}});
    }

    void edit(Range range, std::string text) {
        map.on_text_changed_batch(batch_of(map.wrapper().text(), {{range, text}}));
    }

    std::vector<size_t> lines_shown() const {
        std::vector<size_t> lines;
        lines.reserve(map.row_count());
        for (size_t row = 0; row < map.row_count(); ++row)
            lines.push_back(map.display_row_to_buffer_line(row));
        return lines;
    }

    DisplayMap map;
};

TEST_F(Folds, HideTheirInnerLinesOnce) {
    map.set_all_folded(true);
    EXPECT_THAT(lines_shown(), ElementsAre(0, 1, 2, 9, 10, 11));
    EXPECT_EQ(map.offset_to_display_row(10), 2);
    EXPECT_FALSE(map.buffer_line_to_display_row_range(5));
    EXPECT_EQ(map.next_visible_line(2), 9);
    map.toggle_fold(2);
    EXPECT_THAT(lines_shown(), ElementsAre(0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11));
}

TEST_F(Folds, FollowACandidateListMadeElsewhereAsTheyFollowCandidatesSetHere) {
    map.set_folded(2, true);
    // Out of order, and two at one line, of which the first stays: the fold shrinks to it.
    map.set_fold_candidate_list(FoldMap::candidate_list({{4, 5}, {2, 7}, {2, 3}}));
    EXPECT_THAT(map.folds().candidates().to_vector(), ElementsAre(FoldRange{2, 7}, FoldRange{4, 5}));
    EXPECT_THAT(map.folds().folded().to_vector(), ElementsAre(FoldRange{2, 7}));
    EXPECT_THAT(lines_shown(), ElementsAre(0, 1, 2, 7, 8, 9, 10, 11));
    // Its candidate gone, it opens.
    map.set_fold_candidate_list(FoldMap::candidate_list({{4, 6}}));
    EXPECT_TRUE(map.folds().folded().empty());
    EXPECT_EQ(lines_shown().size(), 12);
}

TEST_F(Folds, FollowEditsAndCandidates) {
    map.set_folded(2, true);
    edit({18, 18}, "on the end line");
    edit({0, 0}, "\n\n\n");
    EXPECT_THAT(map.folds().folded().to_vector(), ElementsAre(FoldRange{5, 12}));
    // A break before the first line of a fold, and the line above it deleted whole, leave its lines whole.
    edit(Range::at(map.wrapper().text().line_start_offset(5)), "\n");
    edit({map.wrapper().text().line_start_offset(4), map.wrapper().text().line_start_offset(5)}, "");
    EXPECT_THAT(map.folds().folded().to_vector(), ElementsAre(FoldRange{5, 12}));
    map.set_fold_candidates({{5, 10}});
    EXPECT_THAT(map.folds().folded().to_vector(), ElementsAre(FoldRange{5, 10}));
    // Words replaced on its hidden lines and on its first keep it folded, as after a Replace All; a line
    // broken inside it opens it.
    edit(Range::at(map.wrapper().text().line_start_offset(7)), "hidden");
    edit(Range::at(map.wrapper().text().line_start_offset(5) + 1), "first");
    EXPECT_THAT(map.folds().folded().to_vector(), ElementsAre(FoldRange{5, 10}));
    edit(Range::at(map.wrapper().text().line_start_offset(7) + 2), "\n");
    EXPECT_TRUE(map.folds().folded().empty());

    map.set_fold_candidates({{0, 1}, {3, 6}, {8, 9}});
    const Range changed = Range::at(map.wrapper().text().line_start_offset(4));
    map.update_fold_candidates_for_edits([](Range) { return std::vector<FoldRange>{{4, 7}}; }, {&changed, 1});
    EXPECT_THAT(map.folds().candidates().to_vector(),
                ElementsAre(FoldRange{0, 1}, FoldRange{4, 7}, FoldRange{8, 9}));
}

TEST_F(Folds, StayRightWhenRowsMoveBetweenLines) {
    map.set_settings(cells(4));
    edit({10, 10}, "aa ");
    edit({0, 0}, "aa ");
    map.set_fold_candidates({{2, 9}});
    map.set_folded(2, true);
    map.set_inline_metrics({{Range::at(0), cell()}});
    map.set_inline_metrics({{Range::at(13), cell()}});
    EXPECT_THAT(lines_shown(), ElementsAre(0, 1, 2, 9, 10, 11));
}

TEST_F(Folds, SpacersStandBesideVisibleLines) {
    map.set_folded(2, true);
    map.set_spacers({{.line = 1, .rows = 2, .above = true},
                     {.line = 0, .rows = 1},
                     {.line = 5, .rows = 9},
                     {.line = 11, .rows = 1},
                     {.line = 99, .rows = 1}});
    EXPECT_THAT(lines_shown(), ElementsAre(0, 0, 1, 1, 1, 2, 9, 10, 11, 11));
    EXPECT_EQ(map.buffer_line_to_display_row_range(1), (Range{4, 5}));
    EXPECT_EQ(map.spacer_rows_beside(1), (SpacersBeside{2, 0}));
    EXPECT_EQ(map.text_display_row(2, true), 4);
    EXPECT_EQ(map.text_display_row(2, false), 0);
    EXPECT_EQ(map.text_display_row(9, true), 8);
}

/// Spacers keep their rows through edits, folds and new widths, and move with their lines; each time they
/// stand where a map that is given everything afresh puts them.
TEST(Spacers, FollowEditsAsAFreshMapPlacesThem) {
    std::mt19937 random(5);
    const Strings words{"a ", "word ", "longer words ", "x"};
    const auto some_words = [&](size_t count) {
        std::string text;
        while (count-- > 0)
            text += words[random() % words.size()];
        return text;
    };
    std::string start;
    for (int line = 0; line < 300; ++line)
        start += some_words(random() % 12) + "\n";
    std::vector<Spacer> spacers;
    for (size_t line = 0; line < 320; line += 1 + random() % 2)
        spacers.push_back({.line = line, .rows = random() % 3, .above = random() % 4 == 0});

    DisplayMap map;
    map.set_settings(cells(20));
    map.on_text_changed_batch(batch_of(map.wrapper().text(), {{{0, 0}, start}}));
    map.set_spacers(spacers);
    const auto placed = [](const DisplayMap& map) {
        std::vector<std::tuple<size_t, std::optional<Range>, SpacersBeside>> lines;
        lines.reserve(map.wrapper().line_count());
        for (size_t line = 0; line < map.wrapper().line_count(); ++line)
            lines.emplace_back(map.buffer_line_to_display_row(line),
                               map.buffer_line_to_display_row_range(line), map.spacer_rows_beside(line));
        std::vector<std::tuple<size_t, size_t, bool>> rows;
        rows.reserve(map.row_count());
        for (size_t row = 0; row < map.row_count(); ++row)
            rows.emplace_back(map.display_row_to_wrap_row(row), map.text_display_row(row, row % 2),
                              map.is_spacer_row(row));
        return std::tuple(map.row_count(), lines, rows);
    };
    for (int round = 0; round < 200; ++round) {
        const Rope& text = map.wrapper().text();
        const size_t at = text.clip_offset(random() % text.size(), Bias::Left);
        const size_t line_end = text.line_range(text.offset_to_row(at)).end;
        if (round % 25 == 7) {
            map.set_settings(cells(float(14 + random() % 20)));
        } else if (round % 20 == 3) {
            const size_t first = random() % 280;
            map.set_fold_candidates({{first, first + 2 + random() % 15}});
            map.set_folded(first, true);
        } else if (round % 20 == 13) {
            map.set_all_folded(false);
        } else {
            // Most keys stay within a line: in front, inside a fold, behind.
            const size_t end = text.clip_offset(std::min(line_end, at + random() % 30), Bias::Left);
            const size_t far = text.clip_offset(std::min(text.size(), at + 120), Bias::Left);
            // As a Replace All does: many edits through the text, most within a line, some that break one.
            std::vector<TextEdit> through;
            for (size_t from = at % 50; round % 10 == 7 && from + 2 < text.size();
                 from += 20 + random() % 90) {
                if (text.slice(Range::sized(from, 2)).find('\n') == std::string::npos)
                    through.push_back(
                        {Range::sized(from, 2), random() % 8 == 0 ? "z\n" : repeat("z", random() % 4)});
            }
            const EditBatch batch = !through.empty()  ? batch_of(text, through)
                                    : round % 10 == 5 ? batch_of(text, {{{at, at}, "new\nlines\n"}})
                                    : round % 10 == 9 ? batch_of(text, {{{at, far}, "a\nb"}})
                                    : round % 10 == 1 && far > end
                                        ? batch_of(text, {{{at, end}, "x\n"}, {{far, far}, "\ny\n"}})
                                        : batch_of(text, {{{at, end}, some_words(random() % 6)}});
            map.on_text_changed_batch(batch);
            for (const LineShift& shift : batch.line_shifts()) {
                for (Spacer& spacer : spacers)
                    spacer.line = shift.nearest_line_after(spacer.line);
            }
            sort_for_display(spacers);
        }
        DisplayMap fresh;
        fresh.set_settings(map.wrapper().settings());
        fresh.on_text_changed_batch(
            batch_of(fresh.wrapper().text(), {{{0, 0}, map.wrapper().text().to_string()}}));
        fresh.set_fold_candidates(map.folds().folded().to_vector());
        fresh.set_all_folded(true);
        fresh.set_spacers(spacers);
        ASSERT_EQ(map.spacer_map().list(), spacers) << "round " << round;
        ASSERT_EQ(placed(map), placed(fresh)) << "round " << round;
        for (size_t line = 0, shown = 1; line < map.wrapper().line_count(); ++line) {
            for (shown = std::max(shown, line + 1);
                 shown < map.wrapper().line_count() && !map.buffer_line_to_display_row_range(shown);
                 ++shown) {
            }
            ASSERT_EQ(map.next_visible_line(line), shown) << "round " << round << ", line " << line;
        }
    }
}

/// Nested folds, folding all, multi-caret edits and widths that move rows between lines: after each change
/// the hidden rows are those that a map given everything afresh hides.
TEST(HiddenRows, FollowEditsAsAFreshMapHidesThem) {
    std::mt19937 random(11);
    std::string start;
    for (int line = 0; line < 400; ++line)
        start += std::string(random() % 40, 'w') + (line % 3 ? " tail" : "") + "\n";
    const auto nested = [&](size_t lines) {
        std::vector<FoldRange> candidates;
        for (size_t first = 0; first + 2 < lines; first += 1 + random() % 4)
            candidates.push_back({first, std::min(lines - 1, first + 2 + random() % (first % 7 ? 6 : 60))});
        return candidates;
    };

    DisplayMap map;
    map.set_settings(cells(20));
    map.on_text_changed_batch(batch_of(map.wrapper().text(), {{{0, 0}, start}}));
    map.set_fold_candidates(nested(map.wrapper().line_count()));
    map.set_all_folded(true);
    const auto projection = [](const DisplayMap& map) {
        const FoldMap& folds = map.folds();
        std::vector<size_t> rows;
        rows.reserve(map.wrapper().row_count() + folds.row_count() + map.wrapper().line_count());
        for (size_t row = 0; row < map.wrapper().row_count(); ++row)
            rows.push_back(folds.is_hidden(row) ? ~size_t(0) : folds.nearest_visible_row(row));
        for (size_t row = 0; row < folds.row_count(); ++row)
            rows.push_back(folds.fold_row_to_wrap_row(row));
        for (size_t line = 0; line < map.wrapper().line_count(); ++line)
            rows.push_back(folds.next_unhidden_line(line));
        return std::pair(folds.row_count(), rows);
    };
    for (int round = 0; round < 150; ++round) {
        const Rope& text = map.wrapper().text();
        const size_t lines = map.wrapper().line_count();
        if (round % 30 == 29) {
            map.set_all_folded(true);
        } else if (round % 10 == 4) {
            map.set_folded(random() % lines, random() % 2);
        } else if (round % 10 == 7) {
            // A box on a line wraps it anew, often on a hidden line.
            const size_t at = text.line_start_offset(random() % lines);
            map.set_inline_metrics({{Range::at(at), cell() * float(1 + random() % 30)}});
        } else if (round % 15 == 9) {
            map.set_settings(cells(float(12 + random() % 20)));
        } else {
            // Carets on visible lines keep the folds; a line break typed on a hidden line opens its fold.
            std::vector<TextEdit> edits;
            for (size_t line = random() % 40; line < lines; line += 20 + random() % 120) {
                const size_t shown = random() % 4 ? map.next_visible_line(line) - 1 : line;
                const Range bytes = text.line_range(std::min(shown, lines - 1));
                const size_t at = bytes.start + random() % (bytes.size() + 1);
                if (!edits.empty() && edits.back().range.end >= at)
                    continue;
                const std::string typed = random() % 5 ? std::string(1 + random() % 3, 'k') : "a\nb\n";
                edits.push_back({{at, std::min(bytes.end, at + random() % 3)}, typed});
            }
            map.on_text_changed_batch(batch_of(text, edits));
        }
        DisplayMap fresh;
        fresh.set_settings(map.wrapper().settings());
        fresh.on_text_changed_batch(
            batch_of(fresh.wrapper().text(), {{{0, 0}, map.wrapper().text().to_string()}}));
        fresh.set_inline_metrics(map.wrapper().inline_metrics().list());
        fresh.set_fold_candidates(map.folds().folded().to_vector());
        fresh.set_all_folded(true);
        ASSERT_EQ(projection(map), projection(fresh)) << "round " << round;
    }
}

/// Folds and candidates kept as plain sorted lists and walked whole on every change.
struct PlainFolds {
    static const FoldRange* at(const std::vector<FoldRange>& ranges, size_t line) {
        const auto range = std::ranges::find(ranges, line, &FoldRange::start_line);
        return range != ranges.end() ? &*range : nullptr;
    }

    /// Each range by itself against every edit. An edit within a line keeps every range.
    static void move_through(std::vector<FoldRange>& ranges, const std::vector<LineShift>& edits) {
        std::erase_if(ranges, [&](FoldRange range) {
            return std::ranges::any_of(edits, [&](const LineShift& edit) {
                return !edit.keeps_every_line() && edit.first < range.end_line &&
                       !edit.moves(range.start_line);
            });
        });
        for (FoldRange& range : ranges) {
            ptrdiff_t delta = 0;
            for (const LineShift& edit : edits)
                delta += edit.moves(range.start_line) ? edit.delta : 0;
            range = {offset_by(range.start_line, delta), offset_by(range.end_line, delta)};
        }
    }

    void adjust(const EditBatch& batch) {
        std::vector<LineShift> edits;
        const auto inserted = batch.inserted_ranges();
        for (size_t index = 0; index < inserted.size(); ++index) {
            const TextPoint start = batch.before.offset_to_point(batch.shifts[index].range.start);
            const size_t added = batch.after.offset_to_row(inserted[index].end) -
                                 batch.after.offset_to_row(inserted[index].start);
            edits.push_back(LineShift::of(start, batch.before.offset_to_point(batch.shifts[index].range.end),
                                          start.row + added));
        }
        move_through(folded, edits);
        move_through(candidates, edits);
    }

    void merge(const std::vector<Range>& lines, std::vector<FoldRange> fresh) {
        std::erase_if(candidates, [&](FoldRange range) {
            return std::ranges::any_of(lines, [&](Range edited) {
                return edited.end > range.start_line && edited.start <= range.end_line;
            });
        });
        fresh.insert(fresh.end(), candidates.begin(), candidates.end());
        std::ranges::stable_sort(fresh, {}, &FoldRange::start_line);
        fresh.erase(std::ranges::unique(fresh, {}, &FoldRange::start_line).begin(), fresh.end());
        candidates = fresh;
        std::vector<FoldRange> kept;
        for (const FoldRange range : folded) {
            if (const FoldRange* candidate = at(candidates, range.start_line))
                kept.push_back({range.start_line, std::min(range.end_line, candidate->end_line)});
        }
        folded = kept;
    }

    void set_folded(size_t line, bool fold) {
        const FoldRange* candidate = at(candidates, line);
        if (fold && at(folded, line))
            return;
        std::erase_if(folded, [&](FoldRange range) { return range.start_line == line; });
        if (fold && candidate) {
            folded.push_back(*candidate);
            std::ranges::sort(folded, {}, &FoldRange::start_line);
        }
    }

    std::vector<FoldRange> candidates;
    std::vector<FoldRange> folded;
};

/// Through random edits, new candidates and folds, the folds and candidates are those that walking plain
/// lists gives, the blocks around a line are those a search of every range finds, and the folds count as
/// changed exactly when an edit opened one or new candidates shortened or opened one.
TEST(FoldMap, FollowsEditsAsPlainListsDo) {
    std::mt19937 random(7);
    const auto some = [&](size_t count) { return size_t(random() % count); };
    // As blocks of the text are, each longer than a line.
    const auto some_ranges = [&](size_t first, size_t last, size_t count) {
        std::vector<FoldRange> ranges;
        for (size_t index = 0; index < count; ++index) {
            const size_t start = first + some(last - first + 1);
            ranges.push_back({start, start + 1 + some(13)});
        }
        return ranges;
    };
    Rope text(repeat("line\n", 200));
    FoldMap folds;
    PlainFolds plain;
    const auto lines = [&] { return text.lines_len(); };
    for (int round = 0; round < 2000; ++round) {
        const uint64_t generation = folds.generation();
        const std::vector<FoldRange> folded_before = plain.folded;
        const FoldList candidates_before = folds.candidates();
        const int step = int(some(10));
        if (step == 0 || round == 0) {
            const auto candidates = some_ranges(0, lines(), 60);
            folds.set_candidates(candidates);
            plain.candidates.clear();
            plain.merge({}, candidates);
        } else if (step == 1) {
            const bool fold = some(4) > 0;
            for (int count = 0; count < 6; ++count) {
                const size_t line = some(lines());
                folds.set_folded(line, fold);
                plain.set_folded(line, fold);
            }
        } else if (step == 2 && some(5) == 0) {
            const bool fold = some(2) > 0;
            folds.set_all_folded(fold);
            plain.folded = fold ? plain.candidates : std::vector<FoldRange>();
        } else if (step < 5) {
            // The candidates of a few edited stretches of lines, some of them blocks that start above.
            std::vector<Range> edited;
            std::vector<FoldRange> fresh;
            for (size_t start = some(20); start < lines(); start += 10 + some(60)) {
                edited.push_back(Range::sized(start, 1 + some(4)));
                for (const FoldRange range : some_ranges(start, edited.back().end, some(3)))
                    fresh.push_back(range);
                if (some(3) == 0)
                    fresh.push_back({saturating_sub(start, some(20)), edited.back().end + some(9)});
            }
            folds.merge_candidates_for_edits(edited, fresh);
            plain.merge(edited, fresh);
            ASSERT_EQ(folds.generation() != generation, plain.folded != folded_before) << round;
        } else {
            // A batch of a few edits that take and put line breaks, or of many close together.
            const bool many = some(3) == 0;
            std::vector<TextEdit> edits;
            for (size_t at = some(300); at < text.size() && edits.size() < (many ? 40 : 3);
                 at += 1 + some(many ? 60 : 600)) {
                const size_t end = std::min(text.size(), at + (some(3) == 0 ? some(40) : some(4)));
                edits.push_back({{at, end}, repeat("ab\n", some(3)) + (some(2) ? "c" : "")});
                at = end;
            }
            if (edits.empty())
                continue;
            const EditBatch batch = batch_of(text, edits);
            folds.adjust_folds_for_edits(batch.line_shifts());
            plain.adjust(batch);
            text = batch.after;
            ASSERT_EQ(folds.generation() != generation, plain.folded.size() < folded_before.size()) << round;
        }
        ASSERT_EQ(folds.candidates().to_vector(), plain.candidates) << round;
        ASSERT_EQ(folds.folded().to_vector(), plain.folded) << round;
        // Lists compare by their ranges, however they were made.
        ASSERT_TRUE(folds.candidates() == FoldList(plain.candidates)) << round;
        ASSERT_EQ(folds.candidates() == candidates_before, candidates_before.to_vector() == plain.candidates)
            << round;
        for (int probe = 0; probe < 4; ++probe) {
            const size_t line = some(lines() + 10);
            std::optional<FoldRange> innermost;
            for (const FoldRange range : plain.candidates) {
                if (range.start_line <= line && line <= range.end_line)
                    innermost = range;
            }
            ASSERT_EQ(folds.candidates().innermost_reaching({0, line + 1}, line), innermost) << round;
            std::vector<FoldRange> hiding;
            std::ranges::copy_if(plain.folded, std::back_inserter(hiding),
                                 [&](FoldRange range) { return range.hides(line); });
            ASSERT_EQ(folds.folded().reaching({0, line}, line + 1), hiding) << round;
        }
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
