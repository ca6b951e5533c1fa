/*
 * Runs a view in a headless window and times, for each benchmark iteration, the frame that one
 * notification causes. draw_frames wraps the caller's element builder in a Screen, opens a window
 * on it and lets the first work settle. The loop then asks for a frame and runs it, and the
 * counters are read from the text system and the window once the loop is over.
 */
#pragma once

#include "benchmarking/target.h"
#include "platform/host/headless/headless_host.h"
#include "platform/text/text_system.h"
#include "platform/ui.h"

// For benchmarks that link the headless host.

namespace quorbin::bench {

inline constexpr Size window_size{1600, 1000};

/// Shows what `build(frame number, context)` gives.
class Screen : public View {
public:
    explicit Screen(std::function<Element(int, Context&)> build) : build_(std::move(build)) {}
    // The number rises before the call, so the builder sees 1 on its first frame.
    Element render(Context& context) override { return build_(++frame_, context); }

private:
    std::function<Element(int, Context&)> build_;
    int frame_ = 0;
};

/// Times whole frames, from the notification to the list of damaged areas. `present` is timed with each.
inline void draw_frames(benchmark::State& state, std::function<Element(int, Context&)> build,
                        const std::function<void(const Scene&, const Damage&)>& present = {}) {
    HeadlessHost host;
    App application(host);
    const auto screen = make_entity<Screen>(std::move(build));
    const auto handle = application.open_window({.bounds = WindowBounds{.bounds = {{}, window_size}}},
                                                [&](Context&) -> AnyView { return screen; });
    host.settle();
    const auto& window = static_cast<HeadlessWindow&>(handle->get()->host_window());
    const std::size_t shaped = text_system().lines_shaped();
    for (auto _ : state) {
        screen.notify();
        host.run_due();
        if (present)
            present(window.delegate.presented_scene(), window.last_damage);
    }

    state.counters["lines_shaped"] = benchmark::Counter(
        static_cast<double>(text_system().lines_shaped() - shaped), benchmark::Counter::kAvgIterations);
    // Only the last frame counts here: a strip of 1600 by 20 is 32,000 of 1,600,000 pixels, or 2
    // percent.
    double damaged = 0;
    for (const PixelRect area : window.last_damage)
        damaged += static_cast<double>(area.area());
    state.counters["repainted_percent"] = 100 * damaged / (window_size.width * window_size.height);
}

}  // namespace quorbin::bench
