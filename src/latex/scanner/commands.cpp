/*
 * Answers what kind of command or environment a name is, from fixed tables. classify looks names
 * up in a hash table built on first use, and is_ref, is_cite, is_defining and is_literal test its
 * result, while the remaining queries compare against lists directly. Matching is exact and
 * case-sensitive, so an unlisted name gives Other, false or nothing.
 */
#include "latex/scanner/commands.h"

#include "support/strings.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorbin::latex {
namespace {

using enum CommandClass;

/// By level.
constexpr std::array<std::string_view, 7> sectioning_commands = {
    "part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"};

// A name belongs in one row only: find returns the first match, so a second row would have no
// effect. The sectioning commands are added after these rows, so one repeated here would lose its
// Sectioning class.
constexpr std::pair<CommandClass, std::string_view> command_names[] = {
    {Begin, "begin"},
    {End, "end"},
    {Reference, "ref cref Cref vref eqref pageref autoref nameref"},
    {Citation, "cite citep citet nocite textcite autocite footcite citeyear parencite citeauthor"},
    {Path, "input include includeonly subfile bibliography addbibresource includegraphics"},
    {Label, "label"},
    {BibItem, "bibitem"},
    {Literal, "url verb path lstinline nolinkurl mintinline"},
    {MacroDefinition, "def gdef edef xdef"},
    {CommandDefinition, "newcommand renewcommand providecommand DeclareRobustCommand"},
    {EnvironmentDefinition, "newenvironment renewenvironment"},
    {IfFalse, "iffalse"},
};

constexpr VerbatimEnvironment verbatim_environments[] = {
    {"verbatim"},
    {"verbatim*"},
    {"Verbatim"},
    {"BVerbatim"},
    {"LVerbatim"},
    {"lstlisting"},
    {"minted"},
    {"comment"},
    {"filecontents"},
    {"filecontents*"},
    {.name = "alltt", .commands_active = true},
};

/// The scanner asks about every control word of a text. Most are unknown, and land in an empty bucket.
class CommandTable {
public:
    CommandTable() {
        for (const auto& [command_class, names] : command_names) {
            for (const std::string_view name : split(names, ' '))
                buckets_[bucket_of(name)].emplace_back(name, command_class);
        }
        for (const std::string_view name : sectioning_commands)
            buckets_[bucket_of(name)].emplace_back(name, Sectioning);
    }

    CommandClass find(std::string_view command) const {
        for (const auto& [name, command_class] : buckets_[bucket_of(command)]) {
            if (name == command)
                return command_class;
        }
        return Other;
    }

private:
    static constexpr size_t bucket_count = 512;

    // Length and first byte alone pick the bucket: `cite` and `cref` both give 4 * 32 + 99 = 227,
    // so find must still compare whole names. An empty name has no first byte to read and goes to
    // bucket 0.
    static size_t bucket_of(std::string_view name) {
        return name.empty() ? 0
                            : (name.size() * 32 + static_cast<unsigned char>(name.front())) % bucket_count;
    }

    std::array<std::vector<std::pair<std::string_view, CommandClass>>, bucket_count> buckets_;
};

}  // namespace

CommandClass classify(std::string_view command) {
    // Never destroyed: a worker may still be scanning while the program exits.
    static const CommandTable& table = *new CommandTable;
    // The table is built once even if several threads call first together, and is only read
    // afterwards, so lookups need no lock.
    return table.find(command);
}

bool is_ref(std::string_view command) {
    return classify(command) == Reference;
}

// Kept apart from the Reference class: `labelcref` is listed here although classify gives Other
// for it, so a true answer does not imply is_ref.
bool lists_labels(std::string_view command) {
    // With cleveref, `\vref` and `\Vref` take lists as `\cref` does.
    static constexpr auto lists = std::to_array<std::string_view>(
        {"Cpageref", "Cref", "Vref", "cpageref", "cref", "labelcpageref", "labelcref", "vref"});
    // The binary search needs byte order, in which capitals come before small letters. A name
    // added out of order stops the build.
    static_assert(std::ranges::is_sorted(lists));
    return std::ranges::binary_search(lists, command);
}

bool is_cite(std::string_view command) {
    return classify(command) == Citation;
}

bool is_defining(std::string_view command) {
    const CommandClass found = classify(command);
    return found == MacroDefinition || found == CommandDefinition || found == EnvironmentDefinition;
}

bool is_literal(std::string_view command) {
    return classify(command) == Literal;
}

// Narrower than the Path class: `input` and `includegraphics` are in that class but give false
// here.
bool names_files(std::string_view command) {
    return command == "includeonly" || command == "bibliography" || command == "addbibresource";
}

std::optional<std::uint8_t> sectioning_level(std::string_view command) {
    const auto found = std::ranges::find(sectioning_commands, command);
    if (found == sectioning_commands.end())
        return std::nullopt;
    // The index is the level, so the array's order matters: `section` stands third and gives 2.
    return static_cast<std::uint8_t>(found - sectioning_commands.begin());
}

// The name in the result refers to the table's own literal, not to `environment`, so it may
// outlive the argument.
std::optional<VerbatimEnvironment> verbatim(std::string_view environment) {
    const auto found = std::ranges::find(verbatim_environments, environment, &VerbatimEnvironment::name);
    return found == std::end(verbatim_environments) ? std::nullopt : std::optional(*found);
}

}  // namespace quorbin::latex
