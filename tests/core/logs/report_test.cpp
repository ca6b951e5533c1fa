/*
 * Checks how a compile's result and log turn into the cards a reader sees. `Report` takes the
 * diagnostics, places them through the `Locator`, merges duplicates and attaches hints, and it
 * also keeps the output as lines. `CardList` then shows the cards of one kind from a shared
 * report. The fixture builds a project whose main document lies in a subfolder, so paths as TeX
 * writes them differ from project paths.
 */
#include "core/compiler/log_parser.h"
#include "core/logs/card_list.h"
#include "testing/processes.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::core::logs {
namespace {

using enum DiagnosticKind;
using Texts = std::vector<std::string>;

// The main document is in project/paper, so "../ch/a.tex" in a log means "ch/a.tex" in the
// project. "outside.tex" lies beside the project and not in it.
struct LogReport : testing::Test {
    LogReport() {
        for (auto file :
             {"project/paper/main.tex", "project/ch/a.tex", "project/.quorbin/build/main.bbl", "outside.tex"})
            folder.write(file, "");
    }

    Report report_of(CompilationResult result, std::optional<std::string_view> log = std::nullopt) const {
        return Report(std::move(result), log, std::nullopt, {}, locator);
    }

    static Texts copied(const Report& report) {
        Texts texts;
        for (const auto& card : report.cards)
            texts.push_back(card.copy_text());
        return texts;
    }

    test::TemporaryFolder folder;
    // Must stay below `folder`, which its initializer uses. Members are initialized before the
    // constructor's body runs, so the locator is made before the files exist.
    Locator locator{folder / "project/paper", folder / "project", "paper/main.tex"};
};

TEST_F(LogReport, NamesEachFilesOwnCommandAndAdvisesOnce) {
    constexpr std::string_view log = "./main.tex:7: Undefined control sequence.\nl.7 \\foo\n\n\n"
                                     "../ch/a.tex:7: Undefined control sequence.\nl.7 \\citep\n\n\n"
                                     "../ch/a.tex:9: Undefined control sequence.\nl.9 \xff \\citep\n";
    auto report = report_of({.errors = parse_tex_log(log, locator.folder).errors}, log);
    ASSERT_EQ(copied(report), (Texts{"paper/main.tex:7: Undefined control sequence: \\foo",
                                     "ch/a.tex:7: Undefined control sequence: \\citep",
                                     "ch/a.tex:9: Undefined control sequence: \\citep"}));
    EXPECT_FALSE(report.cards[0].hint);
    // Both `\citep` cards could carry the advice, but the first one alone does.
    EXPECT_TRUE(report.cards[1].hint);
    EXPECT_FALSE(report.cards[2].hint);
    EXPECT_EQ(report.lines.back(), "l.9 \uFFFD \\citep");
}

TEST_F(LogReport, PlacesDiagnosticsAndDropsDuplicates) {
    std::filesystem::create_symlink(folder / "outside.tex", locator.folder / "link.tex");
    // The two entries for "A" share a place and message and become one card, which stays an Error.
    // Files that are missing or lie outside the project, also by way of a link, are named by their
    // bare file name.
    auto report = report_of({
        .standard_output = "out",
        .standard_error = "err\r\n",
        .errors = {{Error, "A", {}, 1}, {Error, "B", "../../outside.tex", 2}, {Error, "C", "link.tex"}},
        .warnings = {{Warning, "A", " ./main.tex", 1},
                     {Warning, "Overfull box", {}, 3},
                     {Warning, "Overfull \\hbox", "sub/gone.tex", 4}},
    });
    ASSERT_EQ(copied(report), (Texts{"paper/main.tex:1: A", "outside.tex:2: B", "link.tex: C", "Overfull box",
                                     "gone.tex:4: Overfull \\hbox"}));
    EXPECT_EQ(report.cards[0].kind, Error);
    EXPECT_EQ(report.cards[3].kind, Warning);
    EXPECT_EQ(report.cards[4].kind, BadBox);
    // A folder is not a file that can be opened.
    EXPECT_EQ(locator.project_file("../ch"), std::nullopt);
    // The compile's own output is rewritten by the next compile: a card of it opens nothing.
    EXPECT_EQ(locator.project_file("../.quorbin/build/main.bbl"), std::nullopt);
    // No log was passed, so the lines come from standard output followed by standard error,
    // without their line endings.
    EXPECT_EQ(report.lines, (Texts{"out", "err"}));
}

TEST_F(LogReport, OffersOnlyInstalledTools) {
    // With the search path reduced to the test's own folder, tools installed on the machine can't
    // affect the result.
    test::ScopedVariable path("PATH", folder.path());
    const CompilationResult result{.errors = {{Error, "Fatal Package fontspec Error"}}};
    test::write_script(folder / "mpm", "true");
    auto bare = report_of(result);
    EXPECT_FALSE(bare.cards.at(0).hint.value().engine);
    EXPECT_EQ(bare.manager.value().kind, packages::Manager::MiKTeX);

    test::write_script(folder / "lualatex", "true");
    test::write_script(folder / "tlmgr", "true");
    auto full = report_of(result);
    EXPECT_TRUE(full.cards.at(0).hint.value().engine);
    // "mpm" is still there, so with both managers present TeX Live's is chosen.
    EXPECT_EQ(full.manager.value().kind, packages::Manager::TexLive);
    EXPECT_FALSE(report_of({.engine = TeXEngine::Tectonic}).manager);
}

// Order, repeats and warnings make no difference, but a place does: `moved` differs from `a` in
// its line number alone.
TEST_F(LogReport, ComparesErrorsAsSets) {
    const TeXError a{Error, "A", "main.tex", 1}, b{Error, "B"}, moved{Error, "A", "main.tex", 2};
    auto report = report_of({.errors = {a, b}});
    EXPECT_TRUE(report.same_errors(report_of({.errors = {b, a, a}, .warnings = {{Warning, "W"}}})));
    EXPECT_FALSE(report.same_errors(report_of({.errors = {moved, b}})));
}

// `show` returns whether the list changed, so an empty list that is told to show nothing returns
// false.
TEST_F(LogReport, ListIsRebuiltOnlyForAnotherReportOrKind) {
    auto report =
        std::make_shared<const Report>(report_of({.errors = {{Error, "E"}}, .warnings = {{Warning, "W"}}}));
    CardList list;
    EXPECT_FALSE(list.show(std::nullopt));
    EXPECT_TRUE(list.show({{report, Error}}));
    EXPECT_FALSE(list.show({{report, Error}}));
    EXPECT_TRUE(list.show({{report, Warning}}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].message, "W");
    // The copy has equal content but is another object, and that is enough to rebuild: reports are
    // told apart by identity.
    EXPECT_TRUE(list.show({{std::make_shared<const Report>(*report), Warning}}));
    EXPECT_TRUE(list.show(std::nullopt));
    EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace quorbin::core::logs
