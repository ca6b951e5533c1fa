#include "benchmarking/documents.h"
#include "benchmarking/editor_window.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/features/search.h"

#include <algorithm>
#include <string>

namespace quorbin::tamsi::base::input {
namespace {

std::string two_megabytes() {
    return bench::book() + bench::book().substr(0, bench::book().find('\n', 200'000));
}

std::string one_line(size_t bytes) {
    std::string line = bench::book().substr(0, bench::book().find(' ', bytes));
    std::ranges::replace(line, '\n', ' ');
    return line;
}

enum class Wrap { Off, On };

void keystroke(benchmark::State& state, const std::string& text, Wrap wrap, std::string_view target) {
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = wrap == Wrap::On;
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
    });
    window.draw();
    type_in_the_middle(state, window);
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

/// The same with the matches of a search drawn, which follow every key.
void keystroke_while_searching(benchmark::State& state) {
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(two_megabytes()), ChangeOptions::start_over());
        set_search_query(editor, "e", true);
    });
    window.draw();
    type_in_the_middle(state, window);
}
BENCHMARK(keystroke_while_searching)->Unit(benchmark::kMillisecond);

/// The first letter typed into the query of a search of the book, which has tens of thousands of matches,
/// with the frame that draws those around the caret.
void first_letter_of_a_search(benchmark::State& state) {
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(bench::book()), ChangeOptions::start_over());
    });
    window.draw();
    size_t count = 0;
    for (auto _ : state) {
        // "t" and "e" in turn, so that each is a new query.
        window.editor.update(
            [&](InputBaseState& editor) { set_search_query(editor, count++ % 2 ? "e" : "t", true); });
        window.draw();
        // The rest of the book is searched on a worker, and its matches drawn in a frame of their own.
        state.PauseTiming();
        window.settle();
        state.ResumeTiming();
    }
    state.counters["matches"] = double(window.editor->search.matcher.matches().size());
    bench::set_target(state, "under 5 ms");
}
BENCHMARK(first_letter_of_a_search)->Unit(benchmark::kMillisecond);

/// The same with a mark on every tenth word, as spelling underlines are.
void keystroke_with_decorations(benchmark::State& state) {
    EditorWindow window;
    const std::string text = two_megabytes();
    std::vector<TextDecoration> marks;
    for (size_t word = 0, at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        if (word++ % 10 == 0)
            marks.push_back({Range::sized(at + 1, 3), {}});
    }
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        editor.display().decorations.text.create(std::move(marks), editor.text());
    });
    window.draw();
    type_in_the_middle(state, window);
}
BENCHMARK(keystroke_with_decorations)->Unit(benchmark::kMillisecond);

/// The same with every tenth word bold, which the wrapping measures in its own font: a font span each.
void keystroke_with_bold_words(benchmark::State& state) {
    EditorWindow window;
    const std::string text = two_megabytes();
    std::vector<TextDecoration> bold;
    for (size_t word = 0, at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        if (word++ % 10 == 0)
            bold.push_back({Range::sized(at + 1, 3), {.font_weight = FontWeight::Bold}});
    }
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        editor.display().decorations.text.create(std::move(bold), editor.text());
    });
    window.draw();
    type_in_the_middle(state, window);
}
BENCHMARK(keystroke_with_bold_words)->Unit(benchmark::kMillisecond);

/// Two rows under every twentieth line, as formula previews leave them.
struct EveryTwentiethLine final : SpacerProvider {
    std::vector<Spacer> spacers(Range lines) override {
        std::vector<Spacer> spacers;
        for (size_t line = (lines.start + 19) / 20 * 20; line < lines.end; line += 20)
            spacers.push_back({.line = line, .rows = 2});
        return spacers;
    }
};

/// The same with spacers from a provider and a hint at the start of every tenth line, both of which a key
/// must leave where they are but for the lines it wrote.
void keystroke_beside_spacers_and_hints(benchmark::State& state) {
    EditorWindow window;
    const std::string text = two_megabytes();
    std::vector<Inlay> hints;
    for (size_t line = 0, at = 0; at != std::string::npos; at = text.find('\n', at + 1), ++line) {
        if (line % 10 == 0)
            hints.push_back({": hint", line == 0 ? 0 : at + 1});
    }
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        set_spacer_provider(editor, std::make_shared<EveryTwentiethLine>());
        extras_of(editor).lsp.inlay_hints.set(std::move(hints));
    });
    window.draw();
    type_in_the_middle(state, window);
    bench::set_target(state, like_the_paper);
}
BENCHMARK(keystroke_beside_spacers_and_hints)->Unit(benchmark::kMillisecond);

/// Beside the figures above, for comparing like with like: the paper typed into at the start of its longest
/// line, a paragraph of several rows, so that its keys too push words into the rows below.
void keystroke_where_the_paper_reflows(benchmark::State& state) {
    const std::string& text = bench::paper();
    size_t longest = 0;
    size_t longest_len = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end - start > longest_len)
            longest_len = end - (longest = start);
        start = end + 1;
    }
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
    });
    window.draw();
    type_in_the_middle(state, window, longest);
}
BENCHMARK(keystroke_where_the_paper_reflows)->Unit(benchmark::kMillisecond);

void page_down_in_two_megabytes(benchmark::State& state) {
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.change_text(TextReplacement::whole(two_megabytes()), ChangeOptions::start_over());
    });
    window.draw();
    for (auto _ : state) {
        if (window.editor->cursor() > window.editor->text().size() * 9 / 10)
            window.editor.update(move_to_with_affinity, 0, Affinity::RowStart);
        window.press({.key = "pagedown"});
    }
    bench::set_target(state, "under 5 ms");
}
BENCHMARK(page_down_in_two_megabytes)->Unit(benchmark::kMillisecond);

void first_frame_of_two_megabytes(benchmark::State& state) {
    EditorWindow window;
    const std::string text = two_megabytes();
    for (auto _ : state) {
        window.editor.update([&](InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        });
        window.draw();
        window.editor.update([&](InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(""), ChangeOptions::start_over());
        });
        window.draw();
    }
    bench::set_target(state, "under 100 ms");
}
BENCHMARK(first_frame_of_two_megabytes)->Unit(benchmark::kMillisecond);

/// How a window with the editor gets a new width.
enum class Resize {
    /// One step of a few pixels, narrower and wider by turns.
    Once,
    /// To half the width and back by turns, as when a window is snapped to one side of the screen.
    Half,
    /// A drag: 40 widths, a frame apart.
    Drag,
    /// One step while the editor is off screen, which then comes back.
    WhileHidden,
};

/// The longest that the main thread stalls for a new width of the window, soft wrap on, with the caret in
/// the middle of the text, and everything that the new width leaves to later frames done. The figure is the
/// median over the iterations.
void width_change(benchmark::State& state, const std::string& (*document)(), Resize resize) {
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.settings.soft_wrap = true;
        editor.change_text(TextReplacement::whole(document()), ChangeOptions::start_over());
    });
    window.draw();
    window.editor.update(move_to_with_affinity, window.editor->text().size() / 2, Affinity::RowStart);
    window.draw();

    const TextWrapper& wrapper = window.editor->display().display_map.wrapper();
    const size_t wrapped_before = wrapper.lines_wrapped();
    constexpr int drag_steps = 40;
    std::vector<double> longest;
    float width = window_width;
    for (auto _ : state) {
        window.host().longest_step = {};
        if (resize == Resize::WhileHidden) {
            window.show(false);
            window.draw();
        }
        for (int step = 0; step < (resize == Resize::Drag ? drag_steps : 1); ++step) {
            if (resize == Resize::Drag)
                width = width - 7 < window_width - 600 ? window_width : width - 7;
            else
                width = width != window_width    ? window_width
                        : resize == Resize::Half ? window_width / 2
                                                 : window_width - 40;
            window.resize({width, window_height});
            window.host().advance(HeadlessHost::frame_interval);
        }
        if (resize == Resize::WhileHidden) {
            window.host().longest_step = {};
            window.show(true);
        }
        window.host().advance(std::chrono::seconds(2));
        longest.push_back(std::chrono::duration<double, std::milli>(window.host().longest_step).count());
    }
    std::ranges::sort(longest);
    // Past a share of stale lines, every line is walked once and those that are stale wrapped again.
    state.counters["lines_wrapped"] = benchmark::Counter(double(wrapper.lines_wrapped() - wrapped_before),
                                                         benchmark::Counter::kAvgIterations);
    state.counters["longest_stall_ms"] = longest[longest.size() / 2];
    bench::set_target(state, "under 16 ms, the longest stall");
}
BENCHMARK_CAPTURE(width_change, paper, bench::paper, Resize::Once)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, book, bench::book, Resize::Once)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, paper_halved, bench::paper, Resize::Half)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, book_halved, bench::book, Resize::Half)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, paper_dragged, bench::paper, Resize::Drag)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, book_dragged, bench::book, Resize::Drag)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, paper_shown_again, bench::paper, Resize::WhileHidden)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(width_change, book_shown_again, bench::book, Resize::WhileHidden)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::tamsi::base::input
