// A window that uses a little of everything in the framework, and prints what happens to it.

#include "os/system.h"
#include "platform/element/anchored.h"
#include "platform/element/canvas.h"
#include "platform/element/deferred.h"
#include "platform/element/uniform_list.h"
#include "platform/host/desktop/desktop_host.h"
#include "platform/ui.h"
#include "support/utf8.h"

#include <cstdio>

namespace quorbin::sample {
namespace {

// Each of these actions has a key bound to it in run() and a handler on the root element in
// Sample::render. A new one needs both to do something.
QUORBIN_ACTION(sample, Copy);
QUORBIN_ACTION(sample, Paste);
QUORBIN_ACTION(sample, Open);
QUORBIN_ACTION(sample, Save);
QUORBIN_ACTION(sample, Ask);
QUORBIN_ACTION(sample, Zoom);
QUORBIN_ACTION(sample, Describe);

// The list gets this count and Sample::row instead of ready elements, so a row is made from its
// index when the list asks for it.
constexpr std::size_t row_count = 100'000;

// The flush matters when stdout is a pipe or a file: it is then buffered in blocks, and a reader
// would see the lines late or in bursts.
template <typename... Args>
void report(fmt::format_string<Args...> format, Args&&... args) {
    std::puts(fmt::format(format, std::forward<Args>(args)...).c_str());
    std::fflush(stdout);
}

Task<> choose_paths() {
    const auto paths =
        co_await app().prompt_for_paths({.directories = true, .multiple = true, .prompt = "Upload"});
    // The paths are wrapped in a ClipboardItem only to borrow its plain text form. An item with no
    // plain text prints "chose nothing".
    report("chose {}", ClipboardItem{.paths = *paths}.plain_text().value_or("nothing"));
}

Task<> choose_new_path() {
    const auto path = co_await app().prompt_for_new_path(*os::environment_variable("HOME"), "paper.pdf");
    report("chose {}", path->value_or("nothing"));
}

// The handler opens the prompt while its Context is at hand and passes in only the task. This
// coroutine owns that task in its frame, so it holds no reference to the Context while it waits.
Task<> report_answer(Task<std::optional<std::size_t>> question) {
    const auto answer = co_await std::move(question);
    report("answer {}", answer.value());
}

class Sample final : public View, public InputHandler {
public:
    // Focus is taken at construction, so keys and actions have a target before anything is
    // clicked.
    explicit Sample(Context& context) { context.focus(focus_); }

    Element render(Context& context) override {
        return v_flex()
            .id("sample")
            .size_full()
            .p(16_px)
            .gap(12_px)
            .bg(colors::white)
            .track_focus(focus_)
            .on_key_down([](const KeyDownEvent& event) {
                report("key {}{}", event.keystroke.unparse(),
                       event.keystroke.shifted_key.empty() ? "" : " as " + event.keystroke.shifted_key);
            })
            .on_drop<ExternalPaths>(
                [](const ExternalPaths& files) { report("dropped {}", files.paths.at(0)); })
            .on_action<Copy>(context.listener(this, &Sample::copy))
            .on_action<Paste>(context.listener(this, &Sample::paste))
            .on_action<Open>([] { choose_paths().detach(); })
            .on_action<Save>([] { choose_new_path().detach(); })
            .on_action<Ask>([](Context& context) {
                report_answer(context.prompt({.message = "Convert <b>a.tex</b>?",
                                              .detail = "It is in Latin-1.",
                                              .answers = {"Convert", "Cancel"}}))
                    .detach();
            })
            .on_action<Zoom>([](Context& context) { context.host_window().zoom(); })
            .on_action<Describe>([](Context& context) {
                const auto [mode, bounds] = context.host_window().window_bounds();
                // The frame is what the window's outer bounds have beyond the viewport, and it is
                // taken off the reported size. With 580x480 for both bounds and a viewport of
                // 560x440, the frame is 20x40 and the line ends in 560x440.
                const Size content =
                    bounds.size - (context.host_window().bounds().size - context.viewport_size());
                report("window {} {},{} {}x{}", mode == WindowMode::Windowed ? "windowed" : "maximized",
                       bounds.left(), bounds.top(), content.width, content.height);
            })
            .child(div().h(32_px).text_size(20_px).child("Typesetting · Вёрстка · 組版 · تنضيد"))
            .child(h_flex().h(32_px).gap(12_px).child(button(context)).child(field()))
            .child(chips())
            .child(uniform_list("rows", row_count, this, &Sample::row).flex_1().min_h(0_px));
    }

private:
    // A left press is reported with its click count, while the completed click toggles
    // popup_open_. The popup is a child of the button only while that flag is set.
    Element button(Context& context) {
        return h_flex()
            .id("button")
            .role(Role::Button)
            .aria_label("Popup")
            .w(100_px)
            .h_full()
            .justify_center()
            .rounded(6_px)
            .bg(rgb(0x2563eb))
            .text_color(colors::white)
            .hover(Style().bg(rgb(0x1e40af)))
            .cursor(CursorStyle::PointingHand)
            .on_mouse_down(MouseButton::Left,
                           [](const MouseDownEvent& event) { report("press {}", event.click_count); })
            .on_click(context.listener(this, &Sample::toggle_popup))
            .child("Popup")
            .when(popup_open_, [](Div& self) { self.child(popup()); });
    }

    // Static, because the lambda in button() that adds it captures nothing. Deferred drawing puts
    // it over the chips and rows, which come later in the tree and would otherwise cover it.
    static Element popup() {
        const BoxShadow shadow{.color = {0, 0, 0, 0.4F}, .offset = {0, 6}, .blur_radius = 12};
        return deferred(anchored().position({40, 180}).child(
            div()
                .w(240_px)
                .h(100_px)
                .p(12_px)
                .rounded(8_px)
                .bg(rgb(0xfef3c7))
                .text_color(colors::black)
                .shadow({shadow})
                .child("A popup with a shadow, drawn over everything else.")));
    }

    Element field() {
        // The callback runs after field() has returned, so it captures the entity and the focus
        // handle by value. The canvas fills the field, and its bounds are what the input handler
        // is registered with.
        const auto take_input = [self = entity_from(this), focus = focus_](const Bounds& bounds,
                                                                           Context& context) {
            context.handle_input(focus, self, bounds);
        };
        return h_flex()
            .id("field")
            .role(Role::TextInput)
            .aria_value(text_)
            .relative()
            .flex_1()
            .h_full()
            .px(8_px)
            .rounded(6_px)
            .bg(rgb(0xf1f5f9))
            .cursor(CursorStyle::IBeam)
            .child(text_)
            .child(canvas(take_input).absolute().inset(0_px));
    }

    static Element chips() {
        Div chips = h_flex().flex_wrap().gap(6_px);
        for (const char* name : {"amsmath", "biblatex", "booktabs", "cleveref", "geometry", "graphicx",
                                 "hyperref", "microtype", "siunitx"})
            chips.child(div().px(10_px).rounded(12_px).bg(rgb(0xdcfce7)).child(name));
        return chips;
    }

    // The index is part of the id, so that rows stay distinct. The fixed height has to be the same
    // for all rows, as the list is a uniform one.
    Element row(std::size_t index, Context&) {
        return h_flex()
            .id({"row", index})
            .w_full()
            .h(24_px)
            .px(8_px)
            .bg(index % 2 ? rgb(0xffffff) : rgb(0xf1f5f9))
            .on_click([index] { report("row {}", index); })
            .child(fmt::format("Row {}", index));
    }

    void toggle_popup() {
        popup_open_ = !popup_open_;
        notify();
    }

    // There is no selection, so the whole text is copied.
    void copy() {
        app().write_clipboard(ClipboardItem::from_text(text_));
        report("copied");
    }

    // Plain text is preferred, then the raw HTML markup, then an empty string. Pasting takes the
    // same path as typing, so it is reported as "typed" too.
    void paste(Context& context) {
        if (const auto item = app().read_clipboard())
            replace_text_in_range({}, item->plain_text().value_or(item->html.value_or("")), context);
    }

    // The field only grows at its end.
    std::optional<Utf16Selection> selected_text_range(Context&) override {
        // The caret is an empty range after the last character, counted in UTF-16 units while
        // text_ holds UTF-8: "Вё" is four bytes but gives 2.
        return {{Utf16Range::at(utf8::utf16_length(text_))}};
    }
    std::optional<Utf16Range> marked_text_range(Context&) override { return {}; }
    std::optional<std::string> text_for_range(Utf16Range, std::optional<Utf16Range>&, Context&) override {
        return {};
    }
    // Whatever range is asked for, the answer is the whole field, not the place of a character.
    std::optional<Bounds> bounds_for_range(Utf16Range, Bounds element, Context&) override { return element; }
    // Text still being composed is dropped, and no marked range is ever reported. Only text that
    // arrives through replace_text_in_range is kept.
    void replace_and_mark_text_in_range(std::optional<Utf16Range>, std::string_view,
                                        std::optional<Utf16Range>, Context&) override {}
    void unmark_text(Context&) override {}
    // The range is ignored: even a replacement is appended.
    void replace_text_in_range(std::optional<Utf16Range>, std::string_view text, Context&) override {
        text_ += text;
        report("typed {}", text);
        notify();
    }

    // Shared by the root element, which tracks it, and the field's input handler, so typing
    // reaches the field without a click on it.
    FocusHandle focus_ = FocusHandle::create();
    std::string text_;
    bool popup_open_ = false;
};

// The host is made first and outlives the App that refers to it. A failure in either TRY returns
// early, and main prints it.
Result<void> run() {
    const auto host = TRY(make_desktop_host({"Sample", "quorbin-sample"}));
    App application(*host);
    application.bind_keys({{"cmd-c", Copy{}},
                           {"cmd-v", Paste{}},
                           {"cmd-o", Open{}},
                           {"cmd-s", Save{}},
                           {"f2", Ask{}},
                           {"f3", Zoom{}},
                           {"f4", Describe{}}});
    const auto on_quit = application.on_quit([] { report("quit"); });
    const auto on_closed = application.on_window_closed([](WindowId) { app().quit(); });
    TRY(application.open_window({.bounds = WindowBounds{.bounds = {{20, 10}, {560, 440}}}},
                                [](Context& context) -> AnyView { return make_entity<Sample>(context); }));
    // Printed once the window has opened and before the event loop starts, so this line tells a
    // reader that startup succeeded.
    report("process {}", os::process_id());
    host->run();
    return {};
}

}  // namespace
}  // namespace quorbin::sample

int main() {
    const auto result = quorbin::sample::run();
    if (!result)
        std::fprintf(stderr, "%s\n", result.error().chain().c_str());
    return result ? 0 : 1;
}
