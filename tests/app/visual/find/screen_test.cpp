/*
 * Checks a search over the text as the screen shows it, markup hidden, whose hits carry ranges of
 * the LaTeX source. The usual path is to sync a projection with a source, give the matcher a query
 * and refresh the search from the projection, which leaves parts keyed by chunk id and a list of
 * hits. The earlier tests fix which source range a match maps to. Later ones edit the text between
 * sync and refresh, build in steps or apart, or search around a caret first, and compare a dump of
 * the outcome with that of a search built from nothing. The tests of FindHits and TitleHits need
 * no projection.
 */
#include "app/visual/find/screen.h"
#include "app/visual/find/title_hits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace quorbin::application::visual::find {
namespace {

// One text with its projection and its search, taken through sync, query and refresh once by the
// constructor. The members are open so that a test can change the text, sync again under a higher
// version and refresh.
struct Searched {
    std::string text;
    latex::projection::Projection projection;
    ScreenSearch search;

    explicit Searched(std::string source, std::string_view query, bool match_case = false)
        : text(std::move(source)) {
        // The text goes in as version 1, so a test that syncs again counts on from 2.
        projection.sync(1, [&] { return text; }, latex::projection::At{0}, latex::projection::At{0}, false);
        // The second argument asks to ignore case, hence the negation. The query is set before the
        // refresh, which finds the hits for it.
        search.matcher.update_query(query, !match_case);
        search.refresh(projection);
    }

    /// The source text of each hit's range.
    std::vector<std::string> sources() const {
        // The result has one entry per hit, not per range: two matches inside one \cite{abab} give
        // that string twice.
        std::vector<std::string> result;
        for (std::size_t i = 0; i < search.hits.size(); ++i) {
            const Range range = search.range_of(i);
            result.push_back(text.substr(range.start, range.size()));
        }
        return result;
    }
    // Tells for each hit whether it is one to leave as it is. In these tests that holds for
    // matches in a formula, in a chip or in a part of an atom.
    std::vector<bool> kept() const {
        std::vector<bool> result;
        result.reserve(search.hits.size());
        for (std::size_t i = 0; i < search.hits.size(); ++i)
            result.push_back(search.keeps(i));
        return result;
    }
};

using Strings = std::vector<std::string>;

TEST(ScreenSearch, MatchesTheShownTextAcrossMarkup) {
    // The match starts inside the braces and ends outside them. A range cut at "bold} word" would
    // leave the command without its closing brace, so it widens to take in the whole
    // \textbf{bold}.
    const Searched bold("A \\textbf{bold} word.\n", "bold word");
    EXPECT_EQ(bold.sources(), Strings{"\\textbf{bold} word"});
    EXPECT_EQ(bold.kept(), std::vector<bool>{false});

    // This match stays within the braces, so the range is just its three letters and the markup
    // around it is left out.
    const Searched inside("A \\textbf{bold} word.\n", "old");
    EXPECT_EQ(inside.sources(), Strings{"old"});

    // A double hyphen is shown as typed: "--" finds the one in 1--2 and not the dash in 3–4, and
    // the query "–" finds the reverse.
    const Searched dash("Pages 1--2 and 3–4.\n", "--");
    EXPECT_EQ(dash.sources(), Strings{"--"});
    const Searched shown_dash("Pages 1--2 and 3–4.\n", "–");
    EXPECT_EQ(shown_dash.sources(), Strings{"–"});
}

TEST(ScreenSearch, MapsEachOfManyMatchesAsIfItWereAlone) {
    // A paragraph with markup, a formula, a chip and an atom, many times over: the hits of each copy are
    // those of the paragraph alone, however many matches come before them.
    const std::string paragraph = "A \\textbf{bold} word, $a+b$ and \\cite{abab} ab \\LaTeX{} a.\n\n";
    std::string many;
    for (int copy = 0; copy < 300; ++copy)
        many += paragraph;
    // The queries reach different kinds of span: "bold word" crosses the end of markup, "tex" lies
    // within the atom \LaTeX{}, and the short ones also fall in the formula and the chip.
    for (const std::string_view query : {"a", "ab", "b", "bold word", "tex"}) {
        // The hits of one copy, repeated 300 times, are the expected list. This works because the
        // blank line between copies keeps a match from running from one into the next.
        const Strings one = Searched(paragraph, query).sources();
        Strings expected;
        for (int copy = 0; copy < 300; ++copy)
            expected.insert(expected.end(), one.begin(), one.end());
        EXPECT_EQ(Searched(many, query).sources(), expected) << query;
    }
}

TEST(ScreenSearch, LeavesFormulasChipsAndPartAtoms) {
    // The range of a match in a formula leaves out the dollar signs, but the hit is marked as
    // kept.
    const Searched math("Let $x+y$ be.\n", "x+y");
    EXPECT_EQ(math.sources(), Strings{"x+y"});
    EXPECT_EQ(math.kept(), std::vector<bool>{true});

    // Both matches in the key map to the whole chip, as a chip has no smaller source range to
    // offer. There are therefore two hits but one distinct source.
    const Searched two_in_chip("See \\cite{abab}.\n", "ab");
    EXPECT_EQ(two_in_chip.search.hits.size(), 2u);
    EXPECT_EQ(two_in_chip.search.hits.source_count(), 1u);
    EXPECT_EQ(two_in_chip.kept(), (std::vector<bool>{true, true}));
    EXPECT_EQ(two_in_chip.sources(), (Strings{"\\cite{abab}", "\\cite{abab}"}));

    // "TeX" is just a part of what the atom shows, so the range grows to the whole \LaTeX{} and
    // the hit is kept. "in LaTeX" covers the atom completely, and so that hit is not kept.
    const Searched half_symbol("Typeset in \\LaTeX{} today.\n", "TeX");
    EXPECT_EQ(half_symbol.sources(), Strings{"\\LaTeX{}"});
    EXPECT_EQ(half_symbol.kept(), std::vector<bool>{true});
    const Searched whole_symbol("Typeset in \\LaTeX{} today.\n", "in LaTeX");
    EXPECT_EQ(whole_symbol.sources(), Strings{"in \\LaTeX{}"});
    EXPECT_EQ(whole_symbol.kept(), std::vector<bool>{false});
}

TEST(ScreenSearch, NothingSpansParagraphs) {
    // The query would match if the paragraph break counted as a space. With no hits at all,
    // hit_from gives nullopt rather than an index.
    const Searched split("One end\n\nstart two.\n", "end start");
    EXPECT_TRUE(split.search.hits.empty());
    EXPECT_EQ(split.search.hit_from(0), std::nullopt);
}

TEST(ScreenSearch, FindsTheTitleInThePreamble) {
    // The title is written in the preamble and shown by \maketitle. Its hits map back to the
    // arguments of \title and \author, which come before the body in the source, so they come
    // first in the list.
    const std::string text = "\\documentclass{article}\n\\title{A Study}\n\\author{Ann Lee}\n"
                             "\\begin{document}\n\\maketitle\n\nA study of Lee.\n\\end{document}\n";
    const Searched found(text, "study");
    EXPECT_EQ(found.sources(), (Strings{"Study", "study"}));
    // A copy, since found is const and title_hit depends on the current hit. Hit 0 is the "Study"
    // of the title and gives 0; hit 1 is in the body and gives nullopt.
    ScreenSearch search = found.search;
    search.current = 0;
    EXPECT_EQ(search.title_hit(), 0u);
    search.current = 1;
    EXPECT_EQ(search.title_hit(), std::nullopt);

    const Searched author(text, "lee");
    EXPECT_EQ(author.sources(), (Strings{"Lee", "Lee"}));
}

// Notes of a corollary, of a lemma nested in a list and of a proof are searched along with the
// body. That makes four hits: three notes and the line "Kähler manifolds."
TEST(ScreenSearch, FindsTheNoteOfAStatementsTitle) {
    // The title shows the note as written: each match maps to its own letters in the option.
    for (const std::string_view eol : {"\n", "\r\n"}) {
        // Ends each line, the last one included, with the line ending under test. With "\r\n" the
        // offsets shift by one more byte per line, so a mapping that assumed one byte would give
        // wrong source texts.
        const auto lines = [&](std::initializer_list<std::string_view> each) {
            std::string joined;
            for (const auto line : each)
                joined.append(line).append(eol);
            return joined;
        };
        const std::string text =
            lines({"\\begin{corollary}[Kähler]\\label{c}", "Kähler manifolds.", "\\end{corollary}", "",
                   "\\begin{itemize}", "\\item A list.", "\\begin{lemma} [ \\emph{Kähler} form ]", "Body.",
                   "\\end{lemma}", "\\end{itemize}", "", "\\begin{proof}[Proof of Kähler]", "Done.",
                   "\\end{proof}"});
        const Searched found(text, "kähler");
        EXPECT_EQ(found.sources(), (Strings{"Kähler", "Kähler", "Kähler", "Kähler"})) << eol.size();
        EXPECT_EQ(found.kept(), (std::vector<bool>{false, false, false, false}));
        // Texts alone can't tell the four equal words apart, so their positions are checked too:
        // hits run in source order, and the first is the note of the corollary, not the body.
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < found.search.hits.size(); ++i)
            starts.push_back(found.search.range_of(i).start);
        EXPECT_TRUE(std::ranges::is_sorted(starts));
        EXPECT_EQ(starts.front(), text.find("Kähler"));

        // The option as a whole, markup and all, is what the title shows.
        EXPECT_EQ(Searched(text, "\\emph{Kähler} form").sources(), Strings{"\\emph{Kähler} form"});
        // A note never joins the text of the body.
        EXPECT_TRUE(Searched(text, "Kähler Kähler").search.hits.empty());
    }
}

TEST(ScreenSearch, FindsTheTextOfFootnotesAsTheyShowOpened) {
    // A footnote is drawn as a chip and opened where the caret enters it: its text is searched as it then
    // shows, markup hidden and formulas left, each footnote a line of its own.
    const std::string text =
        "A compact set\\footnote{Every \\emph{compact} set is $K$-closed.} is closed, and compact again.\n\n"
        "\\section{Sets\\footnote{Compact\\endnote{Once more compact.} ones.}}\n";
    // In order, the hits are the body before the footnote, the footnote itself, the body after it,
    // the note in the heading and the endnote nested in that one.
    const Searched found(text, "compact");
    EXPECT_EQ(found.sources(), (Strings{"compact", "compact", "compact", "Compact", "compact"}));
    EXPECT_EQ(found.kept(), std::vector<bool>(5, false));
    // The second hit must be the "compact" after "Every". Notes thus take their place by where
    // they stand in the source instead of following the body.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < found.search.hits.size(); ++i)
        starts.push_back(found.search.range_of(i).start);
    EXPECT_TRUE(std::ranges::is_sorted(starts));
    EXPECT_EQ(starts[1], text.find("compact", text.find("Every")));

    EXPECT_EQ(Searched(text, "every compact set is").sources(), Strings{"Every \\emph{compact} set is"});
    // The one k in all of the shown text is the $K$ of the footnote, so this single hit shows that
    // a formula inside a note is kept as well.
    EXPECT_EQ(Searched(text, "k").kept(), std::vector<bool>{true});
    // These would match if a note were joined to the text around it: from the body into the note,
    // from its end back to the body, and over the nested endnote.
    for (const std::string_view across : {"setEvery", "set every", "closed. is", "compact ones"})
        EXPECT_TRUE(Searched(text, across).search.hits.empty()) << across;
    EXPECT_EQ(Searched(text, "\\footnote").sources(), Strings{});
}

TEST(ScreenSearch, StepPastSkipsSharedRanges) {
    // Hits 0 and 1 share the range of the chip and hit 2 is the plain "ab". The first step lands
    // on hit 0; the second passes over hit 1, which would select the same range again, and lands
    // on hit 2.
    Searched chip("See \\cite{abab} and ab.\n", "ab");
    ASSERT_EQ(chip.search.hits.size(), 3u);
    EXPECT_EQ(chip.search.step_past(), chip.search.range_of(0));
    EXPECT_EQ(chip.search.current, 0u);
    EXPECT_EQ(chip.search.step_past(), chip.search.range_of(2));
    EXPECT_EQ(chip.search.current, 2u);

    // Both hits share one range, so there is no other range to go to and the current hit stays 0
    // instead of becoming 1.
    Searched only("See \\cite{abab}.\n", "ab");
    only.search.current = 0;
    only.search.step_past();
    EXPECT_EQ(only.search.current, 0u);
}

TEST(ScreenSearch, HitFromTheCaret) {
    // The words lie at 0-3, 8-11 and 16-19. Offset 5 gives the next hit, 19 still gives the last
    // one because it ends there, and 100, past every hit, gives the last one rather than going
    // round to the first.
    const Searched words("cat dog cat dog cat\n", "cat");
    EXPECT_EQ(words.search.hit_from(0), 0u);
    EXPECT_EQ(words.search.hit_from(5), 1u);
    EXPECT_EQ(words.search.hit_from(19), 2u);
    EXPECT_EQ(words.search.hit_from(100), 2u);
}

TEST(ScreenSearch, RefreshRebuildsOnlyChangedChunks) {
    // Paragraphs long enough that their shown text lives on the heap: a reused part keeps its buffer.
    Searched two("First para, long enough.\n\nSecond para, long enough.\n", "para");
    // The constructor has already refreshed from this version, so there is nothing to do and
    // refresh reports no change.
    EXPECT_FALSE(two.search.refresh(two.projection));
    // Ids are taken before the edit and used after it: an edited paragraph keeps its id, and at()
    // would throw if it did not.
    const auto first_id = two.projection.chunks()[0].id;
    const auto second_id = two.projection.chunks()[1].id;
    // The addresses serve as identity. They are compared after the refresh but not read through,
    // since the first buffer may be gone by then.
    const char* first_before = two.search.parts.at(first_id).second.text.data();
    const char* second_before = two.search.parts.at(second_id).second.text.data();
    two.text = "First paragraph, long enough.\n\nSecond para, long enough.\n";
    two.projection.sync(
        2, [&] { return two.text; }, latex::projection::At{0}, latex::projection::At{0}, false);
    EXPECT_TRUE(two.search.refresh(two.projection));
    EXPECT_NE(two.search.parts.at(first_id).second.text.data(), first_before);
    EXPECT_EQ(two.search.parts.at(second_id).second.text.data(), second_before);
    EXPECT_EQ(two.sources(), (Strings{"para", "para"}));

    // Showing the second paragraph as LaTeX builds it again, and from then on its source is searched.
    Searched styled("Plain para, long enough.\n\nA \\textbf{bold} para.\n", "textbf");
    EXPECT_TRUE(styled.search.hits.empty());
    const char* plain_before = styled.search.parts.at(styled.projection.chunks()[0].id).second.text.data();
    // The text stays the same here. What changes is how the second chunk is shown, yet the sync
    // still goes in under a new version, with the caret inside that paragraph.
    styled.projection.set_raw_chunk(styled.projection.chunks()[1].id);
    const std::size_t inside = styled.text.find("bold");
    styled.projection.sync(
        2, [&] { return styled.text; }, latex::projection::At{inside}, latex::projection::At{inside}, false);
    EXPECT_TRUE(styled.search.refresh(styled.projection));
    EXPECT_EQ(styled.search.parts.at(styled.projection.chunks()[0].id).second.text.data(), plain_before);
    EXPECT_EQ(styled.sources(), Strings{"textbf"});
}

/// All that a search knows of the shown text and its hits, to compare one search with another.
std::string dump(const ScreenSearch& search) {
    std::string out = search.whole().text + "|spans";
    for (const auto& span : search.whole().spans)
        out += fmt::format(" {}-{}:{}-{}/{}", span.shown.start, span.shown.end, span.source.start,
                           span.source.end, static_cast<int>(span.kind));
    out += "|edges";
    for (const auto& edge : search.whole().edges)
        out += fmt::format(" {}-{}:{}-{}/{}", edge.first.start, edge.first.end, edge.second.start,
                           edge.second.end, edge.opener);
    out += "|titles";
    for (const Range line : search.whole().title_lines)
        out += fmt::format(" {}-{}", line.start, line.end);
    out += "|hits";
    for (std::size_t i = 0; i < search.hits.size(); ++i) {
        const FindHit hit = search.hits[i];
        out += fmt::format(" {}-{}:{}-{}/{}{}", hit.shown.start, hit.shown.end, hit.source.start,
                           hit.source.end, hit.keep, search.hits.shares_source(i) ? "=" : "");
    }
    return out;
}

TEST(ScreenSearch, AfterAnEditTheHitsAreThoseOfAFreshSearch) {
    const std::string start =
        "\\documentclass{article}\n\\title{The bold title}\n\\begin{document}\n\\maketitle\n\n"
        "First bold para with \\textbf{bold} words.\n\nSecond para, bold again.\n\n"
        "Third para: $bold$ and \\cite{bold}.\n\nFourth bold para.\n\\end{document}\n";
    // Each edit replaces the first occurrence of its first text by its second, one after the other.
    const std::pair<std::string_view, std::string_view> edits[] = {
        {"Second para", "Second bold para"},               // within one paragraph
        {"again.\n\nThird", "again.\nThird"},              // two paragraphs become one
        {"with \\textbf", "with\n\n\\textbf"},             // one becomes two
        {"The bold title", "The title"},                   // the title in the preamble
        {"Fourth bold para.", "Fourth para, no longer."},  // the last paragraph, its hit gone
        {"First bold", "\\textbf{Bold} first"},            // a hit that takes its markup with it
        {"\\maketitle\n", ""},                             // no title block: the title lines go
    };
    // The same search lives through all the edits, so whatever one refresh leaves wrong is carried
    // into the next comparison.
    Searched searched(start, "bold");
    std::uint64_t version = 1;
    for (const auto& [from, to] : edits) {
        SCOPED_TRACE(from);
        // An earlier edit may have changed the text that a later one looks for. The assertion
        // stops the test then, before replace is called with npos.
        const std::size_t at = searched.text.find(from);
        ASSERT_NE(at, std::string::npos);
        searched.text.replace(at, from.size(), to);
        searched.projection.sync(
            ++version, [&] { return searched.text; }, latex::projection::At{0}, latex::projection::At{0},
            false);
        ASSERT_TRUE(searched.search.refresh(searched.projection));
        // Built from the same text with no past, this search is the reference for text, spans,
        // edges, title lines and hits.
        const Searched fresh(searched.text, "bold");
        EXPECT_EQ(dump(searched.search), dump(fresh.search));
    }
}

TEST(ScreenSearch, ABuildInStepsFollowsTheEditsMadeBetweenThem) {
    std::string text = "\\documentclass{article}\n\\title{A cat}\n\\begin{document}\n\\maketitle\n\n";
    for (int i = 0; i < 200; ++i)
        text += fmt::format("Paragraph {} has a cat, a \\textbf{{cat}} and $cat$ in it.\n\n", i);
    text += "\\end{document}\n";
    // Each edit comes after one more step of the build, and replaces its first text by its second.
    const std::pair<std::string_view, std::string_view> edits[] = {
        {"Paragraph 3 has a cat", "Paragraph 3 has a dog"},              // a chunk already built
        {"Paragraph 150 has", "Paragraph 150 has a cat and"},            // one still to come
        {"\\title{A cat}", "\\title{A cat}\n\\newcommand{\\pet}{cat}"},  // the preamble model
        {"in it.\n\nParagraph 7 ", "in it.\nParagraph 7 "},              // two chunks become one
    };
    latex::projection::Projection projection;
    std::uint64_t version = 1;
    const auto sync = [&] {
        projection.sync(
            version++, [&] { return text; }, latex::projection::At{0}, latex::projection::At{0}, false);
    };
    sync();
    ScreenSearch search;
    search.matcher.update_query("cat", true);
    std::size_t steps = 0;
    // Each call builds a limited amount and returns true once nothing is left. The 200 paragraphs
    // have over 50 bytes apiece, so the small limit leaves room for edits between the calls.
    for (; !search.prepare(projection, 1024); ++steps) {
        // Once the four edits are used up, the loop just goes on building.
        if (steps >= std::size(edits))
            continue;
        const auto [from, to] = edits[steps];
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        sync();
    }
    // Guards the test itself: if the build ended in fewer steps, some edits would not have been
    // made and the comparison below would prove less than it seems to.
    EXPECT_GT(steps, std::size(edits));
    // The prepared parts become the shown text and its hits here; prepare by itself just builds
    // parts.
    ASSERT_TRUE(search.refresh(projection));
    EXPECT_EQ(dump(search), dump(Searched(text, "cat").search));
    // Every part is kept, the title's too: nothing is left to build.
    EXPECT_TRUE(search.prepare(projection, 0));
}

TEST(ScreenSearch, AnAssemblyIsTakenOnlyForTheProjectionItReadAndGivesThePartsBack) {
    const auto book = [] {
        std::string text = "\\documentclass{article}\n\\title{A cat}\n\\begin{document}\n\\maketitle\n\n";
        for (int i = 0; i < 200; ++i)
            text += fmt::format("Paragraph {} has a cat, a \\textbf{{cat}} and $cat$ in it.\n\n", i);
        return text + "\\end{document}\n";
    };
    // What happens between the run of the assembly and taking its result. Untouched, the result is
    // taken whole; after an edit the projection no longer matches it; after a refresh the search
    // has already made its own.
    enum class Meanwhile : std::uint8_t { Nothing, Edit, Refresh };
    const std::pair<Meanwhile, ScreenSearch::Taken> cases[] = {
        {Meanwhile::Nothing, ScreenSearch::Taken::Whole},
        {Meanwhile::Edit, ScreenSearch::Taken::Changed},
        {Meanwhile::Refresh, ScreenSearch::Taken::Dropped},
    };
    for (const auto& [meanwhile, taken] : cases) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        std::string text = book();
        latex::projection::Projection projection;
        std::uint64_t version = 1;
        const auto sync = [&] {
            projection.sync(
                version++, [&] { return text; }, latex::projection::At{0}, latex::projection::At{0}, false);
        };
        sync();
        ScreenSearch search;
        search.matcher.update_query("cat", true);
        // With no limit, one call builds every part, which the assembly then works from.
        ASSERT_TRUE(search.prepare(projection, std::numeric_limits<std::size_t>::max()));
        auto assembly = search.assembly(projection);
        ASSERT_TRUE(assembly);
        ASSERT_TRUE(search.is_assembling());
        // The run gets neither the search nor the projection as an argument. Whether its result
        // still fits is settled later, by take.
        Assembly::Made made = assembly->run();
        if (meanwhile == Meanwhile::Edit) {
            // 21 is the length of "Paragraph 3 has a cat". The new text is as long, so the edit
            // touches one chunk and moves nothing after it.
            text.replace(text.find("Paragraph 3 has a cat"), 21, "Paragraph 3 has a dog");
            sync();
        } else if (meanwhile == Meanwhile::Refresh) {
            ASSERT_TRUE(search.refresh(projection));
        }
        EXPECT_EQ(search.take(*assembly, std::move(made), projection), taken);
        EXPECT_FALSE(search.is_assembling());
        EXPECT_EQ(search.assembled_apart, taken == ScreenSearch::Taken::Whole ? 1U : 0U);
        if (taken == ScreenSearch::Taken::Changed) {
            // Only the edited chunk is left to build.
            EXPECT_FALSE(search.prepare(projection, 0));
            EXPECT_TRUE(search.prepare(projection, 100));
            ASSERT_TRUE(search.refresh(projection));
        }
        // Made apart or here, it is the shown text and the hits of a fresh search, with every part kept.
        EXPECT_EQ(dump(search), dump(Searched(text, "cat").search));
        // The search is up to date in all three cases. For the whole result this means that take
        // alone put it in place, with no refresh after it.
        EXPECT_FALSE(search.refresh(projection));
        EXPECT_TRUE(search.prepare(projection, 0));
        // One chunk of the projection has no part. An exact count also catches parts left behind
        // by chunks that are gone.
        EXPECT_EQ(search.parts.size(), projection.chunks().size() - 1);
    }
}

TEST(ScreenSearch, AfterRandomEditsTheHitsAreThoseOfAFreshSearch) {
    const std::string_view pieces[] = {"x", "ab ", "\n\n", "\\textbf{ab}", "$ab$", "\\cite{ab}",
                                       "a", "b",   "",     "\\emph{a}b",   "~",    "ab\n"};
    // The fixed seed gives the same edits on every run, as the standard defines the output of
    // mt19937. A failure can therefore be repeated.
    std::mt19937 random(7);
    std::string text = "Intro ab.\n\nSome \\textbf{ab} and $x+ab$ ab.\n\nMore ab, \\cite{ab} ab.\n";
    Searched searched(text, "ab");
    std::uint64_t version = 1;
    for (int step = 0; step < 300; ++step) {
        // The + 1 lets an edit append at the end and keeps the divisor above zero for an empty
        // text. The length removed is capped by what follows: at 8 in a text of 10, a draw of 5
        // removes 2. Cuts can fall inside a command, so broken markup is covered too.
        const std::size_t at = random() % (searched.text.size() + 1);
        const std::size_t gone = std::min<std::size_t>(random() % 8, searched.text.size() - at);
        searched.text.replace(at, gone, pieces[random() % std::size(pieces)]);
        searched.projection.sync(
            ++version, [&] { return searched.text; }, latex::projection::At{0}, latex::projection::At{0},
            false);
        // The result is not asserted, because an edit may remove nothing and insert the empty
        // piece, leaving the text as it was.
        searched.search.refresh(searched.projection);
        const Searched fresh(searched.text, "ab");
        // Stops at the first difference, as later steps build on the same state, and prints the
        // text that led to it.
        ASSERT_EQ(dump(searched.search), dump(fresh.search)) << "step " << step << ": " << searched.text;
    }
}

TEST(ScreenSearch, ALongTextIsSearchedAroundTheCaretFirstAndTakesTheRestOnlyWhileNothingChanged) {
    std::string text;
    for (int i = 0; text.size() < 500'000; ++i)
        text += fmt::format("Paragraph {} has a cat, a \\textbf{{cat}}s and $cat$ in \\emph{{it}}.\n\n", i);
    // The empty query finds nothing, so the first hits come from the call to search with a caret
    // below.
    Searched searched(text, "");
    ScreenSearch& search = searched.search;
    const std::size_t caret = text.size() / 2;
    // Keeps its own version, which starts at 1 like that of the constructor. A failed assertion in
    // here ends the lambda and not the test.
    auto resync = [&, version = std::uint64_t{1}]() mutable {
        searched.projection.sync(
            ++version, [&] { return searched.text; }, latex::projection::At{0}, latex::projection::At{0},
            false);
        ASSERT_TRUE(search.refresh(searched.projection));
    };

    ASSERT_TRUE(search.search("cat", true, caret));
    ASSERT_TRUE(search.is_partial());
    // A copy, since finish replaces the list with the hits of the whole text.
    const FindHits around = search.hits;
    ASSERT_GT(around.size(), 0u);
    EXPECT_LE(around[0].source.start, caret);
    EXPECT_GE(around[around.size() - 1].source.end, caret);
    // An index into the partial list is worth nothing in the full one, where earlier hits come
    // first. So finish has to move current along, and the test compares the hit it points to, not
    // the number.
    search.current = search.hit_from(caret);
    const FindHit chosen = search.hits[*search.current];
    const auto whole = search.rest();
    ASSERT_TRUE(search.finish(*whole, whole->run()));
    EXPECT_FALSE(search.is_partial());
    EXPECT_FALSE(search.rest());
    EXPECT_EQ(search.hits[*search.current], chosen);
    // The hits around the caret are those of the whole text there.
    ASSERT_GT(search.hits.size(), around.size());
    // Finds where the partial list starts in the full one. From there the two must agree hit by
    // hit, with none added or lost between.
    const std::size_t first = search.hits.first_shown_starting_at_or_after(around[0].shown.start);
    for (std::size_t hit = 0; hit < around.size(); ++hit)
        ASSERT_EQ(around[hit], search.hits[first + hit]) << hit;

    // What the rest found of an older query, or of the text before an edit, is not taken; the text it read
    // stays as it was.
    ASSERT_TRUE(search.search("ca", true, caret));
    // This job was made for "ca". The next search changes the query, so finish refuses its result
    // although the text is the same.
    const auto older = search.rest();
    ASSERT_TRUE(search.search("cat", true, caret));
    EXPECT_FALSE(search.finish(*older, older->run()));
    const auto before_edit = search.rest();
    const std::string shown_before = before_edit->screen->text;
    // One edit falls inside the first paragraph, after "Paragraph ", and the other adds a whole
    // paragraph. Both add hits and move all that follows, so the job made before them holds
    // outdated ranges.
    searched.text.insert(10, "cat and ");
    searched.text.insert(searched.text.find("Paragraph 3 "), "A catalogue.\n\n");
    resync();
    EXPECT_EQ(before_edit->screen->text, shown_before);
    EXPECT_FALSE(search.finish(*before_edit, before_edit->run()));
    ASSERT_TRUE(search.is_partial());

    // The rest of the text as it is now: every hit of a fresh search.
    const auto now = search.rest();
    ASSERT_TRUE(search.finish(*now, now->run()));
    EXPECT_EQ(dump(search), dump(Searched(searched.text, "cat").search));
}

TEST(FindHits, FindTheHitsOfAnOffsetAndTheRangesBetweenTwo) {
    // Two hits in one chip, an empty source range where the one before it ends, and one after.
    const FindHit all[] = {
        {{0, 2}, {10, 20}, true}, {{3, 5}, {10, 20}, true}, {{6, 8}, {20, 20}}, {{9, 11}, {30, 34}}};
    FindHits hits(all);
    // The first two hits count as one source. The empty range at 20 counts by itself, though it
    // touches the end of the chip.
    EXPECT_EQ(hits.source_count(), 3u);
    EXPECT_TRUE(hits.shares_source(1));
    EXPECT_FALSE(hits.shares_source(2));
    const struct {
        std::size_t offset;
        std::size_t shown_ending_after, shown_from, source_ending_at_or_after, source_from;
    } cases[] = {{0, 0, 0, 0, 0}, {4, 1, 2, 0, 0}, {20, 4, 4, 0, 2}, {21, 4, 4, 3, 3}, {40, 4, 4, 4, 4}};
    // A result of 4, the number of hits, means there is none. Offset 20 shows the difference
    // between the source lookups: the chip ends at 20, so hit 0 is the first ending at or after
    // it, while hit 2 is the first starting there.
    for (const auto& [offset, shown_ending_after, shown_from, source_ending, source_from] : cases) {
        EXPECT_EQ(hits.first_shown_ending_after(offset), shown_ending_after) << offset;
        EXPECT_EQ(hits.first_shown_starting_at_or_after(offset), shown_from) << offset;
        EXPECT_EQ(hits.first_source_ending_at_or_after(offset), source_ending) << offset;
        EXPECT_EQ(hits.first_source_starting_at_or_after(offset), source_from) << offset;
    }
    // Ranges that overlap the span by a part are included, and the shared one is listed once. From
    // 20 to 30, the chip and the last hit merely touch the span, and the empty range at its start
    // is left out too.
    EXPECT_EQ(hits.sources_between(15, 31), (std::vector<Range>{{10, 20}, {20, 20}, {30, 34}}));
    EXPECT_EQ(hits.sources_between(20, 30), std::vector<Range>{});

    // The hits after a replacement move, and keep their own ranges.
    const FindHits before = hits;
    const FindHit new_hit{{4, 7}, {21, 24}};
    // Hits 1 and 2 give way to the new one. The hit after them moves by 1 in the shown text and by
    // -2 in the source: 9-11 becomes 10-12, and 30-34 becomes 28-32.
    hits.replace({1, 3}, {&new_hit, 1}, 1, -2);
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2], (FindHit{{10, 12}, {28, 32}}));
    EXPECT_EQ(hits.sources(),
              (std::vector<std::pair<Range, bool>>{{{10, 20}, true}, {{21, 24}, false}, {{28, 32}, false}}));
    // The copy made before the replacement still has its four hits.
    EXPECT_EQ(before.size(), 4u);
}

TEST(ScreenSearch, ShownTextOfASelection) {
    const Searched bold("A \\textbf{bold} word.\n\nNext.\n", "");
    // The selection runs from the backslash at 2 to the end of "word" at 20 and yields what is
    // shown there, without the markup. An empty selection gives nullopt, and so does one reaching
    // 27, after "Next", as it spans two paragraphs.
    EXPECT_EQ(bold.search.shown_text({2, 20}), "bold word");
    EXPECT_EQ(bold.search.shown_text({3, 3}), std::nullopt);
    EXPECT_EQ(bold.search.shown_text({2, 27}), std::nullopt);
}

TEST(TitleHits, MarksTheCurrentAcrossLines) {
    TitleHits hits;
    hits.query = "a";
    hits.current = 2;
    hits.hit_color = {0, 0, 0.5, 1};
    hits.current_color = {0, 0, 0.9, 1};
    // Passed to each call in turn, so hits are numbered on from line to line. "a ba" has hits 0
    // and 1 and "Aa" has 2 and 3, which makes the first letter of the second line the current hit.
    std::size_t counter = 0;
    const auto first = hits.mark("a ba", counter);
    const auto second = hits.mark("Aa", counter);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(counter, 4u);
    EXPECT_EQ(first[1].style.background_color, hits.hit_color);
    EXPECT_EQ(second[0].style.background_color, hits.current_color);
    // With case matched, the capital in "Aa" drops out. An empty query gives no ranges, not a
    // match at every position.
    hits.match_case = true;
    EXPECT_EQ(hits.ranges("Aa").size(), 1u);
    hits.query.clear();
    EXPECT_TRUE(hits.ranges("Aa").empty());
}

}  // namespace
}  // namespace quorbin::application::visual::find
