#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What the scanner knows about commands and environments. Names are exact, without backslash and star.

namespace quorbin::latex {

enum class CommandClass : std::uint8_t {
    Other,
    Begin,
    End,
    Reference,
    Citation,
    Path,
    Label,
    BibItem,
    Literal,
    MacroDefinition,        ///< `\def` and its kin, which have a parameter text.
    CommandDefinition,      ///< `\newcommand` and its kin.
    EnvironmentDefinition,  ///< `\newenvironment` and its kin.
    IfFalse,
    Sectioning,
};

CommandClass classify(std::string_view command);

bool is_ref(std::string_view command);
/// Whether the command's argument is a list of labels parted by commas, as that of `\cref{a,b}`. The other
/// reference commands, and `\label`, take one name, commas and all, as TeX reads `\ref{a,b}`.
bool lists_labels(std::string_view command);
bool is_cite(std::string_view command);
bool is_defining(std::string_view command);
/// Whether the command's argument is taken literally, as that of `\verb` and `\url`.
bool is_literal(std::string_view command);
/// Whether the command's argument lists the files that a document reads as a whole, such as its chapters or
/// its bibliographies: authors write such a list one file a line, with comments between.
bool names_files(std::string_view command);

/// From 0 for `\part` to 6 for `\subparagraph`.
std::optional<std::uint8_t> sectioning_level(std::string_view command);

struct VerbatimEnvironment {
    std::string_view name;
    /// Commands still work in the body. The scanner skips it all the same.
    bool commands_active = false;
};

std::optional<VerbatimEnvironment> verbatim(std::string_view environment);

}  // namespace quorbin::latex
