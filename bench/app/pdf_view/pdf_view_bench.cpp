#include "app/pdf_view/pdf_view.h"
#include "app/preferences/prefs.h"
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "platform/host/headless/headless_host.h"
#include "platform/ui.h"
#include "support/verify.h"
#include "tamsi/component/init.h"

#include <thread>

namespace quorbin::application::pdf_view {
namespace {

using Clock = std::chrono::steady_clock;

/// A window of the usual size that shows a PDF view.
class PdfWindow {
public:
    PdfWindow() {
        tamsi::init();
        const auto handle = application_.open_window(
            {.bounds = WindowBounds{.bounds = {{}, {1600, 1000}}}}, [&](Context& context) -> AnyView {
                view = make_entity<PdfView>("Book", Prefs{}, context);
                return view;
            });
        window = &static_cast<HeadlessWindow&>(handle->get()->host_window());
        host.settle();
    }

    /// Until the first page is on screen. Nothing that runs on a worker is waited for beyond that.
    void load_first_page() {
        view.update(&PdfView::load, bench::book_pdf());
        while (!(view->document() && view->document()->rasters.cache().find(0))) {
            host.run_due();
            std::this_thread::yield();
        }
        host.run_due();
    }

    HeadlessHost host;

private:
    App application_{host};

public:
    Entity<PdfView> view;
    HeadlessWindow* window = nullptr;
};

void first_page_of_a_thousand(benchmark::State& state) {
    (void)bench::book_pdf();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<PdfWindow>();
        state.ResumeTiming();
        window->load_first_page();
        state.PauseTiming();
        state.counters["pages"] = static_cast<double>(window->view->document()->page_count());
        window.reset();
        state.ResumeTiming();
    }
    bench::set_target(state, "under 100 ms");
}

/// Each iteration is one turn of the wheel and all that the main thread then does before it rests, pages
/// that arrive from the workers included.
void scrolling_a_thousand_pages(benchmark::State& state) {
    PdfWindow window;
    window.load_first_page();
    window.host.settle();
    std::chrono::duration<double> longest{};
    for (auto _ : state) {
        const auto start = Clock::now();
        window.window->delegate.handle_event(ScrollWheelEvent{{800, 500}, ScrollDelta::pixels(0, -250)});
        window.host.run_due();
        const std::chrono::duration<double> taken = Clock::now() - start;
        state.SetIterationTime(taken.count());
        longest = std::max(longest, taken);
        // Time for the pages that scrolled into view to be rendered, as between the turns of a real wheel.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        const auto before_results = Clock::now();
        window.host.run_due();
        longest = std::max<std::chrono::duration<double>>(longest, Clock::now() - before_results);
    }
    state.counters["longest_ms"] = longest.count() * 1000;
    state.counters["page"] = static_cast<double>(window.view->current_page());
    bench::set_target(state, "longest under 8 ms");
}

BENCHMARK(first_page_of_a_thousand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(scrolling_a_thousand_pages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);

}  // namespace
}  // namespace quorbin::application::pdf_view
