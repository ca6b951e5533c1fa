#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::latex {
namespace {

Index index_of(std::initializer_list<std::pair<std::string, std::string_view>> contents,
               std::string_view folder = "") {
    const test::TemporaryFolder root;
    std::vector<std::string> files = {"gone.bib"};
    for (const auto& [path, text] : contents)
        root.write(files.emplace_back(path), text);
    return build_index(root.path(), files, folder);
}

TEST(Sites, LocateNamesUnderTheirHeadings) {
    const FileSites sites = extract_sites(
        " é\\label{ a } é\\bibitem[x]{k}\r\n% \\label{no}\n\\label{ }\\label{b}\\section{Intro}", "f.tex");
    ASSERT_EQ(sites.labels.size(), 2u);
    const auto& [name, first] = sites.labels[0];
    EXPECT_EQ(name, "a");
    EXPECT_EQ(first.site, (Site{"f.tex", 0, 10}));
    EXPECT_EQ(first.text, "é\\label{ a } é\\bibitem[x]{k}");
    EXPECT_EQ(first.heading, std::nullopt);
    EXPECT_EQ(sites.labels[1].second.site, (Site{"f.tex", 2, 16}));
    EXPECT_EQ(sites.labels[1].second.heading, "Intro");
    EXPECT_EQ(sites.bibitems.at(0).second, (Site{"f.tex", 0, 27}));
}

TEST(Sites, TakeTheCaptionOfTheInnermostFloat) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\label{a}\\begin{figure*}\\label{b}\\caption*[S] {A  long\n {one}}\\end{figure*}\\label{c}",
         "-|figure: A long {one}|-"},
        {R"(\begin{figure}\caption{Out}\label{a}\begin{subfigure}\label{b}\end{subfigure}
            \begin{subfigure}\caption{In}\label{c}\end{subfigure}\label{d}\end{figure})",
         "figure: Out|-|subfigure: In|figure: Out"},
        {R"(\begin{table}\captionsetup{x}\caption{T}\label{a}\end{table})", "table: T"},
        {R"(\begin{table}\caption{T}\label{a})", "-"},
    };
    for (const auto& [text, expected] : cases) {
        const auto show = [](const auto& label) {
            const auto& caption = label.second.caption;
            return caption ? caption->environment + ": " + caption->text : "-";
        };
        EXPECT_EQ(join(extract_sites(text, "").labels, "|", show), expected);
    }
}

TEST(Index, CollectsLabelsEntriesAndWrittenNames) {
    const Index index = index_of({{"thesis/ch/a.tex", R"(\label{x}\bibitem{item})"},
                                  {"outside.tex", R"(\label{x})"},
                                  {"one.bib", "@a{k, title={First}}\n@a{item, title={Late}}"},
                                  {"two.BIB", "@a{k, title={Second}}\n@a{l}"},
                                  {"thesis/fig.png", ""},
                                  {"logo.png", ""}},
                                 "thesis");
    EXPECT_EQ(join(index.inputs, " "), "ch/a");
    EXPECT_EQ(join(index.graphics, " "), "fig.png");
    EXPECT_EQ(index.files.size(), 7u);
    EXPECT_EQ(join(index.labels.at("x"), " ", [](const LabelSite& label) { return label.site.file; }),
              "thesis/ch/a.tex outside.tex");
    EXPECT_EQ(index.entries.size(), 3u);
    EXPECT_EQ(index.entries.at("k").title, "First");
    EXPECT_EQ(index.entries.at("item").site.file, "thesis/ch/a.tex");
}

TEST(Index, RedefinesLabels) {
    Index index = index_of({{"a.tex", R"(\label{both}\label{old})"}, {"b.tex", R"(\label{both})"}});
    EXPECT_TRUE(index.redefine("a.tex", R"(\label{both})"));
    EXPECT_FALSE(index.labels.contains("old"));
    ASSERT_EQ(index.labels.at("both").size(), 2u);
    EXPECT_EQ(index.labels.at("both").back().site.file, "a.tex");
}

TEST(Index, RedefinesEntriesOnlyWhereNoOtherFileCouldOwnTheirKeys) {
    // b.tex loses "k" to r.bib, which comes first.
    const auto made = [] {
        return index_of({{"a.tex", R"(\bibitem{a}\bibitem{b})"},
                         {"r.bib", "@a{k, title={T}}"},
                         {"b.tex", R"(\label{l}\bibitem{k}\bibitem{own})"}});
    };
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"a.tex", R"(\bibitem{a})"},                          // drops "b"
        {"a.tex", R"(\bibitem{a}\bibitem{b}\bibitem{own})"},  // takes up b.tex's key
        {"a.tex", R"(\bibitem{a}\bibitem{b}\bibitem{k})"},    // and r.bib's
        {"b.tex", R"(\bibitem{own}\bibitem{k})"},             // keeps a key whose first file it cannot tell
    };
    for (const auto& [path, text] : refused) {
        Index index = made();
        EXPECT_FALSE(index.redefine(path, text)) << text;
        EXPECT_EQ(index.entries.size(), 4u);
        EXPECT_EQ(index.entries.at("b").site.file, "a.tex");
    }

    Index index = made();
    ASSERT_TRUE(index.redefine("a.tex", "\n\\bibitem{b}\\label{m}\n\\bibitem{new}\\bibitem{a}\\bibitem{b}"));
    EXPECT_EQ(index.entries.at("b").site, (Site{"a.tex", 1, 9}));
    EXPECT_EQ(index.entries.at("a").site.line, 2u);
    EXPECT_EQ(index.entries.at("new").site.file, "a.tex");
    EXPECT_EQ(index.entries.at("k").title, "T");
    EXPECT_TRUE(index.labels.contains("m"));
    EXPECT_TRUE(index.redefine("b.tex", R"(\bibitem{own})"));
    EXPECT_FALSE(index.labels.contains("l"));
    EXPECT_EQ(index.entries.at("k").title, "T");
    EXPECT_EQ(index.entries.size(), 5u);
}

TEST(Index, TellsWhetherAFileDefinesWhatItsTextDoes) {
    const std::string saved = "\\section{One}\n\\label{a} x\n\\label{a}\n\\bibitem{k}\\bibitem{k}\n";
    const Index index = index_of({{"a.tex", saved}, {"b.tex", R"(\label{a}\bibitem{theirs})"}});
    const std::pair<std::string, bool> cases[] = {
        {saved, true},
        {saved + "Words typed where no label stands.\n", true},
        // Only the first of a key's definitions counts.
        {"\\section{One}\n\\label{a} x\n\\label{a}\n\\bibitem{k}\n", true},
        {"\n" + saved, false},
        {"\\section{One}\n\\label{a} xy\n\\label{a}\n\\bibitem{k}\\bibitem{k}\n", false},
        {"\\section{Two}\n\\label{a} x\n\\label{a}\n\\bibitem{k}\\bibitem{k}\n", false},
        {"\\section{One}\n\\label{a} x\n\n\\bibitem{k}\\bibitem{k}\n", false},
        {saved + "\\label{b}", false},
        {saved + "\\bibitem{theirs}", false},
        {"\\section{One}\n\\label{a} x\n\\label{a}\n", false},
    };
    for (const auto& [text, defined] : cases)
        EXPECT_EQ(index.defines("a.tex", extract_sites(text, "a.tex")), defined) << text;
    EXPECT_TRUE(index.defines("b.tex", extract_sites(R"(\label{a}\bibitem{theirs})", "b.tex")));
    EXPECT_FALSE(index.defines("b.tex", extract_sites(saved, "b.tex")));
}

TEST(Overlay, PutsTheOpenTextInPlaceOfItsFile) {
    const Index index = index_of({{"a.tex", R"(\label{both}\label{old}\bibitem{kept}\bibitem{dropped})"},
                                  {"b.tex", R"(\label{both})"},
                                  {"r.bib", "@a{k, title={T}}"}});
    const std::string_view text = R"(\label{new}\bibitem{kept}\bibitem{k})";
    const Overlay overlay = index.overlay_names("a.tex", text, scan(text));
    EXPECT_EQ(join(overlay.label_names(), " "), "both new");
    EXPECT_EQ(join(overlay.cite_keys(), " "), "k kept");
    EXPECT_EQ(join(overlay.open_file_keys(), " "), "kept k");
    EXPECT_EQ(overlay.entry("k")->title, "T");
    EXPECT_EQ(overlay.entry("kept"), BibEntry());
    EXPECT_FALSE(overlay.entry("dropped"));
}

}  // namespace
}  // namespace quorbin::latex
