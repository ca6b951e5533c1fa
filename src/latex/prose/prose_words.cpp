#include "latex/prose/prose_words.h"

#include "latex/scanner/lexical.h"
#include "latex/syntax/parse.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace quorbin::latex::spelling {
namespace {

using syntax::Node;
using Names = std::unordered_set<std::string_view>;

bool holds_no_prose(std::string_view kind) {
    static const Names kinds = {
        "begin",
        "end",
        "command_name",
        "todo_command_name",
        "inline_formula",
        "displayed_equation",
        "math_environment",
        "source_code",
        "acronym_reference",
        "glossary_entry_reference",
        "author_declaration",
        "counter_declaration",
        "counter_within_declaration",
        "counter_without_declaration",
        "counter_addition",
        "counter_increment",
        "counter_typesetting",
        "counter_value",
        "latex_include",
        "tikz_library_import",
        "brack_group",
        "brack_group_argc",
        "brack_group_word",
        "brack_group_key_value",
        "curly_group_uri",
        "curly_group_path",
        "curly_group_path_list",
        "curly_group_spec",
        "curly_group_impl",
        "curly_group_label",
        "curly_group_label_list",
        "curly_group_value",
        "curly_group_key_value",
        "curly_group_text_list",
        "curly_group_author_list",
        "curly_group_command_name",
        "curly_group_glob_pattern",
        "path",
        "uri",
        "glob_pattern",
        "placeholder",
    };
    return kinds.contains(kind) || is_skipped(kind);
}

bool takes_no_prose(std::string_view command) {
    static const Names commands = {
        "Cref",
        "DeclareMathOperator",
        "addbibresource",
        "addcontentsline",
        "addtocounter",
        "addtolength",
        "autoref",
        "bibitem",
        "bibliography",
        "bibliographystyle",
        "captionsetup",
        "color",
        "cref",
        "def",
        "definecolor",
        "eqref",
        "fontsize",
        "geometry",
        "hskip",
        "hspace",
        "hypersetup",
        "hyphenation",
        "includeonly",
        "includepdf",
        "lstinline",
        "lstset",
        "mintinline",
        "nameref",
        "newcounter",
        "newenvironment",
        "newif",
        "newlength",
        "newtheorem",
        "nocite",
        "numberwithin",
        "pagenumbering",
        "pageref",
        "pagestyle",
        "path",
        "pgfplotsset",
        "providecommand",
        "raisebox",
        "renewcommand",
        "renewenvironment",
        "rule",
        "selectfont",
        "setcounter",
        "setlength",
        "setmainfont",
        "setmonofont",
        "setsansfont",
        "texttt",
        "thispagestyle",
        "tikzset",
        "url",
        "usetikzlibrary",
        "verb",
        "vref",
        "vskip",
        "vspace",
    };
    return commands.contains(command);
}

void drop_first(std::vector<Node>& nodes, std::string_view kind) {
    if (const auto found = std::ranges::find(nodes, kind, &Node::kind); found != nodes.end())
        nodes.erase(found);
}

bool is_argument(Node node) {
    const std::string_view kind = node.kind();
    return kind == "curly_group" || kind == "brack_group" || kind == "brack_group_text";
}

/// The children of `node` without the arguments that are colours, column specifications and the like.
std::vector<Node> prose_children(Node node, std::string_view text) {
    std::vector<Node> children = node.children();
    if (children.empty())
        return children;
    const std::string_view kind = node.kind();
    if (kind == "generic_command" && children.front().kind() == "command_name") {
        const std::string_view command = without_prefix(children.front().text(text), "\\");
        // The grammar takes a star for part of the name, as in `\vspace*`.
        if (takes_no_prose(without_suffix(command, "*")))
            return {};
        if (command == "colorbox" || command == "hyperref" || command == "textcolor")
            drop_first(children, "curly_group");
    } else if (kind == "color_reference") {
        drop_first(children, "curly_group_text");
    } else if (kind == "generic_environment" && children.front().kind() == "begin") {
        children.erase(children.begin(), std::find_if_not(children.begin() + 1, children.end(), is_argument));
    }
    return children;
}

/// The grammar cuts words at hyphens and punctuation; this is the run of characters around such a piece.
Range whole_token(std::string_view text, Range word) {
    const auto belongs = [](char32_t c) {
        return !unicode::is_whitespace(c) && !std::u32string_view(U"\\{}$%&#~^[]()|<>=/@*").contains(c);
    };
    return {utf8::skip_back_while(text, word.start, belongs), utf8::skip_while(text, word.end, belongs)};
}

std::vector<Range> collect(Node root, std::string_view text) {
    std::vector<Range> tokens;
    std::vector<Node> pending = {root};
    while (!pending.empty()) {
        const Node node = pending.back();
        pending.pop_back();
        if (node.kind() == "word") {
            if (tokens.empty() || !tokens.back().contains(node.range()))
                tokens.push_back(whole_token(text, node.range()));
        } else if (!holds_no_prose(node.kind())) {
            const std::vector<Node> children = prose_children(node, text);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    return tokens;
}

bool is_accent_command(std::string_view text, size_t offset) {
    return byte_at(text, offset) == '\\' && std::string_view("\"'.=^`~").contains(byte_at(text, offset + 1));
}

/// The token without the punctuation around it, if that is a word that a dictionary could have.
std::optional<Range> checkable(std::string_view text, Range token) {
    const auto surrounds = [](char32_t c) { return !unicode::is_alphanumeric(c); };
    std::string_view word = slice(text, token);
    word.remove_prefix(utf8::skip_while(word, 0, surrounds));
    word = word.substr(0, utf8::skip_back_while(word, word.size(), surrounds));

    size_t letters = 0;
    for (const auto [c, offset, size] : utf8::chars(word)) {
        if (offset > 0 && unicode::is_uppercase(c))
            return std::nullopt;
        if (unicode::is_alphabetic(c))
            ++letters;
        else if (c != '\'' && c != U'’' && c != '-')
            return std::nullopt;
    }
    const Range core = range_in(text, word);
    const bool follows_accent = core.start >= 2 && is_accent_command(text, core.start - 2);
    if (letters < 2 || follows_accent || is_accent_command(text, core.end))
        return std::nullopt;
    return core;
}

}  // namespace

std::vector<Range> prose_words(std::string_view text, std::stop_token stop) {
    std::vector<Range> tokens;
    if (const auto tree = parse(text, {.stop = std::move(stop)}))
        tokens = collect(tree->root(), text);

    std::vector<Range> words;
    for (const Range token : tokens) {
        if (const auto core = checkable(text, token))
            words.push_back(*core);
    }
    return words;
}

}  // namespace quorbin::latex::spelling
