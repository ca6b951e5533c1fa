#include "host_fixture.h"
#include "os/system.h"
#include "platform/element/canvas.h"
#include "platform/host/desktop/dialogs.h"
#include "platform/host/desktop/touch.h"
#include "platform/host/desktop/x11.h"
#include "platform/ui.h"
#include "support/overloaded.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWindow>
#include <xcb/xcb.h>

#include <chrono>
#include <thread>

namespace quorbin::test {
namespace {

using testing::ElementsAre;

std::vector<QFileDialog*> shown_file_panels() {
    std::vector<QFileDialog*> panels;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            panels.push_back(panel);
    }
    return panels;
}

// Asked again before the first panel is answered, as by a second click on a button that opens one, the
// program once had two modal panels over its window, and neither took a key.
TEST_F(HostTest, AFilePanelAskedForWhileOneIsPendingIsAnsweredAsCancelledAndAddsNone) {
    start_host();
    Desktop& desktop = host->desktop();
    std::vector<std::string> answers;
    auto answer = [&](std::string name) {
        return [&answers, name](const auto&) { answers.push_back(name); };
    };
    desktop.prompt_for_paths({}, answer("first"));
    desktop.prompt_for_new_path({}, "paper.zip", answer("save"));
    desktop.prompt_for_paths({}, answer("third"));
    ASSERT_TRUE(runs_until([&] { return answers.size() == 2 && shown_file_panels().size() == 1; }));
    EXPECT_THAT(answers, ElementsAre("save", "third"));

    // Once it is answered, the next request gets a panel of its own.
    shown_file_panels().front()->reject();
    ASSERT_TRUE(runs_until([&] { return answers.size() == 3 && shown_file_panels().empty(); }));
    desktop.prompt_for_new_path({}, "paper.zip", answer("again"));
    ASSERT_TRUE(runs_until([&] { return shown_file_panels().size() == 1; }));
    EXPECT_THAT(answers, ElementsAre("save", "third", "first"));
    shown_file_panels().front()->reject();
    EXPECT_TRUE(runs_until([&] { return answers.size() == 4; }));
}

// Ctrl+Q over the folder panel of a new project did nothing: the panel's field took every key, even those it
// had no use for.
TEST_F(HostTest, AShortcutThatAFilePanelHasNoUseForGoesToTheApplicationsOwnKeys) {
    start_host();
    Desktop& desktop = host->desktop();
    std::vector<std::string> offered;
    host->callbacks.key_in_panel = [&](const Keystroke& keystroke) {
        offered.push_back(keystroke.unparse(os::System::Linux));
        return true;
    };
    bool answered = false;
    auto answer = [&answered](const auto&) { answered = true; };
    const std::vector<std::function<void()>> panels = {
        [&] { desktop.prompt_for_paths({.files = false, .directories = true, .prompt = "Choose"}, answer); },
        [&] { desktop.prompt_for_paths({.multiple = true}, answer); },
        [&] { desktop.prompt_for_new_path({}, "paper.zip", answer); },
    };
    for (std::size_t index = 0; index < panels.size(); ++index) {
        SCOPED_TRACE(index);
        offered.clear();
        answered = false;
        panels[index]();
        ASSERT_TRUE(runs_until([] { return shown_file_panels().size() == 1; }));
        QFileDialog* panel = shown_file_panels().front();
        auto press = [&](int code, Qt::KeyboardModifiers modifiers, const QString& text) {
            QKeyEvent key(QEvent::KeyPress, code, modifiers, text);
            QApplication::sendEvent(panel->focusWidget() ? panel->focusWidget() : panel, &key);
        };
        // What the panel uses stays with it: a letter and Ctrl+A in its field, Escape for its Cancel.
        press(Qt::Key_B, Qt::NoModifier, "b");
        press(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        press(Qt::Key_Q, Qt::ControlModifier, QString(QChar(0x11)));
        EXPECT_THAT(offered, ElementsAre("ctrl-q"));
        EXPECT_FALSE(answered);
        if (index == 0) {
            // A part of a path typed into the field shows the folders it may stand for, in a list that takes
            // the keys while it shows and hands them to the field.
            const QTemporaryDir folder;
            ASSERT_TRUE(QDir(folder.path()).mkdir("chapters"));
            for (const QChar letter : folder.path() + "/chap")
                press(letter.toUpper().unicode(), Qt::NoModifier, letter);
            ASSERT_TRUE(runs_until([] { return QApplication::activePopupWidget() != nullptr; }));
            QWidget* list = QApplication::activePopupWidget();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(QChar(0x11)));
            QApplication::sendEvent(list->focusWidget() ? list->focusWidget() : list, &key);
            EXPECT_THAT(offered, ElementsAre("ctrl-q", "ctrl-q"));
            list->close();
            offered.pop_back();
        }
        // The lists of its drop-downs, "Look in:" and "Files of type:", take the focus while they show.
        while (QWidget* list = QApplication::activePopupWidget())
            list->close();
        for (QComboBox* drop_down : panel->findChildren<QComboBox*>()) {
            if (!drop_down->isVisible())
                continue;
            SCOPED_TRACE(drop_down->objectName().toStdString());
            drop_down->showPopup();
            ASSERT_TRUE(runs_until([] { return QApplication::activePopupWidget() != nullptr; }));
            QWidget* list = QApplication::activePopupWidget();
            ASSERT_TRUE(list->focusWidget());
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(QChar(0x11)));
            QApplication::sendEvent(list->focusWidget(), &key);
            EXPECT_THAT(offered, ElementsAre("ctrl-q", "ctrl-q"));
            drop_down->hidePopup();
            ASSERT_TRUE(runs_until([&] { return !list->isVisible(); }));
            offered = {"ctrl-q"};
        }
        press(Qt::Key_Escape, Qt::NoModifier, "\x1b");
        EXPECT_TRUE(runs_until([&] { return answered && shown_file_panels().empty(); }));
        EXPECT_THAT(offered, ElementsAre("ctrl-q"));
    }
}

TEST_F(HostTest, RunsJobsAndTimersInOrderAndAFloodOfJobsStarvesNothing) {
    start_host();
    std::string order;
    std::function<void()> flood = [&] { host->post(flood); };
    host->post([&] { order += "job "; });
    flood();
    host->start_timer(20ms, [&] {
        order += "late ";
        std::jthread([&] { host->post([&] { host->quit(); }); });
    });
    host->cancel_timer(host->start_timer(1ms, [&] { order += "cancelled "; }));
    host->start_timer(Duration::max(), [&] { order += "never "; });
    host->run();
    EXPECT_EQ(order, "job late ");
}

TEST_F(HostTest, TimersDueCloseTogetherFireInOneTurnAndNoneEarly) {
    start_host();
    std::string order;
    std::vector<std::pair<Instant, Instant>> fired;
    const auto timer = [&](Duration delay, std::string name) {
        const Instant deadline = host->now() + delay;
        host->start_timer(delay, [&, deadline, name] {
            fired.emplace_back(deadline, host->now());
            order += name + " ";
            // A job posted now runs in the next turn of the loop, after every timer of this one.
            host->post([&, name] { order += "after-" + name + " "; });
        });
    };
    // A debounce started again before it fires leaves no wake-up behind.
    host->cancel_timer(host->start_timer(50ms, [&] { order += "cancelled "; }));
    timer(300ms, "a");
    timer(308ms, "b");
    // Farther than a timer of that delay may be late: a turn of its own.
    timer(600ms, "c");
    host->start_timer(700ms, [&] { host->quit(); });
    host->run();
    EXPECT_EQ(order, "a b after-a after-b c after-c ");
    for (const auto& [deadline, at] : fired)
        EXPECT_GE(at, deadline);
}

TEST_F(HostTest, WhatATimerWakesRunsInTheSameTurnOfTheLoop) {
    start_host();
    int turns = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [&] { ++turns; });
    std::optional<int> fired_in, ran_in;
    // As a task that sleeps is woken: its timer posts its resumption.
    host->start_timer(20ms, [&] {
        fired_in = turns;
        host->post([&] {
            ran_in = turns;
            host->quit();
        });
    });
    host->run();
    ASSERT_TRUE(fired_in && ran_in);
    EXPECT_EQ(*ran_in, *fired_in);
}

/// A field of ASCII text whose caret is at its end.
struct Field final : View, InputHandler {
    Element render(Context&) override {
        return div()
            .size_full()
            .track_focus(focus)
            .child(canvas([self = entity_from(this), focus = focus](const Bounds& bounds, Context& context) {
                       context.handle_input(focus, self, bounds);
                   }).size_full())
            .id("field")
            .on_pinch([this](const PinchEvent& pinch) { zoom *= 1 + pinch.delta; })
            .on_drop<ExternalPaths>([this](const ExternalPaths& files) { dropped = files.paths; });
    }
    // The field holds ASCII alone, so a UTF-16 unit is a byte.
    std::optional<Utf16Selection> selected_text_range(Context&) override {
        return {{Utf16Range::at(Utf16{text.size()})}};
    }
    std::optional<Utf16Range> marked_text_range(Context&) override { return marked; }
    std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>&,
                                              Context&) override {
        return std::string(slice(text, {range.start.value(), range.end.value()}));
    }
    std::optional<Bounds> bounds_for_range(Utf16Range, Bounds element, Context&) override { return element; }
    void unmark_text(Context&) override { marked.reset(); }
    void replace_text_in_range(std::optional<Utf16Range> range, std::string_view with,
                               Context& context) override {
        replace_and_mark_text_in_range(range, with, {}, context);
        marked.reset();
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view with,
                                        std::optional<Utf16Range>, Context&) override {
        const Utf16Range old = range.value_or(marked.value_or(Utf16Range::at(Utf16{text.size()})));
        text.replace(old.start.value(), old.size().value(), with);
        marked =
            with.empty() ? std::nullopt : std::optional(Utf16Range::sized(old.start, Utf16{with.size()}));
    }

    FocusHandle focus = FocusHandle::create();
    std::string text = "ab";
    std::optional<Utf16Range> marked;
    std::vector<Path> dropped;
    float zoom = 1;
};

class HostWindowTest : public HostTest {
protected:
    void SetUp() override {
        start_host();
        application.emplace(*host);
        field = make_entity<Field>();
        handle = application
                     ->open_window({},
                                   [&](Context& context) -> AnyView {
                                       context.focus(field->focus);
                                       return field;
                                   })
                     .value();
        window = QGuiApplication::topLevelWindows().front();
        ASSERT_TRUE(runs_until([&] { return window->isActive() && handle.get()->frame_number() > 0; }));
    }

    void send(QEvent&& event) { QCoreApplication::sendEvent(window, &event); }

    /// Returns the text, with what is marked in brackets.
    std::string compose(const char* commit, const char* preedit, int replaced = 0) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit, -replaced, replaced);
        send(std::move(event));
        std::string shown = field->text;
        if (field->marked)
            shown.insert(field->marked->end.value(), "]").insert(field->marked->start.value(), "[");
        return shown;
    }

    std::optional<App> application;
    Entity<Field> field;
    WindowHandle handle;
    QWindow* window = nullptr;
};

TEST_F(HostWindowTest, InputMethodsComposeInTheDocument) {
    EXPECT_EQ(compose("", "k"), "ab[k]");
    EXPECT_EQ(compose("", "ka"), "ab[ka]");

    QInputMethodQueryEvent query(Qt::ImQueryAll);
    QCoreApplication::sendEvent(window, &query);
    EXPECT_EQ(query.value(Qt::ImSurroundingText).toString().toStdString(), "ab");
    EXPECT_EQ(query.value(Qt::ImCursorPosition).toInt(), 2);

    EXPECT_EQ(compose("K", "n"), "abK[n]");
    EXPECT_EQ(compose("", ""), "abK");
    EXPECT_EQ(compose("", "x"), "abK[x]");
    EXPECT_EQ(compose("Z", "y", 2), "aZ[y]");

    send(QMouseEvent(QEvent::MouseButtonPress, {5, 5}, {5, 5}, Qt::LeftButton, Qt::LeftButton, {}));
    EXPECT_EQ(field->text, "aZy");
    EXPECT_FALSE(field->marked);
}

// A program that stalled just after a question opened amid typing took the keys typed on meanwhile, which all
// came at once when it went on, for the answer: by the window system's stamps they were typing. The stamps
// are milliseconds that wrap around, and a key that a program made has none: it counts as pressed when it
// comes.
TEST_F(HostWindowTest, AQuestionAmidTypingJudgesKeysByWhenTheyWerePressedNotWhenTheyCome) {
    struct Case {
        std::uint32_t shown;
        /// When each key was pressed, after the question was shown; nothing for a key with no stamp.
        std::vector<std::pair<int, std::optional<std::int32_t>>> keys;
        /// What goes on to the text.
        std::string typed;
    };
    const Case cases[] = {
        {100'000,
         {{Qt::Key_C, -300}, {Qt::Key_D, 400}, {Qt::Key_E, 1000}, {Qt::Key_Escape, 2500}, {Qt::Key_F, 2510}},
         "cde"},
        {0xffff'ff00,
         {{Qt::Key_C, -300}, {Qt::Key_D, 400}, {Qt::Key_E, 1000}, {Qt::Key_Escape, 2500}},
         "cde"},
        {100'000, {{Qt::Key_C, -5000}, {Qt::Key_Escape, std::nullopt}, {Qt::Key_D, std::nullopt}}, "c"},
    };
    for (const auto& [shown, keys, typed] : cases) {
        SCOPED_TRACE(typed + " shown at " + std::to_string(shown));
        struct Clock {
            explicit Clock(std::uint32_t at)
                : own(std::exchange(desktop::window_system_clock(), [at] { return std::optional(at); })) {}
            ~Clock() { desktop::window_system_clock() = own; }
            std::function<std::optional<std::uint32_t>()> own;
        } clock(shown);
        const std::string before = field->text;
        std::optional<std::size_t> answer;
        bool answered = false;
        desktop::show_prompt(
            *window, {.message = "Changed on disk", .answers = {"Reload", "Keep"}, .amid_typing = true},
            [&](std::optional<std::size_t> given) {
                answer = given;
                answered = true;
            });
        QMessageBox* box = nullptr;
        ASSERT_TRUE(runs_until([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->windowHandle()->isExposed();
        }));

        // Delivered together, as after a stall.
        for (const auto& [code, after] : keys) {
            const QString text =
                code == Qt::Key_Escape ? QString("\x1b") : QKeySequence(code).toString().toLower();
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, code, Qt::NoModifier, text);
                key.setTimestamp(after ? shown + static_cast<std::uint32_t>(*after) : 0);
                QCoreApplication::sendEvent(box, &key);
            }
        }
        EXPECT_TRUE(runs_until([&] { return answered; }));
        EXPECT_EQ(answer, 1u);
        EXPECT_EQ(field->text, before + typed);
        EXPECT_TRUE(runs_until([] { return !QApplication::activeModalWidget(); }));
    }
}

// The question whether to keep a file changed on disk, asked while the one whether to save a file was open,
// stacked a second window-modal dialog over the first, and the keyboard then stayed with neither. A question
// waits for the one on screen to be answered, and one that asks the same as a question on screen or waiting
// is answered with it.
TEST_F(HostWindowTest, AQuestionAskedWhileOneIsOpenWaitsForItsAnswerOrIsAnsweredByTheSameQuestion) {
    const Prompt changed{.message = "Changed on disk", .answers = {"Reload", "Keep"}};
    const Prompt save{.message = "Save changes?", .answers = {"Save", "Discard", "Cancel"}};
    std::vector<std::pair<std::string, std::optional<std::size_t>>> answers;
    const auto ask = [&](const Prompt& prompt, std::string who) {
        desktop::show_prompt(*window, prompt, [&answers, who](std::optional<std::size_t> answer) {
            answers.emplace_back(who, answer);
        });
    };
    const auto shown = [] {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                boxes.push_back(box);
        }
        return boxes;
    };
    const auto answer_shown = [&](std::string_view text, std::string_view button) {
        ASSERT_TRUE(runs_until([&] {
            return shown().size() == 1 && shown().front()->text() == QString::fromUtf8(text);
        })) << (shown().empty() ? "none" : shown().front()->text().toStdString());
        for (QAbstractButton* each : shown().front()->buttons()) {
            if (each->text().remove('&') == QString::fromUtf8(button))
                each->click();
        }
    };

    ask(changed, "watcher");
    ask(save, "close");
    ask(changed, "own read");
    ask(save, "quit");
    answer_shown("Changed on disk", "Keep");
    ASSERT_TRUE(runs_until([&] { return answers.size() == 2; }));
    answer_shown("Save changes?", "Cancel");
    ASSERT_TRUE(runs_until([&] { return answers.size() == 4 && shown().empty(); }));
    EXPECT_THAT(answers, ElementsAre(std::pair{"watcher", std::optional<std::size_t>(1)},
                                     std::pair{"own read", std::optional<std::size_t>(1)},
                                     std::pair{"close", std::optional<std::size_t>(2)},
                                     std::pair{"quit", std::optional<std::size_t>(2)}));

    // Once none is open, the next opens at once.
    ask(save, "close again");
    answer_shown("Save changes?", "Save");
    EXPECT_TRUE(runs_until([&] { return answers.size() == 5; }));
}

// A hover card stayed when the pointer went from the word under it straight out of the window: the leave
// told the place of the last move, on the word.
TEST_F(HostWindowTest, ALeaveTellsWhereThePointerWentNotWhereItLastMoved) {
    auto move_to = [&](QPointF at) {
        send(QMouseEvent(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier));
    };
    const std::pair<QPoint, bool> cases[] = {{{-40, 30}, false}, {{30, 25}, true}};
    for (const auto& [went, over_the_window] : cases) {
        // The screenless platform tells the window of the pointer's move itself, which the server need not.
        QCursor::setPos(window->screen(), window->mapToGlobal(went));
        QCoreApplication::processEvents();
        move_to({20, 20});
        send(QEvent(QEvent::Leave));
        EXPECT_EQ(handle.get()->mouse_position(), Point(went.x(), went.y()));
        EXPECT_FALSE(handle.get()->is_window_hovered());
        EXPECT_EQ(Bounds({}, handle.get()->viewport_size()).contains(handle.get()->mouse_position()),
                  over_the_window);
        send(QEnterEvent(QPointF(20, 20), QPointF(20, 20), window->mapToGlobal(QPointF(20, 20))));
    }
}

TEST_F(HostWindowTest, DroppedFilesAreCopiedNeverMoved) {
    QMimeData data;
    data.setData("text/uri-list", "https://example.org/a\r\nfile:///a%20b.png\r\n");
    send(QDragEnterEvent({5, 5}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier));
    const auto frame = handle.get()->frame_number();
    ASSERT_TRUE(runs_until([&] { return handle.get()->frame_number() > frame; }));
    QDropEvent drop({5, 5}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_THAT(field->dropped, ElementsAre("/a b.png"));
}

TEST_F(HostWindowTest, DraggedTextIsRefusedAllTheWay) {
    QMimeData data;
    data.setText("words");
    send(QDragEnterEvent({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, {}));
    QDragMoveEvent move({9, 9}, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_NE(handle.get()->mouse_position(), (Point{9, 9}));
}

TEST_F(HostWindowTest, TheInputMethodHearsThatTheCaretMovedWithItsWindow) {
    bool told = false;
    const QObject listener;
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, &listener,
                     [&] { told = true; });
    const auto frame = handle.get()->frame_number();
    handle.get()->refresh();
    ASSERT_TRUE(runs_until([&] { return handle.get()->frame_number() > frame; }));
    told = false;
    window->setPosition(window->position() + QPoint(30, 30));
    EXPECT_TRUE(runs_until([&] { return told; }));
}

TEST_F(HostWindowTest, ATrackpadPinchReachesTheBoxUnderIt) {
    const QPointF place(5, 5);
    send(QNativeGestureEvent(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, place, place,
                             place, 0.5, {}));
    EXPECT_EQ(field->zoom, 1.5F);
}

TEST_F(HostWindowTest, EveryFormOfAClipboardItemComesBack) {
    const ClipboardItem items[] = {
        {.text = "é", .html = "<b>é</b>", .rtf = R"({\rtf1 \'e9})"},
        {.image = ClipboardImage{"image/png", std::string("\x89PNG\0!", 6)}},
        {.paths = {"/a b/100%.tex", "/é.png"}},
    };
    for (const ClipboardItem& item : items) {
        application->write_clipboard(item);
        EXPECT_EQ(application->read_clipboard(), item);
    }
}

TEST_F(HostWindowTest, ScreenReadersSeeNodesAndTheirText) {
    AccessibilityTree tree{
        .nodes =
            {
                {.id = 1, .role = Role::Window, .children = {2, 3}},
                {.id = 2, .role = Role::CheckBox, .label = "Draft", .toggled = Toggled::True},
                {.id = 3,
                 .role = Role::MultilineTextInput,
                 .children = {4, 5},
                 .text_selection = {{{4, 1}, {5, 1}}}},
                {.id = 4, .role = Role::TextRun, .value = "😀\n", .text_run = {.character_lengths = {4, 1}}},
                {.id = 5, .role = Role::TextRun, .value = "é", .text_run = {.character_lengths = {2}}},
            },
        .focus = 3};
    HostWindow& host_window = handle.get()->host_window();
    host_window.update_accessibility(tree);

    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(qApp)->child(0);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_TRUE(root->child(0)->state().checked);
    QAccessibleInterface* editor = root->focusChild();
    ASSERT_EQ(editor, root->child(1));
    EXPECT_EQ(editor->childCount(), 0);
    int start = 0;
    int end = 0;
    editor->textInterface()->selection(0, &start, &end);
    EXPECT_EQ(editor->textInterface()->text(start, end).toStdString(), "\né");

    const QAccessible::Id check_box = QAccessible::uniqueId(root->child(0));
    tree.nodes[0].children = {3};
    tree.nodes[3].value = "😁\n";
    host_window.update_accessibility(tree);
    EXPECT_EQ(root->child(0), editor);
    EXPECT_FALSE(QAccessible::accessibleInterface(check_box));
    EXPECT_EQ(editor->text(QAccessible::Value).toStdString(), "😁\né");
}

/// A window with a square that changes colour, which counts the presses on it.
struct Swatch final : View {
    Element render(Context&) override {
        // Small, so that its frames fit in what the connection holds while the server is held.
        return div()
            .size_full()
            .on_mouse_down(MouseButton::Left, [this](const MouseDownEvent&) { ++presses; })
            .child(div().size(8_px).bg(dark ? rgb(0x202020) : rgb(0xe0e0e0)));
    }
    bool dark = false;
    int presses = 0;
};

// After sending a frame, the window once waited on the main thread for the X server to answer, and a loaded
// machine kept the server waiting for a processor. A frame now waits for the answer to the one before, so
// that frames do not pile up in a slow server, while input goes on; another client's grab of the server
// holds the answer back.
TEST_F(HostTest, OnAnXServerAFrameWaitsForTheServerToShowTheOneBeforeWhileInputGoesOn) {
    if (!os::environment_variable("DISPLAY"))
        GTEST_SKIP() << "there is no X server";
    ScopedVariable x{"QT_QPA_PLATFORM", "xcb"};
    start_host();
    App application(*host);
    const Entity<Swatch> swatch = make_entity<Swatch>();
    const WindowHandle handle =
        application.open_window({}, [&](Context&) -> AnyView { return swatch; }).value();
    QWindow* window = QGuiApplication::topLevelWindows().front();
    const auto frames = [&] { return handle.get()->frame_number(); };
    const auto turn = [&] {
        swatch.update([&](Swatch& shown) {
            shown.dark = !shown.dark;
            swatch.notify();
        });
    };
    const auto press = [&] {
        const QPointF at(5, 5);
        QMouseEvent event(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(window, &release);
    };
    ASSERT_TRUE(runs_until([&] { return window->isExposed() && frames() > 0; }));

    const std::shared_ptr<void> other = desktop::x11::connect();
    ASSERT_TRUE(other);
    auto* server = static_cast<xcb_connection_t*>(other.get());
    // The server has answered for every frame so far: the next is drawn.
    desktop::x11::sync();
    turn();
    auto drawn = frames();
    ASSERT_TRUE(runs_until([&] { return frames() > drawn; }));

    xcb_grab_server(server);
    std::free(xcb_get_input_focus_reply(server, xcb_get_input_focus(server), nullptr));
    // The answer for that frame may have come before the grab, the next frame's cannot.
    turn();
    drawn = frames();
    ASSERT_TRUE(runs_until([&] { return frames() > drawn; }));
    // A press draws what is due first, so that it goes to what is shown: nothing is, yet.
    drawn = frames();
    press();
    turn();
    for (int pass = 0; pass < 10; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(swatch->presses, 1);
    EXPECT_EQ(frames(), drawn);

    xcb_ungrab_server(server);
    xcb_flush(server);
    EXPECT_TRUE(runs_until([&] { return frames() > drawn; }));
}

TEST(TouchGestures, FingersBecomeGestures) {
    const Point a{0, 0};
    const Point b{0, 50};
    const struct {
        std::vector<std::vector<Point>> steps;
        std::string_view consumed;
        std::string_view expected;
    } cases[] = {
        {{{a}, {{3, 3}}, {}}, "", "drag0 down up "},
        {{{a}, {b}, {}}, "", "drag0 scroll0 scroll1 scroll2 "},
        {{{a}, {b}, {}}, "drag0", "drag0 drag1 drag2 "},
        {{{a}, {b}, {}}, "hold0", "drag0 hold0 hold1 hold2 "},
        {{{a}, {a, b}, {a, b * 2}, {a}, {b}, {}}, "", "drag0 pinch0 pinch1 pinch2 "},
    };
    for (const auto& [steps, consumed, expected] : cases) {
        std::string sent;
        desktop::TouchGestures gestures([&](const HostEvent& event) {
            const auto phased = [](const char* name, const auto& gesture) {
                return name + std::to_string(static_cast<int>(gesture.phase));
            };
            const std::string name = match(
                event, [&](const TouchDragEvent& drag) { return phased("drag", drag); },
                [&](const LongPressEvent& hold) { return phased("hold", hold); },
                [&](const ScrollWheelEvent& scroll) { return phased("scroll", scroll); },
                [&](const PinchEvent& pinch) { return phased("pinch", pinch); },
                [](const MouseDownEvent&) { return std::string("down"); },
                [](const auto&) { return std::string("up"); });
            sent += name + ' ';
            return name == consumed;
        });
        for (const auto& fingers : steps) {
            gestures.update(fingers, 1s);
            if (consumed == "hold0")
                gestures.hold();
        }
        EXPECT_EQ(sent, expected);
    }
}

}  // namespace
}  // namespace quorbin::test
