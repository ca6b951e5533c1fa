#include "../workspace_fixture.h"
#include "app/workspace/review/review.h"
#include "core/review/store.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;
using core::review::Anchor;
using core::review::Author;
using core::review::AuthorKind;

const std::string paper = "\\documentclass{article}\n\\begin{document}\nWe show that the bound holds.\n"
                          "Then we prove it again.\n\\end{document}\n";

class ReviewTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", paper);
        folder.write("paper/refs.bib", "@book{a, title={A}}\n");
    }

    review::Review& review() const { return *ws().review; }
    core::review::Store store() const { return core::review::Store(ws().project->root()); }

    void select(Range range) {
        workspace()->source.update(
            [&](InputBaseState& editor) { set_selected_range_with_direction(editor, range); });
        settle();
    }
    Range range_of(std::string_view words) const {
        const size_t at = text().find(words);
        EXPECT_NE(at, std::string::npos) << words;
        return Range::sized(at, words.size());
    }
    /// Writes a thread on `words` of main.tex, as a collaborator would have.
    core::review::ThreadId thread_on(std::string_view words, std::string body) {
        const size_t at = paper.find(words);
        const auto anchor = *Anchor::capture(paper, Range::sized(at, words.size()));
        return test_must(store_at(folder / "paper")
                             .open(Author{AuthorKind::Person, "Grace"}, "main.tex", anchor, std::move(body)));
    }
    static core::review::Store store_at(const Path& root) { return core::review::Store(root); }
    template <typename T>
    static T test_must(Result<T> result) {
        EXPECT_TRUE(result) << (result ? "" : result.error().chain());
        return std::move(result).value();
    }
    std::vector<core::review::Thread> threads() const { return store().threads().value().threads; }
    bool panel_lists(std::string_view words) {
        return wait_until([&] {
            redraw();
            return shows(words);
        });
    }
    bool tracked() {
        return wait_until([&] { return !review().live.shown().empty(); });
    }
};

TEST_F(ReviewTest, ACommentIsWrittenOnTheSelectionAndThenAnswered) {
    open_project();
    open_file("refs.bib");
    press("ctrl-shift-c");
    finish_animations();
    EXPECT_TRUE(shows("Comments go on LaTeX files (.tex, .sty, .cls, .ltx)."));

    open_file("main.tex");
    select(Range::at(3));
    press("ctrl-shift-c");
    finish_animations();
    EXPECT_TRUE(shows("Select the text in main.tex to comment on first."));

    select(range_of("the bound holds"));
    press("ctrl-shift-c");
    EXPECT_EQ(ws().side_panel, SidePanel::Review);
    EXPECT_TRUE(review().composer->is_focused());
    type("   ");
    press("enter");
    EXPECT_TRUE(threads().empty());
    type("Which bound?");
    press("enter");
    ASSERT_EQ(threads().size(), 1);
    EXPECT_EQ(threads()[0].anchor.exact, "the bound holds");
    EXPECT_TRUE(panel_lists("Line 3"));
    EXPECT_EQ(review().selected, threads()[0].id);
    EXPECT_EQ(review().composer->value(), "");

    type("The one of the lemma.");
    press("enter");
    ASSERT_EQ(threads()[0].messages.size(), 2);
    EXPECT_EQ(threads()[0].messages[1].body, "The one of the lemma.");
    EXPECT_EQ(review().notes->get()->size(), 1);
    EXPECT_TRUE(review().notes->get()->front().heading.view().ends_with(" · 1 reply"));
}

TEST_F(ReviewTest, TheCaretInAnotherThreadKeepsTheDraftBeingWritten) {
    thread_on("the bound holds", "Which bound?");
    open_project();
    ASSERT_TRUE(tracked());
    select(range_of("we prove it"));
    press("ctrl-shift-c");
    type("Half a thought");
    select(Range::at(range_of("bound").start));
    EXPECT_TRUE(review().live.draft);
    EXPECT_FALSE(review().selected);
    EXPECT_EQ(review().composer->value(), "Half a thought");

    update([&](Context& window) { workspace().update(&review::submit_comment, window); });
    const auto all = threads();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].messages.size(), 1);
    EXPECT_EQ(all[1].anchor.exact, "we prove it");
}

TEST_F(ReviewTest, DeletedTextShowsAsDeletedUntilUndoBringsItBack) {
    thread_on("the bound holds", "Which bound?");
    open_project();
    update([&](Context& window) { workspace().update(&review::toggle_review, window); });
    EXPECT_TRUE(panel_lists("Line 3"));
    ASSERT_TRUE(tracked());
    select(range_of("the bound holds"));
    update([&](Context& window) { workspace().update(&Workspace::restore_editor_focus, window); });
    press("backspace");
    EXPECT_TRUE(panel_lists("Text deleted"));
    press("ctrl-z");
    EXPECT_TRUE(panel_lists("Line 3"));
    ASSERT_EQ(review().live.shown().size(), 1);
    EXPECT_EQ(text().substr(review().live.shown()[0].second.start, 15), "the bound holds");
}

TEST_F(ReviewTest, ANoteBecomesAThreadAndUndoBringsTheNoteBack) {
    folder.write("paper/main.tex", "Some text. \\todo{check} More.\n");
    open_project();
    open_file("main.tex");
    update([&](Context& window) { workspace().update(&review::toggle_review, window); });
    EXPECT_TRUE(panel_lists("NOTES IN THE SOURCE"));
    click(center_of("review-convert-0"));
    EXPECT_EQ(text(), "Some text. More.\n");
    ASSERT_EQ(threads().size(), 1);
    EXPECT_EQ(threads()[0].messages[0].body, "check");
    EXPECT_EQ(threads()[0].anchor.exact, "Some text.");

    update([&](Context& window) { workspace().update(&Workspace::restore_editor_focus, window); });
    press("ctrl-z");
    EXPECT_EQ(text(), "Some text. \\todo{check} More.\n");
    EXPECT_EQ(threads().size(), 1);
}

}  // namespace
}  // namespace quorbin::application
