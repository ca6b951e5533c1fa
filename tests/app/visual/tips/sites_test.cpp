#include "../../../latex/book_shape.h"
#include "app/visual/tips/sites.h"
#include "latex/projection/projection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace quorbin::latex {
// A site that differs from the whole text's shows what differs.
void PrintTo(const LabelSite& label, std::ostream* out) {
    *out << label.site.location() << ":" << label.site.column << " [" << label.text << "] heading ["
         << label.heading.value_or("none") << "] caption ["
         << (label.caption ? label.caption->environment + ": " + label.caption->text : "none") << "] in ["
         << label.environment.value_or("none") << "]";
}
}  // namespace quorbin::latex

namespace quorbin::application::visual::tips {
namespace {

using latex::projection::At;
using latex::projection::Projection;
using latex::projection::SourceEdit;

/// Every label and `\bibitem` name of `text`, and one that none has, looked up in `sites` over `projection`,
/// against the sites of the whole text.
void expect_whole(ChunkSites& sites, const Projection& projection, std::string_view text,
                  const std::string& told) {
    const latex::FileSites whole = latex::extract_sites(text, "book.tex");
    std::set<std::string> labels{"none"};
    std::set<std::string> keys{"none"};
    for (const auto& [name, site] : whole.labels)
        labels.insert(name);
    for (const auto& [name, site] : whole.bibitems)
        keys.insert(name);
    for (const std::string& name : labels) {
        std::optional<latex::LabelSite> first;
        for (const auto& [defined, site] : whole.labels)
            if (defined == name && !first)
                first = site;
        EXPECT_EQ(sites.label(projection, "book.tex", name), first) << told << ": label " << name;
    }
    for (const std::string& key : keys) {
        std::optional<latex::Site> first;
        for (const auto& [defined, site] : whole.bibitems)
            if (defined == key && !first)
                first = site;
        EXPECT_EQ(sites.bibitem(projection, "book.tex", key), first) << told << ": bibitem " << key;
    }
}

TEST(ChunkSites, AreThoseOfTheWholeTextAndFollowEditsReadingOnlyTheChunksTheyMake) {
    // Labels under headings in earlier chunks, in figures with captions and in aligns, a section in a
    // verbatim listing, hidden text, CR LF chapters, a label before the first heading and `\bibitem`s.
    std::string text = latex::testing::book_shape(12);
    text.insert(text.find("\\tableofcontents"), "\\label{front}\n");
    text.insert(text.rfind("\\end{document}"),
                "\\begin{thebibliography}{9}\n\\bibitem{key1} One.\n\\bibitem{key2} Two.\n"
                "\\bibitem{key1} Again.\n\\end{thebibliography}\n");
    std::size_t alone = 0;
    for (const auto& edit : latex::testing::book_edits) {
        const auto edited = latex::testing::edited_by(text, edit);
        if (!edited)
            continue;
        const std::string told(edit.anchor);
        Projection projection;
        projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
        ASSERT_TRUE(projection.chunks_stand_alone());
        ChunkSites sites;
        expect_whole(sites, projection, text, told + " (before)");
        const std::size_t first_read = sites.chunks_read();
        EXPECT_GE(first_read, 1u);

        const auto& [range, after] = *edited;
        const std::string inserted(edit.inserted);
        projection.sync(
            2, [&] { return SourceEdit(At{range.start}, At{range.end}, inserted); }, At{0}, At{0}, false);
        ASSERT_EQ(projection.source(), after) << told;
        const std::size_t before_edit = sites.chunks_read();
        expect_whole(sites, projection, after, told);
        // Where the chunks stand alone, the edit's chunks are read again, once, and no other.
        if (projection.chunks_stand_alone()) {
            EXPECT_LE(sites.chunks_read() - before_edit, 8u) << told;
            ++alone;
        }
    }
    EXPECT_GT(alone, 20u);
}

TEST(ChunkSites, GiveTheWholeTitleOfAHeadingWrappedOverLines) {
    // A title or short title wrapped onto the next line is read whole in its heading's chunk; one that a
    // brace leaves open there, or a title on the line after the command, is cut in its chunk.
    const char* cases[] = {
        "\\section{A title the author\nwrapped}\nWords.\n\n\\begin{lemma}\\label{key}\nx\n\\end{lemma}\n",
        "\\section{A title that the author\r\nwrapped}\\label{key}\r\nWords.\r\n",
        "\\chapter{Wrapped\n  title}\n\n\\section{Short}\nWords.\n\n\\label{key}\n",
        "\\section{Broken \\label{key}\nthen}\nWords.\n",
        "\\section[A short title\nwrapped]{Long}\nWords.\n\n\\label{key}\n",
        "\\section\n{On the next line}\nWords.\n\n\\label{key}\n",
        "\\section[Short \\label{key}\nwrapped]{Long}\nWords.\n",
    };
    for (const char* body : cases) {
        std::string text = "\\documentclass{book}\n\\begin{document}\n\\section{Before}\nWords.\n\n";
        text += body;
        text += "\\end{document}\n";
        Projection projection;
        projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
        ASSERT_TRUE(projection.chunks_stand_alone()) << body;
        ChunkSites sites;
        expect_whole(sites, projection, text, body);
    }
}

}  // namespace
}  // namespace quorbin::application::visual::tips
