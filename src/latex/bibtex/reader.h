#pragma once

#include "latex/bibtex/entry.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::bibtex {

struct KeyedEntry {
    std::string key;
    BibEntry entry;
};

/// Whether the first character of `line` other than white space is `@`. Such a line ends the entry before it,
/// so a mistake in one entry never hides the next.
bool starts_entry(std::string_view line);

/// The entries of a BibTeX text in order, repeated keys included and malformed ones left out. `file` goes
/// into their sites. Macros, concatenations and cross-references are not resolved.
std::vector<KeyedEntry> entries(std::string_view text, std::string_view file);

/// By lower-case name.
using Fields = std::map<std::string, std::string, std::less<>>;

/// The fields in the text after an entry's key, cleaned of braces, up to the first malformed one.
Fields fields(std::string_view body);

/// An author field for showing: given names first, and "et al." after three.
std::string tidy_authors(std::string_view authors);

/// Whether `text` can serve as a citation key.
bool is_key(std::string_view text);

}  // namespace quorbin::latex::bibtex
