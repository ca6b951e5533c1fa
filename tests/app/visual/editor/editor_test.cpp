/*
 * Drives the visual editor as a user or the source editor would, then checks both sides: the
 * source's text and selection, and the projection, rows and pixels made from them. Changes run
 * inside update, and what they cause is read only after it returns, when the two editors have
 * exchanged their selections. The first tests share the short paper; later ones derive fixtures
 * with a document of their own. Typesetting and picture decoding end at times of their own, so
 * tests that depend on them wait for the assets to be idle before they count or measure.
 */
#include "editor_fixture.h"

namespace quorbin::application::visual::editor {
namespace {

using namespace editor_testing;

// Without open_fresh nothing is projected or synced, so a caret at 3, inside the class command,
// stays where it was put instead of moving to a place that the visual editor could show.
TEST_F(VisualEditorTest, FollowsNothingWhileHidden) {
    set_caret(3);
    EXPECT_FALSE(editor->synced);
    EXPECT_TRUE(editor->projection.chunks().empty());
    EXPECT_EQ(selection().start, 3u);
}

TEST_F(VisualEditorTest, AFreshFileShowsTheCaretAtTheBodysStartAndWritesItBack) {
    open_fresh();
    // The body starts at 41, past both preamble lines. The source's selection and the synced one
    // must both be there, or the two editors would disagree from the start.
    const std::size_t body = paper.find("Hello");
    EXPECT_EQ(selection().start, body);
    EXPECT_EQ(selection().end, body);
    ASSERT_TRUE(editor->synced);
    EXPECT_EQ(editor->synced->start, body);

    // Opened to show a place, the caret is only snapped.
    set_caret(0);
    // Unlike Fresh, Targeted does not send the caret to the body's start: the wanted offset 0 goes
    // through the projection, and the source must end up with the stop found for it.
    open_fresh(SyncReason::Targeted);
    EXPECT_EQ(At{selection().start}, editor->projection.stop(At{0}, true));
}

TEST_F(VisualEditorTest, ASelectionSetOutsideIsWrittenBackWhereItShows) {
    open_fresh();
    const std::size_t begin = paper.find("begin{document}");
    const std::size_t formula = paper.find("x + y");
    // The carets fall in the begin command (25), the end command (89) and the formula (48). The
    // two ranges each have one end in visible text and the other in a command: 25 to 43 reaches
    // back out of the body, 70 to 89 runs past its end.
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
        // This is read after the write-back, so it may differ from what was set. The test names no
        // expected offsets: it asks that what was written back is already a place that shows, so
        // that putting it through the projection again changes nothing.
        const auto shown = std::pair{At{selection().start}, At{selection().end}};
        if (shown.first == shown.second)
            EXPECT_EQ(editor->projection.stop(shown.first, true), shown.first) << start;
        else
            EXPECT_EQ(editor->projection.shown_selection(shown.first, shown.second), shown) << start;
        // The synced range must match the source's adjusted selection, not the range that was
        // asked for.
        ASSERT_TRUE(editor->synced);
        EXPECT_EQ(std::pair(At{editor->synced->start}, At{editor->synced->end}), shown) << start;
    }
}

TEST_F(VisualEditorTest, EditsAndUndoShareTheSourcesOneHistory) {
    open_fresh();
    const std::size_t at = paper.find("Second");
    update([&](Context& window) {
        editor.update([&](VisualEditor& self) {
            // The edit is an insertion at 70 with the caret put after its 3 bytes, at 73. The 9
            // bytes read from 70 are then the new word, its space and the old one.
            self.apply({.text = "My ", .range = Range::at(at), .selection = Range::at(at + 3)}, window);
        });
    });
    EXPECT_EQ(source->value().substr(at, 9), "My Second");
    EXPECT_EQ(selection().start, at + 3);

    // True undoes and false redoes. Both go through the visual editor but are checked on the
    // source's text, which shows that the edit was recorded there.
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
    // The search runs in the source's current text when a change is applied, not when the table is
    // built, so each entry finds its words wherever the earlier entries have moved them.
    const auto at = [&](std::string_view needle) { return source->value().find(needle); };
    const std::pair<std::string_view, Change> changes[] = {
        {"typed",
         [&](InputBaseState& state) {
             state.change_text(input::TextReplacement::ranges({{Range::at(at("here")), "x"}}));
         }},
        {"two places at once",
         [&](InputBaseState& state) {
             // Both ranges are offsets in the text before either replacement. With the x typed,
             // Hello is at 41 and Second at 71, though turning Hello into Hi shortens what
             // precedes the second place by 3.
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
    // The changes build on each other, so their order matters: undo and redo act on the
    // replacement at two places just before them.
    for (const auto& [name, change] : changes) {
        update([&](Context&) { source.update([&](InputBaseState& state) { change(state); }); });
        // The projection must equal the source byte for byte after each change; a missed or
        // misplaced one would leave its offsets pointing into other text.
        EXPECT_EQ(editor->projection.source(), source->value()) << name;
    }
    // Many changes while hidden are caught up with when the editor shows again.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    for (int n = 0; n < 300; ++n)
        update([&](Context&) {
            // Each turn inserts directly before New, which moves it on by one: the insertions land
            // at 17, 18 and so on up to 316, as 300 separate changes rather than one.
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
            // Cleared first, so that the 0 checked below shows that a pointer selection asked for
            // no scrolling.
            self.reveal = 0;
            // The first argument is the fixed end and the second the moving one. Going from 45
            // back to 42 is stored as the range 42 to 45 with reversed set, so start stays below
            // end.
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
            // Read inside the update, straight after the call, before a frame can come between the
            // request and the check.
            EXPECT_EQ(self.reveal, 3);
        });
    });
    EXPECT_TRUE(selection().empty());
    // The goal handed over with a move is kept after the update. It is what the intent carried,
    // not something worked out from the caret's new offset.
    EXPECT_EQ(editor->goal, (motion::Goal{1, 30}));
}

TEST_F(VisualEditorTest, EditAsLatexTogglesTheCaretsChunkAndEndsWhenTheCaretLeaves) {
    open_fresh();
    // Asked anew at each call, since toggling and caret moves change which chunk is raw, or
    // whether there is one.
    const auto raw_id = [&] { return editor->projection.raw_chunk(); };
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    const auto first = raw_id();
    ASSERT_TRUE(first);
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    EXPECT_FALSE(raw_id());

    // Toggled a third time so that a chunk is raw again; otherwise the check after the caret
    // leaves would pass without proving anything.
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    set_caret(paper.find("Second"));
    EXPECT_FALSE(raw_id());
}

TEST_F(VisualEditorTest, TheMathTipFollowsACaretInsideAnInlineFormula) {
    open_fresh();
    // The tip's key is the offset of the opening dollar, 47. The caret goes to 49, just after the
    // x and so strictly inside the formula.
    const std::size_t formula = paper.find("$x");
    set_caret(formula + 2);
    const auto* shown = tip<math_tip::Tip>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->key, formula);
    EXPECT_NE(shown->formula.find("x + y"), std::string::npos);

    // At the formula's very edge, or in a blank one, there is none.
    set_caret(formula);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor->math_tip));
    // Offset 60 lies between the dollars of the blank formula: inside it, but with nothing to
    // preview.
    set_caret(paper.find("$ $") + 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor->math_tip));

    // Dismissed at this formula, it stays away while the caret stays in it.
    update([&](Context&) {
        editor.update([&](VisualEditor& self) { self.math_tip = math_tip::Dismissed{formula}; });
    });
    // The caret moves from the blank formula into the dismissed one, at 50. A dismissal carries
    // the formula's key, so it must hold there instead of giving way to a new tip.
    set_caret(formula + 3);
    EXPECT_TRUE(tip<math_tip::Dismissed>());
}

TEST_F(VisualEditorTest, WhileTextIsMarkedTheSelectionIsTheSourcesAndTheRawChunkStays) {
    open_fresh();
    update([&](Context&) { editor.update(&VisualEditor::toggle_raw); });
    // The raw chunk is the one with Hello, where opening put the caret. The marked text goes into
    // the paragraph at 70, a move that would end raw display if nothing were marked.
    const auto raw = editor->projection.raw_chunk();
    ASSERT_TRUE(raw);
    // A composition that begins in another chunk, as an input method may mark text there.
    const std::size_t second = paper.find("Second");
    update([&](Context& window) {
        source.update([&](InputBaseState& state) {
            // Input methods count in UTF-16 units while the source counts in bytes, so the offset
            // is converted first. The paper is plain ASCII, where the two agree.
            const Utf16Range utf16 = state.range_to_utf16(Range::at(second));
            state.replace_and_mark_text_in_range(utf16, "ka", std::nullopt, window);
        });
    });
    EXPECT_EQ(editor->projection.raw_chunk(), raw);
    ASSERT_TRUE(editor->synced);
    // While text is marked, the selection belongs to the composition: synced takes it as the
    // source has it, since snapping it would disturb the input method.
    EXPECT_EQ(editor->synced->start, selection().start);
    EXPECT_EQ(editor->synced->end, selection().end);

    // A newly opened file starts at the top, without the pictures kept for the old one's chunks.
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            // One entry is planted under key 7, so that the size of 0 below shows that opening a
            // file cleared the masks and not that there were none.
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
            // Set by hand in place of a real press. If it outlived the switch, a later mouse move
            // could go on with a selection that began before the editor was hidden.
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
    // The count starts after focusing and settling, so notifications from opening and from the
    // focus change are not in it.
    const Subscription counting = observe(source, [&] { ++notified; });
    // Long enough for several blinks: the last lines of this test show the source's caret going
    // from visible to hidden within 500 milliseconds.
    advance(std::chrono::seconds(3));
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(source->interaction().blink_cursor.visible());

    // Back in the source editor, its caret shows and blinks again.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    // Checked before time moves on: the caret starts its cycle visible as soon as the source
    // editor is back.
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
    // The mark is stored even though no one was notified, so the source editor has it to draw when
    // it shows again.
    EXPECT_EQ(source->display().diagnostics.entries().size(), 1u);

    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    // Switching over may notify too, so the count restarts. The same mark set again must then give
    // exactly one notification.
    notified = 0;
    mark();
    EXPECT_EQ(notified, 1);
}

TEST_F(VisualEditorTest, OnlyCitationKeysThatDifferDrawTheRowsAgain) {
    open_fresh();
    // The formulas' run that the opening asked for notifies the pictures when it ends, at a time of its own.
    ASSERT_TRUE(wait_until([&] {
        // All three must be idle: no run in progress, none waiting and no figure being decoded.
        // Any of them could still notify and be counted below.
        return !editor->assets->running && editor->assets->requests.empty() && !editor->assets->figures_busy;
    }));
    int notified = 0;
    const Subscription counting = observe(editor->assets, [&] { ++notified; });
    // Each call makes a new shared set, so the second set of the same single key has another
    // address. It must still count as equal, which a comparison of pointers would miss.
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
    // Both paragraphs start at the same left edge, so the second one's text stands in for the
    // first one's, with 2 pixels of tolerance.
    EXPECT_NEAR(caret->left(), second_line.left(), 2);
    EXPECT_LT(caret->bottom(), second_line.top());
    // Drawn in the caret's colour, where the background shows beside it.
    const Point middle = caret->center();
    EXPECT_NE(color_at(middle), color_at({middle.x - 4, middle.y}));

    const std::size_t second = paper.find("Second");
    // The range and the quote are both 17 bytes long, and so is the other quote tried below. That
    // one is therefore turned down for its wording and not for its length.
    EXPECT_EQ(editor->drawn(second, second + 17, "Second paragraph."), "Second paragraph.");
    // A quote of text that has changed since gives nothing.
    EXPECT_FALSE(editor->drawn(second, second + 17, "Another paragraph"));
}

// Rows are kept between frames, so a change that fails to renew one would leave an old picture on
// screen. After each step the frame drawn with kept rows is compared with one drawn after the
// cache is emptied; the two must agree in caret, leaves and pixels.
TEST_F(VisualEditorTest, AFrameAfterAChangeDrawsWhatAFrameMadeAfreshDraws) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t second = paper.find("Second");
    // The caret goes to 76, the end of the word Second, and the x is typed there. Offsets found in
    // the paper below that point stay valid for the steps that follow.
    set_caret(second + 6);
    // Each step changes one row or two and leaves the others as they were, or changes how all of them look.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a letter typed", [&] { type("x"); }},
        {"the caret in another row", [&] { press("up"); }},
        {"a selection across rows", [&] { press("shift-down shift-right"); }},
        {"the selection gone", [&] { press("left"); }},
        {"a selection made by the mouse",
         [&] {
             // The end of the drag is measured first, by putting the caret there and reading its
             // bounds; then the same is done for its start. Both must be on one line with the end
             // to the right, which the assertion below checks.
             set_caret(paper.find("here"));
             const Point to = editor->caret_bounds().value_or(Bounds()).center();
             set_caret(paper.find("Hello") + 1);
             settle();
             const Point from = editor->caret_bounds().value_or(Bounds()).center();
             // A failed assertion leaves only this step's function; the loop still goes on to
             // compare the frames.
             ASSERT_GT(to.x, from.x);
             drag(from, to);
             // A drag from 42 to 63 covers 21 bytes, so more than 10 shows that the mouse really
             // selected text and the step is not comparing an unchanged frame.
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
             // With the caret at the start of the second paragraph, backspace joins it to the
             // first, and the next step splits the two again from the caret left here.
             set_caret(second);
             press("backspace");
         }},
        {"a row split", [&] { press("enter"); }},
        {"a comment across rows",
         [&] {
             update([&](Context&) {
                 editor.update([&](VisualEditor& self) {
                     // The range runs from 55 in the first paragraph to 73 in the second, so more
                     // than one row has to show it.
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
             // The search answers some time after the query changes. Its highlights must be there
             // before the frames are compared, or they could arrive between the two.
             advance(std::chrono::seconds(1));
             ASSERT_FALSE(editor->find->pending);
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        settle();
        // All three are taken from the frame with kept rows, before the cache is cleared, since
        // the redraw replaces them.
        const auto caret = editor->caret_bounds();
        const auto leaves = editor->geometry.leaves().size();
        const auto kept = pixels_of(window().delegate.presented_scene());
        editor.update([](VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        EXPECT_EQ(editor->caret_bounds(), caret);
        EXPECT_EQ(editor->geometry.leaves().size(), leaves);
        // Compared as one truth value, so a failure says which step differed through the trace,
        // without listing pixels.
        EXPECT_TRUE(kept == pixels_of(window().delegate.presented_scene()));
    }
}

/// A figure whose picture is an SVG file of the project, which is decoded only once a row shows it.
class FigureDocument : public VisualEditorTest {
protected:
    // Replaces the base set-up without calling it, so that only this document's editors are made.
    // The files are written first because the project is opened on the folder when the root is
    // first drawn.
    void SetUp() override {
        folder.write("main.tex", text);
        folder.write("tall.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='500'>"
                                 "<rect width='400' height='500' fill='#ff0000'/></svg>");
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", std::string(text)});
                auto pictures = untypeset_pictures();
                // The pictures get their project before the editor is built on them, so the
                // figure's name can be looked up from the start.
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

// A theorem whose title shares its first line with the body, and whose body is long enough to wrap
// below the title.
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
    // Copied out, since the caret moves on below while the title line's position is still needed
    // for the click.
    const Bounds first = *editor->caret_bounds();
    EXPECT_GT(first.left(), title.right());
    EXPECT_LT(first.left(), title.right() + 16);
    // These two checks ask only for vertical overlap: the caret may be taller or shorter than the
    // title, but has to stand on its line.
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
    // The loop above gives up after 6 moves, so a caret that is stuck fails here instead of
    // hanging the test.
    EXPECT_LT(editor->caret_bounds()->top(), title.bottom());
    EXPECT_EQ(selection().start, every);

    // A press just after the title lands in the first word.
    click({first.left() + 12, first.center().y});
    // The click was 12 pixels right of the caret's place before Every. It must fall strictly
    // inside that word's 5 letters, neither at its start nor after it.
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
    // Turns an offset into a chunk's place in the list and then into its id, which is what
    // requests and unseen previews are recorded by.
    latex::projection::ChunkId chunk_at(std::size_t offset) const {
        const auto& projection = editor->projection;
        return projection.chunks()[projection.chunk_at(At{offset})].id;
    }

    // Built once for each test object, before SetUp uses it. The align has 150 numbered lines,
    // which puts its preview far below a window opened at its middle.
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
    // Only typesetting counts here: nothing is running and nothing waits.
    const auto settled = [&] { return !editor->assets->running && editor->assets->requests.empty(); };
    ASSERT_TRUE(wait_until(settled));

    // In the middle of the long display, shown as source, its preview lies far below the window.
    const std::size_t middle = text.find("u_{75}");
    set_caret(middle);
    press("z");
    // Asked for after the key press, from the projection as it is after the edit. The z went in at
    // this offset, so the offset still lies in the same display.
    const auto long_display = chunk_at(middle);
    EXPECT_EQ(editor->assets->unseen_previews, std::vector{long_display});
    // The request is queued but not started: one entry, marked live, for the long display, with
    // nothing running. Half a second without keys then lets it go.
    ASSERT_EQ(editor->assets->requests.size(), 1U);
    EXPECT_TRUE(editor->assets->requests.front().live);
    EXPECT_EQ(editor->assets->requests.front().chunk, long_display);
    EXPECT_FALSE(editor->assets->running);
    advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(wait_until(settled));

    // The short display's preview stands in view under its source.
    set_caret(text.find("x = y"));
    press("z");
    // The z typed in the long display comes after the short one, so the offset found in the
    // original text was still right for this caret.
    EXPECT_TRUE(editor->assets->unseen_previews.empty());
    // Either the run has begun or it is already over. What must not happen is a request left
    // waiting for the keys to rest, as the long display's was.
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

    // Offsets count bytes, and each Hebrew letter takes 2 in UTF-8: the first line runs from 41 to
    // 69, the second from 71 to 97.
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
    // The search includes the English word after the Hebrew ones, since the first line holds the
    // same two Hebrew words and would be found instead.
    const std::size_t hebrew = text.find("שלום עולם and");
    // Each line is tried from a caret in either script. The end is the offset of the newline, just
    // after the last letter. The third case adds 2 to pass one whole Hebrew letter; 1 would split
    // it.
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
        // Home is pressed from where End left the caret, so it has to cross the whole line and
        // both directions.
        press("home");
        EXPECT_EQ(selection().start, each.home);
    }
}

TEST_F(FigureDocument, APictureDecodedAfterItsRowWasLaidOutGivesTheRowItsHeight) {
    open_fresh();
    // Idle decoding alone is not enough: the text below must have been drawn too, since its
    // position is what gets compared.
    ASSERT_TRUE(wait_until([&] { return !editor->assets->figures_busy && find_text("Below the figure."); }));
    settle();
    // Nothing may still be moving, or the position read next could change without any fault in the
    // row's height.
    EXPECT_FALSE(is_animating());
    const auto below = find_text("Below the figure.");
    ASSERT_TRUE(below);
    // Clearing the cache forces the rows to be laid out with the picture already decoded. If the
    // first layout had kept a height from before decoding, the text would now jump.
    editor.update([](VisualEditor& self) { self.row_cache->clear(); });
    redraw();
    // The picture is 360 pixels high: laid out afresh, the text below it stands where it stood.
    EXPECT_GT(below->top(), 360);
    EXPECT_EQ(find_text("Below the figure."), below);
}

TEST_F(FigureDocument, AnSvgPictureInAColumnNarrowerThanItIsScaledDownToTheColumn) {
    // The picture is 400 wide, more than the whole window, so it can only fit by being scaled
    // down.
    constexpr float width = 360;
    resize({width, 600});
    open_fresh();
    ASSERT_TRUE(wait_until([&] { return !editor->assets->figures_busy; }));
    settle();
    const Scene& scene = window().delegate.presented_scene();
    const auto pixels = pixels_of(scene);
    const int columns = scene.pixel_bounds().width();
    // The bounds start inside out, with left at the full width and right at 0. If no red pixel is
    // found they stay so, and the assertion after the loop fails.
    int left = columns;
    int right = 0;
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        // The mask drops the top byte and leaves the colour, which must be exactly the picture's
        // red. Edge pixels blended with the background do not match.
        if ((pixels[at] & 0xffffff) != 0xff0000)
            continue;
        // Pixels are stored row by row, so the remainder gives the column: in rows of 360, index
        // 725 is column 5 of the third row.
        const int x = static_cast<int>(at % static_cast<std::size_t>(columns));
        left = std::min(left, x);
        // The right bound is one past the last red column, so the gap on that side is the width
        // less this value, with no further correction.
        right = std::max(right, x + 1);
    }
    ASSERT_LT(left, right);
    // Inside the row's padding of 2.5 rem on each side, and as far from either.
    EXPECT_GT(left, 40);
    EXPECT_LT(right, width - 40);
    // With left at 45 and right at 315, for example, both gaps are 45. One pixel of difference is
    // allowed for blended edges and rounding.
    EXPECT_NEAR(left, columns - right, 1);
}

}  // namespace
}  // namespace quorbin::application::visual::editor
