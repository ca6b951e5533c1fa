/*
 * Times frames of a page of paragraphs that mix text with inline elements. draw_paragraphs builds
 * the items once, then hands draw_frames a callback that assembles a new page for each frame and
 * wraps it in a Surface, which adds the collecting of leaf geometry to the cost. The two
 * benchmarks differ in whether one paragraph gets new text in each frame.
 */
#include "benchmarking/frames.h"
#include "tamsi/base/text/inline/inline_flow.h"
#include "tamsi/base/text/inline/leaf_geometry.h"

#include <fmt/format.h>

namespace quorbin::tamsi::base::text {
namespace {

constexpr int paragraph_count = 40;

/// Collects the geometry of its content, as an editor does.
class Surface : public ElementWrapper {
public:
    explicit Surface(Element content) : content_(std::move(content)) {}

    void prepaint(Bounds bounds, Context& context) override {
        benchmark::DoNotOptimize(
            collect_leaf_geometry({}, [&] { ElementWrapper::prepaint(bounds, context); }));
    }

private:
    // Gives the content away, so a Surface can be built just once; the frame callback makes a new
    // one each time.
    Element build(Context&) override { return std::move(content_); }

    Element content_;
};

/// Some 400 bytes with emphasis, a formula and a reference.
std::vector<InlineFlowItem> paragraph(int number) {
    // The highlight, bytes 7 to 15, is the word "estimate". It lies before the numbers, so it
    // stays right however many digits they have.
    const auto sentence = [number](int index) {
        return FlowText{
            fmt::format(
                "By the estimate of step {}.{}, the sequence of partial sums is bounded, and so it has a "
                "convergent subsequence whose limit is ",
                number, index),
            HighlightRuns{{{7, 15}, {.style = {.font_style = FontStyle::Italic}}}}};
    };
    const auto formula = [](const InlineRenderContext&, Context&) {
        return InlineElement{div().w(40).h(14).bg(colors::black), 11};
    };
    const auto reference = [](const InlineRenderContext& run, Context&) {
        return InlineElement{
            h_flex().px(4).gap(4).rounded(4).text_size(run.font_size * 0.85F).child("ref").child("thm:main")};
    };
    return {sentence(0), FlowObject::of({.render = formula}), sentence(1),
            FlowObject::of({.render = reference}, 1), sentence(2)};
}

/// All of the paragraphs are on screen. The one numbered `edited` differs in every frame.
void draw_paragraphs(benchmark::State& state, std::optional<int> edited) {
    std::vector<std::vector<InlineFlowItem>> paragraphs;
    paragraphs.reserve(paragraph_count);
    for (int number = 0; number < paragraph_count; ++number)
        paragraphs.push_back(paragraph(number));
    // An empty `edited` equals no number, so the unchanged case never takes the paragraph(frame)
    // branch. The other branch copies the stored items, since the conditional yields a new vector,
    // and that copy is timed. An edited paragraph keeps its own number and place and changes only
    // its items.
    bench::draw_frames(state, [&](int frame, Context&) -> Element {
        Div page = div().text_size(9_px).line_height(12_px).w(1200_px);
        for (int number = 0; number < paragraph_count; ++number)
            page.child(
                InlineFlow{number, number == edited ? paragraph(frame) : paragraphs[number], {}, number});
        return Surface(std::move(page));
    });
}

void frame_of_40_unchanged_paragraphs(benchmark::State& state) {
    draw_paragraphs(state, std::nullopt);
    bench::set_target(state, "under 2 ms, shaping no line");
}
BENCHMARK(frame_of_40_unchanged_paragraphs)->Unit(benchmark::kMillisecond);

void frame_of_40_paragraphs_with_one_edited(benchmark::State& state) {
    draw_paragraphs(state, paragraph_count / 2);
    bench::set_target(state, "under 2 ms");
}
BENCHMARK(frame_of_40_paragraphs_with_one_edited)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::tamsi::base::text
