/*
 * Checks going to a definition and hovering, both of which look up what stands at the caret in the
 * open text and the project index. The helpers build a provider, ask once, settle and take the
 * answer; the worker test keeps its providers and looks at the tasks before settling. A fallback
 * hover provider stands in for another source of cards and answers at once with a fixed text.
 */
#include "app/workspace/language/navigation.h"
#include "language_fixture.h"

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
namespace lsp = input::lsp;
using namespace std::chrono_literals;

class NavigationTest : public LanguageFixture {
protected:
    NavigationTest() {
        // The open main.tex and the chapter are listed as project files, which lets
        // \input{chapters/intro}, written without its extension, lead to intro.tex.
        index.files = {"main.tex", "chapters/intro.tex"};
        index.file_labels["other.tex"] = latex::FileLabels::of(
            {{"sec:far", {{"other.tex", 4, 2}, "\\section{Far}\\label{sec:far}", "Far", {}}}});
        index.entries["knuth"] = {{"refs.bib", 7, 0}, "The TeXbook", "Knuth", "1984"};
    }

    input::LocationLinks links() {
        Navigation navigation(cells);
        auto task = navigation.definitions(input->text(), input->cursor(), context());
        // Must come before take(), as a line that may hold a target is answered by a worker.
        settle();
        EXPECT_TRUE(task.is_ready());
        return task.take().value();
    }

    std::optional<lsp::Hover> hover(std::shared_ptr<input::HoverProvider> fallback = nullptr) {
        Hovers hovers(cells, std::move(fallback));
        auto task = hovers.hover(input->text(), input->cursor(), context());
        settle();
        EXPECT_TRUE(task.is_ready());
        return task.take().value();
    }
};

struct Fallback final : input::HoverProvider {
    input::Answer<std::optional<lsp::Hover>> hover(const Rope&, size_t, Context&) override {
        return input::Answer<std::optional<lsp::Hover>>::ready(lsp::Hover{{"math"}, std::nullopt});
    }
};

TEST_F(NavigationTest, LinksToWhereATargetIsDefined) {
    open_at("é \\ref{sec:f|ar}");
    auto found = links();
    ASSERT_EQ(found.size(), 1u);
    // The origin covers the key without its braces. With é counted as one column, sec:far runs
    // from 7 to 14.
    EXPECT_EQ(found[0].origin_selection_range, (input::PositionRange{{0, 7}, {0, 14}}));
    EXPECT_EQ(found[0].target_uri, "file:///other.tex");
    EXPECT_EQ(found[0].target_range, (input::PositionRange{{4, 2}, {4, 9}}));
    EXPECT_EQ(found[0].target_selection_range, found[0].target_range);

    open_at("\\cite{kn|uth}");
    EXPECT_EQ(links().at(0).target_range, (input::PositionRange{{7, 0}, {7, 0}}));
    open_at("\\input{chapters/|intro}");
    EXPECT_EQ(links().at(0).target_uri, "file:///chapters/intro.tex");
    open_at("\\begin{a}\nx\n\\end{|a}");
    // The matching \begin{a} is found in the open text itself, and its whole nine characters are
    // the target.
    EXPECT_EQ(links().at(0).target_range, (input::PositionRange{{0, 0}, {0, 9}}));
    EXPECT_EQ(links().at(0).target_uri, "file:///main.tex");
    open_at("\\ref{mis|sing}");
    EXPECT_TRUE(links().empty());
    open_at("no com|mand");
    EXPECT_TRUE(links().empty());
}

TEST_F(NavigationTest, HoversWithACardOrTheFallback) {
    open_at("\\cite{kn|uth}");
    EXPECT_EQ(hover()->contents.value, "**The TeXbook**\n\nKnuth, 1984");
    open_at("\\ref{mis|sing}");
    // An unknown label still gets a card, which says that it is missing, whereas going to its
    // definition gives no links.
    EXPECT_EQ(hover()->contents.value, "No `\\label{missing}` in the project");
    open_at("\\begin{a|}\\end{a}");
    // An environment name has no card of its own, so the fallback is asked; without one the answer
    // is empty.
    EXPECT_EQ(hover(std::make_shared<Fallback>())->contents.value, "math");
    EXPECT_EQ(hover(), std::nullopt);
}

// Holding Ctrl over a book asks at each press what the pointer is on. Where its line may hold a target, the
// whole text is read and scanned, which in a book took the main thread 35 to 110 ms: a worker does it, and a
// line that shows it is on nothing is answered at once.
TEST_F(NavigationTest, TheWholeTextIsReadOnAWorker) {
    Navigation navigation(cells);
    Hovers hovers(cells, std::make_shared<Fallback>());
    for (const char* text : {"\\ref{sec:f|ar}", "\\begin{a}\nx\n\\end{|a}", "See \\cite{kn|uth} here."}) {
        open_at(text);
        auto links = navigation.definitions(input->text(), input->cursor(), context());
        auto card = hovers.hover(input->text(), input->cursor(), context());
        EXPECT_FALSE(links.is_ready()) << text;
        EXPECT_FALSE(card.is_ready()) << text;
        settle();
        ASSERT_TRUE(links.is_ready() && card.is_ready()) << text;
        EXPECT_EQ(links.take().value().size(), 1u) << text;
        EXPECT_TRUE(card.take().value()) << text;
    }
    open_at("plain te|xt, no command");
    // No settle() here: both answers must be ready on return, the card being the fallback's.
    EXPECT_TRUE(navigation.definitions(input->text(), input->cursor(), context()).is_ready());
    auto card = hovers.hover(input->text(), input->cursor(), context());
    ASSERT_TRUE(card.is_ready());
    EXPECT_EQ(card.take().value()->contents.value, "math");
}

TEST_F(NavigationTest, ACardShowsUnderThePointer) {
    open_editor("See \\cite{knuth} here.");
    install([&](input::Lsp& lsp) { lsp.hover_provider = std::make_shared<Hovers>(cells, nullptr); });
    // Bytes 11 to 13 are the "nu" inside the key, which starts at 10, so the pointer is well
    // within it.
    move_mouse(bounds_of_text({11, 13}).center());
    advance(300ms);
    EXPECT_TRUE(shows("The TeXbook"));
}

}  // namespace
}  // namespace quorbin::application::language
