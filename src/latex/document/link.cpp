/*
 * Turns the text of a LaTeX file into the list of links it holds to other files. links_of drops
 * the paragraphs that cannot matter, parses the rest and lets find_links walk the tree, where
 * Link::of maps the grammar's include nodes to links. A known file-reading command that the
 * grammar did not take for an include becomes an unresolved link, so the caller learns that the
 * list is not the whole story. Paths are copied out of the text, so links can be cached after it
 * is gone.
 */
#include "latex/document/link.h"

#include "latex/document/repair.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"
#include "latex/syntax/parse.h"
#include "support/strings.h"
#include "syntax/cursor.h"

#include <algorithm>

namespace quorbin::latex::includes {
namespace {

using syntax::Node;

/// Whether the command reads a file even where the grammar has not taken it for an include.
bool reads_file(std::string_view command) {
    static constexpr std::string_view commands[] = {"input",
                                                    "import",
                                                    "include",
                                                    "subfile",
                                                    "subimport",
                                                    "inputfrom",
                                                    "includefrom",
                                                    "inputminted",
                                                    "subfileinclude",
                                                    "subinputfrom",
                                                    "subincludefrom",
                                                    "lstinputlisting",
                                                    "InputIfFileExists",
                                                    "includestandalone",
                                                    "loadglsentries",
                                                    "csvautotabular",
                                                    "pgfplotstabletypeset"};
    return std::ranges::find(commands, command) != std::end(commands);
}

/// Whether the command can give a link, or decide whether one counts.
bool bears_on_links(std::string_view command) {
    // A command that Link::of turns into a link must be in this list or in that of reads_file, or
    // its paragraph may be dropped before parsing. iffalse and fi are here because losing one of
    // them would change which text counts.
    static constexpr std::string_view commands[] = {
        "subimportfrom", "bibliography",   "addbibresource", "verbatiminput", "VerbatimInput",
        "usepackage",    "RequirePackage", "documentclass",  "iffalse",       "fi"};
    return reads_file(command) || std::ranges::find(commands, command) != std::end(commands);
}

/// The path in a field's braces, unless it is computed.
std::optional<std::string> field(Node node, std::string_view text, std::string_view name) {
    const auto child = node.field(name);
    if (!child || is_computed(child->text(text)))
        return std::nullopt;
    return std::string(braced(child->text(text)));
}

// Computed names are kept, unlike in field; for resources, the document walk tests each name
// itself.
std::optional<std::vector<std::string>> list_field(Node node, std::string_view text, std::string_view name) {
    const auto child = node.field(name);
    if (!child)
        return std::nullopt;
    const auto items = listed(*child, text);
    return std::vector<std::string>(items.begin(), items.end());
}

std::string_view command_of(Node node, std::string_view text) {
    return leading_control_word(trim_start(node.text(text)));
}

Link input_link(Node node, std::string_view text) {
    auto path = field(node, text, "path");
    if (!path)
        return {Link::Unresolved{}};
    if (command_of(node, text).starts_with("subfile"))
        return {Link::Subfile{std::move(*path)}};
    return {Link::Input{std::move(*path)}};
}

Link import_link(Node node, std::string_view text) {
    auto directory = field(node, text, "directory");
    auto file = field(node, text, "file");
    if (!directory || !file)
        return {Link::Unresolved{}};
    return {Link::Import{std::move(*directory), std::move(*file), command_of(node, text).starts_with("sub")}};
}

Link resource_link(std::optional<std::vector<std::string>> paths, std::string_view extension = {}) {
    return paths ? Link{Link::Resource{std::move(*paths), extension}} : Link{Link::Unresolved{}};
}

// Without a list of names this gives no link at all, where resource_link gives an unresolved one
// that leaves the document incomplete.
std::optional<Link> package_link(std::optional<std::vector<std::string>> names, std::string_view extension) {
    return names ? std::optional(Link{Link::Package{std::move(*names), extension}}) : std::nullopt;
}

/// Whether a paragraph has no link, and closes exactly the groups and environments that it opens.
bool is_inert(std::string_view paragraph) {
    // A group is held as an empty name and an environment by its own, so {\begin{a}} is not inert:
    // its last brace finds a on top.
    std::vector<std::string_view> open;
    const auto close = [&](std::string_view name) {
        if (open.empty() || open.back() != name)
            return false;
        open.pop_back();
        return true;
    };
    for (size_t i = 0; i < paragraph.size(); ++i) {
        switch (paragraph[i]) {
        case '{': open.emplace_back(); break;
        case '}':
            if (!close({}))
                return false;
            break;
        // Braces and commands in a comment do not count, so a commented \input does not keep its
        // paragraph.
        case '%': i = line_end(paragraph, i); break;
        case '\\': {
            const std::string_view command = leading_control_word(paragraph.substr(i));
            // Moves to the last byte of the command, and the loop steps past it. For \{ the
            // command is empty and the step is 1, so the escaped brace opens no group.
            i += std::max<size_t>(command.size(), 1);
            if (command != "begin" && command != "end") {
                if (bears_on_links(command))
                    return false;
                break;
            }
            const auto name = group(slice_from(paragraph, i + 1), Escapes::Honoured);
            if (!name || (command == "end" && !close(name->inner)))
                return false;
            if (command == "begin")
                open.push_back(name->inner);
            // For \begin{a}x the rest starts at 9, so i becomes 8 and the loop goes on at the x.
            i = range_in(paragraph, name->rest).start - 1;
            break;
        }
        default: break;
        }
    }
    // A paragraph that leaves something open is kept, as is the one that closes it, so the parser
    // still sees both ends.
    return open.empty();
}

/// Parsing takes a hundred times longer than scanning, and nearly all of a long text has no bearing on its
/// links.
std::string without_inert_paragraphs(std::string_view text) {
    std::string kept;
    size_t start = 0;
    const auto end_paragraph = [&](size_t end) {
        // The exchange yields the old start and moves it to end, so each byte falls in exactly one
        // paragraph, a blank line in the one before it.
        const std::string_view paragraph = slice(text, {std::exchange(start, end), end});
        if (!is_inert(paragraph))
            kept.append(paragraph).append("\n");
    };
    Scanner scanner(text);
    while (const auto token = scanner.next()) {
        if (token->kind == TokenKind::BlankLine)
            end_paragraph(token->span.end);
    }
    // Takes the text after the last blank line. If there is none, the empty paragraph is inert and
    // adds nothing.
    end_paragraph(text.size());
    return kept;
}

}  // namespace

bool is_computed(std::string_view path) {
    // The values of \dir/intro and #1 are known only once TeX expands them; chapters/intro is
    // plain.
    return path.contains('#') || path.contains('\\');
}

std::optional<Link> Link::of(Node node, std::string_view text) {
    const std::string_view kind = node.kind();
    if (kind == "latex_include")
        return input_link(node, text);
    if (kind == "import_include")
        return import_link(node, text);
    if (kind == "bibtex_include")
        return resource_link(list_field(node, text, "paths"), "bib");
    // No extension is passed, so the name is taken as written.
    if (kind == "biblatex_include")
        return resource_link(list_field(node, text, "glob"));
    if (kind == "verbatim_include")
        return resource_link(list_field(node, text, "path"));
    if (kind == "package_include")
        return package_link(list_field(node, text, "paths"), "sty");
    if (kind == "class_include")
        return package_link(list_field(node, text, "path"), "cls");
    return std::nullopt;
}

std::vector<Link> find_links(Node root, std::string_view text) {
    std::vector<Link> links;
    syntax::walk(root, [&](Node node) {
        if (auto link = Link::of(node, text)) {
            links.push_back(std::move(*link));
            return syntax::Visit::Skip;
        }
        if (is_skipped(node.kind()))
            return syntax::Visit::Skip;
        // An error node is judged by its first command alone; descending then reaches whatever the
        // parser did recognise inside it.
        if ((node.is_error() || node.kind() == "generic_command") && reads_file(command_of(node, text)))
            links.push_back({Link::Unresolved{}});
        return syntax::Visit::Descend;
    });
    return links;
}

std::optional<std::vector<Link>> links_of(std::string_view text, std::stop_token stop) {
    const auto parsed = parse(without_inert_paragraphs(text), stop);
    // No tree means no answer, which differs from the empty list of a text without links.
    if (!parsed)
        return std::nullopt;
    // Node offsets belong to the parsed text, which lacks the dropped paragraphs, so the original
    // text would give wrong names here.
    return find_links(parsed->tree.root(), parsed->text);
}

}  // namespace quorbin::latex::includes
