#include "../visual_fixture.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/math_tip.h"
#include "app/visual/find/find.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/rows.h"
#include "core/project/project.h"
#include "latex/editing/edit.h"
#include "latex/labels/labels.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/component/theme/theme.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbin::application::visual::editor {
namespace {

using tamsi::base::input::InputBaseState;
using testing::pixels_of;

constexpr std::string_view paper = "\\documentclass{article}\n"
                                   "\\begin{document}\n"
                                   "Hello $x + y$ and $ $ here.\n"
                                   "\n"
                                   "Second paragraph.\n"
                                   "\\end{document}\n";

class VisualEditorTest : public testing::VisualFixture {
protected:
    void SetUp() override {
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", std::string(paper)});
                editor = make_entity<VisualEditor>(source, untypeset_pictures());
            }
            return editor;
        });
    }

    void open_fresh(SyncReason reason = SyncReason::Fresh) {
        update([&](Context&) { editor.update([&](VisualEditor& self) { self.file_opened(true, reason); }); });
    }
    const tamsi::base::input::CursorSelection& selection() const { return source->selections().active(); }
    template <typename T>
    const T* tip() const {
        if constexpr (std::same_as<T, math_tip::Tip>) {
            const auto* shown = std::get_if<std::unique_ptr<math_tip::Tip>>(&editor->math_tip);
            return shown ? shown->get() : nullptr;
        } else {
            return std::get_if<T>(&editor->math_tip);
        }
    }
};

TEST_F(VisualEditorTest, FollowsNothingWhileHidden) {
    set_caret(3);
    EXPECT_FALSE(editor->synced);
    EXPECT_TRUE(editor->projection.chunks().empty());
    EXPECT_EQ(selection().start, 3u);
}

TEST_F(VisualEditorTest, AFreshFileShowsTheCaretAtTheBodysStartAndWritesItBack) {
    open_fresh();
    const std::size_t body = paper.find("Hello");
    EXPECT_EQ(selection().start, body);
    EXPECT_EQ(selection().end, body);
    ASSERT_TRUE(editor->synced);
    EXPECT_EQ(editor->synced->start, body);

    // Opened to show a place, the caret is only snapped.
    set_caret(0);
    open_fresh(SyncReason::Targeted);
    EXPECT_EQ(At{selection().start}, editor->projection.stop(At{0}, true));
}

TEST_F(VisualEditorTest, ASelectionSetOutsideIsWrittenBackWhereItShows) {
    open_fresh();
    const std::size_t begin = paper.find("begin{document}");
    const std::size_t formula = paper.find("x + y");
    const std::pair<std::size_t, std::size_t> selections[] = {
        {begin, begin},
        {paper.find("end{document}"), paper.find("end{document}")},
        {formula, formula},
        {begin, paper.find("llo")},
        {paper.find("Second"), paper.find("end{document}")},
    };
    for (const auto& [start, end] : selections) {
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                tamsi::base::input::set_selected_range_with_direction(state, {start, end});
            });
        });
        const auto shown = std::pair{At{selection().start}, At{selection().end}};
        if (shown.first == shown.second)
            EXPECT_EQ(editor->projection.stop(shown.first, true), shown.first) << start;
        else
            EXPECT_EQ(editor->projection.shown_selection(shown.first, shown.second), shown) << start;
        ASSERT_TRUE(editor->synced);
        EXPECT_EQ(std::pair(At{editor->synced->start}, At{editor->synced->end}), shown) << start;
    }
}

TEST_F(VisualEditorTest, EditsAndUndoShareTheSourcesOneHistory) {
    open_fresh();
    const std::size_t at = paper.find("Second");
    update([&](Context& window) {
        editor.update([&](VisualEditor& self) {
            self.apply({.text = "My ", .range = Range::at(at), .selection = Range::at(at + 3)}, window);
        });
    });
    EXPECT_EQ(source->value().substr(at, 9), "My Second");
    EXPECT_EQ(selection().start, at + 3);

    update([&](Context& window) { editor.update([&](VisualEditor& self) { self.history(true, window); }); });
    EXPECT_EQ(source->value(), paper);
    update([&](Context& window) { editor.update([&](VisualEditor& self) { self.history(false, window); }); });
    EXPECT_EQ(source->value().substr(at, 9), "My Second");
    // The source editor's own undo takes it back as well.
    update([&](Context&) {
        source.update(
            [](InputBaseState& state) { state.replay_history(tamsi::base::input::HistoryDirection::Undo); });
    });
    EXPECT_EQ(source->value(), paper);
}

TEST_F(VisualEditorTest, TheProjectionHoldsTheSourcesTextThroughEveryKindOfChange) {
    open_fresh();
    namespace input = tamsi::base::input;
    using Change = std::function<void(InputBaseState&)>;
    const auto at = [&](std::string_view needle) { return source->value().find(needle); };
    const std::pair<std::string_view, Change> changes[] = {
        {"typed",
         [&](InputBaseState& state) {
             state.change_text(input::TextReplacement::ranges({{Range::at(at("here")), "x"}}));
         }},
        {"two places at once",
         [&](InputBaseState& state) {
             state.change_text(input::TextReplacement::ranges(
                 {{Range::sized(at("Hello"), 5), "Hi"}, {Range::at(at("Second")), "\n\n"}}));
         }},
        {"undone", [](InputBaseState& state) { state.replay_history(input::HistoryDirection::Undo); }},
        {"redone", [](InputBaseState& state) { state.replay_history(input::HistoryDirection::Redo); }},
        {"replaced whole",
         [](InputBaseState& state) {
             state.change_text(input::TextReplacement::whole(std::string(paper) + "% end\n"),
                               input::ChangeOptions::program());
         }},
        {"loaded afresh",
         [](InputBaseState& state) {
             state.change_text(input::TextReplacement::whole("\\begin{document}\nNew.\n\\end{document}\n"),
                               input::ChangeOptions::start_over());
         }},
    };
    for (const auto& [name, change] : changes) {
        update([&](Context&) { source.update([&](InputBaseState& state) { change(state); }); });
        EXPECT_EQ(editor->projection.source(), source->value()) << name;
    }
    // Many changes while hidden are caught up with when the editor shows again.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    for (int n = 0; n < 300; ++n)
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                state.change_text(input::TextReplacement::ranges({{Range::at(at("New")), "a"}}));
            });
        });
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    EXPECT_EQ(editor->projection.source(), source->value());
}

TEST_F(VisualEditorTest, SelectSetsTheDirectionAndOnlyKeyboardMovesScroll) {
    open_fresh();
    const std::size_t hello = paper.find("Hello");
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.reveal = 0;
            self.select(hello + 4, hello + 1, CaretIntent::pointer(false));
        });
    });
    EXPECT_EQ(selection().start, hello + 1);
    EXPECT_EQ(selection().end, hello + 4);
    EXPECT_TRUE(selection().reversed);
    EXPECT_FALSE(editor->after);
    EXPECT_EQ(editor->reveal, 0);

    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.select(hello + 2, hello + 2, CaretIntent::moved({1, 30}, true));
            EXPECT_EQ(self.reveal, 3);
        });
    });
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(editor->goal, (motion::Goal{1, 30}));
}

TEST_F(VisualEditorTest, EditAsLatexTogglesTheCaretsChunkAndEndsWhenTheCaretLeaves) {
    open_fresh();
    const auto raw_id = [&] { return editor->projection.raw_chunk(); };
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    const auto first = raw_id();
    ASSERT_TRUE(first);
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    EXPECT_FALSE(raw_id());

    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    set_caret(paper.find("Second"));
    EXPECT_FALSE(raw_id());
}

TEST_F(VisualEditorTest, TheMathTipFollowsACaretInsideAnInlineFormula) {
    open_fresh();
    const std::size_t formula = paper.find("$x");
    set_caret(formula + 2);
    const auto* shown = tip<math_tip::Tip>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->key, formula);
    EXPECT_NE(shown->formula.find("x + y"), std::string::npos);

    // At the formula's very edge, or in a blank one, there is none.
    set_caret(formula);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor->math_tip));
    set_caret(paper.find("$ $") + 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor->math_tip));

    // Dismissed at this formula, it stays away while the caret stays in it.
    update([&](Context&) {
        editor.update([&](VisualEditor& self) { self.math_tip = math_tip::Dismissed{formula}; });
    });
    set_caret(formula + 3);
    EXPECT_TRUE(tip<math_tip::Dismissed>());
}

TEST_F(VisualEditorTest, WhileTextIsMarkedTheSelectionIsTheSourcesAndTheRawChunkStays) {
    open_fresh();
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    const auto raw = editor->projection.raw_chunk();
    ASSERT_TRUE(raw);
    // A composition that begins in another chunk, as an input method may mark text there.
    const std::size_t second = paper.find("Second");
    update([&](Context& window) {
        source.update([&](InputBaseState& state) {
            const Utf16Range utf16 = state.range_to_utf16(Range::at(second));
            state.replace_and_mark_text_in_range(utf16, "ka", std::nullopt, window);
        });
    });
    EXPECT_EQ(editor->projection.raw_chunk(), raw);
    ASSERT_TRUE(editor->synced);
    EXPECT_EQ(editor->synced->start, selection().start);
    EXPECT_EQ(editor->synced->end, selection().end);

    // A newly opened file starts at the top, without the pictures kept for the old one's chunks.
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.assets.update([](Assets& assets) { assets.chunk_masks.insert(7, {1, {}}); });
            self.file_opened(true, SyncReason::Fresh);
        });
    });
    EXPECT_EQ(editor->assets->chunk_masks.size(), 0u);
    EXPECT_EQ(editor->rows.logical_scroll_top(), (ListOffset{0, 0}));
}

TEST_F(VisualEditorTest, SwitchingOffForgetsThePressAndTheRawChunk) {
    open_fresh();
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.drag = std::pair<std::size_t, std::size_t>(1, 2);
            self.activate(false, SyncReason::Outside);
        });
    });
    EXPECT_FALSE(editor->shown);
    EXPECT_FALSE(editor->drag);
    EXPECT_FALSE(editor->projection.raw_chunk());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor->math_tip));
}

TEST_F(VisualEditorTest, WhileItShowsOnlyItsOwnCaretBlinks) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    settle();
    // The source's caret, hidden behind the visual editor, would have each of its blinks redraw the window.
    int notified = 0;
    const Subscription counting = observe(source, [&] { ++notified; });
    advance(std::chrono::seconds(3));
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(source->interaction().blink_cursor.visible());

    // Back in the source editor, its caret shows and blinks again.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    EXPECT_TRUE(source->interaction().blink_cursor.visible());
    advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(source->interaction().blink_cursor.visible());
}

TEST_F(VisualEditorTest, MarksOnTheSourceRedrawNothingWhileItShows) {
    open_fresh();
    int notified = 0;
    const Subscription counting = observe(source, [&] { ++notified; });
    const auto mark = [&] {
        update([&](Context&) {
            source.update([](InputBaseState& state) {
                tamsi::base::input::set_diagnostics(state, {{.message = "Unmatched \\end"}});
            });
        });
    };
    // The code checks' underlines, which only the source editor draws, came after each pause in typing.
    mark();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(source->display().diagnostics.entries().size(), 1u);

    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    notified = 0;
    mark();
    EXPECT_EQ(notified, 1);
}

TEST_F(VisualEditorTest, OnlyCitationKeysThatDifferDrawTheRowsAgain) {
    open_fresh();
    // The formulas' run that the opening asked for notifies the pictures when it ends, at a time of its own.
    ASSERT_TRUE(wait_until([&] {
        return !editor->assets->running && editor->assets->requests.empty() && !editor->assets->figures_busy;
    }));
    int notified = 0;
    const Subscription counting = observe(editor->assets, [&] { ++notified; });
    const auto keys = [](std::set<std::string> names) {
        return std::make_shared<const std::set<std::string>>(std::move(names));
    };
    update(
        [&](Context&) { editor.update([&](VisualEditor& self) { self.set_cite_keys(keys({"knuth"})); }); });
    EXPECT_EQ(notified, 1);
    update(
        [&](Context&) { editor.update([&](VisualEditor& self) { self.set_cite_keys(keys({"knuth"})); }); });
    EXPECT_EQ(notified, 1);
    update([&](Context&) {
        editor.update([&](VisualEditor& self) { self.set_cite_keys(keys({"knuth", "lamport"})); });
    });
    EXPECT_EQ(notified, 2);
}

TEST_F(VisualEditorTest, DrawsTheBodyAndKnowsWhereItsCaretAndTextAre) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    EXPECT_TRUE(find_text("Second paragraph."));
    EXPECT_FALSE(find_text("\\documentclass{article}"));
    EXPECT_FALSE(editor->geometry.empty());
    const auto caret = editor->caret_bounds();
    ASSERT_TRUE(caret);
    // At the start of the body's first line, which starts where the next paragraph does.
    const auto second_line = find_text("Second paragraph.").value_or(Bounds());
    EXPECT_NEAR(caret->left(), second_line.left(), 2);
    EXPECT_LT(caret->bottom(), second_line.top());
    // Drawn in the caret's colour, where the background shows beside it.
    const Point middle = caret->center();
    EXPECT_NE(color_at(middle), color_at({middle.x - 4, middle.y}));

    const std::size_t second = paper.find("Second");
    EXPECT_EQ(editor->drawn(second, second + 17, "Second paragraph."), "Second paragraph.");
    // A quote of text that has changed since gives nothing.
    EXPECT_FALSE(editor->drawn(second, second + 17, "Another paragraph"));
}

TEST_F(VisualEditorTest, AFrameAfterAChangeDrawsWhatAFrameMadeAfreshDraws) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t second = paper.find("Second");
    set_caret(second + 6);
    // Each step changes one row or two and leaves the others as they were, or changes how all of them look.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a letter typed", [&] { type("x"); }},
        {"the caret in another row", [&] { press("up"); }},
        {"a selection across rows", [&] { press("shift-down shift-right"); }},
        {"the selection gone", [&] { press("left"); }},
        {"a selection made by the mouse",
         [&] {
             set_caret(paper.find("here"));
             const Point to = editor->caret_bounds().value_or(Bounds()).center();
             set_caret(paper.find("Hello") + 1);
             settle();
             const Point from = editor->caret_bounds().value_or(Bounds()).center();
             ASSERT_GT(to.x, from.x);
             drag(from, to);
             ASSERT_GT(selection().end - selection().start, 10u);
         }},
        {"the caret's blink",
         [&] {
             press("right");
             advance(std::chrono::milliseconds(700));
         }},
        {"the caret into a formula of its row, which shows its source",
         [&] { set_caret(paper.find("+ y")); }},
        {"the caret out of it again", [&] { press("right right right right"); }},
        {"rows joined",
         [&] {
             set_caret(second);
             press("backspace");
         }},
        {"a row split", [&] { press("enter"); }},
        {"a comment across rows",
         [&] {
             update([&](Context&) {
                 editor.update([&](VisualEditor& self) {
                     self.set_comment_ranges({{At{paper.find("and")}, At{second + 3}}},
                                             {0.1f, 0.8f, 0.5f, 0.3f});
                 });
             });
         }},
        {"a larger text",
         [&] { update([&](Context&) { editor.update(&VisualEditor::set_text_size, 21.0f); }); }},
        {"the dark theme", [&] { update([](Context&) { tamsi::Theme::change(tamsi::ThemeMode::Dark); }); }},
        {"a narrower window", [&] { resize({520, 600}); }},
        {"a doubled scale", [&] { resize({520, 600}, 2); }},
        {"Find's highlights",
         [&] {
             update([&](Context& window) {
                 editor.update([&](VisualEditor& self) { find::open_find(self, false, window); });
             });
             editor->find->query.update([](tamsi::base::input::InputBaseState& field) {
                 field.change_text(tamsi::base::input::TextReplacement::whole("ara"),
                                   tamsi::base::input::ChangeOptions{});
             });
             advance(std::chrono::seconds(1));
             ASSERT_FALSE(editor->find->pending);
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        settle();
        const auto caret = editor->caret_bounds();
        const auto leaves = editor->geometry.leaves().size();
        const auto kept = pixels_of(window().delegate.presented_scene());
        editor.update([](VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        EXPECT_EQ(editor->caret_bounds(), caret);
        EXPECT_EQ(editor->geometry.leaves().size(), leaves);
        EXPECT_TRUE(kept == pixels_of(window().delegate.presented_scene()));
    }
}

/// A figure whose picture is an SVG file of the project, which is decoded only once a row shows it.
class FigureDocument : public VisualEditorTest {
protected:
    void SetUp() override {
        folder.write("main.tex", text);
        folder.write("tall.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='500'>"
                                 "<rect width='400' height='500' fill='#ff0000'/></svg>");
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", std::string(text)});
                auto pictures = untypeset_pictures();
                pictures.update([&](Assets& assets) {
                    assets.project = std::make_shared<core::Project>(*core::Project::open(folder.path()));
                });
                editor = make_entity<VisualEditor>(source, std::move(pictures));
            }
            return editor;
        });
    }

    static constexpr std::string_view text = "\\documentclass{article}\n"
                                             "\\begin{document}\n"
                                             "\\begin{figure}\n\\includegraphics{tall}\n\\end{figure}\n"
                                             "\n"
                                             "Below the figure.\n"
                                             "\\end{document}\n";
};

class TheoremDocument : public VisualEditorTest {
protected:
    void SetUp() override {
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", std::string(text)});
                editor = make_entity<VisualEditor>(source, untypeset_pictures());
            }
            return editor;
        });
    }

    static constexpr std::string_view text =
        "\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}\n"
        "\\begin{theorem}[Zorn]\nEvery chain has a bound, and a statement this long goes on past the end of "
        "the line that it shares with the title, with more and more words until it wraps onto lines of its "
        "own below.\n\\end{theorem}\n\\end{document}\n";
};

TEST_F(TheoremDocument, TheCaretAndClicksLandOnTheTitlesLineAfterTheTitle) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const Bounds title = find_text("Theorem 1 (Zorn).").value_or(Bounds());
    ASSERT_GT(title.width(), 0);
    const std::size_t every = text.find("Every");
    set_caret(every);
    ASSERT_TRUE(editor->caret_bounds());
    const Bounds first = *editor->caret_bounds();
    EXPECT_GT(first.left(), title.right());
    EXPECT_LT(first.left(), title.right() + 16);
    EXPECT_LT(first.top(), title.bottom());
    EXPECT_GT(first.bottom(), title.top());

    // The last word wraps below, at the body's edge, under the title.
    const std::size_t own = text.find("own below.");
    set_caret(own);
    const Bounds later = editor->caret_bounds().value_or(Bounds());
    EXPECT_GT(later.top(), title.bottom());
    EXPECT_LT(later.left(), title.right());

    // Moving up from below the title lands at the start of the title's line, after the title.
    for (int moves = 0; moves < 6 && editor->caret_bounds()->top() > title.bottom(); ++moves)
        press("up");
    EXPECT_LT(editor->caret_bounds()->top(), title.bottom());
    EXPECT_EQ(selection().start, every);

    // A press just after the title lands in the first word.
    click({first.left() + 12, first.center().y});
    EXPECT_GT(selection().start, every);
    EXPECT_LT(selection().start, every + 5);
}

/// A short display and a long one, each alone in its chunk.
class DisplaysDocument : public VisualEditorTest {
protected:
    void SetUp() override {
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", text});
                editor = make_entity<VisualEditor>(source, untypeset_pictures());
            }
            return editor;
        });
    }
    latex::projection::ChunkId chunk_at(std::size_t offset) const {
        const auto& projection = editor->projection;
        return projection.chunks()[projection.chunk_at(At{offset})].id;
    }

    const std::string text = [] {
        std::string text = "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\nShort.\n\n"
                           "\\begin{equation}\nx = y\n\\end{equation}\n\nLong.\n\n\\begin{align}\n";
        for (int line = 0; line < 150; ++line)
            text += "u_{" + std::to_string(line) + "} &= " + std::to_string(line) + " \\\\\n";
        return text + "\\end{align}\n\nAfter.\n\\end{document}\n";
    }();
};

TEST_F(DisplaysDocument, APreviewBelowTheWindowIsTypesetWhenTheKeysRestAndOneInViewAtOnce) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const auto settled = [&] { return !editor->assets->running && editor->assets->requests.empty(); };
    ASSERT_TRUE(wait_until(settled));

    // In the middle of the long display, shown as source, its preview lies far below the window.
    const std::size_t middle = text.find("u_{75}");
    set_caret(middle);
    press("z");
    const auto long_display = chunk_at(middle);
    EXPECT_EQ(editor->assets->unseen_previews, std::vector{long_display});
    ASSERT_EQ(editor->assets->requests.size(), 1U);
    EXPECT_TRUE(editor->assets->requests.front().live);
    EXPECT_EQ(editor->assets->requests.front().chunk, long_display);
    EXPECT_FALSE(editor->assets->running);
    advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(wait_until(settled));

    // The short display's preview stands in view under its source.
    set_caret(text.find("x = y"));
    press("z");
    EXPECT_TRUE(editor->assets->unseen_previews.empty());
    EXPECT_TRUE(editor->assets->running || editor->assets->requests.empty());
    ASSERT_TRUE(wait_until(settled));
}

/// Lines that mix the directions, in a paragraph of each.
class MixedScriptsDocument : public VisualEditorTest {
protected:
    void SetUp() override {
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", std::string(text)});
                editor = make_entity<VisualEditor>(source, untypeset_pictures());
            }
            return editor;
        });
    }

    static constexpr std::string_view text = "\\documentclass{article}\n\\begin{document}\n"
                                             "ABC שלום עולם טוב\n\n"
                                             "שלום עולם and more\n"
                                             "\\end{document}\n";
};

// Home and End go to the line's first and last letters in the text's order, as in the source editor, though
// in a line of both directions one of them stands inside the line.
TEST_F(MixedScriptsDocument, HomeAndEndGoToTheEndsOfTheLinesText) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t english = text.find("ABC");
    const std::size_t hebrew = text.find("שלום עולם and");
    const struct {
        std::size_t from;
        std::size_t home;
        std::size_t end;
    } cases[] = {
        {english + 1, english, text.find("\n\n")},
        {text.find("עולם טוב"), english, text.find("\n\n")},
        {hebrew + 2, hebrew, text.find("\n\\end")},
        {text.find("more"), hebrew, text.find("\n\\end")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.from);
        set_caret(each.from);
        press("end");
        EXPECT_EQ(selection().start, each.end);
        press("home");
        EXPECT_EQ(selection().start, each.home);
    }
}

TEST_F(FigureDocument, APictureDecodedAfterItsRowWasLaidOutGivesTheRowItsHeight) {
    open_fresh();
    ASSERT_TRUE(wait_until([&] { return !editor->assets->figures_busy && find_text("Below the figure."); }));
    settle();
    EXPECT_FALSE(is_animating());
    const auto below = find_text("Below the figure.");
    ASSERT_TRUE(below);
    editor.update([](VisualEditor& self) { self.row_cache->clear(); });
    redraw();
    // The picture is 360 pixels high: laid out afresh, the text below it stands where it stood.
    EXPECT_GT(below->top(), 360);
    EXPECT_EQ(find_text("Below the figure."), below);
}

TEST_F(FigureDocument, AnSvgPictureInAColumnNarrowerThanItIsScaledDownToTheColumn) {
    constexpr float width = 360;
    resize({width, 600});
    open_fresh();
    ASSERT_TRUE(wait_until([&] { return !editor->assets->figures_busy; }));
    settle();
    const Scene& scene = window().delegate.presented_scene();
    const auto pixels = pixels_of(scene);
    const int columns = scene.pixel_bounds().width();
    int left = columns;
    int right = 0;
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        if ((pixels[at] & 0xffffff) != 0xff0000)
            continue;
        const int x = static_cast<int>(at % static_cast<std::size_t>(columns));
        left = std::min(left, x);
        right = std::max(right, x + 1);
    }
    ASSERT_LT(left, right);
    // Inside the row's padding of 2.5 rem on each side, and as far from either.
    EXPECT_GT(left, 40);
    EXPECT_LT(right, width - 40);
    EXPECT_NEAR(left, columns - right, 1);
}

class LongDocument : public VisualEditorTest {
protected:
    void SetUp() override {
        long_text = document();
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", long_text});
                    editor =
                        make_entity<VisualEditor>(source, make_entity<Assets>(Path(folder.path()), 1.0f));
                }
                return editor;
            },
            {600, 300});
    }
    virtual std::string document() const {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text + "\\end{document}\n";
    }
    std::string long_text;
};

TEST_F(LongDocument, APageMoveFromACaretJustAboveTheViewStaysInTheView) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t middle = long_text.find("Paragraph number 30");
    set_caret(middle);
    ASSERT_TRUE(editor->caret_bounds());
    // Scroll the caret's line just out of view at the top, then ask for a page down from it.
    const Bounds caret = *editor->caret_bounds();
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            const float above = caret.bottom() + 2 - self.viewport.top();
            self.rows.scroll_by(above);
            self.reveal = 0;
            self.notify();
        });
    });
    const Bounds viewport = editor->viewport;
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            const auto moved = self.caret_place(middle, true).value().first;
            const float delta = 0.9f * viewport.height();
            self.page_move = PageMove{
                .target = {moved.x, moved.y},
                .delta = delta,
                .scroll = -self.rows.scroll_px_offset_for_scrollbar().y,
                .top = self.rows.logical_scroll_top(),
                .steps = 0,
            };
            self.rows.scroll_by(delta);
            self.notify();
        });
    });
    EXPECT_GT(selection().start, middle);
    EXPECT_LT(selection().start, long_text.find("\\end{document}") - 2);
}

/// Short paragraphs first, from which the rows' height estimate is taken, and long ones further on.
class MixedDocument : public LongDocument {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 40; ++index)
            text += "Short " + std::to_string(index) + ".\n\n";
        for (int index = 0; index < 40; ++index) {
            text += "Long " + std::to_string(index);
            for (int word = 0; word < 50; ++word)
                text += " words";
            text += ".\n\n";
        }
        return text + "\\end{document}\n";
    }
};

TEST_F(MixedDocument, APageUpAfterAFarJumpKeepsTheCaretsPlaceOnScreen) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    // Far into the long paragraphs, none of them measured: the rows above the view are measured as the page
    // brings them near, which moves the rows' pixel offset though they did not scroll for it.
    const std::size_t far = long_text.find("Long 30");
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.rows.scroll_to({self.projection.chunk_at(At{far}), 0});
            self.notify();
        });
    });
    set_caret(far + 40);
    ASSERT_TRUE(editor->caret_bounds());
    // The caret's line in the middle of the view, so that a page move that went wrong ends elsewhere.
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.rows.scroll_by(self.caret_bounds()->center().y - self.viewport.center().y);
            self.reveal = 0;
            self.notify();
        });
    });
    ASSERT_TRUE(editor->caret_bounds());
    const float before = editor->caret_bounds()->center().y;
    ASSERT_NEAR(before, editor->viewport.center().y, 12);
    for (const bool down : {false, true, false}) {
        const std::size_t from = selection().start;
        update([&](Context&) { editor.update([&](VisualEditor& self) { self.page(down, false); }); });
        ASSERT_TRUE(editor->caret_bounds());
        EXPECT_EQ(selection().start > from, down);
        EXPECT_NEAR(editor->caret_bounds()->center().y, before, 12) << down;
    }
}

/// A reference in the first paragraph, and enough paragraphs below it for a page.
class ChipDocument : public LongDocument {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\begin{document}\nSee \\ref{d:x} here.\n\n";
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text + "\\end{document}\n";
    }
};

// Shift+Page Down from inside a reference's key, shown as its source, takes the reference whole, as Shift
// with an arrow does: the selection began inside its key, and taken away it left "\ref{d:}" behind.
TEST_F(ChipDocument, ShiftPageDownFromInsideAChipTakesItWhole) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t chip = long_text.find("\\ref{d:x}");
    set_caret(chip + std::string_view("\\ref{d:").size());
    ASSERT_TRUE(editor->caret_bounds());
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.page(true, true); }); });
    update([&](Context&) {});
    EXPECT_EQ(selection().start, chip);
    EXPECT_GT(selection().end, long_text.find("Paragraph number 5"));
}

TEST_F(LongDocument, ARevealedCaretEndsTwentyFourPixelsInsideTheView) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    set_caret(long_text.find("Paragraph number 20"));
    ASSERT_TRUE(editor->caret_bounds());
    // The caret 10 px below the view's top: the rows scroll back by 14 px.
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.rows.scroll_by(self.caret_bounds()->top() - self.viewport.top() - 10);
            self.reveal = 0;
            self.notify();
        });
    });
    ASSERT_NEAR(editor->caret_bounds()->top() - editor->viewport.top(), 10, 1);
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.reveal = 3;
            self.notify();
        });
    });
    EXPECT_NEAR(editor->caret_bounds()->top() - editor->viewport.top(), 24, 1);
    EXPECT_EQ(editor->reveal, 0);
}

/// A file of a book's chapter, without a preamble: its first line is the rows' first.
class LongChapter : public LongDocument {
protected:
    std::string document() const override {
        std::string text;
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text;
    }
};

TEST_F(LongChapter, AKeyWhereTheRowsCanGoNoFurtherTowardTheCaretDrawsOneFrame) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    // The last first, so that its key leaves the first paragraph's offset as it is.
    const std::vector<std::pair<std::string_view, std::size_t>> places{
        {"the last line, with the rows at the document's end", long_text.find("Paragraph number 59") + 4},
        {"the first line, with the rows at the top", long_text.find("Paragraph number 0") + 4},
    };
    for (const auto& [name, offset] : places) {
        SCOPED_TRACE(name);
        set_caret(offset);
        settle();
        ASSERT_TRUE(editor->caret_bounds());
        const std::size_t before = window().frames_presented;
        type("w");
        advance(std::chrono::milliseconds(100));
        EXPECT_EQ(window().frames_presented - before, 1U) << "no frame scrolls rows that cannot move";
        EXPECT_EQ(editor->reveal, 0);
        EXPECT_FALSE(is_animating());
        const auto caret = editor->caret_bounds();
        ASSERT_TRUE(caret);
        EXPECT_GE(caret->top(), editor->viewport.top());
        EXPECT_LE(caret->bottom(), editor->viewport.bottom());
    }
}

// The rows that a taller window brings into view are decorated in the frame that first shows them, so that it
// is the only frame after the new size.
TEST_F(LongChapter, AWindowMadeTallerShowsItsNewRowsInOneFrame) {
    resize({520, 300});
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    settle();
    for (const float height : {700.0F, 1800.0F, 1000.0F}) {
        SCOPED_TRACE(height);
        const Range before = editor->visible_rows;
        const std::size_t frames = window().frames_presented;
        resize({520, height});
        advance(std::chrono::milliseconds(100));
        EXPECT_NE(editor->visible_rows.end, before.end);
        EXPECT_EQ(window().frames_presented - frames, 1U);
        EXPECT_FALSE(is_animating());
    }
}

/// A paragraph much taller than the view at a narrow width, with short ones after it.
class TallParagraph : public LongDocument {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 200; ++index)
            text += "Sentence number " + std::to_string(index) + " of the tall paragraph. ";
        text += "\n\n";
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text + "\\end{document}\n";
    }
};

// Widened, the tall paragraph becomes shorter than the distance from its top to the view's: the caret near
// its end stays where it was on screen, and is not left above a view of the paragraphs after it.
TEST_F(TallParagraph, AWiderWindowKeepsTheCaretDeepInATallRowWhereItWas) {
    resize({360, 400});
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    set_caret(long_text.find("Sentence number 190"));
    settle();
    const auto before = editor->caret_bounds();
    ASSERT_TRUE(before);
    for (const float width : {600.0F, 1000.0F}) {
        SCOPED_TRACE(width);
        resize({width, 400});
        settle();
        const auto caret = editor->caret_bounds();
        ASSERT_TRUE(caret);
        EXPECT_NEAR(caret->top() - editor->viewport.top(), before->top() - editor->viewport.top(), 1);
    }
}

TEST_F(LongDocument, TheTopLineIsTheHintWhileItHoldsTheTopAndAFarPendingTopIsDropped) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t line = long_text.find("Paragraph number 10");
    set_caret(line);
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            const auto place = self.caret_place(line, true).value().first;
            self.rows.scroll_by(place.y - self.viewport.top() + 2);
            self.reveal = 0;
            self.notify();
        });
    });
    EXPECT_EQ(editor->top_source(line), line);
    EXPECT_NE(editor->top_source(line + 200), line + 200);

    // A switch's line far below the rows laid out is gone to, its row first.
    const std::size_t far = long_text.find("Paragraph number 45");
    update(
        [&](Context&) { editor.update([&](VisualEditor& self) { self.place_after_switch(far, false); }); });
    settle();
    const auto place = editor->caret_place(far, true);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->first.y, editor->viewport.top(), 1);
    EXPECT_EQ(editor->top_source(std::nullopt), far);
}

/// A preamble of forty lines, which shows as one row of source while the caret is in it, before a short body.
class LongPreamble : public VisualEditorTest {
protected:
    void SetUp() override {
        long_text = "\\documentclass{article}\n";
        for (int index = 0; index < 40; ++index)
            long_text += "\\usepackage{package" + std::to_string(index) + "}\n";
        long_text += "\\begin{document}\nHello.\n\\end{document}\n";
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", long_text});
                    editor = make_entity<VisualEditor>(source, untypeset_pictures());
                }
                return editor;
            },
            {600, 300});
    }
    std::string long_text;
};

TEST_F(LongPreamble, TheLineThatTheSourceEditorHadAtItsTopIsAtTheTopInTheSwitchsFirstFrame) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    set_caret(long_text.find("package30"));
    const std::size_t top = long_text.find("\\usepackage{package20}");
    ASSERT_EQ(editor->projection.chunk_at(At{top}), 0U);
    const std::uint64_t before = context().frame_number();
    update(
        [&](Context&) { editor.update([&](VisualEditor& self) { self.place_after_switch(top, false); }); });
    EXPECT_EQ(context().frame_number() - before, 1U);
    const auto place = editor->caret_place(top, true);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->first.y, editor->viewport.top(), 1);
}

/// A book-shaped body, never shown yet: two hundred sections, each with a lemma, its label and a proof that
/// cites it.
class HiddenBook : public VisualEditorTest {
protected:
    void SetUp() override {
        book = "\\documentclass{book}\n\\newtheorem{lemma}{Lemma}[section]\n\\begin{document}\n";
        for (int index = 0; index < 200; ++index) {
            const std::string n = std::to_string(index);
            book += "\\section{Stage " + n + "}\n\\begin{lemma}\\label{l:" + n + "} Claim $x_{" + n +
                    "}$.\n\\end{lemma}\n\\begin{proof}By \\ref{l:" + n + "} and $y$.\\end{proof}\n\n";
        }
        book += "\\end{document}\n";
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", book});
                    editor = make_entity<VisualEditor>(source, untypeset_pictures());
                }
                return editor;
            },
            {600, 300});
    }
    void type_in_source(std::size_t at, std::string_view text) {
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                state.change_text(
                    tamsi::base::input::TextReplacement::ranges({{Range::at(at), std::string(text)}}));
            });
        });
    }
    void show() {
        update([&](Context&) {
            editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
        });
    }
    /// What the projection would hold, made afresh of the source's text.
    void expect_as_made_afresh() {
        latex::projection::Projection fresh;
        fresh.sync(1, [&] { return latex::projection::SourceEdit(source->value()); }, At{0}, At{0}, false);
        const auto& projection = editor->projection;
        EXPECT_EQ(projection.source(), source->value());
        ASSERT_EQ(projection.chunks().size(), fresh.chunks().size());
        for (std::size_t i = 0; i < fresh.chunks().size(); ++i)
            EXPECT_TRUE(projection.chunks()[i].span.same_as(fresh.chunks()[i].span)) << i;
        EXPECT_EQ(projection.theorem_numbers(), fresh.theorem_numbers());
        EXPECT_EQ(editor->rows.item_count(), projection.chunks().size());
    }
    std::string book;
};

TEST_F(HiddenBook, ItIsProjectedOnAWorkerOnceTheSourceRestsAndTheSwitchChunksOnlyWhatChangedSince) {
    set_caret(book.find("Stage 150"));
    advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_FALSE(editor->projection.synced()) << "before the source rests";
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_EQ(editor->projection.synced(), source->text_generation());
    EXPECT_EQ(editor->rows.item_count(), editor->projection.chunks().size());
    // Typed after it was made, and switched to before the source rests again.
    type_in_source(book.find("Claim $x_{150}"), "New ");
    const std::size_t chunkings = editor->projection.whole_chunkings();
    show();
    EXPECT_EQ(editor->projection.whole_chunkings(), chunkings);
    expect_as_made_afresh();
    const auto place = editor->caret_place(book.find("Stage 150"), true);
    EXPECT_TRUE(place);
}

TEST_F(HiddenBook, WhatItTypedWhileHiddenIsFollowedAtARestAndAFileLoadedAfreshIsProjectedAnewOnAWorker) {
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_TRUE(editor->projection.synced());
    // Typed near the start and near the end: followed once the source rests, chunk by chunk.
    type_in_source(book.find("Claim $x_{190}"), "Late ");
    type_in_source(book.find("Claim $x_{3}"), "Early ");
    advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_EQ(editor->projection.synced(), source->text_generation());
    EXPECT_EQ(editor->projection.source(), source->value());
    // Another text, loaded afresh: the source cannot tell what changed.
    std::string other = book;
    for (std::size_t at = other.find("Stage "); at != std::string::npos; at = other.find("Stage ", at))
        other.replace(at, 6, "Chapter ");
    update([&](Context&) {
        source.update([&](InputBaseState& state) {
            state.change_text(tamsi::base::input::TextReplacement::whole(other),
                              tamsi::base::input::ChangeOptions::start_over());
        });
    });
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_EQ(editor->projection.synced(), source->text_generation());
    const std::size_t moved = editor->projection.moved_bytes();
    const std::size_t chunkings = editor->projection.whole_chunkings();
    show();
    EXPECT_LT(editor->projection.moved_bytes() - moved, other.size() / 4);
    EXPECT_EQ(editor->projection.whole_chunkings(), chunkings);
    expect_as_made_afresh();
}

TEST_F(HiddenBook, ACompilesNumbersThatComeWhileHiddenAreCountedInAProjectionMadeAgain) {
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_TRUE(editor->projection.synced());
    const auto before = editor->projection.chunks()[1].id;
    const auto labels = std::make_shared<const latex::labels::Labels>(
        latex::labels::Labels::parse("\\newlabel{l:7}{{1.4}{3}}\n"));
    const latex::labels::Numbers numbers{labels, nullptr, false};
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.set_numbers(numbers); }); });
    advance(std::chrono::milliseconds(500));
    settle();
    // Made again: its chunks have ids of their own.
    EXPECT_NE(editor->projection.chunks()[1].id, before);
    EXPECT_EQ(editor->rows.item_count(), editor->projection.chunks().size());
    latex::projection::Projection fresh;
    fresh.sync(1, [&] { return latex::projection::SourceEdit(book); }, At{0}, At{0}, false);
    EXPECT_EQ(editor->projection.theorem_numbers(&numbers), fresh.theorem_numbers(&numbers));
    show();
    expect_as_made_afresh();
}

TEST_F(HiddenBook, WhatHappensWhileAProjectionIsMadeAgainIsFollowedOnceItIsTaken) {
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_TRUE(editor->projection.synced());
    const auto before = editor->projection.chunks()[1].id;
    const auto labels = std::make_shared<const latex::labels::Labels>(
        latex::labels::Labels::parse("\\newlabel{l:7}{{1.4}{3}}\n"));
    const latex::labels::Numbers numbers{labels, nullptr, false};
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.set_numbers(numbers); }); });
    settle();
    // The caret moves just as the rest ends and the worker starts on the compile's numbers.
    const Task<> move = after(std::chrono::milliseconds(400), [&] {
        source.update([&](InputBaseState& state) {
            tamsi::base::input::set_selected_range_with_direction(state, Range::at(book.find("Stage 120")));
        });
    });
    advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_NE(editor->projection.chunks()[1].id, before) << "made again with the numbers";
    // Later keys are still followed at a rest while hidden.
    type_in_source(book.find("Claim $x_{150}"), "New ");
    advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_EQ(editor->projection.synced(), source->text_generation());
    latex::projection::Projection fresh;
    fresh.sync(1, [&] { return latex::projection::SourceEdit(source->value()); }, At{0}, At{0}, false);
    EXPECT_EQ(editor->projection.theorem_numbers(&numbers), fresh.theorem_numbers(&numbers));
    show();
    expect_as_made_afresh();
}

/// Holds the typesetter back until it is opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable_any opened;
    bool open = false;

    /// Whether it opened, rather than the job being cancelled.
    bool wait(std::stop_token stop) {
        std::unique_lock lock(mutex);
        return opened.wait(lock, std::move(stop), [&] { return open; });
    }
    void let_through() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

/// Pictures of `width` by `height` pixels for every formula, typeset only once `gate` is opened.
Entity<Assets> gated_pictures(const Path& folder, std::shared_ptr<Gate> gate, std::uint32_t width,
                              std::uint32_t height) {
    auto pictures = make_entity<Assets>(folder, 1.0f);
    pictures.update([&](Assets& assets) {
        assets.typesetter = [gate, width,
                             height](const Path&, std::string_view, std::span<const math::Equation> equations,
                                     float, std::stop_token stop) -> Result<std::vector<math::Typeset>> {
            if (!gate->wait(std::move(stop)))
                return fail("Cancelled");
            std::vector<math::Typeset> pages;
            for (std::size_t i = 0; i < equations.size(); ++i)
                pages.push_back(
                    {{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height}, {}, {}});
            return pages;
        };
    });
    return pictures;
}

/// A chapter of paragraphs between display formulas, whose pictures, 160 pixels high, come only once the gate
/// is opened.
class FormulaChapter : public VisualEditorTest {
protected:
    void SetUp() override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 40; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n\\[ x_{" + std::to_string(index) +
                    "} = y \\]\n\n";
        text += "\\end{document}\n";
        chapter = text;
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", chapter});
                    editor =
                        make_entity<VisualEditor>(source, gated_pictures(Path(folder.path()), gate, 10, 160));
                }
                return editor;
            },
            {600, 700});
    }
    void TearDown() override { gate->let_through(); }

    /// Places the caret in the paragraph `index` and settles with it near the view's bottom, before any
    /// picture came.
    void caret_in_paragraph(int index) {
        open_fresh();
        update([&](Context& window) { window.focus(editor->focus); });
        set_caret(chapter.find("Paragraph number " + std::to_string(index) + "."));
        settle();
        // Revealed at the view's top; with the caret lower, the formulas above it are in view.
        update([&](Context&) {
            editor.update([](VisualEditor& self) {
                self.rows.scroll_by(self.caret_bounds()->top() - self.viewport.bottom() + 100);
                self.notify();
            });
        });
        settle();
        ASSERT_TRUE(editor->caret_bounds());
        ASSERT_TRUE(editor->viewport.contains(*editor->caret_bounds()));
    }
    float caret_y() const { return editor->caret_bounds()->top() - editor->viewport.top(); }
    float content_height() const { return editor->rows.max_offset_for_scrollbar().height; }
    /// Opens the gate and waits for the pictures to have made the rows taller.
    void pictures_come() {
        const float before = content_height();
        gate->let_through();
        advance(std::chrono::milliseconds(700));
        ASSERT_TRUE(wait_until([&] { return content_height() > before + 400; }));
        settle();
        redraw();
    }

    std::string chapter;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(FormulaChapter, PicturesComingAboveACaretInViewLeaveItsLineWhereItIsOnScreen) {
    caret_in_paragraph(20);
    const auto top = editor->rows.logical_scroll_top();
    const float y = caret_y();
    // Formulas stand in the view above the caret, whose pictures make them taller.
    ASSERT_GT(editor->projection.chunk_at(latex::projection::At{editor->head()}), top.item + 2);
    pictures_come();
    ASSERT_TRUE(editor->caret_bounds());
    EXPECT_NEAR(caret_y(), y, 1);
    EXPECT_NE(editor->rows.logical_scroll_top(), top);
}

TEST_F(FormulaChapter, OnceTheCaretIsScrolledOutOfViewTheRowsKeepTheirTop) {
    caret_in_paragraph(20);
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.rows.scroll_by(-self.viewport.height());
            self.notify();
        });
    });
    ASSERT_FALSE(editor->caret_bounds() && editor->viewport.intersects(*editor->caret_bounds()));
    const auto top = editor->rows.logical_scroll_top();
    pictures_come();
    EXPECT_EQ(editor->rows.logical_scroll_top(), top);
}

/// A chapter of lines with several inline formulas each, as a mathematical text has them: shown as their
/// source until their pictures come, the lines are longer and wrap onto more rows than with the pictures,
/// which are small.
class InlineFormulaChapter : public VisualEditorTest {
protected:
    void SetUp() override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 60; ++index) {
            const std::string n = std::to_string(index);
            text += "Line " + n + " with $\\alpha_{" + n + "} \\leq \\beta_{" + n + "} + \\gamma$ and $x_{" +
                    n + "} = y_{" + n + "}$ and $\\mu(E_{" + n + "})$.\n\n";
        }
        text += "\\end{document}\n";
        chapter = text;
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", chapter});
                    editor =
                        make_entity<VisualEditor>(source, gated_pictures(Path(folder.path()), gate, 8, 8));
                }
                return editor;
            },
            {360, 400});
    }
    void TearDown() override { gate->let_through(); }

    std::size_t line(int index) const { return chapter.find("Line " + std::to_string(index) + " "); }
    /// Opens the chapter before any picture came, and switches to it as from a source editor that had line
    /// `top` at its top and the caret, in view, at the start of line `caret`.
    void switch_to(int top, int caret) {
        open_fresh();
        update([&](Context& window) { window.focus(editor->focus); });
        set_caret(line(caret));
        settle();
        update([&](Context&) {
            editor.update([&](VisualEditor& self) { self.place_after_switch(line(top), true); });
        });
        settle();
    }
    /// How far below the view's top the line starts; none when it is not laid out.
    std::optional<float> below_top(int index) const {
        const auto place = editor->caret_place(line(index), true);
        return place ? std::optional(place->first.y - editor->viewport.top()) : std::nullopt;
    }
    float caret_y() const { return editor->caret_bounds()->top() - editor->viewport.top(); }
    bool caret_in_view() const {
        const auto caret = editor->caret_bounds();
        return caret && caret->top() >= editor->viewport.top() &&
               caret->bottom() <= editor->viewport.bottom();
    }
    float content_height() const { return editor->rows.max_offset_for_scrollbar().height; }
    bool pictures_done() const {
        return !editor->assets->running && editor->assets->requests.empty() && !editor->assets->figures_busy;
    }
    /// Opens the gate and waits for the pictures to have made the rows shorter: they come in runs, those in
    /// view first, and each run can bring rows into view whose pictures are asked for then.
    void pictures_come() {
        const float before = content_height();
        gate->let_through();
        advance(std::chrono::milliseconds(700));
        ASSERT_TRUE(wait_until([&] { return content_height() < before - 200; }));
        for (int runs = 0;; ++runs) {
            // A run is typeset by a program of its own: wait for it in real time.
            ASSERT_TRUE(wait_until([&] { return !editor->assets->running; }));
            settle();
            redraw();
            settle();
            if (pictures_done())
                break;
            ASSERT_LT(runs, 50);
            advance(std::chrono::milliseconds(700));
        }
    }

    void act_then_pictures_come(const std::function<void()>& act);

    std::string chapter;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(InlineFormulaChapter, ASwitchsTopLineIsFoundAgainWhenThePicturesOfTheRowsInViewCome) {
    // Line 10 at the top and the caret eight lines below: as source, the lines between fill more than the
    // view, and the caret is kept at its bottom; with the pictures both fit.
    switch_to(10, 18);
    ASSERT_TRUE(caret_in_view());
    ASSERT_FALSE(below_top(10) && *below_top(10) > -1);
    pictures_come();
    ASSERT_TRUE(below_top(10));
    EXPECT_NEAR(*below_top(10), 0, 1);
    EXPECT_TRUE(caret_in_view());
    // Settled: a later run changes nothing that a scroll of the user's would then meet.
    EXPECT_FALSE(editor->switched);
}

TEST_F(InlineFormulaChapter, ACaretWhoseRowTheEditorNeverShowedIsInViewInTheSwitchsFirstFrame) {
    // The caret moved in the source editor while this one was hidden, so the rows around it were never
    // measured here; the switch's first frame is the only one drawn.
    open_fresh();
    update([&](Context& window) {
        window.focus(editor->focus);
        editor.update([&](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    set_caret(line(18) + 30);
    // What the switch's first frame showed, read just before the next one is drawn, if one is.
    std::optional<bool> first_frame_shows_caret;
    std::optional<float> first_frame_caret_y;
    update([&](Context& window) {
        editor.update([&](VisualEditor& self) {
            self.activate(true, SyncReason::Outside);
            self.place_after_switch(line(14), true);
        });
        window.on_next_frame([&](Context& first) {
            first.on_next_frame([&](Context&) {
                first_frame_shows_caret = caret_in_view();
                if (first_frame_shows_caret.value())
                    first_frame_caret_y = caret_y();
            });
        });
    });
    EXPECT_TRUE(first_frame_shows_caret.value_or(caret_in_view()));
    // The frames after it, before any picture comes, keep the rows where the first one showed them.
    settle();
    ASSERT_TRUE(caret_in_view());
    EXPECT_NEAR(first_frame_caret_y.value_or(caret_y()), caret_y(), 1);
    // With the caret's row in view, the switch's line is as near the top as that allows.
    pictures_come();
    ASSERT_TRUE(below_top(14));
    EXPECT_NEAR(*below_top(14), 0, 1);
    EXPECT_TRUE(caret_in_view());
}

/// After a switch, `act` does what the user does before the pictures come; then they come, and the switch's
/// line is not brought back to the top, but the caret stays where it is on screen while the rows above it
/// become shorter, the one at the top too.
void InlineFormulaChapter::act_then_pictures_come(const std::function<void()>& act) {
    switch_to(10, 18);
    act();
    settle();
    ASSERT_TRUE(caret_in_view());
    const float y = caret_y();
    pictures_come();
    EXPECT_FALSE(below_top(10) && std::abs(*below_top(10)) < 1);
    ASSERT_TRUE(caret_in_view());
    EXPECT_NEAR(caret_y(), y, 1);
}

TEST_F(InlineFormulaChapter, TheUsersScrollLetsTheSwitchsPlaceGo) {
    act_then_pictures_come([&] { scroll(editor->viewport.center(), ScrollDelta::pixels(0, -30)); });
}

TEST_F(InlineFormulaChapter, TheUsersClickLetsTheSwitchsPlaceGo) {
    act_then_pictures_come([&] {
        const auto place = editor->caret_place(line(17), true);
        ASSERT_TRUE(place);
        click(place->first + Point{20, 5});
    });
}

/// A chapter of lines with inline formulas, never shown yet, whose typesetter draws every formula at once and
/// keeps what it was given.
class HiddenFormulas : public VisualEditorTest {
protected:
    virtual std::string document() const {
        std::string text = "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n";
        for (int index = 0; index < 160; ++index) {
            const std::string n = std::to_string(index);
            text += "Line " + n + " with $\\alpha_{" + n + "} \\leq \\beta$ and $x_{" + n +
                    "}$ at 9\\$ % $\\omega$\n\n";
        }
        return text + "\\end{document}\n";
    }
    void SetUp() override {
        chapter = document();
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", chapter});
                    editor = make_entity<VisualEditor>(source, recorded_pictures());
                }
                return editor;
            },
            {360, 400});
    }
    Entity<Assets> recorded_pictures() {
        auto pictures = make_entity<Assets>(Path(folder.path()), 1.0f);
        pictures.update([&](Assets& assets) {
            assets.typesetter = [given = given,
                                 gate = gate](const Path&, std::string_view preamble,
                                              std::span<const math::Equation> equations, float,
                                              std::stop_token stop) -> Result<std::vector<math::Typeset>> {
                if (!gate->wait(std::move(stop)))
                    return fail("Cancelled");
                std::vector<math::Typeset> pages;
                const std::lock_guard lock(given->mutex);
                for (const auto& equation : equations) {
                    given->sources.emplace_back(preamble, equation.source);
                    pages.push_back({{std::vector<std::uint8_t>(8 * 8 * 4, 0), 8, 8}, {}, {}});
                }
                return pages;
            };
        });
        return pictures;
    }
    std::size_t line(int index) const { return chapter.find("Line " + std::to_string(index) + " "); }
    /// How often the first formula of the line was typeset under a preamble holding `preamble`.
    std::size_t times_typeset(int index, std::string_view preamble = "") const {
        const std::string formula = "\\alpha_{" + std::to_string(index) + "}";
        const std::lock_guard lock(given->mutex);
        return static_cast<std::size_t>(std::ranges::count_if(given->sources, [&](const auto& typeset) {
            return typeset.first.contains(preamble) && typeset.second.contains(formula);
        }));
    }
    bool typeset(int index, std::string_view preamble = "") const {
        return times_typeset(index, preamble) > 0;
    }
    /// Rests the source, for the projection to be made ahead, and waits for the typesetting it asks for.
    void rest() {
        advance(std::chrono::milliseconds(500));
        settle();
        ASSERT_TRUE(editor->projection.synced());
        ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
        settle();
    }

    struct Given {
        std::mutex mutex;
        /// The preamble and the source of each formula typeset.
        std::vector<std::pair<std::string, std::string>> sources;
    };
    std::shared_ptr<Given> given = std::make_shared<Given>();
    /// Open unless a test holds the typesetting back.
    std::shared_ptr<Gate> gate = [] {
        auto opened = std::make_shared<Gate>();
        opened->open = true;
        return opened;
    }();
    std::string chapter;
};

TEST_F(HiddenFormulas, TheFormulasAboutTheCaretAreTypesetWhileHiddenUnderTheKeysThatTheSwitchsRowsAskFor) {
    set_caret(line(40));
    rest();
    EXPECT_TRUE(typeset(40));
    EXPECT_TRUE(typeset(36));
    EXPECT_TRUE(typeset(50));
    // Not the whole text. (The rows at the top are drawn here though hidden, and ask for their own.)
    EXPECT_FALSE(typeset(75));

    // The caret moved far in the source, past the views made, and the document's preamble read anew: the
    // formulas are keyed by it, and typeset again with it.
    set_caret(line(150));
    rest();
    EXPECT_TRUE(typeset(150));
    {
        // Neither the escaped dollar nor the comment read as a formula.
        const std::lock_guard lock(given->mutex);
        EXPECT_TRUE(std::ranges::none_of(given->sources, [](const auto& typeset) {
            return typeset.second.contains("omega") || typeset.second.contains(" at ");
        }));
    }
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.set_preamble(math::Preamble("\\newcommand{\\later}{1}\n"), "", std::nullopt);
        });
    });
    rest();
    EXPECT_TRUE(typeset(150, "\\later"));
    EXPECT_FALSE(typeset(40, "\\later"));

    // The switch's rows ask for them under the keys they were typeset with: none is typeset again.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    for (const int index : {148, 150, 152})
        EXPECT_EQ(times_typeset(index, "\\later"), 1u) << index;
}

/// The rows built ahead about one place of the caret go once it rests far from there, as they go when shown:
/// a caret moved through a book while hidden would keep every row it passed.
TEST_F(HiddenFormulas, TheRowsBuiltAheadAboutAPlaceTheCaretLeftGo) {
    set_caret(line(20));
    rest();
    const auto& projection = editor->projection;
    const ChunkId left = projection.chunks()[projection.chunk_at(At{line(20)})].id;
    EXPECT_TRUE(editor->row_cache->find(left));
    set_caret(line(150));
    rest();
    EXPECT_TRUE(editor->row_cache->find(projection.chunks()[projection.chunk_at(At{line(150)})].id));
    EXPECT_FALSE(editor->row_cache->find(left));
}

/// While hidden, the rows kept are those about the caret, which the switch takes: those of a place rested at
/// before go even within the margin that the list keeps when shown.
TEST_F(HiddenFormulas, OnlyTheRowsAboutTheCaretAreKeptWhileHidden) {
    const auto& projection = editor->projection;
    const auto chunk = [&](int index) { return projection.chunk_at(At{line(index)}); };
    const auto kept = [&](std::size_t first, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t index = first; index < end; ++index)
            count += editor->row_cache->find(projection.chunks()[index].id) != nullptr;
        return count;
    };
    set_caret(line(20));
    rest();
    const std::size_t left = chunk(20);
    ASSERT_EQ(kept(left - 8, left + 16), 24u);
    set_caret(line(60));
    rest();
    const std::size_t at = chunk(60);
    EXPECT_EQ(kept(at - 8, at + 16), 24u);
    EXPECT_EQ(kept(left - 8, left + 16), 0u);
    EXPECT_TRUE(typeset(60));
}

/// A caret moved in the source alone has the rows about where it went built once it rests there, not in the
/// turn of each key that moves it on: a held arrow key built rows at every line it passed. An edit made
/// before it rests leaves them for the rest after the edit, which builds them of the text as it then is.
TEST_F(HiddenFormulas, TheRowsAboutACaretMovedInTheSourceAreBuiltOnceItRests) {
    set_caret(line(20));
    rest();
    const auto& projection = editor->projection;
    const auto built = [&](int index) {
        return editor->row_cache->find(projection.chunks()[projection.chunk_at(At{line(index)})].id) !=
               nullptr;
    };
    for (const int index : {100, 110, 120}) {
        set_caret(line(index));
        settle();
    }
    EXPECT_FALSE(built(100));
    EXPECT_FALSE(built(120));
    advance(std::chrono::milliseconds(200));
    settle();
    EXPECT_TRUE(built(120));
    EXPECT_FALSE(built(100));
    EXPECT_FALSE(built(110));
    ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
    EXPECT_TRUE(typeset(120));

    // Moved, then a formula there edited before the caret rested.
    set_caret(line(150));
    update([&](Context&) {
        source.update([&](InputBaseState& state) {
            const std::size_t at = chapter.find("\\alpha_{150}") + 1;
            state.change_text(tamsi::base::input::TextReplacement::ranges({{Range::sized(at, 5), "gamma"}}));
        });
    });
    advance(std::chrono::milliseconds(200));
    settle();
    EXPECT_FALSE(typeset(150));
    // Out of the formula that the edit left it in, which shows as source.
    set_caret(line(150));
    rest();
    const std::lock_guard lock(given->mutex);
    EXPECT_TRUE(std::ranges::any_of(
        given->sources, [](const auto& typeset) { return typeset.second.contains("\\gamma_{150}"); }));
}

/// The caret rested at one place after another, each near the last, while a run typeset the formulas of the
/// first: what the second asked for and the third shows is typeset ahead, though its rows, built at the
/// second, come back from the cache and ask for nothing. Dropped as asked about a place left, it came after
/// the switch.
TEST_F(HiddenFormulas, WhatAPlaceLeftAskedForThatTheRowsAboutTheNextShowIsTypesetAhead) {
    set_caret(line(20));
    rest();
    {
        const std::lock_guard lock(gate->mutex);
        gate->open = false;
    }
    for (const int index : {100, 110, 120}) {
        set_caret(line(index));
        advance(std::chrono::milliseconds(200));
        settle();
    }
    gate->let_through();
    ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
    settle();
    for (const int index : {118, 120, 125})
        EXPECT_TRUE(typeset(index)) << index;
}

/// Far from the top, past the views made with the projection at the first rest, a chunk of each shape that a
/// row shows a formula in, and some that show none.
class HiddenShapes : public HiddenFormulas {
protected:
    static constexpr std::string_view shapes[] = {
        "Parens \\(p_1\\) and dollars $p_2$.",
        "A display\n\\[ p_3 = 1 \\]\nin a paragraph.",
        "\\begin{equation}\np_4 = 2 \\label{e}\n\\end{equation}",
        "\\begin{align}\np_5 &= 3 \\\\\np_6 &= 4\n\\end{align}",
        "In \\emph{$p_7$} and \\textbf{$p_8$}, a note\\footnote{With $p_9$.}.",
        "\\begin{itemize}\n\\item[$p_{10}$] first $p_{11}$\n\\end{itemize}",
        "\\begin{theorem}[On $p_{12}$]\nThen $p_{13}$.\n\\end{theorem}",
        "\\section{On $p_{14}$}",
        "Double $$p_{15}$$ dollars.",
        "\\begin{tikzpicture}\n\\node {$p_{16}$};\n\\end{tikzpicture}",
        "Code \\verb|$q_1$| and \\url{http://x.org/$q_2$} % $q_3$",
    };
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\usepackage{amsmath}\n\\newtheorem{theorem}{Theorem}\n"
                           "\\begin{document}\n";
        for (int index = 0; index < 120; ++index)
            text += "Filler " + std::to_string(index) + ".\n\n";
        for (const std::string_view shape : shapes)
            text += std::string(shape) + "\n\n";
        return text + "\\end{document}\n";
    }
};

/// The formulas typeset ahead of a switch are those that the rows about the caret ask for, of every shape
/// that a row shows one in: after the switch, no row asks for one that was not typeset, and none was typeset
/// that no row about the caret asks for.
TEST_F(HiddenShapes, EveryFormulaThatTheRowsAboutTheCaretShowIsTypesetAheadAndNoOther) {
    rest();
    const std::size_t place = chapter.find(shapes[0]);
    const auto typeset_now = [&] {
        const std::lock_guard lock(given->mutex);
        std::set<std::string> sources;
        for (const auto& [preamble, formula] : given->sources)
            sources.insert(formula);
        return sources;
    };
    const std::set<std::string> before_move = typeset_now();
    set_caret(place + 2);
    rest();
    std::set<std::string> ahead = typeset_now();
    for (const std::string& formula : before_move)
        ahead.erase(formula);

    // What the rows of the chunks about the caret ask for, each built anew.
    const auto& projection = editor->projection;
    const std::size_t at = projection.chunk_at(At{place + 2});
    std::set<std::string> asked;
    auto fresh = make_entity<Assets>(Path(folder.path()), 1.0f);
    fresh.update([&](Assets& assets) {
        const rows::Palette palette = rows::Palette::from_theme(editor->text_size);
        for (std::size_t i = at - std::min<std::size_t>(at, 8);
             i < std::min(projection.chunks().size(), at + 16); ++i)
            (void)rows::build(projection, i, assets, palette);
        for (const Request& request : assets.requests)
            asked.insert(request.equation.source);
    });
    EXPECT_EQ(ahead, asked);
    for (const std::string_view formula : {"p_1", "p_3", "p_4", "p_5", "p_7", "p_{16}"})
        EXPECT_TRUE(std::ranges::any_of(ahead, [&](const std::string& each) {
            return each.contains(formula);
        })) << formula;
    for (const std::string_view formula : {"q_1", "q_2", "q_3"})
        EXPECT_TRUE(std::ranges::none_of(ahead, [&](const std::string& each) {
            return each.contains(formula);
        })) << formula;

    // The switch's rows find them all: nothing more is typeset.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
    std::set<std::string> after = typeset_now();
    for (const std::string& formula : before_move)
        after.erase(formula);
    EXPECT_EQ(after, ahead);
}

/// A chapter in every look of text that its first rows show: headings, bold, italic, a list, a theorem.
class HiddenText : public HiddenFormulas {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}\n"
                           "\\section{Quartic bounds}\n\\subsection{Wide joins}\n";
        for (int index = 0; index < 40; ++index)
            text += "Plain words " + std::to_string(index) +
                    " with \\textbf{bold Yew} and \\emph{slanted Vow}, "
                    "\\textit{\\textbf{both kinds}} and \\texttt{typed}.\n\n"
                    "\\begin{itemize}\n\\item Listed fjord\n\\end{itemize}\n"
                    "\\begin{theorem}\nEvery quaint zebra.\n\\end{theorem}\n\n";
        return text + "\\end{document}\n";
    }
    void SetUp() override {
        HiddenFormulas::SetUp();
        update([&](Context& context) {
            editor.update([&](VisualEditor& self) { self.window = context.handle(); });
        });
    }
    /// The glyphs that the editor's frame shows, in the looks that were drawn ahead: the others are those of
    /// the chrome and the inline objects, which draw themselves.
    std::set<DrawnGlyph> shown_in_looks_drawn_ahead() const {
        const Scene& scene = window().delegate.presented_scene();
        std::set<DrawnGlyph> shown;
        for (const DrawnGlyph& glyph : drawn_glyphs(scene, scene.pixel_bounds()))
            if (std::ranges::any_of(window().glyphs_drawn_ahead, [&](const DrawnGlyph& ahead) {
                    return ahead.face == glyph.face && ahead.font_size == glyph.font_size;
                }))
                shown.insert(glyph);
        return shown;
    }
};

/// While hidden, the glyphs of the text of the rows about the caret are drawn ahead in the looks that the
/// switch's frame draws them in, at each subpixel step: the frame finds every glyph of its text drawn, in
/// every look the text takes.
TEST_F(HiddenText, TheGlyphsOfTheSwitchsFirstFrameAreDrawnAhead) {
    rest();
    ASSERT_FALSE(window().glyphs_drawn_ahead.empty());
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    const std::set<DrawnGlyph> shown = shown_in_looks_drawn_ahead();
    // Body, bold, italic, both, the section's and the subsection's heading, typed text at least.
    std::set<std::pair<const FontFace*, float>> shown_looks;
    for (const DrawnGlyph& glyph : shown)
        shown_looks.emplace(glyph.face, glyph.font_size);
    EXPECT_GE(shown_looks.size(), 7u);
    std::vector<DrawnGlyph> missed;
    std::ranges::set_difference(shown, window().glyphs_drawn_ahead, std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << shown.size();
}

/// A text size changed while hidden, with the caret where it was, builds the rows about it again and draws
/// their glyphs ahead in the new size, which the switch's frame draws them in: those of the old size are of
/// no use to it.
TEST_F(HiddenText, ANewTextSizeHasTheGlyphsDrawnAheadAgainInIt) {
    rest();
    const float was = editor->text_size;
    window().glyphs_drawn_ahead.clear();
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.set_text_size(was + 3); }); });
    rest();
    ASSERT_FALSE(window().glyphs_drawn_ahead.empty());
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    const std::set<DrawnGlyph> shown = shown_in_looks_drawn_ahead();
    ASSERT_FALSE(shown.empty());
    std::vector<DrawnGlyph> missed;
    std::ranges::set_difference(shown, window().glyphs_drawn_ahead, std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << shown.size();
}

/// Nothing is drawn ahead while the source is being typed into: only once it has rested, with its rows built.
TEST_F(HiddenText, NothingIsDrawnAheadWhileTyping) {
    rest();
    const std::size_t place = chapter.find("Plain words 3 ");
    set_caret(place);
    rest();
    for (int key = 0; key < 12; ++key) {
        window().glyphs_drawn_ahead.clear();
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                state.change_text(tamsi::base::input::TextReplacement::ranges({{Range::at(place), "q"}}));
            });
        });
        advance(std::chrono::milliseconds(120));
        settle();
        EXPECT_TRUE(window().glyphs_drawn_ahead.empty()) << key;
    }
    rest();
    EXPECT_FALSE(window().glyphs_drawn_ahead.empty());
}

/// A chapter whose one paragraph holds a list nested in another's item, as a book's notes and proofs do.
class HiddenNestedList : public HiddenFormulas {
protected:
    std::string document() const override {
        return "\\documentclass{article}\n\\begin{document}\n\nFirst $\\alpha_{1}$ line.\n\\begin{itemize}\n"
               "\\item One $\\alpha_{2}$.\n\\item Two\n\\begin{enumerate}\n\\item Deep $\\alpha_{3}$ here.\n"
               "\\end{enumerate}\n\\end{itemize}\n\n\\end{document}\n";
    }
};

TEST_F(HiddenNestedList, ACaretThatLeavesAListInTheSameChunkHasItsFormulasTypesetAhead) {
    // In the list, which its row shows as source for the caret, then on the paragraph's first line, with no
    // edit: the switch would show the list's formulas as pictures.
    set_caret(chapter.find("\\begin{enumerate}") + 3);
    rest();
    set_caret(chapter.find("First") + 2);
    rest();
    EXPECT_TRUE(typeset(1));
    EXPECT_TRUE(typeset(3));
    EXPECT_EQ(times_typeset(3), 1u);
}

}  // namespace
}  // namespace quorbin::application::visual::editor
