#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "benchmarking/typing.h"
#include "latex/checks/code_checks.h"
#include "latex/document/link.h"
#include "latex/index/index.h"
#include "latex/index/sites.h"
#include "latex/outline.h"
#include "latex/prose/prose_words.h"
#include "latex/scanner/scanner.h"
#include "support/verify.h"

namespace quorbin::latex {
namespace {

/// A version of the text, as the editor hands the readers one.
std::shared_ptr<const std::string> shared(const std::string& text) {
    return std::make_shared<const std::string>(text);
}

void read_book(benchmark::State& state, std::string_view target, auto read) {
    const std::string& text = bench::book();
    for (auto _ : state)
        benchmark::DoNotOptimize(read(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    bench::set_target(state, target);
}

void tokens(benchmark::State& state) {
    read_book(state, "at least 200 MB/s", scan);
}

void outline(benchmark::State& state) {
    read_book(state, "under 16 ms", [](std::string_view text) { return headings(text); });
}

void label_sites(benchmark::State& state) {
    read_book(state, "under 16 ms", [](std::string_view text) { return extract_sites(text, "book.tex"); });
}

void links(benchmark::State& state) {
    read_book(state, "under 50 ms", [](std::string_view text) { return includes::links_of(text); });
}

void prose_words(benchmark::State& state) {
    read_book(state, "on a worker, at each pause in typing",
              [](std::string_view text) { return spelling::prose_words(text); });
}

/// The prose words again after each key typed in the middle of the book, as the spelling check reads them at
/// a pause: only the part that holds the key is read afresh.
void prose_words_after_a_key(benchmark::State& state) {
    std::string text = bench::book();
    const std::size_t at = text.find(' ', text.find("\n\n", text.size() / 2)) + 1;
    spelling::ProseReader reader;
    reader.words(shared(text));
    bench::Typing key(at);
    key.next(text);
    VERIFY(reader.words(shared(text)) == spelling::prose_words(text));
    VERIFY(reader.last_read() < text.size() / 10);
    for (auto _ : state) {
        key.next(text);
        benchmark::DoNotOptimize(reader.words(shared(text)));
    }
    state.counters["read_bytes"] = static_cast<double>(reader.last_read());
    bench::set_target(state, "under 16 ms, on a worker");
}

/// The same in the book with a proof begun near its top and never ended, which the reader reads in parts past
/// it too, the part that begins it with the few after it.
void prose_words_after_a_key_in_a_proof_left_open(benchmark::State& state) {
    std::string text = bench::book();
    text.insert(text.find("\n\n", text.find("\\section")) + 2, "\\begin{proof}\nBy the lemma above.\n\n");
    const std::size_t at = text.find(' ', text.find("\n\n", text.size() / 2)) + 1;
    spelling::ProseReader reader;
    reader.words(shared(text));
    bench::Typing key(at);
    key.next(text);
    VERIFY(reader.words(shared(text)) == spelling::prose_words(text));
    // The fresh reading's tree took the turn of the rest's, which the reader reads afresh once more.
    key.next(text);
    reader.words(shared(text));
    for (auto _ : state) {
        key.next(text);
        benchmark::DoNotOptimize(reader.words(shared(text)));
    }
    state.counters["read_bytes"] = static_cast<double>(reader.last_read());
    bench::set_target(state, "under 16 ms, on a worker");
}

/// The labels again after each key typed in the middle of the book, as the autosave that follows a pause
/// gives them to the index: from the scan and the reading of the version before.
void label_sites_after_a_key(benchmark::State& state) {
    std::string text = bench::book();
    const std::size_t at = text.find(' ', text.find("\n\n", text.size() / 2)) + 1;
    Scan scanned = scan_whole(text);
    SitesKept kept;
    (void)extract_sites(text, scanned.tokens, "book.tex", outline_of(text, scanned.tokens).headings, nullptr,
                        std::nullopt, kept);
    bench::Typing key(at);
    for (auto _ : state) {
        state.PauseTiming();
        key.next(text);
        scanned = rescan(scanned, text, key.replaced(), key.inserted().size());
        const Outline outline = outline_of(text, scanned.tokens);
        SitesKept found;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            &extract_sites(text, scanned.tokens, "book.tex", outline.headings, &kept, scanned.splice, found));
        state.PauseTiming();
        kept = std::move(found);
        state.ResumeTiming();
    }
    bench::set_target(state, "under 16 ms, on a worker");
}

/// The code checks again at a pause after typing `typed` in a paragraph in the middle of the book, and at the
/// next pause after taking it out again, each from the check before, with the book's own labels indexed.
void code_checks_after_a_pause(benchmark::State& state, std::string_view typed) {
    std::string text = bench::book();
    const std::size_t at = text.find(' ', text.find("\n\n", text.size() / 2)) + 1;
    Index index;
    VERIFY(index.redefine("book.tex", text));
    Scan scanned = scan_whole(text);
    codecheck::Kept kept;
    (void)codecheck::check(text, scanned.tokens, nullptr, nullptr, std::nullopt, kept);
    std::shared_ptr<const TextNames> names;
    bench::Typing key(at, std::string(typed));
    for (auto _ : state) {
        state.PauseTiming();
        key.next(text);
        scanned = rescan(scanned, text, key.replaced(), key.inserted().size());
        // As at a pause, the open file's names are found from those of the version before.
        auto read = std::make_shared<SitesKept>(
            SitesKept{.path = "book.tex", .sites = extract_sites(text, scanned.tokens, "book.tex")});
        names = std::make_shared<const TextNames>(TextNames::of(std::move(read), names.get()));
        const Overlay overlay = index.overlay_names("book.tex", names);
        codecheck::Kept found;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            codecheck::check(text, scanned.tokens, &overlay, &kept, scanned.splice, found));
        state.PauseTiming();
        kept = std::move(found);
        state.ResumeTiming();
    }
    bench::set_target(state, "on a worker, at each pause in typing");
}

BENCHMARK(tokens)->Unit(benchmark::kMillisecond);
BENCHMARK(outline)->Unit(benchmark::kMillisecond);
BENCHMARK(label_sites)->Unit(benchmark::kMillisecond);
BENCHMARK(label_sites_after_a_key)->Unit(benchmark::kMillisecond);
BENCHMARK(links)->Unit(benchmark::kMillisecond);
BENCHMARK(prose_words)->Unit(benchmark::kMillisecond);
BENCHMARK(prose_words_after_a_key)->Unit(benchmark::kMillisecond);
BENCHMARK(prose_words_after_a_key_in_a_proof_left_open)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(code_checks_after_a_pause, letter, "x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(code_checks_after_a_pause, brace, "\\emph{")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(code_checks_after_a_pause, environment, "\\begin{lemma}")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::latex
