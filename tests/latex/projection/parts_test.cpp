#include "../book_shape.h"
#include "latex/projection/parts.h"
#include "support/rope.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::projection {
namespace {

struct Cuts {
    std::vector<std::size_t> ends;
    std::vector<std::string> frames;

    bool operator==(const Cuts&) const = default;
};

Cuts told(const std::vector<Cut>& cuts) {
    Cuts out;
    for (const Cut& cut : cuts) {
        out.ends.push_back(cut.end);
        out.frames.push_back(std::string(cut.before) + "|" + std::string(cut.after));
    }
    return out;
}

// A book kept as a rope is cut as its flat text is, through chains of edits, several of them between two
// cuts as between two pauses in typing; that the chunks found again about each edit are the same tells that
// the rope's are found about the edit, not afresh over the whole.
TEST(TextParts, ARopeIsCutAsItsFlatTextIsThroughEdits) {
    constexpr std::string_view pieces[] = {
        "x",
        "\n",
        "\n\n",
        "}",
        "{",
        "$",
        "$$",
        "\\[",
        "\\]\n",
        "\\footnote{",
        "\\par\n",
        "%",
        "\\end{proof}\n",
        "\\begin{proof}\n",
        "\\section{New}\n",
        "\\chapter{New}\n",
        "\\item[(c)] ",
        "é",
    };
    // A book, and one with a real book's habits and no blank line at all, where the chunks about a key reach
    // only to the headings, environments and displays about it.
    const auto book_of = [](bool plain) {
        if (plain)
            return testing::book_shape(160);
        std::string text = testing::rich_book_shape(40);
        for (std::size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at))
            text.erase(at, 1);
        return text;
    };
    for (const bool rich : {false, true}) {
        std::string text = book_of(rich);
        Rope rope(text);
        TextParts flat;
        TextParts roped;
        ASSERT_FALSE(flat.cut(std::make_shared<const std::string>(text)).empty());
        ASSERT_FALSE(roped.cut(rope).empty());
        std::mt19937 random(rich ? 53 : 35);
        int cut_whole = 0;
        for (int step = 0; step < 200 && !HasFailure(); ++step) {
            for (int edit = 0, edits = int(random() % 3); edit <= edits; ++edit) {
                const auto [at, removed, inserted] = testing::random_edit(random, text, pieces, 12);
                // Whole characters, as the editor edits.
                if (at < text.size() && (text[at] & 0xC0) == 0x80)
                    continue;
                if (at + removed < text.size() && (text[at + removed] & 0xC0) == 0x80)
                    continue;
                text.replace(at, removed, inserted);
                rope.replace(Range::sized(at, removed), inserted);
            }
            const std::string what = fmt::format("{} book, step {}", rich ? "plain" : "rich", step);
            const Cuts expected = told(flat.cut(std::make_shared<const std::string>(text)));
            ASSERT_EQ(told(roped.cut(rope)), expected) << what;
            cut_whole += expected.ends.empty();
            EXPECT_EQ(roped.same_ends(), flat.same_ends()) << what;
            EXPECT_EQ(roped.previous_size(), flat.previous_size()) << what;
            EXPECT_EQ(roped.chunked().spans, flat.chunked().spans) << what;
            for (const Range range : {Range{0, text.size()}, Range{text.size() / 3, text.size() / 2}})
                EXPECT_EQ(roped.touched_within(range), flat.touched_within(range)) << what;
            // Mended now and then, as a writer does, so that most cuts follow an edit of a book that can be
            // cut.
            if (step % 5 == 4 && expected.ends.empty()) {
                text = book_of(rich);
                rope = Rope(text);
            }
        }
        EXPECT_LT(cut_whole, 150) << "the edits left too few texts that can be cut";
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
