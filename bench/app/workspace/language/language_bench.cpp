#include "app/workspace/language/completions.h"
#include "app/workspace/language/log_rows.h"
#include "app/workspace/language/navigation.h"
#include "app/workspace/language/spelling.h"
#include "benchmarking/documents.h"
#include "benchmarking/editor_window.h"
#include "latex/checks/code_checks.h"
#include "latex/index/index.h"
#include "latex/prose/prose_words.h"
#include "latex/scanner/scanner.h"
#include "latex/spelling/latex_spell.h"
#include "latex/spelling/system_checker.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/component/init.h"

#include <fmt/format.h>

#include <chrono>

namespace quorbin::application::language {
namespace {

using namespace tamsi::base::input;
using Clock = std::chrono::steady_clock;

/// A book whose index holds 5,000 labels, with the caret in a reference in its middle.
struct LabelledBook {
    LabelledBook() {
        latex::Index built;
        for (int number = 0; number < 5000; ++number) {
            const std::string name = fmt::format("sec:part-{}", number);
            built.labels[name].push_back({{"chapter.tex", static_cast<uint32_t>(number), 0}, name, {}, {}});
        }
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
        editor.set_value(text);
        auto& lsp = extras_of(editor).lsp;
        lsp.completion_provider = std::make_shared<Completions>(cells);
        lsp.definition_provider = std::make_shared<Navigation>(cells);
        lsp.hover_provider = std::make_shared<Hovers>(cells, nullptr);
    });
    LogRows rows(window.editor);
    rows.set({{10, {true, false}}, {20, {false, true}}});
    Misspellings misspellings(window.editor, "/nonexistent");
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

/// The longest piece of a first spelling check that runs on the main thread: taking out the words already
/// known, one step of questions to the checker, and finding the underlines once all are known.
void spelling_step(benchmark::State& state, const std::string& text, std::string_view target) {
    const auto words = latex::spelling::prose_words(text);
    double longest = 0;
    for (auto _ : state) {
        latex::spelling::LatexSpell spell(std::make_unique<latex::spelling::SystemChecker>(), std::nullopt);
        spell.misspelled_in("warm up", std::vector<Range>{{0, 4}});
        const auto first = Clock::now();
        auto unseen = spell.unseen(text, words);
        size_t asked = 0;
        while (asked < unseen.size() && Clock::now() - first < std::chrono::milliseconds(8)) {
            const size_t count = std::min<size_t>(16, unseen.size() - asked);
            spell.remember(std::span(unseen).subspan(asked, count));
            asked += count;
        }
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - first).count());
        spell.remember(std::span(unseen).subspan(asked));
        const auto last = Clock::now();
        benchmark::DoNotOptimize(spell.misspelled_in(text, words));
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    }
    state.counters["longest_ms"] = longest;
    bench::set_target(state, target);
}
BENCHMARK_CAPTURE(spelling_step, paper, bench::paper(), "longest under 8 ms")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(spelling_step, book, bench::book(), "longest under 16 ms")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
