#pragma once

#include "latex/paste/write_latex.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin::latex::paste {

struct Converted {
    /// Never empty.
    std::string text;
    /// Whether it is block material that needs paragraphs of its own.
    bool block = false;

    bool operator==(const Converted&) const = default;
};

/// Pasted HTML as LaTeX for `target`; nothing when it holds no text worth converting, such as only
/// monospaced text, and the plain text should be pasted instead. With `links`, links become `\href`.
std::optional<Converted> to_latex(std::string_view html, PasteTarget target, bool links);

/// Whether a document may have its links written with `\href`: it loads hyperref, or is not a whole
/// document.
bool takes_links(std::string_view document);

}  // namespace quorbin::latex::paste
