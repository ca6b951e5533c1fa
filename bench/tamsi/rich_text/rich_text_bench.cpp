/*
 * Times the rendering of rich text paragraphs in a headless window, and the parsing of Markdown.
 * The two views build their blocks from nodes and turn them into elements in render, with plugins,
 * looked up through the shared extensions, drawing the custom nodes. Their benchmarks settle the
 * host first, so that the opening of the window isn't timed, then ask for a frame and run it on
 * each pass. The parsing benchmarks need no window and share a generator of sample text.
 */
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

// Draws a node as its text in a rounded box. The padding follows the font size of the run: at 14
// px it is 4.9 px on either side.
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
        // The key also opens the paragraph's text and names its chips, so no two paragraphs read
        // the same. The blocks are built here once, and render makes only elements from them.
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
    // Declared before the App that is built on it, and so destroyed after it.
    HeadlessHost host;
    App application(host);
    const auto page = make_entity<Page>();
    const auto window = application.open_window({.bounds = WindowBounds{.bounds = {{}, {800, 2200}}}},
                                                [&](Context&) -> AnyView { return page; });
    host.settle();
    for (auto _ : state) {
        // Nothing in the page has changed, so the frame has to be asked for; run_due then does the
        // work on this thread within the timing.
        page.notify();
        host.run_due();
    }
    bench::set_target(state, "under 2 ms");
}
BENCHMARK(second_frame_of_40_paragraphs)->Unit(benchmark::kMillisecond);

/// Draws a "formula" as a picture of its own and a "chip" as an element of a size that its text settles, as
/// an editor draws formulas and references.
class FormulaPlugin : public ChipPlugin {
public:
    SharedString name() const override { return name_; }
    std::string size_key(const MarkdownNode& node) const override { return node.text.str(); }
    // The name given to the constructor decides the kind. For "formula" the width grows with the
    // text, 6 for each byte, so "x_1000^0" gets 48 by 14. For another name there is no picture,
    // which leaves the render_inline inherited from ChipPlugin.
    std::optional<InlinePicture> inline_picture(const MarkdownNode& node) const override {
        if (name_ != "formula")
            return std::nullopt;
        return InlinePicture{picture_, {static_cast<float>(6 * node.text.size()), 14}, 11};
    }

    explicit FormulaPlugin(SharedString name) : name_(std::move(name)) {}

private:
    SharedString name_;
    // A single opaque white pixel, made once for each plugin and shared by all of its pictures.
    SharedImage picture_ = Image::from_rgba(1, 1, std::vector<std::uint8_t>(4, 255));
};

/// One paragraph of 2,000 lines of prose as an editor builds it, with two formulas and a reference a line,
/// made again after a letter typed in its middle: the nodes that the letter left are the last build's.
class LongParagraph : public View {
public:
    LongParagraph() {
        MarkdownExtensions extensions;
        extensions.plugin(std::make_shared<FormulaPlugin>("formula"));
        extensions.plugin(std::make_shared<FormulaPlugin>("chip"));
        nodes_.extensions = std::make_shared<MarkdownExtensions>(std::move(extensions));
        // Each line adds seven nodes: three pairs of a text and an object, then an italic text.
        // That makes 14,000 in all.
        for (int line = 0; line < 2000; ++line) {
            for (int chip = 0; chip < 3; ++chip) {
                shared_.push_back(std::make_shared<const InlineNode>(
                    InlineNode(fmt::format("the kernel of {} is compact when ", line))));
                MarkdownNode node(chip == 2 ? "chip" : "formula");
                node.text = fmt::format("x_{}^{}", line, chip);
                shared_.push_back(std::make_shared<const InlineNode>(InlineNode(node)));
            }
            shared_.push_back(
                std::make_shared<const InlineNode>(InlineNode(", as shown,", TextMark{.italic = true})));
        }
        edited_ = shared_.size() / 2 & ~size_t{1};
        build();
    }

    /// Types a letter into the text node in the middle, or takes it away again.
    void type() {
        // A copy, as the node that owns the characters is replaced below. Nodes are const and
        // shared with the built paragraph, so an edit swaps in a new one and leaves the other
        // pointers alone. Calls alternate between adding and removing the "x", so the text doesn't
        // grow with the number of iterations.
        std::string text(shared_[edited_]->text.view());
        typed_ = !typed_;
        text = typed_ ? text + "x" : text.substr(0, text.size() - 1);
        shared_[edited_] = std::make_shared<const InlineNode>(InlineNode(std::move(text)));
        build();
    }

    Element render(Context& context) override {
        return div().text_size(14_px).line_height(20_px).child(
            render_with_id(blocks_[0], 0, FlowPosition::at(blocks_, 0, false), nodes_, context));
    }

private:
    // Makes the whole paragraph again from pointers, without copying a node. The leaf key is 1
    // every time, so the new block stands for the same leaf as the old.
    void build() {
        Paragraph paragraph;
        paragraph.reserve(shared_.size());
        for (const auto& node : shared_)
            paragraph.push_shared(node);
        blocks_.clear();
        blocks_.emplace_back(std::move(paragraph).with_leaf_key(1));
    }

    NodeContext nodes_;
    std::vector<Inlines::Shared> shared_;
    size_t edited_ = 0;
    bool typed_ = false;
    Blocks blocks_;
};

void frame_of_a_long_paragraph_after_a_key(benchmark::State& state) {
    HeadlessHost host;
    App application(host);
    const auto page = make_entity<LongParagraph>();
    const auto window = application.open_window({.bounds = WindowBounds{.bounds = {{}, {1400, 1000}}}},
                                                [&](Context&) -> AnyView { return page; });
    host.settle();
    for (auto _ : state) {
        // The rebuilding of the paragraph in type() counts towards the figure along with the
        // frame.
        page.update([](LongParagraph& self) {
            self.type();
            self.notify();
        });
        host.run_due();
    }
}
BENCHMARK(frame_of_a_long_paragraph_after_a_key)->Unit(benchmark::kMillisecond);

std::string markdown_of_size(size_t bytes) {
    const std::string_view section =
        "## Heading\n\nSome *text* with a [link](https://a.org) and `code`, which runs\non over "
        "two lines.\n\n- one\n- two\n\n";
    // Whole sections only, so the size is approximate: a section has 109 bytes, and 4,096 gives 37
    // of them plus the ending, 4,040 bytes. With fewer bytes than a section, just the ending is
    // left. It has no newline after it, so text appended to the result continues the last
    // paragraph.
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
    // The earlier parse is made once, outside the timing, and the request is const, so every pass
    // appends the same word to the same document.
    const ParseRequest request{.text = source + " word", .previous = markdown::parse(source)};
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_content(request));
    bench::set_target(state, "under 0.5 ms");
}
BENCHMARK(append_a_word_to_100_kb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::tamsi::base::text
