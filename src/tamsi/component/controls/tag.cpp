#include "tamsi/component/controls/tag.h"

#include "platform/element/div.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

TagColors colors_of(TagKind kind, bool outline) {
    const ThemeColor& colors = theme().colors;
    auto solid = [&](Hsla fill, Hsla text) { return TagColors{fill, outline ? fill : text, fill}; };
    switch (kind) {
    case TagKind::Primary: return solid(colors.primary_background, colors.primary_foreground);
    case TagKind::Danger: return solid(colors.danger_background, colors.danger_foreground);
    case TagKind::Success: return solid(colors.success_background, colors.success_foreground);
    case TagKind::Warning: return solid(colors.warning_background, colors.warning_foreground);
    case TagKind::Info: return solid(colors.info_background, colors.info_foreground);
    case TagKind::Secondary: break;
    }
    return {colors.secondary_background, outline ? colors.muted_foreground : colors.secondary_foreground,
            colors.border};
}

TagColors colors_of(ColorName name, bool outline) {
    TagColors colors = theme().is_dark() ? TagColors{scale(name, 950).opacity(0.5f), scale(name, 300),
                                                     scale(name, 800).opacity(0.5f)}
                                         : TagColors{scale(name, 50), scale(name, 600), scale(name, 200)};
    // These two have no shades to stand out in.
    if (const bool white = name == ColorName::White; white || name == ColorName::Black) {
        colors.foreground = outline ? theme().colors.foreground : scale(ColorName::Neutral, white ? 900 : 50);
        colors.border = scale(ColorName::Neutral, white ? 200 : 800);
    }
    return colors;
}

TagColors colors_of(TagColors custom, bool) {
    return custom;
}

}  // namespace

Element Tag::render(Context&) {
    const TagColors colors = std::visit([&](auto variant) { return colors_of(variant, outline_); }, variant_);
    const bool small = size_.is_small();
    return quorbin::h_flex()
        .border()
        .border_color(colors.border)
        .rounded(theme().radius / (small ? 2 : 1))
        .px(small ? 0.375_rem : 0.625_rem)
        .py(small ? 0.125_rem : 0.25_rem)
        .text_size(size_.pick(0.75_rem, 0.625_rem, 0.625_rem, 0.75_rem, 0.875_rem))
        .line_height(quorbin::relative(1.25f))
        .bg(outline_ ? theme().transparent : colors.background)
        .text_color(colors.foreground)
        .refine_style(style())
        .children(take_children());
}

}  // namespace quorbin::tamsi
