#include "platform/host/desktop/dialogs.h"

#include "platform/host/desktop/conversions.h"
#include "platform/host/desktop/keyboard.h"
#include "platform/host/desktop/x11.h"
#include "platform/task/clock.h"
#include "platform/window/window_options.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace quorbin::desktop {
namespace {

/// The file panel that Qt draws. Its fields take every key, even those they have no use for, such as Ctrl+Q:
/// a shortcut that its focused part does not claim goes to `unused_key` instead, so that the application's
/// own keys work over it as over any dialog of ours.
class FilePanel final : public QFileDialog {
public:
    /// No desktop's own panel takes files and folders together. In this one, with `files_and_folders`, a
    /// double click enters a folder, and the button takes it.
    FilePanel(bool files_and_folders, UnusedKey unused_key)
        : files_and_folders_(files_and_folders), unused_key_(std::move(unused_key)) {
        if (files_and_folders_)
            setOption(DontUseNativeDialog);
        if (unused_key_)
            QCoreApplication::instance()->installEventFilter(this);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (files_and_folders_ && !chosen.empty() &&
            std::ranges::all_of(chosen, [](const QString& name) { return QFile::exists(name); }))
            // NOLINTNEXTLINE(bugprone-parent-virtual-call): the file dialog's own would enter a folder.
            QDialog::accept();
        else
            QFileDialog::accept();
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget* widget = key_target(qobject_cast<QWidget*>(receiver));
        if (!widget)
            return false;
        auto& key = static_cast<QKeyEvent&>(*event);
        // Plain keys are the panel's: they type, move and answer it.
        if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // As Qt asks before a shortcut: a field claims Ctrl+C, Ctrl+Z and the like.
        QKeyEvent claim(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat());
        claim.ignore();
        QCoreApplication::sendEvent(widget, &claim);
        if (claim.isAccepted())
            return false;
        const auto keystroke = to_keystroke(key);
        return keystroke && unused_key_(*keystroke);
    }

private:
    /// The part of the panel that a key sent to `receiver` is for. A list that a part pops up lies in a
    /// window of its own: the field's list of completions takes the keys while it shows and hands them to the
    /// field, which keeps the focus, and the list that a drop-down such as "Look in:" opens takes the focus
    /// itself, so that its part is the one it was popped up from.
    QWidget* key_target(QWidget* receiver) const {
        if (!receiver)
            return nullptr;
        if (QWidget* popup = receiver->window(); popup->windowType() == Qt::Popup) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus->window() == popup)
                return is_part(popup->parentWidget()) ? focus : nullptr;
            receiver = focus;
        }
        return is_part(receiver) ? receiver : nullptr;
    }

    bool is_part(const QWidget* widget) const { return widget && (widget == this || isAncestorOf(widget)); }

    bool files_and_folders_;
    UnusedKey unused_key_;
};

/// An ampersand in a label would mark a shortcut.
QString to_label(std::string_view text) {
    return to_qt(text).replace('&', "&&");
}

/// Hands the keys that were typed before a question could be read on to the window that they were typed
/// into, as `KeysUnderWay` tells, with the releases of those keys. It goes with the question.
///
/// Each key is judged by the window system's stamp on it, against the window system's time when the question
/// came on screen. By our own clock, a stall just after the question opened would take the typing that went
/// on meanwhile for the answer, and those keys would be lost.
class KeysToWindow final : public QObject {
public:
    KeysToWindow(QWidget& box, QWindow& window) : QObject(&box), box_(&box), window_(&window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Expose && receiver == box_->windowHandle() && !keys_)
            start();
        const bool press = event->type() == QEvent::KeyPress;
        if ((!press && event->type() != QEvent::KeyRelease) || !for_box(receiver))
            return false;
        auto& key = static_cast<QKeyEvent&>(*event);
        bool passes = false;
        if (press) {
            if (!keys_)
                start();
            const auto keystroke = to_keystroke(key);
            passes = keystroke ? keys_->passes_on(*keystroke, pressed_at(key)) : !passed_.empty();
            if (passes)
                passed_.insert(key.key());
        } else {
            passes = passed_.contains(key.key());
            if (!key.isAutoRepeat())
                passed_.remove(key.key());
        }
        if (!passes || !window_)
            return false;
        const std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(window_, copy.get());
        return true;
    }

private:
    /// The question is on screen, or a key came before it was: a key that comes first was pressed before
    /// then.
    void start() {
        shown_ = window_system_clock()();
        started_ = now();
        keys_.emplace(started_);
    }

    /// The window system's milliseconds wrap around; a stamp is taken as the nearest to the question's. A key
    /// with no stamp was made by a program rather than typed, and is taken as pressed when it comes.
    Instant pressed_at(const QKeyEvent& key) const {
        const auto stamp = static_cast<std::uint32_t>(key.timestamp());
        if (!shown_ || stamp == 0)
            return now();
        return started_ + std::chrono::milliseconds(static_cast<std::int32_t>(stamp - *shown_));
    }

    bool for_box(QObject* receiver) const {
        if (receiver == box_ || receiver == box_->windowHandle())
            return true;
        auto* widget = qobject_cast<QWidget*>(receiver);
        return widget && box_->isAncestorOf(widget);
    }

    QWidget* box_;
    QPointer<QWindow> window_;
    /// The window system's time when the question came on screen, if it has a clock to ask.
    std::optional<std::uint32_t> shown_;
    /// Our own time then.
    Instant started_;
    std::optional<KeysUnderWay> keys_;
    /// The keys whose presses went on, whose releases follow them.
    QSet<int> passed_;
};

/// Takes over `dialog` and shows it above `parent`, which may be null.
void show_dialog(QDialog* dialog, QObject& owner, QWindow* parent, std::move_only_function<void()> finished) {
    QObject::connect(&owner, &QObject::destroyed, dialog, [dialog] { delete dialog; });
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finished = std::move(finished)]() mutable {
        dialog->deleteLater();
        if (auto answer = std::exchange(finished, nullptr))
            answer();
    });
    // Showing it sends our windows events, which must not arrive in the middle of the caller's update.
    QTimer::singleShot(0, dialog, [dialog, parent = QPointer(parent)] {
        dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->winId();
        dialog->windowHandle()->setTransientParent(parent);
        dialog->show();
    });
}

/// The file panel that was asked for and has not been answered. A second one would stack another modal
/// dialog over the window, and then neither took keys any more.
QPointer<QFileDialog>& pending_panel() {
    static QPointer<QFileDialog> panel;
    return panel;
}

/// Brings the pending panel forward, and answers `answer` with nothing chosen, as the panel's Cancel would,
/// once the caller's update has ended.
template <typename Answer>
void defer_to_pending_panel(QObject& owner, Answer answer) {
    raise_pending_panel();
    QTimer::singleShot(0, &owner, [answer = std::make_shared<Answer>(std::move(answer))] { (*answer)(); });
}

/// The folder that held what was chosen in the last panel answered, where the next one starts unless its
/// caller names a folder: as the user left it, rather than the folder that the program was started in.
QString& last_folder() {
    static QString folder;
    return folder;
}

/// A folder that is no longer there would show the folder that the program was started in.
void start_in(QFileDialog& dialog, const Path& folder) {
    for (const QString& start : {folder.empty() ? QString() : to_file_name(folder), last_folder()}) {
        if (!start.isEmpty() && QFileInfo(start).isDir())
            return dialog.setDirectory(start);
    }
}

std::vector<Path> chosen_paths(const QFileDialog& dialog) {
    std::vector<Path> paths;
    if (dialog.result() != QDialog::Accepted)
        return paths;
    const QStringList chosen = dialog.selectedFiles();
    std::ranges::transform(chosen, std::back_inserter(paths), to_path);
    if (!chosen.empty())
        last_folder() = QFileInfo(chosen.front()).absolutePath();
    return paths;
}

QMessageBox::Icon to_icon(PromptLevel level) {
    switch (level) {
    case PromptLevel::Warning: return QMessageBox::Warning;
    case PromptLevel::Critical: return QMessageBox::Critical;
    default: return QMessageBox::Information;
    }
}

void show_box(QWindow& window, const Prompt& prompt, HostWindow::PromptCallback done) {
    auto* box = new QMessageBox;
    box->setIcon(to_icon(prompt.level));
    box->setWindowTitle(to_qt(prompt.message));
    // The texts hold file names, which must not be taken for markup. The detail has no format setting of its
    // own.
    box->setTextFormat(Qt::PlainText);
    box->setText(to_qt(prompt.detail.empty() ? prompt.message : prompt.message + "\n\n" + prompt.detail));

    QList<QPushButton*> buttons;
    for (const std::string& answer : prompt.answers)
        buttons.push_back(box->addButton(to_label(answer), QMessageBox::ActionRole));
    if (!buttons.empty()) {
        box->setDefaultButton(buttons.front());
        const qsizetype last = buttons.size() - 1;
        const qsizetype escape =
            prompt.escape_answer ? std::min(static_cast<qsizetype>(*prompt.escape_answer), last) : last;
        box->setEscapeButton(buttons[escape]);
    }
    // A file panel over the window is modal: a question under it could be neither read nor answered. The
    // keys under way were typed into the panel, and go back to it.
    QWindow* over = &window;
    if (QFileDialog* panel = pending_panel(); panel && panel->isVisible() && panel->windowHandle())
        over = panel->windowHandle();
    if (prompt.amid_typing)
        new KeysToWindow(*box, *over);
    show_dialog(box, window, over, [box, buttons, done = std::move(done)]() mutable {
        const qsizetype index = buttons.indexOf(box->clickedButton());
        done(index < 0 ? std::nullopt : std::optional(static_cast<std::size_t>(index)));
    });
}

bool asks_the_same(const Prompt& one, const Prompt& other) {
    return one.level == other.level && one.message == other.message && one.detail == other.detail &&
           one.answers == other.answers && one.escape_answer == other.escape_answer;
}

/// The questions asked over one window, which lives as long as it does. A second question shown over the
/// first stacked two window-modal dialogs, and the one with the keyboard then took no key: one is on screen
/// at a time, and the others wait for its answer in the order they were asked, but for one that asks the same
/// as the question on screen or one waiting, which that one's answer answers too. Those still waiting when
/// the window goes go unanswered, as the question on screen does.
class Questions final : public QObject {
public:
    static Questions& of(QWindow& window) {
        auto* found = window.findChild<Questions*>(QString(), Qt::FindDirectChildrenOnly);
        return found ? *found : *new Questions(window);
    }

    void ask(Prompt prompt, HostWindow::PromptCallback done) {
        if (!shown_) {
            show(Asked{std::move(prompt), {}}, std::move(done));
            return;
        }
        if (asks_the_same(shown_->prompt, prompt)) {
            shown_->answers.push_back(std::move(done));
            return;
        }
        const auto same = std::ranges::find_if(
            waiting_, [&](const Asked& waiting) { return asks_the_same(waiting.prompt, prompt); });
        if (same != waiting_.end()) {
            same->answers.push_back(std::move(done));
            return;
        }
        waiting_.push_back(Asked{std::move(prompt), {}});
        waiting_.back().answers.push_back(std::move(done));
    }

private:
    struct Asked {
        Prompt prompt;
        std::vector<HostWindow::PromptCallback> answers;
    };

    explicit Questions(QWindow& window) : QObject(&window), window_(window) {}

    void show(Asked asked, HostWindow::PromptCallback done) {
        asked.answers.insert(asked.answers.begin(), std::move(done));
        shown_ = std::move(asked);
        show_box(window_, shown_->prompt, [this](std::optional<std::size_t> answer) {
            Asked answered = *std::exchange(shown_, std::nullopt);
            // An answer may ask a question itself, which then comes before those waiting.
            for (HostWindow::PromptCallback& done : answered.answers)
                done(answer);
            if (shown_ || waiting_.empty())
                return;
            Asked next = std::move(waiting_.front());
            waiting_.pop_front();
            HostWindow::PromptCallback first = std::move(next.answers.front());
            next.answers.erase(next.answers.begin());
            show(std::move(next), std::move(first));
        });
    }

    QWindow& window_;
    std::optional<Asked> shown_;
    std::deque<Asked> waiting_;
};

}  // namespace

void raise_pending_panel() {
    // One already answered is on its way out: raised, it would take the keyboard from the window it was over.
    if (QFileDialog* panel = pending_panel(); panel && panel->isVisible()) {
        panel->raise();
        panel->activateWindow();
    }
}

std::function<std::optional<std::uint32_t>()>& window_system_clock() {
    static std::function<std::optional<std::uint32_t>()> clock = x11::server_time;
    return clock;
}

void show_open_panel(QObject& owner, const PathPromptOptions& options, Desktop::PathsCallback done,
                     UnusedKey unused_key) {
    if (pending_panel())
        return defer_to_pending_panel(owner,
                                      [done = std::move(done)]() mutable { done(std::vector<Path>()); });
    auto* dialog = new FilePanel(options.files && options.directories, std::move(unused_key));
    if (options.files) {
        dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    }
    if (!options.prompt.empty()) {
        dialog->setWindowTitle(to_qt(options.prompt));
        dialog->setLabelText(QFileDialog::Accept, to_label(options.prompt));
    }
    start_in(*dialog, options.folder);
    pending_panel() = dialog;
    show_dialog(dialog, owner, QGuiApplication::focusWindow(), [dialog, done = std::move(done)]() mutable {
        pending_panel() = nullptr;
        done(chosen_paths(*dialog));
    });
}

void show_save_panel(QObject& owner, const Path& folder, std::string_view suggested_name,
                     Desktop::PathCallback done, UnusedKey unused_key) {
    if (pending_panel())
        return defer_to_pending_panel(owner, [done = std::move(done)]() mutable { done(std::nullopt); });
    auto* dialog = new FilePanel(false, std::move(unused_key));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    start_in(*dialog, folder);
    dialog->selectFile(to_qt(suggested_name));
    pending_panel() = dialog;
    show_dialog(dialog, owner, QGuiApplication::focusWindow(), [dialog, done = std::move(done)]() mutable {
        pending_panel() = nullptr;
        const std::vector<Path> paths = chosen_paths(*dialog);
        done(paths.empty() ? std::nullopt : std::optional(paths.front()));
    });
}

void show_prompt(QWindow& window, const Prompt& prompt, HostWindow::PromptCallback done) {
    Questions::of(window).ask(prompt, std::move(done));
}

}  // namespace quorbin::desktop
