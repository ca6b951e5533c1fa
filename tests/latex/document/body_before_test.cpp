/*
 * Checks the text gathered from `\begin{document}` up to the command that reads a given file, with
 * files read on the way put in place of their commands. A map stands in for the disk, and `before`
 * turns a result without a value into `none`, which keeps it apart from an empty body.
 */
#include "latex/document/body_before.h"

#include <gtest/gtest.h>

#include <map>

namespace quorbin::latex {
namespace {

using Contents = std::map<std::string, std::string, std::less<>>;

std::string before(const Contents& contents, std::string_view target) {
    const FileReader reader = [&contents](std::string_view path) -> Result<std::string> {
        const auto found = contents.find(path);
        if (found == contents.end())
            return fail(Error::from_errno(ENOENT));
        return found->second;
    };
    return body_before("main.tex", target, reader).value_or("none");
}

TEST(BodyBefore, IsTheBodyUpToTheTargetWithTheFilesReadOnTheWay) {
    // Each file read adds a line break before and after its text, hence the runs of breaks below.
    // The command for the missing file stays in the text, while the one with which `parts/one.tex`
    // inputs itself disappears.
    const Contents book{
        {"main.tex", "\\documentclass{book}\n\\input{macros}\n\\begin{document}\n\\frontmatter\n"
                     "\\include{chapters/intro}\n\\input{parts/one}\n\\include{chapters/last}\n"
                     "\\end{document}\n"},
        {"macros.tex", "\\chapter{Not in the body}\n"},
        {"chapters/intro.tex", "\\chapter{Intro}\n% \\input{chapters/last}\n"},
        {"parts/one.tex", "\\part{One}\n\\input{chapters/two}\n\\input{parts/one}\n\\input{chapters/gone}\n"},
        {"chapters/two.tex", "\\chapter{Two}\n"},
        {"chapters/last.tex", "\\chapter{Last}\n"},
    };
    // Paths resolve from the main document's folder; a commented input, a file that inputs itself and a
    // missing one read nothing.
    EXPECT_EQ(before(book, "chapters/last.tex"),
              "\n\\frontmatter\n\n\\chapter{Intro}\n% \\input{chapters/last}\n\n\n\n\\part{One}\n\n"
              "\\chapter{Two}\n\n\n\n\\input{chapters/gone}\n\n\n");
    // The target is nested here, so the text ends inside `parts/one.tex` and nothing after the
    // command there is included.
    EXPECT_EQ(before(book, "chapters/two.tex"),
              "\n\\frontmatter\n\n\\chapter{Intro}\n% \\input{chapters/last}\n\n\n\n\\part{One}\n\n");
    EXPECT_EQ(before(book, "chapters/intro.tex"), "\n\\frontmatter\n");
    // The main document and what the body never reaches have nothing before them.
    EXPECT_EQ(before(book, "main.tex"), "none");
    EXPECT_EQ(before(book, "macros.tex"), "none");
    // Without a `\begin{document}` there is no body, even though the file is read.
    EXPECT_EQ(before({{"main.tex", "\\input{a}\n"}, {"a.tex", ""}}, "a.tex"), "none");
}

TEST(BodyBefore, FilesThatIncludeEachOtherEnd) {
    const Contents loop{
        {"main.tex", "\\begin{document}\n\\input{a}\n\\input{target}\n\\end{document}\n"},
        {"a.tex", "A\\input{b}"},
        {"b.tex", "B\\input{a}"},
        {"target.tex", ""},
    };
    // `a` reads `b`, whose `\input{a}` is dropped because `a` is still being read, so each letter
    // appears once.
    EXPECT_EQ(before(loop, "target.tex"), "\n\nA\nB\n\n\n");
}

}  // namespace
}  // namespace quorbin::latex
