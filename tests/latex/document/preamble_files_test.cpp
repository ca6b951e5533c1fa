#include "latex/document/preamble_files.h"
#include "support/strings.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

namespace quorbin::latex {
namespace {

using Contents = std::map<std::string, std::string, std::less<>>;

/// Knows the files of `contents`, and of no other path but those in `unknown` that there is none.
PreambleReader reader_of(const Contents& contents, std::vector<std::string>* asked = nullptr,
                         std::string_view unknown = {}) {
    return [&contents, asked,
            unknown](std::string_view path) -> std::optional<std::shared_ptr<const PreambleFile>> {
        if (asked)
            asked->emplace_back(path);
        if (!unknown.empty() && path.starts_with(unknown))
            return std::nullopt;
        const auto found = contents.find(path);
        return found == contents.end() ? nullptr : PreambleFile::of(found->second);
    };
}

GatheredPreamble gathered(std::string_view head, const Contents& contents,
                          std::string_view main = "main.tex") {
    return gather_preamble(main, *PreambleFile::of(std::string(head)), reader_of(contents));
}

TEST(GatherPreamble, PutsTheFilesThatThePreambleReadsInPlaceOfTheirCommands) {
    const Contents book{
        {"macros.tex", "\\newcommand{\\UU}{\\mathcal{U}}\n\\input{more/thm}\n"},
        {"more/thm.tex", "\\newtheorem{thm}{Theorem}"},
        {"notation.sty", "\\RequirePackage{amssymb}\n\\newcommand\\@R{\\mathbb{R}}\n"},
        {"late.tex", "\\def\\late{x}\n"},
    };
    const std::pair<std::string_view, std::string_view> cases[] = {
        // Followed depth first, each file from the main document's folder, on lines of its own.
        {"\\documentclass{book}\n\\input{macros}\n\\newcommand{\\after}{a}\n",
         "\\documentclass{book}\n\\newcommand{\\UU}{\\mathcal{U}}\n\\newtheorem{thm}{Theorem}\n\n\n"
         "\\newcommand{\\after}{a}\n"},
        {"\\include{late.tex}x", "\\def\\late{x}\nx"},
        // A package of the project is read with `@` as a letter; those of the installation stay loaded.
        {"\\usepackage[utf8]{inputenc, notation ,amsmath} % why\n",
         "\\usepackage[utf8]{inputenc,amsmath}\n\\makeatletter\n\\RequirePackage{amssymb}\n"
         "\\newcommand\\@R{\\mathbb{R}}\n\\makeatother\n % why\n"},
        {"\\usepackage{notation}",
         "\\makeatletter\n\\RequirePackage{amssymb}\n\\newcommand\\@R{\\mathbb{R}}\n"
         "\\makeatother\n"},
        // What TeX would not read, or what is not the project's, stays as it was written.
        {"% "
         "\\input{macros}\n\\input{gone}\\input{../macros}\\input{/etc/"
         "passwd}\\newcommand{\\x}{\\input{late}}",
         "% "
         "\\input{macros}\n\\input{gone}\\input{../macros}\\input{/etc/"
         "passwd}\\newcommand{\\x}{\\input{late}}"},
    };
    for (const auto& [head, expected] : cases) {
        const auto result = gathered(head, book);
        EXPECT_EQ(result.text, expected) << head;
        EXPECT_TRUE(result.complete && result.unknown.empty()) << head;
    }
}

TEST(GatherPreamble, FollowsFromTheMainDocumentsFolderAndNamesEveryFileItLookedAt) {
    const Contents files{
        {"thesis/macros.tex", "\\input{sub/a}"}, {"thesis/sub/a.tex", "A"}, {"macros.tex", "no"}};
    const auto result =
        gathered("\\input{macros}\\input{missing}\\usepackage{amsmath}", files, "thesis/main.tex");
    EXPECT_EQ(result.text, "A\n\\input{missing}\\usepackage{amsmath}");
    // Missing files count: one made there later changes the preamble.
    EXPECT_EQ(join(result.files, " "),
              "thesis/amsmath.sty thesis/macros.tex thesis/missing thesis/missing.tex thesis/sub/a.tex");
}

TEST(GatherPreamble, StopsAtCyclesDepthAndSize) {
    // Files that include each other are read once along each path.
    EXPECT_EQ(gathered("\\input{a}", {{"a.tex", "a\\input{b}"}, {"b.tex", "b\\input{a}"}}).text, "a\nb\n");
    Contents deep;
    for (int i = 0; i < 40; ++i)
        deep[fmt::format("f{}.tex", i)] = fmt::format("{}\\input{{f{}}}", i, i + 1);
    const auto nested = gathered("\\input{f0}", deep);
    EXPECT_FALSE(nested.complete);
    EXPECT_LT(nested.text.size(), 200u);
    const std::string huge(3 << 20, 'x');
    const auto big =
        gathered("\\input{a}\\input{b}\\input{c}", {{"a.tex", huge}, {"b.tex", huge}, {"c.tex", "c"}});
    EXPECT_FALSE(big.complete);
    EXPECT_EQ(big.text, huge + "\nc\n");
}

TEST(GatherPreamble, NamesWhatTheReaderDidNotKnowYet) {
    const Contents files{{"macros.tex", "\\input{chapters/notation}"}, {"chapters/notation.tex", "N"}};
    std::vector<std::string> asked;
    const auto result = gather_preamble("main.tex", *PreambleFile::of("\\input{macros}"),
                                        reader_of(files, &asked, "chapters/"));
    EXPECT_EQ(join(result.unknown, " "), "chapters/notation.tex chapters/notation");
    EXPECT_EQ(result.text, "\\input{chapters/notation}\n");
    EXPECT_EQ(gathered("\\input{macros}", files).text, "N\n");
}

}  // namespace
}  // namespace quorbin::latex
