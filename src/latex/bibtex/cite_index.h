#pragma once

#include "latex/bibtex/entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::bibtex {

/// Whether `word` occurs in `text` other than right after a letter or digit.
bool starts_a_word(std::string_view text, std::string_view word);

/// Finds bibliography entries by key, year, author and title.
class CiteIndex {
public:
    /// Borrows from the index.
    struct Hit {
        std::string_view key;
        const BibEntry* entry;
    };

    static CiteIndex build(const BibEntries& entries);

    /// The best `limit` entries that match every word of `query`, whatever its case; equally good ones in key
    /// order. Entries from `skipped_file` are passed over.
    std::vector<Hit> search(std::string_view query, std::optional<std::string_view> skipped_file,
                            std::size_t limit) const;

private:
    /// An entry with its texts lowered once, so that a search only compares bytes.
    struct CiteRow {
        std::string key;
        BibEntry entry;
        std::string lower_key;
        std::string lower_title;
        std::string lower_authors;

        int score(std::string_view word) const;
        std::optional<int> score(const std::vector<std::string>& words) const;
    };

    std::vector<CiteRow> rows_;
};

}  // namespace quorbin::latex::bibtex
