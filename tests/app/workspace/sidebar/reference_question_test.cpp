/*
 * Puts the question about updating references on screen and answers it through its buttons. The
 * edits are made up by hand, so no project is scanned, and the callback's entry in the log tells
 * acceptance from refusal.
 */
#include "app/workspace/sidebar/reference_question.h"
#include "ui_testing/component_test.h"

namespace quorbin::application::sidebar {
namespace {

using namespace std::chrono_literals;

class ReferenceQuestion : public test::ComponentTest {
protected:
    ReferenceQuestion() {
        // The root is empty, so texts() holds nothing but what the question draws.
        show_in_root([](Context&) { return div().size_full(); });
    }

    void ask(const std::vector<Found>& found) {
        update([&](Context& context) { ask_reference_update(found, context, note("update")); });
        advance(300ms);
    }
};

Found edits_in(std::string path, size_t count) {
    Found found{std::move(path), "", {}, std::nullopt};
    for (size_t line = 1; line <= count; ++line)
        found.edits.push_back({"ch/a", "chapters/a", line, {}});
    return found;
}

TEST_F(ReferenceQuestion, ListsTwelveEditsAndCountsTheRest) {
    // The 10 edits of main.tex and the first 2 of b.tex fill the twelve lines, which leaves
    // b.tex:3 as the "1 more". The title still counts all 13.
    ask({edits_in("main.tex", 10), edits_in("b.tex", 3)});
    EXPECT_TRUE(shows("Update 13 references in 2 files?"));
    EXPECT_TRUE(shows("main.tex:10  ch/a \u2192 chapters/a"));
    EXPECT_TRUE(shows("b.tex:2  ch/a \u2192 chapters/a"));
    EXPECT_FALSE(shows("b.tex:3  ch/a \u2192 chapters/a"));
    EXPECT_TRUE(shows("and 1 more"));
    EXPECT_TRUE(shows("Don't update"));
    click(find_text("Update")->center());
    advance(300ms);
    EXPECT_EQ(log, (std::vector<std::string>{"update"}));
    EXPECT_FALSE(shows("and 1 more"));
}

TEST_F(ReferenceQuestion, AsksNothingWithoutEdits) {
    ask({});
    EXPECT_TRUE(texts().empty());
    ask({edits_in("main.tex", 1)});
    EXPECT_TRUE(shows("Update 1 reference in 1 file?"));
    click(find_text("Don't update")->center());
    advance(300ms);
    // The log covers both calls: neither the empty list nor the refusal ran the update.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(texts().empty());
}

}  // namespace
}  // namespace quorbin::application::sidebar
