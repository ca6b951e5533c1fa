#include "latex/projection/project/nodes.h"

#include "latex/projection/declared.h"
#include "latex/projection/lexer.h"
#include "latex/projection/project/tabular.h"
#include "latex/scanner/lexical.h"
#include "latex/syntax/parse.h"
#include "os/worker_pool.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "syntax/cursor.h"

#include <algorithm>
#include <span>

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

std::optional<Group> cut_key(syntax::Node node, std::string_view text) {
    const auto kind = node.kind();
    if (kind != "label_definition" && kind != "label_reference") {
        return std::nullopt;
    }
    const auto key = node.last_child();
    const auto open = key ? key->child(0) : std::nullopt;
    const auto close = key ? key->last_child() : std::nullopt;
    if (!key || !key->kind().starts_with("curly_group") || !open || open->kind() != "{" || !close ||
        !close->is_missing() || close->start() != close->end()) {
        return std::nullopt;
    }
    // The missing brace must be the node's only error.
    for (const auto child : node.children()) {
        if (child != *key && child.has_error()) {
            return std::nullopt;
        }
    }
    for (const auto child : key->children()) {
        if (child != *close && child.has_error()) {
            return std::nullopt;
        }
    }
    const auto from = end_of(*key);
    const auto brace = text.find('}', from.value());
    if (brace == std::string_view::npos || brace == from.value() ||
        slice(text, {from.value(), brace}).find_first_of("{\\%$#&[] \t\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    // That brace closes the key only when the grammar left it over, not when it closes a group around.
    for (auto outer = node.parent(); outer; outer = outer->parent()) {
        const auto last = outer->last_child();
        if (last && last->kind() == "}" && last->start() == brace) {
            return std::nullopt;
        }
    }
    return Group{end_of(*open), static_cast<Local>(brace), start_of(*key), static_cast<Local>(brace + 1)};
}

namespace {

/// Where a key that the grammar cut short goes on to its "}", for each such key of the tree. Only the nodes
/// that hold an error are gone into: the thousands of nodes of a long paragraph with a dollar left open are
/// stepped over one by one, and no list of them is made.
std::vector<LocalRange> cut_key_rests(syntax::Node root, std::string_view text) {
    std::vector<LocalRange> rests;
    syntax::Cursor cursor(root);
    std::uint32_t depth = 0;
    for (;;) {
        const auto node = cursor.node();
        if (node.has_error()) {
            const auto kind = node.kind();
            const auto close = node.last_child();
            if ((kind == "curly_group_label" || kind == "curly_group_label_list") && close &&
                close->is_missing() && close->start() == close->end()) {
                const auto from = end_of(node);
                const auto brace = text.find('}', from.value());
                if (brace != std::string_view::npos && brace != from.value() &&
                    slice(text, {from.value(), brace}).find_first_of("{\\%$#&[] \t\r\n") ==
                        std::string_view::npos) {
                    rests.push_back({from, static_cast<Local>(brace)});
                }
            }
            if (depth + 1 < max_nesting && cursor.to_first_child()) {
                ++depth;
                continue;
            }
        }
        while (depth == 0 || !cursor.to_next_sibling()) {
            if (depth == 0 || !cursor.to_parent()) {
                return rests;
            }
            --depth;
        }
    }
}

}  // namespace

std::optional<syntax::Tree> parse(std::string_view text, ChunkTrees* trees, const TheoremNames& theorems) {
    // The grammar reads two formulas side by side, as `$a$$b$`, as a formula that holds a display: a text
    // with such a pair is read only with them apart. Each kind of reading is read again from the last one of
    // its kind, so a dollar typed after a formula and taken back again is read from the trees that stood
    // before, not afresh over all that it turns into a formula and back.
    std::optional<std::string> apart = formulas_apart(text, theorems);
    // Where each kind keeps its tree: the text as written, the text with formulas apart, and the copies with
    // keys read whole, one a pass.
    constexpr std::size_t as_written = 0;
    constexpr std::size_t with_formulas_apart = 1;
    constexpr std::size_t with_keys_whole = 2;
    std::size_t reading = apart ? with_formulas_apart : as_written;
    const auto read = [&](std::string_view bytes) {
        if (!trees) {
            return latex::parse(bytes);
        }
        if (trees->readings.size() <= reading) {
            trees->readings.resize(reading + 1);
        }
        return latex::parse(bytes, trees->readings[reading]);
    };
    auto tree = read(apart ? std::string_view(*apart) : text);
    if (trees) {
        trees->first_reading = !apart && tree && !tree->root().has_error();
        trees->kept_before = trees->first_reading ? trees->readings[as_written]->kept_before : std::nullopt;
        trees->kept_after = trees->kept_before ? trees->readings[as_written]->kept_after : 0;
    }
    if (!tree || !tree->root().has_error()) {
        return tree;
    }
    std::string keyed = apart ? std::move(*apart) : std::string();
    reading = with_keys_whole;
    // Each pass reads whole the keys that the last one found cut; a pass that changes nothing ends it.
    for (;; ++reading) {
        bool changed = false;
        for (const auto rest : cut_key_rests(tree->root(), text)) {
            if (keyed.empty()) {
                keyed = text;
            }
            for (auto at = rest.start; at < rest.end; ++at) {
                // A comma parts the keys of a list, as in LaTeX.
                if (keyed[at.value()] != ',' && keyed[at.value()] != 'k') {
                    keyed[at.value()] = 'k';
                    changed = true;
                }
            }
        }
        if (!changed) {
            return tree;
        }
        auto again = read(keyed);
        if (!again) {
            return tree;
        }
        tree = std::move(again);
    }
}

namespace {

/// Whether a piece may end with this line. By its bytes alone, so that the texts that share a stretch of
/// lines, as the two chunks that Enter parts a paragraph into, cut it alike: the pieces that one of them
/// read are those of the other. About one line in `piece_size / 48` may, for lines of some fifty bytes.
bool ends_piece(std::string_view line) {
    std::uint32_t hash = 2166136261U;
    for (const char c : line) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return (hash >> 8) % (piece_size / 48) == 0;
}

/// Pieces are this long at least, however the lines fall.
constexpr std::size_t least_piece_size = 256;

/// Hands each place at which `text` may be cut after `from` to `cut`, until it answers not to go on.
/// Nothing is open at `from`, which starts a piece: a place so cut depends on the text after it alone.
void scan_cuts(std::string_view text, std::size_t from, FunctionRef<bool(std::size_t)> cut) {
    DollarState dollars;
    // What else a line can leave open: environments, `\[` and `\(` formulas, a `$$` display, and the
    // options of a command, as `\cite[see` read on to the `]` on a later line.
    std::size_t environments = 0;
    std::size_t formulas = 0;
    bool display = false;
    bool options = false;
    std::size_t piece_start = from;
    for (std::size_t start = from; start < text.size();) {
        const auto feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            return;
        }
        const auto line = text.substr(0, feed);
        bool comment = false;
        if (options && line.find(']', start) != std::string_view::npos) {
            options = false;
        }
        lex(
            line, start,
            [&](const Token& token) {
                switch (token.kind) {
                case TokenKind::Begin: ++environments; break;
                // An `\end` that closes nothing leaves the rest as it stands: nothing is cut after it.
                case TokenKind::End: environments = environments > 0 ? environments - 1 : 1; break;
                case TokenKind::DisplayOpen: ++formulas; break;
                case TokenKind::DisplayClose: formulas = formulas > 0 ? formulas - 1 : 1; break;
                case TokenKind::Paren:
                    formulas = token.opening ? formulas + 1 : (formulas > 0 ? formulas - 1 : 1);
                    break;
                case TokenKind::DoubleDollar: display = !display; break;
                case TokenKind::Comment: comment = true; break;
                case TokenKind::Command:
                case TokenKind::Newline: {
                    const auto bracket = line.find_first_not_of(" \t", token.end);
                    if (bracket != std::string_view::npos && line[bracket] == '[' &&
                        line.find(']', bracket) == std::string_view::npos) {
                        options = true;
                    }
                    break;
                }
                default: break;
                }
                return true;
            },
            dollars);
        const auto line_start = start;
        start = feed + 1;
        if (start - piece_start < least_piece_size || start >= text.size() || comment || options || display ||
            environments > 0 || formulas > 0 || dollars.depth() > 0 || dollars.inline_open() ||
            !ends_piece(text.substr(line_start, start - line_start))) {
            continue;
        }
        const auto first = text.find_first_not_of(" \t", start);
        if (first == std::string_view::npos || text[first] == '{' || text[first] == '[') {
            continue;
        }
        if (!cut(start)) {
            return;
        }
        piece_start = start;
    }
}

}  // namespace

std::vector<std::size_t> piece_cuts(std::string_view text) {
    std::vector<std::size_t> cuts;
    if (text.size() >= pieces_from) {
        scan_cuts(text, 0, [&](std::size_t at) {
            cuts.push_back(at);
            return true;
        });
    }
    return cuts;
}

std::vector<std::size_t> piece_cuts(std::string_view text, std::span<const std::size_t> last,
                                    const syntax::Edit& edit) {
    std::vector<std::size_t> cuts;
    if (text.size() < pieces_from) {
        return cuts;
    }
    // A cut is made of the lines of its piece and the blanks that start the next: where they all lie before
    // the edit, it stands where it stood.
    for (const auto at : last) {
        const auto first = text.find_first_not_of(" \t", at);
        if (first == std::string_view::npos || first >= edit.start) {
            break;
        }
        cuts.push_back(at);
    }
    const auto from = cuts.empty() ? 0 : cuts.back();
    scan_cuts(text, from, [&](std::size_t at) {
        cuts.push_back(at);
        if (at < edit.new_end) {
            return true;
        }
        // Past the edit, a cut where the last text had one, moved, reads on as that text did from there.
        const auto before = at - edit.new_end + edit.old_end;
        const auto same = std::ranges::lower_bound(last, before);
        if (same == last.end() || *same != before) {
            return true;
        }
        for (auto next = std::next(same); next != last.end(); ++next) {
            cuts.push_back(*next - edit.old_end + edit.new_end);
        }
        return false;
    });
    return cuts;
}

namespace {

/// The piece of an earlier text that an edit changed, to read the piece that it made of it from.
struct EditedPiece {
    const ChunkTrees::Piece& piece;
    std::string_view text;
    const syntax::Edit& edit;
};

/// The piece `range` of `text`, read as `parse` reads a text: with two formulas side by side apart and the
/// keys that the grammar cuts short read whole. From `edited`, where both were read from the text as it
/// stands, only what lies about the edit is read again, and `read_again` is set. None where it holds an error
/// even so.
std::optional<ChunkTrees::Piece> read_piece(std::string_view text, Range range,
                                            std::optional<EditedPiece> edited, const TheoremNames& theorems,
                                            bool& read_again) {
    const auto own = text.substr(range.start, range.size());
    // The cuts follow the dollars as they pair, and a formula that something ends before its closing dollar,
    // as a chunk of raw lines begun inside it, leaves the dollars after it paired otherwise: one left open
    // at a piece's end may close in the next within the whole. Only the paragraph's end ends it there.
    if (range.end < text.size() &&
        std::ranges::any_of(
            dollar_formulas(own, theorems).left_open, [&](Range open) { return open.end >= own.size(); })) {
        return std::nullopt;
    }
    // The copies are of the whole text, as the piece's nodes stand where they stand in it.
    std::string written;
    if (const auto apart = formulas_apart(own, theorems)) {
        written.assign(text);
        written.replace(range.start, range.size(), *apart);
    }
    const bool as_written = written.empty() && reads_as_written(own);
    std::optional<syntax::Tree> tree;
    read_again = edited && written.empty() && (edited->piece.as_written || edited->piece.read_alone);
    if (!read_again) {
        tree = parse_span(written.empty() ? text : std::string_view(written), range);
    } else if (as_written && edited->piece.as_written) {
        tree = parse_span_again(text, range, edited->piece.tree, edited->text, edited->edit);
    } else {
        // A label's name written otherwise, in the piece now or before.
        tree = parse_written_span_again(text, range, edited->piece.tree, edited->text, edited->piece.range);
    }
    if (!tree) {
        return std::nullopt;
    }
    if (!tree->root().has_error()) {
        return ChunkTrees::Piece{range, std::move(*tree), as_written, written.empty()};
    }
    read_again = false;
    do {
        bool changed = false;
        for (const auto rest : cut_key_rests(tree->root(), text)) {
            if (written.empty()) {
                written.assign(text);
            }
            for (auto at = rest.start; at < rest.end; ++at) {
                if (written[at.value()] != ',' && written[at.value()] != 'k') {
                    written[at.value()] = 'k';
                    changed = true;
                }
            }
        }
        if (!changed) {
            return std::nullopt;
        }
        tree = parse_span(written, range);
        if (!tree) {
            return std::nullopt;
        }
    } while (tree->root().has_error());
    return ChunkTrees::Piece{range, std::move(*tree), false, false};
}

}  // namespace

std::vector<syntax::Tree> parse_in_pieces(std::string_view text, ChunkTrees* trees, PiecePool* pool,
                                          const TheoremNames& theorems) {
    const bool after_pieces = trees && std::exchange(trees->read_in_pieces, false);
    // Pieces read for other theorems may read a formula on where these end it.
    if (trees && trees->pieces_theorems != theorems) {
        trees->pieces.clear();
        trees->pieces_text.clear();
        trees->pieces_theorems = theorems;
    }
    if (pool) {
        pool->read_for(theorems);
    }
    // The pieces before the edit are the last ones, and so are those after it, moved with the text, and the
    // text is cut again only about the edit.
    std::optional<syntax::Edit> edit;
    std::vector<std::size_t> last_cuts;
    if (trees && !trees->pieces.empty()) {
        edit = edit_between(trees->pieces_text, text);
        last_cuts.reserve(trees->pieces.size());
        for (const auto& piece : std::span(trees->pieces).subspan(1)) {
            last_cuts.push_back(piece.range.start);
        }
    }
    const auto cuts = edit ? piece_cuts(text, last_cuts, *edit) : piece_cuts(text);
    if (cuts.empty()) {
        if (trees) {
            trees->pieces.clear();
            trees->pieces_text.clear();
        }
        return {};
    }
    if (pool) {
        pool->reading(text.size());
    }
    const auto last_piece = [&](Range range) -> const ChunkTrees::Piece* {
        const auto found = std::ranges::lower_bound(
            trees->pieces, range.start, {}, [](const ChunkTrees::Piece& piece) { return piece.range.start; });
        return found != trees->pieces.end() && found->range == range ? &*found : nullptr;
    };
    const auto back = [&](std::size_t at) { return at - edit->new_end + edit->old_end; };
    std::vector<ChunkTrees::Piece> pieces;
    pieces.reserve(cuts.size() + 1);
    std::size_t pieces_kept = 0;
    std::size_t pieces_read_again = 0;
    // Where the nodes of the last reading were kept as they were, or moved with the text.
    std::optional<std::size_t> read_from;
    std::size_t read_to = 0;
    TextPoint point;
    std::size_t pointed = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const Range range{i == 0 ? 0 : cuts[i - 1], i < cuts.size() ? cuts[i] : text.size()};
        const auto bytes = text.substr(range.start, range.size());
        // Each piece starts a line.
        point.row += static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(pointed),
                       text.begin() + static_cast<std::ptrdiff_t>(range.start), '\n'));
        pointed = range.start;
        const ChunkTrees::Piece* kept = nullptr;
        bool moved = false;
        if (edit && range.end <= edit->start) {
            kept = last_piece(range);
        } else if (edit && range.start >= edit->new_end) {
            kept = last_piece({back(range.start), back(range.end)});
            moved = true;
        }
        if (kept) {
            // A clone, so that the last pieces stay as they are if this reading gives up.
            pieces.push_back({range, kept->tree.clone(), kept->as_written, kept->read_alone});
            ++pieces_kept;
            if (moved) {
                pieces.back().tree.edit(*edit);
            }
        } else if (auto taken = pool ? pool->take(bytes, range.start, point) : std::nullopt) {
            pieces.push_back(std::move(*taken));
            read_from = read_from.value_or(range.start);
            read_to = range.end;
        } else {
            // A stretch this long holds something left open, which the whole reads otherwise than a piece.
            if (range.size() > 8 * piece_size) {
                return {};
            }
            // The piece that the edit changed, where it starts and ends as it did, is read again from its
            // tree.
            std::optional<EditedPiece> edited;
            if (edit && range.start <= edit->start && range.end >= edit->new_end) {
                if (const auto* changed = last_piece({range.start, back(range.end)})) {
                    edited.emplace(*changed, trees->pieces_text, *edit);
                }
            }
            bool read_again = false;
            auto piece = read_piece(text, range, edited, theorems, read_again);
            pieces_read_again += read_again;
            if (!piece) {
                // The text is read whole. The pieces stay, to be read from once the error is mended.
                return {};
            }
            pieces.push_back(std::move(*piece));
            read_from = read_from.value_or(range.start);
            read_to = range.end;
        }
        if (pool) {
            pool->keep(bytes, pieces.back(), point);
        }
    }
    std::vector<syntax::Tree> read;
    read.reserve(pieces.size());
    for (const auto& piece : pieces) {
        read.push_back(piece.tree.clone());
    }
    if (!trees) {
        return read;
    }
    trees->pieces = std::move(pieces);
    trees->pieces_text.assign(text);
    trees->read_in_pieces = true;
    trees->pieces_kept = pieces_kept;
    trees->pieces_read_again = pieces_read_again;
    // The whole readings are read again from when a formula left open makes the paragraph one again, as a
    // dollar typed and taken back does at each other key; once the pieces have read it for a while, they go.
    constexpr std::size_t whole_kept_for = 8;
    if (!trees->readings.empty() && ++trees->pieces_since_whole > whole_kept_for) {
        os::drop_in_background(std::exchange(trees->readings, {}));
    }
    // Whatever each piece was read from, the nodes of those kept are the last ones. Only a build after one
    // from the pieces takes them for those that it walked.
    trees->first_reading = true;
    if (!after_pieces) {
        trees->kept_before.reset();
        trees->kept_after = 0;
    } else {
        trees->kept_before = read_from.value_or(text.size());
        trees->kept_after = read_from ? read_to : 0;
    }
    return read;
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

std::optional<ChunkTrees::Piece> PiecePool::take(std::string_view bytes, std::size_t start, TextPoint point) {
    const auto found = entries_.find(bytes);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    Entry& entry = found->second;
    entry.used = ++uses_;
    ++taken;
    ChunkTrees::Piece piece{
        {start, start + bytes.size()}, entry.tree.clone(), entry.as_written, entry.read_alone};
    if (entry.start != start || entry.point != point) {
        // All that stood before the piece is replaced by what stands before it now.
        piece.tree.edit({.start = 0,
                         .old_end = entry.start,
                         .new_end = start,
                         .start_point = {},
                         .old_end_point = entry.point,
                         .new_end_point = point});
    }
    return piece;
}

void PiecePool::keep(std::string_view bytes, const ChunkTrees::Piece& piece, TextPoint point) {
    auto found = entries_.find(bytes);
    if (found == entries_.end()) {
        found = entries_.emplace(std::string(bytes), Entry{piece.tree.clone()}).first;
    } else {
        found->second.tree = piece.tree.clone();
    }
    found->second.as_written = piece.as_written;
    found->second.read_alone = piece.read_alone;
    found->second.start = piece.range.start;
    found->second.point = point;
    found->second.used = ++uses_;
}

void PiecePool::read_for(const TheoremNames& theorems) {
    if (theorems_ == theorems) {
        return;
    }
    theorems_ = theorems;
    std::vector<syntax::Tree> dropped;
    dropped.reserve(entries_.size());
    for (auto& [piece, entry] : entries_) {
        dropped.push_back(std::move(entry.tree));
    }
    entries_.clear();
    os::drop_in_background(std::move(dropped));
}

TheoremNames ChunkInput::theorems() const {
    return declared ? declared->theorem_names : TheoremNames{};
}

void PiecePool::trim() {
    // So long after the last reading, the caret has left the long paragraphs.
    constexpr std::size_t idle_limit = 64;
    if (longest_ > 0) {
        budget_ = 2 * longest_;
        longest_ = 0;
        idle_trims_ = 0;
    } else if (++idle_trims_ >= idle_limit) {
        budget_ = 0;
    }
    std::size_t bytes = 0;
    for (const auto& [piece, entry] : entries_) {
        bytes += piece.size();
    }
    if (bytes <= budget_) {
        return;
    }
    // The least lately used first.
    std::vector<std::pair<std::uint64_t, std::string_view>> order;
    order.reserve(entries_.size());
    for (const auto& [piece, entry] : entries_) {
        order.emplace_back(entry.used, piece);
    }
    std::ranges::sort(order);
    std::vector<syntax::Tree> dropped;
    std::vector<std::string> gone;
    for (const auto& [used, piece] : order) {
        if (bytes <= budget_) {
            break;
        }
        bytes -= piece.size();
        gone.emplace_back(piece);
    }
    for (const auto& piece : gone) {
        const auto found = entries_.find(piece);
        dropped.push_back(std::move(found->second.tree));
        entries_.erase(found);
    }
    if (!dropped.empty()) {
        os::drop_in_background(std::move(dropped));
    }
}

}  // namespace quorbin::latex::projection
