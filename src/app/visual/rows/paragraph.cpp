#include "app/visual/rows/builder.h"
#include "support/ascii.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>
#include <span>

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;
using projection::ConstructRole;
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

/// Whether a segment shows the source or the delimiters of a construct rather than the document's text.
bool is_markup(const Style& style) {
    return style.has(Style::Mark) || style.has(Style::Source);
}

/// From this many nodes on, a paragraph notes the segments it made them for.
constexpr std::size_t least_nodes_made_for = 256;

std::string_view shown_in(const projection::Leaf& leaf, const projection::Segment& segment) {
    return std::string_view(leaf.text).substr(segment.shown.start.value(), segment.shown.size().value());
}

/// Whether `segment` is an atom drawn whole.
bool is_whole_atom(const projection::Leaf& leaf, const projection::Segment& segment) {
    const auto* atom = segment.atom();
    return atom && atom->role == projection::Role::Whole &&
           shown_in(leaf, segment) == unicode::object_replacement;
}

/// Whether the node made for `was`, a segment of leaf `then` that shows text, as the same text in the same
/// style, stands for `now`, a segment of `leaf` that is no atom drawn whole: both are text of the same look.
/// A node in small capitals is made of its text in capitals and never taken again.
bool shows_as(const projection::Leaf& then, const projection::Segment& was, const projection::Leaf& leaf,
              const projection::Segment& now) {
    return was.kind == now.kind && was.style == now.style && !now.style.has(Style::SmallCaps) &&
           shown_in(then, was) == shown_in(leaf, now);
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

const text::Paragraph* Builder::last_paragraph(std::size_t source, std::uint32_t leaf) {
    LastBuild& last = last_builds_[source];
    using Found = std::pair<LeafKey, const text::Paragraph*>;
    if (!last.paragraphs) {
        // Every paragraph of the build, at any depth: those of a list's items too, so that a key in a long
        // list builds again only the pieces about the edit.
        auto& found = last.paragraphs.emplace();
        found.reserve(last.built->leaves);
        const auto add = [&](const BlockNode& node) {
            node.walk([&](const BlockNode& each) {
                each.for_each_paragraph([&](const text::Paragraph& paragraph) {
                    if (paragraph.leaf_key())
                        found.emplace_back(*paragraph.leaf_key(), &paragraph);
                });
            });
        };
        for (const RenderItem& item : last.built->items) {
            std::visit(Overloaded{[&](const item::Block& block) { add(block.node); },
                                  [&](const item::TitleBlock& block) { add(block.node); },
                                  [&](const item::Callout& callout) {
                                      if (callout.header)
                                          add(*callout.header);
                                      for (const BlockNode& node : callout.body)
                                          add(node);
                                  },
                                  [&](const item::Figure& figure) {
                                      for (const FigureItem& line : figure.items) {
                                          std::visit(
                                              Overloaded{[&](const FigurePart& part) { add(part.node); },
                                                         [&](const std::vector<Panel>& panels) {
                                                             for (const Panel& panel : panels) {
                                                                 for (const FigurePart& part : panel.parts)
                                                                     add(part.node);
                                                             }
                                                         }},
                                              line);
                                      }
                                  }},
                       item);
        }
        // The first of a key's paragraphs is the one it stands for. They come in the order of their leaves
        // but where a block shows its leaves out of order.
        if (!std::ranges::is_sorted(found, {}, &Found::first))
            std::ranges::stable_sort(found, {}, &Found::first);
    }
    const LeafKey key = projection::leaf_key(last.chunk, leaf);
    const auto found = std::ranges::lower_bound(*last.paragraphs, key, {}, &Found::first);
    if (found == last.paragraphs->end() || found->first != key)
        return nullptr;
    return found->second;
}

const Built::MadeFor* Builder::made_for(std::size_t source, std::uint32_t leaf,
                                        const text::Paragraph& paragraph) const {
    const LastBuild& last = last_builds_[source];
    const text::Inlines nodes = paragraph.inlines();
    if (!last.built->view || nodes.empty())
        return nullptr;
    const LeafKey key = projection::leaf_key(last.chunk, leaf);
    const auto& made = last.built->made_for;
    const auto found = std::ranges::find(made, key, &Built::MadeFor::key);
    if (found == made.end() || found->nodes != &nodes.shared(0) || found->count != nodes.size() ||
        !last.built->view->leaf(leaf))
        return nullptr;
    return &*found;
}

bool Builder::stands_for(const text::InlineNode& last, const projection::Segment& segment,
                         std::string_view shown) const {
    if (const auto* atom = segment.atom();
        atom && atom->role == projection::Role::Whole && shown == unicode::object_replacement)
        return last.custom && last.custom->name == atom_name() &&
               std::string_view(last.text) == local_slice(text_, segment.source);
    if (last.is_object() || segment.style.has(Style::SmallCaps) || std::string_view(last.text) != shown ||
        last.is_markup != is_markup(segment.style))
        return false;
    const auto mark = mark_of(segment.style, palette_);
    if (!mark)
        return last.marks.empty();
    return last.marks.size() == 1 && last.marks.front().range == Range{0, shown.size()} &&
           last.marks.front().mark == *mark;
}

Builder::TakenAgain Builder::takes_again(const text::InlineNode& last, const projection::AtomSegment& atom,
                                         std::string_view source) {
    const auto* payload = last.custom->data<Atom>();
    if (!payload || atom.construct >= view_->constructs.size())
        return {};
    const projection::Occurrence& occurrence = view_->constructs[atom.construct];
    if (!occurrence.construct)
        return {};
    const ConstructRole role = occurrence.construct->role;
    if (const auto* chip = std::get_if<atom::Chip>(payload)) {
        // A bibliography's text reads the style and the preamble; the others, their source and the numbers
        // and keys that the last build was made with, as this one is.
        const projection::Chip kind = occurrence.construct->chip();
        if (role != ConstructRole::Chip || chip->chip != kind || kind == projection::Chip::Bibliography)
            return {};
        return {.taken = true,
                .uses_assets = kind == projection::Chip::Citation || kind == projection::Chip::Reference};
    }
    if (std::holds_alternative<atom::Note>(*payload))
        return {.taken = role == ConstructRole::Note};
    const auto* math = std::get_if<atom::Math>(payload);
    if (!math || math->display || math->key == 0 || role != ConstructRole::InlineMath)
        return {};
    // What it typesets, as `math_atom` has it, of the source that the node shows.
    const std::string_view formula = math->source;
    const bool same_formula = occurrence.group && occurrence.group->start == occurrence.start &&
                                      occurrence.group->end == occurrence.end
                                  ? formula.size() == source.size() + 3 && formula.starts_with('$') &&
                                        formula.ends_with("\n$") && formula.substr(1, source.size()) == source
                                  : formula == trim(source);
    if (!same_formula || !assets_.still_gives(math->key, ink(), math->picture))
        return {};
    return {.taken = true, .uses_assets = true, .waiting = math->picture.is_pending(), .formula = math->key};
}

void Builder::take_again(const TakenAgain& again) {
    if (again.uses_assets)
        built_.uses_assets = true;
    if (again.waiting && assets_.waiting)
        assets_.waiting->push_back(again.formula);
}

std::pair<const projection::Construct*, bool> Builder::shape(const projection::AtomSegment& atom) const {
    if (atom.construct >= view_->constructs.size())
        return {};
    const projection::Occurrence& occurrence = view_->constructs[atom.construct];
    return {occurrence.construct, occurrence.group && occurrence.group->start == occurrence.start &&
                                      occurrence.group->end == occurrence.end};
}

std::optional<Builder::TakenAgain> Builder::taken_unread(const Built& last, const Built::MadeFor& made,
                                                         std::size_t node,
                                                         const projection::AtomSegment& atom) const {
    if (last.pictures != pictures())
        return std::nullopt;
    const auto found = std::ranges::lower_bound(made.atoms, node, {}, &Built::MadeFor::Atom::node);
    if (found == made.atoms.end() || found->node != node)
        return std::nullopt;
    // The same source in another construct, as a macro defined since, or set otherwise, reads otherwise.
    const auto [construct, whole_group] = shape(atom);
    if (!construct || construct != found->construct || whole_group != found->whole_group)
        return std::nullopt;
    return TakenAgain{.taken = true,
                      .uses_assets = found->uses_assets,
                      .waiting = found->waiting,
                      .formula = found->formula};
}

bool Builder::taken_unasked(LeafKey was, LeafKey now) {
    if (!before_.last || before_.last_runs != assets_.runs || before_.last_generation != assets_.generation)
        return false;
    const std::vector<Built::TakenParagraph>& taken = before_.last->taken_paragraphs;
    const auto found = std::ranges::lower_bound(taken, was, {}, &Built::TakenParagraph::key);
    if (found == taken.end() || found->key != was)
        return false;
    const auto formulas = std::span(before_.last->taken_formulas).subspan(found->from, found->count);
    // Each formula is looked up as asking for it would, which keeps it among those in use; one dropped since,
    // or asked for again and not typeset yet, is built again as a fresh build would.
    for (const std::uint64_t formula : formulas) {
        const Slot<Drawn>* slot = assets_.drawn.find(formula);
        if (!slot || slot->is_pending())
            return false;
    }
    const auto from = static_cast<std::uint32_t>(built_.taken_formulas.size());
    built_.taken_formulas.insert(built_.taken_formulas.end(), formulas.begin(), formulas.end());
    built_.taken_paragraphs.push_back({now, from, found->count, found->uses_assets});
    if (found->uses_assets)
        built_.uses_assets = true;
    ++built_.paragraphs_unasked;
    return true;
}

std::optional<text::Paragraph> Builder::item_paragraph(std::uint32_t index, const projection::Leaf& leaf) {
    const std::int64_t before = static_cast<std::int64_t>(index) - *item_.shift;
    if (before < 0 || leaf.text.empty())
        return std::nullopt;
    const text::Paragraph* from = last_paragraph(0, static_cast<std::uint32_t>(before));
    std::size_t count = 0;
    for (const projection::Segment& segment : leaf.segments)
        count += segment.shown.empty() ? 0 : 1;
    if (!from || from->inlines().size() != count)
        return std::nullopt;
    const LeafKey key = projection::leaf_key(chunk_.id, index);
    const auto whole_atom = [&](const projection::Segment& segment) -> const projection::AtomSegment* {
        const auto* atom = segment.atom();
        return atom && atom->role == projection::Role::Whole &&
                       std::string_view(leaf.text).substr(segment.shown.start.value(),
                                                          segment.shown.size().value()) ==
                           unicode::object_replacement
                   ? atom
                   : nullptr;
    };
    text::ColorRanges colours;
    const auto colour = [&](const projection::Segment& segment) {
        if (auto each = foreground(segment.style))
            colours.push_back({Range{segment.shown.start.value(), segment.shown.end.value()}, *each});
    };
    // The last build took this paragraph whole too, and found each of its formulas' pictures still given:
    // while no run has typeset a formula since and the picture entity is as it was, they still are, and a
    // long list's items are taken without reading each of their formulas again.
    if (taken_unasked(projection::leaf_key(chunk_.id, static_cast<std::uint32_t>(before)), key)) {
        for (const projection::Segment& segment : leaf.segments) {
            if (!segment.shown.empty() && !whole_atom(segment))
                colour(segment);
        }
        if (!colours.empty())
            built_.foreground.emplace_back(key, std::move(colours));
        return text::Paragraph::sharing_nodes(*from).with_leaf_key(key);
    }
    // Each node stands for its segment, as the view tells by the item's id, but for what an atom reads
    // besides its source: a formula whose picture came since is built again, with it. While every node is
    // the last build's, the paragraph holds that build's list of them whole; the first atom built again
    // gives it a list of its own, from the nodes before it.
    const text::Inlines last = from->inlines();
    std::optional<text::Paragraph> own;
    // The formulas of the nodes taken again, for the next build to take them as they are.
    const std::size_t formulas_from = built_.taken_formulas.size();
    bool uses_assets = false;
    bool waits = false;
    std::size_t at = 0;
    for (const projection::Segment& segment : leaf.segments) {
        if (segment.shown.empty())
            continue;
        const std::size_t place = at++;
        const text::Inlines::Shared& node = last.shared(place);
        if (const auto* atom = whole_atom(segment)) {
            if (!node->custom || node->custom->name != atom_name()) {
                built_.taken_formulas.resize(formulas_from);
                return std::nullopt;
            }
            if (const TakenAgain again = takes_again(*node, *atom, node->text); again.taken) {
                take_again(again);
                uses_assets = uses_assets || again.uses_assets;
                waits = waits || again.waiting;
                if (again.formula != 0)
                    built_.taken_formulas.push_back(again.formula);
                if (own)
                    own->push_shared(node);
                continue;
            }
            if (!own) {
                own.emplace();
                own->reserve(count);
                for (std::size_t before_it = 0; before_it < place; ++before_it)
                    own->push_shared(last.shared(before_it));
            }
            own->push(atom_node(segment, *atom));
            item_.unchanged = false;
            continue;
        }
        if (own)
            own->push_shared(node);
        colour(segment);
    }
    if (!own && !waits) {
        built_.taken_paragraphs.push_back(
            {key, static_cast<std::uint32_t>(formulas_from),
             static_cast<std::uint32_t>(built_.taken_formulas.size() - formulas_from), uses_assets});
    } else {
        built_.taken_formulas.resize(formulas_from);
    }
    if (!colours.empty())
        built_.foreground.emplace_back(key, std::move(colours));
    text::Paragraph paragraph = own ? std::move(*own) : text::Paragraph::sharing_nodes(*from);
    return std::move(paragraph).with_leaf_key(key);
}

text::Paragraph Builder::paragraph(std::uint32_t index) {
    text::Paragraph paragraph;
    const LeafKey key = projection::leaf_key(chunk_.id, index);
    const projection::Leaf* leaf = view_->leaf(index);
    if (!leaf)
        return std::move(paragraph).with_leaf_key(key);
    if (item_.shift) {
        if (auto taken = item_paragraph(index, *leaf))
            return std::move(*taken);
        item_.taken = false;
        item_.unchanged = false;
    }
    const auto shown_of = [&](const projection::Segment& segment) {
        return std::string_view(leaf->text).substr(segment.shown.start.value(), segment.shown.size().value());
    };
    // Each segment with shown text is one node. Those before the first that differs from the last build's
    // nodes, and those after the last, are that build's nodes, held by both, but for atoms that read more
    // than their source: a formula whose picture is no longer the one given, a bibliography, pictures and
    // panels are built again. Typing into a long paragraph converts only what lies about the edit.
    std::size_t count = 0;
    for (const projection::Segment& segment : leaf->segments)
        count += segment.shown.empty() ? 0 : 1;
    const auto whole_atom = [&](const projection::Segment& segment) -> const projection::AtomSegment* {
        const auto* atom = segment.atom();
        return atom && atom->role == projection::Role::Whole &&
                       shown_of(segment) == unicode::object_replacement
                   ? atom
                   : nullptr;
    };
    // The paragraphs of the last builds that the nodes may be taken from: this leaf's in the row's own, or
    // the one as many leaves before or after as an edit that made or took leaves, as an Enter that makes an
    // item or a Backspace that joins two, moved it; and in the builds of the chunks that an edit parted
    // this one from or joined into it, the one in the same place from the start or from the end.
    struct Source {
        const text::Paragraph* paragraph = nullptr;
        const projection::Leaf* made_for = nullptr;
        std::string_view made_from;
        const Built* built = nullptr;
        const Built::MadeFor* made = nullptr;
    };
    std::vector<Source> sources;
    const auto source = [&](std::size_t build, std::int64_t leaf) {
        if (build >= last_builds_.size() || leaf < 0)
            return;
        const auto index = static_cast<std::uint32_t>(leaf);
        const auto* found = last_paragraph(build, index);
        if (!found || std::ranges::find(sources, found, &Source::paragraph) != sources.end())
            return;
        const Built& last = *last_builds_[build].built;
        if (const auto* made = made_for(build, index, *found))
            sources.push_back({found, last.view->leaf(index), last.text, &last, made});
        else
            sources.push_back({found});
    };
    const std::size_t others_from = before_.last ? 1 : 0;
    if (before_.last) {
        source(0, index);
        source(0, static_cast<std::int64_t>(index) -
                      (static_cast<std::int64_t>(view_->leaves.size()) - before_.last->leaves));
    }
    for (std::size_t build = others_from; build < last_builds_.size(); ++build) {
        source(build, index);
        source(build, static_cast<std::int64_t>(index) + last_builds_[build].built->leaves -
                          static_cast<std::int64_t>(view_->leaves.size()));
    }
    // How many of the segments, from the start and from the end, the nodes of each stand for, and of the
    // atoms among them, which are taken again: each node is read once, in a paragraph of thousands. The
    // start is taken from the one that stands for the most of it, and the end, of what is left, likewise.
    struct Matched {
        const text::Paragraph* paragraph = nullptr;
        text::Inlines last;
        /// The leaf that the last build made those nodes for, where it noted it: a node made for a segment
        /// of the same text in the same style stands for the segment without being read.
        const projection::Leaf* made_for = nullptr;
        /// The chunk's text then.
        std::string_view made_from;
        /// That build, and what it noted of the leaf.
        const Built* built = nullptr;
        const Built::MadeFor* made = nullptr;
        std::size_t head = 0;
        std::size_t tail = 0;
        /// By the place of the segment among those with shown text.
        std::vector<TakenAgain> again;
    };
    std::vector<Matched> matches;
    matches.reserve(sources.size());
    const auto stands = [&](Matched& found, std::size_t node, const projection::Segment& segment,
                            std::size_t at, const projection::Segment* was) {
        const auto* atom = whole_atom(segment);
        // An atom made for an atom of the same source, which it shows.
        const bool same =
            was && (atom ? is_whole_atom(*found.made_for, *was) &&
                               local_slice(found.made_from, was->source) == local_slice(text_, segment.source)
                         : shows_as(*found.made_for, *was, *leaf, segment));
        if (!same && !stands_for(found.last[node], segment, shown_of(segment)))
            return false;
        if (atom) {
            if (found.again.empty())
                found.again.resize(count);
            const auto unread = same ? taken_unread(*found.built, *found.made, node, *atom) : std::nullopt;
            found.again[at] =
                unread ? *unread : takes_again(found.last[node], *atom, local_slice(text_, segment.source));
        }
        return true;
    };
    std::size_t head_from = 0;
    // The segments of the leaf that the nodes were made for, one a node, as the walks meet them.
    const auto next_made_for = [](auto& at, auto end) -> const projection::Segment* {
        while (at != end && at->shown.empty())
            ++at;
        return at == end ? nullptr : &*at++;
    };
    for (const Source& from : sources) {
        Matched& found = matches.emplace_back(Matched{from.paragraph, from.paragraph->inlines(),
                                                      from.made_for, from.made_from, from.built, from.made});
        auto was = from.made_for ? from.made_for->segments.begin() : decltype(leaf->segments.begin())();
        const auto was_end = from.made_for ? from.made_for->segments.end() : was;
        for (const projection::Segment& segment : leaf->segments) {
            if (found.head == found.last.size())
                break;
            if (segment.shown.empty())
                continue;
            if (!stands(found, found.head, segment, found.head, next_made_for(was, was_end)))
                break;
            ++found.head;
        }
        if (found.head > matches[head_from].head)
            head_from = matches.size() - 1;
    }
    const std::size_t head = matches.empty() ? 0 : matches[head_from].head;
    std::size_t tail_from = 0;
    for (std::size_t each = 0; each < matches.size() && head < count; ++each) {
        Matched& found = matches[each];
        const std::size_t most = std::min(count - head, found.last.size() - (each == head_from ? head : 0));
        auto was = found.made_for ? found.made_for->segments.rbegin() : decltype(leaf->segments.rbegin())();
        const auto was_end = found.made_for ? found.made_for->segments.rend() : was;
        for (auto segment = leaf->segments.rbegin(); segment != leaf->segments.rend() && found.tail < most;
             ++segment) {
            if (segment->shown.empty())
                continue;
            if (!stands(found, found.last.size() - 1 - found.tail, *segment, count - 1 - found.tail,
                        next_made_for(was, was_end)))
                break;
            ++found.tail;
        }
        if (found.tail > matches[tail_from].tail)
            tail_from = each;
    }
    const std::size_t tail = matches.empty() ? 0 : matches[tail_from].tail;
    paragraph.reserve(count + 1);
    text::ColorRanges colours;
    // The nodes taken, pushed a run at a time, unread.
    const Matched* run = nullptr;
    std::size_t run_first = 0;
    std::size_t run_end = 0;
    const auto end_run = [&] {
        if (run)
            paragraph.push_shared(*run->paragraph, run_first, run_end);
        run = nullptr;
    };
    const auto take = [&](const Matched& from, std::size_t node) {
        if (run != &from || run_end != node) {
            end_run();
            run = &from;
            run_first = node;
        }
        run_end = node + 1;
    };
    // What the next build takes the atoms taken again by, unread.
    const bool notes = count >= least_nodes_made_for;
    std::vector<Built::MadeFor::Atom> noted;
    std::size_t at = 0;
    for (const projection::Segment& segment : leaf->segments) {
        if (segment.shown.empty())
            continue;
        const std::string_view shown = shown_of(segment);
        const Matched* from = nullptr;
        std::size_t taken = 0;
        if (at < head) {
            from = &matches[head_from];
            taken = at;
        } else if (count - at <= tail) {
            from = &matches[tail_from];
            taken = from->last.size() - (count - at);
        }
        const std::size_t place = at++;
        if (const auto* atom = whole_atom(segment)) {
            if (from && from->again[place].taken) {
                const TakenAgain& again = from->again[place];
                take_again(again);
                take(*from, taken);
                if (const auto [construct, whole_group] = shape(*atom); notes && construct)
                    noted.push_back({static_cast<std::uint32_t>(place), construct, whole_group,
                                     again.uses_assets, again.waiting, again.formula});
            } else {
                end_run();
                paragraph.push(atom_node(segment, *atom));
            }
            continue;
        }
        if (from) {
            take(*from, taken);
        } else {
            end_run();
            std::string content =
                segment.style.has(Style::SmallCaps) ? ascii::to_upper(shown) : std::string(shown);
            const std::size_t size = content.size();
            text::InlineNode node(SharedString(std::move(content)));
            if (auto mark = mark_of(segment.style, palette_))
                node.marks.push_back({Range{0, size}, *mark});
            node.is_markup = is_markup(segment.style);
            paragraph.push(std::move(node));
        }
        if (auto colour = foreground(segment.style))
            colours.push_back({Range{segment.shown.start.value(), segment.shown.end.value()}, *colour});
    }
    end_run();
    if (leaf->text.empty())
        paragraph.push(text::InlineNode(SharedString(zero_width_space)));
    else if (count >= least_nodes_made_for) {
        built_.made_for.push_back({key, &paragraph.inlines().shared(0), count, std::move(noted)});
        if (!built_.view) {
            built_.view = view_;
            built_.text = text_;
        }
    }
    if (!colours.empty())
        built_.foreground.emplace_back(key, std::move(colours));
    return std::move(paragraph).with_leaf_key(key);
}

}  // namespace quorbin::application::visual::rows
