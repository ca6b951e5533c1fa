#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/math_preview/math_state.h"
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "os/processor_time.h"
#include "program.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/input/search_panel.h"

#include <algorithm>

namespace quorbin::application::bench {
namespace {

using namespace std::chrono_literals;
using namespace tamsi::base::input;

/// The pause between keys: long enough for the follow-ups of a key that wait for typing to pause briefly.
constexpr Duration typing_rhythm = 150ms;

double milliseconds(Duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

/// Puts the caret in the middle of the text, with text below it to move.
void place_caret(Program& program) {
    const size_t offset = program.middle_of_text();
    program.workspace()->source.update(move_to_with_affinity, offset, Affinity::RowStart);
    program.pass(1s);
}

/// Types a word and deletes it again, one key at each call.
std::string_view next_key(size_t& count) {
    static constexpr std::array keys{"m", "w", "m", "w", "backspace", "backspace", "backspace", "backspace"};
    return keys[count++ % keys.size()];
}

/// The middle of `values`, which it sorts.
double median(std::vector<double>& values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

/// Presses the key that `next` names at each iteration, timed from the key to its pixels, and gives the time
/// between keys to their follow-ups, untimed; the times of the keys in milliseconds, in the order pressed.
template <typename Keys>
std::vector<double> time_keys(benchmark::State& state, Program& program, Keys next) {
    std::vector<double> times;
    for (auto _ : state) {
        const Duration took = program.press(next());
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        times.push_back(milliseconds(took));
        state.PauseTiming();
        program.pass(typing_rhythm);
        state.ResumeTiming();
    }
    return times;
}

/// The median and the 95th percentile of the keys' times.
void count_spread(benchmark::State& state, std::vector<double>& times) {
    state.counters["median_ms"] = median(times);
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
}

/// A benchmark whose iterations time themselves, told in milliseconds.
void timed_by_hand(benchmark::internal::Benchmark* registered) {
    registered->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// From a key to its pixels in the window, in the source editor of the whole program, with every follow-up of
/// typing installed, and the time between keys given to them.
void key_to_pixels(benchmark::State& state, const std::string& (*document)(), std::string_view target) {
    Program program(document());
    place_caret(program);
    size_t count = 0;
    std::vector<double> times = time_keys(state, program, [&] { return next_key(count); });
    count_spread(state, times);
    quorbin::bench::set_target(state, target);
}
/// The same with keys that add and take away lines, once every formula has its picture under its line: each
/// key moves the rows and pictures of all the formulas below the caret.
template <typename Source>
void key_to_pixels_lines(benchmark::State& state, Source& (*document)(), std::string_view target) {
    Program program(document());
    place_caret(program);
    const auto typeset = [&] {
        const auto& shown = program.workspace()->math->shown;
        return !shown.empty() &&
               std::ranges::all_of(shown, [](const auto& formula) { return formula.picture.has_value(); });
    };
    if (!program.pass_until(typeset, 600s)) {
        state.SkipWithError("the formulas were not typeset");
        return;
    }
    state.counters["formulas"] = static_cast<double>(program.workspace()->math->shown.size());
    size_t count = 0;
    std::vector<double> times =
        time_keys(state, program, [&] { return count++ % 2 == 0 ? "enter" : "backspace"; });
    count_spread(state, times);
    quorbin::bench::set_target(state, target);
}
/// Folds the first block above the caret that hides lines and leaves the caret shown.
void fold_above_caret(Program& program) {
    program.workspace()->source.update([](InputBaseState& editor) {
        const size_t caret_line = editor.text().offset_to_row(editor.cursor());
        const DisplayMap& map = editor.display().display_map;
        for (size_t line = 0; line < caret_line; ++line) {
            const size_t rows = map.row_count();
            if (!set_folded(editor, line, true))
                continue;
            if (map.row_count() < rows && map.buffer_line_to_display_row_range(caret_line))
                return;
            set_folded(editor, line, false);
        }
        VERIFY(false && "no block above the caret to fold");
    });
    program.pass(1s);
}

/// The same with a block above the caret folded.
void key_to_pixels_folded(benchmark::State& state, const std::string& (*document)(),
                          std::string_view target) {
    Program program(document());
    place_caret(program);
    fold_above_caret(program);
    size_t count = 0;
    time_keys(state, program, [&] { return next_key(count); });
    quorbin::bench::set_target(state, target);
}
/// Which folds are opened again after all are folded, for the caret to show.
enum class Reopened {
    /// Every one that starts above the caret, up to the one that shows it: the lines shown lie together.
    Above,
    /// Only those that hide it: the shown lines around it are those that start blocks far apart.
    Around,
};

/// The same after folding every block, with some opened again so that the caret shows.
void key_to_pixels_fold_all(benchmark::State& state, const std::string& (*document)(), Reopened reopened,
                            std::string_view target) {
    Program program(document());
    place_caret(program);
    size_t folds = 0;
    program.workspace()->source.update([&](InputBaseState& editor) {
        fold_all(editor);
        const size_t caret_line = editor.text().offset_to_row(editor.cursor());
        const DisplayMap& map = editor.display().display_map;
        while (reopened == Reopened::Around && fold_hiding(editor, caret_line))
            set_folded(editor, fold_hiding(editor, caret_line)->start_line, false);
        for (size_t line = 0; line <= caret_line && !map.buffer_line_to_display_row_range(caret_line); ++line)
            set_folded(editor, line, false);
        folds = map.folds().folded().size();
    });
    program.pass(1s);
    size_t count = 0;
    time_keys(state, program, [&] { return next_key(count); });
    state.counters["folds"] = static_cast<double>(folds);
    quorbin::bench::set_target(state, target);
}
BENCHMARK_CAPTURE(key_to_pixels_fold_all, book, quorbin::bench::book, Reopened::Above,
                  "median 3.5 ms, 95th 6 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);
BENCHMARK_CAPTURE(key_to_pixels_fold_all, book_around_caret, quorbin::bench::book, Reopened::Around,
                  "median 3.5 ms, 95th 6 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);
BENCHMARK_CAPTURE(key_to_pixels_folded, book, quorbin::bench::book, "median 3.5 ms, 95th 6 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);

BENCHMARK_CAPTURE(key_to_pixels, paper, quorbin::bench::paper, "median 2.5 ms, 95th 4 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);
BENCHMARK_CAPTURE(key_to_pixels, book, quorbin::bench::book, "median 3.5 ms, 95th 6 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);
BENCHMARK_CAPTURE(key_to_pixels_lines, book, quorbin::bench::book, "median 3.5 ms, 95th 6 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);
// The same with the macros and theorems in a file that the preamble inputs, which pictures are typeset with.
BENCHMARK_CAPTURE(key_to_pixels_lines, book_in_files, quorbin::bench::book_in_files,
                  "median 3.5 ms, 95th 6 ms")
    ->Iterations(80)
    ->Apply(timed_by_hand);

/// The longest that the main thread is busy at once while one types, saves and compiles, and searches. The
/// compile is a real one.
template <typename Source>
void longest_stall(benchmark::State& state, Source& (*document)(), std::string_view target) {
    Program program(document());
    place_caret(program);
    const Entity<Workspace>& workspace = program.workspace();
    for (auto _ : state) {
        std::map<std::string, Duration> longest;
        const auto phase = [&](const char* name, const std::function<void()>& run) {
            program.host().longest_step = {};
            run();
            longest[name] = program.host().longest_step;
        };
        size_t count = 0;
        phase("typing_ms", [&] {
            for (int key = 0; key < 40; ++key) {
                program.host().longest_step =
                    std::max(program.host().longest_step, program.press(next_key(count)));
                program.pass(typing_rhythm);
            }
            program.pass(2s);
        });
        phase("saving_compiling_ms", [&] {
            program.press("ctrl-s");
            if (!program.pass_until([&] { return !workspace->compile->is_running(); }, 600s))
                state.SkipWithError("the compile did not end");
            program.pass_until(
                [&] { return workspace->pdf->document() && !workspace->pdf->document()->rasterising; }, 60s);
            program.pass(1s);
        });
        phase("searching_ms", [&] {
            for (const std::string_view key :
                 {"ctrl-f", "t", "h", "e", "o", "r", "e", "m", "enter", "enter", "enter"}) {
                program.host().longest_step = std::max(program.host().longest_step, program.press(key));
                program.pass(typing_rhythm);
            }
            program.press("escape");
            program.pass(1s);
        });
        Duration worst{};
        for (const auto& [name, time] : longest) {
            state.counters[name] = milliseconds(time);
            worst = std::max(worst, time);
        }
        state.SetIterationTime(std::chrono::duration<double>(worst).count());
    }
    quorbin::bench::set_target(state, target);
}
BENCHMARK_CAPTURE(longest_stall, paper, quorbin::bench::paper, "under 8 ms")
    ->Iterations(1)
    ->Apply(timed_by_hand);
BENCHMARK_CAPTURE(longest_stall, book, quorbin::bench::book, "under 16 ms")
    ->Iterations(1)
    ->Apply(timed_by_hand);
BENCHMARK_CAPTURE(longest_stall, book_in_files, quorbin::bench::book_in_files, "under 16 ms")
    ->Iterations(1)
    ->Apply(timed_by_hand);

/// Frames drawn in ten seconds while the window has no focus and nothing happens, after some typing.
void idle_frames(benchmark::State& state, const std::string& (*document)()) {
    Program program(document());
    place_caret(program);
    size_t count = 0;
    for (int key = 0; key < 8; ++key) {
        program.press(next_key(count));
        program.pass(typing_rhythm);
    }
    program.pass(5s);
    program.host().set_active(nullptr);
    program.pass(2s);
    size_t frames = 0;
    for (auto _ : state) {
        const size_t before = program.window().frames_presented;
        program.pass(10s);
        frames = program.window().frames_presented - before;
    }
    state.counters["frames"] = static_cast<double>(frames);
    quorbin::bench::set_target(state, "0 frames");
}
BENCHMARK_CAPTURE(idle_frames, paper, quorbin::bench::paper)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle_frames, book, quorbin::bench::book)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Replace All in the source editor of the book whose paragraphs are lines of their own, wrapped at the
/// window's edge, as the Replace All button does it: "compact" becomes "compakt" at some 2,000 places on 800
/// lines, and back again at the next iteration. The figure is the median of the longest that the main thread
/// is busy at once, from the click until the follow-ups of the edit have come to rest; `replace_ms` is the
/// median of the click's own stall, its pixels included, and `replace_processor_ms` the processor time of it,
/// which a loaded machine does not lengthen.
void replace_all_soft_wrapped(benchmark::State& state) {
    Program program(quorbin::bench::soft_book_in_files());
    const Entity<InputBaseState>& source = program.workspace()->source;
    // As in a book open for a while: its misspelled words are underlined, and the edits move the underlines.
    const auto underlined = [&] {
        const auto layers = source->display().decorations.text.layers();
        return std::ranges::any_of(layers, [](const auto& layer) { return layer.size() > 100; });
    };
    if (!program.pass_until(underlined, 60s))
        state.SkipWithError("the spelling underlined nothing");
    program.pass(3s);
    const auto type = [&](std::string_view text) {
        for (const char letter : text) {
            program.press(std::string(1, letter));
            program.pass(typing_rhythm);
        }
    };
    std::vector<double> longest;
    std::vector<double> replacing;
    std::vector<double> processor;
    size_t matches = 0;
    bool back = false;
    for (auto _ : state) {
        // Find and Replace takes the query with its text selected, and Tab goes on to the replacement.
        program.press("ctrl-alt-f");
        program.pass(typing_rhythm);
        type(back ? "compakt" : "compact");
        program.press("tab");
        program.press("ctrl-a");
        type(back ? "compact" : "compakt");
        back = !back;
        if (!program.pass_until([&] { return !source->search.matcher.is_partial(); }, 60s))
            state.SkipWithError("the search did not end");
        program.pass(3s);
        matches = source->search.matcher.matches().size();

        program.host().longest_step = {};
        const auto processor_before = os::thread_processor_time();
        const Duration replaced = program.act(tamsi::ReplaceAll{});
        processor.push_back(milliseconds(os::thread_processor_time() - processor_before));
        program.pass(4s);
        replacing.push_back(milliseconds(replaced));
        longest.push_back(milliseconds(std::max(replaced, program.host().longest_step)));
        state.SetIterationTime(longest.back() / 1000);
        if (!source->search.matcher.matches().empty())
            state.SkipWithError("Replace All left matches");
        program.press("escape");
        program.pass(1s);
    }
    state.counters["longest_stall_ms"] = median(longest);
    state.counters["replace_ms"] = median(replacing);
    state.counters["replace_processor_ms"] = median(processor);
    state.counters["matches"] = double(matches);
    quorbin::bench::set_target(state, "under 16 ms, the longest stall");
}
BENCHMARK(replace_all_soft_wrapped)->Iterations(8)->Apply(timed_by_hand);

/// The visual editor's find bar opened in a book, from Ctrl+F until the shown text is built and searched: the
/// median of the longest that the main thread is busy at once, `key_ms` the median of the key's own stall,
/// its pixels included, and `first_ms` the longest stall of the first opening, which builds the shown text
/// of the whole document.
template <typename Source>
void find_bar_opening(benchmark::State& state, Source& (*document)()) {
    Program program(document());
    place_caret(program);
    program.press("ctrl-alt-v");
    program.pass(5s);
    std::vector<double> longest;
    std::vector<double> keys;
    for (auto _ : state) {
        program.host().longest_step = {};
        const Duration key = program.press("ctrl-f");
        program.pass(3s);
        keys.push_back(milliseconds(key));
        longest.push_back(milliseconds(std::max(key, program.host().longest_step)));
        state.SetIterationTime(longest.back() / 1000);
        program.press("escape");
        program.pass(1s);
    }
    state.counters["first_ms"] = longest.front();
    state.counters["longest_stall_ms"] = median(longest);
    state.counters["key_ms"] = median(keys);
    quorbin::bench::set_target(state, "under 16 ms, the longest stall");
}
BENCHMARK_CAPTURE(find_bar_opening, book, quorbin::bench::book)->Iterations(8)->Apply(timed_by_hand);
BENCHMARK_CAPTURE(find_bar_opening, soft_book, quorbin::bench::soft_book_in_files)
    ->Iterations(8)
    ->Apply(timed_by_hand);

}  // namespace
}  // namespace quorbin::application::bench
