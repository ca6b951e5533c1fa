#include "tamsi/base/text/view/rendered_index.h"

#include "support/utf8.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

bool fits(Range range, std::string_view text) {
    return range.start <= range.end && range.end <= text.size() && utf8::is_boundary(text, range.start) &&
           utf8::is_boundary(text, range.end);
}

}  // namespace

RenderedIndex::RenderedIndex(const ParsedDocument& document) : source_(document.source) {
    for (const auto& block : document.blocks) {
        const size_t start = text_.size();
        push_block(*block, false);
        block_ranges_.push_back({start, text_.size()});
    }
}

void RenderedIndex::push_block(const BlockNode& block, bool in_surface) {
    const size_t start = text_.size();
    const auto key = TextLeafKey::of(block.span());
    if (const auto* table = block.as<Table>()) {
        size_t number = 0;
        for (const auto& row : table->rows) {
            for (const auto& cell : row) {
                push_paragraph(cell.content, TextLeafKey::of(table->span, ++number));
                text_ += &cell == &row.back() ? '\n' : ' ';
            }
        }
    } else if (const auto* code = block.as<CodeBlock>()) {
        push_text(code->code(), code->segments);
        if (key)
            leaves_.push_back({*key, {start, text_.size()}});
    } else if (const auto* custom = block.as<CustomBlock>()) {
        push_custom(custom->node);
        if (key && in_surface)
            surface_blocks_.push_back({*key, {start, text_.size()}});
    } else {
        block.for_each_paragraph([&](const Paragraph& paragraph) { push_paragraph(paragraph, key); });
    }
    for (const auto& child : block.children())
        push_block(child, in_surface || block.is<Surface>());
    if (text_.size() > start)
        text_ += '\n';
}

void RenderedIndex::push_paragraph(const Paragraph& paragraph, std::optional<TextLeafKey> key) {
    const size_t start = text_.size();
    std::vector<Range> objects;
    for (const auto& node : paragraph.inlines()) {
        if (node.is_object())
            objects.push_back(Range::sized(text_.size() - start, node.text.size()));
        if (node.custom)
            push_custom(*node.custom);
        else
            push_text(node.text, node.segments);
    }
    if (key)
        leaves_.push_back({*key, {start, text_.size()}, std::move(objects)});
}

void RenderedIndex::push_text(std::string_view text, const SourceSegments& segments) {
    for (const auto& [rendered, source, exact] : segments) {
        if (!rendered.empty() && !source.empty() && fits(rendered, text))
            segments_.push_back({rendered + text_.size(), source, exact});
    }
    text_ += text;
}

void RenderedIndex::push_custom(const MarkdownNode& node) {
    push_text(node.text, {{{0, node.text.size()}, node.span.value_or(Span())}});
}

std::optional<Range> RenderedIndex::range_for_source(Span wanted) const {
    if (wanted.empty() || !fits(wanted, source_))
        return std::nullopt;
    std::optional<Range> found;
    for (const auto& [rendered, source, exact] : segments_) {
        if (!source.overlaps(wanted))
            continue;
        const Range part = exact ? wanted.clamped_to(source) - source.start + rendered.start : rendered;
        found = found.value_or(part).hull(part);
    }
    return found;
}

std::optional<std::vector<LeafRange>> RenderedIndex::resolve(Range range) const {
    if (!fits(range, text_))
        return std::nullopt;
    std::vector<LeafRange> pieces;
    auto leaf =
        std::ranges::partition_point(leaves_, [&](const LeafSpan& l) { return l.range.end <= range.start; });
    for (; leaf != leaves_.end() && leaf->range.start < range.end; ++leaf) {
        Range rest = range.clamped_to(leaf->range) - leaf->range.start;
        for (const Range object : leaf->objects) {
            if (!object.overlaps(rest))
                continue;
            if (rest.start < object.start)
                pieces.push_back({leaf->key, {rest.start, object.start}});
            rest.start = object.end;
        }
        if (!rest.empty())
            pieces.push_back({leaf->key, rest});
    }
    return pieces;
}

std::optional<size_t> RenderedIndex::LeafSpan::text_near(size_t offset) const {
    size_t after = offset;
    for (const Range object : objects)
        after = object.contains(after) ? object.end : after;
    if (after < range.size())
        return after;
    size_t end = range.size();
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
        end = object->contains(end - 1) ? object->start : end;
    return end > 0 ? std::optional(end - 1) : std::nullopt;
}

std::optional<RevealTarget> RenderedIndex::reveal_target(Range range) const {
    const auto pieces = resolve(range);
    if (!pieces || block_ranges_.empty())
        return std::nullopt;
    if (!pieces->empty())
        return LeafPosition{pieces->front().key, pieces->front().range.start};
    const size_t at = range.start;
    for (const auto& custom : surface_blocks_) {
        if (custom.range.contains(at))
            return LeafPosition{custom.key, 0};
    }
    const auto block = std::partition_point(block_ranges_.begin(), block_ranges_.end() - 1,
                                            [&](Range r) { return r.end <= at; });
    const auto next =
        std::ranges::partition_point(leaves_, [&](const LeafSpan& l) { return l.range.start <= at; });
    if (next != leaves_.begin() && next[-1].range.start >= block->start) {
        const LeafSpan& leaf = next[-1];
        if (const auto offset = leaf.text_near(at - leaf.range.start))
            return LeafPosition{leaf.key, utf8::floor_boundary(slice(text_, leaf.range), *offset)};
    }
    return static_cast<size_t>(block - block_ranges_.begin());
}

}  // namespace quorbin::tamsi::base::text
