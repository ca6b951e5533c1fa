#include "../toolbar/editor_fixture.h"
#include "app/visual/editor/surface.h"
#include "app/visual/find/find.h"
#include "app/visual/rows/rows.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <span>
#include <tuple>
#include <vector>

namespace quorbin::application::visual::find {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

class FindBar : public testing::EditorTest {
protected:
    void open(bool replacing = false) {
        on_editor([&](VisualEditor& self, Context& context) { open_find(self, replacing, context); });
    }
    /// Opens the bar and leaves what it starts to run.
    void open_unsettled(bool replacing = false) {
        editor.update([&](VisualEditor& self) { open_find(self, replacing, context()); });
    }
    /// Puts `text` in the query at once, as a paste does.
    void put_query(std::string_view text) {
        editor->find->query.update(
            [&](InputBaseState& field) { field.change_text(TextReplacement::whole(text), ChangeOptions{}); });
    }
    /// Types over the query, as the user does.
    void query(std::string_view text) {
        editor->find->query.update([&](InputBaseState& field) {
            field.focus();
            tamsi::base::input::select_all(field);
        });
        settle();
        type(text);
    }
    void replacement(std::string_view text) {
        editor->find->replacement.update([&](InputBaseState& field) {
            field.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        });
        settle();
    }
    std::string counter() const {
        const auto& screen = editor->find->screen;
        return screen.current ? std::to_string(*screen.current + 1) + "/" + std::to_string(screen.hits.size())
                              : "0/0";
    }
    std::string selected() const {
        const auto range = source->selections().active_range();
        return text().substr(range.start, range.size());
    }
    void step(bool backward = false) {
        on_editor([&](VisualEditor& self, Context& context) { find_step(self, backward, context); });
    }
    /// Replaces every hit, as the bar's button does.
    void replace_every_hit() {
        on_editor([](VisualEditor& self, Context& context) { replace_all(self, context); });
    }
    void undo() {
        on_editor([](VisualEditor& self, Context& context) { self.history(true, context); });
    }
    /// Replaces every hit of the query `from` in the text `before` by `to`, checks that the text then has
    /// each `from` replaced, and the counter, where `counter_after` gives it, and that undo gives `before`
    /// back.
    void expect_replace_all_undone(const std::string& before, std::string_view from, std::string_view to,
                                   std::string_view counter_after = {});
};

/// A book whose body is `count` paragraphs, "Paragraph N " and `rest` each, after `opening`.
std::string numbered_book(int count, std::string_view rest,
                          std::string_view opening = "\\documentclass{book}\n\\begin{document}\n\n") {
    std::string book(opening);
    for (int i = 0; i < count; ++i)
        book += fmt::format("Paragraph {} {}\n\n", i, rest);
    book += "\\end{document}\n";
    return book;
}

/// `text` with each `from` in it replaced by `to`, from the start on.
std::string each_replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

void FindBar::expect_replace_all_undone(const std::string& before, std::string_view from, std::string_view to,
                                        std::string_view counter_after) {
    replacement(to);
    replace_every_hit();
    EXPECT_EQ(text(), each_replaced(before, from, to));
    if (!counter_after.empty())
        EXPECT_EQ(counter(), counter_after);
    undo();
    EXPECT_EQ(text(), before);
}

TEST_F(FindBar, TypingSelectsAHitAndEnterMovesOnRoundTheEnds) {
    start("A cat, a \\textbf{cat} and a cat.\n");
    open();
    EXPECT_TRUE(find("visual-find"));
    EXPECT_EQ(counter(), "0/0");
    query("cat");
    EXPECT_EQ(counter(), "1/3");
    EXPECT_EQ(selected(), "cat");
    step();
    EXPECT_EQ(counter(), "2/3");
    step();
    step();
    EXPECT_EQ(counter(), "1/3");
    step(true);
    EXPECT_EQ(counter(), "3/3");
    // The keys of the bar do the same.
    press("enter");
    EXPECT_EQ(counter(), "1/3");
    press("shift-enter");
    EXPECT_EQ(counter(), "3/3");
    query("dog");
    EXPECT_EQ(counter(), "0/0");
    EXPECT_TRUE(source->selections().active().empty());
    press("escape");
    EXPECT_FALSE(editor->find->open);
    EXPECT_FALSE(find("visual-find"));
    EXPECT_TRUE(editor->focus.is_focused(context()));
}

TEST_F(FindBar, ABookIsSearchedOnceItsShownTextIsBuiltThoughItChangedMeanwhile) {
    std::string book =
        numbered_book(600, "has a cat and some more words to make it longer.",
                      "\\documentclass{book}\n\\title{A title}\n\\begin{document}\n\\maketitle\n\n");
    start(book);
    // Neither the opening nor the keys typed before the shown text is there wait for it to be built.
    open_unsettled();
    ASSERT_TRUE(editor->find->pending);
    EXPECT_FALSE(painted(*editor));
    put_query("cat");
    // An edit made while it is built adds a hit, and leaves the caret after it.
    const std::size_t at = book.find("Paragraph 7 ");
    source.update([&](InputBaseState& state) {
        state.change_text(TextReplacement::ranges({{Range{at, at}, "One more cat. "}}), ChangeOptions{});
    });
    const std::size_t caret = source->selections().active_range().start;
    EXPECT_TRUE(editor->find->pending);
    // The steps of the build pause for the input and the frames between them.
    settle();
    EXPECT_TRUE(editor->find->pending);
    advance(std::chrono::seconds(1));
    ASSERT_FALSE(editor->find->pending);
    // Put together from its parts on a worker, once.
    EXPECT_EQ(editor->find->screen.assembled_here, 0U);
    EXPECT_EQ(editor->find->screen.assembled_apart, 1U);
    // The hit after the caret is the current one; the caret stays where the edit left it, and a step lands
    // on that hit first.
    EXPECT_EQ(counter(), "9/601");
    EXPECT_EQ(source->selections().active_range(), (Range{caret, caret}));
    EXPECT_EQ(painted(*editor)->hits.size(), 601);
    step();
    EXPECT_EQ(counter(), "9/601");
    EXPECT_EQ(selected(), "cat");
    step();
    EXPECT_EQ(counter(), "10/601");

    // A change of the preamble builds the shown text again; Replace All pressed meanwhile waits for it, and
    // then replaces every match.
    replacement("dog");
    source.update([&](InputBaseState& state) {
        const std::size_t at = text().find("\\begin{document}");
        state.change_text(TextReplacement::ranges({{Range{at, at}, "\\newcommand{\\pet}{dog}\n"}}),
                          ChangeOptions{});
    });
    ASSERT_TRUE(editor->find->pending);
    editor.update([&](VisualEditor& self) { replace_all(self, context()); });
    EXPECT_NE(text().find("cat"), std::string::npos);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(text().find("cat"), std::string::npos);
    EXPECT_EQ(editor->find->screen.assembled_here, 0U);
    // What it replaced is built again as any edit of many chunks is.
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(editor->find->pending);
    EXPECT_EQ(counter(), "0/0");
}

TEST_F(FindBar, StepsPressedWhileTheShownTextIsBuiltOrPutTogetherWaitForIt) {
    std::string book = numbered_book(600, "has a cat and some more words to make it longer.");
    start(book);
    open_unsettled();
    ASSERT_TRUE(editor->find->pending);
    put_query("cat");
    // Every part built, and lent to the worker that puts them together.
    ScreenSearch& screen = editor->find->screen;
    ASSERT_TRUE(screen.prepare(editor->projection, std::numeric_limits<std::size_t>::max()));
    auto assembly = screen.assembly(editor->projection);
    ASSERT_TRUE(assembly);
    ASSERT_TRUE(screen.is_assembling());
    // Two steps meanwhile put nothing together here, and wait.
    on_editor([](VisualEditor& self, Context& context) {
        find_step(self, false, context);
        find_step(self, false, context);
    });
    EXPECT_TRUE(editor->find->pending);
    EXPECT_EQ(screen.assembled_here, 0U);
    EXPECT_FALSE(painted(*editor));
    // Once it is there, the first lands on the hit after the caret, as a step while the text is built does,
    // and the second goes on to the next.
    auto made = assembly->run();
    on_editor([&](VisualEditor& self, Context& context) {
        take_assembly(self, *assembly, std::move(made), context);
    });
    EXPECT_FALSE(editor->find->pending);
    EXPECT_EQ(screen.assembled_here, 0U);
    EXPECT_EQ(screen.assembled_apart, 1U);
    EXPECT_EQ(counter(), "2/600");
    EXPECT_EQ(selected(), "cat");
    EXPECT_TRUE(editor->find->waiting.empty());

    // So do steps pressed while the parts are still built, before any worker puts them together.
    start(book);
    open_unsettled();
    put_query("cat");
    ASSERT_TRUE(editor->find->pending);
    ASSERT_FALSE(editor->find->screen.is_assembling());
    on_editor([](VisualEditor& self, Context& context) {
        find_step(self, false, context);
        find_step(self, false, context);
    });
    EXPECT_TRUE(editor->find->pending);
    EXPECT_EQ(editor->find->waiting.size(), 2U);
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(editor->find->pending);
    EXPECT_EQ(editor->find->screen.assembled_here, 0U);
    EXPECT_EQ(editor->find->screen.assembled_apart, 1U);
    EXPECT_EQ(counter(), "2/600");
    EXPECT_TRUE(editor->find->waiting.empty());
}

TEST_F(FindBar, KeysPressedAllAtOnceBeforeTheShownTextIsThereDoWhatEachDoesWhenItWaitsAlone) {
    std::string book = numbered_book(400, "has a cat, a dog and a dogma.");
    enum class Key : std::uint8_t { Query, Step, Back, Replace, ReplaceAll };
    struct Pressed {
        Key key;
        std::string_view text = {};
    };
    // Each press, in turn, as the user makes it: `alone` waits after each step or replacement until what
    // waited is done, as when the keys come slowly.
    const auto run = [&](std::span<const Pressed> keys, bool alone) {
        start(book);
        open_unsettled(true);
        EXPECT_TRUE(editor->find->pending);
        for (const Pressed& each : keys) {
            on_editor([&](VisualEditor& self, Context& context) {
                switch (each.key) {
                case Key::Query:
                    self.find->query.update([&](InputBaseState& field) {
                        field.change_text(TextReplacement::whole(each.text), ChangeOptions{});
                    });
                    break;
                case Key::Step: find_step(self, false, context); break;
                case Key::Back: find_step(self, true, context); break;
                case Key::Replace:
                case Key::ReplaceAll:
                    self.find->replacement.update([&](InputBaseState& field) {
                        field.change_text(TextReplacement::whole(each.text), ChangeOptions::start_over());
                    });
                    if (each.key == Key::Replace)
                        replace_current(self, context);
                    else
                        replace_all(self, context);
                    break;
                }
            });
            settle();
            for (int wait = 0; alone && wait < 10'000 && !editor->find->waiting.empty(); ++wait)
                advance(std::chrono::milliseconds(1));
        }
        advance(std::chrono::seconds(5));
        EXPECT_TRUE(editor->find->waiting.empty());
        EXPECT_FALSE(editor->find->pending);
        redraw();
        return std::tuple{text(), source->selections().active_range(), counter(),
                          editor->rows.logical_scroll_top().item};
    };
    const std::vector<std::vector<Pressed>> cases = {
        {{Key::Query, "cat"}, {Key::Step}, {Key::Step}, {Key::Back}, {Key::Replace, "cow"}},
        {{Key::Query, "cat"}, {Key::Replace, "mouse"}, {Key::Replace, "mouse"}, {Key::Step}},
        // Replace all changes every chunk, and what follows it waits for them to be built again.
        {{Key::Query, "cat"},
         {Key::ReplaceAll, "a big cow"},
         {Key::Query, "do"},
         {Key::Step},
         {Key::Query, "dog"},
         {Key::Step},
         {Key::Replace, "hen"}},
        {{Key::Query, "dog"},
         {Key::Step},
         {Key::ReplaceAll, "pup"},
         {Key::Step},
         {Key::Back},
         {Key::Query, "pupma"},
         {Key::Step}},
    };
    for (const auto& keys : cases) {
        SCOPED_TRACE(fmt::format("{} keys, the second with \"{}\"", keys.size(), keys[1].text));
        const auto [text_together, selection_together, count_together, top_together] = run(keys, false);
        const auto [text_alone, selection_alone, count_alone, top_alone] = run(keys, true);
        EXPECT_TRUE(text_together == text_alone) << "the texts differ";
        EXPECT_TRUE(text_together != book);
        EXPECT_EQ(selection_together, selection_alone);
        EXPECT_EQ(count_together, count_alone);
        // Scrolled to the same row.
        EXPECT_EQ(top_together, top_alone);
    }
}

TEST_F(FindBar, WhatWaitsForTheShownTextIsDoneThoughTheBarClosedButNotOnceAnotherFileIsOpened) {
    std::string book = numbered_book(600, "has a cat.");
    const std::string replaced = each_replaced(book, "cat", "dog");
    const std::string other = "\\documentclass{article}\n\\begin{document}\nAnother cat.\n\\end{document}\n";
    enum class Then : std::uint8_t { Close, CloseAndClick, OpenAnother };
    const struct {
        const char* name;
        Then then;
        const std::string& text;
    } cases[] = {
        // Escape pressed at once after Replace all, as the bar is done with.
        {"closed", Then::Close, replaced},
        {"closed, and a click in the document", Then::CloseAndClick, book},
        {"another file", Then::OpenAnother, other},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        start(book);
        open_unsettled(true);
        editor->find->query.update([&](InputBaseState& field) {
            field.change_text(TextReplacement::whole("cat"), ChangeOptions{});
        });
        replacement("dog");
        ASSERT_TRUE(editor->find->pending);
        on_editor([](VisualEditor& self, Context& context) {
            find_step(self, false, context);
            replace_all(self, context);
        });
        ASSERT_EQ(editor->find->waiting.size(), 2U);
        if (each.then == Then::OpenAnother) {
            source.update([&](InputBaseState& state) {
                state.change_text(TextReplacement::whole(other), ChangeOptions::start_over());
            });
            editor.update([](VisualEditor& self) { self.file_opened(true, editor::SyncReason::Fresh); });
        } else {
            on_editor([](VisualEditor& self, Context& context) { close_find(self, context); });
            if (each.then == Then::CloseAndClick)
                select_text("Paragraph 300 ", true);
        }
        ASSERT_TRUE(editor->find->pending);
        advance(std::chrono::seconds(2));
        EXPECT_FALSE(editor->find->pending);
        EXPECT_TRUE(text() == each.text) << "the text is not as expected";
        EXPECT_TRUE(editor->find->waiting.empty());
    }
}

TEST_F(FindBar, WhatWaitsForTheShownTextIsNotDoneOnceTheCaretWasMovedOrTheTextEditedInTheDocument) {
    std::string book = numbered_book(600, "has a cat.");
    const struct {
        const char* name;
        bool step;
        bool typing;
    } cases[] = {
        {"a query typed, then a click", false, false},
        {"a step and Replace, then a click", true, false},
        {"a step and Replace, then a click and typing", true, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        start(book);
        open_unsettled(true);
        replacement("dog");
        query("cat");
        ASSERT_TRUE(editor->find->pending);
        if (each.step)
            on_editor([](VisualEditor& self, Context& context) {
                find_step(self, false, context);
                replace_current(self, context);
            });
        // The user clicks in the document before the shown text is there, and may type.
        select_text("Paragraph 300 ", true);
        std::string expected = book;
        std::size_t caret = book.find("Paragraph 300 ");
        if (each.typing) {
            update([&](Context& context) { context.focus(editor->focus); });
            type("New ");
            expected.insert(caret, "New ");
            caret += 4;
        }
        ASSERT_TRUE(editor->find->pending);
        advance(std::chrono::seconds(2));
        ASSERT_FALSE(editor->find->pending);
        // Nothing replaced, and the caret left where the user put it; the hits are counted from there.
        EXPECT_TRUE(text() == expected) << "the text changed";
        EXPECT_EQ(source->selections().active_range(), (Range{caret, caret}));
        EXPECT_EQ(counter(), "301/600");
        EXPECT_TRUE(editor->find->waiting.empty());
    }
}

TEST_F(FindBar, ReplacementsPressedWhileTheShownTextIsPutTogetherOnAWorkerWaitForItAndActWhereTheStepsLand) {
    std::string book = numbered_book(600, "has a cat.");
    // The paragraphs that hold "dog", and whether any other text changed.
    const auto replaced = [&] {
        std::string now = text();
        std::string found;
        for (std::size_t at = now.find("dog"); at != std::string::npos; at = now.find("dog", at + 1)) {
            const std::size_t start = now.rfind("Paragraph", at);
            found += now.substr(start, now.find('\n', at) - start) + " ";
        }
        for (std::size_t at = 0; (at = now.find("dog", at)) != std::string::npos;)
            now.replace(at, 3, "cat");
        return now == book ? found : "other changes";
    };
    const struct {
        bool all;
        const char* replaced;
        const char* counter;
    } cases[] = {
        // Two steps, then Replace: it acts where the steps land, the second hit, and moves on to the next.
        {false, "Paragraph 1 has a dog. ", "2/599"},
        {true, "", "0/0"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.all ? "Replace all" : "Replace");
        start(book);
        open_unsettled(true);
        editor->find->query.update([&](InputBaseState& field) {
            field.change_text(TextReplacement::whole("cat"), ChangeOptions{});
        });
        ScreenSearch& screen = editor->find->screen;
        ASSERT_TRUE(screen.prepare(editor->projection, std::numeric_limits<std::size_t>::max()));
        auto assembly = screen.assembly(editor->projection);
        ASSERT_TRUE(assembly);
        replacement("dog");
        on_editor([&](VisualEditor& self, Context& context) {
            find_step(self, false, context);
            find_step(self, false, context);
            if (each.all)
                replace_all(self, context);
            else
                replace_current(self, context);
        });
        // The replacement field changed meanwhile: the replacement is the text it had when pressed.
        replacement("cow");
        // Nothing is put together here, nor replaced, before the worker's text comes.
        EXPECT_EQ(screen.assembled_here, 0U);
        EXPECT_EQ(replaced(), "");
        auto made = assembly->run();
        on_editor([&](VisualEditor& self, Context& context) {
            take_assembly(self, *assembly, std::move(made), context);
        });
        EXPECT_EQ(screen.assembled_here, 0U);
        if (each.all) {
            EXPECT_EQ(text().find("cat"), std::string::npos);
            EXPECT_EQ(text().find("cow"), std::string::npos);
        } else {
            EXPECT_EQ(replaced(), each.replaced);
        }
        advance(std::chrono::seconds(1));
        EXPECT_EQ(counter(), each.counter);
        EXPECT_TRUE(editor->find->waiting.empty());
    }
}

TEST_F(FindBar, StepsAndReplacementsThatWaitedActOnTheHitsOfTheQueryTheyWerePressedFor) {
    std::string book = numbered_book(600, "has a cat, a dog and a dog.");
    start(book);
    open_unsettled(true);
    put_query("cat");
    ScreenSearch& screen = editor->find->screen;
    ASSERT_TRUE(screen.prepare(editor->projection, std::numeric_limits<std::size_t>::max()));
    auto assembly = screen.assembly(editor->projection);
    ASSERT_TRUE(assembly);
    replacement("cow");
    // Two steps and Replace for "cat", then "dog" typed and a step for it, all before the worker's text.
    on_editor([&](VisualEditor& self, Context& context) {
        find_step(self, false, context);
        find_step(self, false, context);
        replace_current(self, context);
    });
    query("dog");
    step();
    EXPECT_EQ(editor->find->waiting.size(), 4U);
    auto made = assembly->run();
    on_editor([&](VisualEditor& self, Context& context) {
        take_assembly(self, *assembly, std::move(made), context);
    });
    EXPECT_EQ(screen.assembled_here, 0U);
    // The steps for "cat" reached paragraph 1's, which Replace made a cow, and moved on to paragraph 2's;
    // "dog" was searched from there, and its step went on to the second dog of paragraph 2.
    const std::string now = text();
    EXPECT_EQ(now.find("cow"), now.find("Paragraph 1 ") + 18);
    EXPECT_EQ(now.find("cow", now.find("cow") + 1), std::string::npos);
    EXPECT_EQ(counter(), "6/1200");
    EXPECT_EQ(selected(), "dog");
    EXPECT_EQ(source->selections().active_range().start, now.find("dog", now.find("Paragraph 2 ") + 26));
}

TEST_F(FindBar, ALongTextIsSearchedAroundTheCaretFirstAndStepsAndReplacesOverEveryHit) {
    // Far more shown text than is searched at once, with "martingale" only far from the middle.
    std::string book;
    for (int paragraph = 0; paragraph < 300; ++paragraph) {
        for (int sentence = 0; sentence < 40; ++sentence)
            book += "Words with a cat and a \\textbf{dog} here. ";
        if (paragraph == 5 || paragraph == 30 || paragraph == 295)
            book += "A martingale. ";
        book += "\n\n";
    }
    start(book);
    const std::size_t middle = book.find("Words", book.size() / 2);
    select(middle, middle);
    open();
    advance(std::chrono::seconds(5));
    ASSERT_FALSE(editor->find->pending);
    // The query typed and what follows it in one update, before the worker's search of the rest comes in.
    const auto set_query = [](VisualEditor& self, Context& context, std::string_view query) {
        self.find->query.update([&](InputBaseState& field) {
            field.change_text(TextReplacement::whole(query), ChangeOptions{});
        });
        find_query_changed(self, context);
    };
    const auto count = [](std::string_view text, std::string_view word, std::size_t end = std::string::npos) {
        std::size_t found = 0;
        for (std::size_t at = text.find(word); at < end; at = text.find(word, at + 1))
            ++found;
        return found;
    };

    // None of its hits lies around the caret: once the rest is in, the first after the caret is gone to.
    on_editor([&](VisualEditor& self, Context& context) {
        set_query(self, context, "martingale");
        EXPECT_TRUE(self.find->screen.is_partial());
        EXPECT_TRUE(self.find->screen.hits.empty());
    });
    EXPECT_FALSE(editor->find->screen.is_partial());
    EXPECT_EQ(counter(), "3/3");
    EXPECT_EQ(source->selections().active_range(), Range::sized(book.rfind("martingale"), 10));
    redraw();
    EXPECT_TRUE(shows("3/3"));
    step();
    EXPECT_EQ(counter(), "1/3");

    // The worker's hits of an older query, and of the text before an edit, never show.
    update([&](Context& context) {
        editor.update([&](VisualEditor& self) {
            set_query(self, context, "dog");
            set_query(self, context, "cat");
        });
        source.update([&](InputBaseState& state) {
            state.change_text(TextReplacement::ranges({{Range::at(0), "A cat. "}}), ChangeOptions{});
        });
    });
    advance(std::chrono::milliseconds(100));
    const std::string edited = text();
    ASSERT_FALSE(editor->find->screen.is_partial());
    const auto painted_hits = painted(*editor)->hits;
    ASSERT_EQ(painted_hits.size(), count(edited, "cat"));
    for (std::size_t hit = 0; hit < painted_hits.size(); hit += 97)
        EXPECT_EQ(edited.substr(painted_hits[hit].source.start, painted_hits[hit].source.size()), "cat")
            << hit;

    // A step before the rest is in goes to the hit after the one chosen around the caret, counted among all.
    const std::size_t caret = edited.find("Words", edited.size() / 2);
    on_editor([&](VisualEditor& self, Context& context) {
        self.select(caret, caret, editor::CaretIntent::reset());
        set_query(self, context, "ca");
        set_query(self, context, "cat");
        ASSERT_TRUE(self.find->screen.is_partial());
        find_step(self, false, context);
        EXPECT_FALSE(self.find->screen.is_partial());
    });
    const std::size_t second = edited.find("cat", edited.find("cat", caret) + 1);
    EXPECT_EQ(source->selections().active_range(), Range::sized(second, 3));
    EXPECT_EQ(counter(), fmt::format("{}/{}", count(edited, "cat", second) + 1, count(edited, "cat")));

    // Replace before the rest is in replaces the first hit after the caret, which lies in the rest.
    replacement("process");
    on_editor([&](VisualEditor& self, Context& context) {
        self.select(caret, caret, editor::CaretIntent::reset());
        set_query(self, context, "martingale");
        replace_current(self, context);
    });
    std::string replaced = edited;
    replaced.replace(edited.rfind("martingale"), 10, "process");
    EXPECT_EQ(text(), replaced);
}

TEST_F(FindBar, ReplaceMovesOnEvenWhenTheReplacementEndsWithTheQuery) {
    start("cat and cat and cat.\n");
    open(true);
    query("cat");
    replacement("bobcat");
    const auto replace = [&] {
        on_editor([](VisualEditor& self, Context& context) { replace_current(self, context); });
    };
    replace();
    EXPECT_EQ(text(), "bobcat and cat and cat.\n");
    replace();
    EXPECT_EQ(text(), "bobcat and bobcat and cat.\n");
    replace();
    EXPECT_EQ(text(), "bobcat and bobcat and bobcat.\n");
}

TEST_F(FindBar, ReplaceLeavesFormulasAndSaysWhy) {
    start("Let $x$ be x.\n");
    open(true);
    query("x");
    replacement("y");
    on_editor([](VisualEditor& self, Context& context) { replace_current(self, context); });
    EXPECT_EQ(text(), "Let $x$ be x.\n");
    EXPECT_TRUE(told("This match was left as it is. Replace leaves formulas, picture file names, labels and "
                     "citations, and the text of macros and symbols alone."));
    EXPECT_EQ(counter(), "2/2");
    replace_every_hit();
    EXPECT_EQ(text(), "Let $x$ be y.\n");
}

TEST_F(FindBar, ReplaceAllCountsTheRangesItLeftOnce) {
    // Two matches in one citation share its range, which is left once, as is the formula.
    start("See \\cite{catcat}, a cat and $cat$.\n");
    open(true);
    query("cat");
    EXPECT_EQ(counter(), "1/4");
    replacement("dog");
    replace_every_hit();
    EXPECT_EQ(text(), "See \\cite{catcat}, a dog and $cat$.\n");
    EXPECT_TRUE(told("2 of the matches were left as they are. Replace leaves formulas, picture file names, "
                     "labels and citations, and the text of macros and symbols alone."));
}

TEST_F(FindBar, ReplaceAllTakesAStyledStretchThatAMatchHoldsWhole) {
    // "kit" shows as one word over the bold "ki" and the plain "t": its hit takes the bold's markup with it.
    start("See \\textbf{ki}t, a \\textbf{kit} b and a kit.\n");
    open(true);
    query("kit");
    replacement("set");
    replace_every_hit();
    EXPECT_EQ(text(), "See set, a \\textbf{set} b and a set.\n");
    query("a set b");
    replacement("one");
    replace_every_hit();
    EXPECT_EQ(text(), "See set, one and a set.\n");
    EXPECT_FALSE(told("left as"));
}

TEST_F(FindBar, ReplaceAllReachesTheNotesOfStatementsAndUndoRestoresThem) {
    for (const std::string_view eol : {"\n", "\r\n"}) {
        std::string before;
        for (const std::string_view line :
             {"\\begin{corollary}[Kähler]\\label{c}", "A Kähler form.", "\\end{corollary}", "",
              "\\begin{lemma}[Kähler]", "Body.", "\\end{lemma}"})
            before.append(line).append(eol);
        start(before);
        open(true);
        query("Kähler");
        EXPECT_EQ(counter(), "1/3") << eol.size();
        EXPECT_EQ(selected(), "Kähler");
        expect_replace_all_undone(before, "Kähler", "Bøgvad", "0/0");
    }
}

TEST_F(FindBar, HitsInTheNotesOfStatementsAreMarkedInTheirTitlesTheCurrentOneAsTheSelection) {
    start("\\begin{corollary}[Kähler]\\label{c}\nA Kähler form.\n\\end{corollary}\n\n"
          "\\begin{lemma}[Kähler]\nBody.\n\\end{lemma}\n");
    open();
    query("Kähler");
    const auto marks = [&] {
        redraw();
        // The colour of each note's hit, in the order of the text: 'S' the selection's, 'f' a faint one.
        std::string colours;
        for (const auto& chunk : editor->projection.chunks()) {
            const auto found = editor->note_marks->find(chunk.id);
            if (found == editor->note_marks->end())
                continue;
            for (const auto& mark : found->second) {
                const auto start = chunk.start().value() + mark.source.start.value();
                EXPECT_EQ(text().substr(start, mark.source.size().value()), "Kähler");
                colours += mark.color == tamsi::theme().colors.selection_background ? 'S' : 'f';
            }
        }
        return colours;
    };
    // The statement that the caret lands in shows as written, the hit selected in its leaf.
    EXPECT_EQ(counter(), "1/3");
    EXPECT_EQ(marks(), "f");
    step();  // To the corollary's text, which its leaf marks.
    EXPECT_EQ(marks(), "ff");
    step();
    EXPECT_EQ(marks(), "f");
    on_editor([](VisualEditor& self, Context& context) { close_find(self, context); });
    EXPECT_EQ(marks(), "");
}

TEST_F(FindBar, FootnotesAreSearchedOpenedWhereAHitIsAndReplacedAll) {
    const std::string before = "A compact set\\footnote{Every compact set is closed.} is closed, and compact "
                               "again.\r\n\r\nIn a note\\endnote{Not \\textbf{compact}.}.\r\n";
    start(before);
    open(true);
    query("compact");
    EXPECT_EQ(counter(), "1/4");
    step();
    EXPECT_EQ(counter(), "2/4");
    EXPECT_EQ(selected(), "compact");
    const std::size_t inside = before.find("compact", before.find("Every"));
    EXPECT_EQ(source->selections().active_range().start, inside);
    // The caret in it, the footnote is shown open, its text in place.
    const auto chunk = editor->projection.chunk_at(latex::projection::At{inside});
    const auto view = editor->projection.view(chunk);
    EXPECT_TRUE(std::ranges::any_of(view->leaves, [](const latex::projection::Leaf& leaf) {
        return leaf.text.find("Every compact set") != std::string::npos;
    }));

    expect_replace_all_undone(before, "compact", "closed", "0/0");
}

TEST_F(FindBar, ReplaceAllInFootnotesReplacesWhatTheCountShowsAndKeepsTheMarkup) {
    // Every "kit" below is shown text once its footnote is opened: the count, the steps both ways and
    // Replace all reach each of them, and nothing else of the source changes.
    const std::vector<std::string> cases = {
        "Plain kit.\\footnote{A \\textbf{kit}, see \\cite{key} and $x^2$.} End kit.\n",
        "A kit\\footnote{Outer kit\\endnote{Inner kit.} done.} end.\n",
        "A kit\\footnote{Note kit\\footnote{nested kit}.} end.\n",
        "A kit\\footnote{Note kit. % a comment\nstill kit.} end kit.\n",
        "A kit\\footnote{One kit.\r\nTwo kit.}\r\n\r\nNext kit.\r\n",
        "A kit\\footnote{} and kit.\n",
        "\\footnote{kit first} and kit.\n\nEnds kit\\footnote{last kit}\n",
        "\\section{kit\\footnote{A kit.}}\n\nBody kit.\n",
        "\\begin{figure}\n\\centering\n\\caption{A kit\\footnote{kit note}}\n\\end{figure}\n",
        "\\begin{itemize}\n\\item A kit\\footnote{kit in item}\n\\item kit\n\\end{itemize}\n",
        "\\begin{theorem}[kit\\footnote{kit in title}]\nBody kit\\footnote{kit in body}.\n\\end{theorem}\n",
        "Two kit\\footnote{kit and \\emph{kit} and kit} here\\footnote{kit}.\n",
        "A kit\\footnote{שלום kit שלום, kit\n\nkit}.\n",
    };
    for (const auto& before : cases) {
        SCOPED_TRACE(before);
        std::size_t total = 0;
        for (std::size_t at = 0; (at = before.find("kit", at)) != std::string::npos; at += 3)
            ++total;
        start(before);
        open(true);
        query("kit");
        ASSERT_EQ(counter(), fmt::format("1/{}", total));
        // Round the ends each way, every hit once.
        for (const bool backward : {false, true}) {
            std::set<std::size_t> seen;
            for (std::size_t i = 0; i < total; ++i) {
                step(backward);
                EXPECT_EQ(selected(), "kit");
                seen.insert(source->selections().active_range().start);
            }
            EXPECT_EQ(seen.size(), total) << backward;
        }
        expect_replace_all_undone(before, "kit", "kit box");
    }
}

TEST_F(FindBar, EnterGoesFirstToTheHitChosenForTheCaret) {
    start("cat one cat two cat end.\n");
    open();
    query("cat");
    step();
    EXPECT_EQ(counter(), "2/3");
    // Typing after the last hit makes that one current: Enter goes there before it moves on.
    on_editor([&](VisualEditor& self, Context& context) {
        context.focus(self.focus);
        const std::size_t at = text().find("end");
        self.select(at, at, editor::CaretIntent::reset());
    });
    type("x");
    EXPECT_EQ(counter(), "3/3");
    step();
    EXPECT_EQ(counter(), "3/3");
    EXPECT_EQ(source->selections().active_range().start, text().rfind("cat"));
    step();
    EXPECT_EQ(counter(), "1/3");

    // Opening again on a caret keeps the query and the caret; Enter then takes the hit at the caret.
    on_editor([](VisualEditor& self, Context& context) { close_find(self, context); });
    select(text().find("two"), text().find("two"));
    open();
    EXPECT_EQ(editor->find->query->value(), "cat");
    EXPECT_EQ(counter(), "3/3");
    EXPECT_TRUE(source->selections().active().empty());
    step();
    EXPECT_EQ(counter(), "3/3");
    EXPECT_EQ(selected(), "cat");
}

TEST_F(FindBar, TabMovesBetweenTheFieldsOnlyWithTheReplaceRow) {
    start("A cat.\n");
    open();
    press("tab");
    EXPECT_TRUE(editor->find->query->is_focused());
    on_editor([](VisualEditor& self, Context& context) { toggle_replacing(self, context); });
    EXPECT_TRUE(editor->find->replacement->is_focused());
    press("tab");
    EXPECT_TRUE(editor->find->query->is_focused());
    press("shift-tab");
    EXPECT_TRUE(editor->find->replacement->is_focused());
}

// A table wider than the editor keeps where it was scrolled sideways while a find step, or the caret, goes to
// another table and back: the row that holds the caret draws its blocks apart from the rows around it.
TEST_F(FindBar, TablesScrolledSidewaysStaySoAsStepsGoFromOneToTheOther) {
    const auto table = [](std::string_view word) {
        std::string row;
        for (int column = 0; column < 16; ++column)
            row += (column ? " & " : "") + std::string(word) + std::to_string(column) + "words";
        return "\\begin{tabular}{|" + std::string(16, 'l') + "|}\n\\hline\n" + row +
               " \\\\\n\\hline\n\\end{tabular}\n";
    };
    start("\\documentclass{article}\n\\begin{document}\n" + table("aa") + "\nBetween the tables.\n\n" +
          table("bb") + "\\end{document}\n");
    const auto x_of = [&](std::string_view word) {
        const auto place = editor->caret_place(text().find(word), true);
        return place ? place->first.x : 0.0f;
    };
    const float unscrolled_a = x_of("aa12words");
    const float unscrolled_b = x_of("bb12words");
    open();
    query("12words");
    redraw();
    const float a = x_of("aa12words");
    ASSERT_LT(a, unscrolled_a) << "the hit in the first table is not brought into view";
    step();
    redraw();
    const float b = x_of("bb12words");
    ASSERT_LT(b, unscrolled_b);
    EXPECT_EQ(x_of("aa12words"), a);
    step();
    redraw();
    EXPECT_EQ(x_of("aa12words"), a);
    EXPECT_EQ(x_of("bb12words"), b);
    // Scrolled by the wheel while it holds the hit, the first table stays so once the step has left it.
    const float row_y = editor->caret_place(text().find("aa0words"), true)->first.y;
    scroll({400, row_y + 5}, ScrollDelta::pixels(100, 0));
    redraw();
    const float wheeled = x_of("aa12words");
    ASSERT_GT(wheeled, a);
    step();
    redraw();
    EXPECT_EQ(x_of("aa12words"), wheeled);
}

// Opening in replace mode puts the caret where the first thing is to be typed: the query while there is none.
TEST_F(FindBar, OpeningToReplaceFocusesTheQueryUntilThereIsOne) {
    start("A cat and a dog.\n");
    open(true);
    EXPECT_TRUE(editor->find->query->is_focused());
    EXPECT_TRUE(editor->find->replacing);
    query("cat");
    open(true);
    EXPECT_TRUE(editor->find->replacement->is_focused());
    query("c");
    press("backspace");
    ASSERT_EQ(editor->find->query->value(), "");
    open(true);
    EXPECT_TRUE(editor->find->query->is_focused());
    // A selection becomes the query.
    select_text("dog");
    open(true);
    EXPECT_EQ(editor->find->query->value(), "dog");
    EXPECT_TRUE(editor->find->replacement->is_focused());
}

// Before the shown text of a long document is there, only a selection within a line is to become the query:
// one over several lines leaves the query to be typed, in replace mode too.
TEST_F(FindBar, OpeningToReplaceBeforeTheShownTextIsThereFocusesTheQueryThatNoSelectionWillSeed) {
    std::string book = numbered_book(600, "has a cat and some more words to make it longer.",
                                     "\\documentclass{book}\n\\begin{document}\n");
    for (const bool one_line : {true, false}) {
        start(book);
        const std::size_t at = book.find("Paragraph 3 ");
        select(at, one_line ? at + 11 : book.find("Paragraph 5 "));
        open(true);
        ASSERT_TRUE(editor->find->pending);
        EXPECT_EQ(editor->find->replacement->is_focused(), one_line) << one_line;
        EXPECT_EQ(editor->find->query->is_focused(), !one_line) << one_line;
        advance(std::chrono::seconds(1));
        ASSERT_FALSE(editor->find->pending);
        EXPECT_EQ(editor->find->query->value(), one_line ? "Paragraph 3" : "") << one_line;
    }
}

TEST_F(FindBar, OpeningSeedsTheQueryFromOneLineOfSelection) {
    start("A \\textbf{bold} word.\n\nNext one.\n");
    select_text("bold");
    open();
    EXPECT_EQ(editor->find->query->value(), "bold");
    EXPECT_EQ(counter(), "1/1");
    select(text().find("word"), text().find("Next") + 2);
    open();
    EXPECT_EQ(editor->find->query->value(), "bold");
}

TEST_F(FindBar, HandsOverWhatTheSourceCanFind) {
    start("Pages 1--2.\n");
    EXPECT_EQ(active_find(*editor), std::nullopt);
    open(true);
    query("–");
    EXPECT_EQ(counter(), "0/0");
    query("--");
    EXPECT_EQ(active_find(*editor), (Handover{"--", false, true}));
    on_editor([](VisualEditor& self, Context& context) { close_find(self, context); });
    EXPECT_EQ(active_find(*editor), std::nullopt);
}

TEST_F(FindBar, HandsOverTheSourceOfAHitSpelledOtherwise) {
    start("Wait\\ldots{} here.\n");
    open();
    query("…");
    EXPECT_EQ(counter(), "1/1");
    EXPECT_EQ(active_find(*editor), (Handover{"\\ldots{}", false, false}));
}

TEST_F(FindBar, TypingAQueryBuildsAgainOnlyTheTitleAndTheRowsTheCaretLeavesOrEnters) {
    std::string paper =
        "\\documentclass{article}\n\\title{A Study of Sums}\n\\begin{document}\n\\maketitle\n\n";
    for (int i = 0; i < 12; ++i)
        paper +=
            fmt::format("\\section{{Part {0}}}\\label{{s{0}}}\n\nWith $x_{0} + y$ as in \\ref{{s{0}}}, a sum "
                        "of terms {0}.\n\n",
                        i);
    paper += "\\end{document}\n";
    start(paper);
    // The formulas' pictures come at a time of their own and build their rows again when they do: wait for
    // them, so that only the query's letters build rows from here on.
    ASSERT_TRUE(wait_until([&] {
        return !editor->assets->running && editor->assets->requests.empty() && !editor->assets->figures_busy;
    }));
    select_text("terms 3", true);
    open();
    redraw();
    const auto chunks = [&] { return editor->projection.chunks(); };
    // The builds of before are held, not only their addresses: a build replaced goes to the drop thread, and
    // one made after it is freed may take its place in memory, which would look like no build at all.
    const auto built = [&](std::size_t row) -> std::shared_ptr<const rows::Built> {
        const rows::Cached* cached = editor->row_cache->find(chunks()[row].id);
        return cached ? cached->built : nullptr;
    };
    std::vector<std::shared_ptr<const rows::Built>> before;
    for (std::size_t row = 0; row < chunks().size(); ++row)
        before.push_back(built(row));
    const auto title = std::ranges::find_if(
        before, [](const std::shared_ptr<const rows::Built>& row) { return row && row->shows_title; });
    ASSERT_NE(title, before.end());
    const auto chunk_of = [&](std::size_t offset) {
        return editor->projection.chunk_at(latex::projection::At{offset});
    };
    const std::size_t title_row = static_cast<std::size_t>(title - before.begin());
    std::size_t caret_row = chunk_of(source->selections().active_range().start);

    // Each letter changes the title's marks and may take the caret to another row; the rows of formulas and
    // references stay as they were built.
    for (const std::string_view typed : {"s", "su", "sum"}) {
        query(typed);
        redraw();
        const std::size_t entered = chunk_of(source->selections().active_range().start);
        std::vector<std::size_t> built_again;
        for (std::size_t row = 0; row < before.size(); ++row) {
            if (before[row] && built(row) != before[row] && row != caret_row && row != entered)
                built_again.push_back(row);
            before[row] = built(row);
        }
        EXPECT_EQ(built_again, std::vector<std::size_t>{title_row}) << typed;
        caret_row = entered;
    }
    EXPECT_EQ(selected(), "sum");
    EXPECT_EQ(assets->title_hits().query, "sum");
}

TEST_F(FindBar, AQueryLetterPaintsLittleMoreThanTheHitsItChanges) {
    // A hit on every line, each at a place of its own: a letter lengthens every mark, and the lines between
    // the marks stay as they were.
    std::string text;
    for (int i = 0; i < 30; ++i) {
        std::string words;
        for (int word = 0; word < i * 5 % 17; ++word)
            words += "word ";
        text += fmt::format("Line {} {}with a sum in it.\n\n", i, words);
    }
    start(text);
    open();
    query("s");
    redraw();
    for (const std::string_view typed : {"su", "sum"}) {
        window().area_painted = 0;
        query(typed);
        redraw();
        EXPECT_GT(window().area_painted, 0) << typed;
        // Not a tenth of the window: merging the marks' areas into a few rectangles painted it nearly whole.
        EXPECT_LT(window().area_painted * 10, std::int64_t{1400} * 700) << typed;
    }
    EXPECT_EQ(counter(), "1/30");
}

TEST_F(FindBar, HitsInCardsAndTablesArePaintedByTheirRowsOverTheirBackgrounds) {
    // A table paints its cells, and a card its background, over anything painted under the row: their hits
    // would not show, or show lighter.
    start("A cat here.\n\n\\begin{tabular}{ll}\na cat & b \\\\\nc & d\n\\end{tabular}\n\n"
          "\\begin{theorem}\nA cat in a card.\n\\end{theorem}\n\nAnd a cat.\n");
    open();
    query("cat");
    redraw();
    EXPECT_EQ(counter(), "1/4");
    std::set<latex::projection::ChunkId> painted_over;
    for (const auto& [leaf, ranges] : *editor->found)
        painted_over.insert(latex::projection::chunk_of(leaf));
    std::set<latex::projection::ChunkId> by_rows;
    for (const auto& [leaf, ranges] : *editor->backgrounds)
        for (const auto& range : ranges)
            if (range.value.s < 0.2f)
                by_rows.insert(latex::projection::chunk_of(leaf));
    const auto chunk_of = [&](std::string_view word) {
        return editor->projection
            .chunks()[editor->projection.chunk_at(latex::projection::At{text().find(word)})]
            .id;
    };
    EXPECT_EQ(painted_over, (std::set{chunk_of("A cat here"), chunk_of("And a cat")}));
    EXPECT_EQ(by_rows, (std::set{chunk_of("a cat &"), chunk_of("A cat in")}));
}

TEST_F(FindBar, TheHitsArePaintedOverTheRowsAndAStepDecoratesAgainOnlyTheRowsOfTheSelection) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += fmt::format("Paragraph {} has a cat in it.\n\n", i);
    start(text);
    open();
    redraw();
    // Neither the letters of the query nor its hits in every row lay out a row again: the caret's row is laid
    // out in every frame anyway, and the selection stays in it.
    std::size_t laid_out = editor->row_cache->laid_out();
    query("cat");
    redraw();
    EXPECT_EQ(editor->row_cache->laid_out(), laid_out);
    const auto chunk_of_current = [&] {
        return editor->projection
            .chunks()[editor->projection.chunk_at(
                latex::projection::At{source->selections().active_range().start})]
            .id;
    };
    // The hit shown as the selection is the current one, in the caret's row; every other hit is faint. The
    // rows paint the selection, the surface the hits.
    const auto marked_rows = [&] {
        std::set<latex::projection::ChunkId> faint;
        std::set<latex::projection::ChunkId> current;
        for (const auto& [leaf, ranges] : *editor->found) {
            for (const auto& range : ranges)
                (range.value.s < 0.2f ? faint : current).insert(latex::projection::chunk_of(leaf));
        }
        std::set<latex::projection::ChunkId> selected;
        for (const auto& [leaf, ranges] : *editor->backgrounds)
            selected.insert(latex::projection::chunk_of(leaf));
        EXPECT_EQ(selected, current);
        return std::pair{faint.size(), current};
    };
    EXPECT_EQ(marked_rows(), (std::pair{std::size_t{8}, std::set{chunk_of_current()}}));
    // Where the leaves were laid out: a box behind each hit's text, on its line.
    const auto boxes = surface::found_boxes(editor->geometry, *editor->found, -1e6f, 1e6f, false);
    ASSERT_EQ(boxes.size(), 9u);
    for (const auto& box : boxes)
        EXPECT_GT(box.bounds.size.width, 0.0f);

    for (const bool backward : {false, false, true}) {
        const std::size_t before = editor->rows_decorated;
        laid_out = editor->row_cache->laid_out();
        step(backward);
        redraw();
        // The selection left one row, laid out again bare, and reached the next, decorated again.
        EXPECT_EQ(editor->rows_decorated - before, 1u);
        EXPECT_EQ(editor->row_cache->laid_out() - laid_out, 1u);
        EXPECT_EQ(marked_rows(), (std::pair{std::size_t{8}, std::set{chunk_of_current()}}));
    }
    const std::size_t before = editor->rows_decorated;
    redraw();
    EXPECT_EQ(editor->rows_decorated, before);
    // A query with other hits decorates and lays out again only the caret's row, where the selection moved.
    laid_out = editor->row_cache->laid_out();
    put_query("in it");
    redraw();
    EXPECT_EQ(editor->rows_decorated - before, 1u);
    EXPECT_EQ(editor->row_cache->laid_out(), laid_out);
    EXPECT_EQ(marked_rows(), (std::pair{std::size_t{8}, std::set{chunk_of_current()}}));
}

TEST_F(FindBar, TitleHitsReachThePictureEntityWhileTheBarIsOpen) {
    start("\\documentclass{article}\n\\title{A Study}\n\\begin{document}\n\\maketitle\n\nA study.\n"
          "\\end{document}\n");
    open();
    query("study");
    EXPECT_EQ(counter(), "2/2");
    EXPECT_EQ(selected(), "study");
    EXPECT_EQ(assets->title_hits().query, "study");
    EXPECT_EQ(assets->title_hits().current, std::nullopt);
    // The title's source is in the preamble: the view goes to the title block, and the selection stays.
    step();
    redraw();
    EXPECT_EQ(counter(), "1/2");
    EXPECT_EQ(assets->title_hits().current, 0u);
    EXPECT_EQ(selected(), "study");
    on_editor([](VisualEditor& self, Context& context) { close_find(self, context); });
    redraw();
    EXPECT_EQ(assets->title_hits(), TitleHits{});
}

}  // namespace
}  // namespace quorbin::application::visual::find
