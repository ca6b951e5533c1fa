/*
 * Checks completions at three levels: the answer a provider gives for a caret, the record it
 * leaves for the window, and the menu in a live editor. The fixture fills the index and open_at
 * publishes it through the cells when it first opens the editor, so a test changes the index
 * before that. Short texts are answered at once, while texts of 200,000 bytes are answered on a
 * worker and need settle() before take(). The OpenNames tests need no window: they edit a rope
 * step by step and compare the names kept up to date with those of a full scan.
 */
#include "app/preferences/prefs.h"
#include "app/workspace/language/completions.h"
#include "language_fixture.h"
#include "latex/scanner/scanner.h"

#include <cstring>
#include <random>

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
namespace lsp = input::lsp;

class CompletionsTest : public LanguageFixture {
protected:
    // These names belong to other files than the open main.tex, so an item such as fig:plot can
    // come only from the index, and a label written in a test's text only from the editor.
    CompletionsTest() {
        index.file_labels["other.tex"] =
            latex::FileLabels::of({{"fig:plot", {{"other.tex", 2, 0}, "\\label{fig:plot}", {}, {}}}});
        index.entries["knuth84"] = {{"refs.bib", 0, 0}, "The TeXbook", "Donald Knuth", "1984"};
        index.inputs = {"chapters/intro"};
        // Answers from the Zotero library come later; the Zotero tests have their own.
        Prefs::edit([](Prefs& prefs) { prefs.zotero_cite = false; });
    }
    // The preference is set through a static call and does not go away with the fixture, so it is
    // switched on again for whatever test runs next.
    ~CompletionsTest() override {
        Prefs::edit([](Prefs& prefs) { prefs.zotero_cite = true; });
    }

    /// The answer at the caret, as the editor would ask for it.
    input::CompletionItems answer() {
        // The provider is new for each call. What a later first_suggestion or environment_picked
        // finds is therefore not held in this object, which is gone by then.
        Completions provider(cells);
        auto task = provider.completions(input->text(), input->cursor(), {}, context());
        // No settle() comes before this, so the helper suits only texts short enough to be
        // answered on the spot. Use the pattern of the book tests for long ones.
        EXPECT_TRUE(task.is_ready());
        return task.take().value();
    }

    std::vector<std::string> labels() {
        std::vector<std::string> found;
        for (const auto& item : answer())
            found.push_back(item.label);
        return found;
    }
};

// The caret's surroundings choose the kind of name: after a backslash commands, inside the braces
// of \begin environments, and in \ref, \cite and \input the matching project names. The two counts
// cover the whole built-in lists, so adding or removing a command or environment means changing
// 104 or 33 here.
TEST_F(CompletionsTest, OffersEveryKindOfName) {
    open_at("\\|");
    EXPECT_EQ(labels().size(), 104u);
    open_at("\\begin{|}");
    EXPECT_EQ(labels().size(), 33u);
    // The label in the editor has not been put in the index, yet it is offered beside the indexed
    // one. The vectors are compared in order, so fig:new must come before fig:plot.
    open_at("\\label{fig:new}\n\\ref{fig:|");
    EXPECT_EQ(labels(), (std::vector<std::string>{"fig:new", "fig:plot"}));
    open_at("\\cite{kn|");
    EXPECT_EQ(labels(), (std::vector<std::string>{"knuth84"}));
    open_at("\\input{ch|");
    EXPECT_EQ(labels(), (std::vector<std::string>{"chapters/intro"}));
    open_at("plain |text");
    EXPECT_TRUE(labels().empty());
}

// Accepting an item in a list of keys must leave the earlier keys alone: here "a, " stays and just
// "kn" is replaced.
TEST_F(CompletionsTest, ReplacesOnlyTheTypedKey) {
    open_at("é \\cite{a, kn|");
    const auto items = answer();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, lsp::CompletionItemKind::Value);
    // The detail joins title, author and year, with the author cut down to the last name.
    EXPECT_EQ(items[0].detail, "The TeXbook · Knuth · 1984");
    EXPECT_EQ(items[0].filter_text, "kn");
    ASSERT_TRUE(items[0].text_edit);
    // Columns count é as one although it takes two bytes in UTF-8: the backslash is at 2, the
    // brace at 7, and "kn" runs from 11 to 13. Byte offsets would give 12 to 14.
    EXPECT_EQ(items[0].text_edit->range, (input::PositionRange{{0, 11}, {0, 13}}));
    EXPECT_EQ(items[0].text_edit->new_text, "knuth84");
}

// An answer leaves its first item behind for the window, to be looked up by caret, request count
// and text. Nothing is found once the key is already typed in full, as with fig:plot, nor for a
// command such as \sec.
TEST_F(CompletionsTest, RemembersTheFirstItemUnlessTheKeyIsComplete) {
    open_at("\\ref{fig:pl|");
    answer();
    const WindowId window = context().handle().id();
    const auto first = first_suggestion(window, input->cursor(), 0, input->text());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->label, "fig:plot");
    // The count passed in sets how recent the answer must be: with 0 the answer just made is
    // found, with the current count it is already too old.
    EXPECT_FALSE(first_suggestion(window, input->cursor(), completion_requests(), input->text()));
    open_at("\\ref{fig:plot|");
    answer();
    EXPECT_FALSE(first_suggestion(window, input->cursor(), 0, input->text()));
    open_at("\\sec|");
    answer();
    EXPECT_FALSE(first_suggestion(window, input->cursor(), 0, input->text()));
}

TEST_F(CompletionsTest, RecordsTheEnvironmentNameBeingTyped) {
    open_at("x\\begin{equ|");
    answer();
    const WindowId window = context().handle().id();
    // The name typed so far, "equ", starts at byte 8, after "x\begin{", and ends at 11. A range
    // that differs by one byte does not match and leaves the record in place; the matching one
    // uses it up, so asking a second time fails.
    EXPECT_FALSE(environment_picked(window, {8, 10}));
    EXPECT_TRUE(environment_picked(window, {8, 11}));
    EXPECT_FALSE(environment_picked(window, {8, 11}));
}

TEST_F(CompletionsTest, ABooksLabelsAndCitationsAreGatheredOnAWorker) {
    // The text is made long enough that it is not read on the calling thread. The filler must hold
    // no vertical bar, since open_at takes the first one in the text as the caret.
    std::string book = "\\label{fig:far}\n";
    while (book.size() < 200'000)
        book += "A line of the book with $x_i$ and \\emph{words}, far from the caret.\n";
    for (const auto& [asked, wanted] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"\\ref{fig:|", {"fig:far", "fig:plot"}}, {"\\cite{kn|", {"knuth84"}}}) {
        open_at(book + asked);
        const WindowId window = context().handle().id();
        Completions provider(cells);
        auto task = provider.completions(input->text(), input->cursor(), {}, context());
        // This has to be checked before settle(), which lets the worker finish; afterwards the
        // answer would be ready wherever it was made.
        EXPECT_FALSE(task.is_ready()) << asked;
        settle();
        ASSERT_TRUE(task.is_ready()) << asked;
        std::vector<std::string> found;
        for (const auto& item : task.take().value())
            found.push_back(item.label);
        EXPECT_EQ(found, wanted) << asked;
        // An answer that arrives late must leave its first item behind just as an immediate one
        // does.
        const auto first = first_suggestion(window, input->cursor(), 0, input->text());
        ASSERT_TRUE(first) << asked;
        EXPECT_EQ(first->label, wanted.front());
    }
}

TEST_F(CompletionsTest, ALabelTypedInABookIsOfferedAtOnceAndGoesWithIt) {
    std::string book = "\\label{fig:far}\n";
    while (book.size() < 200'000)
        book += "A line of the book with $x_i$ and \\emph{words}, far from the caret.\n";
    // The provider is made anew for each call while the editor and cells stay, so the calls below
    // act as successive versions of one text in one window. Their order matters: each starts from
    // what the previous one left.
    const auto offered = [&](std::string_view marked) {
        open_at(marked);
        Completions provider(cells);
        auto task = provider.completions(input->text(), input->cursor(), {}, context());
        settle();
        EXPECT_TRUE(task.is_ready()) << marked;
        std::vector<std::string> found;
        for (const auto& item : task.take().value())
            found.push_back(item.label);
        return found;
    };
    using Labels = std::vector<std::string>;
    EXPECT_EQ(offered(book + "\\ref{f|"), (Labels{"fig:far", "fig:plot"}));
    EXPECT_EQ(offered(book + "\\label{fig:near}\n\\ref{f|"), (Labels{"fig:far", "fig:near", "fig:plot"}));
    EXPECT_EQ(offered(book + "\\label{fig:nearer}\n\\ref{fi|"),
              (Labels{"fig:far", "fig:nearer", "fig:plot"}));
    // A label behind a percent sign is a comment, so fig:nearer from the call before must
    // disappear although its letters are still there.
    EXPECT_EQ(offered(book + "%\\label{fig:nearer}\n\\ref{fi|"), (Labels{"fig:far", "fig:plot"}));
    // The verbatim environment is never closed and hides everything after it, even fig:far at the
    // book's start. What remains is fig:plot, which comes from the index.
    EXPECT_EQ(offered("\\begin{verbatim}\n" + book + "\\label{fig:nearer}\n\\ref{fi|"), (Labels{"fig:plot"}));
    EXPECT_EQ(offered(book + "\\ref{fi|"), (Labels{"fig:far", "fig:plot"}));
}

/// Random edits of a text with labels, references, citations, environments, comments and verbatim.
TEST(OpenNamesTest, ReadsWhatAFreshReadingFindsThroughEveryEdit) {
    // Many pieces are halves, such as an open \label{ or a lone \begin{verbatim}, because an edit
    // of this kind can change the meaning of text far behind it.
    const std::vector<std::string> pieces = {"\\label{sec:a}",
                                             "\\ref{sec:",
                                             "\\bibitem{knuth}",
                                             "\\begin{figure}",
                                             "\\end{figure}",
                                             "\\begin{verbatim}",
                                             "\\end{verbatim}",
                                             "%",
                                             "\\label{",
                                             "}",
                                             "{",
                                             "\\",
                                             "\r\n",
                                             "\n\n",
                                             "x",
                                             "a",
                                             "b",
                                             ":",
                                             " ",
                                             "\\verb|",
                                             "|",
                                             "\\iffalse",
                                             "\\fi"};
    // Read from a text edited in place, as the editor's is, and from a new one at each edit.
    for (const auto& [eol, edited] : {std::pair{"\n", true}, {"\r\n", true}, {"\n", false}}) {
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += (i % 7 == 0    ? "\\label{sec:" + std::to_string(i) + "}"
                     : i % 11 == 0 ? "\\begin{proof}\\label{p" + std::to_string(i) + "}\\end{proof}"
                     : i % 13 == 0 ? "\\bibitem{k" + std::to_string(i) + "} "
                                   : "Words and \\ref{sec:" + std::to_string(i) + "} more. ") +
                    eol;
        // The seed depends on the line ending alone, 31 for \n and 62 for \r\n. A failure can thus
        // be repeated, and the first and third runs make the same edits, once on a rope edited in
        // place and once on new ropes.
        std::mt19937 random(static_cast<std::uint32_t>(std::strlen(eol) * 31));
        // One reader lives through all 600 edits of a run, so an error made at one edit can show
        // up at a later one.
        OpenNames open;
        Rope rope(text);
        for (int edit = 0; edit < 600; ++edit) {
            const std::size_t at = random() % (text.size() + 1);
            // About one edit in three removes up to 11 bytes, never past the end. The cut may fall
            // inside a command or between \r and \n.
            const std::size_t cut =
                random() % 3 == 0 ? std::min<std::size_t>(random() % 12, text.size() - at) : 0;
            // An empty piece, about one time in four, makes the edit a pure deletion, or no change
            // at all when nothing is cut either.
            const std::string piece = random() % 4 == 0 ? "" : pieces[random() % pieces.size()];
            text.replace(at, cut, piece);
            if (edited)
                rope.replace({at, at + cut}, piece);
            else
                rope = Rope(text);
            const auto names = open.of(rope);
            ASSERT_TRUE(names);
            const auto tokens = latex::scan(text);
            const auto fresh = latex::TextNames::of(text, tokens);
            ASSERT_TRUE(std::ranges::equal(names->labels(), fresh.labels())) << edit;
            ASSERT_TRUE(std::ranges::equal(names->label_environments(), fresh.label_environments())) << edit;
            ASSERT_TRUE(std::ranges::equal(names->keys(), fresh.keys())) << edit;
        }
    }
}

TEST(OpenNamesTest, KeysInAReferenceKeepTheNamesAndALabelTypedThereIsReadUntilTakenAway) {
    std::string text = "\\begin{lemma}\\label{lem:far}\nFar.\n\\end{lemma}\n\n";
    while (text.size() < 100'000)
        text += "A paragraph of the book with \\ref{lem:far} in it.\n\n";
    // The paragraph read again about the caret closes a list and defines a label.
    text += "\\begin{enumerate}\n\\item One.\\label{it:one}\n\\end{enumerate}\nBy Lemma~\\ref{lem:}\n";
    Rope rope(text);
    const auto at = [&](std::string_view marked) { return text.rfind(marked) + marked.size(); };
    const auto labels = [](const latex::TextNames& names) {
        std::vector<std::pair<std::string_view, std::string_view>> found;
        for (std::size_t i = 0; i < names.labels().size(); ++i)
            found.emplace_back(names.labels()[i], names.label_environments()[i].value_or("none"));
        return found;
    };
    using Labels = std::vector<std::pair<std::string_view, std::string_view>>;
    const Labels before{{"lem:far", "lemma"}, {"it:one", "enumerate"}};

    OpenNames open;
    const auto first = open.of(rope);
    ASSERT_TRUE(first);
    EXPECT_EQ(labels(*first), before);
    // The offset just behind the colon of the last \ref, which is the one in the closing line.
    const std::size_t key = at("\\ref{lem:");
    for (const char* typed : {"f", "fa", "far", "fa", ""}) {
        // The last two bytes are the closing brace and the newline, so each round replaces
        // whatever the previous one typed. The final empty string brings the rope back to the
        // original text, on which the offsets below rely.
        rope.replace({key, rope.size() - 2}, typed);
        EXPECT_EQ(open.of(rope), first) << typed;
    }

    const std::size_t item = at("\\item One.");
    // Checks the kept names against a full scan of the same text, also at steps where the label is
    // still unfinished.
    const auto read = [&] {
        const std::string now = rope.to_string();
        const auto tokens = latex::scan(now);
        const auto names = open.of(rope);
        EXPECT_EQ(labels(*names), labels(latex::TextNames::of(now, tokens)));
        return labels(*names);
    };
    rope.insert(item, "\\label{it:");
    read();
    // "\label{it:" is 10 bytes long, so x goes in at item + 10 and "y}" at item + 11. The finished
    // label takes 13 bytes, the length erased further down.
    rope.insert(item + 10, "x");
    read();
    rope.insert(item + 11, "y}");
    EXPECT_EQ(read(), (Labels{{"lem:far", "lemma"}, {"it:xy", "enumerate"}, {"it:one", "enumerate"}}));
    // Without the list's beginning, its labels stand in no environment.
    const std::size_t list = rope.to_string().find("\\begin{enumerate}");
    // "\begin{enumerate}" is 17 bytes long. It stands before the item, so it must be back in place
    // before the offset in item is used again.
    rope.erase({list, list + 17});
    EXPECT_EQ(read(), (Labels{{"lem:far", "lemma"}, {"it:xy", "none"}, {"it:one", "none"}}));
    rope.insert(list, "\\begin{enumerate}");
    read();
    rope.erase({item, item + 13});
    EXPECT_EQ(read(), before);
    EXPECT_EQ(rope, text);
}

// Goes through the real editor: typing opens the menu, and Enter accepts the first match,
// replacing the typed "\sub" rather than adding to it.
TEST_F(CompletionsTest, TypingABackslashOpensTheMenu) {
    open_editor("");
    install([&](input::Lsp& lsp) { lsp.completion_provider = std::make_shared<Completions>(cells); });
    type("\\sub");
    EXPECT_TRUE(shows("subsection"));
    EXPECT_TRUE(shows("subsubsection"));
    press("enter");
    EXPECT_EQ(input->value(), "\\subsection");
}

}  // namespace
}  // namespace quorbin::application::language
