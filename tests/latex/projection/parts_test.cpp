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

// While an environment is begun and never ended, the text cannot be cut, but its chunks are still found again
// only about each edit: through edits that open, close and move environments, the chunks and the cuts are
// those of a text chunked afresh, and a key typed in such a text chunks no more than the lines about it.
TEST(TextParts, ATextWhoseChunksCrossIsChunkedAboutEachEditAsAfresh) {
    constexpr std::string_view pieces[] = {
        "x",
        "\n",
        "\n\n",
        "}",
        "{",
        "$",
        "\\[",
        "\\]\n",
        "%",
        "\\end{proof}\n",
        "\\end{proof}",
        "\\begin{proof}\n",
        "\\begin{remark}\n",
        "\\end{remark}\n",
        "\\section{New}\n",
        "\\item ",
        "\\begin{verbatim}\n",
        "\\end{verbatim}\n",
        "é",
    };
    for (const bool rich : {false, true}) {
        std::string book = rich ? testing::rich_book_shape(30) : testing::book_shape(120);
        // A proof begun in the middle of the book and never ended, as one is while it is being written.
        const std::size_t begun = book.find("\n\n", book.size() / 2) + 2;
        book.insert(begun, "\\begin{proof}\nBy the lemma above.\n\n");
        std::string text = book;
        Rope rope(text);
        TextParts parts;
        const auto expect_cut_afresh = [&](const std::string& what) {
            const Cuts cuts = told(parts.cut(rope));
            TextParts fresh;
            ASSERT_EQ(cuts, told(fresh.cut(rope))) << what;
            ASSERT_EQ(parts.chunked().spans, fresh.chunked().spans) << what;
            ASSERT_EQ(parts.chunked().crossing, fresh.chunked().crossing) << what;
        };
        ASSERT_NO_FATAL_FAILURE(expect_cut_afresh("as opened"));
        ASSERT_TRUE(parts.chunked().crossing);
        std::mt19937 random(rich ? 54 : 45);
        const std::string kind = rich ? "rich" : "plain";
        int crossing = 0;
        for (int step = 0; step < 300; ++step) {
            for (int edit = 0, edits = int(random() % 3); edit <= edits; ++edit) {
                const auto [at, removed, inserted] = testing::random_edit(random, text, pieces, 12);
                if (at < text.size() && (text[at] & 0xC0) == 0x80)
                    continue;
                if (at + removed < text.size() && (text[at + removed] & 0xC0) == 0x80)
                    continue;
                text.replace(at, removed, inserted);
                rope.replace(Range::sized(at, removed), inserted);
            }
            ASSERT_NO_FATAL_FAILURE(expect_cut_afresh(fmt::format("{} book, step {}", kind, step)));
            crossing += parts.chunked().crossing;
            // Now and then the proof is ended, or another begun, as a writer does.
            if (step % 7 == 6) {
                const std::size_t at = text.find("\n\n", random() % text.size());
                if (at != std::string::npos) {
                    const std::string_view line =
                        parts.chunked().crossing ? "\\end{proof}\n" : "\\begin{proof}\n";
                    text.insert(at + 1, line);
                    rope.replace(Range::at(at + 1), line);
                }
            }
        }
        EXPECT_GT(crossing, 100) << kind << ": the edits left too few texts whose chunks cross";

        // Letters typed and taken away in the lines of the book with its proof left open.
        text = book;
        rope = Rope(text);
        ASSERT_NO_FATAL_FAILURE(expect_cut_afresh(kind + " book, again"));
        for (int key = 0; key < 40; ++key) {
            std::size_t at = random() % text.size();
            while (at < text.size() && text[at] != ' ')
                ++at;
            const bool typed = key % 4 != 3;
            text.replace(at, typed ? 0 : 1, typed ? "x" : "");
            rope.replace(Range::sized(at, typed ? 0 : 1), typed ? "x" : "");
            const std::string what = fmt::format("{} book, key {} at {}", kind, key, at);
            ASSERT_NO_FATAL_FAILURE(expect_cut_afresh(what));
            ASSERT_TRUE(parts.chunked().crossing) << what;
            EXPECT_LT(parts.touched_within({0, text.size()}).size(), text.size() / 10) << what;
        }
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
