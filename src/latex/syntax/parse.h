#pragma once

#include "syntax/budget.h"
#include "syntax/tree.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {

/// The syntax tree of `text`; malformed LaTeX gives error nodes. Nothing only if `budget` runs out.
/// Any thread may call it. A tree takes some fifty times the text's size: prefer the scanner for whole files.
std::optional<syntax::Tree> parse(std::string_view text, const syntax::Budget& budget = {});

/// A tree with the bytes that it was read from, kept so that an edited text is read again from it.
struct Parsed {
    std::string bytes;
    syntax::Tree tree;
};

/// The syntax tree of `text`, the same as `parse` gives, read again from `last` where it is the tree of an
/// earlier text: only what lies around the bytes that differ is parsed, and an equal text is not parsed at
/// all. `last` then holds this one; nothing if `budget` runs out.
std::optional<syntax::Tree> parse(std::string_view text, std::optional<Parsed>& last,
                                  const syntax::Budget& budget = {});

/// `text` trimmed and without one pair of surrounding braces.
std::string_view braced(std::string_view text);

/// The trimmed items of a braced comma list, such as packages or files. It may span lines and hold comments.
std::vector<std::string_view> listed(syntax::Node group, std::string_view text);

/// Whether nodes of this kind hold neither prose nor live includes: comments, keys, paths, code, definitions.
bool is_skipped(std::string_view kind);

}  // namespace quorbin::latex
