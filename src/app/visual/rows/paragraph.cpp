#include "app/visual/rows/builder.h"
#include "support/ascii.h"
#include "support/unicode.h"

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;
using projection::Style;

namespace {

constexpr std::string_view zero_width_space = "\xE2\x80\x8B";
/// Below this difference of luminance, coloured text is hard to read on its background.
constexpr float least_contrast = 0.3f;

Rgba to_rgba(projection::Rgb colour) {
    return {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, 1};
}

Hsla to_hsla(projection::Rgb colour) {
    return Hsla::from_rgba(to_rgba(colour));
}

std::optional<text::TextMark> mark_of(const Style& style, const Palette& palette) {
    if (style.flags == 0 && !style.color && !style.highlight)
        return std::nullopt;
    text::TextMark mark;
    mark.bold = style.has(Style::Bold);
    mark.italic = style.has(Style::Italic);
    mark.underline = style.has(Style::Underline) || style.has(Style::Link);
    mark.strikethrough = style.has(Style::Strike);
    mark.code = style.has(Style::Monospace);
    if (style.has(Style::Superscript))
        mark.script = text::Script::Superscript;
    if (style.has(Style::Subscript))
        mark.script = text::Script::Subscript;
    if (style.highlight)
        mark.highlight = to_hsla(*style.highlight);
    else if (style.has(Style::UnknownColor))
        mark.highlight = palette.faint.opacity(0.18f);
    return mark;
}

}  // namespace

float luminance(Rgba colour) {
    return 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
}

Hsla with_contrast(Hsla colour, float background) {
    if (std::abs(luminance(colour.to_rgba()) - background) >= least_contrast)
        return colour;
    if (background <= 0.5f)
        colour.l = std::max(colour.l, 0.7f);
    else
        colour.l = std::min(colour.l, 0.3f);
    return colour;
}

std::optional<Hsla> Builder::foreground(const Style& style) const {
    if (style.has(Style::Mark) || style.has(Style::Comment))
        return palette_.faint;
    if (style.has(Style::Source))
        return palette_.muted;
    if (style.has(Style::Link))
        return palette_.link;
    if (style.color) {
        const float background =
            style.highlight ? luminance(to_rgba(*style.highlight)) : 1 - luminance(palette_.ink);
        return with_contrast(to_hsla(*style.color), background);
    }
    if (style.highlight)
        return hsla(0, 0, luminance(to_rgba(*style.highlight)) <= 0.5f ? 1 : 0, 1);
    return std::nullopt;
}

text::Paragraph Builder::paragraph(std::uint32_t index) {
    text::Paragraph paragraph;
    const LeafKey key = projection::leaf_key(chunk_.id, index);
    const projection::Leaf* leaf = view_->leaf(index);
    if (!leaf)
        return std::move(paragraph).with_leaf_key(key);
    text::ColorRanges colours;
    for (const projection::Segment& segment : leaf->segments) {
        if (segment.shown.empty())
            continue;
        const std::string_view shown =
            std::string_view(leaf->text).substr(segment.shown.start.value(), segment.shown.size().value());
        if (const auto* atom = segment.atom();
            atom && atom->role == projection::Role::Whole && shown == unicode::object_replacement) {
            paragraph.push(atom_node(segment, *atom));
            continue;
        }
        std::string content =
            segment.style.has(Style::SmallCaps) ? ascii::to_upper(shown) : std::string(shown);
        const std::size_t size = content.size();
        text::InlineNode node(SharedString(std::move(content)));
        if (auto mark = mark_of(segment.style, palette_))
            node.marks.push_back({Range{0, size}, *mark});
        paragraph.push(std::move(node));
        if (auto colour = foreground(segment.style))
            colours.push_back({Range{segment.shown.start.value(), segment.shown.end.value()}, *colour});
    }
    if (leaf->text.empty())
        paragraph.push(text::InlineNode(SharedString(zero_width_space)));
    if (!colours.empty())
        built_.foreground.emplace_back(key, std::move(colours));
    return std::move(paragraph).with_leaf_key(key);
}

}  // namespace quorbin::application::visual::rows
