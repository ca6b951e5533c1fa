#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

/// An environment begun in a long book and not ended.
struct OpenEnvironment {
    std::string_view what;
    std::string_view begun;
    std::string_view end;
    bool crlf;
    /// Begun where a part begins rather than inside one.
    bool at_edge;
    /// The line it is begun before: in a proof, or before a heading.
    std::string_view before;
};

void PrintTo(const OpenEnvironment& environment, std::ostream* out) {
    *out << environment.what;
}

class ABookWithAnEnvironmentBegunAndNotEnded : public Languages,
                                               public testing::WithParamInterface<OpenEnvironment> {};

// The book is read as its parts before the environment and one tree of the rest from there on. Keys typed
// before it, just inside it, far after it and at the parts' edges, the environment's end typed and taken
// back, each undone and redone, colour and fold the book as a reading of it whole does.
TEST_P(ABookWithAnEnvironmentBegunAndNotEnded, IsColouredAndFoldedAsReadWholeThroughKeys) {
    register_latex_read_whole();
    const std::string_view typed[] = {"x y",  " $a^{2}$",         "{",        "}.", "\\emph{b}", "% c",
                                      "\n\n", "\\section{New}\n", "\\ref{x}", ""};
    // The headings that the environment runs through, open where the rest begins, fold to the text's end, as
    // they do in a whole reading of an unended proof; a whole reading of some other environments, as an
    // align, folds them not at all.
    const auto folds_but_those_run_through = [](const tamsi::highlighter::SyntaxHighlighter& highlighter,
                                                size_t rest_start) {
        const Rope& text = highlighter.text();
        const size_t first_row = text.offset_to_row(rest_start);
        std::string lines;
        for (const FoldRange fold : highlighter.fold_ranges()) {
            if (fold.start_line >= first_row || fold.end_line + 1 < text.lines_len())
                lines += fmt::format("{}-{} ", fold.start_line, fold.end_line);
        }
        return lines;
    };
    const OpenEnvironment& test = GetParam();
    const auto lines = [&](std::string_view text) {
        return test.crlf ? replace_all(std::string(text), "\n", "\r\n") : std::string(text);
    };
    std::string book = long_book(true, test.crlf);
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(book));
    // A line's start above the middle, or the start of the part that holds it.
    size_t open =
        book.find(lines("\n") + std::string(test.before), book.size() * 2 / 5) + (test.crlf ? 2 : 1);
    if (test.at_edge)
        open = parts.part_at(open)->start;
    const std::string begun = lines(test.begun);
    replace_and_parse(parts, Range::at(open), begun);
    book.insert(open, begun);
    auto whole = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex read whole");
    whole->replace_text(Rope(book));
    const Range all{0, book.size()};
    ASSERT_EQ(named_pieces(parts, all), named_pieces(*whole, all)) << test.what;
    ASSERT_TRUE(parts.has_syntax_errors()) << test.what;
    // Not read whole: the rest is one piece from the environment that is never ended, the one begun or
    // the one that its end now ends, to the book's end.
    ASSERT_TRUE(parts.is_read_in_parts()) << test.what;
    const Range rest = parts.part_at(open + begun.size()).value();
    ASSERT_LE(rest.start, open) << test.what;
    ASSERT_EQ(rest.end, book.size()) << test.what;
    ASSERT_TRUE(book.substr(rest.start).starts_with("\\begin{")) << test.what;
    ASSERT_EQ(folds_but_those_run_through(parts, rest.start), folds_but_those_run_through(*whole, rest.start))
        << test.what;

    // In the rest, colours as the whole reading's, which colours headings in an error as well; where only
    // the environment is left open, folds too. Elsewhere as a fresh reading's in parts: an error that a
    // key leaves in a part before the environment stays within that part, where the whole reading may
    // carry it on, and one left in the rest, as an end half typed, may end the headings where the whole
    // reading's recovery does not. After a key, the fresh reading is asked where the parts colour the
    // text about it otherwise than the whole reading does, and at every third key whatever they do;
    // after a word, and after one redone, of all the text.
    FreshReading fresh;
    size_t keys = 0;
    const auto check = [&](std::string_view step, size_t at, bool afresh) {
        const Rope& text = parts.text();
        const size_t size = text.size();
        const Range near{saturating_sub(at, size_t{4000}), std::min(size, at + 4000)};
        const bool as_book = text == book;
        const size_t rest_start = as_book ? rest.start : parts.part_at(size - 1)->start;
        const std::string coloured = named_pieces(parts, near);
        const std::string coloured_whole = named_pieces(*whole, near);
        if (as_book || at >= rest_start)
            ASSERT_EQ(coloured, coloured_whole) << test.what << ", " << step;
        if (as_book)
            ASSERT_EQ(folds_but_those_run_through(parts, rest_start),
                      folds_but_those_run_through(*whole, rest_start))
                << test.what << ", " << step;
        ASSERT_EQ(parts.has_syntax_errors(), whole->has_syntax_errors()) << test.what << ", " << step;
        if (!afresh && (as_book || (++keys % 3 != 0 && coloured == coloured_whole)))
            return;
        // A word's last key, the check after it and the word redone read one text.
        const Range all{0, size};
        ASSERT_EQ(afresh ? named_pieces(parts, all) : coloured,
                  named_pieces(fresh.of(text), afresh ? all : near))
            << test.what << ", " << step;
        ASSERT_EQ(fold_lines(parts), fold_lines(fresh.of(text))) << test.what << ", " << step;
    };
    const auto type = [&](Range replaced, std::string_view replacement) {
        replace_and_parse(parts, replaced, replacement);
        replace_and_parse(*whole, replaced, replacement);
    };
    std::mt19937 random(11 + test.crlf + 2 * test.at_edge + test.what.size());
    for (int round = 0; round < 6; ++round) {
        const Rope& text = parts.text();
        const size_t rest_start = parts.part_at(text.size() - 1)->start;
        const size_t rows = text.lines_len();
        const size_t open_row = text.offset_to_row(open);
        size_t at = 0;
        switch (round % 4) {
        case 0: at = text.line_start_offset(random() % open_row); break;
        case 1: at = open + begun.size(); break;
        case 2: at = text.line_start_offset(rows - 1 - random() % (rows / 4)); break;
        case 3: {
            // Where the rest or a part before it begins or ends.
            const Range part = random() % 2
                                   ? Range{rest_start, rest_start}
                                   : parts.part_at(text.line_start_offset(random() % open_row)).value();
            at = random() % 2 ? part.start : part.end;
            break;
        }
        }
        std::string word = lines(round == 5 ? test.end : typed[random() % std::size(typed)]);
        if (word.empty())
            word = lines("\n");
        const std::string step = fmt::format("round {}: {:?} typed at {}", round, word, at);
        std::vector<std::string> keys;
        for (size_t i = 0; i < word.size(); ++i)
            keys.push_back(word.substr(i, word[i] == '\r' ? 2 : 1)), i += word[i] == '\r';
        size_t caret = at;
        const auto whole_book = whole->clone();
        for (const std::string& key : keys) {
            ASSERT_NO_FATAL_FAILURE(type(Range::at(caret), key)) << step;
            caret += key.size();
            ASSERT_NO_FATAL_FAILURE(check(step, caret, false));
        }
        ASSERT_NO_FATAL_FAILURE(check(step, caret, true));
        // Undone, redone and undone again, each at once; the whole reading of each text is the one it
        // had.
        const auto whole_typed = whole->clone();
        for (const bool redo : {false, true, false}) {
            ASSERT_NO_FATAL_FAILURE(redo ? replace_and_parse(parts, Range::at(at), word)
                                         : replace_and_parse(parts, Range::sized(at, word.size()), ""))
                << step;
            whole = (redo ? whole_typed : whole_book)->clone();
            ASSERT_NO_FATAL_FAILURE(check(fmt::format("{}, {}", step, redo ? "redone" : "undone"), at, redo));
        }
        ASSERT_EQ(parts.text().to_string(), book) << step;
        // Where the proof is not yet ended, the rest keeps its one tree, the parts before it a few.
        ASSERT_TRUE(parts.is_read_in_parts()) << step;
        ASSERT_LE(parts.part_trees_kept(), 7U) << step;
    }
    // Lines written at once before the rest and in it, as by one replacement of several, move the rest's
    // tree along with both.
    const Rope before_both = parts.text();
    const size_t in_rest = parts.part_at(book.size() - 1)->start + 200;
    const std::string written = lines("\n\n"), in_it = lines("x\ny \\emph{z}\n");
    const auto [after_first, in_rest_edit] = replaced_in(before_both, Range::at(in_rest), in_it);
    const auto [after_both, written_edit] = replaced_in(after_first, Range::at(100), written);
    const syntax::Edit both[] = {in_rest_edit, written_edit};
    ASSERT_TRUE(parts.update_edits(both, after_both)) << test.what;
    whole->replace_text(after_both);
    const Range both_all{0, after_both.size()};
    EXPECT_EQ(named_pieces(parts, both_all), named_pieces(*whole, both_all)) << test.what;
    EXPECT_EQ(folds_but_those_run_through(parts, parts.part_at(after_both.size() - 1)->start),
              folds_but_those_run_through(*whole, parts.part_at(after_both.size() - 1)->start))
        << test.what;
}

INSTANTIATE_TEST_SUITE_P(Environments, ABookWithAnEnvironmentBegunAndNotEnded,
                         testing::Values(OpenEnvironment{"a proof in a proof", "\\begin{proof}\nBy $x$.\n",
                                                         "\\end{proof}\n", false, false, "By \\ref"},
                                         OpenEnvironment{"a proof, CR LF", "\\begin{proof}\nBy $x$.\n",
                                                         "\\end{proof}\n", true, false, "\\subsection"},
                                         OpenEnvironment{"a proof at a part's edge", "\\begin{proof}\n",
                                                         "\\end{proof}\n", false, true, "\\subsection"},
                                         OpenEnvironment{"an itemize", "\\begin{itemize}\n\\item Open\n",
                                                         "\\end{itemize}\n", false, false, "\\subsection"},
                                         OpenEnvironment{"an align, CR LF", "\\begin{align}\n  x &= y \\\\\n",
                                                         "\\end{align}\n", true, true, "\\section"}),
                         [](const testing::TestParamInfo<OpenEnvironment>& environment) {
                             // As "AProofAtAPartsEdge".
                             std::string name;
                             bool word_start = true;
                             for (const char c : environment.param.what) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     word_start = word_start || c == ' ';
                                     continue;
                                 }
                                 name += word_start ? char(std::toupper(static_cast<unsigned char>(c))) : c;
                                 word_start = false;
                             }
                             return name;
                         });

TEST_F(Languages, APartReadAgainAfterEditsWhileTheTextWasReadWholeColoursAsAFreshReading) {
    // Taking away the end of an align leaves the book uncuttable; its first line is written and put back
    // while it is read whole, and the end put back makes it read in parts again, its first part from the tree
    // it had.
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(long_book(true, false)));
    const std::string end_of_align = "&= h_{12}\n\\end{align}\n\\begin{enumerate}\n\\item Then";
    const size_t at = parts.text().to_string().find(end_of_align);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(parts.is_read_in_parts());
    replace_and_parse(parts, Range::sized(at, end_of_align.size()), "");
    ASSERT_FALSE(parts.is_read_in_parts());
    replace_and_parse(parts, {0, 3}, "$");
    replace_and_parse(parts, {0, 1}, "\\do");
    replace_and_parse(parts, Range::at(at), end_of_align);
    ASSERT_TRUE(parts.is_read_in_parts());

    tamsi::highlighter::SyntaxHighlighter fresh("latex");
    fresh.replace_text(parts.text());
    const Range all{0, parts.text().size()};
    EXPECT_EQ(named_pieces(parts, all), named_pieces(fresh, all));
    EXPECT_EQ(fold_lines(parts), fold_lines(fresh));
}

TEST_F(Languages, PartsReadTogetherForAnErrorReadAloneOnceItIsGoneThoughALaterPartHasOne) {
    // An equation begun and not ended reads on into the parts after it, which are read together with its
    // part; the next has a list whose labelled items read with an error of their own, which stays within it.
    // Once the equation's \begin is taken away, its part reads alone again, as a fresh reading reads it, and
    // is not kept read together with the others for the error that is left.
    const std::string book = long_book(false, false);
    const std::string_view labelled = "\\begin{enumerate}\\item[(a)] x\\end{enumerate}";
    const std::string_view begun = "\\begin{equation}";
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(book));
    ASSERT_TRUE(parts.parse());
    const Range first = parts.part_at(book.size() / 4).value();
    const size_t list = first.end;
    const size_t equation = book.rfind("Every", first.end);
    ASSERT_LT(first.start, equation);
    replace_and_parse(parts, Range::at(list), labelled);
    replace_and_parse(parts, Range::at(equation), begun);
    ASSERT_GT(parts.part_at(equation)->end, list);
    replace_and_parse(parts, Range::sized(equation, begun.size()), "");

    tamsi::highlighter::SyntaxHighlighter fresh("latex");
    fresh.replace_text(parts.text());
    ASSERT_TRUE(fresh.parse());
    const Range all{0, parts.text().size()};
    EXPECT_EQ(parts.part_at(equation), first);
    EXPECT_EQ(parts.part_at(list + 1), fresh.part_at(list + 1));
    EXPECT_TRUE(parts.has_syntax_errors());
    EXPECT_EQ(named_pieces(parts, all), named_pieces(fresh, all));
    EXPECT_EQ(fold_lines(parts), fold_lines(fresh));
}

}  // namespace
}  // namespace quorbin::application
