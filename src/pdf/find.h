#pragma once

#include "pdf/page_text.h"

namespace quorbin::pdf {

struct Match {
    size_t page = 0;
    Range glyphs;

    bool operator==(const Match&) const = default;
};

/// The occurrences of `query` as a reader sees them: in any case, ligatures as their letters, any white space
/// as one space, and words across a hyphen at the end of a line. They are in order and do not overlap.
/// A search that is stopped gives what it had found.
std::vector<Match> find_all(std::span<const PageText> pages, std::string_view query,
                            std::stop_token stop = {});

/// The result of the last search, and which of its matches is the current one.
class Matches {
public:
    bool empty() const { return all_.empty(); }
    /// Null without matches.
    const Match* current() const { return empty() ? nullptr : &all_[current_]; }
    std::span<const Match> on_page(size_t page) const;

    /// Takes a new result. The current match keeps its number as far as it can.
    void replace(std::vector<Match> matches);
    /// Makes current the first match on `page` or later, else the first of all.
    void select_from(size_t page);
    /// These wrap around.
    void next();
    void previous();

    /// The first line of the current match, to scroll to.
    std::optional<PageRect> current_place(std::span<const PageText> pages) const;
    /// "3 of 17" or "No matches"; empty for a blank query.
    std::string counter(std::string_view query) const;

private:
    std::vector<Match> all_;
    size_t current_ = 0;
};

}  // namespace quorbin::pdf
