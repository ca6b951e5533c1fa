#include "app/workspace/language/open_scan.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "tamsi/base/input/buffer/input_buffer.h"

#include <gtest/gtest.h>

namespace quorbin::application::language {
namespace {

TEST(OpenScan, SharesTheScanOfOneVersionUntilItIsDropped) {
    OpenScan scans;
    const auto first = scans.of("a.tex", 7, Rope(R"(\section{A}\label{a})"));
    EXPECT_EQ(first->text, R"(\section{A}\label{a})");
    EXPECT_EQ(first->scan.tokens, latex::scan(first->text));
    // The same version of the same file is not read again.
    EXPECT_EQ(scans.of("a.tex", 7, Rope("unread")), first);

    const std::pair<std::string_view, std::uint64_t> others[] = {{"a.tex", 8}, {"b.tex", 7}};
    for (const auto& [path, generation] : others) {
        EXPECT_EQ(scans.of(path, generation, Rope(R"(\label{b})"))->text, R"(\label{b})");
        EXPECT_EQ(scans.of("a.tex", 7, Rope(R"(\label{a})"))->text, R"(\label{a})");
    }

    const auto kept = scans.of("a.tex", 7, Rope("kept"));
    scans.drop("a.tex", 8);
    EXPECT_EQ(scans.of("a.tex", 7, Rope("again")), kept);
    scans.drop("a.tex", 7);
    EXPECT_EQ(scans.of("a.tex", 7, Rope("again"))->text, "again");
    scans.drop();
    EXPECT_EQ(scans.of("a.tex", 7, Rope("edited"))->text, "edited");
}

TEST(OpenScan, ScansALaterVersionFromTheLastScanAndTheEditsSince) {
    namespace input = tamsi::base::input;
    input::InputBuffer editor;
    editor.reset({"\\section{A}\\label{a}\n\nSee \\ref{a}.\n\n\\begin{lemma}x\\label{b}\\end{lemma}\n"});
    OpenScan scans;
    EXPECT_FALSE(scans.base("a.tex", editor).scanned);
    const auto first = scans.of("a.tex", editor.text_generation(), editor.text());
    const auto first_names = first->names();
    EXPECT_EQ(first_names->labels().size(), 2U);
    // Two edits: one that opens a verbatim body reaching to the end, and a letter.
    const std::string text = editor.text().to_string();
    (void)editor.apply({{Range::at(text.find("See")), "\\begin{verbatim}"}});
    (void)editor.apply({{Range::at(text.find("\\label")), "x"}});
    const ScanBase base = scans.base("a.tex", editor);
    EXPECT_EQ(base.scanned, first);
    ASSERT_TRUE(base.edited);
    // One replacement covers both, in the text of the last scan.
    EXPECT_EQ(base.edited->range, (Range{text.find("\\label"), text.find("See")}));
    // The scan kept is dropped as edits outdate it; the last one made stays to start from.
    scans.drop();
    const auto second = scans.of("a.tex", editor.text_generation(), editor.text(), base);
    EXPECT_EQ(second->scan.tokens, latex::scan(editor.text().to_string()));
    // Its labels are found from those read of the last scan, here without the lemma's that the verbatim body
    // hides.
    EXPECT_EQ(second->earlier_sites, first->known_sites());
    EXPECT_TRUE(second->earlier_sites);
    EXPECT_EQ(
        std::vector<std::string_view>(second->names()->labels().begin(), second->names()->labels().end()),
        std::vector<std::string_view>{"a"});
    EXPECT_EQ(scans.base("a.tex", editor).scanned, second);
    EXPECT_FALSE(scans.base("b.tex", editor).scanned);
    // The labels of a version are read from those read of the one that it was scanned from.
    EXPECT_EQ(second->sites()->sites.labels.at(0).second.site.line, 0U);
    (void)editor.apply({{Range::at(0), "\\label{b}\n"}});
    const auto third =
        scans.of("a.tex", editor.text_generation(), editor.text(), scans.base("a.tex", editor));
    EXPECT_EQ(third->earlier_sites, second->known_sites());
    const auto labels = third->sites()->sites.labels;
    EXPECT_EQ(labels, latex::extract_sites(editor.text().to_string(), "a.tex").labels);
    EXPECT_EQ(labels.at(1).second.site.line, 1U);
    EXPECT_FALSE(third->earlier_sites);
}

TEST(OpenScan, HandsItsScanOverToTheWriteOfTheSameText) {
    OpenScan scans;
    const auto kept = scans.of("a.tex", 7, Rope(R"(\label{a})"));
    // A write of another file, or of the file as it read at another time, scans its own text.
    EXPECT_FALSE(scans.take("b.tex", R"(\label{a})"));
    EXPECT_FALSE(scans.take("a.tex", R"(\label{b})"));
    EXPECT_EQ(scans.take("a.tex", R"(\label{a})"), kept);
    // Taken, it is kept no longer.
    EXPECT_FALSE(scans.take("a.tex", R"(\label{a})"));
    EXPECT_EQ(scans.of("a.tex", 7, Rope("again"))->text, "again");
    // A write that does not take it frees it, but not another file's.
    scans.drop("b.tex");
    EXPECT_TRUE(scans.take("a.tex", "again"));
    scans.of("a.tex", 8, Rope("more"));
    scans.drop("a.tex");
    EXPECT_FALSE(scans.take("a.tex", "more"));
}

TEST(OpenScan, MakesTheOverlayOfOneIndexOnceForItsReaders) {
    OpenScan scans;
    const auto scanned = scans.of("a.tex", 7, Rope("\\label{typed}\n\\bibitem{mine} x\n"));
    auto index = std::make_shared<latex::Index>();
    ASSERT_TRUE(index->redefine("b.tex", "\\label{other}\\bibitem{theirs} y"));
    ASSERT_TRUE(index->redefine("a.tex", "\\label{saved}"));
    const std::shared_ptr<const latex::Index> first = index;
    const auto overlay = scanned->overlay(first);
    // The open file's names as it reads now stand in for those it was saved with.
    EXPECT_EQ(overlay->label_names(), (std::set<std::string_view>{"other", "typed"}));
    EXPECT_EQ(overlay->cite_keys(), (std::set<std::string_view>{"mine", "theirs"}));
    EXPECT_EQ(scanned->overlay(first), overlay);
    // Another index, as after a relabel, has an overlay of its own; the first one stays whole for whoever
    // still reads it.
    const auto second = std::make_shared<const latex::Index>();
    const auto other = scanned->overlay(second);
    EXPECT_NE(other, overlay);
    EXPECT_EQ(other->label_names(), (std::set<std::string_view>{"typed"}));
    index.reset();
    EXPECT_EQ(overlay->label_names(), (std::set<std::string_view>{"other", "typed"}));
}

}  // namespace
}  // namespace quorbin::application::language
