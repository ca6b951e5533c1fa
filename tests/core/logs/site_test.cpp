/*
 * Checks how the source text around an error is read out of a TeX log, and what is derived from
 * it. `ErrorSite::find` looks for the message, then for the "l.<number>" line close below it, and
 * yields the text before and after the break and the undefined command. That site then serves to
 * find the command in the source line again. The last test covers the advice on a missing package,
 * which depends on undoing the log's line wrapping.
 */
#include "core/logs/site.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::core::logs {
namespace {

// Fixes the line number at 12 and names no file, so the tests below vary just the log and the
// message.
std::optional<ErrorSite> site_in(std::vector<std::string> lines,
                                 std::string_view message = "Undefined control sequence.") {
    return ErrorSite::find(lines, message, 12);
}

TEST(ErrorSite, ReadsTheContextCloseBelowItsMessage) {
    const std::string message = "! Undefined control sequence.";
    EXPECT_EQ(site_in({message, "l.120 \\no", "", "l.12 é \\foo ", repeat(" ", 11) + " bar "}),
              (ErrorSite{"é \\foo", " bar", "\\foo"}));
    // With less indentation than expected, just the spaces that are there are removed.
    EXPECT_EQ(site_in({message, "l.12 \\foo", "  less indented"})->after, "less indented");
    // The line ends in `\alpha`, but this message is not about an undefined command, so none is
    // named.
    EXPECT_EQ(site_in({"! Missing $ inserted.", "l.12 \\alpha"}, "Missing $ inserted."),
              (ErrorSite{"\\alpha"}));
    // One line further below the message than in the first case, the context no longer counts as
    // belonging to it.
    EXPECT_EQ(site_in({message, "", "", "", "l.12 \\foo"}), std::nullopt);
    EXPECT_EQ(site_in({message, "l.12 "}), std::nullopt);
}

TEST(ErrorSite, IsTheLineOfItsOwnFileOrNone) {
    // An option of the class that is undefined stops TeX before it has read anything of the line, and a
    // chapter has an error on the same line number.
    const std::vector<std::string> log{"./main.tex:7: Undefined control sequence.",
                                       "<argument> \\OPTfontsize",
                                       "",
                                       "l.7 ",
                                       "",
                                       "(./front.tex",
                                       "./front.tex:7: Undefined control sequence.",
                                       "l.7 In \\front",
                                       ""};
    const auto found = [&](std::string_view file) {
        return ErrorSite::find(log, "Undefined control sequence.", 7, file);
    };
    // The context of this file's own error is empty. The search must end there and not run on to
    // the "l.7" of front.tex, which would put another file's text on this error.
    EXPECT_EQ(found("./main.tex"), std::nullopt);
    EXPECT_EQ(found("./front.tex"), (ErrorSite{"In \\front", "", "\\front"}));
    EXPECT_EQ(found("./other.tex"), std::nullopt);
    // A log without file names in its messages cannot tell them apart.
    const std::vector<std::string> plain{"! Undefined control sequence.", "l.7 In \\front"};
    EXPECT_EQ(ErrorSite::find(plain, "Undefined control sequence.", 7, "./main.tex"),
              (ErrorSite{"In \\front", "", "\\front"}));
}

// The culprit is the last command on the first context line below the message, where TeX stopped
// reading. The "l.12" line merely shows how far the source was read, so `\begin` and `\name{x}`
// are the place and not the cause.
TEST(ErrorSite, NamesTheControlSequenceThatEndsTheTopLineOfTheContext) {
    // An undefined class option, as pdflatex reports it when it reaches the line after the class.
    const std::vector<std::string> option{
        "./main.tex:12: Undefined control sequence.", "<argument> ...ndcsname \\expandafter {\\OPTfontsize ",
        "                                                  }", "l.12 \\begin", "          {document}"};
    EXPECT_EQ(ErrorSite::find(option, "Undefined control sequence.", 12, "./main.tex"),
              (ErrorSite{"\\begin", "{document}", "\\OPTfontsize"}));
    EXPECT_EQ(site_in({"! Undefined control sequence.", "\\name #1->\\undefined ", "                  {#1}",
                       "l.12 Some \\name{x}"}),
              (ErrorSite{"Some \\name{x}", "", "\\undefined"}));
}

TEST(ErrorSite, NamesOnlyAControlSequenceAtTheVeryEnd) {
    // A trailing space is ignored and "@" counts as part of a name. In "\foo1" the digit ends the
    // name, so the text no longer ends in a command.
    EXPECT_EQ(undefined("\\foo\\b@r "), "\\b@r");
    EXPECT_EQ(undefined("\\é"), "\\é");
    for (auto text : {"\\foo1", "foo", "foo\\", ""})
        EXPECT_EQ(undefined(text), std::nullopt) << text;
}

TEST(ErrorSite, PutsTheCaretOnTheCommandWhileTheLineIsUnchanged) {
    const ErrorSite whole{"Some \\foo", "", "\\foo"};
    const ErrorSite shortened{"...text \\foo", "", "\\foo"};
    // The result is an offset into the source line, 5 being the length of "Some ". The line has to
    // begin with the text TeX showed, so one with words put in front gives nothing.
    EXPECT_EQ(whole.command_start("Some \\foo bar"), 5u);
    EXPECT_EQ(whole.command_start("New. Some \\foo"), std::nullopt);
    // TeX cuts long context and marks it with "...", so the rest may stand anywhere in the line.
    // The first `\foo` has no "text " before it and is passed over. The offset is in bytes: "é"
    // takes two, which makes 13 and not 12.
    EXPECT_EQ(shortened.command_start("é \\foo text \\foo"), 13u);
    EXPECT_EQ(shortened.command_start("text"), std::nullopt);

    EXPECT_EQ(selection(3, whole), (SourcePlace{3, whole}));
    // A site without a command can't place a caret, so the line number alone is kept.
    EXPECT_EQ(selection(3, ErrorSite{"x"}), (SourcePlace{3}));
    EXPECT_EQ(selection(std::nullopt, whole), std::nullopt);
}

TEST(MissingPackage, IsAdvisedUnlessLoadedEvenAcrossAWrappedLine) {
    // The first line is exactly `column` characters wide: "(" and "/nat" take 5 and "é" fills the
    // rest. TeX wraps its log at 79 characters, so only at that width is the line joined to the
    // next to give "natbib.sty". At 78 or 80 the break is a real one. Filling with a two-byte
    // letter shows that characters are counted, not bytes.
    auto broken_at = [](size_t column) {
        return UnwrappedLog("(" + repeat("é", column - 5) + "/nat\r\nbib.sty\n");
    };
    EXPECT_FALSE(missing_package_hint("\\citep", broken_at(79)));
    EXPECT_TRUE(missing_package_hint("\\citep", broken_at(78)));
    EXPECT_TRUE(missing_package_hint("\\citep", broken_at(80)));
    // The file name has to match as a whole, so "mynatbib.sty" doesn't count as natbib being
    // loaded.
    EXPECT_EQ(missing_package_hint("\\citep", UnwrappedLog("(mynatbib.sty")),
              "\\citep comes from the natbib package. Add \\usepackage{natbib} to the preamble.");
    EXPECT_FALSE(missing_package_hint("\\citep", UnwrappedLog("(mynatbib.sty (natbib.sty")));
    EXPECT_FALSE(missing_package_hint("\\cite", UnwrappedLog("")));
}

}  // namespace
}  // namespace quorbin::core::logs
