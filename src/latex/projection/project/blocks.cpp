#include "latex/projection/project/builder.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>

// The block layer of the view builder: which LaTeX structures become which blocks. Whatever does not meet
// the exact conditions shows as LaTeX source in a block of its own.

namespace quorbin::latex::projection::project {

namespace {

const Style source_style{std::nullopt, std::nullopt, Style::Source};

bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

bool is_heading(syntax::Node node) {
    static constexpr std::string_view kinds[] = {"part",          "chapter",   "section",     "subsection",
                                                 "subsubsection", "paragraph", "subparagraph"};
    return std::ranges::find(kinds, node.kind()) != std::end(kinds);
}

std::size_t heading_head(syntax::Node node) {
    std::size_t head = 1;
    const auto children = node.children();
    if (children.size() > head && children[head].kind() == "brack_group") {
        ++head;
    }
    if (children.size() > head && children[head].kind() == "curly_group") {
        ++head;
    }
    return head;
}

void flat(syntax::Node node, std::size_t skip, std::vector<syntax::Node>& out) {
    // Headings nest at most seven deep in the grammar, one level for each sectioning command.
    const auto children = node.children();
    for (std::size_t i = skip; i < children.size(); ++i) {
        out.push_back(children[i]);
        if (is_heading(children[i])) {
            flat(children[i], heading_head(children[i]), out);
        }
    }
}

Local content_end(std::string_view text) {
    auto end = text.size();
    bool after_break = false;
    while (end > 0) {
        const char c = text[end - 1];
        if (!ascii::is_space(c)) {
            const auto tail = trim_end(text.substr(0, end));
            if (tail.size() == end) {
                break;
            }
            end = tail.size();  // Other white space, such as a no-break space.
            continue;
        }
        if ((c == ' ' || c == '\t') && after_break) {
            break;
        }
        after_break = is_line_break(c);
        --end;
    }
    return static_cast<Local>(end);
}

std::optional<Environment> begin_environment(syntax::Node node, std::string_view text) {
    if (node.kind() != "begin") {
        return std::nullopt;
    }
    const auto name = node.field("name");
    const auto name_group = name ? group(*name) : std::nullopt;
    if (!name_group) {
        return std::nullopt;
    }
    Environment environment{slice(text, {name_group->content_start, name_group->content_end}), std::nullopt};
    const auto options = node.field("options");
    if (options) {
        const auto written = options->text(text);
        if (written.size() < 2 || !written.starts_with('[') || !written.ends_with(']') ||
            written.substr(1, written.size() - 2).find_first_of("\r\n[]") != std::string_view::npos) {
            return std::nullopt;
        }
        environment.options = written.substr(1, written.size() - 2);
    }
    if (node.child_count() != (options ? 3u : 2u)) {
        return std::nullopt;
    }
    return environment;
}

std::optional<Environment> matched_env(syntax::Node begin, syntax::Node end, std::string_view text) {
    const auto environment = begin_environment(begin, text);
    if (!environment || end.kind() != "end" || end.child_count() != 2) {
        return std::nullopt;
    }
    const auto name = end.child(1);
    const auto name_group = name ? group(*name) : std::nullopt;
    if (!name_group ||
        slice(text, {name_group->content_start, name_group->content_end}) != environment->name) {
        return std::nullopt;
    }
    return environment;
}

std::optional<Group> bracket_group(syntax::Node node) {
    const auto first = node.child(0);
    const auto last = node.last_child();
    if (!node.kind().starts_with("brack_group") || !first || !last || first->kind() != "[" ||
        last->kind() != "]" || last->is_missing() || last->start() == last->end()) {
        return std::nullopt;
    }
    return Group{end_of(*first), start_of(*last), start_of(node), end_of(node)};
}

std::optional<ItemLabel> empty_item_brackets(syntax::Node item, std::string_view text) {
    const auto error = item.child(1);
    const auto close = item.child(2);
    if (!error || !close || !error->is_error() || error->text(text) != "[" || close->kind() != "]" ||
        error->end() != close->start() || close->start() == close->end()) {
        return std::nullopt;
    }
    const auto between = end_of(*error);
    return ItemLabel{Group{between, between, start_of(*error), end_of(*close)}, 3};
}

std::optional<ItemLabel> split_item_label(syntax::Node item, std::string_view text) {
    // The grammar reads a label of words only. A formula, a brace group or a comma in it leaves the "[" as
    // an error, or the label's "]" missing, and the real "]" a child of the item further on.
    const auto children = item.children();
    if (children.size() < 4 || children[0].kind() != "\\item") {
        return std::nullopt;
    }
    const auto opening = children[1];
    const bool lone_bracket = opening.is_error() && opening.text(text) == "[";
    const auto unclosed = opening.kind() == "brack_group_text" && opening.child(0) &&
                          opening.child(0)->kind() == "[" && opening.last_child() &&
                          opening.last_child()->is_missing();
    if (!lone_bracket && !unclosed) {
        return std::nullopt;
    }
    for (std::size_t i = 2; i < children.size(); ++i) {
        const auto child = children[i];
        if (child.kind() == "]" && !child.is_missing() && child.start() < child.end()) {
            const Local content_start = start_of(opening) + 1;
            const Local content_end = start_of(child);
            // LaTeX ends the label at the first "]" outside braces, and on the line where it starts here.
            std::size_t braces = 0;
            for (const char c : slice(text, {content_start, content_end})) {
                if (c == '\n' || c == '\r' || (c == ']' && braces == 0)) {
                    return std::nullopt;
                }
                braces += c == '{' ? 1 : 0;
                braces -= c == '}' && braces > 0 ? 1 : 0;
            }
            return ItemLabel{Group{content_start, content_end, start_of(opening), end_of(child)}, i + 1};
        }
        if (child.has_error() || is_comment(child) || child.kind().ends_with("_environment")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

/// A parenthesis in an item's closed label, as in `\item[i)]`: the grammar's label takes none, and LaTeX
/// prints it as it stands.
bool parenthesis_in_label(syntax::Node error, std::string_view text) {
    const auto label = error.parent();
    const auto item = label ? label->parent() : std::nullopt;
    const auto written = error.text(text);
    return item && item->kind() == "enum_item" && item->child(1) == label && bracket_group(*label) &&
           !written.empty() && written.find_first_not_of("()") == std::string_view::npos;
}

/// Whether `error` is the "}" that a label's or reference's key cut short left over (`cut_key`), or the "}"
/// the grammar assumed in its place; `closers` collects where the real braces of the keys met so far stand.
bool cut_key_error(syntax::Node error, std::string_view text, std::vector<Local>& closers) {
    if (error.is_missing()) {
        const auto key = error.parent();
        const auto owner = key ? key->parent() : std::nullopt;
        const auto cut = owner ? cut_key(*owner, text) : std::nullopt;
        if (cut) {
            closers.push_back(cut->content_end);
        }
        return cut.has_value();
    }
    return error.text(text) == "}" && std::ranges::find(closers, start_of(error)) != closers.end();
}

/// Whether every error in `node` is one that its reader knows how to read past; with `in_structure`, also
/// those of tables and item labels.
bool errors_tolerated(syntax::Node node, std::string_view text, bool in_structure) {
    // Walked with a stack of its own, and only so deep: a document controls how deep its braces nest. In
    // document order, so that a key's missing brace comes before the real one.
    std::vector<Local> closers;
    std::vector<std::pair<syntax::Node, std::uint32_t>> pending{{node, 0}};
    while (!pending.empty()) {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (!next.has_error()) {
            continue;
        }
        if ((next.is_error() || next.is_missing()) && cut_key_error(next, text, closers)) {
            continue;
        }
        if (next.is_error()) {
            if (!in_structure) {
                return false;
            }
            const auto parent = next.parent();
            const bool label = parent && parent->kind() == "enum_item" && parent->child(1) &&
                               *parent->child(1) == next &&
                               (empty_item_brackets(*parent, text) || split_item_label(*parent, text));
            if (!label && !parenthesis_in_label(next, text) && !tolerated_in_table(next, text)) {
                return false;
            }
            continue;
        }
        if (next.is_missing()) {
            if (!in_structure) {
                return false;
            }
            // The "]" of a label that the grammar cut short, closed later in the item.
            const auto group = next.parent();
            const auto item = group ? group->parent() : std::nullopt;
            const bool label = item && item->kind() == "enum_item" && item->child(1) == group &&
                               split_item_label(*item, text);
            if (!label && !tolerated_in_table(next, text)) {
                return false;
            }
            continue;
        }
        const auto children = next.children();
        if (children.empty() || depth >= max_nesting) {
            return false;
        }
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.emplace_back(*child, depth + 1);
        }
    }
    return true;
}

}  // namespace

bool only_tolerated_errors(syntax::Node node, std::string_view text) {
    return errors_tolerated(node, text, true);
}

bool only_cut_keys(syntax::Node node, std::string_view text) {
    return errors_tolerated(node, text, false);
}

bool Builder::starts_line(Local offset) const {
    return is_blank(slice(text, {line_begin(text, offset), offset}));
}

bool Builder::ends_line(Local offset) const {
    const auto feed = text.find('\n', offset);
    return is_blank(slice(text, {offset, feed == std::string_view::npos ? text.size() : feed}));
}

std::optional<Builder::HeadingParts> Builder::heading_parts(syntax::Node node) const {
    const auto* construct = construct::node(node.kind());
    if (!construct || construct->role != ConstructRole::Heading) {
        return std::nullopt;
    }
    const auto children = node.children();
    if (children.size() < 2) {
        return std::nullopt;
    }
    std::size_t title_index = 1;
    if (children[1].kind() == "brack_group") {
        if (children[1].start() != children[0].end()) {
            return std::nullopt;
        }
        title_index = 2;
    }
    if (children.size() <= title_index) {
        return std::nullopt;
    }
    const auto title = children[title_index];
    const auto title_group = group(title);
    if (!title_group || title.start() != children[title_index - 1].end()) {
        return std::nullopt;
    }
    if (trim(slice(text, {title_group->content_start, title_group->content_end})).empty()) {
        return std::nullopt;
    }
    return HeadingParts{construct, title, title_group->content(), title_group->start,
                        static_cast<std::uint8_t>(construct->number)};
}

Block Builder::heading_leaf(syntax::Node node, const HeadingParts& parts) {
    const auto leaf = open(start_of(node), leaf_role::Heading{});
    const auto start = start_of(node);
    const auto group_end = end_of(parts.title);
    const auto registered =
        construct(*parts.construct, start, group_end,
                  Area::Parts{{start, parts.content.start}, {parts.content.end, group_end}}, parts.content);
    push(parts.content.start, "", HiddenSegment{Hide::Prefix, Side{registered.index, Role::Begin}}, Style{});
    scoped([&] { walk(parts.title, parts.content.end, Style{}); });
    push(group_end, "", HiddenSegment{Hide::Suffix, Side{registered.index, Role::End}}, Style{});
    return Block{block::Heading{leaf, parts.level}};
}

std::optional<std::optional<Builder::HeadingParts>> Builder::nested_kind(syntax::Node node) const {
    const auto kind = node.kind();
    if (kind.ends_with("_environment") || kind == "displayed_equation") {
        return std::optional<HeadingParts>();
    }
    if (auto parts = heading_parts(node); parts && starts_line(start_of(node))) {
        return parts;
    }
    return std::nullopt;
}

void Builder::run(std::span<const syntax::Node> nodes, Local end, Style inherited) {
    for (const auto node : nodes) {
        if (start_of(node) >= end) {
            break;
        }
        if (end_of(node) <= cursor) {
            continue;
        }
        if (is_heading(node)) {
            const auto head = heading_head(node);
            const auto last = node.child(std::min(head, node.child_count()) - 1);
            const auto head_end = std::min(last ? end_of(*last) : end_of(node), end);
            if (head_end > cursor) {
                scoped([&] { walk(node, head_end, inherited); });
            }
        } else {
            sibling(node, end, inherited);
        }
    }
    plain(end, inherited);
}

void Builder::blank_line(Local start, Local end, std::vector<Block>& out) {
    if (!blank || *blank < cursor || *blank < start || *blank >= end) {
        return;
    }
    const auto feed = text.find('\n', *blank);
    if (feed == std::string_view::npos || feed >= end) {
        return;
    }
    auto line_end = static_cast<Local>(feed);
    while (line_end > *blank && text[line_end - 1] == '\r') {
        --line_end;
    }
    const auto leaf = open(*blank, leaf_role::Paragraph{});
    out.push_back(Block{block::Paragraph{leaf}});
    push(line_end, std::nullopt, TextSegment{}, Style{});
}

void Builder::prose_paragraphs(const std::vector<syntax::Node>& nodes, Local start, Local end,
                               std::vector<Block>& out) {
    // The inherited style travels in `prose_style_`, set by `body`. Word by word, and each paragraph from
    // where the last one stopped: the grammar may give all the paragraphs of a stretch one text node.
    const auto pieces = words(nodes);
    std::size_t next = 0;
    Local gap = start;
    for_each_paragraph(text, start, end, [&](Local first, Local last) {
        blank_line(gap, first, out);
        if (first >= cursor) {
            const auto leaf = open(first, leaf_role::Paragraph{});
            out.push_back(Block{block::Paragraph{leaf}});
        }
        while (next < pieces.size() && end_of(pieces[next]) <= cursor) {
            ++next;
        }
        run(std::span(pieces).subspan(next), last, prose_style_);
        gap = last;
    });
    blank_line(gap, end, out);
}

void Builder::body(const std::vector<syntax::Node>& nodes, Local start, Local end, bool outside_item,
                   Style inherited, std::vector<Block>& out) {
    const auto saved_style = std::exchange(prose_style_, inherited);
    Local stretch = start;
    std::size_t since = 0;
    const auto prose_before = [&](std::size_t upto, Local until) {
        const std::vector<syntax::Node> stretch_nodes(nodes.begin() + static_cast<std::ptrdiff_t>(since),
                                                      nodes.begin() + static_cast<std::ptrdiff_t>(upto));
        prose_paragraphs(stretch_nodes, stretch, until, out);
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto node = nodes[i];
        if (start_of(node) >= end) {
            break;
        }
        const auto kind = nested_kind(node);
        if (!kind) {
            continue;
        }
        prose_before(i, start_of(node));
        if (*kind) {
            out.push_back(heading_leaf(node, **kind));
            auto line_end = text.find_first_of("\r\n", start_of(node));
            Local limit = line_end == std::string_view::npos ? static_cast<Local>(text.size())
                                                             : static_cast<Local>(line_end);
            Local next_block = end;
            for (auto j = i + 1; j < nodes.size(); ++j) {
                if (nested_kind(nodes[j])) {
                    next_block = start_of(nodes[j]);
                    break;
                }
            }
            limit = std::min({limit, next_block, end_of(node)});
            scoped([&] { walk(node, limit, inherited); });
            stretch = cursor;
        } else {
            nested(node, outside_item, out);
            stretch = std::max(cursor, end_of(node));
        }
        since = i + 1;
    }
    prose_before(nodes.size(), end);
    prose_style_ = saved_style;
}

void Builder::nested(syntax::Node node, bool outside_item, std::vector<Block>& out) {
    const auto counts =
        std::tuple{leaves.size(), constructs.size(), tables.size(), ranges.size(), skipped.size()};
    const auto saved_cursor = cursor;
    const auto saved_range_cursor = range_cursor;
    const auto saved_skip = pending_skip;
    const auto saved_show = std::exchange(show_source, false);
    ++depth;
    auto result = nesting >= max_nesting ? Structured(Refusal{}) : structured(node, outside_item);
    --depth;
    const bool opened = show_source;
    show_source = saved_show;
    if (auto* block = std::get_if<Block>(&result); block && !opened) {
        out.push_back(std::move(*block));
        return;
    }
    const auto [leaf_count, construct_count, table_count, range_count, skipped_count] = counts;
    // The environment's own record stays, so that the view still tells which environment the caret is in;
    // and so do the records the caret opened inside it, so that the view is built again once the caret
    // leaves them.
    std::vector<Occurrence> kept;
    if (std::holds_alternative<Block>(result)) {
        for (std::size_t i = construct_count; i < constructs.size(); ++i) {
            if (i == construct_count || constructs[i].area.touched_by(caret)) {
                kept.push_back(constructs[i]);
            }
        }
    }
    leaves.resize(leaf_count);
    constructs.resize(construct_count);
    tables.resize(table_count);
    ranges.resize(range_count);
    skipped.resize(skipped_count);
    cursor = saved_cursor;
    range_cursor = saved_range_cursor;
    pending_skip = saved_skip;
    constructs.insert(constructs.end(), kept.begin(), kept.end());
    const auto leaf = open(start_of(node), leaf_role::Source{});
    push(end_of(node), std::nullopt, TextSegment{}, source_style);
    const auto* refusal = std::get_if<Refusal>(&result);
    if (refusal && refusal->reason) {
        out.push_back(Block{block::Unsupported{*refusal->reason, leaf}});
    } else {
        out.push_back(Block{block::Source{leaf}});
    }
}

Structured Builder::structured(syntax::Node node, bool outside_item) {
    Structured result = Refusal{};
    ++nesting;
    scoped([&] { result = choose(node, outside_item); });
    --nesting;
    return result;
}

Structured Builder::choose(syntax::Node node, bool outside_item) {
    const Construct* construct = nullptr;
    std::string_view name;
    if (node.kind() == "displayed_equation") {
        construct = &construct::display();
    } else {
        const auto first = node.child(0);
        const auto environment = first ? begin_environment(*first, text) : std::nullopt;
        if (!environment) {
            return Refusal{};
        }
        name = environment->name;
        construct = construct::environment(name);
        const bool theorem_like = construct && (construct->role == ConstructRole::TheoremLike ||
                                                construct->role == ConstructRole::DefinitionLike);
        if (!declared.theorems.empty() && declared.theorem(name) && (!construct || theorem_like)) {
            construct = &construct::declared_theorem();
        }
    }
    if (!construct) {
        return Refusal{};
    }
    switch (construct->role) {
    case ConstructRole::DisplayMath:
    case ConstructRole::Diagram: return display_block(node, *construct);
    case ConstructRole::List: return list_environment(node, *construct, outside_item);
    case ConstructRole::Figure:
    case ConstructRole::TableFloat: return float_environment(node, *construct);
    case ConstructRole::Tabular: return tabular(node, *construct);
    case ConstructRole::Quote:
    case ConstructRole::Abstract:
    case ConstructRole::TheoremLike:
    case ConstructRole::DefinitionLike:
    case ConstructRole::Frame: return callout(node, *construct, name);
    default: return Refusal{};
    }
}

Structured Builder::display_block(syntax::Node node, const Construct& construct) {
    const auto first = node.child(0);
    const auto last = node.last_child();
    if (!first || !last || *first == *last) {
        return Refusal{};
    }
    const auto opening = first->kind();
    const bool closes = (opening == "\\[" && last->kind() == "\\]") ||
                        (opening == "$$" && last->kind() == "$$" && last->start() > first->start()) ||
                        (opening != "\\[" && opening != "$$" && last->kind() == "end");
    if (!closes || last->start() == last->end() || last->is_missing()) {
        return Refusal{};
    }
    if ((node.has_error() && !only_cut_keys(node, text)) || !starts_line(start_of(node)) ||
        !ends_line(end_of(node))) {
        return Refusal{};
    }
    const auto registered = this->construct(construct, start_of(node), end_of(node), std::nullopt);
    const auto leaf = open(start_of(node), leaf_role::Picture{});
    push(end_of(node), unicode::object_replacement, AtomSegment{Role::Whole, registered.index}, Style{});
    return Block{block::Picture{leaf}};
}

}  // namespace quorbin::latex::projection::project
