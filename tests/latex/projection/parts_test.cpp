#include "../book_shape.h"
#include "latex/projection/parts.h"
#include "support/rope.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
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

// What the chunks of a text whose chunks cross leave open is told by counts and lists that the edits mend:
// displays and definitions that seek their close over the lines after them, and verbatim bodies never
// ended. Edits that open and close those, in the preamble and the body, at the first and the last byte of a
// chunk, with line ends of both kinds, and a long paste taken back, leave the same chunks and cuts, flat or
// kept as a rope, as a text chunked afresh.
TEST(TextParts, WhatAnEditLeavesOpenInATextWhoseChunksCrossIsChunkedAsAfresh) {
    constexpr std::string_view pieces[] = {
        "x",
        "\n",
        "\r\n",
        "\n\n",
        "\r\n\r\n",
        "}",
        "{",
        "$",
        "$$",
        "$$\n",
        "\\(",
        "\\)",
        "\\[",
        "\\[\n",
        "\\]\n",
        "%",
        "\\verb|",
        "|",
        "\\verb+{+ ",
        "\\newcommand{\\op}{",
        "\\def\\df{",
        "\\begin{verbatim}\n",
        "\\end{verbatim}\n",
        "\\begin{proof}\n",
        "\\end{proof}\n",
        "\\begin{align}\n",
        "\\end{align}\n",
        "\\section{Open",
        "\\item ",
    };
    for (const bool rich : {false, true}) {
        std::string text = rich ? testing::rich_book_shape(36) : testing::book_shape(50);
        ASSERT_GT(text.size(), 24 * 1024) << "long enough to be cut";
        const std::size_t begun = text.find("\n\n", text.size() / 3) + 2;
        text.insert(begun, "\\begin{proof}\nBy the lemma above.\n\n");
        Rope rope(text);
        TextParts flat;
        TextParts roped;
        const std::string kind = rich ? "rich" : "plain";
        const auto expect_afresh = [&](const std::string& what) {
            const auto shared = std::make_shared<const std::string>(text);
            const Cuts by_rope = told(roped.cut(rope));
            const Cuts by_flat = told(flat.cut(shared));
            TextParts fresh;
            ASSERT_EQ(by_flat, told(fresh.cut(shared))) << what;
            ASSERT_EQ(flat.chunked().spans, fresh.chunked().spans) << what;
            ASSERT_EQ(flat.chunked().crossing, fresh.chunked().crossing) << what;
            ASSERT_EQ(by_rope, by_flat) << what;
            ASSERT_EQ(roped.chunked().spans, fresh.chunked().spans) << what;
            ASSERT_EQ(roped.chunked().crossing, fresh.chunked().crossing) << what;
        };
        const auto replace = [&](std::size_t at, std::size_t removed, std::string_view inserted) {
            text.replace(at, removed, inserted);
            rope.replace(Range::sized(at, removed), inserted);
        };
        const auto whole = [](std::size_t at, std::string_view in) {
            return at >= in.size() || (in[at] & 0xC0) != 0x80;
        };
        ASSERT_NO_FATAL_FAILURE(expect_afresh(kind + " book as opened"));
        std::mt19937 random(rich ? 5454 : 4545);
        int crossing = 0;
        int open = 0;
        int unended = 0;
        for (int step = 0; step < 300; ++step) {
            const std::string what = fmt::format("{} book, step {}", kind, step);
            const std::vector<ChunkSpan>& spans = flat.chunked().spans;
            const int form = int(random() % 10);
            if (form < 5) {
                // At a chunk's first or last byte, or just past its end.
                const ChunkSpan& span = spans[random() % spans.size()];
                const std::size_t at =
                    std::min(text.size(), std::array{span.start.value(), span.end.value() - 1,
                                                     span.end.value()}[random() % 3]);
                const std::size_t removed =
                    random() % 4 == 0 ? std::min<std::size_t>(1, text.size() - at) : 0;
                if (whole(at, text) && whole(at + removed, text))
                    replace(at, removed,
                            removed > 0 && random() % 2 ? "" : pieces[random() % std::size(pieces)]);
            } else if (form < 7) {
                const auto [at, removed, inserted] = testing::random_edit(random, text, pieces, 12);
                if (whole(at, text) && whole(at + removed, text))
                    replace(at, removed, inserted);
            } else if (form < 8) {
                // In the preamble.
                const std::size_t at =
                    random() % (std::min(text.find("\\begin{document}"), std::size_t{600}) + 1);
                replace(at, 0, pieces[random() % std::size(pieces)]);
            } else if (form < 9) {
                // A verbatim body begun in the last chapter, which no end after it closes, or one such taken
                // away.
                const std::size_t open_at = text.rfind("\\begin{verbatim}\n");
                if (open_at != std::string::npos && open_at > text.rfind("\\end{verbatim}") && random() % 2) {
                    replace(open_at, std::string_view("\\begin{verbatim}\n").size(), "");
                } else {
                    const std::size_t at = text.find('\n', text.size() - 1 - random() % (text.size() / 20));
                    if (at != std::string::npos)
                        replace(at + 1, 0, "\\begin{verbatim}\n");
                }
            } else {
                // A long paste of what lies elsewhere, checked, then taken back as an undo takes it.
                std::size_t from = random() % (text.size() - 8000);
                std::size_t at = text.find('\n', random() % text.size());
                at = at == std::string::npos ? text.size() : at + 1;
                while (!whole(from, text))
                    ++from;
                std::size_t size = 2000 + random() % 6000;
                while (!whole(from + size, text))
                    ++size;
                const std::string pasted = text.substr(from, size);
                replace(at, 0, pasted);
                ASSERT_NO_FATAL_FAILURE(expect_afresh(what + ", pasted"));
                if (random() % 3 != 0)
                    replace(at, pasted.size(), "");
            }
            ASSERT_NO_FATAL_FAILURE(expect_afresh(what));
            const Chunked afresh = Chunked::of(text);
            crossing += afresh.crossing;
            open += afresh.crossing && std::ranges::any_of(afresh.spans, &ChunkSpan::leaves_open);
            unended += !afresh.unended.empty();
        }
        EXPECT_GT(crossing, 100) << kind;
        EXPECT_GT(open, 20) << kind << ": too few texts left a display or a definition open while crossing";
        EXPECT_GT(unended, 20) << kind << ": too few texts left a verbatim body unended";
    }
}

// Displays and definitions left open above an edit, and verbatim bodies never ended, each with an edit that
// closes or reopens them, below a proof left open: the chunks found about the edit are those found afresh.
TEST(TextParts, AnEditThatClosesWhatIsLeftOpenAboveItIsChunkedAsAfresh) {
    struct Case {
        std::string_view name;
        /// Put before the document's end, with `@` where the edit goes.
        std::string_view text;
        std::string_view typed;
    };
    constexpr Case cases[] = {
        {"a display closed below an environment",
         "\\[ a + b\n\\begin{remark}\nR.\n\\end{remark}\nThen @ c.\n\nAfter.\n", "\\]"},
        {"a display of dollars closed below a heading", "$$ a + b\n\\section{S}\nThen @ c.\n\nAfter.\n",
         "$$"},
        {"a display left open by taking its close away",
         "\\[ a + b\n\\begin{remark}\nR.\n\\end{remark}\nThen @\\] c.\n\nAfter.\n", ""},
        {"a definition closed below an environment",
         "\\def\\x{ a\n\\begin{remark}\nR.\n\\end{remark}\nThen @ c.\n\nAfter.\n", "}"},
        {"a command's body closed below a heading",
         "\\newcommand{\\y}{ a\n\\section{S}\nThen @ c.\n\nAfter.\n", "}"},
        {"a verbatim body ended", "Before.\n\n\\begin{verbatim}\nv\n\nw @\n", "\n\\end{verbatim}\n"},
        {"a verbatim body ended after the document's end",
         "Before.\n\n\\begin{verbatim}\nv\n\\end{document}\n@\n", "\\end{verbatim}\n"},
        {"a verbatim body ended with CR LF", "Before.\r\n\r\n\\begin{verbatim}\r\nv\r\n\r\nw @\r\n",
         "\r\n\\end{verbatim}\r\n"},
        {"an inline formula left open",
         "Then \\( a\n\\begin{remark}\nR.\n\\end{remark}\nand @ c.\n\nAfter.\n", "\\)"},
        {"a verb left open", "Then \\verb|a\n\\begin{remark}\nR.\n\\end{remark}\nand @ c.\n\nAfter.\n", "|"},
    };
    for (const Case& each : cases) {
        std::string text = testing::book_shape(40);
        const std::size_t begun = text.find("\n\n", text.size() / 2) + 2;
        text.insert(begun, "\\begin{proof}\nBy the lemma above.\n\n");
        const std::size_t end = text.rfind("\\end{document}");
        text.insert(end, each.text);
        const std::size_t at = text.find('@', end);
        text.erase(at, 1);
        Rope rope(text);
        TextParts flat;
        TextParts roped;
        flat.cut(std::make_shared<const std::string>(text));
        roped.cut(rope);
        for (const bool undone : {false, true}) {
            if (undone) {
                text.erase(at, each.typed.size());
                rope.replace(Range::sized(at, each.typed.size()), "");
            } else {
                text.insert(at, each.typed);
                rope.replace(Range::at(at), each.typed);
            }
            const auto shared = std::make_shared<const std::string>(text);
            const std::string what = fmt::format("{}{}", each.name, undone ? ", undone" : "");
            TextParts fresh;
            const Cuts cuts = told(fresh.cut(shared));
            ASSERT_EQ(told(flat.cut(shared)), cuts) << what;
            ASSERT_EQ(flat.chunked().spans, fresh.chunked().spans) << what;
            ASSERT_EQ(told(roped.cut(rope)), cuts) << what;
            ASSERT_EQ(roped.chunked().spans, fresh.chunked().spans) << what;
        }
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
