#pragma once

#include "latex/bibtex/entry.h"
#include "latex/outline.h"
#include "latex/scanner/tokens.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {

struct Caption {
    /// The float's environment, without a star.
    std::string environment;
    std::string text;

    bool operator==(const Caption&) const = default;
};

/// A `\label` and its surroundings. The texts are for showing: very long ones are cut.
struct LabelSite {
    /// Of the name's first character.
    Site site;
    /// The source line, trimmed.
    std::string text;
    /// The title of the last heading on or before that line.
    std::optional<std::string> heading;
    /// That of the innermost float around the label.
    std::optional<Caption> caption;
    /// The innermost environment around the label, without a star; none in the document's body itself.
    std::optional<std::string> environment;

    bool operator==(const LabelSite&) const = default;
};

/// A name that a `\label` or a `\bibitem` defines.
struct Definition {
    enum class Kind { Label, BibItem };

    Kind kind;
    /// Trimmed, and never empty.
    Range name;

    /// What `token` of `text` defines, if anything.
    static std::optional<Definition> of(const Token& token, std::string_view text);
};

/// What one file defines, in text order.
struct FileSites {
    std::vector<std::pair<std::string, LabelSite>> labels;
    std::vector<std::pair<std::string, Site>> bibitems;
};

FileSites extract_sites(std::string_view text, std::string_view path);
/// The same, of `text` already scanned into `tokens`.
FileSites extract_sites(std::string_view text, TokenView tokens, std::string_view path);
/// The same, where `outline` holds the headings of the text, at any levels.
FileSites extract_sites(std::string_view text, TokenView tokens, std::string_view path,
                        std::span<const Heading> outline);

/// Where the walk over a file's tokens for what surrounds its labels stood before one of them.
struct SitesStation {
    struct Float {
        std::string name;
        std::size_t start = 0;
        /// The first of `unclaimed` that it claims when it ends.
        std::size_t claims_from = 0;
    };

    /// Of the token.
    std::size_t index = 0;
    /// The line on which the tokens before it end, from 0, and the offset at which that line starts.
    std::uint32_t line = 0;
    std::size_t line_start = 0;
    /// How many labels and bibliography items stand before it.
    std::size_t labels = 0;
    std::size_t bibitems = 0;
    /// The environments open, outermost first, as they were written.
    std::vector<std::string> environments;
    /// The floats open, outermost first.
    std::vector<Float> floats;
    /// The labels, by their place among the file's, that the floats open have yet to give a caption.
    std::vector<std::size_t> unclaimed;
};

/// What a reading of a file's labels found, from which that of a later version takes over what lies in the
/// tokens that its scan took over.
struct SitesKept {
    std::string path;
    FileSites sites;
    /// Where the walk stood every few hundred tokens, from the first on.
    std::vector<SitesStation> stations;
};

/// The same, where `tokens` were scanned from those of an earlier version as `splice` says, whose reading
/// left `before`: the tokens are walked from the last station before those read again to the first one past
/// them at which the walk stands as it stood then, and what the earlier reading found past that is taken
/// over, its lines moved. What it found is left in `found`, whose sites it returns.
const FileSites& extract_sites(std::string_view text, TokenView tokens, std::string_view path,
                               std::span<const Heading> outline, const SitesKept* before,
                               const std::optional<Splice>& splice, SitesKept& found);

/// The title of a heading as the sites of the labels under it give it.
std::string shown_title(std::string_view title);

/// What a label reports as its environment when `name` is the innermost one open around it (empty for none):
/// the name without a star, and none for the document's body.
std::optional<std::string_view> innermost_environment(std::string_view name);

}  // namespace quorbin::latex
