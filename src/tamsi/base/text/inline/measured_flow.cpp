#include "tamsi/base/text/inline/measured_flow.h"

#include "platform/text/text_system.h"

namespace quorbin::tamsi::base::text {

namespace {

void fit(MeasureItem& item, float width) {
    if (auto* object = std::get_if<MeasuredObject>(&item);
        object && object->shrinks && object->size.width > width) {
        const float scale = width / object->size.width;
        object->size = {width, object->size.height * scale};
        object->baseline *= scale;
    } else if (auto* image = std::get_if<MeasuredImage>(&item); image && image->size.width > width) {
        image->size = {width, image->size.height * width / image->size.width};
    }
}

}  // namespace

FlowItems::FlowItems(MeasuredFlow flow, std::optional<float> width_limit) : flow_(std::move(flow)) {
    const float font_size = flow_.style.font_size_in_pixels(flow_.rem_size);
    for (MeasureItem& item : flow_.items) {
        if (width_limit)
            fit(item, std::max(*width_limit, 0.0F));
        const auto* text = std::get_if<MeasuredText>(&item);
        offsets_.push_back(offsets_.back() + (text ? text->text.size() : 1));
        size_ranges_.push_back(
            text ? text_size_ranges(text->text.size(), text->highlights, font_size, flow_.rem_size)
                 : RangedList<float>{{{0, 1}, 1}});
    }
}

std::vector<Range> FlowItems::paragraphs() const {
    std::vector<Range> ranges{{0, length()}};
    for (size_t index = 0; index < flow_.items.size(); ++index) {
        const auto* item = std::get_if<MeasuredText>(&flow_.items[index]);
        const std::string_view text = item ? item->text.view() : "";
        for (size_t at = text.find('\n'); at != text.npos; at = text.find('\n', at + 1)) {
            ranges.back().end = offsets_[index] + at;
            ranges.push_back({offsets_[index] + at + 1, length()});
        }
    }
    return ranges;
}

void FlowItems::for_each_piece(Range range, FunctionRef<void(const Piece&)> visit) const {
    const float font_size = flow_.style.font_size_in_pixels(flow_.rem_size);
    auto index = static_cast<size_t>(std::ranges::upper_bound(offsets_, range.start) - offsets_.begin()) - 1;
    for (; index < flow_.items.size() && offsets_[index] < range.end; ++index) {
        const Range in_item = range - offsets_[index];
        for (const auto& [part, factor] : size_ranges_[index].slice(in_item))
            visit({index, flow_.items[index], offsets_[index], part + in_item.start, font_size * factor});
    }
}

ShapedSpan FlowItems::shape(const Piece& piece) const {
    const auto& item = std::get<MeasuredText>(piece.item);
    ShapedSpan span{.highlights = item.highlights.slice(piece.range)};
    std::vector<TextRun> runs = text_runs(piece.range.size(), flow_.style, span.highlights);
    const auto code =
        std::ranges::find_if(span.highlights, [](const auto& run) { return !!run.value.code_box; });
    if (code != span.highlights.end()) {
        span.code_box = code->value.code_box;
        span.insets = code->value.code_insets(piece.font_size, flow_.rem_size);
        for (TextRun& run : runs)
            run.background_color.reset();  // The box paints it.
    }
    span.line = text_system().shape_line(slice(item.text, piece.range), piece.font_size, runs);
    return span;
}

}  // namespace quorbin::tamsi::base::text
