/*
 * Times the work behind reading the book's PDF: loading its first pages, drawing a page at double
 * scale, taking out text and links, finding a word, and going from a source line to its place in
 * the PDF. The page, text and find benchmarks start from the bytes that load_first_pages returns,
 * fetched before the timed loop. The page benchmark also draws with MuPDF directly from the same
 * bytes and reports the ratio of the two.
 */
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "pdf/engine/library.h"
#include "pdf/find.h"
#include "pdf/load.h"
#include "support/strings.h"
#include "support/verify.h"

namespace quorbin::pdf {
namespace {

/// The book of a thousand pages, in a view of 800 by 1000.
const LoadRequest& book() {
    static const LoadRequest request{bench::book_pdf(), {0, 0, 800, 1000}};
    return request;
}

/// What the library takes on its own to open the file and draw one page.
void draw_directly(const std::string& file, int page, float scale) {
    // A new context for each call starts with an empty store, so nothing kept from an earlier draw
    // makes this one cheaper.
    fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_stream* stream =
        fz_open_memory(context, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    // The generic fz_document is embedded in pdf_document as super, and the drawing call takes its
    // address. The stream reads the caller's bytes in place, so the string must outlive it.
    fz_document* document = &pdf_open_document_with_stream(context, stream)->super;
    fz_drop_pixmap(context, fz_new_pixmap_from_page_number(context, document, page, fz_scale(scale, scale),
                                                           fz_device_rgb(context), 0));
    fz_drop_document(context, document);
    fz_drop_stream(context, stream);
    fz_drop_context(context);
}

/// The two alternate, and the fastest of each counts.
void page_at_twice_its_size(benchmark::State& state, Shade shade) {
    using Clock = std::chrono::steady_clock;
    const Bytes bytes = load_first_pages(book()).value().bytes;
    constexpr std::array<size_t, 1> page{40};
    std::chrono::duration<double> ours = std::chrono::hours(1);
    auto theirs = ours;
    for (auto _ : state) {
        const auto start = Clock::now();
        draw_directly(*bytes, page[0], 2);
        const auto between = Clock::now();
        VERIFY(render_page_subset(bytes, page, shade, 2));
        const std::chrono::duration<double> taken = Clock::now() - between;
        // With manual timing only this value is reported; the direct draw runs in the same
        // iteration but stays out of it.
        state.SetIterationTime(taken.count());
        ours = std::min(ours, taken);
        // The clock's difference has another duration type, so the template argument is spelled
        // out to convert it.
        theirs = std::min<decltype(theirs)>(theirs, between - start);
    }
    // Dividing two durations gives a bare number: best times of 12 ms and 10 ms give 1.2.
    state.counters["ratio"] = ours / theirs;
    bench::set_target(state, "ratio at most 1.3");
}

void first_pages(benchmark::State& state) {
    const LoadRequest& request = book();
    for (auto _ : state)
        state.counters["pages"] = static_cast<double>(load_first_pages(request).value().layout.page_count());
    bench::set_target(state, "under 100 ms");
}

void text_links_and_synctex(benchmark::State& state) {
    const Bytes bytes = load_first_pages(book()).value().bytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_extras(book().path, bytes));
        benchmark::DoNotOptimize(extract_text(bytes));
    }
}

void find_in_book(benchmark::State& state) {
    // Static, because the benchmark library may call this function several times while it settles
    // the iteration count.
    static const auto text = extract_text(load_first_pages(book()).value().bytes).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(find_all(text, "the"));
}

/// This one runs on the main thread.
void forward_search(benchmark::State& state) {
    static const auto synctex = SyncTex::load(Path(book().path).replace_extension("synctex.gz")).value();
    const Path source = Path(book().path).replace_extension("tex");
    const auto near_the_end = static_cast<std::uint32_t>(count_occurrences(bench::book(), "\n") - 20);
    for (auto _ : state)
        VERIFY(!synctex.forward(source, near_the_end).empty());
    bench::set_target(state, "under 8 ms");
}

BENCHMARK_CAPTURE(page_at_twice_its_size, light, Shade::Light)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page_at_twice_its_size, dark, Shade::Dark)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(first_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(text_links_and_synctex)->Unit(benchmark::kMillisecond);
BENCHMARK(find_in_book)->Unit(benchmark::kMillisecond);
BENCHMARK(forward_search)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::pdf
