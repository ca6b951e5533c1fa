#include "benchmarking/target.h"
#include "platform/host/headless/headless_host.h"
#include "platform/ui.h"
#include "support/strings.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/markdown/import.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/node_context.h"
#include "tamsi/base/text/view/parse_request.h"

#include <fmt/format.h>

namespace quorbin::tamsi::base::text {
namespace {

class ChipPlugin : public MarkdownPlugin {
    SharedString name() const override { return "chip"; }
    std::optional<InlineElement> render_inline(const MarkdownNode& node, const InlineRenderContext& run,
                                               Context&) const override {
        return InlineElement{
            div().px(0.35F * run.font_size).rounded(4_px).bg(rgb(0xeeeeee)).child(node.text)};
    }
};

/// Paragraphs as an editor builds them: each with a leaf key, some bold text and two objects.
class Page : public View {
public:
    Page() {
        MarkdownExtensions extensions;
        extensions.plugin(std::make_shared<ChipPlugin>());
        nodes_.extensions = std::make_shared<MarkdownExtensions>(std::move(extensions));
        for (LeafKey key = 0; key < 40; ++key) {
            MarkdownNode chip("chip");
            chip.text = fmt::format("thm:{}", key);
            Paragraph paragraph(fmt::format("{} The integral of every such function converges by ", key));
            paragraph.push(InlineNode(chip));
            paragraph.push({", and does so uniformly,", TextMark{.bold = true}});
            paragraph.push_str(" as was shown at some length in ");
            paragraph.push(InlineNode(chip));
            paragraph.push_str(" and will be used throughout the next chapter.");
            blocks_.emplace_back(std::move(paragraph).with_leaf_key(key));
        }
    }

    Element render(Context& context) override {
        Div column = div().text_size(14_px).line_height(20_px);
        for (size_t i = 0; i < blocks_.size(); ++i)
            column.child(render_with_id(blocks_[i], i, FlowPosition::at(blocks_, i, false), nodes_, context));
        return column;
    }

private:
    NodeContext nodes_;
    Blocks blocks_;
};

void second_frame_of_40_paragraphs(benchmark::State& state) {
    HeadlessHost host;
    App application(host);
    const auto page = make_entity<Page>();
    const auto window = application.open_window({.bounds = WindowBounds{.bounds = {{}, {800, 2200}}}},
                                                [&](Context&) -> AnyView { return page; });
    host.settle();
    for (auto _ : state) {
        page.notify();
        host.run_due();
    }
    bench::set_target(state, "under 2 ms");
}
BENCHMARK(second_frame_of_40_paragraphs)->Unit(benchmark::kMillisecond);

std::string markdown_of_size(size_t bytes) {
    const std::string_view section =
        "## Heading\n\nSome *text* with a [link](https://a.org) and `code`, which runs\non over "
        "two lines.\n\n- one\n- two\n\n";
    return repeat(section, bytes / section.size()) + "The end";
}

void parse_4_kb_of_markdown(benchmark::State& state) {
    const SharedString source = markdown_of_size(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(markdown::parse(source));
    bench::set_target(state, "under 2 ms");
}
BENCHMARK(parse_4_kb_of_markdown)->Unit(benchmark::kMillisecond);

void append_a_word_to_100_kb(benchmark::State& state) {
    const auto source = markdown_of_size(100'000);
    const ParseRequest request{.text = source + " word", .previous = markdown::parse(source)};
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_content(request));
    bench::set_target(state, "under 0.5 ms");
}
BENCHMARK(append_a_word_to_100_kb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::tamsi::base::text
