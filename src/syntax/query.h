#pragma once

#include "support/result.h"
#include "syntax/budget.h"
#include "syntax/language.h"
#include "syntax/node.h"
#include "syntax/source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TSQuery;

namespace quorbin::syntax {

class TextPredicate;

/// A `(#set! key value)` of a pattern.
struct Property {
    std::string key;
    std::optional<std::string> value;
};

struct Pattern {
    /// Where it stands in the query's source.
    Range source;
    /// Whether it has a single root node.
    bool rooted = false;
    /// Whether it can match across the repeated children of a node.
    bool non_local = false;
    std::vector<Property> properties;

    /// The last setting of `key`, or null.
    const Property* property(std::string_view key) const;
};

/// Compiled patterns over the trees of one language. Any number of threads may run a const query at once.
///
/// Matches are filtered by `#eq?`, `#match?` and `#any-of?`, and by the `not-` and `any-` forms of these.
/// Other predicates are ignored.
class Query {
public:
    /// The error names the place in `source` that is wrong.
    static Result<Query> compile(Language language, std::string_view source);

    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;
    ~Query();

    /// By capture index, without the `@`.
    std::span<const std::string> capture_names() const { return capture_names_; }
    std::optional<std::uint32_t> capture_index(std::string_view name) const;

    std::span<const Pattern> patterns() const { return patterns_; }
    /// The pattern matches no more. The others keep their indices.
    void disable_pattern(size_t index);

private:
    friend class QueryCursor;

    explicit Query(TSQuery* raw);
    Result<void> read_pattern(std::uint32_t index);

    std::unique_ptr<TSQuery, void (*)(TSQuery*)> raw_;
    std::vector<std::string> capture_names_;
    std::vector<Pattern> patterns_;
    /// By pattern.
    std::vector<std::vector<TextPredicate>> predicates_;
};

struct Capture {
    Node node;
    /// Into `Query::capture_names`.
    std::uint32_t index;
};

struct Match {
    /// Into `Query::patterns`.
    size_t pattern;
    /// Valid until the cursor moves on.
    std::span<const Capture> captures;
};

struct QueryOptions {
    /// Only matches that intersect it are reported.
    std::optional<Range> range;
    /// Only matches that start at most this many levels below the root.
    std::optional<std::uint32_t> max_start_depth;
    Budget budget;
};

/// Runs queries. Keep one for many runs, so that its buffers are reused.
class QueryCursor {
public:
    QueryCursor();
    QueryCursor(QueryCursor&&) noexcept;
    QueryCursor& operator=(QueryCursor&&) noexcept;
    ~QueryCursor();

    /// Starts a run over `root` and its descendants. The query, the tree and the text must outlive the run.
    void start(const Query& query, Node root, Source text, QueryOptions options = {});

    /// The next match that passes its pattern's predicates.
    std::optional<Match> next_match();

    /// Whether the run ended because its budget was spent.
    bool gave_up() const;

private:
    struct State;

    std::unique_ptr<State> state_;
};

}  // namespace quorbin::syntax
