#pragma once

#include "latex/bibtex/entry.h"
#include "latex/outline.h"
#include "latex/scanner/token.h"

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
FileSites extract_sites(std::string_view text, std::span<const Token> tokens, std::string_view path);
/// The same, where `outline` holds the headings of the text, at any levels.
FileSites extract_sites(std::string_view text, std::span<const Token> tokens, std::string_view path,
                        std::span<const Heading> outline);

/// For each `\label` among `tokens` of `text`, in text order, the innermost environment it stands in,
/// without a star; none in the document's body or outside every environment. Borrows `text`.
std::vector<std::optional<std::string_view>> label_environments(std::string_view text,
                                                                std::span<const Token> tokens);

}  // namespace quorbin::latex
