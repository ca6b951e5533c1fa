#include "latex/syntax/parse.h"

#include "latex/scanner/lexical.h"
#include "support/strings.h"
#include "syntax/parser.h"

#include <algorithm>
#include <array>
#include <string>

namespace quorbin::latex {
namespace {

/// The grammar cannot read a link with an empty address. Misspelling the command, at the same length, makes
/// it an ordinary one. Nothing if there is no such link.
std::optional<std::string> with_empty_links_disguised(std::string_view text) {
    std::optional<std::string> copy;
    for (const std::string_view link : {"\\href{}", "\\url{}"}) {
        const size_t last_letter = link.find('{') - 1;
        for (size_t at = text.find(link); at != std::string_view::npos; at = text.find(link, at + 1)) {
            if (is_escaped_at(text, at))
                continue;
            if (!copy)
                copy.emplace(text);
            (*copy)[at + last_letter] = 'X';
        }
    }
    return copy;
}

constexpr auto skipped_kinds =
    std::to_array<std::string_view>({"acronym_definition",     "asy_environment",
                                     "asydef_environment",     "biblatex_include",
                                     "bibstyle_include",       "bibtex_include",
                                     "block_comment",          "citation",
                                     "class_include",          "color_definition",
                                     "color_set_definition",   "comment",
                                     "comment_environment",    "counter_definition",
                                     "environment_definition", "glossary_entry_definition",
                                     "graphics_include",       "import_include",
                                     "inkscape_include",       "label_definition",
                                     "label_number",           "label_reference",
                                     "label_reference_range",  "let_command_definition",
                                     "line_comment",           "listing_environment",
                                     "luacode_environment",    "minted_environment",
                                     "new_command_definition", "old_command_definition",
                                     "package_include",        "paired_delimiter_definition",
                                     "pycode_environment",     "sageblock_environment",
                                     "sagesilent_environment", "svg_include",
                                     "theorem_definition",     "verbatim_environment",
                                     "verbatim_include"});
static_assert(std::ranges::is_sorted(skipped_kinds));

}  // namespace

std::optional<syntax::Tree> parse(std::string_view text, const syntax::Budget& budget) {
    thread_local syntax::Parser parser(syntax::Language::latex());
    const auto disguised = with_empty_links_disguised(text);
    return parser.parse(disguised ? *disguised : text, nullptr, budget);
}

std::string_view braced(std::string_view text) {
    text = trim(text);
    return text.starts_with('{') && text.ends_with('}') ? trim(text.substr(1, text.size() - 2)) : text;
}

std::vector<std::string_view> listed(syntax::Node group, std::string_view text) {
    // Read from the text: the grammar takes a comment inside a list of paths for part of a path.
    const std::string_view list = without_suffix(without_prefix(trim(group.text(text)), "{"), "}");
    std::vector<std::string_view> items;
    for (const std::string_view line : split(list, '\n'))
        std::ranges::copy(split_trimmed(line.substr(0, line.find('%')), ','), std::back_inserter(items));
    return items;
}

bool is_skipped(std::string_view kind) {
    return std::ranges::binary_search(skipped_kinds, kind);
}

}  // namespace quorbin::latex
