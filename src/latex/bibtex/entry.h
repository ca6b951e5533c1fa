#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quorbin::latex {

/// Where a name is defined.
struct Site {
    /// A project path.
    std::string file;
    /// From 0.
    std::uint32_t line = 0;
    /// From 0, in characters.
    std::uint32_t column = 0;

    /// "chapters/intro.tex:12", the line counted from 1 as people read it.
    std::string location() const { return file + ':' + std::to_string(line + 1); }
    bool operator==(const Site&) const = default;
};

/// A bibliography entry, ready to show. That of a `\bibitem` has only its site.
struct BibEntry {
    Site site;
    std::string title;
    std::string authors;
    std::string year;

    bool operator==(const BibEntry&) const = default;
};

/// By citation key.
using BibEntries = std::map<std::string, BibEntry, std::less<>>;

}  // namespace quorbin::latex
