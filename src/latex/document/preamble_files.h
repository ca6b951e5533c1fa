#pragma once

#include "latex/document/link.h"
#include "support/range.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A document's preamble as TeX reads it: with the project files that it inputs, includes or loads as packages
// put in place of the commands that read them. Authors keep their macros and theorems in such files.

namespace quorbin::latex {

/// A link of a text, at the bytes of the command that makes it.
struct PlacedLink {
    Range range;
    includes::Link link;
    /// For a package: its braced list of names.
    Range names;
};

/// The links of `text` that can lead to another file of the project, in order.
std::vector<PlacedLink> placed_links(std::string_view text);

/// A file that a preamble may reach, as it was read, with its links found once.
struct PreambleFile {
    std::string text;
    std::vector<PlacedLink> links;

    static std::shared_ptr<const PreambleFile> of(std::string text);
};

/// What is known of the file at a project path: nothing yet (none), that there is no such file (a null
/// pointer), or its text.
using PreambleReader =
    std::function<std::optional<std::shared_ptr<const PreambleFile>>(std::string_view path)>;

struct GatheredPreamble {
    std::string text;
    /// Every project path that was looked at, those that were missing too, since a file made there later
    /// would be read. Sorted, without repeats.
    std::vector<std::string> files;
    /// The paths that the reader knew nothing of: read them, and gather again.
    std::vector<std::string> unknown;
    /// False if a limit of depth or size left something out.
    bool complete = true;

    bool operator==(const GatheredPreamble&) const = default;
};

/// `head`, the text before `\begin{document}` of the main document at project path `main`, with each
/// `\input` and `\include` of a project file, and each package of which the project has a `.sty`, replaced by
/// that file's text, gathered in turn. A file on its own include path is not read again.
GatheredPreamble gather_preamble(std::string_view main, const PreambleFile& head, const PreambleReader& read);

}  // namespace quorbin::latex
