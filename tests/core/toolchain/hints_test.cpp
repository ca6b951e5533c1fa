/*
 * Passes TeX error messages to hint_for along with the current engine, a required engine and the
 * project's paths, and checks the advice that comes back. The first test covers hints read from
 * the message itself, the second those that propose another engine. Both go through the one
 * function, so the order in which it weighs message and required engine shows in the results.
 */
#include "core/toolchain/hints.h"

#include <gtest/gtest.h>

namespace quorbin::core::hints {
namespace {

using enum TeXEngine::Kind;

TEST(Hints, SayWhatIsMissing) {
    const std::vector<std::string> paths{"Figures/Plot.png", "img/a_b.png", "styles/own.sty"};
    const std::tuple<const char*, TeXEngine, const char*, const char*> cases[] = {
        {"The font \"Fira  Sans\" cannot be found.", XeLaTeX, "-fira-sans`", ""},
        {"biber is not installed", Tectonic, "`tectonic-biber`", ""},
        {"File `a:b.png' not found.", PdfLaTeX, "The project has “a_b.png”", ""},
        {"Unable to load picture or PDF file 'figures/plot'.", XeLaTeX, "has “Figures/Plot.png”, but", ""},
        {"File `Figures/Plot' not found.", PdfLaTeX, "is not in the project", ""},
        {"File `own.sty' not found.", PdfLaTeX, "is not in the project", ""},
        {"File `tikz.sty' not found.", PdfLaTeX, "`sudo tlmgr install tikz`", "tikz.sty"},
        {"File `tikz.sty' not found.", Tectonic, "not in Tectonic's bundle", ""},
    };
    for (auto [message, engine, advice, file] : cases) {
        auto hint = hint_for(message, engine, LuaLaTeX, paths).value();
        EXPECT_TRUE(hint.text.contains(advice)) << hint.text;
        // An absent file and an empty name compare alike here. In these rows a file comes back
        // just for tikz.sty under PdfLaTeX, where installing is the advice.
        EXPECT_EQ(hint.file.value_or(""), file);
        // LuaLaTeX is passed as required throughout, yet advice drawn from the message wins over a
        // change of engine.
        EXPECT_FALSE(hint.engine);
    }
}

TEST(Hints, SuggestAnEngineOnlyWhenTheCurrentOneCannotServe) {
    auto suggested = [](const char* message, TeXEngine engine, std::optional<TeXEngine> required) {
        auto hint = hint_for(message, engine, required, {});
        // The engine is read unchecked, so a hint without one must not come back for these
        // messages.
        return hint ? hint->engine->name() : "none";
    };
    EXPECT_EQ(suggested("Fatal Package fontspec Error", PdfLaTeX, std::nullopt), "lualatex");
    EXPECT_EQ(suggested("Fatal Package fontspec Error", XeLaTeX, std::nullopt), "none");
    EXPECT_EQ(suggested("Undefined", PdfLaTeX, XeLaTeX), "xelatex");
    // LuaLaTeX passes where XeLaTeX is required, but the next line shows that the reverse does not
    // hold.
    EXPECT_EQ(suggested("Undefined", LuaLaTeX, XeLaTeX), "none");
    EXPECT_EQ(suggested("Undefined", XeLaTeX, LuaLaTeX), "lualatex");
}

}  // namespace
}  // namespace quorbin::core::hints
