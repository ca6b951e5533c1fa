/*
 * Takes footnote definitions out of a syntax tree, numbers the notes as references to them come
 * in, and builds the closing list with links back. The calls depend on each other:
 * take_definitions fills the map that refer looks in, refer sets the order that section walks, and
 * targets comes last, because converting the notes in section can add references.
 */
#include "tamsi/base/text/markdown/footnotes.h"

#include <fmt/format.h>

namespace quorbin::tamsi::base::text::markdown {

namespace {

std::string note_target(size_t number) {
    return fmt::format("fn-{}", number);
}

/// `count` starts at 1.
std::string reference_target(size_t number, size_t count) {
    return count == 1 ? fmt::format("fnref-{}", number) : fmt::format("fnref-{}-{}", number, count);
}

TextMark link_to(const std::string& target, std::optional<Script> script = {}) {
    return {.link = LinkMark{"#" + target}, .script = script};
}

// For note 2 with three references this adds "↩ ↩2 ↩3", linked to fnref-2, fnref-2-2 and
// fnref-2-3. A body that is empty or ends in another kind of block first gets a paragraph to hold
// them.
void append_back_links(Blocks& blocks, size_t number, size_t references) {
    if (blocks.empty() || !blocks.back().is<Paragraph>())
        blocks.emplace_back(Paragraph());
    auto& paragraph = *blocks.back().as<Paragraph>();
    for (size_t count = 1; count <= references; ++count) {
        const auto target = reference_target(number, count);
        if (!paragraph.inlines().empty())
            paragraph.push(SharedString(" "));
        paragraph.push({"↩", link_to(target)});
        if (count > 1)
            paragraph.push({std::to_string(count), link_to(target, Script::Superscript)});
    }
}

}  // namespace

void Footnotes::take_definitions(SyntaxNode& parent, size_t source_offset) {
    const auto is_definition = [](const SyntaxNode& node) {
        return node.kind == SyntaxKind::FootnoteDefinition;
    };
    for (auto& child : parent.children) {
        const bool is_first = is_definition(child) && !notes_.contains(child.identifier);
        // The entry is made before the recursion, so a definition of the same identifier nested in
        // this one counts as a repeat. The pointer is used after further insertions, so the map
        // must keep its values in place.
        auto* note = is_first ? &notes_[child.identifier] : nullptr;
        take_definitions(child, source_offset);
        if (note)
            *note = {.definition = {.children = std::move(child.children)},
                     .span = child.range + source_offset};
    }
    std::erase_if(parent.children, is_definition);
}

std::optional<InlineNode> Footnotes::refer(std::string_view identifier, Span span) {
    const auto found = notes_.find(identifier);
    if (found == notes_.end())
        return std::nullopt;
    Footnote& note = found->second;
    // The size after the push makes numbers start at 1, and `number - 1` the index into `order_`
    // and the bodies.
    if (note.references.empty()) {
        order_.push_back(&note);
        note.number = order_.size();
    }
    note.references.push_back(span);
    InlineNode node(std::to_string(note.number), link_to(note_target(note.number), Script::Superscript));
    node.segments = {{{0, node.text.size()}, span}};
    return node;
}

ListBlock Footnotes::section(FunctionRef<Blocks(const SyntaxNode&)> convert) {
    // Converting one footnote may add to the order, and to the references of any other.
    std::vector<Blocks> bodies;
    // The size is read anew each round: if note 1 is the first to mention another note, that
    // becomes note 2 and is converted next.
    while (bodies.size() < order_.size())
        bodies.push_back(convert(order_[bodies.size()]->definition));
    ListBlock list{.ordered = true, .start = 1};
    for (const Footnote* note : order_) {
        Blocks& body = bodies[note->number - 1];
        append_back_links(body, note->number, note->references.size());
        // Taken after the back links, which may have added a paragraph: a note of one code block
        // has two blocks by now.
        const bool spread = body.size() > 1;
        list.children.emplace_back(
            ListItem{.children = std::move(body), .spread = spread, .span = note->span});
    }
    return list;
}

LinkTargets Footnotes::targets() const {
    LinkTargets targets;
    for (const Footnote* note : order_) {
        targets[note_target(note->number)] = note->span;
        for (size_t i = 0; i < note->references.size(); ++i)
            targets[reference_target(note->number, i + 1)] = note->references[i];
    }
    return targets;
}

}  // namespace quorbin::tamsi::base::text::markdown
