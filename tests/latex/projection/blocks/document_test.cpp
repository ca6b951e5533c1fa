/*
 * Syncs a projection with a complete document and compares the kinds of blocks its chunks are
 * shown as. Each chunk's view is reduced to the name of its first block, so the expected structure
 * reads as a list of words. The second test also looks inside a theorem, where a verbatim
 * environment must come out as a block of its own.
 */
#include "latex/projection/projection.h"

#include <gtest/gtest.h>

// A whole document through the projection with the real view builder.

namespace quorbin::latex::projection {
namespace {

std::string kind_of(const Block& block) {
    // The names are picked by the variant's index, so their order must match the order of the
    // block alternatives. A new alternative needs a name at the same place, or the names after it
    // shift.
    static constexpr std::string_view names[] = {"Callout", "Heading", "Paragraph",  "Caption", "List",
                                                 "Quote",   "Float",   "Subfloat",   "Table",   "Picture",
                                                 "Title",   "Source",  "Unsupported"};
    return std::string(names[block.value.index()]);
}

std::string kind_of(const ChunkView& view) {
    // The at call throws on a view without blocks, so such a view can't pass for some kind.
    return kind_of(view.blocks.at(0));
}

TEST(Document, EachChunkShowsAsItsStructure) {
    std::string document = "\\documentclass{article}\n\\newtheorem{conj}{Conjecture}\n\\begin{document}\n"
                           "\\section{Intro}\nSome \\textbf{bold} words.\n\n"
                           "\\begin{itemize}\n\\item one\n\\end{itemize}\n\n"
                           "\\begin{conj}\nAll is well.\n\\end{conj}\n\n"
                           "\\begin{tabular}{ll}\na & b\n\\end{tabular}\n\n"
                           "\\end{document}\n";
    Projection projection;
    projection.sync(
        1, [&] { return document; }, latex::projection::At{document.size()},
        latex::projection::At{document.size()}, false);
    std::vector<std::string> kinds;
    for (std::size_t i = 0; i < projection.chunks().size(); ++i) {
        kinds.push_back(kind_of(*projection.view(i)));
    }
    // The chunks at both ends, the preamble and the closing "\end{document}", show as "Picture".
    // The one "\newtheorem" in the preamble is what makes the conj environment a callout.
    EXPECT_EQ(kinds, (std::vector<std::string>{"Picture", "Heading", "Paragraph", "List", "Callout", "Table",
                                               "Picture"}));
    // View 4 is the conj environment, counting the preamble as 0. Its title is the printed name
    // from "\newtheorem", not the environment's own.
    const auto conjecture = projection.view(4);
    EXPECT_EQ(std::get<block::Callout>(conjecture->blocks[0].value).title, "Conjecture");
}

// Only the verbatim body shows as its source: a brace it leaves open, or a dollar or percent sign in it, is
// code and closes nothing of the theorem about it, in every verbatim environment that TeX passes over.
TEST(Document, AVerbatimBodyInATheoremShowsAloneAsSource) {
    // Each body would mislead a parser that read it as LaTeX: an unclosed brace or bracket, a lone
    // dollar, a percent sign that would hide the rest of its line, a stray "\begin{itemize}", or
    // an "\end{theorem}" that would close the theorem too early.
    const std::string_view bodies[] = {
        "\\begin{Verbatim}\nint main() {\n\\end{Verbatim}\n",
        "\\begin{Verbatim}[frame=single]\nif (a[i] > $x) { % open\n\\end{Verbatim}\n",
        "\\begin{BVerbatim}\n} \\begin{itemize} [\n\\end{BVerbatim}\n",
        "\\begin{verbatim*}\n{ \\end{theorem}\n\\end{verbatim*}\n",
        "\\begin{verbatim}\n{ \\end{theorem}\n\\end{verbatim}\n",
    };
    for (const std::string_view body : bodies) {
        SCOPED_TRACE(body);
        const std::string document =
            "\\documentclass{article}\n\\usepackage{fancyvrb}\n\\newtheorem{theorem}{Theorem}\n"
            "\\begin{document}\nWords before.\n\n\\begin{theorem}\nThe code below.\n" +
            std::string(body) + "Words after the code.\n\\end{theorem}\n\nWords after.\n\\end{document}\n";
        Projection projection;
        projection.sync(1, [&] { return document; }, At{0}, At{0}, false);
        // The preamble's chunk aside.
        std::vector<std::string> kinds;
        for (std::size_t i = 1; i < projection.chunks().size(); ++i)
            kinds.push_back(kind_of(*projection.view(i)));
        // If a body leaked out, the theorem would swallow "Words after." or end before its own
        // last line, and this list would change.
        ASSERT_EQ(kinds, (std::vector<std::string>{"Paragraph", "Callout", "Paragraph", "Picture"}));
        // Chunk 2 is the theorem, after the preamble and "Words before."
        const auto& theorem = std::get<block::Callout>(projection.view(2)->blocks[0].value);
        std::vector<std::string> inside;
        for (const Block& block : theorem.body)
            inside.push_back(kind_of(block));
        // The sentences on both sides stay ordinary paragraphs, so just the verbatim block falls
        // back to its source.
        EXPECT_EQ(inside, (std::vector<std::string>{"Paragraph", "Source", "Paragraph"}));
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
