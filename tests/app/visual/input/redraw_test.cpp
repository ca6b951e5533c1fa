#include "app/visual/rows/rows.h"
#include "editor_fixture.h"
#include "latex/projection/offset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quorbin::application::visual {
namespace {

using latex::projection::At;
using latex::projection::leaf_key;

class VisualRedraw : public testing::EditorFixture {
protected:
    ~VisualRedraw() override { answer = true; }

    /// A proof of a few paragraphs with an align among them, as a book has them, and the caret after the
    /// first row's formula, once TeX has answered for every formula.
    void open_proof() {
        std::string proof = "\\begin{proof}\nBy the lemma, $a_0 = b$.\n";
        for (int i = 1; i <= 4; ++i)
            proof += "\nStep " + std::to_string(i) + ", where $x_" + std::to_string(i) + "$ is bounded.\n";
        proof += "\\begin{align}\n  u &= v + w \\\\\n  v &= w\n\\end{align}\n";
        proof += "\nSo the claim $u = 2w$ holds.\n\\end{proof}";
        open_paper(testing::article(proof));
        caret_at("v + w", 5);
        answered();
    }
    /// Waits until TeX has answered every formula asked for, and draws what it answered.
    void answered() {
        ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
        redraw();
    }
    /// From now on TeX answers, failing, only once `answer` is set.
    void hold_answers() {
        answer = false;
        editor->assets.update([&](Assets& assets) {
            assets.typesetter = [&](const Path&, std::string_view, std::span<const math::Equation>, float,
                                    std::stop_token) -> Result<std::vector<math::Typeset>> {
                while (!answer)
                    std::this_thread::yield();
                return fail("No TeX here");
            };
        });
    }
    latex::projection::ChunkId caret_chunk() const {
        return editor->projection.chunks()[editor->projection.chunk_at(At{selection().start})].id;
    }
    /// The blocks of the caret's row that were laid out and painted anew since the caret came into it.
    std::size_t drawn() const { return editor->row_cache->blocks_drawn(caret_chunk()).value_or(0); }
    /// The leaves of the caret's chunk that the last frame laid out.
    std::vector<std::uint32_t> placed_leaves() const {
        const auto id = caret_chunk();
        const auto view = editor->projection.view(*editor->projection.index_of(id));
        std::vector<std::uint32_t> placed;
        for (std::uint32_t leaf = 0; leaf < view->leaves.size(); ++leaf) {
            if (editor->geometry.find(leaf_key(id, leaf)))
                placed.push_back(leaf);
        }
        return placed;
    }

    std::atomic<bool> answer{true};
};

TEST_F(VisualRedraw, AKeyInAFormulaOfAProofDrawsAgainOnlyTheBlocksThatItChanged) {
    open_proof();
    ASSERT_TRUE(editor->row_cache->blocks_drawn(caret_chunk()));
    const auto before = placed_leaves();
    ASSERT_GT(before.size(), 5u);
    const std::size_t first = drawn();
    // Its four steps, the align and the closing paragraph; the lead runs in after the title.
    EXPECT_GE(first, 6u);

    // TeX answers the formula that the key makes only once the test lets it.
    hold_answers();
    type("x");
    EXPECT_NE(value().find("v + wx"), std::string::npos);
    // The align's block alone, with the preview under it, which is of the formula as it is now: the proof's
    // paragraphs are taken as they were, and still tell the editor where their text lies.
    EXPECT_EQ(drawn() - first, 1u);
    EXPECT_TRUE(shows("Typesetting preview\u2026"));
    EXPECT_EQ(placed_leaves(), before);
    // TeX's answer draws that block again, and nothing else.
    answer = true;
    answered();
    EXPECT_EQ(drawn() - first, 2u);
    EXPECT_TRUE(shows("No TeX here"));

    // A key in a paragraph draws that paragraph again.
    caret_at("Step 3", 5);
    redraw();
    const std::size_t moved = drawn();
    type("y");
    EXPECT_NE(value().find("Step y3"), std::string::npos);
    EXPECT_EQ(drawn() - moved, 1u);
    EXPECT_EQ(placed_leaves().size(), before.size());
}

TEST_F(VisualRedraw, AFormulaThatTeXAnswersWhileTheCaretIsInItsRowIsDrawnAsAnswered) {
    open_proof();
    caret_at("Step 3", 5);
    answered();
    ASSERT_FALSE(shows("Rendering\u2026"));

    // TeX is asked again for the align, and answers only once the test lets it, while the caret stays in a
    // paragraph of the proof, whose other blocks are taken as they were: the align's must show each answer.
    hold_answers();
    editor->assets.update([&](Assets& assets) {
        assets.blocked.reset();
        assets.drawn.clear();
        ++assets.generation;
    });
    redraw();
    EXPECT_TRUE(shows("Rendering\u2026"));
    answer = true;
    answered();
    EXPECT_FALSE(shows("Rendering\u2026"));
}

}  // namespace
}  // namespace quorbin::application::visual
