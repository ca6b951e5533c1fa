#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "benchmarking/typing.h"
#include "latex/projection/projection.h"

#include <cstdint>
#include <string>

namespace quorbin::latex::projection {
namespace {

/// Where a keystroke lands: the middle of the prose paragraph nearest to the middle of the text.
std::size_t typing_place(const std::string& text) {
    const std::size_t paragraph = text.find("\n\n", text.size() / 2);
    const std::size_t start = text.find(' ', paragraph + 2);
    return start == std::string::npos ? text.size() / 2 : start + 1;
}

/// The step of `key`, as the editor tells the projection of it.
SourceEdit edit_of(const bench::Typing& key) {
    const Range replaced = key.replaced();
    return {At{replaced.start}, At{replaced.end}, std::string(key.inserted())};
}

/// One keystroke in a paragraph, then the sync that follows it, with the caret after the new letter. Every
/// other keystroke takes the letter out again, so the text stays the same size.
void keystroke(benchmark::State& state, const std::string& document, std::string_view target) {
    std::string text = document;
    const std::size_t at = typing_place(text);
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(version, [&] { return text; }, At{at}, At{at}, false);
    projection.view(projection.chunk_at(At{at}));
    bench::Typing key(at);
    for (auto _ : state) {
        key.next(text);
        const At caret{key.caret()};
        auto result = projection.sync(++version, [&] { return text; }, caret, caret, false);
        benchmark::DoNotOptimize(result);
        // The editor builds the edited row again before the next key.
        state.PauseTiming();
        projection.view(projection.chunk_at(caret));
        state.ResumeTiming();
    }
    bench::set_target(state, target);
}

/// Where a key lands in a book's proof past the middle: just after the reference that ends it, or at the end
/// of the formula of the first row of an align in it.
enum class Spot : std::uint8_t { AfterReference, InAlign };

std::size_t spot_in(const std::string& text, Spot spot) {
    if (spot == Spot::AfterReference)
        return text.find("}.\n\\end{proof}", text.size() / 2) + 1;
    // A proof that holds the align is one chunk with it.
    for (std::size_t proof = text.find("\\begin{proof}", text.size() / 2); proof != std::string::npos;
         proof = text.find("\\begin{proof}", proof + 1)) {
        const std::size_t row = text.find("\\begin{align}\n  u &= ", proof);
        if (row < text.find("\\end{proof}", proof))
            return text.find(" \\label", row);
    }
    return text.size() / 2;
}

/// The book with its body `times` over, one copy after another: what a key costs beyond the chunk it
/// touches grows with it.
std::string book_times(int times) {
    const std::string& book = bench::book();
    const std::size_t body = book.find('\n', book.find("\\begin{document}")) + 1;
    const std::size_t end = book.rfind("\\end{document}");
    std::string text = book.substr(0, body);
    for (int n = 0; n < times; ++n)
        text.append(book, body, end - body);
    text.append(book, end);
    return text;
}

/// A key in a book, the sync that follows it and the view of its chunk built again for the caret after it,
/// as the editor builds the edited row before the next key: the chunk is read again from the tree of its
/// last view, or, `afresh`, parsed whole. Every other key takes the letter out again. `times` makes the book
/// that many times as long.
void key_and_view(benchmark::State& state, Spot spot, bool afresh, int times = 1) {
    // At the same place of the first copy, in the same chunk, with the longer text after it.
    const std::size_t at = spot_in(bench::book(), spot);
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(
        version, [&] { return times == 1 ? bench::book() : book_times(times); }, At{at}, At{at}, false);
    projection.view(projection.chunk_at(At{at}));
    // The projection is told each key alone, as the editor tells it: its own copy of the text is not kept
    // here, whose moves would be counted with the projection's.
    bench::Typing key(at);
    for (auto _ : state) {
        key.next();
        const At caret{key.caret()};
        // Told as the editor tells it: the one letter.
        projection.sync(++version, [&] { return edit_of(key); }, caret, caret, false);
        const std::size_t chunk = projection.chunk_at(caret);
        if (afresh) {
            ChunkInput input = projection.input(projection.chunks()[chunk]);
            input.trees = nullptr;
            benchmark::DoNotOptimize(view_builder().project(input, projection.chunks()[chunk].caret, false));
        } else {
            benchmark::DoNotOptimize(projection.view(chunk));
        }
    }
    bench::set_target(state, afresh ? "the chunk parsed whole at each key, to compare" : "under 0.5 ms");
}

/// Where a blank line breaks a paragraph of prose in two: at a space past the middle of the first long
/// paragraph chunk past the middle of the text, outside formulas and braces.
std::size_t paragraph_place(const std::string& text) {
    const Chunked chunked = Chunked::of(text);
    for (const ChunkSpan& span : chunked.spans) {
        if (span.start.value() < text.size() / 2 || span.kind != ChunkKind::Paragraph ||
            span.content_len.value() < 400)
            continue;
        const std::string_view bytes = span.text(text).substr(0, span.content_len.value());
        bool math = false;
        int depth = 0;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const char c = bytes[at];
            if (c == '\\')
                ++at;
            else if (c == '$')
                math = !math;
            else if (c == '{')
                ++depth;
            else if (c == '}')
                --depth;
            else if (c == ' ' && !math && depth == 0 && at > bytes.size() / 2)
                return span.start.value() + at + 1;
        }
    }
    return text.size() / 2;
}

/// A paragraph of a book broken in two by a blank line and joined again by every other key, with the sync
/// that follows each and the view of the caret's chunk built again: the chunks after it take other indices.
/// `times` makes the book that many times as long, with the paragraph in its first copy.
void paragraph_break(benchmark::State& state, int times) {
    const std::size_t at = paragraph_place(bench::book());
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(
        version, [&] { return times == 1 ? bench::book() : book_times(times); }, At{at}, At{at}, false);
    projection.view(projection.chunk_at(At{at}));
    const std::size_t chunks = projection.chunks().size();
    bench::Typing blank_line(at, "\n\n");
    for (auto _ : state) {
        blank_line.next();
        const At caret{blank_line.caret()};
        projection.sync(++version, [&] { return edit_of(blank_line); }, caret, caret, false);
        benchmark::DoNotOptimize(projection.view(projection.chunk_at(caret)));
        if (projection.chunks().size() != chunks + (blank_line.typed() ? 1 : 0)) {
            state.SkipWithError("the blank line did not break the paragraph in two");
            break;
        }
    }
    bench::set_target(state, "under 0.5 ms");
}

/// A letter typed and taken away again in the rich book's paragraph of seventy lines, which follows a
/// heading in its chunk, `back` characters before the end of its line 6951 (in prose) or of 6950 (in an
/// inline formula), with the sync and the view of the chunk built again for the caret, as the editor does.
void long_paragraph_key(benchmark::State& state, std::size_t line, std::size_t back) {
    const std::string& book = bench::rich_book();
    std::size_t at = 0;
    for (std::size_t n = 1; n <= line && at != std::string::npos; ++n)
        at = book.find('\n', at) + 1;
    if (at == 0 || at - 1 < back) {
        state.SkipWithError("the rich book is shorter than the place");
        return;
    }
    at -= 1 + back;
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(version, [&] { return book; }, At{at}, At{at}, false);
    projection.view(projection.chunk_at(At{at}));
    bench::Typing key(at, "w");
    for (auto _ : state) {
        key.next();
        const At caret{key.caret()};
        projection.sync(++version, [&] { return edit_of(key); }, caret, caret, false);
        benchmark::DoNotOptimize(projection.view(projection.chunk_at(caret)));
    }
    bench::set_target(state, "under 0.5 ms");
}

/// The book with an enumerate of a thousand items after a paragraph past its middle, each item a line of
/// prose with two formulas, as a long list is written; and where the key lands, in the text of the middle
/// item.
struct LongList {
    std::string text;
    std::size_t at = 0;
};

const LongList& long_list() {
    static const LongList list = [] {
        LongList made{bench::book(), 0};
        const std::size_t paragraph = made.text.find("\n\n", made.text.size() / 2) + 2;
        std::string items = "\\begin{enumerate}\n";
        constexpr int count = 1000;
        for (int n = 0; n < count; ++n) {
            if (n == count / 2)
                made.at = paragraph + items.size() + 14;
            items += "\\item shows the kernel $x_{" + std::to_string(n % 10) +
                     "}\\in X$ weak boundary $\\|u\\|$ compact.\n";
        }
        items += "\\end{enumerate}\n\n";
        made.text.insert(paragraph, items);
        return made;
    }();
    return list;
}

/// A key in the middle item of a long list, the sync that follows it and the view of the list built again for
/// the caret after it, as the editor builds the edited row: a letter typed and taken away again, or Enter
/// that makes an item there and Backspace that joins it to the one before again.
void list_key(benchmark::State& state, bool enter) {
    const LongList& list = long_list();
    const std::string_view typed_text = enter ? "\n\\item " : "x";
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(version, [&] { return list.text; }, At{list.at}, At{list.at}, false);
    projection.view(projection.chunk_at(At{list.at}));
    bench::Typing key(list.at, std::string(typed_text));
    for (auto _ : state) {
        key.next();
        const At caret{key.caret()};
        projection.sync(++version, [&] { return edit_of(key); }, caret, caret, false);
        benchmark::DoNotOptimize(projection.view(projection.chunk_at(caret)));
    }
    bench::set_target(state, "under 1 ms");
}

void sync_paper(benchmark::State& state) {
    keystroke(state, bench::paper(), "under 0.5 ms");
}

void sync_book(benchmark::State& state) {
    keystroke(state, bench::book(), "under 2 ms");
}

/// A book with an environment left open near its start, which the chunker shows as broken: every edit
/// then chunks the whole text again.
void sync_book_beside_raw(benchmark::State& state) {
    static const std::string broken = [] {
        std::string text = bench::book();
        const std::size_t paragraph = text.find("\n\n", text.find("\\begin{document}"));
        text.insert(paragraph + 2, "\\begin{itemize}\n\\item left open\n\n");
        return text;
    }();
    keystroke(state, broken, "a whole pass, as after an edit beside broken LaTeX: under 16 ms");
}

/// A book with a draft near its start hidden in an `\iffalse` block, with an environment and a group that it
/// never closes, as real books keep them: TeX reads nothing of it, and a key costs what it does in the book.
void sync_book_beside_hidden_draft(benchmark::State& state) {
    static const std::string hidden = [] {
        std::string text = bench::book();
        const std::size_t paragraph = text.find("\n\n", text.find("\\begin{document}"));
        text.insert(paragraph + 2, "\\iffalse\n\\begin{lemma} A draft {\n\n\\fi\n");
        return text;
    }();
    keystroke(state, hidden, "under 2 ms");
}

void chunk_book(benchmark::State& state) {
    const std::string& text = bench::book();
    for (auto _ : state)
        benchmark::DoNotOptimize(Chunked::of(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    bench::set_target(state, "a whole pass, as after an edit beside broken LaTeX: under 16 ms");
}

BENCHMARK(sync_paper)->Unit(benchmark::kMicrosecond);
BENCHMARK(sync_book)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(key_and_view, after_reference, Spot::AfterReference, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(key_and_view, after_reference_twice_as_long, Spot::AfterReference, false, 2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(key_and_view, after_reference_four_times_as_long, Spot::AfterReference, false, 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(long_paragraph_key, prose, 6951, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(long_paragraph_key, formula, 6950, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paragraph_break, book, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paragraph_break, twice_as_long, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paragraph_break, four_times_as_long, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(key_and_view, after_reference_afresh, Spot::AfterReference, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(key_and_view, in_align, Spot::InAlign, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(key_and_view, in_align_afresh, Spot::InAlign, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(list_key, letter, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(list_key, enter, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(sync_book_beside_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(sync_book_beside_hidden_draft)->Unit(benchmark::kMicrosecond);
BENCHMARK(chunk_book)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::latex::projection
