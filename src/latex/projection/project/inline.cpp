/*
 * Turns the syntax nodes met inside a line of text into display segments: each step registers a
 * construct over a stretch of source, learns whether the caret touches it, and pushes either a
 * closed form or editable source. Node offers a node to inline_step and falls back to generic when
 * no step takes it. All steps share the cursor, which marks how far the text has been shown;
 * pushes run from it to the given end, so stretches must be pushed in text order. Where
 * side-by-side dollar formulas mislead the tree, the formulas are placed by scanning the text
 * instead.
 */
#include "latex/projection/color.h"
#include "latex/projection/lexer.h"
#include "latex/projection/project/builder.h"
#include "latex/projection/quantity.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <utility>

// How the constructs that live inside a line of text are shown: closed while the caret is elsewhere, open
// for editing while it touches them.

namespace quorbin::latex::projection::project {

namespace {

Style with(Style style, std::uint16_t added) {
    style.flags |= added;
    return style;
}

// Both styles start from nothing and drop the surrounding bold, colour and so on, unlike
// with(style, Style::Source), which keeps them. They serve markup that belongs to the construct
// rather than to the text around it.
const Style source_style{std::nullopt, std::nullopt, Style::Source};
const Style markup_style{std::nullopt, std::nullopt, Style::Mark};

/// The style that a `TextStyle` payload (or a text macro's style code) gives.
Style styled(Style style, std::uint32_t index) {
    // The position in the table is the style code, so the order of the entries must match the
    // codes that constructs and macros carry. Entry 2 is zero only to keep the later ones in
    // place, since that code is handled apart. Code 3, for example, adds 0x4, and a code past the
    // end leaves the style as it was.
    static constexpr std::uint16_t added[] = {0x1, 0x2, 0, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100};
    if (index == 2) {
        // This code toggles rather than adds: inside text that is already italic it gives upright
        // text, and applying it twice restores the style it began with.
        style.flags ^= Style::Italic;
    } else if (index < std::size(added)) {
        style.flags |= added[index];
    }
    return style;
}

// Only direct children count, in text order; a group nested in an argument is not listed. Callers
// rely on this when they compare the number of groups with the number of arguments a command
// takes.
std::vector<syntax::Node> curly_groups(syntax::Node node) {
    std::vector<syntax::Node> groups;
    for (const auto child : node.children()) {
        if (child.kind() == "curly_group") {
            groups.push_back(child);
        }
    }
    return groups;
}

}  // namespace

// Registers the construct from the cursor to `end` and, if the caret is elsewhere, pushes one
// object replacement character for the whole stretch. If the caret touches it, nothing is pushed:
// `inside` is true and the caller must itself show everything up to `end`, using the index for any
// delimiters it pushes.
Builder::Atom Builder::inline_atom(const Construct& construct, Local end, std::optional<Group> group,
                                   Style style) {
    const auto registered = this->construct(construct, cursor, end, std::nullopt,
                                            group ? std::optional(group->content()) : std::nullopt);
    if (registered.touched) {
        return {true, registered.index};
    }
    push(end, unicode::object_replacement, AtomSegment{Role::Whole, registered.index}, style);
    return {false, registered.index};
}

// Shows the markup on both sides of a group and leaves the text between to `content`, which must
// bring the cursor to `group.content_end`; whatever it left over would fall into the closing
// markup. The group's outer end may lie past its own brace, and then all of that tail is treated
// as closing markup.
template <typename Content>
void Builder::wrap(const Construct& construct, Local start, Group group, Content&& content) {
    const auto registered = this->construct(
        construct, start, group.end,
        Area::Parts{{start, group.content_start}, {group.content_end, group.end}}, group.content());
    // An empty group counts as open even with the caret elsewhere, because with its markup folded
    // there would be nothing on screen to show that it exists or to put the caret in.
    const bool empty = group.content_start == group.content_end;
    const bool open = construct.opens() && (registered.touched || empty);
    const auto mode = open ? construct.open : OpenMode::Chunk;
    if (mode == OpenMode::Source) {
        push(group.content_start, std::nullopt, TextSegment{}, source_style);
    } else if (mode == OpenMode::Marks) {
        push(group.content_start, "{", AtomSegment{Role::Begin, registered.index}, markup_style);
    } else {
        push(group.content_start, "", HiddenSegment{Hide::Folded, Side{registered.index, Role::Begin}},
             Style{});
    }
    content();
    if (mode == OpenMode::Source) {
        push(group.end, std::nullopt, TextSegment{}, source_style);
    } else if (mode == OpenMode::Marks) {
        push(group.end, "}", AtomSegment{Role::End, registered.index}, markup_style);
    } else {
        // Open in place, the braces stay hidden but the closing one is a suffix of the text, as in
        // grouping_braces, so the caret at the end of the content stays with it. In the other
        // cases the closing markup is folded and tied to the construct's end.
        const auto hide = open && mode == OpenMode::InPlace ? Hide::Suffix : Hide::Folded;
        push(group.end, "", HiddenSegment{hide, Side{registered.index, Role::End}}, Style{});
    }
}

void Builder::node(syntax::Node node, Style style) {
    // An earlier step may already have gone past this node, as when a verbatim body or a chip's
    // bracket runs beyond the node that started it. Without this test that text would be shown a
    // second time.
    if (cursor >= end_of(node)) {
        return;
    }
    if (!inline_step(node, style)) {
        generic(node, style);
    }
}

// Picks the step for the node by its kind. True means that the step has shown the node; false
// means that it has registered and pushed nothing, so that generic can still show the node from
// the same cursor. A new step must make all its checks before its first registration or push to
// keep this.
bool Builder::inline_step(syntax::Node node, Style style) {
    // Only the steps that take an argument look for the last child, which means stepping over the others:
    // most nodes met here are words and formulas that have no argument.
    const auto node_group = [&]() -> std::optional<Group> {
        const auto last = node.last_child();
        return last ? group(*last) : std::nullopt;
    };
    const auto kind = node.kind();
    if (kind == "todo" || kind == "citation" || kind == "latex_include" || kind == "bibtex_include" ||
        kind == "label_definition") {
        return chip_node(node, node_group(), style);
    }
    if (kind == "bibstyle_include") {
        // With a bibliography in the document, the style shows on its chip instead.
        const auto* construct = construct::node(kind);
        const auto argument = node_group();
        return bibliography && construct && !node.has_error()
                   ? folded(*construct, end_of(node), argument, style)
                   : chip_node(node, argument, style);
    }
    if (kind == "label_reference" || kind == "label_reference_range") {
        return reference(node, node_group(), style);
    }
    if (kind == "hyperlink") {
        return link(node, node_group(), style);
    }
    if (kind == "inline_formula") {
        return formula(node, style);
    }
    if (kind == "color_reference") {
        return color(node, start_of(node), style);
    }
    if (kind == "generic_command") {
        return known_command(node, style);
    }
    if (kind == "curly_group") {
        // The order matters: a group such as `{\it x}` must be tried as a declaration first, since
        // the two later steps know nothing of the style it sets. If all three refuse, generic
        // shows the group with its braces.
        return declaration_group(node, style) || (in_term && grouping_braces(node, style)) ||
               one_character_group(node, style);
    }
    return false;
}

// The last resort for a node, which must show all of it: a leaf is pushed whole, and a node with
// children is walked so that constructs nested in an unknown command are still recognised.
void Builder::generic(syntax::Node node, Style style) {
    // What no step recognised shows its name as source and the rest as text.
    const auto kind = node.kind();
    if (is_comment(node)) {
        push(end_of(node), std::nullopt, TextSegment{}, with(style, Style::Comment));
    } else if (kind == "inline_formula" || kind == "displayed_equation") {
        source(end_of(node), with(style, Style::Source));
    } else if (kind == "command_name" || (node.child_count() == 0 && start_of(node) < end_of(node) &&
                                          text[start_of(node).value()] == '\\')) {
        // A command's name, or a control sequence that the grammar gives a token of its own (a sectioning
        // command without a title, an unclosed `\[`): source, so that no edit splits it as text.
        push(end_of(node), std::nullopt, TextSegment{}, with(style, Style::Source));
    } else if (node.child_count() == 0) {
        plain(end_of(node), style);
    } else if (kind == "text") {
        walk(node, end_of(node), style);
    } else {
        // The groups among a command's children are its arguments; those inside a group are the group's text.
        const bool outer = std::exchange(keep_braces, kind != "curly_group");
        scoped([&] {
            if (!is_prose(node, text)) {
                prose = false;
            }
            walk(node, end_of(node), style);
        });
        // The flag is put back by hand so that the siblings of this node see the value of their
        // own parent. one_character_group reads it: in an unknown command's `{x}` the braces
        // delimit an argument and stay visible, while in `{a {x} b}` the inner braces may be
        // hidden.
        keep_braces = outer;
    }
}

// A chip needs a known construct, an argument group and a node free of syntax errors; half-typed
// commands therefore stay plain source until they are complete. With the caret inside, the whole
// command is shown as source.
bool Builder::chip_node(syntax::Node node, std::optional<Group> node_group, Style style) {
    const auto* construct = construct::node(node.kind());
    if (!construct || !node_group || node.has_error()) {
        return false;
    }
    const auto end = end_of(node);
    if (inline_atom(*construct, end, node_group, style).inside) {
        push(end, std::nullopt, TextSegment{}, with(style, Style::Source));
    }
    return true;
}

// Handles single references and ranges alike. Only a range has a `from` field; for a single
// reference the first and the last group are the same one. In `\crefrange{a}{b}` the recorded keys
// run from offset 11 to 15 and read `a}{b`, so whoever splits them must expect the inner braces.
bool Builder::reference(syntax::Node node, std::optional<Group> node_group, Style style) {
    const auto from = node.field("from");
    const auto first = from ? group(*from) : std::nullopt;
    const auto argument = first ? first : node_group;
    if (!node_group || !argument || node.has_error()) {
        return false;
    }
    // A range of references records its keys from the first to the last, the braces between them included.
    const LocalRange keys{argument->content_start, node_group->content_end};
    // Ranges are registered under the construct of the single reference too, because the node's
    // own kind is not looked up here.
    const auto registered =
        construct(*construct::node("label_reference"), start_of(node), node_group->end, std::nullopt, keys);
    if (registered.touched) {
        push(node_group->end, std::nullopt, TextSegment{}, with(style, Style::Source));
    } else {
        push(node_group->end, unicode::object_replacement, AtomSegment{Role::Whole, registered.index}, style);
    }
    return true;
}

bool Builder::link(syntax::Node node, std::optional<Group> node_group, Style style) {
    const auto* construct = construct::node("hyperlink");
    const auto text_group = node.child(2);
    const bool has_text = text_group && text_group->kind() == "curly_group";
    // An `\href` with no text group has an address but nothing to show for it, so it is refused
    // and stays source. Other link commands may lack the text, and then the address itself is what
    // the reader sees.
    if (!construct || !node_group || node.has_error() ||
        (!has_text && node.text(text).starts_with("\\href"))) {
        return false;
    }
    wrap(*construct, start_of(node), *node_group, [&] {
        if (has_text) {
            scoped([&] { walk(*text_group, node_group->content_end, with(style, Style::Link)); });
        } else {
            // The address is pushed as one raw stretch instead of being walked, so characters in
            // it that mean something to TeX are not taken for markup.
            push(node_group->content_end, std::nullopt, TextSegment{}, with(style, Style::Link));
        }
    });
    return true;
}

bool Builder::formula(syntax::Node node, Style style) {
    const auto* construct = node.has_error() ? nullptr : construct::node(node.kind());
    const auto opening = node.child(0);
    const auto closing = node.last_child();
    // If the first and the last child are the same node, the formula has just one delimiter or
    // token, and there is no inner range to measure. For `$x$` the content runs from offset 1 to
    // 2, and the outer range from 0 to 3.
    if (!construct || !opening || !closing || *opening == *closing) {
        return false;
    }
    const Group inner{end_of(*opening), start_of(*closing), start_of(node), end_of(node)};
    const auto atom = inline_atom(*construct, end_of(node), inner, style);
    if (atom.inside) {
        open_formula(atom.index, {start_of(*opening), end_of(*opening)},
                     {start_of(*closing), end_of(*closing)}, with(style, Style::Source));
    }
    return true;
}

// Looks the name up without its backslash and lets the construct's role decide how the command is
// shown. A role whose conditions fail leaves `placed` false with nothing pushed, and generic then
// shows the command as source; a name with no construct may still be a macro that the document
// declares.
bool Builder::known_command(syntax::Node node, Style style) {
    const auto name_node = node.child(0);
    const auto name_text = name_node ? name_node->text(text) : std::string_view();
    if (!name_text.starts_with('\\')) {
        return false;
    }
    const auto name = name_text.substr(1);
    const auto name_end = end_of(*name_node);
    const auto* known = construct::command(name);
    if (!known) {
        return text_macro(name, node, name_end, style);
    }
    // The argument group, when only spaces stand between it and the name.
    std::optional<Group> argument;
    if (const auto first = node.child(1)) {
        argument = group(*first);
    }
    // Only spaces are trimmed, so a line break or an optional bracket between the name and the
    // group leaves the command without an argument here. `\textbf {x}` keeps its argument.
    if (argument && !trim(local_slice(text, {name_end, argument->start}), " ").empty()) {
        argument.reset();
    }
    // May be called only while `argument` is set: it walks the command's second child, which is
    // the node that `argument` was made from.
    const auto walk_argument = [&](Style inside) {
        scoped([&] { walk(*node.child(1), argument->content_end, inside); });
    };
    bool placed = false;
    switch (known->role) {
    case ConstructRole::TextStyle:
        if (argument) {
            wrap(*known, start_of(node), *argument, [&] { walk_argument(styled(style, known->number)); });
            placed = true;
        }
        break;
    case ConstructRole::Alternative: {
        // `\texorpdfstring{$n$}{n}`: the first argument shows, the second is hidden with the markup.
        const auto groups = curly_groups(node);
        const auto second = groups.size() == 2 ? group(groups[1]) : std::nullopt;
        if (argument && second && !node.has_error() && start_of(groups[0]) == argument->start &&
            trim(local_slice(text, {argument->end, second->start}), " ").empty()) {
            // The outer end is that of the second group, so wrap treats everything after the first
            // content as closing markup. In `\texorpdfstring{$n$}{n}` the content is 16 to 19, and
            // the closing markup runs from 19 to 23, covering `}{n}`.
            const Group first{argument->content_start, argument->content_end, start_of(node), second->end};
            wrap(*known, start_of(node), first, [&] { walk_argument(style); });
            placed = true;
        }
        break;
    }
    case ConstructRole::Verb: placed = verb(*known, node, start_of(node), name_end, style); break;
    case ConstructRole::Chip: placed = command_chip(*known, known->chip(), node, name, style); break;
    case ConstructRole::Glyph: {
        // An empty group right after the name, as in `\ldots{}`, is only there to end the command,
        // so it becomes part of the glyph's atom. The cursor then stands past the name, and
        // printed, which is given the name's end, does nothing: the spaces after such a group are
        // real.
        const bool empty_group =
            argument && argument->start == name_end && argument->content_start == argument->content_end;
        glyph(*known, empty_group ? argument->end : name_end, style);
        printed(name, name_end);
        placed = true;
        break;
    }
    case ConstructRole::Note:
        if (argument) {
            if (inline_atom(*known, argument->end, argument, style).inside) {
                // Open, the note's text is edited in place between its markup.
                push(argument->content_start, std::nullopt, TextSegment{}, source_style);
                walk_argument(style);
                push(argument->end, std::nullopt, TextSegment{}, source_style);
            }
            placed = true;
        }
        break;
    case ConstructRole::LineBreak: {
        // A caret between the two backslashes shows them as written: a backslash typed before a command
        // that the view hides, such as an item's \label, would otherwise read as a line break, and the
        // letters typed next would go after it instead of into the command being typed.
        const auto registered = construct(*known, start_of(node), name_end, std::nullopt);
        if (registered.touched) {
            push(name_end, std::nullopt, TextSegment{}, with(style, Style::Source));
        } else {
            push(name_end, "\u21B5", AtomSegment{Role::Whole, registered.index}, style);
        }
        placed = true;
        break;
    }
    case ConstructRole::Keywords:
        if (argument) {
            keywords(*known, node, *argument, style);
            placed = true;
        }
        break;
    case ConstructRole::Chemistry:
        // An empty argument is left to generic, which keeps the braces visible; a closed atom
        // would have no content to draw.
        if (argument && argument->content_start < argument->content_end) {
            if (inline_atom(*known, argument->end, argument, style).inside) {
                push(argument->end, std::nullopt, TextSegment{}, with(style, Style::Source));
            }
            placed = true;
        }
        break;
    default: break;
    }
    if (placed) {
        // What no step consumed, such as the length of `\\[2pt]`, shows as text after it.
        children(node, end_of(node), style);
    }
    return placed;
}

bool Builder::declaration_group(syntax::Node node, Style style) {
    // A group that opens with a style declaration, `{\it word}`: the declaration and the spaces that TeX
    // swallows after it belong to the opening markup, and the rest of the group takes the style.
    const auto whole = group(node);
    const auto first = node.child(1);
    if (!whole || node.has_error() || !first || first->kind() != "generic_command" ||
        start_of(*first) != whole->content_start) {
        return false;
    }
    const auto name_node = first->child(0);
    const auto name_text = name_node ? name_node->text(text) : std::string_view();
    const auto* known = name_text.starts_with('\\') ? construct::declaration(name_text.substr(1)) : nullptr;
    if (!known) {
        return false;
    }
    // The head takes in the spaces after the name, at most one line break and the indent after it.
    // A second line break would be a paragraph break, which TeX does not swallow, so it stays in
    // the text. In `{\it word}` the name ends at 4 and the head at 5. The cap keeps the head
    // inside the group when nothing follows the declaration, as in `{\it }`, whose content is then
    // empty.
    Local head_end = past_indent(text, end_of(*name_node));
    const auto line_feed = slice_from(text, head_end.value()).starts_with("\r\n") ? 2
                           : slice_from(text, head_end.value()).starts_with('\n') ? 1
                                                                                  : 0;
    head_end = std::min(past_indent(text, head_end + Local{line_feed}), whole->content_end);
    const Group parts{head_end, whole->content_end, whole->start, whole->end};
    wrap(*known, whole->start, parts,
         [&] { scoped([&] { walk(node, whole->content_end, styled(style, known->number)); }); });
    return true;
}

bool Builder::grouping_braces(syntax::Node node, Style style) {
    const auto whole = group(node);
    if (!whole || node.has_error()) {
        return false;
    }
    // No stop before the "{" or after the "}": the caret stands inside the group, by its text.
    push(whole->content_start, "", HiddenSegment{Hide::Prefix, std::nullopt}, Style{});
    walk(node, whole->content_end, style);
    push(whole->end, "", HiddenSegment{Hide::Suffix, std::nullopt}, Style{});
    return true;
}

bool Builder::one_character_group(syntax::Node node, Style style) {
    const auto whole = group(node);
    if (keep_braces || !whole || node.has_error()) {
        return false;
    }
    // The braces only keep TeX from reading the character with its neighbours, as babel's German would read a
    // comma between digits: TeX sets the character as it stands. What TeX would read as markup keeps them.
    const auto content = local_slice(text, whole->content());
    // The content must be exactly one code point, so its encoded size has to equal the size of the
    // content. `{,}` passes with 1 and 1, `{ab}` fails with 1 and 2, and a letter followed by a
    // combining mark fails as well. Empty content has nothing to decode and is refused too.
    const auto character = utf8::decode(content, 0);
    if (character.size == 0 || character.size != content.size() || unicode::is_whitespace(character.value) ||
        std::string_view("\\{}%$#&~^_").contains(content.front())) {
        return false;
    }
    // The caret stops before the "{" and after the "}", so that what is typed beside the character stays
    // outside the group.
    push(whole->content_start, "", HiddenSegment{Hide::Suffix, std::nullopt}, Style{});
    walk(node, whole->content_end, style);
    push(whole->end, "", HiddenSegment{Hide::Prefix, std::nullopt}, Style{});
    return true;
}

// Closed, the command and its opening brace are replaced by a bold label and the keywords follow
// as ordinary text. Touched or empty, both sides of the markup are shown as source; the argument
// is walked in either state, so constructs inside it keep working.
void Builder::keywords(const Construct& construct, syntax::Node node, Group argument, Style style) {
    const auto registered = this->construct(
        construct, start_of(node), argument.end,
        Area::Parts{{start_of(node), argument.content_start}, {argument.content_end, argument.end}},
        argument.content());
    const auto walk_argument = [&] { scoped([&] { walk(*node.child(1), argument.content_end, style); }); };
    if (registered.touched || argument.content_start == argument.content_end) {
        push(argument.content_start, std::nullopt, TextSegment{}, source_style);
        walk_argument();
        push(argument.end, std::nullopt, TextSegment{}, source_style);
        return;
    }
    push(argument.content_start, "Keywords: ", AtomSegment{Role::Begin, registered.index},
         Style{std::nullopt, std::nullopt, std::uint16_t(Style::Mark | Style::Bold)});
    walk_argument();
    hide(argument.end, registered.index);
}

// Works out which part of the command the chip stands for and where it ends, then shows it as an
// atom or, with the caret inside, as source. False is returned only before anything is registered,
// so the command can still fall back to generic.
bool Builder::command_chip(const Construct& construct, Chip kind, syntax::Node node, std::string_view name,
                           Style style) {
    const auto groups = curly_groups(node);
    std::optional<Group> chip_group;
    Local end = end_of(node);
    switch (kind) {
    case Chip::Quantity: {
        const std::size_t wanted = name == "si" ? 1 : 2;
        if (groups.size() != wanted || node.has_error()) {
            return false;
        }
        // The content spans all the groups with their braces, because the number and the unit are
        // read together; for `{5}{m}` it is that whole string. What quantity::shown does not
        // accept stays source.
        const auto first = start_of(groups.front());
        const auto last = end_of(groups.back());
        if (!quantity::shown(local_slice(text, {first, last}))) {
            return false;
        }
        chip_group = Group{first, last, start_of(node), end_of(node)};
        break;
    }
    case Chip::Bibliography: {
        chip_group = Group{end, end, start_of(node), end};
        // An option bracket directly after the command is not part of its node, so the chip's end
        // is moved past it by searching the text. The `]` must come before the line ends; on the
        // last line `line_end` is npos and any `]` found qualifies. Otherwise the bracket stays
        // visible as text.
        if (end.value() < text.size() && text[end.value()] == '[') {
            const auto line_end = text.find_first_of("\r\n", end.value());
            const auto close = text.find(']', end.value());
            if (close != std::string_view::npos && close < line_end) {
                end = static_cast<Local>(close + 1);
            }
        }
        break;
    }
    case Chip::Reference: {
        if (groups.empty()) {
            return false;
        }
        chip_group = group(groups.front());
        if (!chip_group) {
            return false;
        }
        break;
    }
    default: break;
    }
    if (inline_atom(construct, end, chip_group, style).inside) {
        push(end, std::nullopt, TextSegment{}, with(style, Style::Source));
    }
    const auto name_node = node.child(0);
    // This has an effect only if the chip ends right at the name. After an argument or a bracket
    // the cursor is further on, and TeX skips no spaces there.
    printed(name, name_node ? end_of(*name_node) : end);
    return true;
}

// The cursor must stand at the start of `opening`, and `index` must come from the registration of
// this formula. The delimiters are atoms that show their own text, which ties them to the
// construct, while the formula between them is editable source.
void Builder::open_formula(std::uint32_t index, LocalRange opening, LocalRange closing, Style style) {
    push(opening.end, local_slice(text, opening), AtomSegment{Role::Begin, index}, style);
    source(closing.start, style);
    push(closing.end, local_slice(text, closing), AtomSegment{Role::End, index}, style);
}

// The text is scanned at most once per builder and the result kept, including the empty one for
// text without a double dollar. The returned pointer refers to that kept result, so it must not
// outlive the builder. Null means that the tree's own formulas can be used.
const std::vector<Range>* Builder::misread_formulas() const {
    if (!dollar_formulas_) {
        // Only a pair of dollars can be misread.
        dollar_formulas_ = text.find("$$") == std::string_view::npos
                               ? DollarFormulas{}
                               : projection::dollar_formulas(text, declared.theorem_names);
    }
    return dollar_formulas_->side_by_side ? &dollar_formulas_->outermost : nullptr;
}

// True means that the child has been dealt with. False means that the caller must still show it
// from the cursor, which may have moved past some formulas already. The formulas have to be sorted
// by their start, since the next one is found by binary search from the cursor.
bool Builder::formulas_from_text(syntax::Node child, Local end, Style style) {
    const auto* formulas = misread_formulas();
    if (!formulas) {
        return false;
    }
    const auto child_start = start_of(child);
    const auto child_end = std::min(end_of(child), end);
    const auto next = [&]() -> const Range* {
        const auto found = std::ranges::lower_bound(*formulas, cursor.value(), {}, &Range::start);
        return found == formulas->end() ? nullptr : &*found;
    };
    // The tree's nodes may begin before a formula that TeX reads, end inside one, or hold a formula's
    // closing dollar and the next one's opening: the formulas go by the text, and the nodes only fill the
    // stretches between them.
    for (const Range* formula = next(); formula && Local{formula->start} < child_end &&
                                        Local{formula->start} <= std::max(cursor, child_start);
         formula = next()) {
        // The loop takes only formulas that start no later than the cursor or the child's start;
        // one that begins deeper in the child waits for the child's own children. With `$a$$b$` in
        // one child from 0 to 6, the formula at 0 moves the cursor to 3, the next one starts there
        // and moves it to 6, and the child is finished.
        plain(Local{formula->start}, style);
        text_formula(*formula, style);
    }
    if (cursor >= child_end) {
        return true;
    }
    const auto kind = child.kind();
    const Range* inside = next();
    if ((kind == "inline_formula" || kind == "displayed_equation" || kind == "ERROR") && inside &&
        Local{inside->start} < child_end) {
        // A formula of the text begins inside what the tree calls a formula or an error, so this
        // node's limits are wrong. It is taken apart into its children rather than shown as one
        // formula.
        plain(child_start, style);
        children(child, child_end, style);
        return true;
    }
    return false;
}

// Both delimiters are taken to be a single dollar, one byte each. For a formula from 3 to 6 the
// opening is 3 to 4, the content 4 to 5 and the closing 5 to 6. The cursor must already be at the
// formula's start, because the atom is registered from there.
void Builder::text_formula(Range formula, Style style) {
    const Local start{formula.start};
    const Local end{formula.end};
    const LocalRange opening{start, start + Local{1}};
    const LocalRange closing{end - Local{1}, end};
    const Group inner{opening.end, closing.start, start, end};
    const auto atom = inline_atom(*construct::node("inline_formula"), end, inner, style);
    if (atom.inside) {
        open_formula(atom.index, opening, closing, with(style, Style::Source));
    }
}

// The body is found in the text, not in the tree, since its characters may look like markup to the
// grammar and the end can lie past this node. In `\verb|x|` the name ends at 5, the body is 6 to 7
// and the end is 8. The delimiter's encoded size is used because it may take several bytes.
bool Builder::verb(const Construct& construct, syntax::Node node, Local start, Local name_end, Style style) {
    const auto body = verb_body(text, name_end.value());
    if (!body) {
        return false;
    }
    const auto delimiter_size = static_cast<Local>(utf8::encoded_size(body->delimiter));
    const auto body_start = static_cast<Local>(body->start);
    const auto body_end = static_cast<Local>(body->end);
    const Local end = body_end + delimiter_size;
    for (auto ancestor = node.parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor->kind().find("_group") == std::string_view::npos) {
            continue;
        }
        const auto last = ancestor->last_child();
        // If an enclosing group closes before the verbatim text would end, the two overlap and the
        // closing bracket would be swallowed, breaking the display of that group. The command is
        // then left to generic, as with `{\verb|a}|`.
        if (last && (last->kind() == "]" || last->kind() == "}") && start_of(*last) < end) {
            return false;
        }
    }
    const auto registered =
        this->construct(construct, start, end, Area::Parts{{start, body_start}, {body_end, end}},
                        LocalRange{body_start, body_end});
    if (registered.touched || body_start == body_end) {
        const auto code = with(style, Style::Source | Style::Monospace);
        push(body_start, local_slice(text, {start, body_start}), AtomSegment{Role::Begin, registered.index},
             code);
        push(body_end, std::nullopt, TextSegment{}, code);
        push(end, local_slice(text, {body_end, end}), AtomSegment{Role::End, registered.index}, code);
    } else {
        push(body_start, "", HiddenSegment{Hide::Folded, Side{registered.index, Role::Begin}}, Style{});
        // The body is pushed without being walked, so commands and dollars in it appear literally.
        push(body_end, std::nullopt, TextSegment{}, with(style, Style::Monospace));
        push(end, "", HiddenSegment{Hide::Folded, Side{registered.index, Role::End}}, Style{});
    }
    return true;
}

// Accepts either a colour name or a model with a specification; a mixture of the two is refused.
// All checks come before the registration, so a refusal leaves no trace. A colour that cannot be
// resolved is not a refusal: the command is still folded and its text is marked with a flag.
bool Builder::color(syntax::Node node, Local start, Style style) {
    const auto command = node.child(0);
    if (!command || !command->text(text).starts_with('\\')) {
        return false;
    }
    const auto* construct = construct::command(command->text(text).substr(1));
    const auto text_field = node.field("text");
    if (!construct || !text_field || construct->role != ConstructRole::Color) {
        return false;
    }
    const auto text_group = group(*text_field);
    if (!text_group) {
        return false;
    }
    const auto model = node.field("model");
    const auto spec = node.field("spec");
    const auto name = node.field("name");
    const auto spec_group = spec ? group(*spec) : std::nullopt;
    const auto name_group = name ? group(*name) : std::nullopt;
    std::optional<Rgb> rgb;
    if (name_group && !model && !spec_group) {
        rgb = color::parse(local_slice(text, {name_group->content_start, name_group->content_end}),
                           declared.colors);
    } else if (model && spec_group && !name_group) {
        // The model's node includes its brackets, so `[rgb]` is cut down to `rgb` before the
        // lookup.
        const auto model_text = trim_end(trim_start(model->text(text), "["), "]");
        rgb = color::in_model(model_text,
                              local_slice(text, {spec_group->content_start, spec_group->content_end}));
    } else {
        return false;
    }
    if (node.has_error()) {
        return false;
    }
    const auto registered = this->construct(
        *construct, start, text_group->end,
        Area::Parts{{start, text_group->content_start}, {text_group->content_end, text_group->end}},
        text_group->content());
    const bool empty = text_group->content_start == text_group->content_end;
    const bool open = registered.touched || empty;
    if (open) {
        push(text_group->content_start, "{", AtomSegment{Role::Begin, registered.index}, markup_style);
    } else {
        push(text_group->content_start, "", HiddenSegment{Hide::Folded, Side{registered.index, Role::Begin}},
             Style{});
    }
    auto inner = style;
    // The construct's number tells a background from a text colour: 1 sets the highlight, anything
    // else the colour of the letters. An enclosing colour of the other sort stays in force,
    // because `inner` starts as a copy of the surrounding style.
    if (rgb) {
        (construct->number == 1 ? inner.highlight : inner.color) = *rgb;
    } else {
        inner.flags |= Style::UnknownColor;
    }
    scoped([&] { walk(*text_field, text_group->content_end, inner); });
    if (open) {
        push(text_group->end, "}", AtomSegment{Role::End, registered.index}, markup_style);
    } else {
        push(text_group->end, "", HiddenSegment{Hide::Folded, Side{registered.index, Role::End}}, Style{});
    }
    return true;
}

void Builder::glyph(const Construct& construct, Local end, Style style) {
    if (construct.role != ConstructRole::Glyph) {
        return;
    }
    const auto registered = this->construct(construct, cursor, end, std::nullopt);
    if (registered.touched) {
        push(end, std::nullopt, TextSegment{}, with(style, Style::Source));
    } else {
        push(end, construct.text, AtomSegment{Role::Whole, registered.index}, style);
    }
}

// Hides a command altogether, without a chip, until the caret touches it. It differs from an atom
// in that nothing is left on screen, not even a placeholder.
bool Builder::folded(const Construct& construct, Local end, std::optional<Group> group, Style style) {
    if (!group) {
        return false;
    }
    const auto registered = this->construct(construct, cursor, end, std::nullopt, group->content());
    if (registered.touched) {
        push(end, std::nullopt, TextSegment{}, with(style, Style::Source));
        return true;
    }
    Local until = end;
    const auto line = line_begin(text, cursor);
    const auto feed = text.find('\n', end.value());
    const auto limit = std::min<std::size_t>(feed, content_len.value());
    // If the command is alone on its line, the line feed is hidden as well, so that no empty line
    // remains. With `\bibliographystyle{plain}` at the start of a line, the command ends at 25,
    // the feed is at 25 and the hidden stretch ends at 26. The limit keeps the slice within the
    // content when there is no feed.
    if (is_blank(local_slice(text, {line, cursor})) && feed != std::string_view::npos &&
        feed < content_len.value() && is_blank(slice(text, {end.value(), limit}))) {
        until = static_cast<Local>(feed + 1);
    }
    push(until, "", HiddenSegment{Hide::Folded, std::nullopt}, Style{});
    return true;
}

// TeX skips the spaces after a command whose name ends in a letter, so the place is noted in
// `skipped` as an empty range; after `\%` spaces count and nothing is noted. Call it right after
// the command has been shown, since it compares the cursor and looks at the last segment pushed.
void Builder::printed(std::string_view name, Local end) {
    if (end != cursor || name.empty() || !ascii::is_alpha(name.back())) {
        return;
    }
    skipped.push_back({end, end});
    const auto& segments = open_leaf().segments;
    const bool closed = !segments.empty() && std::holds_alternative<AtomSegment>(segments.back().kind) &&
                        std::get<AtomSegment>(segments.back().kind).role == Role::Whole;
    // The skip stays pending only behind a command shown as a single closed atom. If the command
    // is open as source, any earlier pending skip is cleared.
    pending_skip = closed ? std::optional(end) : std::nullopt;
}

// Shows a macro declared by the document as the text it expands to. Outside prose, and in
// monospaced, source or comment text, the name is left as written, because there the reader is
// looking at the code itself.
bool Builder::text_macro(std::string_view name, syntax::Node node, Local name_end, Style style) {
    if (declared.macros.empty() || !prose ||
        (style.flags & (Style::Monospace | Style::Source | Style::Comment))) {
        return false;
    }
    const auto* expansion = declared.macro(name);
    if (!expansion) {
        return false;
    }
    Local end = name_end;
    if (const auto first = node.child(1)) {
        if (const auto empty = group(*first);
            empty && empty->start == name_end && empty->content_start == empty->content_end) {
            end = empty->end;
        }
    }
    const auto registered = construct(construct::text_macro(), cursor, end, std::nullopt);
    if (registered.touched) {
        push(end, std::nullopt, TextSegment{}, with(style, Style::Source));
    } else {
        auto shown = style;
        // The codes are applied one after another on top of the surrounding style, so two toggles
        // of italic cancel out, and one inside italic text gives upright letters.
        for (const auto code : expansion->styles) {
            shown = styled(shown, static_cast<std::uint32_t>(code));
        }
        push(end, expansion->text, AtomSegment{Role::Whole, registered.index}, shown);
    }
    printed(name, name_end);
    // Only the name and an empty group directly after it belong to the atom; any other arguments
    // in the node are shown after it by this call.
    children(node, end_of(node), style);
    return true;
}

}  // namespace quorbin::latex::projection::project
