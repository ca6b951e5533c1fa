/*
 * Draws frame after frame through bench::draw_frames, which calls back for the element tree. One
 * view of boxes and text lines is also rasterized into a pixel buffer, painting either the damage
 * or the whole scene; the other two benchmarks scroll lists of 100,000 rows made by callbacks.
 * What must carry over between frames, such as the pixels, the scroll handle and the list state,
 * lives outside the callbacks.
 */
#include "benchmarking/frames.h"
#include "platform/element/list.h"
#include "platform/element/uniform_list.h"
#include "platform/host/raster/rasterizer.h"
#include "platform/ui.h"

#include <fmt/format.h>

namespace quorbin {
namespace {

/// 1,000 boxes in 50 rows of three cells. One in ten takes clicks and has a hover style, as buttons do.
Div panel() {
    const Hsla ink = rgb(0x336699);
    Div rows = v_flex().flex_1().gap(2_px);
    // A row makes twenty boxes: itself, three cells, fifteen chips and the closing one, so 50 rows
    // make 1,000. The row and its closing box are the two in twenty that take clicks.
    for (int row = 0; row < 50; ++row) {
        Div cells = h_flex().id(row).gap(4_px).px(0.5_rem).hover(Style().bg(ink.alpha(0.1F))).on_click([] {});
        for (int cell = 0; cell < 3; ++cell) {
            Div chips = h_flex().flex_1().gap(2_px).p(1_px).border().border_color(ink);
            for (int chip = 0; chip < 5; ++chip)
                chips.child(div().grow().h(12_px).rounded(3_px).bg(ink));
            cells.child(std::move(chips));
        }
        rows.child(std::move(cells).child(
            div().id("close").size(12_px).cursor_pointer().hover(Style().bg(ink)).on_click([] {})));
    }
    return rows;
}

std::string source_line(std::size_t number) {
    return fmt::format(
        "{} The integral $\\int_0^1 f(x)\\,dx$ converges by \\ref{{thm:main}}, as shown in \\cite{{key}}.",
        number);
}

Element boxes_and_lines(int frame, Context&) {
    Div text = v_flex().flex_1().min_w(0_px).text_size(13_px).line_height(16_px);
    for (int line = 0; line < 60; ++line)
        text.child(source_line(line == 30 ? frame : line));
    return div().flex_row().bg(colors::white).child(panel()).child(std::move(text));
}

enum class Repaint : std::uint8_t { OneLine, Everything };

/// From the notification to the pixels.
void frame_of_1000_boxes_and_60_lines(benchmark::State& state, Repaint repaint) {
    constexpr int width = bench::window_size.width;
    constexpr int height = bench::window_size.height;
    std::vector<std::uint8_t> pixels(width * height * 4);
    Rasterizer rasterizer;
    bench::draw_frames(state, boxes_and_lines, [&](const Scene& scene, const Damage& damage) {
        // Painting just the damage relies on the buffer still holding the earlier frame around it.
        rasterizer.paint(scene, {pixels.data(), width, height, width * 4},
                         repaint == Repaint::OneLine ? damage : Damage{scene.pixel_bounds()});
    });
    if (repaint == Repaint::Everything)
        state.counters["repainted_percent"] = 100;
    bench::set_target(state, "under 2 ms");
}
BENCHMARK_CAPTURE(frame_of_1000_boxes_and_60_lines, one_line_changed, Repaint::OneLine)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of_1000_boxes_and_60_lines, all_repainted, Repaint::Everything)
    ->Unit(benchmark::kMillisecond);

void scroll_100000_equal_rows(benchmark::State& state) {
    const UniformListScrollHandle scroll;
    bench::draw_frames(state, [&](int frame, Context&) -> Element {
        // Three rows of 20 px a frame. The offset peaks at 60 * 29,999 = 1,799,940, within the
        // rows' 2,000,000 px, and frame 30,000 starts from the top again.
        scroll.base_handle().set_offset({0, static_cast<float>(-60 * (frame % 30'000))});
        return uniform_list("rows", 100'000,
                            [](Range range, Context&) {
                                Elements rows;
                                for (std::size_t row = range.start; row < range.end; ++row)
                                    rows.push_back(h_flex().h(20_px).child(source_line(row)));
                                return rows;
                            })
            .track_scroll(scroll);
    });
    bench::set_target(state, "under 1 ms");
}
BENCHMARK(scroll_100000_equal_rows)->Unit(benchmark::kMillisecond);

void scroll_100000_varying_rows(benchmark::State& state) {
    const ListState rows(100'000, 600);
    bench::draw_frames(state, [&](int, Context&) -> Element {
        // Relative, so the position builds up in the list state and the frame number is not
        // needed.
        rows.scroll_by(60);
        // Asked for in each frame so that its cost is counted too.
        benchmark::DoNotOptimize(rows.max_offset_for_scrollbar());
        return list(rows, [](std::size_t row, Context&) -> Element {
            // The padding runs from 0 to 6 and is 0 again at row 7, so neighbouring rows differ in
            // height.
            return div().py(static_cast<float>(row % 7)).child(source_line(row));
        });
    });
    bench::set_target(state, "under 1 ms");
}
BENCHMARK(scroll_100000_varying_rows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin
