#pragma once

#include "benchmarking/target.h"
#include "benchmarking/window_pixels.h"
#include "platform/host/headless/headless_host.h"
#include "platform/text/text_system.h"
#include "platform/ui.h"
#include "tamsi/base/init.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <optional>

// For benchmarks that link the base components, the headless host and the rasterizer.

namespace quorbin::tamsi::base::input {

inline constexpr int window_width = bench::WindowPixels::width;
inline constexpr int window_height = bench::WindowPixels::height;
inline constexpr int row_height = 20;

struct EditorView final : View {
    explicit EditorView(Context& context) : editor(make_editor(context)) {}

    Element render(Context&) override {
        return v_flex()
            .size_full()
            .bg(colors::white)
            .font_family("Menlo")
            .text_size(13_px)
            .line_height(px(row_height))
            .child(shown ? Element(editor) : Element());
    }

    Entity<InputBaseState> editor;
    /// Whether the editor is on screen, as it is not while another view takes its place.
    bool shown = true;
};

/// A window with a focused code editor, whose frames are turned into pixels.
class EditorWindow {
public:
    EditorWindow() {
        base::init();
        const Bounds bounds{{}, {window_width, window_height}};
        const auto handle = application_.open_window({.bounds = WindowBounds{.bounds = bounds}},
                                                     [&](Context& context) -> AnyView {
                                                         view_ = make_entity<EditorView>(context);
                                                         editor = view_->editor;
                                                         return view_;
                                                     });
        window_ = &static_cast<HeadlessWindow&>(handle->get()->host_window());
        editor.update(&InputBaseState::focus);
        draw();
    }

    void press(Keystroke keystroke) {
        window_->delegate.handle_event(KeyDownEvent{std::move(keystroke)});
        draw();
    }

    /// The pixels that the last frame changed.
    double repainted_percent() const {
        double damaged = 0;
        for (const PixelRect area : window_->last_damage)
            damaged += static_cast<double>(area.area());
        return 100 * damaged / (window_width * window_height);
    }

    /// Whether the last frame changed more than one row, as when an edit moves the breaks of the rows below.
    bool repainted_rows_below() const {
        int top = window_height;
        int bottom = 0;
        for (const PixelRect area : window_->last_damage) {
            top = std::min(top, area.top);
            bottom = std::max(bottom, area.bottom);
        }
        return bottom - top > row_height;
    }

    void draw() { pixels_.draw_until_idle(*window_, host_); }

    /// Gives the window a new size; it is drawn on the next frame.
    void resize(Size size) {
        window_->placement.bounds.size = size;
        window_->delegate.bounds_changed();
    }

    /// Takes the editor off screen or puts it back; drawn on the next frame.
    void show(bool shown) {
        view_.update([&](EditorView& view) {
            view.shown = shown;
            view.notify();
        });
    }

    HeadlessHost& host() { return host_; }

    /// Waits for background work too.
    void settle() {
        host_.settle();
        draw();
    }

private:
    HeadlessHost host_;
    App application_{host_};
    HeadlessWindow* window_ = nullptr;
    bench::WindowPixels pixels_;
    Entity<EditorView> view_;

public:
    Entity<InputBaseState> editor;
};

/// Types some words in the middle of the text, or after `from`, and deletes them again, one key an iteration.
inline void type_in_the_middle(benchmark::State& state, EditorWindow& window,
                               std::optional<size_t> from = std::nullopt) {
    const std::string text = window.editor->text().to_string();
    // The caret ends up in the middle of the view, with text to reflow below it.
    const size_t middle = text.find(" the ", from.value_or(text.size() / 2)) + 1;
    for (const size_t offset : {middle + 3000, middle}) {
        window.editor.update(move_to_with_affinity, offset, Affinity::RowStart);
        window.draw();
    }

    constexpr std::string_view words = "and so it follows that ";
    size_t count = 0;
    const size_t shaped = text_system().lines_shaped();
    double repainted = 0;
    double reflowed = 0;
    for (auto _ : state) {
        const size_t step = count++ % (2 * words.size());
        const std::string typed(slice(words, Range::sized(step, 1)));
        window.press({.key = typed.empty() ? "backspace" : typed == " " ? "space" : typed, .text = typed});
        repainted += window.repainted_percent();
        reflowed += window.repainted_rows_below() ? 100 : 0;
    }
    state.counters["lines_shaped"] = benchmark::Counter(
        static_cast<double>(text_system().lines_shaped() - shaped), benchmark::Counter::kAvgIterations);
    state.counters["repainted_percent"] = benchmark::Counter(repainted, benchmark::Counter::kAvgIterations);
    // Keys that move row breaks repaint and reshape every row down to where the breaks meet again, so texts
    // compare like with like only at a like share of them.
    state.counters["reflowing_keys_percent"] =
        benchmark::Counter(reflowed, benchmark::Counter::kAvgIterations);
}

}  // namespace quorbin::tamsi::base::input
