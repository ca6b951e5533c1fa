/*
 * Checks which files a document reaches through its links, and whether that list is complete.
 * `document_files` reads through a `FileReader`, backed here by a map, and keeps parsed links in a
 * `FileLinks` that later calls reuse. `reached` condenses the result into one string for the
 * tables of cases; the later tests query the `DocumentFiles` and the `FileLinks` directly.
 */
#include "latex/document/document_files.h"
#include "latex/document/link.h"
#include "latex/document/repair.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex {
namespace {

using Contents = std::map<std::string, std::string, std::less<>>;
using Paths = std::vector<std::string>;

// The two errors differ in effect: a file that does not exist is listed as missing and the result
// stays complete, whereas a `locked` one makes it incomplete. The map is captured by reference and
// must outlive the reader.
FileReader reader_of(const Contents& contents) {
    return [&contents](std::string_view path) -> Result<std::string> {
        if (path.starts_with("locked"))
            return fail(Error::from_errno(EACCES));
        const auto found = contents.find(path);
        if (found == contents.end())
            return fail(Error::from_errno(ENOENT));
        return found->second;
    };
}

/// The files reached, the missing ones in brackets, and "..." if there may be more.
std::string reached(const Contents& contents, std::string_view main = "main.tex") {
    FileLinks links;
    DocumentFiles document = document_files(main, reader_of(contents), links);
    // The main document has to be listed itself, even when it does not exist; it is removed so
    // that the cases name just what it leads to.
    EXPECT_EQ(document.files.erase(std::string(main)), 1u);
    const auto show = [](const auto& file) { return file.second ? file.first : '[' + file.first + ']'; };
    return join(document.files, " ", show) + (document.complete ? "" : "...");
}

TEST(DocumentFiles, FollowsEachKindOfLink) {
    // A name without an extension is tried with one too, and the misses are listed: `\input{bare}`
    // gives `[bare.tex]` beside `bare`. Paths that hold a macro or a wildcard, or leave the
    // folder, cannot be followed and end in `...`, but a package at `../up` is passed over without
    // it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(\input{late}\include{ ./sec/../late.tex }\input{main})", "late.tex"},
        {R"(\input{bare}\input{gone})", "bare [bare.tex] [gone] [gone.tex]"},
        {R"(\subimport{sec/}{intro})", "sec/intro.tex sec/x.tex"},
        {R"(\documentclass{article}\usepackage[a]{mine, ../up})", "[article.cls] late.tex mine.sty"},
        {"\\usepackage{% why, and how\n mine}", "late.tex mine.sty"},
        {R"(\bibliography{refs,extra.bib}\verbatiminput{bare})", "bare [extra.bib] refs.bib"},
        {R"(\addbibresource{refs.bib}\includegraphics{a}\bibliographystyle{b})", "refs.bib"},
        {R"(\addbibresource{*.bib})", "..."},
        {R"(\input{\dir/x})", "..."},
        {R"(\input{../x})", "..."},
        {R"(\input{/etc/passwd})", "..."},
        {R"(\import{../}{x})", "..."},
        {R"(\lstinputlisting{a.txt})", "..."},
        {R"(\input{locked})", "..."},
        {R"(\input{binary})", "binary.tex..."},
    };
    for (const auto& [main, expected] : cases) {
        // `refs.bib` contains an `\input`, yet no case expects `no`: bibliographies are listed but
        // not searched for links. `binary.tex` is listed as well, but its content is not text, so
        // there may be more.
        EXPECT_EQ(reached({{"main.tex", std::string(main)},
                           {"late.tex", ""},
                           {"bare", ""},
                           {"refs.bib", R"(\input{no})"},
                           {"sec/intro.tex", R"(\input{x})"},
                           {"sec/x.tex", ""},
                           {"mine.sty", R"(\input{late})"},
                           {"binary.tex", std::string("\0\xff", 2)}}),
                  expected)
            << main;
    }
    EXPECT_EQ(reached({}), "");
}

TEST(DocumentFiles, SeesLiveIncludesOnlyWhateverSurroundsThem) {
    // Each text either leaves something unbalanced or holds an `\input` that TeX would not run at
    // that point. Following `no` would add it to the result, and losing track of the open braces
    // would lose `late.tex`.
    for (const std::string before :
         {"a {b % c\n\n", "a $b\n\n", "a } b\n\n", "% \\input{no}\n",
          "\\newcommand{\\a}[1]{a\n\nb\n\n\\input{#1}\n\n}\n\n",
          "\\begin{verbatim}\n\n\\input{no}\n\n\\end{verbatim}\n\n",
          "\\begin{pycode}\n\na\n\n\\input{no}\n\n\\end{pycode}\n\n", "\\iffalse\n\n\\input{no}\n\n\\fi\n\n",
          "\\begin{quote}\n\na\n\n\\end{quote}\\begin{center}\n\n\\end{center}"})
        EXPECT_EQ(reached({{"main.tex", before + "\\input{late}"}, {"late.tex", ""}}), "late.tex") << before;
    // The first `}` is in a comment, so `{` and `$` are still open at the blank line. They are
    // closed as `$}` on a new line, since the comment would swallow them. The stray `}` after it
    // becomes a space, `\}` is left alone, and the last `{` is closed at the end.
    EXPECT_EQ(includes::repaired("a {$b %}\r\n\r\n} \\} {"), "a {$b %}\n$}\r\n\r\n  \\} {\n}");
}

// `\subfile` resolves from the folder of the file it is in, `\input` and `\import` from the main
// document's folder here, and `\subimport` from the current import folder. So `\subimport{k}{f}`
// in `t/i/d.tex` gives `t/i/k/f.tex`, but `\import{j}{e}` gives `t/j/e.tex`.
TEST(DocumentFiles, ResolvesFromTheFoldersOfSubfilesAndImports) {
    const Contents contents = {
        {"t/main.tex", R"(\subfile{ch/a})"},
        {"t/ch/a.tex", R"(\subfile{b}\input{c})"},
        {"t/ch/b.tex", R"(\subimport{i/}{d})"},
        {"t/i/d.tex", R"(\import{j}{e}\subimport{k}{f})"},
        {"t/c.tex", ""},
        {"t/j/e.tex", ""},
        {"t/i/k/f.tex", ""},
    };
    EXPECT_EQ(reached(contents, "t/main.tex"),
              "t/c.tex t/ch/a.tex t/ch/b.tex t/i/d.tex t/i/k/f.tex t/j/e.tex");
    FileLinks links;
    const auto chapters = [&](std::string_view target) {
        return join(image_chapters("t/main.tex", target, reader_of(contents), links), " ");
    };
    EXPECT_EQ(chapters("t/c.tex"), "t/ch");
    // Innermost folder first, one for each import or subfile on the way. `t/ch` comes twice, for
    // `b.tex` and `a.tex`.
    EXPECT_EQ(chapters("t/j/e.tex"), "t/j t/i t/ch t/ch");
    EXPECT_EQ(chapters("t/main.tex"), "");
    EXPECT_EQ(chapters("other.tex"), "");
}

TEST(DocumentFiles, ParsesOnlyChangedFilesAndForgetsDroppedOnes) {
    Contents contents = {{"main.tex", R"(\input{a}\input{b})"}, {"a.tex", ""}, {"b.tex", ""}};
    FileLinks links;
    document_files("main.tex", reader_of(contents), links);
    // A copy, because the next call updates `links` in place.
    const FileLinks before = links;
    contents["main.tex"] = R"(\input{a})";
    document_files("main.tex", reader_of(contents), links);
    EXPECT_EQ(links.files.at("a.tex").links, before.files.at("a.tex").links);
    EXPECT_FALSE(links.files.contains("b.tex"));
}

// Each file leads to two more in deeper folders, so no path ever repeats and a check for cycles
// would not end this. A limit has to, and the result must then say that it is incomplete.
TEST(DocumentFiles, EndsInAnEndlessTreeOfFolders) {
    const auto looping = [](std::string_view) -> Result<std::string> {
        return R"(\subimport{a}{x}\subimport{b}{x})";
    };
    FileLinks links;
    EXPECT_FALSE(document_files("x.tex", looping, links).complete);
}

TEST(DocumentFiles, TellsWhatItHoldsAndWhatChanged) {
    Contents contents = {{"main.tex", R"(\input{Été/a}\input{new.tex})"}, {"Été/a.tex", ""}};
    FileLinks links;
    DocumentFiles document = document_files("main.tex", reader_of(contents), links);
    // Paths match whole names or folders regardless of case, and come back in the document's
    // spelling. `mai` is no match for `main.tex`, while `new.tex` counts although it does not
    // exist.
    EXPECT_EQ(join(document.held(Paths{"éTÉ", "mai", "NEW.tex"}).value(), " "), "Été/a.tex new.tex");
    document.complete = false;
    EXPECT_TRUE(document.held(Paths{"main.tex"}));
    // Once the list is incomplete, an unmatched path might belong to the part not seen, so a
    // single one leaves the whole answer open.
    EXPECT_FALSE(document.held(Paths{"main.tex", "mai"}));

    EXPECT_FALSE(document.changed(Paths{"main.tex", "Été/a.tex", "new.tex"}, reader_of(contents)));
    // The paths are asked one at a time to cover each kind of change: edited, gone, newly made,
    // and never part of the document.
    contents = {{"main.tex", "edited"}, {"new.tex", ""}};
    for (const auto path : {"main.tex", "Été/a.tex", "new.tex", "unknown.tex"})
        EXPECT_TRUE(document.changed(Paths{path}, reader_of(contents))) << path;
}

}  // namespace
}  // namespace quorbin::latex
