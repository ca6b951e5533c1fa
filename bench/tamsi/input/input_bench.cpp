#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/raster/rasterizer.h"
#include "platform/ui.h"
#include "tamsi/base/init.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {
namespace {

constexpr int window_width = 1600;
constexpr int window_height = 1000;

struct EditorView final : View {
    explicit EditorView(Context& context) : editor(make_editor(context)) {}

    Element render(Context&) override {
        return v_flex()
            .size_full()
            .bg(colors::white)
            .font_family("Menlo")
            .text_size(13_px)
            .line_height(20_px)
            .child(editor);
    }

    Entity<InputBaseState> editor;
};

/// A window with a focused code editor, whose frames are turned into pixels.
class EditorWindow {
public:
    EditorWindow() {
        base::init();
        const Bounds bounds{{}, {window_width, window_height}};
        const auto handle = application_.open_window({.bounds = WindowBounds{.bounds = bounds}},
                                                     [&](Context& context) -> AnyView {
                                                         const auto view = make_entity<EditorView>(context);
                                                         editor = view->editor;
                                                         return view;
                                                     });
        window_ = &static_cast<HeadlessWindow&>(handle->get()->host_window());
        editor.update(&InputBaseState::focus);
        draw();
    }

    void press(Keystroke keystroke) {
        window_->delegate.handle_event(KeyDownEvent{std::move(keystroke)});
        draw();
    }

    void draw() {
        const PixelBuffer target{reinterpret_cast<uint8_t*>(pixels_.data()), window_width, window_height,
                                 window_width * 4};
        do {
            while (window_->draw_if_due())
                rasterizer_.paint(window_->delegate.presented_scene(), target, window_->last_damage);
            host_.run_due();
        } while (window_->frame_due && *window_->frame_due <= host_.now());
    }

private:
    HeadlessHost host_;
    App application_{host_};
    HeadlessWindow* window_ = nullptr;
    Rasterizer rasterizer_;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t{window_width} * window_height);

public:
    Entity<InputBaseState> editor;
};

std::string two_megabytes() {
    return bench::book() + bench::book().substr(0, bench::book().find('\n', 200'000));
}

std::string one_line(size_t bytes) {
    std::string line = bench::book().substr(0, bench::book().find(' ', bytes));
    std::ranges::replace(line, '\n', ' ');
    return line;
}

enum class Wrap { Off, On };

/// Types some words in the middle of `text` and deletes them again, one key an iteration.
void keystroke(benchmark::State& state, const std::string& text, Wrap wrap, std::string_view target) {
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = wrap == Wrap::On;
        editor.set_value(text);
    });
    window.draw();
    // The caret ends up in the middle of the view, with text to reflow below it.
    const size_t middle = text.find(" the ", text.size() / 2) + 1;
    for (const size_t offset : {middle + 3000, middle}) {
        window.editor.update(move_to_with_affinity, offset, Affinity::RowStart);
        window.draw();
    }

    constexpr std::string_view words = "and so it follows that ";
    size_t count = 0;
    for (auto _ : state) {
        const size_t step = count++ % (2 * words.size());
        const std::string typed(slice(words, Range::sized(step, 1)));
        window.press({.key = typed.empty() ? "backspace" : typed == " " ? "space" : typed, .text = typed});
    }
    bench::set_target(state, target);
}
constexpr std::string_view like_the_paper = "at most 1.5 times the paper's";
BENCHMARK_CAPTURE(keystroke, paper, bench::paper(), Wrap::On, "under 1.5 ms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, two_megabytes, two_megabytes(), Wrap::On, like_the_paper)
    ->Unit(benchmark::kMillisecond);
// A wrapped line fills every row, so it has more to paint than the paper. This one tells that from its
// length.
BENCHMARK_CAPTURE(keystroke, short_line_wrapped, one_line(50'000), Wrap::On, "under 1.5 ms")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, one_line_wrapped, one_line(1'000'000), Wrap::On, like_the_paper)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, one_line_unwrapped, one_line(1'000'000), Wrap::Off, like_the_paper)
    ->Unit(benchmark::kMillisecond);

void page_down_in_two_megabytes(benchmark::State& state) {
    EditorWindow window;
    window.editor.update(&InputBaseState::set_value, two_megabytes());
    window.draw();
    for (auto _ : state) {
        if (window.editor->cursor() > window.editor->text().size() * 9 / 10)
            window.editor.update(move_to_with_affinity, 0, Affinity::RowStart);
        window.press({.key = "pagedown"});
    }
    bench::set_target(state, "under 4 ms");
}
BENCHMARK(page_down_in_two_megabytes)->Unit(benchmark::kMillisecond);

void first_frame_of_two_megabytes(benchmark::State& state) {
    EditorWindow window;
    const std::string text = two_megabytes();
    for (auto _ : state) {
        window.editor.update(&InputBaseState::set_value, text);
        window.draw();
        window.editor.update(&InputBaseState::set_value, "");
        window.draw();
    }
    bench::set_target(state, "under 100 ms");
}
BENCHMARK(first_frame_of_two_megabytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::tamsi::base::input
