#pragma once

#include "support/regex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::base::input {

enum class SyntaxContext : uint8_t { Code, String, Comment };

struct BracketPair {
    std::string open;
    std::string close;
};

struct AutoClosingPair {
    std::string open;
    std::string close;
    /// The contexts in which the closer is not inserted.
    std::vector<SyntaxContext> not_in;

    bool is_quote() const { return open == close; }
    bool excludes(SyntaxContext context) const;
};

/// Both patterns are searched for anywhere in the text they are given.
struct IndentationRules {
    std::optional<Regex> increase;
    std::optional<Regex> decrease;
};

/// What the editing rules need to know of a language. The defaults suit most.
struct LanguageConfig {
    std::vector<BracketPair> brackets = default_brackets();
    /// Without this list the brackets close themselves, in every context.
    std::optional<std::vector<AutoClosingPair>> auto_closing_pairs = default_auto_closing_pairs();
    /// Besides white space and the end of the text, the characters before which a closer is inserted.
    std::string close_before = ";:.,=}])>";
    IndentationRules indentation_rules;

    static std::vector<BracketPair> default_brackets();
    static std::vector<AutoClosingPair> default_auto_closing_pairs();

    /// The pairs that close themselves, in order of precedence. Neither string of a pair is empty.
    std::vector<AutoClosingPair> closing_pairs() const;

    /// Whether the line after `line` is indented one level deeper.
    bool opens_indent(std::string_view line) const;
    /// Whether `line` belongs one level further out.
    bool closes_indent(std::string_view line) const;
};

}  // namespace quorbin::tamsi::base::input
