/*
 * Opens windows through the kit and checks that the root shows the very view handed back, and that
 * a quitting application refuses before any view is built.
 */
#include "tamsi/base/overlay/root.h"
#include "tamsi/component/init.h"
#include "tamsi/kit/open_window.h"
#include "testing/results.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi {
namespace {

// `open_window` passes its further arguments, here "Hello", to this constructor, with the context
// last.
struct Greeting : View {
    Greeting(std::string text, Context&) : text(std::move(text)) {}
    Element render(Context&) override { return text; }

    std::string text;
};

using Kit = test::UiTest;

TEST_F(Kit, OpensAWindowWhoseRootShowsTheViewItReturns) {
    init();
    const auto opened = test::must(open_window<Greeting>({}, "Hello"));
    use_window(opened.window);
    settle();
    EXPECT_THAT(texts(), testing::ElementsAre("Hello"));
    EXPECT_EQ(base::Root::of(context())->view().downcast<Greeting>(), opened.view);
}

TEST_F(Kit, BuildsNoViewOnceTheApplicationQuits) {
    app().quit();
    // The error alone would not show that the builder was left uncalled, so calling it fails the
    // test.
    const auto opened = open_root_window({}, [](Context&) -> AnyView {
        ADD_FAILURE() << "the view was built";
        return {};
    });
    EXPECT_EQ(test::error_of(opened), "app is quitting");
}

}  // namespace
}  // namespace quorbin::tamsi
