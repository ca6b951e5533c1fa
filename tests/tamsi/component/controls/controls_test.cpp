/*
 * Draws controls in a test window and checks them from outside: clicks and keys go in, and pixel
 * colours, bounds and accessibility nodes are read back. The fixture turns a test's fill function
 * into a view and calls it again when the view is redrawn, so locals captured by reference serve
 * as the view's state. Handlers write to those locals or to a shared log, which the expectations
 * then read. The tests after them need no window and call text matching, key formatting,
 * translation and asset lookup directly.
 */
#include "platform/host/headless/headless_window.h"
#include "platform/paint/display_list.h"
#include "platform/window/ahead.h"
#include "tamsi/base/icons/assets.h"
#include "tamsi/base/icons/icon_catalog.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/base/text/text_view.h"
#include "tamsi/component/controls/button_group.h"
#include "tamsi/component/controls/checkbox.h"
#include "tamsi/component/controls/kbd.h"
#include "tamsi/component/controls/label.h"
#include "tamsi/component/controls/switch.h"
#include "tamsi/component/init.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/translation.h"
#include "testing/results.h"
#include "ui_testing/ui_test.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace quorbin::tamsi {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSubsetOf;

// GoogleTest builds a new fixture for each test, so init() runs before each one and the log starts
// empty.
class Controls : public test::UiTest {
protected:
    Controls() { init(); }

    // The view keeps its own copy of `fill`, but what `fill` captured by reference must outlive
    // the view. The 20 px padding puts the first control at x = 20, y = 20, which the pixel
    // positions in the tests rely on.
    void show_row(std::function<void(Div&)> fill) {
        auto view = make_entity<test::FunctionView>([fill](Context&) {
            return h_flex().items_start().p(20_px).gap(20_px).bg(theme().colors.background).when(true, fill);
        });
        open([&](Context& context) { return make_entity<base::Root>(view, context); });
    }

    Handler<> note(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }

    // Shifts out the lowest byte, the alpha, to leave 0xRRGGBB, the form in which color_at() gives
    // a pixel.
    static std::uint32_t packed(Hsla color) { return color.to_rgba().packed() >> 8; }

    std::vector<std::string> log;
};

TEST_F(Controls, DisabledAndLoadingButtonsSwallowClicks) {
    show_row([&](Div& row) {
        row.on_any_mouse_down(note("row"))
            .child(Button("plain").icon(IconName::Check).on_click(note("plain")))
            .child(Button("disabled").label("No").disabled().on_click(note("disabled")))
            .child(Button("loading").label("Wait").loading().on_click(note("loading")));
    });
    for (const char* id : {"plain", "disabled", "loading"})
        click(center_of(id));
    // The press on "plain" reaches the row before the release fires the click, hence the order.
    // The other two add nothing, not even "row", so they stop the press as well as the click.
    EXPECT_THAT(log, ElementsAre("row", "plain"));
    EXPECT_EQ(bounds_of("plain").size, Size(32, 32));
    // A click with the mouse leaves the focus where it was, here nowhere.
    EXPECT_FALSE(context().focused());
}

TEST_F(Controls, TheRingShowsForTheKeyboardAndADisabledButtonKeepsButCannotGetTheFocus) {
    bool disabled = false;
    show_row([&](Div& row) {
        row.child(Button("a").label("A").disabled(disabled))
            .child(Button("b").label("B").on_click(note("b")));
    });
    // Two pixels left of the button, at x = 18, lies the row's padding, so a colour other than the
    // background there can only be the ring.
    const Point halo{bounds_of("a").left() - 2, center_of("a").y};
    press("tab");
    EXPECT_NE(color_at(halo), packed(theme().colors.background));

    const FocusHandle first = context().focused();
    disabled = true;
    // A click away from both buttons hides the ring and draws the row with "a" disabled, yet the
    // focus stays.
    click({500, 500});
    EXPECT_EQ(context().focused(), first);
    EXPECT_EQ(color_at(halo), packed(theme().colors.background));
    // The first tab goes from "a" to "b". The second would wrap round to "a" if it could still be
    // focused, and enter would then log nothing.
    press("tab tab enter");
    EXPECT_THAT(log, ElementsAre("b"));
}

TEST_F(Controls, AGroupSharesItsBordersAndReportsTheNextSelection) {
    std::vector<std::size_t> selection;
    show_row([&](Div& row) {
        auto group = ButtonGroup("group").multiple().on_click(
            [&](const std::vector<std::size_t>& next) { selection = next; });
        // Button 2 is selected only until the first report arrives. Afterwards none is, so the
        // borders checked below are all of unselected buttons.
        for (int index = 0; index < 3; ++index)
            group.child(Button(index).w(40_px).selected(index == 2 && selection.empty()));
        row.child(std::move(group));
    });
    click(center_of(0));
    // The report is the whole next selection, with the new index appended to the old one rather
    // than sorted in.
    EXPECT_THAT(selection, ElementsAre(2, 0));

    // Takes the pointer off the group so that no hover colour hides a border.
    move_mouse({500, 500});
    redraw();
    std::vector<int> lines;
    // The buttons cover 20 to 60, 60 to 100 and 100 to 140, and y = 36 crosses them. The first
    // draws its left border at 20 and each draws its right one, at 59, 99 and 139. A border at 60
    // or 100 would double a shared line.
    for (int x : {19, 20, 21, 59, 60, 99, 100, 139, 140}) {
        if (color_at({static_cast<float>(x), 36}) == packed(theme().colors.input_border))
            lines.push_back(x);
    }
    EXPECT_THAT(lines, ElementsAre(20, 59, 99, 139));
}

TEST_F(Controls, AnIndeterminateCheckboxAsksToBeCheckedAndASwitchSlides) {
    bool asked = false;
    bool on = false;
    show_row([&](Div& row) {
        // Being indeterminate wins over checked(true): a plain checked box would ask for false.
        // The handler only records the answer, so the box is still mixed when the accessibility
        // tree is read.
        row.child(Checkbox("box").label("All").checked(true).indeterminate().on_click(
                      [&](bool next) { asked = next; }))
            .child(Switch("switch").checked(on).on_click([&](bool next, Context& context) {
                // The switch shows the value given to checked(), so the handler has to store the
                // new one and ask for a redraw.
                on = next;
                context.refresh();
            }));
    });
    click(center_of("box"));
    EXPECT_TRUE(asked);
    EXPECT_THAT(accessibility_tree().nodes,
                testing::Contains(testing::Field(&AccessibilityNode::toggled, Toggled::Mixed)));

    const float off_at = bounds_of("thumb").left();
    click(center_of("switch"));
    // Right after the click the thumb is still short of its 16 px of travel; once the time has
    // passed it must rest exactly there.
    EXPECT_LT(bounds_of("thumb").left(), off_at + 16);
    advance(2s);
    EXPECT_EQ(bounds_of("thumb").left(), off_at + 16);
}

TEST_F(Controls, ARichLabelTakesTheColourOfItsControl) {
    auto label = [](std::string_view markdown) {
        return base::text::TextView::markdown("label", SharedString(markdown));
    };
    show_row([&](Div& row) {
        // The text is read back as "All", without the asterisks, so the label was laid out as
        // markdown.
        row.child(Checkbox("box").w(100_px).label(label("**All**")))
            .child(Switch("switch").text_color(colors::red).label(label("███")));
    });
    EXPECT_THAT(texts(), ElementsAre("All", "███"));
    // Full block characters leave no gaps, so the pixel at the centre shows the text colour
    // itself.
    EXPECT_EQ(color_at(find_text("███")->center()), 0xff0000);
}

TEST_F(Controls, ProgressClampsItsValueAndGlides) {
    // The first frame gets no usable number, and the bar must still be able to glide on from it.
    float value = NAN;
    show_row([&](Div& row) { row.child(Progress("bar").value(value).w(100_px).color(colors::red)); });
    // At 90 of the bar's 100 px, this point turns red only when the fill has nearly reached its
    // end.
    const Point near_end = bounds_of("bar").origin + Point{90, 4};
    value = 250;
    redraw();
    EXPECT_NE(color_at(near_end), 0xff0000);
    advance(180ms);
    EXPECT_EQ(color_at(near_end), 0xff0000);
    // 250 is reported as 100, so the clamped value is what assistive tools get, not just what is
    // painted.
    EXPECT_THAT(accessibility_tree().nodes,
                testing::Contains(testing::Field(&AccessibilityNode::numeric_value, 100)));
}

TEST_F(Controls, ButtonsDrawTheirIconsAheadAtTheSizesTheyPaintThem) {
    const auto make = [](int which) {
        switch (which) {
        case 0: return Button("small").small().subtle().icon(IconName::Check);
        case 1: return Button("caret").small().icon(IconName::Ellipsis).label("More").dropdown_caret();
        case 2: return Button("large").large().icon(IconName::SquareTerminal);
        default: return Button("custom").with_size(ControlSize::custom(27)).icon(IconName::Check);
        }
    };
    constexpr int kinds = 4;
    show_row([&](Div& row) {
        for (int which = 0; which < kinds; ++which)
            row.child(make(which));
    });
    using Drawn = std::tuple<std::uint64_t, float, float>;
    // Two drawings count as the same only if both the image and its exact size agree.
    const auto drawn = [](const SvgItem& icon) {
        return Drawn{icon.svg.id(), icon.size.width, icon.size.height};
    };
    // Also at scales where the sizes fall between device pixels, where a box's place decides its size.
    for (const float scale : {1.0F, 1.25F, 1.5F}) {
        resize({600, 200}, scale);
        redraw();
        std::vector<Drawn> painted;
        for (const DisplayItem& item : window().delegate.presented_scene().display_list().items) {
            if (const auto* icon = std::get_if<SvgItem>(&item.content))
                painted.push_back(drawn(*icon));
        }
        // Empties the record so that it holds only what the next update asks for, not icons drawn
        // ahead earlier.
        window().icons_drawn_ahead.clear();
        update([&](Context& context) {
            for (int which = 0; which < kinds; ++which)
                draw_ahead(context, make(which).icons_ahead(context));
        });
        std::vector<Drawn> ahead;
        std::ranges::transform(window().icons_drawn_ahead, std::back_inserter(ahead), drawn);
        // Four buttons paint five icons, as the caret button has two. The count also matters
        // because an empty list would pass the subset check.
        EXPECT_EQ(painted.size(), 5U) << scale;
        // Drawing more ahead than is painted is allowed; missing a painted size is not.
        EXPECT_THAT(painted, IsSubsetOf(ahead)) << scale;
    }
}

TEST(Matches, IgnoreCaseAndCoverWholeCharacters) {
    // Ranges are byte offsets with the end left out. After {0, 2} a single "a" remains, so there
    // is no second disjoint match, while MatchKind::All also gives the overlapping {1, 3}.
    EXPECT_THAT(find_matches("aaa", "AA", MatchKind::Disjoint), ElementsAre(Range{0, 2}));
    EXPECT_THAT(find_matches("aaa", "aa", MatchKind::All), ElementsAre(Range{0, 2}, Range{1, 3}));
    // "İ" takes two bytes in UTF-8, and the match covers both although "i" is one byte long.
    EXPECT_THAT(find_matches("İz", "i", MatchKind::Prefix), ElementsAre(Range{0, 2}));
    EXPECT_THAT(find_matches("zi", "i", MatchKind::Prefix), IsEmpty());
    EXPECT_THAT(find_matches("a", "", MatchKind::All), IsEmpty());
}

TEST(Kbd, WritesKeysAsEachSystemDoes) {
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"cmd-shift-p", "⇧⌘P", "Ctrl+Shift+P"},
        {"fn-f1", "fnF1", "Fn+F1"},
        {"ctrl-space", "⌃Space", "Ctrl+Space"},
        {"alt-delete", "⌥⌫", "Alt+Delete"}};
    for (auto [keys, mac, other] : cases) {
        // The system goes to both parse() and format(), and "cmd" comes out as ⌘ on macOS but as
        // Ctrl on Linux. Modifiers follow the system's order, not the written one: cmd-shift-p
        // becomes ⇧⌘P.
        EXPECT_EQ(Kbd::format(test::must(Keystroke::parse(keys, os::System::MacOS)), os::System::MacOS), mac);
        EXPECT_EQ(Kbd::format(test::must(Keystroke::parse(keys, os::System::Linux)), os::System::Linux),
                  other);
    }
}

TEST(Translation, FallsBackThroughShorterLocalesToEnglish) {
    EXPECT_EQ(try_translate("es-MX", "Dialog.cancel"), "Cancelar");
    // The placeholder comes back unfilled.
    EXPECT_EQ(try_translate("zh-TW", "Diff.Viewer"), "Diff for %{name}");
    // A key that no locale knows is returned as it is.
    EXPECT_EQ(translate("No.such"), "No.such");
}

TEST(Icons, AreFoundByTheirPaths) {
    // The counts are exact, so adding or removing an icon means changing them here.
    EXPECT_EQ(Assets::list("icons/").size(), 106);
    // The argument is matched as a prefix of the path, not as a folder.
    EXPECT_EQ(Assets::list("icons/chevron").size(), 5);
    EXPECT_TRUE(Assets::get("icons\\battery.svg"));
    EXPECT_THAT(*Assets::get(icon_path(IconName::SortAscending)), testing::HasSubstr("opacity"));
    // A catalogue icon can have a path without an asset behind it; load() then fails with an error
    // that names the path.
    EXPECT_EQ(test::error_of(Assets::load(icon_path(CatalogIcon::Table))),
              "could not find asset at path \"icons/table.svg\"");
}

}  // namespace
}  // namespace quorbin::tamsi
