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
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/component/init.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>
#include <unordered_set>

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

/// A check's steps each work for 8 ms and then finish the piece in hand, so the longest holds the main
/// thread for 8 ms and the longest piece: listing or gathering 2,048 words, asking about 16, or putting the
/// underlines on the editor.
void spelling_pieces(benchmark::State& state, const std::string& text, std::string_view target) {
    HeadlessHost host;
    App application{host};
    tamsi::init();
    Entity<InputBaseState> editor;
    (void)*application.open_window({}, [&](Context& context) -> AnyView {
        auto view = make_entity<EditorView>(context);
        editor = view->editor;
        return view;
    });
    editor.update([&](InputBaseState& state) { state.set_value(text); });
    const auto words = latex::spelling::prose_words(text);
    const auto collection =
        editor.update([](InputBaseState& state) { return create_decorations_collection(state, {}); });
    double longest = 0;
    const auto timed = [&](auto piece) {
        const auto start = Clock::now();
        piece();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        latex::spelling::LatexSpell spell(std::make_unique<latex::spelling::SystemChecker>(), std::nullopt);
        while (!spell.is_ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::string> unseen;
        std::unordered_set<std::string_view> seen;
        for (size_t at = 0; at < words.size(); at += 2048) {
            timed([&] {
                for (const Range range :
                     std::span(words).subspan(at, std::min<size_t>(2048, words.size() - at))) {
                    const auto word = std::string_view(text).substr(range.start, range.size());
                    if (!spell.knows(word) && seen.insert(word).second)
                        unseen.emplace_back(word);
                }
            });
        }
        for (size_t at = 0; at < unseen.size(); at += 16)
            timed([&] {
                spell.remember(std::span(unseen).subspan(at, std::min<size_t>(16, unseen.size() - at)));
            });
        std::vector<Range> misspelled;
        for (size_t at = 0; at < words.size(); at += 2048)
            timed([&] {
                spell.recall(text, std::span(words).subspan(at, std::min<size_t>(2048, words.size() - at)),
                             misspelled);
            });
        std::vector<TextDecoration> underlines;
        underlines.reserve(misspelled.size());
        for (const Range word : misspelled)
            underlines.push_back({word, {}});
        timed([&] { (void)collection.set(std::move(underlines)); });
        state.counters["misspelled"] = static_cast<double>(misspelled.size());
    }
    state.counters["longest_piece_ms"] = longest;
    bench::set_target(state, target);
}
BENCHMARK_CAPTURE(spelling_pieces, paper, bench::paper(), "8 ms and the longest piece, under 8 ms in all")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(spelling_pieces, book, bench::book(), "8 ms and the longest piece, under 16 ms in all")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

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
