#include "redraw_fixture.h"

namespace quorbin::application::visual {
namespace {

using namespace redraw_testing;

TEST_F(VisualRedraw, KeysInALongListDrawAgainTheItemsTheyChangeAndShowWhatAFrameMadeAfreshShows) {
    keys_in_a_long_list("\n");
}

TEST_F(VisualRedraw, KeysInALongListOfCrLfLinesDrawAgainTheItemsTheyChange) {
    keys_in_a_long_list("\r\n");
}

TEST_F(VisualRedraw, AKeyAfterAFrameThatDrewOnlyWhatLiesAroundTheEditorDrawsItsItemAlone) {
    // The editor under a label that a frame draws again on its own, as a save draws the header: that frame
    // copies the editor's drawing whole, and the rows inside it hear nothing of it.
    std::string list = "\\begin{itemize}\n";
    for (int i = 0; i < 30; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{itemize}";
    text = testing::article("Before the list.\n\n" + list + "\n\nAfter the list.");
    int saves = 0;
    const auto label = make_entity<test::FunctionView>(
        [&saves](Context&) -> Element { return div().child(fmt::format("Saved {} times", saves)); });
    show_in_root([&](Context& context) -> Element {
        if (!editor) {
            source = tamsi::base::input::make_editor(context, {"latex", text});
            editor = make_entity<editor::VisualEditor>(source, untypeset_pictures());
        }
        return div()
            .size_full()
            .flex()
            .flex_col()
            .child(cached(label, Style().w_full().h(24_px).layout))
            .child(cached(editor, Style().flex_1().w_full().layout));
    });
    update([&](Context& window) {
        editor.update([&](editor::VisualEditor& self) {
            self.file_opened(true, editor::SyncReason::Fresh);
            self.focus.focus(window);
        });
    });
    redraw();
    caret_at("Case 12 holds", 5);
    answered();
    const auto items_drawn = [&] { return editor->row_cache->item_blocks_drawn(caret_chunk()).value_or(0); };
    // The list itself, drawn anew, would take its items' drawings again one by one in order: the count of the
    // items drawn would not tell it.
    const auto lists_drawn = [&] { return editor->row_cache->blocks_drawn(caret_chunk()).value_or(0); };
    type("q");
    // Label frames between the keys break the run of frames that took the row whole, again and again: the
    // items that no key changed were last drawn before the run.
    for (const int frames_around : {0, 1, 2, 2, 1}) {
        SCOPED_TRACE(fmt::format("{} frames drew the label alone before the key", frames_around));
        for (int frame = 0; frame < frames_around; ++frame) {
            update([&](Context&) {
                ++saves;
                label.notify();
            });
        }
        const std::size_t items_before = items_drawn();
        const std::size_t lists_before = lists_drawn();
        type("w");
        EXPECT_EQ(items_drawn() - items_before, 1U);
        EXPECT_EQ(lists_drawn() - lists_before, 0U);
    }
    EXPECT_TRUE(shows("Saved 6 times"));
    EXPECT_NE(value().find("Case qwwwww12 holds"), std::string::npos);
}

/// Random Enters, joins, undos and redos in a long list, from a seed: QUORBIN_RANDOM_SEED runs that one in
/// place of those a test run takes.
class VisualRedrawOfAList : public VisualRedraw, public ::testing::WithParamInterface<std::uint32_t> {};

std::vector<std::uint32_t> list_seeds() {
    if (const char* seed = std::getenv("QUORBIN_RANDOM_SEED"))
        return {static_cast<std::uint32_t>(std::atoll(seed))};
    // Keys of these once went otherwise: 3 made two items alike, the second of which, after an Enter above
    // them, took the drawing of its place where the item after it needed that one, and every later item was
    // drawn anew; 5 made an Enter near the foot of the view; 7 joined an item of a number wider than the
    // marker's least room, whose text the frame of the key laid out wider than the item and the frame after
    // it, drawing the item's view on its own, to its width; 26 drew again on its own an item whose line came
    // within a pixel of its box's fractional width, at the width that box snapped to, and kept on one line
    // what the tree broke onto two.
    return {61, 3, 5, 7, 26};
}

INSTANTIATE_TEST_SUITE_P(Seeds, VisualRedrawOfAList, ::testing::ValuesIn(list_seeds()));

TEST_P(VisualRedrawOfAList, AnEnterOrAJoinInALongListTakesTheItemsAfterItAsDrawnAndFindsThemWhereTheyStand) {
    // The items after an Enter that makes an item, a Backspace that joins two, or the undo or redo of either
    // draw what the items before them drew, with their leaves one place on or back: they are taken as they
    // were drawn, and the caret, a click, the pointer over a reference, a selection and the wheel find them
    // where they stand now.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 36; ++i) {
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$, see \\ref{{sec:a}}.\n", i);
        if (i == 18)
            list += "\\begin{itemize}\n\\item Inner $a$ one.\n\\item Inner two.\n\\end{itemize}\n";
    }
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\n\\section{A}\\label{sec:a}\nAfter."));
    caret_at("Case 3 holds", 5);
    answered();
    const auto items_drawn = [&] { return editor->row_cache->item_blocks_drawn(caret_chunk()).value_or(0); };
    const auto redo = [&] {
        act([](editor::VisualEditor& self, Context& window) { self.history(false, window); });
    };
    std::mt19937 random(GetParam());
    for (int n = 0; n < 30; ++n) {
        const std::string now = value();
        const std::size_t last = now.rfind("\\end{enumerate}");
        std::vector<std::size_t> items;
        for (std::size_t at = now.find("\\item"); at < last; at = now.find("\\item", at + 1))
            items.push_back(at);
        std::erase_if(items, [&](std::size_t at) { return now.compare(at, 10, "\\item Case") != 0; });
        // Among the first half, so that many items follow.
        const std::size_t item = items[1 + random() % (items.size() / 2)];
        const std::size_t text = item + 6;
        std::string told = fmt::format("seed {}, ", GetParam());
        std::optional<std::size_t> place;
        std::function<void()> key;
        // Letters typed after the key, each of which draws its item again.
        std::size_t typed = 0;
        switch (n % 5) {
        case 0:
            place = text + random() % (now.find('$', text) - text);
            told += fmt::format("edit {}: Enter at {} in the item at {}", n, *place, item);
            key = [&] { press("enter"); };
            break;
        case 1:
            place = text;
            told += fmt::format("edit {}: Backspace at the start of the item at {}", n, item);
            key = [&] { press("backspace"); };
            break;
        case 2:
            place = now.find('\n', item);
            told += fmt::format("edit {}: Enter at the end of the item at {}, and a word", n, item);
            key = [&] {
                press("enter");
                type("New");
            };
            typed = 3;
            break;
        case 3:
            told += fmt::format("edit {}: undone", n);
            key = [&] { undo(); };
            break;
        default:
            told += fmt::format("edit {}: done again", n);
            key = redo;
            break;
        }
        if (place) {
            select(*place, *place);
            redraw();
        }
        const std::size_t before = items_drawn();
        key();
        settle();
        // Every step changes the text: a Backspace at the start of an item's text joins it to the one above,
        // that after the inner list too.
        ASSERT_NE(value(), now) << told;
        // The items about the edit alone are drawn anew, not the ten and more after it: the one or two that
        // it changes, makes or takes, and the one typed in once for each letter.
        EXPECT_LE(items_drawn() - before, 2 + typed) << told;

        // The item after the edit, against a frame drawn afresh: where its text and its reference stand, what
        // a click there and the pointer over the reference find; or, at every other edit, how a selection
        // over it and the wheel show it.
        const std::string edited = value();
        const std::size_t caret = selection().start;
        const std::size_t case_at = edited.find("Case", edited.find("\\item", caret + 1));
        ASSERT_NE(case_at, std::string::npos) << told;
        const std::size_t ref = edited.find("\\ref", case_at);
        const auto afresh = [&] {
            editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
            redraw();
        };
        // An edit near the foot of the view leaves the item after it below: the wheel brings it up.
        const Bounds view = editor->rows.viewport_bounds();
        const auto below = editor->caret_place(edited.find('.', ref), false);
        ASSERT_TRUE(below) << told;
        const float under = below->first.y + 40 - view.bottom();
        if (under > 0) {
            scroll(view.center(), ScrollDelta::pixels(0, -under));
            redraw();
        }
        if (n % 2 == 0) {
            const auto places = [&] {
                return std::tuple(editor->caret_place(case_at + 2, false), editor->caret_place(ref, true),
                                  editor->caret_place(edited.find('.', ref), false));
            };
            const auto [word, chip_start, chip_end] = places();
            ASSERT_TRUE(word && chip_start && chip_end) << told;
            // And where every leaf lies.
            const auto bounds = [&] {
                std::map<latex::projection::LeafKey, Bounds> all;
                for (const auto& [leaf, geometry] : editor->geometry.leaves())
                    all.emplace(leaf, geometry.bounds());
                return all;
            };
            const auto leaves = bounds();
            const Point chip{(chip_start->first.x + chip_end->first.x) / 2, chip_start->first.y + 5};
            move_mouse(chip);
            const auto pointed = editor->tips->pointer.key;
            EXPECT_TRUE(pointed) << told;
            const Point on_word = word->first + Point{1, 5};
            ASSERT_TRUE(editor->rows.viewport_bounds().contains(on_word)) << told;
            click(on_word);
            EXPECT_EQ(selection().start, case_at + 2) << told << ": clicked";
            select(caret, caret);
            afresh();
            const auto [fresh_word, fresh_start, fresh_end] = places();
            ASSERT_TRUE(fresh_word && fresh_start && fresh_end) << told;
            EXPECT_EQ(word->first, fresh_word->first) << told;
            EXPECT_EQ(chip_start->first, fresh_start->first) << told;
            EXPECT_TRUE(leaves == bounds()) << told << ": where the leaves lie";
            move_mouse(on_word);
            move_mouse(chip);
            EXPECT_EQ(editor->tips->pointer.key, pointed) << told << ": the pointer over the reference";
        } else {
            select(case_at, ref);
            redraw();
            const auto selected = testing::pixels_of(window().delegate.presented_scene());
            afresh();
            EXPECT_TRUE(selected == testing::pixels_of(window().delegate.presented_scene()))
                << told << ": selected";
            select(caret, caret);
            redraw();
            const auto place = editor->caret_place(case_at, false);
            ASSERT_TRUE(place) << told;
            scroll(place->first, ScrollDelta::pixels(0, -120));
            redraw();
            const auto scrolled = testing::pixels_of(window().delegate.presented_scene());
            afresh();
            EXPECT_TRUE(scrolled == testing::pixels_of(window().delegate.presented_scene()))
                << told << ": scrolled";
            scroll(place->first, ScrollDelta::pixels(0, 120));
        }
        if (under > 0)
            scroll(view.center(), ScrollDelta::pixels(0, under));
        select(caret, caret);
        drawn_again_alike(told, false);
        if (HasFailure())
            return;
    }
}

TEST_F(VisualRedraw, AListOfHundredsOfItemsBuildsThoseAboutTheViewAndShowsWhatABuildOfAllShows) {
    // At a key, the caret's row builds only the items of a long list within half a page or so of the view and
    // of the caret, and of any item it cannot take as last drawn: each run of the others stands as one box of
    // their heights. The view, the caret and the row's height are those of the row built whole, after an
    // Enter, a join, an undo and a letter, after the wheel takes the view far down, as the caret steps down
    // across the edge of what was built, and as it goes up a page at a time.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 300; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\nAfter the list."));
    caret_at("Case 150 holds", 5);
    answered();
    const auto all_leaves = [&] {
        return editor->projection.view(*editor->projection.index_of(caret_chunk()))->leaves.size();
    };
    // Two keys that draw the list anew: the first draws the items in views of their own, the second learns
    // which are as drawn. A letter draws its item again inside the list's drawing as it was.
    const auto warm = [&] {
        press("enter");
        settle();
        press("backspace");
        settle();
    };
    const auto built_in_part = [&](std::string_view told) {
        EXPECT_LT(placed_leaves().size(), all_leaves() / 2) << told << ": built whole";
    };
    const std::vector<std::pair<std::string, std::function<void()>>> keys = {
        {"enter", [&] { press("enter"); }},
        {"backspace", [&] { press("backspace"); }},
        {"enter, undone",
         [&] {
             press("enter");
             settle();
             undo();
         }},
        {"a letter", [&] { type("w"); }},
        // The item goes into the one before it, and comes out again: the runs of items drawn as one break
        // about the item that holds a list.
        {"tab", [&] { press("tab"); }},
        {"tab, shift+tab",
         [&] {
             press("tab");
             settle();
             press("shift-tab");
         }},
        // As a search's hit far down selects it: the caret goes where no frame laid it out.
        {"a hit far down", [&] { select("Case 290 holds"); }},
        // The items drawn in the wider window stand at none of the heights they had there, nor show as they
        // were drawn there.
        {"a narrower window, then an enter",
         [&] {
             resize({420, default_window_size.height});
             settle();
             press("enter");
         }},
    };
    for (const auto& [told, key] : keys) {
        warm();
        built_in_part(told + ", before");
        key();
        settle();
        built_in_part(told);
        drawn_again_alike(told, true);
    }
    EXPECT_NE(value().find("Case w150 holds"), std::string::npos);
    resize(default_window_size);

    // The wheel far down, the caret left where it was: what comes into view is built as it comes.
    caret_at("Case 160 holds", 2);
    warm();
    const Bounds view = editor->rows.viewport_bounds();
    // Whether the list's text shows in each quarter of the view.
    const auto blank = [&] {
        const auto leaves = laid_out();
        for (int quarter = 0; quarter < 4; ++quarter) {
            const Bounds part{{view.left(), view.top() + view.height() * static_cast<float>(quarter) / 4},
                              {view.width(), view.height() / 4}};
            if (std::ranges::none_of(leaves, [&](const auto& leaf) {
                    return latex::projection::chunk_of(leaf.first) == caret_chunk() &&
                           part.intersects(leaf.second);
                }))
                return true;
        }
        return false;
    };
    const std::size_t caret = selection().start;
    for (int step = 0; step < 30; ++step) {
        scroll(view.center(), ScrollDelta::pixels(0, -150));
        settle();
        ASSERT_FALSE(blank()) << "step " << step << ": a blank in view";
    }
    EXPECT_EQ(selection().start, caret);
    EXPECT_FALSE(editor->rows.viewport_bounds().contains(editor->caret_bounds().value().origin));
    built_in_part("scrolled");
    drawn_again_alike("scrolled", true);

    // Down from the caret, out of view after the wheel, line by line across the edge of what was built: the
    // caret keeps its column.
    warm();
    for (int n = 1; n <= 50; ++n) {
        press("down");
        settle();
        const std::string told = fmt::format("down {}", n);
        EXPECT_EQ(selection().start, value().find(fmt::format("Case {} holds", 160 + n)) + 2) << told;
        ASSERT_FALSE(blank()) << told << ": a blank in view";
    }
    built_in_part("down");
    drawn_again_alike("down", true);

    // A page at a time, up from there: each page comes into view built.
    for (int n = 1; n <= 4; ++n) {
        press("pageup");
        settle();
        ASSERT_FALSE(blank()) << "page up " << n << ": a blank in view";
    }
    built_in_part("page up");
    drawn_again_alike("page up", true);
}

TEST_F(VisualRedraw, ALongListWhoseLinesFallBetweenPixelsStandsAsABuildOfAllSetsItOnceTheCaretComesBack) {
    // At this text size an item's lines fall between pixels, so the pixels an item covers depend on where
    // it stands. The items that stand unbuilt keep the heights they were laid out at: once the caret has
    // gone far down and comes back up into items that stood so, the list stands where a build of all of it
    // sets it, not a pixel lower.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 300; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\nAfter the list."));
    act([](editor::VisualEditor& self, Context&) { self.set_text_size(16); });
    // Each formula a picture taller than the text, which stands on the line's baseline a fraction of a
    // pixel above the picture's foot.
    editor->assets.update([&](Assets& assets) {
        assets.typesetter = [](const Path&, std::string_view, std::span<const math::Equation> equations,
                               float, std::stop_token) -> Result<std::vector<math::Typeset>> {
            std::vector<math::Typeset> pages;
            for (const auto& equation : equations) {
                const auto width = static_cast<std::uint32_t>(equation.source.size());
                constexpr std::uint32_t height = 30;
                pages.push_back(
                    {{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height},
                     {},
                     std::nullopt});
            }
            return pages;
        };
        assets.blocked.reset();
        assets.drawn.clear();
        ++assets.generation;
    });
    caret_at("Case 150 holds", 5);
    answered();
    const auto keys = [&](std::string_view key, int count) {
        for (int n = 0; n < count; ++n) {
            press(key);
            settle();
        }
    };
    keys("enter", 1);
    type("xyz");
    settle();
    undo();
    undo();
    settle();
    drawn_again_alike("undone", true);
    keys("down", 40);
    keys("pagedown", 5);
    const Bounds view = editor->rows.viewport_bounds();
    for (int step = 0; step < 10; ++step) {
        scroll(view.center(), ScrollDelta::pixels(0, -150));
        settle();
    }
    click(view.center());
    type("q");
    settle();
    drawn_again_alike("a letter far down", true);
    keys("up", 30);
    drawn_again_alike("back up", true);
}

TEST_F(VisualRedraw, FormulasThatTeXAnswersInOtherItemsOfALongListAreDrawnAsAnsweredWhileTheCaretTypes) {
    // At a key, the items of a long list that kept their stamps are taken as drawn without comparing their
    // nodes: those whose formulas TeX answered meanwhile are items built anew, drawn again with the pictures,
    // which are low enough for each to keep its height and be drawn where it stood.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 100; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article(list));
    caret_at("Case 50 holds", 5);
    answered();
    answer = false;
    editor->assets.update([&](Assets& assets) {
        assets.typesetter = [&](const Path&, std::string_view, std::span<const math::Equation> equations,
                                float, std::stop_token) -> Result<std::vector<math::Typeset>> {
            while (!answer)
                std::this_thread::yield();
            std::vector<math::Typeset> pages;
            for (const auto& equation : equations) {
                const auto width = static_cast<std::uint32_t>(equation.source.size());
                constexpr std::uint32_t height = 8;
                pages.push_back(
                    {{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height},
                     {},
                     std::nullopt});
            }
            return pages;
        };
        assets.blocked.reset();
        assets.drawn.clear();
        ++assets.generation;
    });
    redraw();
    // Two keys, after which the list's drawing is taken with the item typed in drawn again inside it.
    type("w");
    settle();
    type("v");
    settle();
    answer = true;
    answered();
    type("u");
    settle();
    drawn_again_alike("answered", true);
}

TEST_F(VisualRedraw, AnEnterOrAJoinInAListLongerThanTheViewLaysOutAgainNoneOfTheItemsOutOfView) {
    // The items after an Enter or a join stand a line lower or higher and show what they showed: those out
    // of view, which painted nothing and paint nothing, are copied where they stand now, and tell where their
    // leaves lie there as a frame drawn afresh does.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 120; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$, see \\ref{{sec:a}}.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\n\\section{A}\\label{sec:a}\nAfter."));
    caret_at("Case 3 holds", 5);
    answered();
    // The first key in the list draws its items in views of their own.
    type("a");
    const auto rendered = [&] { return editor->row_cache->item_blocks_rendered(caret_chunk()).value_or(0); };
    const auto leaves = [&] {
        std::map<latex::projection::LeafKey, Bounds> all;
        for (const auto& [leaf, geometry] : editor->geometry.leaves())
            all.emplace(leaf, geometry.bounds());
        return all;
    };
    const auto in_view = [&] {
        const Bounds view = editor->rows.viewport_bounds();
        return std::ranges::count_if(leaves(),
                                     [&](const auto& leaf) { return view.intersects(leaf.second); });
    };
    for (const std::string_view key : {"enter", "backspace", "enter", "enter", "backspace"}) {
        const std::string told = fmt::format("{} at {}", key, selection().start);
        const std::size_t before = rendered();
        press(key);
        settle();
        // Each item's text, formula and reference are leaves of their own: fewer items than those are in
        // view.
        EXPECT_LE(rendered() - before, static_cast<std::size_t>(in_view())) << told;
        EXPECT_LT(rendered() - before, 40U) << told;
        const auto kept = leaves();
        drawn_again_alike(told, true);
        same_leaves(told, kept, leaves());
    }
    EXPECT_EQ(std::ranges::count(value(), '\n'), std::ranges::count(text, '\n') + 1);
}

TEST_F(VisualRedraw, KeysInANestedListAtASizeWhoseGapsFallBetweenPixelsDrawTheItemsAboutTheEditAlone) {
    // At this text size a quarter of the body's size, the room between two items, falls between pixels.
    // Each list inside an item, taken again at a key, keeps the height it was laid out at, not that of the
    // pixels it covers, and the items after it stand where a frame drawn afresh sets them.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 30; ++i) {
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
        list += "\\begin{itemize}\n\\item Inner $a$ one.\n\\item Inner two.\n\\item Inner three.\n"
                "\\end{itemize}\n";
    }
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\nAfter the list."));
    act([](editor::VisualEditor& self, Context&) { self.set_text_size(15); });
    caret_at("Inner two", 5);
    answered();
    // The first key draws the list's items in views of their own.
    type("q");
    settle();
    drawn_again_alike("a letter", true);
    // The items stand on whole pixels: those after an Enter or a join move by whole pixels, and their
    // drawings are shown again where they stand. The few about the edit are drawn again, and those that the
    // view's edge cuts, for each key.
    const auto rendered = [&] { return editor->row_cache->item_blocks_rendered(caret_chunk()).value_or(0); };
    const std::vector<std::tuple<std::string_view, std::size_t, std::function<void()>>> keys{
        {"an Enter", 1, [&] { press("enter"); }},
        {"a Backspace that joins", 1, [&] { press("backspace"); }},
        {"two Enters", 2,
         [&] {
             press("enter");
             press("enter");
         }},
        {"an undo", 1, [&] { undo(); }},
        {"a redo", 1,
         [&] { act([](editor::VisualEditor& self, Context& window) { self.history(false, window); }); }},
    };
    for (const auto& [told, presses, key] : keys) {
        const std::size_t before = rendered();
        key();
        settle();
        EXPECT_LE(rendered() - before, 6 * presses) << told;
        drawn_again_alike(told, true);
    }
}

TEST_F(VisualRedraw, ASelectionOverItemsOfAListAndTheCaretThatEndsItShowWhatAFrameMadeAfreshShows) {
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 8; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\begin{itemize}\n\\item Inner one.\n\\item Inner two.\n\\end{itemize}\n\\end{enumerate}";
    open_paper(testing::article(list));
    caret_at("Case 1 holds", 2);
    answered();
    // The items that the selection reaches or leaves change only in their highlight, which their last
    // drawings do not show.
    const std::string text = value();
    const std::pair<std::size_t, std::size_t> selections[] = {
        {text.find("Case 2"), text.find("Case 4") + 4},
        {text.find("Case 6"), text.find("Inner one") + 5},
        {text.find("Case 3"), text.find("Case 3")},
    };
    for (const auto& [from, to] : selections) {
        select(from, to);
        redraw();
        const auto kept = testing::pixels_of(window().delegate.presented_scene());
        editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        EXPECT_TRUE(kept == testing::pixels_of(window().delegate.presented_scene())) << from << " to " << to;
    }
}

}  // namespace
}  // namespace quorbin::application::visual
