#include "latex/projection/project/nodes.h"

#include "latex/projection/declared.h"
#include "latex/projection/lexer.h"
#include "latex/projection/project/tabular.h"
#include "latex/scanner/lexical.h"
#include "latex/syntax/parse.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::projection::project {

namespace {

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

bool flat(syntax::Node node, std::size_t skip, std::vector<syntax::Node>& out) {
    // Headings nest at most seven deep in the grammar, one level for each sectioning command.
    const auto children = node.children();
    bool headings = false;
    for (std::size_t i = skip; i < children.size(); ++i) {
        out.push_back(children[i]);
        if (is_heading(children[i])) {
            headings = true;
            flat(children[i], heading_head(children[i]), out);
        }
    }
    return headings;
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
    Environment environment{local_slice(text, name_group->content()), std::nullopt};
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
    if (!name_group || local_slice(text, name_group->content()) != environment->name) {
        return std::nullopt;
    }
    return environment;
}

OverlayHead overlay_head(std::string_view text, std::size_t at) {
    const auto closing = [&](std::size_t from, char open, char close) -> std::size_t {
        if (from >= text.size() || text[from] != open)
            return from;
        const std::size_t found =
            text.find_first_of(std::string{close, '\r', '\n', '{', '}', open}, from + 1);
        return found != std::string_view::npos && text[found] == close ? found + 1 : from;
    };
    const std::size_t spec = closing(at, '<', '>');
    if (spec == at)
        return {at, std::nullopt};
    const std::size_t options = closing(spec, '[', ']');
    if (options == spec)
        return {spec, std::nullopt};
    return {options, text.substr(spec + 1, options - spec - 2)};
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
    // an error, or the label's "]" missing, and the real "]" a child of the item further on. Most items
    // have neither, which their first two children tell without reading the others.
    const auto token = item.child(0);
    const auto opening = item.child_count() >= 4 ? item.child(1) : std::nullopt;
    if (!token || !opening || token->kind() != "\\item") {
        return std::nullopt;
    }
    const bool lone_bracket = opening->is_error() && opening->text(text) == "[";
    const auto unclosed = [&] {
        if (opening->kind() != "brack_group_text" || !opening->child(0) || opening->child(0)->kind() != "[") {
            return false;
        }
        const auto last = opening->last_child();
        return last && last->is_missing();
    }();
    if (!lone_bracket && !unclosed) {
        return std::nullopt;
    }
    const auto children = item.children();
    for (std::size_t i = 2; i < children.size(); ++i) {
        const auto child = children[i];
        if (child.kind() == "]" && !child.is_missing() && child.start() < child.end()) {
            const Local content_start = start_of(*opening) + Local{1};
            const Local content_end = start_of(child);
            // LaTeX ends the label at the first "]" outside braces, and on the line where it starts here.
            std::size_t braces = 0;
            for (const char c : local_slice(text, {content_start, content_end})) {
                if (c == '\n' || c == '\r' || (c == ']' && braces == 0)) {
                    return std::nullopt;
                }
                braces += c == '{' ? 1 : 0;
                braces -= c == '}' && braces > 0 ? 1 : 0;
            }
            return ItemLabel{Group{content_start, content_end, start_of(*opening), end_of(child)}, i + 1};
        }
        if (child.has_error() || is_comment(child) || child.kind().ends_with("_environment")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ItemLabel> overlaid_item_label(syntax::Node item, std::string_view text) {
    const auto token = item.child(0);
    if (!token || token->kind() != "\\item") {
        return std::nullopt;
    }
    const auto head = overlay_head(text, end_of(*token).value());
    if (!head.options) {
        return std::nullopt;
    }
    // The label's "]" is a child of the item, and its content the children before it.
    const auto end = static_cast<Local>(head.end);
    const auto opening = static_cast<Local>(head.end - head.options->size() - 2);
    const auto children = item.children();
    for (std::size_t i = 1; i < children.size() && start_of(children[i]) < end; ++i) {
        if (children[i].kind() == "]" && end_of(children[i]) == end) {
            return ItemLabel{Group{opening + Local{1}, static_cast<Local>(head.end - 1), opening, end},
                             i + 1};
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

/// A control word that the grammar takes for an error of its own, as a `\ref` written without its braces
/// while it is being typed: the text around it reads as it would without it, and the walk shows the word as
/// source, so the error holds within the command rather than making the whole structure source.
bool lone_control_word(syntax::Node error, std::string_view text) {
    const auto written = error.text(text);
    return written.size() > 1 && written[0] == '\\' && past_letters(written, 1) == written.size();
}

}  // namespace

bool only_tolerated_errors(syntax::Node node, std::string_view text) {
    // Walked with a stack of its own, and only so deep: a document controls how deep its braces nest.
    std::vector<std::pair<syntax::Node, std::uint32_t>> pending{{node, 0}};
    while (!pending.empty()) {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (!next.has_error()) {
            continue;
        }
        if (next.is_error()) {
            const auto parent = next.parent();
            const bool label = parent && parent->kind() == "enum_item" && parent->child(1) &&
                               *parent->child(1) == next &&
                               (empty_item_brackets(*parent, text) || split_item_label(*parent, text));
            if (!label && !parenthesis_in_label(next, text) && !lone_control_word(next, text) &&
                !tolerated_in_table(next, text)) {
                return false;
            }
            continue;
        }
        if (next.is_missing()) {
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

Local start_of(syntax::Node node) {
    return static_cast<Local>(node.start());
}

Local end_of(syntax::Node node) {
    return static_cast<Local>(node.end());
}

Local line_begin(std::string_view text, Local offset) {
    return Local{line_start(text, offset.value())};
}

Local past_indent(std::string_view text, Local offset) {
    while (offset.value() < text.size() && ascii::is_blank(text[offset.value()])) {
        ++offset;
    }
    return offset;
}

std::optional<Group> group(syntax::Node node) {
    const auto first = node.child(0);
    const auto last = node.last_child();
    if (!first || !last || !node.kind().starts_with("curly_group")) {
        return std::nullopt;
    }
    if (first->kind() != "{" || last->kind() != "}" || last->is_missing() || last->start() == last->end()) {
        return std::nullopt;
    }
    return Group{end_of(*first), start_of(*last), start_of(node), end_of(node)};
}

std::optional<syntax::Tree> parse(std::string_view text, ChunkTrees* trees, const TheoremNames& theorems,
                                  bool find_kept) {
    // The grammar reads two formulas side by side, as `$a$$b$`, as a formula that holds a display: a text
    // with such a pair is read only with them apart. Each kind of reading is read again from the last one of
    // its kind, so a dollar typed after a formula and taken back again is read from the trees that stood
    // before, not afresh over all that it turns into a formula and back.
    std::optional<std::string> apart =
        trees ? trees->formulas_apart.read(text, theorems) : formulas_apart(text, theorems);
    // Where each kind keeps its tree: the text as written, and the text with formulas apart.
    constexpr std::size_t as_written = 0;
    constexpr std::size_t with_formulas_apart = 1;
    const std::size_t reading = apart ? with_formulas_apart : as_written;
    const auto read = [&](std::string_view bytes) {
        if (!trees) {
            return latex::parse(bytes);
        }
        if (trees->readings.size() <= reading) {
            trees->readings.resize(reading + 1);
        }
        return latex::parse(bytes, trees->readings[reading], {}, find_kept);
    };
    auto tree = read(apart ? std::string_view(*apart) : text);
    if (trees) {
        trees->first_reading = !apart && tree && !tree->root().has_error();
        trees->kept_before = trees->first_reading ? trees->readings[as_written]->kept_before : std::nullopt;
        trees->kept_after = trees->kept_before ? trees->readings[as_written]->kept_after : 0;
    }
    return tree;
}

std::optional<std::string_view> command_name(syntax::Node node, std::string_view text) {
    if (node.kind() != "generic_command") {
        return std::nullopt;
    }
    const auto first = node.child(0);
    if (!first) {
        return std::nullopt;
    }
    return trim_start(first->text(text), "\\");
}

bool is_comment(syntax::Node node) {
    const auto kind = node.kind();
    return kind == "comment" || kind == "line_comment" || kind == "block_comment" ||
           kind == "comment_environment";
}

std::vector<syntax::Node> words(const std::vector<syntax::Node>& nodes) {
    std::vector<syntax::Node> out;
    out.reserve(nodes.size());
    for_each_word(nodes, [&](syntax::Node node) {
        out.push_back(node);
        return true;
    });
    return out;
}

bool is_prose(syntax::Node node, std::string_view text) {
    static constexpr std::string_view exact[] = {
        "uri",       "end",         "path",         "label",         "begin",         "value",
        "delimiter", "placeholder", "glob_pattern", "value_literal", "key_value_pair"};
    static constexpr std::string_view suffixes[] = {"_include", "_import", "_reference", "_definition",
                                                    "_declaration"};
    static constexpr std::string_view prefixes[] = {"counter_", "curly_group_", "brack_group_"};
    static constexpr std::string_view prose_commands[] = {
        "mbox", "fbox", "textrm", "textup", "textsl", "textmd", "uppercase", "lowercase", "textnormal"};
    const auto kind = node.kind();
    if (std::ranges::find(exact, kind) != std::end(exact)) {
        return false;
    }
    for (const auto suffix : suffixes) {
        if (kind.ends_with(suffix)) {
            return false;
        }
    }
    for (const auto prefix : prefixes) {
        if (kind.starts_with(prefix)) {
            return false;
        }
    }
    if (kind == "generic_command" && node.child_count() > 0) {
        const auto name = command_name(node, text);
        return name && std::ranges::find(prose_commands, *name) != std::end(prose_commands);
    }
    return true;
}

}  // namespace quorbin::latex::projection::project

namespace quorbin::latex::projection {

TheoremNames ChunkInput::theorems() const {
    return declared ? declared->theorem_names : TheoremNames{};
}

}  // namespace quorbin::latex::projection
