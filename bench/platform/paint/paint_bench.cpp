/*
 * Times text shaping and the painting of a window into memory. record_frame refills a Scene, and
 * Screen holds the pixels and the rasterizer that draws the scene into them within the damage it
 * is given. One benchmark damages the whole window, the other just what differs between two
 * consecutive scenes. Both record the scene inside the timed loop.
 */
#include "benchmarking/target.h"
#include "platform/host/raster/rasterizer.h"
#include "platform/text/text_system.h"

#include <fmt/core.h>

namespace quorbin {
namespace {

constexpr int window_width = 1600;
constexpr int window_height = 1000;
constexpr int line_count = 60;
constexpr float font_size = 13;
const Font code_font{"monospace"};

std::string source_line(int number) {
    return fmt::format(
        R"(By Lemma~\ref{{lem:{}}}, the map $f \colon X \to Y$ is continuous, \emph{{hence}} bounded.)",
        number);
}

/// A thousand boxes beside a screen of coloured source, one line of which depends on `version`.
void record_frame(Scene& scene, int version) {
    // The lengths are fixed though the text varies. With a two-digit number, 9 covers "By Lemma~",
    // 4 covers "\ref", 18 covers "{lem:10}, the map " and the green 18 is exactly the formula. A
    // one-digit number moves the green one character along.
    static const TextRun runs[] = {{9, code_font},
                                   {4, code_font, colors::blue},
                                   {18, code_font},
                                   {18, code_font, colors::green},
                                   {1, code_font}};
    scene.reset({window_width, window_height}, 1);
    scene.paint_quad({{{}, {window_width, window_height}}, colors::white});
    for (int box = 0; box < 1000; ++box) {
        const int column = box % 25;
        const int row = box / 25;
        // The grid just fits: the last box, column 24 of row 39, starts at (1568, 975) and ends at
        // (1596, 995).
        const Point origin{static_cast<float>(800 + column * 32), static_cast<float>(row * 25)};
        scene.paint_quad(
            {{origin, {28, 20}}, hsla(0.6F, 0.3F, 0.9F), Corners::all(4), Edges::all(1), colors::blue});
    }
    for (int line = 0; line < line_count; ++line) {
        const std::string text = source_line(line == line_count / 2 ? version : line);
        text_system().shape_line(text, font_size, runs).paint(scene, {8, static_cast<float>(line * 16)}, 16);
    }
}

struct Screen {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(window_width * window_height * 4);
    Rasterizer rasterizer;

    void paint(const Scene& scene, const Damage& damage) {
        rasterizer.paint(scene, {bytes.data(), window_width, window_height, window_width * 4}, damage);
    }
};

void shape_a_new_line(benchmark::State& state) {
    const std::string text = source_line(0);
    // The text is the same on every pass, so a cached layout would time little but the lookup.
    for (auto _ : state)
        benchmark::DoNotOptimize(text_system().layout_uncached(text, font_size, code_font));
    bench::set_target(state, "under 10 us");
}
BENCHMARK(shape_a_new_line)->Unit(benchmark::kMicrosecond);

void repaint_the_whole_window(benchmark::State& state) {
    Screen screen;
    Scene scene;
    for (auto _ : state) {
        record_frame(scene, 0);
        screen.paint(scene, {scene.pixel_bounds()});
    }
    bench::set_target(state, "under 2 ms");
}
BENCHMARK(repaint_the_whole_window)->Unit(benchmark::kMillisecond);

void repaint_one_changed_line(benchmark::State& state) {
    Screen screen;
    Scene previous;
    Scene next;
    int version = 0;
    for (auto _ : state) {
        record_frame(next, ++version);
        // Pixels outside the damage stay as the last pass left them, so `screen` must outlive the
        // loop body and `previous` must be the scene it last painted.
        screen.paint(next, damage_between(previous, next));
        std::swap(previous, next);
    }
    bench::set_target(state, "under 0.3 ms");
}
BENCHMARK(repaint_one_changed_line)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin
