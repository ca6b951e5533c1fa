#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

/// Of the folds of `highlighter`'s text, as first and last lines, those that end before `first_row`, and
/// those that begin after `last_row` with their lines moved by `moved`: those that a change within the rows
/// cannot reach. Of a heading, only its first line: one before the rows runs on to the next heading, which
/// may lie within them, and the last ones to the document's end, which an edit may move. An environment that
/// holds the rows may end otherwise.
std::pair<std::string, std::string> folds_around(const tamsi::highlighter::SyntaxHighlighter& highlighter,
                                                 size_t first_row, size_t last_row, ptrdiff_t moved) {
    const Rope& text = highlighter.text();
    std::pair<std::string, std::string> around;
    for (const FoldRange fold : highlighter.fold_ranges()) {
        const std::string line =
            text.slice({text.line_start_offset(fold.start_line), text.line_end_offset(fold.start_line)});
        const bool heading = line.starts_with("\\chapter") || line.starts_with("\\section") ||
                             line.starts_with("\\subsection") || line.starts_with("\\paragraph");
        if (fold.start_line < first_row && heading)
            around.first += fmt::format("{} ", fold.start_line);
        else if (fold.end_line < first_row)
            around.first += fmt::format("{}-{} ", fold.start_line, fold.end_line);
        else if (fold.start_line > last_row && heading)
            around.second += fmt::format("{} ", ptrdiff_t(fold.start_line) + moved);
        else if (fold.start_line > last_row)
            around.second +=
                fmt::format("{}-{} ", ptrdiff_t(fold.start_line) + moved, ptrdiff_t(fold.end_line) + moved);
    }
    return around;
}

/// Checks a highlighter reading a long text in parts, after `replaced` of `earlier`'s text became `inserted`
/// bytes, against one reading it whole. Where the whole reads without an error, or `as_whole` says, the two
/// colour the text around the edit, and now and then all of it, and fold it alike. While the edit leaves an
/// error, which a whole reading may carry to the text's end, the edited line is coloured up to the word of
/// the edit as the whole reading colours it or as it was, and outside the part or the parts read together
/// that held it before and hold it after, the text is coloured and folded as in `earlier`, its copy from
/// before the edit.
void expect_read_as_whole(tamsi::highlighter::SyntaxHighlighter& parts,
                          tamsi::highlighter::SyntaxHighlighter& whole,
                          tamsi::highlighter::SyntaxHighlighter& earlier, Range replaced, size_t inserted,
                          bool as_whole, bool all) {
    const Rope& text = parts.text();
    const size_t size = text.size();
    const size_t at = replaced.start;
    if (as_whole || !whole.has_syntax_errors()) {
        const Range near{saturating_sub(at, size_t{3000}), std::min(size, at + 3000)};
        ASSERT_EQ(named_pieces(parts, near), named_pieces(whole, near));
        ASSERT_EQ(fold_lines(parts), fold_lines(whole));
        ASSERT_EQ(parts.has_syntax_errors(), whole.has_syntax_errors());
        if (all)
            ASSERT_EQ(named_pieces(parts, {0, size}), named_pieces(whole, {0, size}));
        return;
    }
    ASSERT_TRUE(parts.has_syntax_errors());
    // Up to the word the edit is in, which reads otherwise with what follows it. The grammar may recover
    // from the error otherwise with the rest of the text after it, and leave the line as it was.
    const size_t line = text.line_start_offset(text.offset_to_row(at));
    const Range typed{line, line + text.slice({line, at}).find_last_of(" \t") + 1};
    const std::string typed_after = named_pieces(parts, typed);
    if (typed_after != named_pieces(earlier, typed))
        ASSERT_EQ(typed_after, named_pieces(whole, typed));
    // The parts that hold the edit before and after it, the cut having moved with it.
    const ptrdiff_t moved = ptrdiff_t(inserted) - ptrdiff_t(replaced.size());
    Range part = parts.part_at(at).value_or(Range{0, size});
    // What was written may begin the part after, as an environment begun that never ends begins the rest.
    if (const auto written = parts.part_at(at + inserted))
        part = part.hull(*written);
    if (const auto was = earlier.part_at(at))
        part = part.hull(
            {std::min(was->start, at), std::max(at + inserted, size_t(ptrdiff_t(was->end) + moved))});
    const Range before{saturating_sub(part.start, size_t{3000}), part.start};
    const Range after{part.end, std::min(size, part.end + 3000)};
    ASSERT_EQ(named_pieces(parts, before), named_pieces(earlier, before)) << "before " << part;
    ASSERT_EQ(named_pieces(parts, after), named_pieces(earlier, {size_t(ptrdiff_t(after.start) - moved),
                                                                 size_t(ptrdiff_t(after.end) - moved)}))
        << "after " << part;
    const ptrdiff_t rows_moved = ptrdiff_t(text.lines_len()) - ptrdiff_t(earlier.text().lines_len());
    const size_t first_row = text.offset_to_row(part.start);
    const size_t last_row = text.offset_to_row(part.end);
    // Or as the whole reading folds them, on a side where the edit changes the structure.
    const auto folds = folds_around(parts, first_row, last_row, 0);
    const auto wholly = folds_around(whole, first_row, last_row, 0);
    const auto as_before =
        folds_around(earlier, first_row, size_t(ptrdiff_t(last_row) - rows_moved), rows_moved);
    if (folds.first != wholly.first)
        ASSERT_EQ(folds.first, as_before.first) << part;
    if (folds.second != wholly.second)
        ASSERT_EQ(folds.second, as_before.second) << part;
}

/// A long book's shape, as `long_book` writes it.
struct BookShape {
    bool rich;
    bool crlf;
    bool labelled;
};

void PrintTo(const BookShape& shape, std::ostream* out) {
    *out << fmt::format("rich {}, CR LF {}, labelled {}", shape.rich, shape.crlf, shape.labelled);
}

class ALongBookReadInParts : public Languages, public testing::WithParamInterface<BookShape> {};

// The labelled books' lists read with an error that stays within their parts, where a whole reading carries
// it on: they read in parts all the same.
TEST_P(ALongBookReadInParts, IsColouredAndFoldedAsReadWholeThroughEdits) {
    register_latex_read_whole();
    const std::string_view typed[] = {"$",
                                      "{",
                                      "}",
                                      "\\begin{proof}",
                                      "\\end{proof}",
                                      "%",
                                      "\n",
                                      "x",
                                      "\\section{Typed}\n",
                                      "\\subsection{Typed}",
                                      "\\",
                                      "\\chapter{New}\n",
                                      "\\end{document}"};
    const auto [rich, crlf, labelled] = GetParam();
    const std::string book = long_book(rich, crlf, labelled);
    ASSERT_GT(book.size(), 200'000U);
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    auto whole = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex read whole");
    parts.replace_text(Rope(book));
    whole->replace_text(Rope(book));
    const std::string what = fmt::format("{} book{}, {}", rich ? "rich" : "plain",
                                         labelled ? " with labelled items" : "", crlf ? "CR LF" : "LF");
    const Range all{0, book.size()};
    ASSERT_EQ(named_pieces(parts, all), named_pieces(*whole, all)) << what;
    ASSERT_EQ(fold_lines(parts), fold_lines(*whole)) << what;
    ASSERT_EQ(parts.has_syntax_errors(), labelled) << what;
    ASSERT_EQ(whole->has_syntax_errors(), labelled) << what;
    FreshReading fresh;
    ASSERT_TRUE(parts.is_read_in_parts()) << what;
    std::mt19937 random(crlf + 2 * rich + 4 * labelled);
    for (int step = 0; step < 60; ++step) {
        const Rope& text = parts.text();
        // At a line's start, or anywhere on a line; a heading typed there, or one deleted with its line.
        size_t at = text.line_start_offset(random() % text.lines_len());
        if (random() % 2)
            at = std::min(text.line_end_offset(text.offset_to_row(at)), at + random() % 40);
        Range replaced = Range::sized(at, std::min<size_t>(random() % 3, text.size() - at));
        std::string replacement(random() % 4 ? typed[random() % std::size(typed)] : "");
        if (crlf)
            replacement = replace_all(replacement, "\n", "\r\n");
        if (random() % 6 == 0) {
            const std::string flat = text.to_string();
            const size_t heading = flat.find("\\section", at);
            if (heading != std::string::npos)
                replaced = {heading, flat.find('\n', heading) + 1}, replacement.clear();
        }
        const std::string edit = fmt::format("{}, step {}: {}..{} became {:?}", what, step, replaced.start,
                                             replaced.end, replacement);
        // An edit undone leaves the text coloured and folded as before it, or as a fresh reading of it
        // does: parts read together for an error keep being read together while it lasts, where a fresh
        // reading may read them alone, and an edit that begins an environment never ended reads those
        // after it afresh as its rest.
        std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> before_edit;
        // Once the edit is undone, the whole reading of the text before it stands for the text again.
        std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> whole_before_edit;
        const auto expect_same = [&](Range changed, std::string_view what) {
            auto earlier = parts.clone();
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, changed, replacement)) << what;
            if (before_edit) {
                whole = std::move(whole_before_edit);
            } else {
                whole_before_edit = whole->clone();
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(*whole, changed, replacement)) << what;
            }
            if (before_edit) {
                const size_t size = parts.text().size();
                const Range near{saturating_sub(changed.start, size_t{3000}),
                                 std::min(size, changed.start + 3000)};
                if (named_pieces(parts, near) != named_pieces(*before_edit, near) ||
                    fold_lines(parts) != fold_lines(*before_edit)) {
                    ASSERT_EQ(named_pieces(parts, near), named_pieces(fresh.of(parts.text()), near)) << what;
                    ASSERT_EQ(fold_lines(parts), fold_lines(fresh.of(parts.text()))) << what;
                }
                ASSERT_EQ(parts.has_syntax_errors(), before_edit->has_syntax_errors()) << what;
            }
            // Back to the book as it was, it reads as it did.
            const bool back = parts.text() == book;
            if (!before_edit || back)
                ASSERT_NO_FATAL_FAILURE(expect_read_as_whole(parts, *whole, *earlier, changed,
                                                             replacement.size(), back, step % 15 == 14))
                    << what;
            before_edit = std::move(earlier);
        };
        const std::string removed = text.slice(replaced);
        ASSERT_NO_FATAL_FAILURE(expect_same(replaced, edit));
        // Mostly deleted again, as what is typed while writing: the text then reads in parts once more.
        // Of the edits kept, none leaves the text to be read whole from then on, nor an environment begun
        // and not ended, whose rest is read as one piece (tested on its own).
        const Rope& now = parts.text();
        const bool rest = now.slice(Range::sized(parts.part_at(now.size() - 1)->start, 6)) == "\\begin";
        if (random() % 4 == 0 && parts.is_read_in_parts() && !rest)
            continue;
        replaced = Range::sized(replaced.start, replacement.size());
        replacement = removed;
        ASSERT_NO_FATAL_FAILURE(expect_same(replaced, edit + ", then undone"));
        if (parts.text().to_string() == book) {
            EXPECT_TRUE(parts.is_read_in_parts()) << edit;
            // It keeps the trees of the parts edited and shown last.
            EXPECT_GE(parts.part_trees_kept(), 1U) << edit;
            EXPECT_LE(parts.part_trees_kept(), 6U) << edit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Books, ALongBookReadInParts,
                         testing::Values(BookShape{false, false, false}, BookShape{false, true, false},
                                         BookShape{true, false, false}, BookShape{true, true, false},
                                         BookShape{false, false, true}, BookShape{true, true, true}),
                         [](const testing::TestParamInfo<BookShape>& shape) {
                             return fmt::format("{}{}{}", shape.param.rich ? "Rich" : "Plain",
                                                shape.param.labelled ? "Labelled" : "",
                                                shape.param.crlf ? "CrLf" : "Lf");
                         });

TEST_F(Languages, ThePartsOfABookFollowAReplaceAllAtOnceAsTheyFollowItsEditsOneByOne) {
    // The edits go from the book's end to its start, as a Replace All makes them: many within one part, at
    // the parts' edges, some that break a line; and now and then out of order. A copy shares the parts'
    // syntax, which the edits at once must leave as it was for the one that follows them one by one.
    using tamsi::highlighter::SyntaxParts;
    auto& registry = tamsi::highlighter::LanguageRegistry::singleton();
    const auto config = registry.language("latex");
    const auto queries = registry.language_queries("latex").value();
    syntax::Parser parser(queries->grammar, config->shorthand);
    const auto cutter = config->cutter();
    const SyntaxParts::Reading reading{.parser = parser,
                                       .highlight = queries->highlight,
                                       .folds = queries->folds ? &*queries->folds : nullptr,
                                       .reach = config->shorthand ? config->shorthand->reach : 0,
                                       .grammar = queries->grammar};
    const auto captures = [&](SyntaxParts& parts, const Rope& text) {
        std::vector<std::tuple<size_t, size_t, std::string_view>> found;
        std::vector<tamsi::highlighter::FoundCapture> out;
        parts.captures_in(text, {0, text.size()}, queries->highlight, out);
        for (const auto& capture : out)
            found.emplace_back(capture.range.start, capture.range.end, capture.name);
        return found;
    };
    std::mt19937 random(3);
    for (int round = 0; round < 6; ++round) {
        const bool crlf = round % 2;
        std::string written_book = long_book(true, crlf);
        // An environment begun and never ended leaves the rest of the book one part.
        if (round == 4)
            written_book.insert(written_book.find("\\section", written_book.size() * 3 / 4),
                                "\\begin{proof}\nopen\n");
        const Rope book(written_book);
        SyntaxParts one_by_one;
        ASSERT_TRUE(one_by_one.parse(book, *cutter, reading, {}, {}));
        // Now and then read on its own, with a syntax of its own that the edits change in place.
        SyntaxParts at_once = one_by_one.clone();
        if (round % 3 == 1) {
            at_once = {};
            ASSERT_TRUE(at_once.parse(book, *cutter, reading, {}, {}));
        }
        const auto as_read = captures(one_by_one, book);
        ASSERT_EQ(captures(at_once, book), as_read);
        if (round == 4)
            ASSERT_EQ(book.slice(Range::sized(one_by_one.part_at(book.size() - 1)->start, 6)), "\\begin");

        const std::string_view words[] = {"lemma", "$", "\\end{proof}", "Let", "\n"};
        const std::string_view word = words[round % std::size(words)];
        Rope text = book;
        std::vector<syntax::Edit> edits;
        for (size_t at = book.to_string().rfind(word); at != std::string::npos && at > 0;
             at = book.to_string().rfind(word, at - 1)) {
            if (random() % 3 == 0)
                continue;
            const size_t start = round == 5 && random() % 4 == 0 ? random() % book.size() : at;
            const Range replaced = Range::sized(start, word.size()).clamped_to({0, text.size()});
            const std::string written = random() % 6 == 0 ? "x\ny" : std::string(random() % 4, 'z');
            auto [after, edit] = replaced_in(text, replaced, written);
            text = std::move(after);
            edits.push_back(edit);
        }
        if (round == 5) {
            text.replace(Range::at(0), "%\n");
            edits.push_back({0, 0, 2, {}, {}, text.offset_to_point(2)});
        }
        ASSERT_GT(edits.size(), 50u);
        at_once.edit(edits);
        ASSERT_EQ(captures(one_by_one, book), as_read);
        for (const syntax::Edit& edit : edits)
            one_by_one.edit(edit, nullptr);

        const std::string what = fmt::format("round {}, {:?}", round, word);
        for (size_t at = 0; at < text.size(); at += 97)
            ASSERT_EQ(at_once.part_at(at), one_by_one.part_at(at)) << what << " at " << at;
        ASSERT_EQ(captures(at_once, text), captures(one_by_one, text)) << what;
        ASSERT_EQ(at_once.fold_ranges(text, 0, text.lines_len(), reading.folds),
                  one_by_one.fold_ranges(text, 0, text.lines_len(), reading.folds))
            << what;
        std::vector<Range> edited;
        tamsi::highlighter::note_edited_ranges(edited, edits);
        const auto read_at_once = at_once.parse(text, *cutter, reading, edited, {});
        ASSERT_EQ(read_at_once, one_by_one.parse(text, *cutter, reading, edited, {})) << what;
        ASSERT_EQ(captures(at_once, text), captures(one_by_one, text)) << what;
    }
}

/// How a long text is typed into: with LF or CR LF line ends, or pasted into from short of the length
/// read in parts.
struct TypedInto {
    bool crlf;
    bool short_of_parts;
};

void PrintTo(const TypedInto& text, std::ostream* out) {
    *out << (text.crlf ? "CR LF" : text.short_of_parts ? "pasted past the length" : "LF");
}

class KeysTypedIntoALongTextReadInParts : public Languages, public testing::WithParamInterface<TypedInto> {};

TEST_P(KeysTypedIntoALongTextReadInParts, ColourAndFoldItAsAFreshReadingDoes) {
    // Typed a key at a time, a part is read again from its tree and asked again only about what the key
    // changed: after each key, and after each undo and redo, the text is coloured and folded as a fresh
    // reading of it colours and folds it. At the parts' edges and within them, with CR LF, with an
    // environment begun and not ended, and in a text pasted past the length where it begins to be read in
    // parts.
    const std::string_view typed[] = {
        "x y",  " $a^{2}$",         "{",       "}.", "\\emph{b}", "\\begin{proof}", "\\end{proof}", "% c",
        "\n\n", "\\section{New}\n", "\\ref{x}"};
    const auto [crlf, short_of_parts] = GetParam();
    std::string book = long_book(true, crlf);
    std::string pasted;
    if (short_of_parts) {
        // Read as one tree until a passage pasted takes it past that length.
        const size_t end = book.find("\\section", 124'000);
        const size_t from = book.find("\\section", 20'000);
        pasted = book.substr(from, book.find("\\section", from + 8'000) - from);
        book = book.substr(0, end) + "\\end{document}\n";
    }
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(book));
    const std::string what = crlf ? "CR LF" : short_of_parts ? "pasted past the length" : "LF";
    // What a fresh reading gives about each place of each text checked, as the text's hash and length and
    // the place: a key taken back leaves a text checked at that place before.
    struct Read {
        std::string pieces;
        std::string folds;
        bool errors;
    };
    std::map<std::tuple<size_t, size_t, size_t>, Read> read;
    FreshReading fresh;
    const auto check = [&](std::string_view step, size_t at) {
        const Rope& text = parts.text();
        const size_t size = text.size();
        const Range near{saturating_sub(at, size_t{4000}), std::min(size, at + 4000)};
        auto [known, added] = read.try_emplace({std::hash<std::string>{}(text.to_string()), size, at});
        if (added) {
            auto& reading = fresh.of(text);
            known->second = {named_pieces(reading, near), fold_lines(reading), reading.has_syntax_errors()};
        }
        ASSERT_EQ(named_pieces(parts, near), known->second.pieces) << what << ", " << step;
        ASSERT_EQ(fold_lines(parts), known->second.folds) << what << ", " << step;
        ASSERT_EQ(parts.has_syntax_errors(), known->second.errors) << what << ", " << step;
    };
    if (short_of_parts) {
        ASSERT_FALSE(parts.is_read_in_parts());
        const size_t at = book.find("\\section", book.size() / 2);
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), pasted));
        ASSERT_TRUE(parts.is_read_in_parts());
        ASSERT_NO_FATAL_FAILURE(check("pasted", at));
        book = parts.text().to_string();
    }
    ASSERT_TRUE(parts.is_read_in_parts()) << what;
    std::mt19937 random(7 + crlf + 2 * short_of_parts);
    for (int round = 0; round < 10; ++round) {
        const Rope& text = parts.text();
        size_t at = text.line_start_offset(random() % text.lines_len());
        at = std::min(text.line_end_offset(text.offset_to_row(at)), at + random() % 30);
        // Half the time where a part begins or ends.
        if (const auto part = parts.part_at(at); part && random() % 2)
            at = random() % 2 ? part->start : part->end;
        if (at > 0 && text.byte_at(at - 1) == '\r')
            --at;
        std::string word(typed[random() % std::size(typed)]);
        if (crlf)
            word = replace_all(word, "\n", "\r\n");
        const std::string step = fmt::format("{:?} typed at {}", word, at);
        // A line end is one key, CR LF too.
        std::vector<std::string> keys;
        for (size_t i = 0; i < word.size(); ++i)
            keys.push_back(word.substr(i, word[i] == '\r' ? 2 : 1)), i += word[i] == '\r';
        size_t caret = at;
        for (const std::string& key : keys) {
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(caret), key)) << step;
            caret += key.size();
            ASSERT_NO_FATAL_FAILURE(check(step, caret));
        }
        if (random() % 2) {
            // Undone, redone and undone again, each at once.
            for (const bool redo : {false, true, false}) {
                if (redo)
                    ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), word)) << step;
                else
                    ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::sized(at, word.size()), ""))
                        << step;
                ASSERT_NO_FATAL_FAILURE(check(fmt::format("{}, {}", step, redo ? "redone" : "undone"), at));
            }
        } else {
            // Taken back a key at a time.
            for (const std::string& key : std::views::reverse(keys)) {
                caret -= key.size();
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::sized(caret, key.size()), ""));
                ASSERT_NO_FATAL_FAILURE(check(step + ", taken back", caret));
            }
        }
        ASSERT_EQ(parts.text().to_string(), book) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, KeysTypedIntoALongTextReadInParts,
                         testing::Values(TypedInto{false, false}, TypedInto{true, false},
                                         TypedInto{false, true}),
                         [](const testing::TestParamInfo<TypedInto>& text) {
                             return text.param.crlf             ? "CrLf"
                                    : text.param.short_of_parts ? "PastedPastTheLength"
                                                                : "Lf";
                         });

TEST_F(Languages, AFormulaLeftOpenInALongBookReadsThePartsAroundItAndNotTheWhole) {
    register_latex_read_whole();
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(true, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        parts.replace_text(Rope(book));
        whole.replace_text(Rope(book));
        // In prose near the start, the middle and the end, as a writer types a formula one key at a time.
        for (const size_t near : {book.size() / 10, book.size() / 2, book.size() - 20000}) {
            ASSERT_NE(book.find(" commutes.", near), std::string::npos);
            for (const std::string_view typed : {" so $", "x", "$"}) {
                const size_t end = parts.text().to_string().find(" commutes.", near);
                const std::string what = fmt::format("{}, at {}: {:?}", crlf ? "CR LF" : "LF", near, typed);
                const auto earlier = parts.clone();
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::sized(end, 0), typed)) << what;
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, Range::sized(end, 0), typed)) << what;
                // Once the formula closes, all the book as a whole reading colours it.
                ASSERT_NO_FATAL_FAILURE(expect_read_as_whole(parts, whole, *earlier, Range::sized(end, 0),
                                                             typed.size(), false, typed == "$"))
                    << what;
                if (typed == "$")
                    ASSERT_FALSE(parts.has_syntax_errors()) << what;
                EXPECT_TRUE(parts.is_read_in_parts()) << what;
            }
        }
    }
}

TEST_F(Languages, TextWrittenOverTheStartOfAPartIsReadWhereItStands) {
    register_latex_read_whole();
    const std::string book = long_book(false, false);
    latex::projection::TextParts cutter;
    const std::vector<latex::projection::Cut> cuts = cutter.cut(std::make_shared<const std::string>(book));
    const std::vector<latex::projection::ChunkSpan> spans = cutter.chunked().spans;
    // A copy of the chunk that ends a part, written over the chunk that begins the next, of another length:
    // the text is then cut before the copy and after it, and the next part keeps its end.
    struct Over {
        Range replaced;
        std::string copy;
        /// Of the rest of the next part, in the text as edited.
        Range rest;
    };
    std::vector<Over> overs;
    for (size_t index = 1; index + 2 < cuts.size() && overs.size() < 6; ++index) {
        const size_t cut = cuts[index].end;
        const auto after = std::ranges::find(spans, cut, [](const auto& span) { return span.start.value(); });
        if (after == spans.begin() || after == spans.end())
            continue;
        const std::string copy(std::prev(after)->text(book));
        const Range replaced{cut, after->end.value()};
        if (copy.size() == replaced.size())
            continue;
        std::string edited = book;
        edited.replace(replaced.start, replaced.size(), copy);
        const Range rest{cut + copy.size(), cuts[index + 1].end + copy.size() - replaced.size()};
        latex::projection::TextParts fresh;
        const auto edited_cuts = fresh.cut(std::make_shared<const std::string>(edited));
        const auto cut_at = [&](size_t at) {
            return std::ranges::find(edited_cuts, at, &latex::projection::Cut::end) != edited_cuts.end();
        };
        if (cut_at(cut) && cut_at(rest.start) && cut_at(rest.end))
            overs.push_back({replaced, copy, rest});
    }
    ASSERT_EQ(overs.size(), 6U);
    for (const auto& [replaced, copy, rest] : overs) {
        const std::string what =
            fmt::format("{}..{} became {} bytes", replaced.start, replaced.end, copy.size());
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        for (auto* highlighter : {&parts, &whole}) {
            highlighter->replace_text(Rope(book));
            // A key typed in the part and taken back, so that the part keeps its tree.
            const size_t within = replaced.end + 10;
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(*highlighter, Range::at(within), "x"));
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(*highlighter, Range::sized(within, 1), ""));
            const auto [after, edit] = replaced_in(highlighter->text(), replaced, copy);
            highlighter->edit_tree({&edit, 1}, after);
        }
        // Until the parse, the colours of the rest of the part move along with the edit, as a tree's do.
        const Range moved{rest.start + 200, rest.end - 200};
        EXPECT_EQ(named_pieces(parts, moved), named_pieces(whole, moved)) << what;
        ASSERT_TRUE(parts.parse());
        ASSERT_TRUE(whole.parse());
        ASSERT_TRUE(parts.is_read_in_parts()) << what;
        const Range all{0, parts.text().size()};
        EXPECT_EQ(named_pieces(parts, all), named_pieces(whole, all)) << what;
        EXPECT_EQ(fold_lines(parts), fold_lines(whole)) << what;
    }
}

TEST_F(Languages, AFormulaLeftOpenBeforeTheDocumentsEndLeavesTheDocumentClosed) {
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(false, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        parts.replace_text(Rope(book));
        const size_t end = book.rfind("\\end{document}");
        const Range ending{end, book.size()};
        const std::string closed = named_pieces(parts, ending);
        const std::string folds = fold_lines(parts);
        const std::string document_fold = folds.substr(0, folds.find(' '));
        // In the last lines of the body, read with the part of the document's end once the formula is open.
        const size_t at = book.rfind(" commutes.");
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), " so $"));
        const std::string what = crlf ? "CR LF" : "LF";
        EXPECT_TRUE(parts.is_read_in_parts()) << what;
        EXPECT_EQ(named_pieces(parts, ending.shifted(5)), closed) << what;
        EXPECT_TRUE(fold_lines(parts).starts_with(document_fold + " ")) << what << ": " << document_fold;
    }
}

TEST_F(Languages, ABookWithAProofLeftOpenIsReadInPartsPastItWhereItHoldsTheRestAsText) {
    // A book long enough that the rest after a proof left open, kept as one tree, would cost some sixty
    // megabytes: the parts after an environment that holds the rest as text read as they do with it ended,
    // and a fresh reading reads them so too. A verbatim body left open reads what follows it otherwise, and
    // leaves the rest one part.
    register_latex_read_whole();
    std::string book = long_book(true, false);
    // Its chapters from the second to the fifth once more.
    const size_t body = book.rfind('\n', book.find("{Part 80}")) + 1;
    const std::string chapters = book.substr(body, book.rfind('\n', book.find("{Part 400}")) + 1 - body);
    book.insert(book.find("\\begin{thebibliography}"), chapters);
    ASSERT_GT(book.size(), latex::LongTreeTurn::long_text);
    struct Case {
        std::string_view opened;
        std::string_view ended;
        bool cut_past;
    };
    const Case cases[] = {
        {"\\begin{proof}\n", "\\end{proof}\n", true},
        {"\\begin{proof}\n\\begin{itemize}\n\\item Open.\n", "\\end{itemize}\n\\end{proof}\n", true},
        {"\\begin{claimx}\n", "\\end{claimx}\n", true},
        {"\\begin{verbatim}\n", "", false}};
    FreshReading fresh;
    for (const auto& [opened, ended, cut_past] : cases) {
        const std::string what = fmt::format("{:?}", opened);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        parts.replace_text(Rope(book));
        const size_t at = book.find("\\section", book.size() / 10);
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), opened)) << what;
        const Rope& text = parts.text();
        ASSERT_TRUE(parts.is_read_in_parts()) << what;
        const Range last = *parts.part_at(text.size() - 1);
        if (!cut_past) {
            EXPECT_EQ(last.start, at) << what;
            continue;
        }
        // Only the part that begins it reads with an error: the book after it is coloured as it was, and as
        // a fresh reading colours it.
        const Range open = *parts.part_at(at);
        EXPECT_LT(open.size(), book.size() / 8) << what;
        EXPECT_GT(last.start, open.end) << what;
        EXPECT_LE(parts.part_trees_kept(), 6U) << what;
        const Range after{open.end, text.size()};
        tamsi::highlighter::SyntaxHighlighter unopened("latex");
        unopened.replace_text(Rope(book));
        EXPECT_EQ(named_pieces(parts, after),
                  named_pieces(unopened, after.shifted(-ptrdiff_t(opened.size()))))
            << what;
        EXPECT_EQ(named_pieces(parts, {0, text.size()}), named_pieces(fresh.of(text), {0, text.size()}))
            << what;
        EXPECT_EQ(fold_lines(parts), fold_lines(fresh.of(text))) << what;
        // Keys typed in the part that begins it and far below it read as a fresh reading reads them; its end
        // typed below it leaves the book as a whole reading colours and folds it.
        const size_t below = text.line_start_offset(text.offset_to_row(text.size() * 3 / 4));
        for (const auto& [place, typed] :
             {std::pair{below, std::string_view("{")}, std::pair{below + 1, std::string_view("}")},
              std::pair{at + opened.size(), std::string_view("x $a$ ")}}) {
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(place), typed)) << what;
            const Range near{saturating_sub(place, size_t{4000}), std::min(text.size(), place + 4000)};
            EXPECT_EQ(named_pieces(parts, near), named_pieces(fresh.of(text), near)) << what << typed;
            EXPECT_EQ(fold_lines(parts), fold_lines(fresh.of(text))) << what << typed;
        }
        const size_t end = text.to_string().find("\\section", at + opened.size());
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(end), ended)) << what;
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        whole.replace_text(text);
        EXPECT_FALSE(parts.has_syntax_errors()) << what;
        EXPECT_EQ(named_pieces(parts, {0, text.size()}), named_pieces(whole, {0, text.size()})) << what;
        EXPECT_EQ(fold_lines(parts), fold_lines(whole)) << what;
    }
}

TEST_F(Languages, ABookWithAFormulaLeftOpenIsReadInPartsWithinIt) {
    // The grammar reads all of a book after an align left open within it: the parts after the one that
    // begins it are read within it, each alone, and coloured as the book after it is with the align ended at
    // the book's end, where the rest kept as one tree cost some sixty megabytes. Keys far below it and in its
    // part leave the book coloured and folded as a fresh reading does; ended, the book reads as a whole
    // reading reads it again.
    register_latex_read_whole();
    std::string book = long_book(false, false);
    const size_t body = book.rfind('\n', book.find("{Part 80}")) + 1;
    const std::string chapters = book.substr(body, book.rfind('\n', book.find("{Part 400}")) + 1 - body);
    book.insert(book.find("\\end{document}"), chapters);
    ASSERT_GT(book.size(), latex::LongTreeTurn::long_text);
    FreshReading fresh;
    const struct {
        std::string_view opened;
        /// Typed before this, at the end of a line of prose, rather than on a line of its own before a
        /// heading.
        std::string_view before = {};
    } cases[] = {
        {"\\begin{align}\n"},
        {"\\begin{gather} a \\\\\n"},
        {"\\begin{equation*}\n"},
        {"\\begin{align}", ".\n\\begin{lemma}"},
    };
    for (const auto& [opened, before] : cases) {
        const std::string what = fmt::format("{:?} {:?}", opened, before);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        parts.replace_text(Rope(book));
        const size_t at = before.empty() ? book.find("\\section", book.size() / 10)
                                         : book.find(before, book.size() / 10) + 1;
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), opened)) << what;
        const Rope& text = parts.text();
        ASSERT_TRUE(parts.is_read_in_parts()) << what;
        const Range open = *parts.part_at(at);
        EXPECT_GT(parts.part_at(text.size() - 1)->start, open.end) << what;
        EXPECT_LE(parts.part_trees_kept(), 6U) << what;
        // Right after it, as a whole reading colours it. Far below, the whole reading's recovery from the
        // environment never ended may take its headings out of it again.
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        whole.replace_text(text);
        const Range after{open.end, open.end + 16000};
        EXPECT_EQ(named_pieces(parts, after), named_pieces(whole, after)) << what;
        EXPECT_EQ(named_pieces(parts, {0, text.size()}), named_pieces(fresh.of(text), {0, text.size()}))
            << what;
        EXPECT_EQ(fold_lines(parts), fold_lines(fresh.of(text))) << what;
        const size_t below = text.line_start_offset(text.offset_to_row(text.size() * 3 / 4));
        for (const auto& [place, typed] :
             {std::pair{below, std::string_view("{")}, std::pair{below + 1, std::string_view("}")},
              std::pair{below, std::string_view("x $a$ ")},
              std::pair{at + opened.size(), std::string_view(" b")}}) {
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(place), typed)) << what << typed;
            EXPECT_LE(parts.part_trees_kept(), 6U) << what << typed;
            EXPECT_EQ(named_pieces(parts, {0, text.size()}), named_pieces(fresh.of(text), {0, text.size()}))
                << what << typed;
            EXPECT_EQ(fold_lines(parts), fold_lines(fresh.of(text))) << what << typed;
        }
        const size_t name = opened.find('{') + 1;
        const std::string ended = fmt::format("\\end{{{}}}\n", opened.substr(name, opened.find('}') - name));
        const size_t end = text.to_string().find("\\section", at + opened.size());
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(end), ended)) << what;
        whole.replace_text(text);
        EXPECT_EQ(named_pieces(parts, {0, text.size()}), named_pieces(whole, {0, text.size()})) << what;
        EXPECT_EQ(fold_lines(parts), fold_lines(whole)) << what;
    }
}

}  // namespace
}  // namespace quorbin::application
