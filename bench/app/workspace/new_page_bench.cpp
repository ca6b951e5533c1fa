#include "app/pdf_view/pdf_view.h"
#include "app/preferences/prefs.h"
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "benchmarking/window_pixels.h"
#include "os/files.h"
#include "os/process.h"
#include "os/temporary.h"
#include "platform/host/headless/headless_host.h"
#include "platform/window/app.h"
#include "support/log.h"
#include "support/verify.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/component/init.h"

#include <thread>

namespace quorbin::application {
namespace {

constexpr int window_width = bench::WindowPixels::width;
constexpr int window_height = bench::WindowPixels::height;

/// From the moment a compile hands its PDF to the view until the new page is in the window's pixels. The
/// document is compiled once, and the PDF swapped between two copies so that every load reads a new file.
void new_page(benchmark::State& state, const std::string& (*document)()) {
    log::set_level(log::Level::Warn);
    auto folder = os::TemporaryFolder::create("quorbin-bench-").value();
    VERIFY(os::write_file(folder.path() / "main.tex", document()));
    VERIFY(os::run({"pdflatex", {"-synctex=1", "-interaction=batchmode", "main.tex"}, folder.path()}));
    const std::array pdfs{folder.path() / "main.pdf", folder.path() / "copy.pdf"};
    VERIFY(os::copy_file(pdfs[0], pdfs[1]));

    HeadlessHost host;
    App application(host);
    tamsi::init();
    Entity<pdf_view::PdfView> view;
    const auto handle =
        application.open_window({.bounds = WindowBounds{.bounds = {{}, {window_width, window_height}}}},
                                [&](Context& context) -> AnyView {
                                    view = make_entity<pdf_view::PdfView>("paper", Prefs{}, context);
                                    return make_entity<tamsi::base::Root>(view, context);
                                });
    auto& window = static_cast<HeadlessWindow&>(handle->get()->host_window());
    bench::WindowPixels pixels;
    auto draw = [&] { pixels.draw_due(window); };
    auto show = [&](const Path& pdf) {
        const auto* before = view->document();
        const auto bytes = before ? before->bytes : pdf::Bytes();
        view.update([&](pdf_view::PdfView& pdf_view) { pdf_view.load(pdf); });
        // Not `settle`: that would wait for the page texts and links too, which come after the page.
        while (!view->document() || view->document()->bytes == bytes || view->document()->rasterising) {
            host.run_due();
            draw();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        draw();
    };
    show(pdfs[1]);

    size_t next = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        show(pdfs[next]);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        next = 1 - next;
        // What follows the page, such as its text, is done before the next compile ends.
        host.settle();
    }
    bench::set_target(state, document == &bench::paper ? "under 100 ms" : "under 150 ms");
}

BENCHMARK_CAPTURE(new_page, paper, bench::paper)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_page, book, bench::book)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::application
