#pragma once

#include "latex/bibtex/entry.h"
#include "latex/index/sites.h"
#include "support/range.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quorbin::latex {
class Overlay;
}
namespace quorbin::latex::figures {
struct ImageFolders;
}

/// What the caret of a LaTeX text is on, and what that stands for: for hover cards and go to definition.
namespace quorbin::latex::navigate {

/// A name in the text. `range` is where it stands: the origin of a jump.
struct Hit {
    enum class Kind : std::uint8_t { Label, Citation, File, Image, Environment };

    Kind kind;
    /// The key, the path as written, or the environment's name.
    std::string text;
    /// For an environment, the whole `\begin{…}` or `\end{…}`.
    Range range;
    /// For an environment: whether the token is its `\begin`.
    bool begins = false;

    bool operator==(const Hit&) const = default;
};

struct Missing {
    Hit::Kind kind;
    std::string name;

    bool operator==(const Missing&) const = default;
};

/// A project file.
struct FoundFile {
    std::string path;

    bool operator==(const FoundFile&) const = default;
};

/// The matching `\end` or `\begin`, in the same text.
struct Partner {
    Range range;

    bool operator==(const Partner&) const = default;
};

using Resolved = std::variant<LabelSite, BibEntry, FoundFile, Partner, Missing>;

/// The first label, citation, file, image or environment of `text` that holds `caret`, ends included.
std::optional<Hit> target_at(std::string_view text, std::size_t caret);

/// The hit at `caret`, looking at the whole text only when the caret's line holds a backslash and either a
/// target or an argument that goes on to later lines.
std::optional<Hit> look(std::string_view text, std::size_t caret);

/// What `hit` of `text` stands for. `overlay` is the index with the open file's current names; graphics are
/// looked for where `image_folders` say, as from the main document's folder.
Resolved resolve(const Hit& hit, std::string_view text, const Overlay& overlay,
                 const figures::ImageFolders& image_folders);

/// The `\end` or `\begin` that pairs with the one starting at `start`.
std::optional<Range> environment_partner(std::string_view text, std::size_t start);

/// The hover card of a target, in Markdown; none for a partner.
std::optional<std::string> card(const Hit& hit, const Resolved& resolved);

/// Keeps `*`, `_` and backquotes from changing Markdown.
std::string markdown_escape(std::string_view text);

/// The file URL that names a project path in links between the providers and the workspace.
std::string path_uri(std::string_view path);
/// The project path of such a URL; none for any other kind of URI.
std::optional<std::string> uri_path(std::string_view uri);

/// The byte offset of a line and a column in characters, both from 0, kept within the text and the line.
std::size_t offset_of(std::string_view text, std::uint32_t line, std::uint32_t column);

}  // namespace quorbin::latex::navigate
