#pragma once

#include "latex/bibtex/entry.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorbin::zotero {

/// A Zotero item as the material of a BibTeX entry.
struct Item {
    struct Field {
        /// A literal.
        std::string_view name;
        /// Escaped already, and never blank.
        std::string value;
    };

    /// Unique in the library, and the same at every read of an unchanged one.
    std::string key;
    /// A literal, such as "article".
    std::string_view entry_type;
    std::vector<Field> fields;
    /// For searching and showing. It has no site.
    latex::BibEntry entry;

    /// The entry under `cited_key`, each line ending in a line feed.
    std::string bibtex(std::string_view cited_key) const;
};

/// The key under which to cite an item.
struct Place {
    enum class Kind {
        /// The bibliography describes the work already.
        Existing,
        /// The item's entry must be added under the key.
        New,
    };

    Kind kind = Kind::New;
    std::string key;

    bool operator==(const Place&) const = default;
};

/// The key of an entry that describes the same work, else the first free form of the item's own key.
Place place(const Item& item, const latex::BibEntries& entries);

/// `base` with the suffix numbered `index` of "a" to "z", "aa", "ab" and so on.
std::string suffixed(std::string_view base, size_t index);

/// `base`, or the first of its suffixed forms, that `taken` does not contain. `next_suffix` is where
/// the search starts and ends, so that many claims on one base need not each try every suffix again.
std::string free_key(const std::string& base, const auto& taken, size_t& next_suffix) {
    std::string key = base;
    while (taken.contains(key))
        key = suffixed(base, next_suffix++);
    return key;
}

}  // namespace quorbin::zotero
