#pragma once

#include "latex/paste/content.h"

#include <string_view>

namespace quorbin::latex::paste {

/// The blocks of pasted HTML, keeping what LaTeX can say: paragraphs, breaks, headings, bold, italic,
/// underlined and monospaced runs, web and mail links, lists (also those that word processors write as
/// styled paragraphs), tables and preformatted text. White space collapses as in a browser. Never fails.
Blocks read_html(std::string_view html);

}  // namespace quorbin::latex::paste
