/*
 * Collects pointers to the atoms and live formulas that paragraphs and blocks carry, and compares
 * two such lists by content. The lists own nothing, so the nodes' data must outlive them.
 */
#include "app/visual/rows/payloads.h"

#include <algorithm>

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

// Data of another type, such as a banner's string, adds nothing to the list.
void add_payload(const text::MarkdownNode& custom, std::vector<Payload>& payloads) {
    if (const Atom* atom = custom.data<Atom>())
        payloads.emplace_back(atom);
    else if (const LiveMath* live = custom.data<LiveMath>())
        payloads.emplace_back(live);
}

}  // namespace

void payloads_of(const text::Paragraph& paragraph, std::vector<Payload>& payloads) {
    for (const text::InlineNode& inline_node : paragraph.inlines()) {
        if (inline_node.custom)
            add_payload(*inline_node.custom, payloads);
    }
}

void payloads_of(const BlockNode& node, std::vector<Payload>& payloads) {
    node.walk([&](const BlockNode& each) {
        if (const auto* custom = std::get_if<text::CustomBlock>(&each.kind))
            add_payload(custom->node, payloads);
        each.for_each_paragraph([&](const text::Paragraph& paragraph) { payloads_of(paragraph, payloads); });
    });
}

// Order counts, and lists of different lengths are unequal.
bool same_payloads(std::span<const Payload> these, std::span<const Payload> those) {
    return std::ranges::equal(these, those, [](const Payload& one, const Payload& other) {
        // The index test must come first: `std::get` throws when `other` holds the other
        // alternative.
        return one.index() == other.index() && std::visit(
                                                   [&](const auto* left) {
                                                       const auto* right =
                                                           std::get<std::decay_t<decltype(left)>>(other);
                                                       // The same pointer settles it without reading the
                                                       // content; a payload made anew with equal content
                                                       // still counts as the same.
                                                       return left == right || *left == *right;
                                                   },
                                                   one);
    });
}

}  // namespace quorbin::application::visual::rows
