#include "app/visual/rows/blocks.h"

#include "app/visual/assets.h"
#include "app/visual/rows/atom.h"
#include "platform/element/cached_scope.h"
#include "platform/element/div.h"
#include "platform/entity/entity.h"
#include "platform/layout/layout_style.h"
#include "platform/window/context.h"
#include "tamsi/base/text/inline/editor_sink.h"

#include <optional>
#include <utility>
#include <variant>

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

/// The keys of the leaves that a block draws, in reading order, which comparing its nodes leaves out.
std::vector<LeafKey> leaves_of(const BlockNode& node) {
    std::vector<LeafKey> keys;
    node.walk([&](const BlockNode& each) {
        if (const auto* code = std::get_if<text::CodeBlock>(&each.kind); code && code->state()->leaf_key)
            keys.push_back(*code->state()->leaf_key);
        each.for_each_paragraph([&](const text::Paragraph& paragraph) {
            if (const auto key = paragraph.leaf_key())
                keys.push_back(*key);
        });
    });
    return keys;
}

/// What a formula, a reference or a picture of the block draws, which comparing its nodes leaves out: the
/// picture that TeX has drawn since, or a reference's number.
using Payload = std::variant<Atom, LiveMath>;

std::vector<Payload> payloads_of(const BlockNode& node) {
    std::vector<Payload> payloads;
    const auto add = [&](const text::MarkdownNode& custom) {
        if (const Atom* atom = custom.data<Atom>())
            payloads.emplace_back(*atom);
        else if (const LiveMath* live = custom.data<LiveMath>())
            payloads.emplace_back(*live);
    };
    node.walk([&](const BlockNode& each) {
        if (const auto* custom = std::get_if<text::CustomBlock>(&each.kind))
            add(custom->node);
        each.for_each_paragraph([&](const text::Paragraph& paragraph) {
            for (const text::InlineNode& inline_node : paragraph.inlines()) {
                if (inline_node.custom)
                    add(*inline_node.custom);
            }
        });
    });
    return payloads;
}

/// Everything that a block's elements are made from, compared between frames.
struct BlockLook {
    ElementId id;
    BlockNode node;
    std::vector<LeafKey> leaves;
    std::vector<Payload> payloads;
    text::FlowPosition position;
    /// Of its own leaves.
    std::vector<std::pair<LeafKey, text::ColorRanges>> foreground;
    text::LeafColorRanges backgrounds;
    BlockSurroundings around;

    bool operator==(const BlockLook&) const = default;
};

/// Its content, and the height at which that was laid out.
class MeasuredBlock final : public ElementNode {
public:
    MeasuredBlock(Element content, std::shared_ptr<float> height)
        : content_(std::move(content)), height_(std::move(height)) {}

    LayoutId request_layout(Context& context) override { return content_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override {
        *height_ = bounds.size.height;
        content_.prepaint(context);
    }
    void paint(Bounds, Context& context) override { content_.paint(context); }

private:
    Element content_;
    std::shared_ptr<float> height_;
};

/// A block drawn in a view of its own, so that a frame that changes nothing in it can take its last drawing.
class BlockView final : public View {
public:
    Element render(Context& context) override {
        rendered = context.frame_number();
        return body(context);
    }

    Element body(Context& context) const {
        return div()
            .w_full()
            .child(MeasuredBlock(text::render_with_id(look.node, look.id, look.position, *nodes, context),
                                 content_height))
            .into_element();
    }

    BlockLook look;
    std::shared_ptr<const text::NodeContext> nodes;
    /// The frame that last made its elements.
    std::uint64_t rendered = 0;
    /// That of its content, when it was last laid out.
    std::shared_ptr<float> content_height = std::make_shared<float>(0);
};

}  // namespace

struct BlockDrawing {
    Entity<BlockView> view;
    /// As laid out in frame `frame`, with the view's look.
    std::optional<float> height;
    std::uint64_t frame = 0;
    /// Where its leaves lay then.
    text::LeafGeometries geometry;
};

namespace {

/// Around a block: keeps where its leaves were laid out, and reports that to the row again when the block's
/// view draws nothing new.
class BlockFrame final : public ElementNode {
public:
    BlockFrame(std::shared_ptr<BlockDrawing> drawn, Element child, bool cached)
        : drawn_(std::move(drawn)), child_(std::move(child)), cached_(cached) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        text::EditorSink* outer = text::EditorSink::current();
        auto leaves =
            text::collect_leaf_geometry(drawn_->view->look.backgrounds, [&] { child_.prepaint(context); });
        const bool drawn_now = !cached_ || drawn_->view->rendered == context.frame_number();
        if (drawn_now)
            drawn_->geometry = std::move(leaves);
        drawn_->height = bounds.size.height;
        drawn_->frame = context.frame_number();
        // Drawn again at the height of its last layout, for what its look does not hold, such as a picture
        // decoded meanwhile: if that changed its height, the next frame lays it out.
        if (cached_ && drawn_now && *drawn_->view->content_height != bounds.size.height) {
            drawn_->height.reset();
            context.request_animation_frame();
        }
        if (outer)
            text::report_leaf_geometry(drawn_->geometry, *outer);
    }

    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    std::shared_ptr<BlockDrawing> drawn_;
    Element child_;
    bool cached_;
};

}  // namespace

BlockDrawings::BlockDrawings() = default;
BlockDrawings::~BlockDrawings() = default;
BlockDrawings::BlockDrawings(BlockDrawings&&) noexcept = default;
BlockDrawings& BlockDrawings::operator=(BlockDrawings&&) noexcept = default;

Element BlockDrawings::render(std::uint32_t index, ElementId id, const BlockNode& node,
                              text::FlowPosition position,
                              const std::shared_ptr<const text::NodeContext>& nodes,
                              const text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                              Context& context) {
    BlockLook look{.id = id,
                   .node = node,
                   .leaves = leaves_of(node),
                   .payloads = payloads_of(node),
                   .position = position,
                   .around = around};
    for (const LeafKey leaf : look.leaves) {
        if (const auto found = nodes->host_foreground_highlights.find(leaf);
            found != nodes->host_foreground_highlights.end())
            look.foreground.emplace_back(leaf, found->second);
        if (const auto found = backgrounds.find(leaf); found != backgrounds.end())
            look.backgrounds.emplace(leaf, found->second);
    }

    if (index >= blocks_.size())
        blocks_.resize(index + 1);
    auto& slot = blocks_[index];
    if (!slot)
        slot = std::make_shared<BlockDrawing>();
    const std::shared_ptr<BlockDrawing> drawn = slot;
    if (drawn->view && drawn->height && around.width > 0 && drawn->view->look == look &&
        drawn->frame + 1 == context.frame_number()) {
        LayoutStyle style;
        style.size.width = full_length;
        style.size.height = px(*drawn->height);
        style.flex_grow = 0;
        style.flex_shrink = 0;
        return BlockFrame(drawn, quorbin::cached(AnyView(drawn->view), style), true);
    }

    ++drawn_;
    if (!drawn->view)
        drawn->view = make_entity<BlockView>();
    drawn->height.reset();
    drawn->view.update([&](BlockView& view) {
        view.look = std::move(look);
        view.nodes = nodes;
    });
    Element element = drawn->view->body(context);
    return BlockFrame(drawn, in_cached_scope(AnyView(drawn->view), std::move(element)), false);
}

void BlockDrawings::keep(std::size_t count) {
    if (blocks_.size() > count)
        blocks_.resize(count);
}

}  // namespace quorbin::application::visual::rows
