/*
 * Mounts a Header in a test window and checks it from outside, by the texts, element ids, bounds
 * and accessibility labels found there. Each test calls show_header first, because it creates the
 * entity that later updates act on. Tests then push a HeaderState or resize the window, let the
 * clock advance, and look again. The narrowing test ties the rank table to the ids, comparing
 * which tools are still in the row with their place in that table.
 */
#include "app/workspace/header/header.h"
#include "platform/window/accessibility.h"
#include "ui_testing/component_test.h"

#include <set>

namespace quorbin::application::header {
namespace {

// These strings must equal the element ids of the tool buttons, since tools_in_row counts a tool
// as shown only if find succeeds with its id. The views point at string literals, so they stay
// valid in the vectors that collect them.
std::string_view id_of(HeaderTool tool) {
    switch (tool) {
    case HeaderTool::GoToPdf: return "go-to-pdf";
    case HeaderTool::GoToCode: return "go-to-code";
    case HeaderTool::AutoCompile: return "auto-compile";
    case HeaderTool::Symbols: return "symbols";
    case HeaderTool::Review: return "review";
    case HeaderTool::History: return "history";
    case HeaderTool::Git: return "git";
    case HeaderTool::WordCount: return "word-count";
    case HeaderTool::Theme: return "theme";
    case HeaderTool::Settings: return "settings";
    }
    return "";
}

class HeaderTest : public test::ComponentTest {
protected:
    // The builder lambda reads the header member, so the entity is made before show_in_root. The
    // header gets an empty Workspace handle.
    void show_header(float width = 1400) {
        header = make_entity<Header>("/projects/thesis", Entity<Workspace>());
        show_in_root([this](Context&) { return Element(div().w_full().h(40_px).child(header)); },
                     {width, 300});
        advance(std::chrono::milliseconds(100));
    }

    // Drops the result of Header::show; TakesOnlyAStateThatDiffers calls it directly to check that
    // result.
    void show_state(HeaderState state) {
        update([&](Context&) { header.update(&Header::show, std::move(state)); });
        advance(std::chrono::milliseconds(100));
    }

    // The result follows header_tool_ranks, not the order on screen.
    std::vector<std::string_view> tools_in_row() const {
        std::vector<std::string_view> shown;
        for (const HeaderTool tool : header_tool_ranks)
            if (find(ElementId(id_of(tool))))
                shown.push_back(id_of(tool));
        return shown;
    }

    Entity<Header> header;
};

TEST_F(HeaderTest, ShowsTheProjectTheFileAndTheCompile) {
    show_header();
    EXPECT_TRUE(shows("thesis"));
    EXPECT_TRUE(shows("Recompile"));
    EXPECT_FALSE(find("compile-status"));
    EXPECT_FALSE(find("warning-count"));

    // Fields left out of a state take their defaults, so each one describes the whole header and
    // carries nothing over from the state before.
    show_state({.document = HeaderState::OpenFile{"chapters/intro.tex", true},
                .status = "Compiled with pdflatex in 1.2 s",
                .warnings = 1});
    EXPECT_TRUE(shows("chapters/intro.tex •"));
    EXPECT_TRUE(shows("Compiled with pdflatex in 1.2 s"));
    EXPECT_TRUE(shows("1 warning"));

    show_state({.document = HeaderState::OpenFile{"main.tex", false},
                .status = "2 errors",
                .errors = 2,
                .warnings = 3});
    EXPECT_TRUE(shows("main.tex"));
    EXPECT_FALSE(shows("main.tex •"));
    EXPECT_TRUE(shows("3 warnings"));

    // A name may hold a line break, which must not break the row.
    show_state({.document = HeaderState::OpenFile{"two\nlines.tex", false}});
    EXPECT_TRUE(shows("two⏎lines.tex"));

    // While compiling the counts are out of date, and the button stops the compile.
    show_state({.status = "Compiling…", .errors = 2, .warnings = 3, .compiling = true});
    EXPECT_TRUE(shows("Compiling…"));
    EXPECT_FALSE(find("warning-count"));
    EXPECT_TRUE(shows("Stop"));
    EXPECT_FALSE(shows("Recompile"));
}

TEST_F(HeaderTest, ScreenReadersHearHowManyFilesGitSeesChanged) {
    show_header();
    // Gathers every matching node rather than the first, so the comparisons also fail if a second
    // node starts with "Git".
    const auto git_labels = [&] {
        std::vector<std::string> labels;
        for (const AccessibilityNode& node : accessibility_tree().nodes)
            if (node.label.starts_with("Git"))
                labels.push_back(node.label);
        return labels;
    };
    EXPECT_EQ(git_labels(), std::vector<std::string>{"Git"});
    show_state({.git_changes = 3});
    EXPECT_EQ(git_labels(), std::vector<std::string>{"Git, 3 changed"});
}

TEST_F(HeaderTest, TheGitButtonCountsChangedFiles) {
    show_header();
    show_state({.git_changes = 0});
    // A count of zero shows no number at all.
    EXPECT_FALSE(shows("0"));
    show_state({.git_changes = 12});
    // Stops the test here if the number is missing, because the lines below dereference the
    // result.
    ASSERT_TRUE(find_text("12"));
    // On the button's top right corner.
    const auto button = find("git");
    ASSERT_TRUE(button);
    EXPECT_GT(find_text("12")->origin.x, button->center().x);
    // y grows downwards, so a smaller y is higher up.
    EXPECT_LT(find_text("12")->origin.y, button->center().y);
}

TEST_F(HeaderTest, RightToLeftStartsAtTheRightEdge) {
    // Set before the header is shown, so that its first layout already runs right to left.
    set_global(GlobalLayoutDirection{LayoutDirection::RightToLeft});
    show_header();
    show_state({.git_changes = 3});
    // A left edge beyond the other's right edge proves both the mirrored order and that the two
    // don't overlap.
    EXPECT_GT(bounds_of("projects").left(), bounds_of("recompile").right());
    EXPECT_GT(bounds_of("git").left(), bounds_of("settings").right());
    // The count sits on the corner at the end of the button, which is its left.
    ASSERT_TRUE(find_text("3"));
    EXPECT_LT(find_text("3")->origin.x, bounds_of("git").center().x);
}

TEST_F(HeaderTest, TakesOnlyAStateThatDiffers) {
    show_header();
    HeaderState state{.status = "1 error", .errors = 1};
    update([&](Context&) { EXPECT_TRUE(header.update(&Header::show, state)); });
    update([&](Context&) { EXPECT_FALSE(header.update(&Header::show, state)); });
    // Only the document changes here; status and errors stay equal, so this shows that the
    // document takes part in the comparison.
    state.document = HeaderState::OpenFile{"main.tex", true};
    update([&](Context&) { EXPECT_TRUE(header.update(&Header::show, state)); });
}

TEST_F(HeaderTest, NarrowingMovesToolsIntoMoreByRank) {
    const std::size_t tools = std::size(header_tool_ranks);
    show_header();
    HeaderState state;
    state.document = HeaderState::OpenFile{"a.tex"};
    show_state(state);
    std::set<std::size_t> counts_seen;
    // Holds the widest width at which every tool is hidden, as the sweep runs from wide to narrow
    // and sets it once.
    std::optional<float> all_hidden_at;
    for (float width = 1400; width >= 100; width -= 10) {
        resize({width, 300});
        advance(std::chrono::milliseconds(100));
        const auto shown = tools_in_row();
        const std::size_t hidden = tools - shown.size();
        counts_seen.insert(hidden);
        // The last ranks go first.
        for (std::size_t rank = 0; rank < tools; ++rank) {
            const bool gone = std::ranges::find(shown, id_of(header_tool_ranks[rank])) == shown.end();
            // With 10 tools and 3 hidden, ranks 7 to 9 must be gone and ranks 0 to 6 still in the
            // row.
            EXPECT_EQ(gone, rank >= tools - hidden) << width;
        }
        EXPECT_EQ(find("header-more").has_value(), hidden > 0) << width;
        // Tools give way before the name of the open file does.
        if (hidden < tools)
            EXPECT_TRUE(shows("a.tex")) << width;
        if (hidden == tools && !all_hidden_at)
            all_hidden_at = width;
    }
    // Without these two checks the loop could pass on a row that never changed, having seen
    // neither the full nor the empty case.
    EXPECT_TRUE(counts_seen.contains(0));
    EXPECT_TRUE(counts_seen.contains(tools));

    // The menu lists what is hidden, and only that.
    ASSERT_TRUE(all_hidden_at);
    // The sweep ended at its narrowest, so go back to a width where the menu holds every tool.
    resize({*all_hidden_at, 300});
    advance(std::chrono::milliseconds(100));
    click(center_of("header-more"));
    advance(std::chrono::milliseconds(400));
    std::vector<float> rows;
    for (const char* label : {"Go to Location in PDF", "Go to Location in Code", "Auto Compile", "History",
                              "Git", "Word Count", "Toggle Dark Mode", "Project Settings…"}) {
        const auto shown = find_text(label);
        ASSERT_TRUE(shown) << label;
        rows.push_back(shown->origin.y);
    }
    // Rising y values mean the entries appear from top to bottom in the order of the labels above.
    EXPECT_TRUE(std::ranges::is_sorted(rows));
}

}  // namespace
}  // namespace quorbin::application::header
