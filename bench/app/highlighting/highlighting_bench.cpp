/*
 * Times two costs of LaTeX highlighting: a keystroke in an editor window whose text is already
 * coloured, and fetching the language's queries from the registry. Both register the languages
 * first, since the highlighter and the registry are asked for "latex" by name.
 */
#include "app/languages/languages.h"
#include "benchmarking/documents.h"
#include "benchmarking/editor_window.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/component/highlighter/input_adapter.h"
#include "tamsi/component/highlighter/language_registry.h"
#include "tamsi/component/theme/highlight_theme.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;

void highlighted_keystroke(benchmark::State& state, const std::string& text, std::string_view target) {
    register_languages();
    EditorWindow window;
    window.editor.update([&](InputBaseState& editor) {
        editor.display().editor_style.highlight_styles = tamsi::HighlightTheme::default_light();
        editor.ensure_highlighter_factory(tamsi::highlighter::input_highlighter_factory());
        editor.set_highlighter("latex");
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
    });
    // Work set off by opening the text comes to rest here, ahead of the check below and the timed
    // keys.
    window.settle();
    // Fold ranges stand as evidence of a parse: with none, the run ends in an error instead of
    // reporting times for uncoloured text.
    if (window.editor->layout_mode.highlighter()->fold_ranges(window.editor->text()).empty())
        return state.SkipWithError("the text was not parsed");
    type_in_the_middle(state, window);
    bench::set_target(state, target);
}
BENCHMARK_CAPTURE(highlighted_keystroke, paper, bench::paper(), "under 2.5 ms")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(highlighted_keystroke, book, bench::book(), "at most 1.5 times the paper's")
    ->Unit(benchmark::kMillisecond);

/// The first LaTeX text that is opened waits this long for its colours.
void compile_latex_queries(benchmark::State& state) {
    for (auto _ : state) {
        register_languages();
        // Nothing reads the queries, so DoNotOptimize keeps the compiler from discarding the
        // result.
        benchmark::DoNotOptimize(tamsi::highlighter::LanguageRegistry::singleton().language_queries("latex"));
    }
    bench::set_target(state, "under 100 ms");
}
BENCHMARK(compile_latex_queries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::application
