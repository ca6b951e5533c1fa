#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

size_t book_rows(std::string_view book) {
    return size_t(std::ranges::count(book, '\n'));
}

/// Types `typed` at `at` one key at a time, each an edit of the highlighter's tree, as keys come between two
/// parses; or takes them back, one key at a time, from the last.
void type_keys(tamsi::highlighter::SyntaxHighlighter& highlighter, size_t at, std::string_view typed,
               bool back = false) {
    for (size_t i = 0; i < typed.size(); ++i) {
        const size_t key = back ? at + typed.size() - 1 - i : at + i;
        const auto [after, change] = replaced_in(
            highlighter.text(), back ? Range::sized(key, 1) : Range::at(key), back ? "" : typed.substr(i, 1));
        highlighter.edit_tree({&change, 1}, after);
    }
}

TEST_F(Languages, TheRowsShownOfALongBookAreColouredAsReadWholeAfterEachPauseInTyping) {
    register_latex_read_whole();
    std::string book = long_book(false, false);
    // For reading a real book: QB_PROBE_BOOK=PATH.
    if (const char* path = std::getenv("QB_PROBE_BOOK")) {
        std::ifstream file(path, std::ios::binary);
        book.assign(std::istreambuf_iterator<char>(file), {});
    }
    auto parts = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    parts->replace_text(Rope(book));
    whole.replace_text(Rope(book));
    // An environment begun and left open reads the text whole until its end is typed; the keys after it are
    // parsed in that state, and then everything is taken back, key by key.
    const std::string_view typed[] = {"\\begin{proof}", " $x$", " {", " %", " \\end{proof}"};
    for (const size_t row : {size_t{30}, book_rows(book) / 2, book_rows(book) - 40}) {
        const Rope& text = parts->text();
        // The rows of a screen around the caret, as the editor asks for their colours.
        const Range screen{text.line_start_offset(row - 25), text.line_start_offset(row + 25)};
        size_t at = text.line_end_offset(row);
        std::vector<std::pair<size_t, std::string_view>> done;
        const auto pause = [&](std::string_view what) {
            // Parsed on a copy, as on a worker, which then takes the highlighter's place.
            std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> parsed = parts->clone_to_parse();
            ASSERT_TRUE(parsed->parse());
            ASSERT_TRUE(whole.parse());
            parts = std::move(parsed);
            const Range shown{screen.start, parts->text().line_start_offset(row + 25)};
            ASSERT_EQ(named_pieces(*parts, shown), named_pieces(whole, shown))
                << "row " << row << ": " << what;
        };
        for (const std::string_view keys : typed) {
            (void)named_pieces(*parts, screen);
            type_keys(*parts, at, keys);
            type_keys(whole, at, keys);
            done.emplace_back(at, keys);
            at += keys.size();
            ASSERT_NO_FATAL_FAILURE(pause(fmt::format("{:?} typed", keys)));
        }
        for (const auto& [from, keys] : std::views::reverse(done)) {
            type_keys(*parts, from, keys, true);
            type_keys(whole, from, keys, true);
            ASSERT_NO_FATAL_FAILURE(pause(fmt::format("{:?} taken back", keys)));
        }
        ASSERT_EQ(parts->text().to_string(), book);
    }
}

/// Replaces each of `ranges`, in the order of the text, by `replacement`, as one batch of edits that a
/// replace-all or its undo makes: each edit in the text that the ones before it left.
void replace_all_and_parse(tamsi::highlighter::SyntaxHighlighter& highlighter, std::span<const Range> ranges,
                           std::span<const std::string> replacements) {
    Rope text = highlighter.text();
    std::vector<syntax::Edit> edits;
    ptrdiff_t moved = 0;
    for (size_t index = 0; index < ranges.size(); ++index) {
        const Range range = ranges[index].shifted(moved);
        const std::string& replacement = replacements[index];
        auto [after, edit] = replaced_in(text, range, replacement);
        text = std::move(after);
        edits.push_back(edit);
        moved += ptrdiff_t(replacement.size()) - ptrdiff_t(range.size());
    }
    ASSERT_TRUE(highlighter.update_edits(edits, text));
}

TEST_F(Languages, ALongBookIsColouredAndFoldedAsReadWholeThroughLargeEditsAndTheirUndoing) {
    register_latex_read_whole();
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(true, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        parts.replace_text(Rope(book));
        whole.replace_text(Rope(book));
        const std::string line_end = crlf ? "\r\n" : "\n";
        // 600 lines of the book, pasted in the middle of a line and then taken away again.
        const size_t from = book.find(line_end, book.size() / 5) + line_end.size();
        size_t to = from;
        for (int line = 0; line < 600; ++line)
            to = book.find(line_end, to) + line_end.size();
        const std::string pasted = book.substr(from, to - from);
        const size_t at = book.find(" commutes", book.size() / 2);
        // Every "commutes" replaced at once, and the replacement undone at once.
        std::vector<Range> found;
        for (size_t next = book.find("commutes"); next != std::string::npos;
             next = book.find("commutes", next + 1))
            found.push_back(Range::sized(next, 8));
        std::vector<Range> replaced;
        for (size_t index = 0; index < found.size(); ++index)
            replaced.push_back(Range::sized(found[index].start + index * (5 - 8), 5));
        const std::vector<std::string> holds(found.size(), "holds");
        const std::vector<std::string> commutes(found.size(), "commutes");
        const struct {
            std::string_view what;
            std::function<void(tamsi::highlighter::SyntaxHighlighter&)> edit;
        } steps[] = {
            {"600 lines pasted", [&](auto& h) { replace_and_parse(h, Range::at(at), pasted); }},
            {"the paste undone", [&](auto& h) { replace_and_parse(h, Range::sized(at, pasted.size()), ""); }},
            {"a replace-all", [&](auto& h) { replace_all_and_parse(h, found, holds); }},
            {"its undoing", [&](auto& h) { replace_all_and_parse(h, replaced, commutes); }},
            {"all selected and deleted", [&](auto& h) { replace_and_parse(h, {0, book.size()}, ""); }},
            {"that undone", [&](auto& h) { replace_and_parse(h, {}, book); }},
        };
        for (const auto& [what, edit] : steps) {
            const std::string where = fmt::format("{}, {}", crlf ? "CR LF" : "LF", what);
            ASSERT_NO_FATAL_FAILURE(edit(parts)) << where;
            ASSERT_NO_FATAL_FAILURE(edit(whole)) << where;
            const Range all{0, parts.text().size()};
            ASSERT_EQ(named_pieces(parts, all), named_pieces(whole, all)) << where;
            ASSERT_EQ(fold_lines(parts), fold_lines(whole)) << where;
            ASSERT_EQ(parts.has_syntax_errors(), whole.has_syntax_errors()) << where;
        }
        EXPECT_EQ(parts.text().to_string(), book);
        EXPECT_TRUE(parts.is_read_in_parts());
    }
}

// A chapter that a paste takes past the length read in parts, or a cut takes back, keeps its colours while a
// parse on a budget gives up on reading it afresh, and is read afresh only once: its paste undone, it is
// still read in parts, until it is much shorter.
TEST_F(Languages, AChapterPastedPastTheLengthReadInPartsKeepsItsColoursAndItsReadingBack) {
    register_latex_read_whole();
    const std::string book = long_book(false, false);
    // Just short of the length, its last chapter cut short at a section.
    const size_t end = book.rfind("\\section{", 126'000);
    const std::string chapter = book.substr(0, end) + "\\end{document}\n";
    // Whole sections, so that the text stays one that reads alone in parts.
    const size_t copied = book.find("\\section{", 8'000);
    const std::string pasted = book.substr(copied, book.find("\\section{", copied + 8'000) - copied);
    const size_t at = chapter.find("\\section{", chapter.size() / 2);
    const Range cut{at, chapter.find("\\section{", at + 24'000)};
    ASSERT_LT(chapter.size(), 131'072U);
    ASSERT_GT(chapter.size() + pasted.size(), 131'072U);
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    parts.replace_text(Rope(chapter));
    whole.replace_text(Rope(chapter));
    ASSERT_FALSE(parts.is_read_in_parts());
    const auto edit_on_no_budget = [&](Range replaced, std::string_view replacement) {
        const auto [after, edit] = replaced_in(parts.text(), replaced, replacement);
        return parts.update_edits({&edit, 1}, after, syntax::Budget::within(std::chrono::nanoseconds(0)));
    };
    const struct {
        std::string_view what;
        Range replaced;
        std::string replacement;
        bool in_parts;
    } steps[] = {
        {"pasted past the length", Range::at(at), pasted, true},
        {"the paste undone", Range::sized(at, pasted.size()), "", true},
        {"much of it cut", cut, "", false},
    };
    for (const auto& [what, replaced, replacement, in_parts] : steps) {
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, replaced, replacement)) << what;
        // On the main thread's budget, the reading afresh gives up; the colours far from the edit stay.
        const bool afresh = in_parts != parts.is_read_in_parts();
        const bool done = edit_on_no_budget(replaced, replacement);
        if (afresh)
            ASSERT_FALSE(done) << what;
        for (const Range far : {Range::sized(1'000, 3'000), Range::sized(parts.text().size() - 4'000, 3'000)})
            ASSERT_EQ(named_pieces(parts, far), named_pieces(whole, far)) << what;
        ASSERT_TRUE(parts.parse()) << what;
        EXPECT_EQ(parts.is_read_in_parts(), in_parts) << what;
        const Range all{0, parts.text().size()};
        ASSERT_EQ(named_pieces(parts, all), named_pieces(whole, all)) << what;
        ASSERT_EQ(fold_lines(parts), fold_lines(whole)) << what;
    }
}

// A parse on a worker starts from the reading of the text it was given: the edits made meanwhile, which take
// the text across the length read in parts, are caught up with once it is back, as the editor does, and the
// colours and folds are then those of a whole reading, whichever way the text crossed.
TEST_F(Languages, AParseOnAWorkerCatchesUpWithEditsThatTookTheTextAcrossTheLengthReadInParts) {
    register_latex_read_whole();
    const std::string book = long_book(false, false);
    const std::string chapter = book.substr(0, book.rfind("\\section{", 126'000)) + "\\end{document}\n";
    const size_t copied = book.find("\\section{", 8'000);
    const std::string pasted = book.substr(copied, book.find("\\section{", copied + 8'000) - copied);
    const size_t at = chapter.find("\\section{", chapter.size() / 2);
    ASSERT_GT(chapter.size() + pasted.size(), 131'072U);
    auto editor = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    editor->replace_text(Rope(chapter));
    whole.replace_text(Rope(chapter));
    const struct {
        std::string_view what;
        Range replaced;
        std::string replacement;
        bool in_parts;
    } steps[] = {
        {"pasted past the length", Range::at(at), pasted, true},
        {"the paste undone and much cut", Range::sized(at, pasted.size() + 24'000), "", false},
    };
    for (const auto& [what, replaced, replacement, in_parts] : steps) {
        std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> worker = editor->clone_to_parse();
        const auto [after, edit] = replaced_in(editor->text(), replaced, replacement);
        ASSERT_FALSE(
            editor->update_edits({&edit, 1}, after, syntax::Budget::within(std::chrono::nanoseconds(0))))
            << what;
        ASSERT_TRUE(worker->parse()) << what;
        editor = std::move(worker);
        editor->edit_tree({&edit, 1}, after);
        ASSERT_TRUE(editor->parse()) << what;
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, replaced, replacement)) << what;
        EXPECT_EQ(editor->is_read_in_parts(), in_parts) << what;
        const Range all{0, editor->text().size()};
        ASSERT_EQ(named_pieces(*editor, all), named_pieces(whole, all)) << what;
        ASSERT_EQ(fold_lines(*editor), fold_lines(whole)) << what;
    }
}

// The folds of a book read in parts are put together once and mended where a parse read parts again: those
// a screen asks for, and those the editor keeps, moved along with the edits and refreshed after each parse,
// are the whole reading's, through edits that add and take away headings, environments and lines.
TEST_F(Languages, ALongBooksFoldsAskedForByRowsAndRefreshedAfterEditsAreThoseOfTheWhole) {
    register_latex_read_whole();
    const std::string_view typed[] = {"x",
                                      "\n",
                                      "\n\n",
                                      "\\section{Typed}\n",
                                      "\\subsection{Typed}\n",
                                      "\\chapter{New}\n",
                                      "\\paragraph{New}\n",
                                      "\\begin{proof}\nx\n\\end{proof}\n"};
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(true, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        parts.replace_text(Rope(book));
        whole.replace_text(Rope(book));
        tamsi::base::input::FoldList kept(parts.fold_ranges());
        std::vector<Range> edited;
        std::mt19937 random(77 + crlf);
        for (int step = 0; step < 50; ++step) {
            const Rope text = parts.text();
            const size_t at = text.line_start_offset(1 + random() % (text.lines_len() - 2));
            Range replaced = Range::at(at);
            std::string replacement(typed[random() % std::size(typed)]);
            // Now and then a line taken away, a heading's among them.
            if (random() % 4 == 0)
                replaced = text.line_range(text.offset_to_row(at)), replaced.end += 1, replacement.clear();
            if (crlf)
                replacement = replace_all(replacement, "\n", "\r\n");
            const std::string what = fmt::format("{}, step {}: {}..{} became {:?}", crlf ? "CR LF" : "LF",
                                                 step, replaced.start, replaced.end, replacement);
            const std::string removed = text.slice(replaced);
            const auto [after, change] = replaced_in(text, replaced, replacement);
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, replaced, replacement)) << what;
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, replaced, replacement)) << what;
            if (whole.has_syntax_errors() || !parts.is_read_in_parts()) {
                // A line taken away that broke the book is put back, as a writer does.
                ASSERT_FALSE(removed.empty()) << what;
                const Range back = Range::sized(replaced.start, replacement.size());
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, back, removed)) << what;
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, back, removed)) << what;
                kept = tamsi::base::input::FoldList(parts.fold_ranges());
                edited.clear();
                continue;
            }
            const std::vector<FoldRange> all = parts.fold_ranges();
            ASSERT_EQ(fold_lines(parts), fold_lines(whole)) << what;
            // The rows of a screen about the edit, and of one far from it.
            const size_t row = after.offset_to_row(replaced.start);
            for (const size_t first :
                 {saturating_sub(row, size_t{20}), size_t(random() % after.lines_len())}) {
                const size_t last = first + 40;
                std::vector<FoldRange> expected;
                std::ranges::copy_if(all, std::back_inserter(expected), [&](FoldRange fold) {
                    return fold.start_line <= last && fold.end_line + 1 >= first;
                });
                const auto lines_of = [](const std::vector<FoldRange>& folds) {
                    std::string lines;
                    for (const FoldRange fold : folds)
                        lines += fmt::format("{}-{} ", fold.start_line, fold.end_line);
                    return lines;
                };
                EXPECT_EQ(lines_of(parts.fold_ranges(first, last)), lines_of(expected))
                    << what << ", rows " << first << " to " << last;
            }
            tamsi::highlighter::shift_fold_ranges(kept, change);
            tamsi::highlighter::note_edited_range(edited, change);
            kept = tamsi::base::input::FoldList(parts.refresh_fold_ranges(kept.to_vector(), edited));
            edited.clear();
            ASSERT_EQ(kept.to_vector(), all) << what;
        }
    }
}

// While a book reads whole, as when an environment is begun and not yet ended, a key costs what it touched,
// as in one tree of the text: the folds are searched again only where its syntax changed, and the colours and
// folds are the whole reading's.
TEST_F(Languages, KeysInALongBookThatReadsWholeSearchForFoldsOnlyWhereTheSyntaxChanged) {
    register_latex_read_whole();
    std::string book = long_book(false, false);
    // An end that closes nothing: the book is read whole.
    book.insert(book.find('\n', book.find("\\section")) + 1, "\\end{remark}\n");
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    parts.replace_text(Rope(book));
    whole.replace_text(Rope(book));
    ASSERT_TRUE(parts.has_tree());
    ASSERT_FALSE(parts.is_read_in_parts());
    std::array kept{tamsi::base::input::FoldList(parts.fold_ranges()),
                    tamsi::base::input::FoldList(whole.fold_ranges())};
    const size_t row = parts.text().lines_len() / 2;
    for (const std::string_view keys : {"x", " $y$", " {", "}", "\\section{Typed}\n", " %"}) {
        const Rope text = parts.text();
        const size_t at = text.line_end_offset(row);
        const auto [after, change] = replaced_in(text, Range::at(at), keys);
        // Each parsed as the editor parses a long text once typing pauses, its folds refreshed about the
        // edit.
        std::array<size_t, 2> searched{};
        for (size_t index = 0; index < 2; ++index) {
            tamsi::highlighter::SyntaxHighlighter& highlighter = index == 0 ? parts : whole;
            highlighter.edit_tree({&change, 1}, after);
            tamsi::highlighter::shift_fold_ranges(kept[index], change);
            std::vector<Range> edited;
            tamsi::highlighter::note_edited_range(edited, change);
            const size_t before = tamsi::highlighter::fold_rows_searched();
            ASSERT_TRUE(highlighter.parse());
            kept[index] = tamsi::base::input::FoldList(
                highlighter.refresh_fold_ranges(kept[index].to_vector(), edited));
            searched[index] = tamsi::highlighter::fold_rows_searched() - before;
        }
        EXPECT_LE(searched[0], searched[1] + 4) << keys;
        EXPECT_EQ(kept[0].to_vector(), whole.fold_ranges()) << keys;
        const Range screen{after.line_start_offset(row - 25), after.line_start_offset(row + 25)};
        EXPECT_EQ(named_pieces(parts, screen), named_pieces(whole, screen)) << keys;
        EXPECT_EQ(parts.has_syntax_errors(), whole.has_syntax_errors()) << keys;
    }
    EXPECT_FALSE(parts.is_read_in_parts());
}

}  // namespace
}  // namespace quorbin::application
