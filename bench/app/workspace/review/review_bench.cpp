/*
 * Times what open threads add to typing in a long text, and what painting their marks again costs.
 * A fixture loads the text into an editor, anchors generated threads in it, enters their places in
 * the live set and paints them. The keystroke benchmark then hands on each edit event so that the
 * places follow the text, while the other one repaints a state that does not change.
 */
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "benchmarking/documents.h"
#include "benchmarking/editor_window.h"
#include "support/utf8.h"
#include "tamsi/base/input/events.h"
#include "tamsi/component/init.h"

#include <fmt/format.h>

namespace quorbin::application::review {
namespace {

using namespace tamsi::base::input;

constexpr size_t thread_count = 200;
constexpr size_t chars_per_thread = 24;

/// Threads on stretches of the text, spread over the middle of it where the keys are typed.
std::vector<Listed> threads_on(const std::string& text, size_t count) {
    std::vector<Listed> threads;
    // The starts cover the middle half: in 1,800,000 bytes, 200 threads begin near 450,000 and
    // then about every 4,500 bytes.
    const size_t first = text.size() / 4;
    // The maximum keeps the division defined for a count of zero, which the base run passes.
    const size_t step = text.size() / 2 / std::max<size_t>(count, 1);
    for (size_t index = 0; index < count; ++index) {
        const size_t start = text.find(' ', first + index * step) + 1;
        // Rounding the end up to a character boundary keeps a letter of several bytes, such as the
        // ö of "Hölder", whole.
        const Range range{start, utf8::ceil_boundary(text, start + chars_per_thread)};
        const auto id = *ThreadId::parse(fmt::format("m{:013}", index));
        auto anchor = *Anchor::capture_in(text, range, [] { return std::string(); });
        Thread thread{.id = id,
                      .file = "main.tex",
                      .anchor = std::move(anchor),
                      .messages = {{{core::review::AuthorKind::Person, "Ada"}, "Is this right?", 0}}};
        threads.push_back({std::move(thread), std::nullopt, nullptr, false});
    }
    return threads;
}

/// `text` in the editor of a window, with `count` open threads on it placed and marked.
struct ReviewedText {
    ReviewedText(const std::string& text, size_t count) {
        tamsi::init();
        window.editor.update([&](InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        });
        window.editor.update([&](InputBaseState& editor) {
            review.decorations = create_range_decorations_collection(editor, {});
        });
        // The live set starts from the editor's text, so the text has to be loaded first.
        review.live.reset(window.editor->text());
        review.threads = threads_on(text, count);
        for (const Listed& entry : review.threads) {
            // A thread whose anchor has no exact place stays out of the live set, and the count
            // check in `keystroke_with_threads` then reports an error.
            if (const auto place = entry.thread.anchor.exact_in(text))
                review.live.insert(entry.thread.id, *place);
        }
        paint(review, window.editor);
    }

    // The benchmarks unpack these two members by position, so their order matters.
    EditorWindow window;
    Review review{"/nonexistent", "Ada"};
};

/// Keystrokes in the middle of a text whose open threads are tracked and marked after every key.
void keystroke_with_threads(benchmark::State& state, const std::string& text, size_t count,
                            std::string_view target) {
    ReviewedText reviewed(text, count);
    auto& [window, review] = reviewed;
    if (review.live.shown().size() != count)
        return state.SkipWithError("the threads were not all placed");
    const auto edits = subscribe<InputEditsEvent>(window.editor, [&](const InputEditsEvent& event) {
        follow_source_edits(review, window.editor, event.edits, [](const ThreadId&) {});
    });
    window.settle();
    type_in_the_middle(state, window);
    bench::set_target(state, target);
}
// With no threads the subscription still runs, so the difference to the next is what the threads
// cost.
BENCHMARK_CAPTURE(keystroke_with_threads, book_without, bench::book(), 0, "the base for the next")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke_with_threads, book_with_200, bench::book(), thread_count,
                  "at most 1.1 times the one before")
    ->Unit(benchmark::kMillisecond);

/// Marking 200 threads again after a key, when the editor has moved them as the threads moved.
void marks_of_200_threads(benchmark::State& state) {
    ReviewedText reviewed(bench::book(), thread_count);
    auto& [window, review] = reviewed;
    window.settle();
    // No edit comes between rounds, so each call meets the places the constructor has painted.
    for (auto _ : state)
        paint(review, window.editor);
    bench::set_target(state, "a tenth of a keystroke's time");
}
BENCHMARK(marks_of_200_threads)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorbin::application::review
