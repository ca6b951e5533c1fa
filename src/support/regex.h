#pragma once

#include "support/function_ref.h"
#include "support/range.h"
#include "support/result.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {

struct RegexOptions {
    bool ignore_case = false;
    /// Matches start and end at word boundaries, in any script. A `\b` in the pattern knows only ASCII.
    bool whole_word = false;
    /// `\w`, `\d` and `\s` cover all of Unicode and not only ASCII, as users expect of what they type.
    bool unicode_classes = false;
    /// The most memory that the compiled expression may take.
    size_t size_limit = 8 << 20;
};

/// One match. It points into the text that was searched. Group 0 is the whole match.
class RegexMatch {
public:
    Range range() const { return range_in(subject_, groups_.front()); }
    std::string_view text() const { return groups_.front(); }

    /// Nothing for a group that took no part in the match.
    std::optional<std::string_view> group(size_t index) const;
    /// The group's text; empty if it took no part.
    std::string_view operator[](size_t index) const { return group(index).value_or(""); }

private:
    friend class Regex;

    std::string_view subject_;
    std::vector<std::string_view> groups_;  // A null view for a group that took no part.
};

/// A regular expression over UTF-8 that is matched in linear time: there is no look-around and there are no
/// back-references. Copies are cheap, and any number of threads may search at once.
class Regex {
public:
    /// For a pattern that is part of the program: one that does not compile is a panic.
    explicit Regex(std::string_view pattern, RegexOptions options = {});

    /// The error is one line. Its code is `std::errc::value_too_large` if the size limit was exceeded.
    static Result<Regex> compile(std::string_view pattern, RegexOptions options = {});

    /// A pattern that matches exactly `text`.
    static std::string escape(std::string_view text);

    const std::string& pattern() const;

    /// True only if searching a whole text is sure to find what searching each line alone would: the
    /// pattern has no anchor and cannot match a line end. It errs towards false.
    bool is_line_local() const;

    /// Whether it matches anywhere in `text`.
    bool is_match(std::string_view text) const;
    /// The first match that starts at or after `from`. Anchors and boundaries still see the whole text.
    std::optional<RegexMatch> find(std::string_view text, size_t from = 0) const;
    /// Visits the matches from left to right, without overlaps, while `visit` returns true.
    void for_each_match(std::string_view text, FunctionRef<bool(const RegexMatch&)> visit) const;
    std::vector<RegexMatch> find_all(std::string_view text) const;

    /// `replacement` with `$1`, `${1}` and `${name}` replaced by those groups of `match`, and `$$` by "$".
    /// A dollar sign that names no group of the pattern stays as it is.
    std::string expand(const RegexMatch& match, std::string_view replacement) const;
    /// Replaces every match by the expansion of `replacement`.
    std::string replace_all(std::string_view text, std::string_view replacement) const;
    std::string replace_all(std::string_view text,
                            FunctionRef<std::string(const RegexMatch&)> replacement) const;

private:
    struct Program;

    explicit Regex(std::shared_ptr<const Program> program);

    std::shared_ptr<const Program> program_;
};

}  // namespace quorbin
