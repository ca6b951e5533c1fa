#pragma once

#include "support/range.h"
#include "support/result.h"
#include "syntax/language.h"
#include "syntax/shorthand.h"
#include "tamsi/base/input/display/fold_range.h"
#include "tamsi/component/highlighter/text_cutter.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {
class Rope;
}

namespace quorbin::tamsi::highlighter {

using base::input::FoldRange;
struct LanguageQueries;

/// A stretch of text under a name of the highlight theme, such as "keyword".
struct NamedRange {
    Range range;
    std::string_view name;
};

/// Stands in for a grammar where a language is simple enough to be read anew for every request.
struct LanguageScanner {
    /// Those that overlap `range`. Their names must last as long as the program.
    std::vector<NamedRange> (*captures)(const Rope& text, Range range);
    /// Those that touch the rows from `first_row` to `last_row`.
    std::vector<FoldRange> (*folds)(const Rope& text, size_t first_row, size_t last_row);
};

/// How a language is highlighted. With neither a grammar nor a scanner it is only a name.
struct LanguageConfig {
    std::string name;
    std::optional<syntax::Language> grammar;
    /// What the grammar reads in place of the text, where runs of it need no nodes of their own.
    std::optional<syntax::Shorthand> shorthand;
    std::optional<LanguageScanner> scanner;
    /// Cuts a long text into parts that read alone, so that its trees are kept only for the parts shown or
    /// edited.
    TextCutterFactory cutter;
    /// The languages that it may embed.
    std::vector<std::string> injection_languages;
    /// Query sources.
    std::string highlights;
    std::string injections;
    std::string locals;
};

/// The languages that can be highlighted; to begin with, "json" and "text". Any thread may use it.
class LanguageRegistry {
public:
    static LanguageRegistry& singleton();

    LanguageRegistry();

    /// Both replace what was registered under `name`.
    void register_language(std::string name, LanguageConfig config);
    void register_fold_query(std::string name, std::string source);

    /// Null if there is none. Case matters; "plain", "plaintext" and "jsonc" find the built-in languages.
    std::shared_ptr<const LanguageConfig> language(std::string_view name) const;
    Result<syntax::Language> grammar(std::string_view name) const;
    std::optional<std::string> fold_query(std::string_view name) const;

    /// Compiled on first use, and again after any registration.
    Result<std::shared_ptr<const LanguageQueries>> language_queries(std::string_view name);
    /// Whether `language_queries` would answer at once. Compiling can take several frames.
    bool has_compiled_queries(std::string_view name) const;
    /// Compiles the queries of `name` on a worker, so that the first highlighter of the language, which asks
    /// for them when a file opens, finds them ready or being compiled. The job holds on to this registry:
    /// any other than the process-wide one must outlive the short jobs it started.
    void prepare_queries(std::string name);

    /// `name` if it is registered, else its `language_name`.
    std::string editing_language_name(std::string_view name) const;

    /// Raised by every registration.
    std::uint64_t version() const { return version_; }

private:
    template <typename T>
    using Table = std::map<std::string, T, std::less<>>;

    void changed();

    mutable std::mutex mutex_;
    /// One per language, held while its queries are compiled, apart from the tables: one who asks for queries
    /// that are being compiled waits for them rather than compiling them again, and no other language waits.
    Table<std::shared_ptr<std::mutex>> compiling_;
    Table<std::shared_ptr<const LanguageConfig>> languages_;
    Table<std::string> fold_queries_;
    Table<std::shared_ptr<const LanguageQueries>> query_cache_;
    std::atomic<std::uint64_t> version_ = 0;
};

/// The language that a word such as "py" or "YML" stands for, in lower case.
std::string language_name(std::string_view word);

}  // namespace quorbin::tamsi::highlighter
