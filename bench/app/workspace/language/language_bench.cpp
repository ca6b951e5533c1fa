#include "app/workspace/language/completions.h"
#include "app/workspace/language/log_rows.h"
#include "app/workspace/language/navigation.h"
#include "app/workspace/language/spelling.h"
#include "benchmarking/documents.h"
#include "benchmarking/editor_window.h"
#include "benchmarking/typing.h"
#include "latex/checks/code_checks.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/component/init.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace quorbin::application::language {
namespace {

using namespace tamsi::base::input;
using namespace std::chrono_literals;

/// A book whose index holds 5,000 labels, with the caret in a reference in its middle.
struct LabelledBook {
    LabelledBook() {
        latex::Index built;
        std::vector<std::pair<std::string, latex::LabelSite>> labels;
        for (int number = 0; number < 5000; ++number) {
            const std::string name = fmt::format("sec:part-{}", number);
            labels.emplace_back(
                name, latex::LabelSite{{"chapter.tex", static_cast<uint32_t>(number), 0}, name, {}, {}});
        }
        built.file_labels["chapter.tex"] = latex::FileLabels::of(std::move(labels));
        *cells.index = std::make_shared<const latex::Index>(std::move(built));
        *cells.open_path = "main.tex";
        const std::string& book = bench::book();
        const size_t middle = book.find('\n', book.size() / 2) + 1;
        text = Rope(book.substr(0, middle) + "See \\ref{sec:part-1" + book.substr(middle));
        cursor = middle + std::string_view("See \\ref{sec:part-1").size();
    }

    LanguageCells cells;
    Rope text;
    size_t cursor = 0;
};

/// From the request to the items of the menu, among 5,000 labels in a book of 1.8 MB.
void label_completion(benchmark::State& state) {
    HeadlessHost host;
    App application{host};
    tamsi::base::init();
    LabelledBook book;
    Completions provider(book.cells);
    const auto window = *application.open_window(
        {}, [](Context& context) -> AnyView { return make_entity<EditorView>(context); });
    Context& context = *window.get();
    for (auto _ : state) {
        auto items = provider.completions(book.text, book.cursor, {}, context).take().value();
        if (items.size() != 1110)
            return state.SkipWithError("the labels offered are not those expected");
    }
    bench::set_target(state, "under 10 ms");
}
BENCHMARK(label_completion)->Unit(benchmark::kMillisecond);

/// Keystrokes with completion, definitions, hover cards, log marks and spelling installed, and the code
/// checks and spelling due after every key.
void keystroke_with_services(benchmark::State& state, const std::string& text, std::string_view target) {
    EditorWindow window;
    tamsi::init();
    LanguageCells cells;
    *cells.open_path = "main.tex";
    window.editor.update([&](InputBaseState& editor) {
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        auto& lsp = extras_of(editor).lsp;
        lsp.completion_provider = std::make_shared<Completions>(cells);
        lsp.definition_provider = std::make_shared<Navigation>(cells);
        lsp.hover_provider = std::make_shared<Hovers>(cells, nullptr);
    });
    LogRows rows(window.editor);
    rows.set({{10, {true, false}}, {20, {false, true}}});
    Misspellings misspellings(window.editor, "/nonexistent", [](std::string) {});
    misspellings.configure("main.tex", true);
    const auto edits =
        subscribe<InputEvent>(window.editor, [&](const InputEvent&) { misspellings.schedule(); });
    window.settle();
    type_in_the_middle(state, window);
    bench::set_target(state, target);
}
BENCHMARK_CAPTURE(keystroke_with_services, paper, bench::paper(), "under 2.5 ms")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke_with_services, book, bench::book(), "at most 1.5 times the paper's")
    ->Unit(benchmark::kMillisecond);

/// A check after a key in the middle of the text, once the checker knows its words: the main thread's own
/// time for all of it, and its longest step, which its 8 ms budget bounds. The words are found on a worker.
void spelling_check(benchmark::State& state, const std::string& text, std::string_view target) {
    HeadlessHost host;
    App application{host};
    tamsi::init();
    Entity<InputBaseState> editor;
    (void)*application.open_window({}, [&](Context& context) -> AnyView {
        auto view = make_entity<EditorView>(context);
        editor = view->editor;
        return view;
    });
    editor.update([&](InputBaseState& state) {
        state.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
    });
    Misspellings misspellings(editor, "/nonexistent", [](std::string) {});
    misspellings.configure("main.tex", true);
    host.advance(1s);
    host.settle();
    const size_t middle = text.find(" the ", text.size() / 2) + 1;
    const auto cpu_time = [](clockid_t clock) {
        timespec time{};
        clock_gettime(clock, &time);
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    };
    const auto main_thread_time = [&] { return cpu_time(CLOCK_THREAD_CPUTIME_ID); };
    bench::Typing key(middle, "m");
    Duration longest{};
    // With the workers' reading of the words and the drop thread's freeing of what a check let go of.
    std::chrono::nanoseconds all_threads{};
    for (auto _ : state) {
        // A word typed and taken back, a key at a time, each after the pause that a check waits for: that of
        // a book is longer.
        key.next();
        editor.update([&](InputBaseState& state) {
            state.change_text(TextReplacement::ranges({{key.replaced(), std::string(key.inserted())}}));
        });
        misspellings.schedule();
        host.longest_step = {};
        const auto start = main_thread_time();
        const auto process_start = cpu_time(CLOCK_PROCESS_CPUTIME_ID);
        host.advance(500ms);
        host.settle();
        state.SetIterationTime(std::chrono::duration<double>(main_thread_time() - start).count());
        all_threads += cpu_time(CLOCK_PROCESS_CPUTIME_ID) - process_start;
        longest = std::max(longest, host.longest_step);
    }
    state.counters["longest_step_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["all_threads_cpu_ms"] =
        std::chrono::duration<double, std::milli>(all_threads).count() / double(state.iterations());
    state.counters["underlined"] = static_cast<double>(misspellings.marks().get_ranges().size());
    bench::set_target(state, target);
}
BENCHMARK_CAPTURE(spelling_check, paper, bench::paper(), "steps under 8 ms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(spelling_check, book, bench::book(), "steps under 8 ms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

/// The code checks of the whole file, which run in the background 400 ms after typing.
void code_checks(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        const auto tokens = latex::scan(text);
        benchmark::DoNotOptimize(latex::codecheck::check(text, tokens));
    }
    bench::set_target(state, "off the main thread");
}
BENCHMARK_CAPTURE(code_checks, book, bench::book())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::application::language
