/*
 * Checks the "Compiler" submenu, the action behind its entries and the lookup of icons. The menu
 * cases place scripts on a search path of their own, call engine_menu::show and read the labels
 * back from the global menu bar. The others need no window: they compare and build actions, and
 * ask for icons in the application's own files and in the library's.
 */
#include "app/shell/engine_menu.h"
#include "app/shell/icons.h"
#include "application_fixture.h"
#include "platform/entity/global.h"
#include "support/json.h"
#include "tamsi/base/icons/assets.h"
#include "tamsi/kit/assets.h"
#include "testing/processes.h"

namespace quorbin::application {
namespace {

using core::TeXEngine;
using Names = std::vector<std::string>;

class EngineMenuTest : public ApplicationFixture {
protected:
    /// The labels of the "Compiler" submenu of the bar, with a "✓" at the ticked one.
    Names compiler() const {
        Names labels;
        for (const Menu& menu : global<MenuBar>().menus) {
            for (const MenuItem& item : menu.items) {
                // Entries of other submenus are left out, so an empty result means that there is
                // no such submenu.
                if (item.label != "Compiler")
                    continue;
                for (const MenuItem& entry : item.items)
                    labels.push_back(entry.label + (entry.checked ? " ✓" : ""));
            }
        }
        return labels;
    }

    const test::ScopedVariable path{"PATH", (folder / "bin").string()};
};

TEST_F(EngineMenuTest, OffersTheInstalledEnginesAndRebuildsOnlyForAnotherOne) {
    test::write_script(folder / "bin/lualatex", "");
    test::write_script(folder / "bin/pdflatex", "");
    launch();
    // LuaLaTeX was installed first but is listed second, so the order does not depend on the order
    // of installation.
    EXPECT_EQ(compiler(), (Names{"Automatic ✓", "pdfLaTeX", "LuaLaTeX"}));

    int builds = 0;
    // The subscription has to be kept in a variable, as the observer counts only while it lives.
    const Subscription counting = observe_global<MenuBar>([&] { ++builds; });
    update([](Context&) { engine_menu::show(std::nullopt); });
    update([](Context&) { engine_menu::show(TeXEngine::LuaLaTeX); });
    update([](Context&) { engine_menu::show(TeXEngine::LuaLaTeX); });
    // Three calls give two changes of the bar, so asking for what is already shown does not set it
    // again.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(compiler(), (Names{"Automatic", "pdfLaTeX", "LuaLaTeX ✓"}));

    test::write_script(folder / "bin/xelatex", "");
    update([](Context&) { engine_menu::show(TeXEngine::Tectonic); });
    // The rebuild looks for engines anew and finds XeLaTeX. Tectonic is not installed, so it gets
    // no entry, and nothing is ticked.
    EXPECT_EQ(compiler(), (Names{"Automatic", "pdfLaTeX", "XeLaTeX", "LuaLaTeX"}));
}

TEST(SetEngine, ComesOnlyFromTheMenu) {
    EXPECT_EQ(AnyAction(SetEngine{TeXEngine::XeLaTeX}), AnyAction(SetEngine{TeXEngine::XeLaTeX}));
    EXPECT_NE(AnyAction(SetEngine{}), AnyAction(SetEngine{TeXEngine::XeLaTeX}));
    EXPECT_EQ(AnyAction(SetEngine{}), AnyAction(SetEngine{}));
    // Registered first, so that the error below comes from the action refusing JSON and not from
    // an unknown name.
    register_actions<SetEngine>();
    const auto built = build_action("quorbin::SetEngine", Json::parse(R"({"engine": "xelatex"})").value());
    // Stops the case here if an action was built, since there would be no error to read.
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().message(), "quorbin::SetEngine cannot be built from JSON");
}

TEST(AppIcons, ComeBeforeTheLibrarysOwn) {
    const EmbeddedFiles& own = icons::own();
    // The application's files are searched first; "icons/check.svg" below comes from the
    // library's.
    EXPECT_EQ(tamsi::kit::load_asset(own, "icons/omega.svg").value(), own.find("icons/omega.svg"));
    EXPECT_TRUE(own.find("icons/zap-off.svg").value().contains("<svg"));
    EXPECT_EQ(tamsi::kit::load_asset(own, "icons/check.svg").value(), tamsi::Assets::get("icons/check.svg"));
    // An empty path is no error but a successful result without a file, whereas an unknown name
    // fails.
    EXPECT_EQ(tamsi::kit::load_asset(own, "").value(), std::nullopt);
    EXPECT_FALSE(tamsi::kit::load_asset(own, "icons/none.svg"));

    const auto listed = tamsi::kit::list_assets(own, "icons/list");
    // Must stop the case when the list is shorter, or begin() + 4 would run past its end.
    ASSERT_GE(listed.size(), 4u);
    // The names are sorted by character, and "-" comes before ".", so "list.svg" is last of the
    // four.
    EXPECT_EQ(
        std::vector(listed.begin(), listed.begin() + 4),
        (std::vector<std::string_view>{"icons/list-indent-decrease.svg", "icons/list-indent-increase.svg",
                                       "icons/list-ordered.svg", "icons/list.svg"}));
}

}  // namespace
}  // namespace quorbin::application
