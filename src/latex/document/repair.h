#pragma once

#include "syntax/tree.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorbin::latex::includes {

/// `text` with open groups and `$` math closed at the end of each paragraph, and stray `}` blanked.
std::string repaired(std::string_view text);

struct ParsedText {
    /// What the tree's offsets refer to.
    std::string text;
    syntax::Tree tree;
};

/// Parses `text`, or if it has errors its repaired form, so that one open brace does not hide all that
/// follows. Nothing only if `stop` is requested.
std::optional<ParsedText> parse(std::string text, std::stop_token stop = {});

}  // namespace quorbin::latex::includes
