#pragma once

#include "support/function_ref.h"
#include "support/range.h"
#include "support/regex.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Finding and replacing in the files of a project. No match spans lines, and none is empty.
namespace quorbin::latex::search {

struct Query {
    std::string text;
    bool match_case = false;
    bool whole_word = false;
    bool regular_expression = false;

    bool operator==(const Query&) const = default;
};

/// A compiled query. Copies are cheap, and any number of threads may use one at once.
struct Matcher {
    Regex expression;
    /// Whether a replacement goes in verbatim, with no groups expanded.
    bool literal = true;
    /// Whether one pass over a whole text finds what a pass over each line would.
    bool whole_text = false;

    /// Nothing for an empty query. An error is worded for the user.
    static Result<std::optional<Matcher>> create(const Query& query);

    /// Visits the matches that are not empty, from left to right, while `visit` returns true.
    void matches(std::string_view text, FunctionRef<bool(const RegexMatch&)> visit) const;
};

struct Hit {
    Range range;
    /// From 0.
    size_t line = 0;
    /// The line, shortened around the match.
    std::string snippet;
    Range snippet_range;

    bool operator==(const Hit&) const = default;
};

struct FileHits {
    std::string path;
    std::vector<Hit> hits;
};

/// The first `limit` matches.
std::vector<Hit> search_text(std::string_view text, const Matcher& matcher, size_t limit);

struct Replaced {
    std::string text;
    size_t count = 0;
};

/// Replaces every match. Line ends stay as they are.
Replaced replace_text(std::string_view text, const Matcher& matcher, std::string_view replacement);

/// A text to show, and where the match lies in it.
struct Preview {
    std::string text;
    Range range;

    bool operator==(const Preview&) const = default;
};

/// `line` without its indentation and shortened around `match`, with "…" where it was cut.
Preview snippet(std::string_view line, Range match);

/// Shortens the start of `text` so that `match` shows within `width` characters. The caller clips the end.
Preview fit(std::string_view text, Range match, size_t width);

/// Whether the file at a project path takes part: a source, bibliography or text file that is not hidden.
bool is_searchable(std::string_view path);

}  // namespace quorbin::latex::search
