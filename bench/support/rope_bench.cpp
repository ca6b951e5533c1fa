/*
 * Times loading, editing, querying and copying out a rope that holds a whole book, and diffing the
 * book against an edited copy. Each benchmark prepares its input before the loop. Random offsets
 * come from a default-seeded generator, so every run visits the same sequence.
 */
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "support/diff.h"
#include "support/rope.h"
#include "support/strings.h"

#include <random>

namespace quorbin::bench {
namespace {

void rope_load_book(benchmark::State& state) {
    const std::string& text = book();
    for (auto _ : state)
        benchmark::DoNotOptimize(Rope(text));
    set_target(state, "under 5 ms");
}
BENCHMARK(rope_load_book)->Unit(benchmark::kMillisecond);

void rope_type_in_book_with_a_snapshot_held(benchmark::State& state) {
    const Rope original(book());
    std::minstd_rand random;
    for (auto _ : state) {
        // A new copy on each pass keeps the text from growing, and is itself part of the figure.
        // `original` stays alive beside it, so the insert has to leave its content intact.
        Rope rope = original;
        // The remainder needs a rope that isn't empty, and stays below the size, so nothing is
        // inserted at the very end.
        rope.insert(random() % rope.size(), "x");
        benchmark::DoNotOptimize(rope);
    }
    set_target(state, "under 10 us");
}
BENCHMARK(rope_type_in_book_with_a_snapshot_held)->Unit(benchmark::kMicrosecond);

void rope_offset_to_point_in_book(benchmark::State& state) {
    const Rope rope(book());
    std::minstd_rand random;
    for (auto _ : state)
        benchmark::DoNotOptimize(rope.offset_to_point(random() % rope.size()));
    set_target(state, "under 1 us");
}
BENCHMARK(rope_offset_to_point_in_book)->Unit(benchmark::kMicrosecond);

void rope_copy_out_book(benchmark::State& state) {
    const Rope rope(book());
    for (auto _ : state)
        benchmark::DoNotOptimize(rope.to_string());
    set_target(state, "under 1 ms");
}
BENCHMARK(rope_copy_out_book)->Unit(benchmark::kMillisecond);

void diff_book_with_a_word_replaced_throughout(benchmark::State& state) {
    // Replaced once, outside the timing. Splitting both texts into lines is timed with the diff.
    const std::string edited = replace_all(book(), "lattice", "grid");
    for (auto _ : state)
        benchmark::DoNotOptimize(diff(line_tokens(book()), line_tokens(edited)));
    set_target(state, "under 50 ms");
}
BENCHMARK(diff_book_with_a_word_replaced_throughout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::bench
