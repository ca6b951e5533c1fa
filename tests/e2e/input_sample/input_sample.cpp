// A code editor above two fields. F5 prints the focused one with its selections, and F6 plays an input
// method.

#include "platform/element/div.h"
#include "platform/host/desktop/desktop_host.h"
#include "platform/ui.h"
#include "tamsi/base/init.h"
#include "tamsi/base/input/marked_text.h"
#include "tamsi/base/input/state.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTimer>
#include <fmt/format.h>

#include <cstdio>

namespace quorbin::tamsi::base::input {
namespace {

QUORBIN_ACTION(sample, Report);
QUORBIN_ACTION(sample, Compose);
QUORBIN_ACTION(sample, Bold);
QUORBIN_ACTION(sample, Recompile);
QUORBIN_ACTION(sample, NextField);

void report(std::string_view line) {
    fmt::print("{}\n", line);
    // Output to a pipe is buffered in blocks, so without the flush a test would wait for a line
    // that is still held here.
    std::fflush(stdout);
}

/// Each call is the next step of composing "か".
void send_composition_step() {
    // Kept between calls: the first shows "k", the second replaces it with "ka", the third has no
    // preedit text and commits "か", and the fourth starts over.
    static int step = 0;
    const char* const preedits[] = {"k", "ka", ""};
    QInputMethodEvent event(preedits[step++ % 3], {});
    if (event.preeditString().isEmpty())
        event.setCommitString("か");
    // Delivered before the call returns, so "composed" is printed once the focused object has
    // handled the event.
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
    report("composed");
}

class Form final : public View {
public:
    explicit Form(Context& context)
        : inputs_{make_editor(context), make_input(context), make_input(context, {.default_value = "last"})} {
        // Listens to the editor alone, so changes in the two fields are never counted.
        keep(subscribe<InputEvent>(
            inputs_[0], [this](InputEvent event) { changes_ += event.kind == InputEvent::Change; }));
        inputs_[0].update(&InputBaseState::focus);
    }

    Element render(Context& context) override {
        // The fixed heights put the editor at 0 to 300 and the fields at 300 to 340 and 340 to
        // 380, which the tests' clicks rely on. The composition step goes through a zero timer so
        // that it runs from the event loop, after the F6 key has been handled.
        return v_flex()
            .key_context("Form")
            .size_full()
            .bg(colors::white)
            .font_family("monospace")
            .on_action<Report>(context.listener(this, &Form::report_focused))
            .on_action<Compose>([] { QTimer::singleShot(0, send_composition_step); })
            .on_action<Bold>([] { report("action bold"); })
            .on_action<Recompile>([] { report("action recompile"); })
            .on_action<NextField>([](Context& window) { window.focus_next(); })
            .child(div().h(300_px).child(inputs_[0]))
            .child(div().h(40_px).child(inputs_[1]))
            .child(div().h(40_px).child(inputs_[2]));
    }

private:
    void report_focused() {
        for (const auto& input : inputs_) {
            // With no input focused nothing is printed and the count is kept. The debug format
            // escapes a newline as \n, so text of several lines still makes the one line that the
            // test reads.
            if (input->is_focused())
                report(fmt::format("shown {:?} after {}", with_marks(input->buffer()),
                                   std::exchange(changes_, 0)));
        }
    }

    Entity<InputBaseState> inputs_[3];
    int changes_ = 0;
};

Result<void> run() {
    const auto host = TRY(make_desktop_host({"Inputs", "quorbin-inputs"}));
    // Holds a reference to the host, so it is declared after it and destroyed first.
    App application(*host);
    init();
    // Tab moves the focus from a field, but in the editor it indents instead, as the tests expect.
    application.bind_keys({{"f5", Report{}},
                           {"f6", Compose{}},
                           {"cmd-b", Bold{}},
                           {"cmd-enter", Recompile{}, "Form"},
                           {"tab", NextField{}, "Form"}});
    TRY(application.open_window({.bounds = WindowBounds{.bounds = {{20, 10}, {560, 440}}}},
                                [](Context& context) -> AnyView { return make_entity<Form>(context); }));
    host->run();
    return {};
}

}  // namespace
}  // namespace quorbin::tamsi::base::input

int main() {
    return quorbin::tamsi::base::input::run() ? 0 : 1;
}
