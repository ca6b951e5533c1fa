/*
 * Works out what drawing asks about nodes: the side they start at, where links lead, and which
 * part of a reveal falls in a range. A context made by `from_app` takes its style and highlighter
 * from the application global, with a style made from the theme where none is installed. Apart
 * from these, a counter tells holders of provisional code colours that a parse has landed.
 */
#include "tamsi/base/text/render/node_context.h"

#include "platform/entity/global.h"
#include "tamsi/base/text/model/block.h"
#include "tamsi/base/theme.h"

namespace quorbin::tamsi::base::text {

namespace {

/// Main thread only, as drawing is.
std::uint64_t settled_code_block_colours = 0;

/// Kept so that an unchanged theme gives the same object, which caches recognise at once.
struct ThemeStyle {
    SharedStyle style = TextViewStyle::standard();
};

LayoutDirection direction_from(std::optional<bidi::Direction> text, LayoutDirection around) {
    if (!text)
        return around;
    return *text == bidi::Direction::RightToLeft ? LayoutDirection::RightToLeft
                                                 : LayoutDirection::LeftToRight;
}

}  // namespace

LayoutDirection NodeContext::direction_of(const BlockNode& block, LayoutDirection around) const {
    return block_direction == BlockDirection::OwnText ? direction_from(block.direction(), around)
                                                      : layout_direction();
}

LayoutDirection NodeContext::direction_of(const Paragraph& paragraph, LayoutDirection around) const {
    return block_direction == BlockDirection::OwnText ? direction_from(paragraph.direction(), around)
                                                      : layout_direction();
}

// With `Language`, neither the blocks nor `around` count. Otherwise blocks without a direction are
// passed over, and `around` stands if none has one.
LayoutDirection NodeContext::direction_of(std::span<const BlockNode> blocks, LayoutDirection around) const {
    if (block_direction == BlockDirection::Language)
        return layout_direction();
    for (const BlockNode& block : blocks) {
        if (const auto found = block.direction())
            return direction_from(found, around);
    }
    return around;
}

LayoutDirection NodeContext::direction_of(std::string_view text, LayoutDirection around) const {
    return block_direction == BlockDirection::OwnText
               ? direction_from(bidi::first_strong_direction(text), around)
               : layout_direction();
}

NodeContext NodeContext::from_app() {
    auto defaults = TextViewDefaults::current();
    NodeContext nodes;
    nodes.style = std::move(defaults.style);
    nodes.code_block_highlighter = std::move(defaults.code_block_highlighter);
    return nodes;
}

std::optional<LinkMark> NodeContext::link(const LinkMark& written) const {
    const LinkMark* link = &written;
    // A reference without a definition keeps the link as written. A definition found is not looked
    // up again, but still goes through `resolve_link`.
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
    // A missing key never matches, as `reveal` holds a real one. An offset of 12 in a range from
    // 10 becomes 2.
    if (!reveal || reveal->first != key || !range.contains(reveal->second.offset))
        return std::nullopt;
    return RevealAt{reveal->second.slot, reveal->second.offset - range.start};
}

TextViewDefaults TextViewDefaults::current() {
    // A copy, so the theme's style is never written into the global, and a later call sees a
    // changed theme.
    TextViewDefaults defaults = global<TextViewDefaults>();
    if (!defaults.style) {
        SharedStyle& kept = global_mut<ThemeStyle>().style;
        // Compared by value, and replaced rather than altered: those who hold the old style keep
        // it unchanged, and a new pointer means new contents.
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

std::uint64_t code_block_colours_generation() {
    return settled_code_block_colours;
}

void code_block_colours_settled() {
    // Only a difference from a value read earlier has meaning, not the count itself.
    ++settled_code_block_colours;
}

}  // namespace quorbin::tamsi::base::text
