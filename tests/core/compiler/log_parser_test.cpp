/*
 * Gives parse_tex_log pieces of logs and compares the diagnostics, written out as one string each.
 * A TeX log marks the opening and closing of files with parentheses and breaks long lines, so the
 * cases centre on which file a message belongs to and where it ends. Random bytes and a round trip
 * through JSON follow, for what is done with the diagnostics afterwards.
 */
#include "core/compiler/log_parser.h"
#include "support/json.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <random>

namespace quorbin::core {
namespace {

using testing::ElementsAre;

/// Errors and then warnings, each as "kind file:line message".
std::vector<std::string> parsed(std::string_view log, const Path& folder = "/none") {
    auto [errors, warnings] = parse_tex_log(log, folder);
    std::vector<std::string> shown;
    for (const auto& list : {errors, warnings}) {
        // The letter is picked by the number of the kind, so "EWB" must keep the order of the
        // enumerators: error, warning, bad box. A missing file shows as nothing and a missing line
        // as 0.
        for (const auto& [kind, message, file, line] : list)
            shown.push_back(fmt::format("{} {}:{} {}", "EWB"[std::to_underlying(kind)], file.value_or(""),
                                        line.value_or(0), message));
    }
    return shown;
}

TEST(LogParser, FollowsTheFileBeingRead) {
    // The lines from l.3 on quote the source, so the parentheses after \foo and bar open no file.
    // If they counted, the lone closing one would be used up on them, and the missing $ could not
    // be placed in main.tex.
    EXPECT_THAT(parsed(R"(This is pdfTeX (TeX Live 2023) (preloaded format=pdflatex)
(./main.tex
(/usr/tex/article.cls
(/usr/tex/size10.clo))
(./chapter1.tex
./chapter1.tex:3: Undefined control sequence.
l.3 \foo(
        bar(
)

Overfull \hbox (12.0pt too wide) in paragraph at lines 7--9
[]\OT1/cmr/m/n/10 Some text
Underfull \vbox while \output is active
! Missing $ inserted.
<inserted text>
                $
l.20 x^
       2
))"),
                ElementsAre("E ./chapter1.tex:3 Undefined control sequence.",
                            "E ./main.tex:20 Missing $ inserted.",
                            "B ./chapter1.tex:7 Overfull \\hbox (12.0pt too wide) in paragraph at lines 7--9",
                            "B ./main.tex:0 Underfull \\vbox while \\output is active"));

    // intro.tex exists here, so "(./intro" is completed to its name, while "(./figures" matches
    // nothing and the message after it stays with the file around it. The repeated message counts
    // once. Three parentheses open and four close, and the surplus one must do no harm.
    test::TemporaryFolder folder;
    folder.write("intro.tex", "");
    EXPECT_THAT(
        parsed("(\"./a b.tex\" (./figures\n! One\n(./intro\n! Two\n! Two\n))))\n! Three", folder.path()),
        ElementsAre("E ./a b.tex:0 One", "E ./intro.tex:0 Two", "E :0 Three"));
}

TEST(LogParser, ReadsEachKindOfMessage) {
    auto wrapped = [](std::string start, std::string rest) {
        return "LaTeX Warning: " + start + "\n" + rest;
    };
    // The last three cases turn on the limit of 79, of which "LaTeX Warning: " takes 15. With 63
    // letters the line has 78 and is complete. With 64 two-byte characters it has 79 characters,
    // though 143 bytes, and goes on. With 63 letters and half a character it has 79 bytes, and
    // joining the lines makes the é whole.
    for (const auto& [log, diagnostic] : std::vector<std::pair<std::string, std::string>>{
             {"! Package keyval Error: a\n(keyval)   b\n(keyval) c\n(other) d",
              "E :0 Package keyval Error: a b c"},
             {"Package url Warning: a\r\n(url) on input line 9.", "W :9 a on input line 9."},
             {"LaTeX Font Warning: a\n(Font) b", "W :0 a b"},
             {"LaTeX Warning: a\n() b", "W :0 a"},
             {"warning: m.tex:7: Underfull \\hbox", "B m.tex:7 Underfull \\hbox"},
             {"error: m.tex:99999999999: Oops", "E m.tex:0 Oops"},
             {"(m.tex\nerror: cannot open\nl.4 x", "E :4 cannot open"},
             {"!pdfTeX error: pdflatex: fflush() failed (No space left on device)\n ==> Fatal error occurred",
              "E :0 pdflatex: fflush() failed (No space left on device)"},
             {wrapped(repeat("x", 63), "y"), "W :0 " + repeat("x", 63)},
             {wrapped(repeat("é", 64), "y"), "W :0 " + repeat("é", 64) + "y"},
             {wrapped(repeat("x", 63) + "\xC3", "\xA9"), "W :0 " + repeat("x", 63) + "é"},
         })
        EXPECT_THAT(parsed(log), ElementsAre(diagnostic));
}

TEST(LogParser, TakesAnyBytes) {
    constexpr std::array pieces{"(",
                                ")",
                                "\"",
                                "\n",
                                "\n! ",
                                "\nl.1",
                                "a.tex",
                                ":1: ",
                                "\xFF",
                                "\xC3",
                                " ",
                                "\r",
                                "\nPackage a Warning: ",
                                "\n(a)",
                                "\nOverfull \\",
                                "\nerror: "};
    // The default seed gives the same sequence on each run, so a failure can be repeated.
    std::minstd_rand random;
    std::string log;
    while (log.size() < 50'000)
        log += pieces[random() % pieces.size()];
    // The stray \xFF and \xC3 bytes may not reach a message as they are, since JSON text has to be
    // valid Unicode.
    EXPECT_THAT(parsed(log), testing::Each(testing::Truly(utf8::is_valid)));
}

TEST(CompilationResult, SurvivesJson) {
    // Some optional fields are set and others left out, so that absence has to survive the trip as
    // well.
    CompilationResult result{.engine = TeXEngine::LuaLaTeX, .log_path = "a.log", .standard_error = "x"};
    result.warnings = {{DiagnosticKind::BadBox, "wide", "a.tex", 3}};
    auto json = result.to_json();
    EXPECT_EQ(test::must(CompilationResult::from_json(json)), result);
    // An engine spelled in a way that is not known makes the whole reading fail instead of falling
    // back to some engine.
    EXPECT_FALSE(CompilationResult::from_json(json.set("engine", "LuaLaTeX")));
}

}  // namespace
}  // namespace quorbin::core
