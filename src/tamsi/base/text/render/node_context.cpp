#include "tamsi/base/text/render/node_context.h"

#include "platform/entity/global.h"
#include "tamsi/base/theme.h"

namespace quorbin::tamsi::base::text {

namespace {

/// Kept so that an unchanged theme gives the same object, which caches recognise at once.
struct ThemeStyle {
    SharedStyle style = TextViewStyle::standard();
};

}  // namespace

NodeContext NodeContext::from_app() {
    auto defaults = TextViewDefaults::current();
    NodeContext nodes;
    nodes.style = std::move(defaults.style);
    nodes.code_block_highlighter = std::move(defaults.code_block_highlighter);
    return nodes;
}

std::optional<LinkMark> NodeContext::link(const LinkMark& written) const {
    const LinkMark* link = &written;
    if (written.reference && link_definitions) {
        if (const auto found = link_definitions->find(written.reference->view());
            found != link_definitions->end())
            link = &found->second;
    }
    if (!resolve_link)
        return *link;
    return resolve_link({link->url, link->title}).transform([](const Link& to) {
        return LinkMark{.url = to.url, .title = to.title};
    });
}

std::optional<RevealAt> NodeContext::reveal_at(std::optional<TextLeafKey> key, Range range) const {
    if (!reveal || reveal->first != key || !range.contains(reveal->second.offset))
        return std::nullopt;
    return RevealAt{reveal->second.slot, reveal->second.offset - range.start};
}

TextViewDefaults TextViewDefaults::current() {
    TextViewDefaults defaults = global<TextViewDefaults>();
    if (!defaults.style) {
        SharedStyle& kept = global_mut<ThemeStyle>().style;
        if (auto style = TextViewStyle::from_colors(Theme::global().tokens.colors, Theme::global().dark);
            style != *kept)
            kept = std::make_shared<TextViewStyle>(std::move(style));
        defaults.style = kept;
    }
    return defaults;
}

void TextViewDefaults::install() && {
    set_global(std::move(*this));
}

}  // namespace quorbin::tamsi::base::text
