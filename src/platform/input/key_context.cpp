/*
 * Stores the names and key=value pairs of a context as one string separated by spaces, and tests
 * paths of such contexts against predicates. Parsing turns a predicate's text into a tree of
 * shared, constant nodes; asking for a depth then tries the tree from the deepest context
 * outwards. The depth tells how many leading contexts the match was found with.
 */
#include "platform/input/key_context.h"

#include "support/strings.h"

#include <algorithm>

namespace quorbin {

KeyContext& KeyContext::add(std::string_view name) {
    if (!entries_.empty())
        entries_ += ' ';
    entries_ += name;
    return *this;
}

KeyContext& KeyContext::set(std::string_view key, std::string_view value) {
    return add(fmt::format("{}={}", key, value));
}

// A bare name gives an empty value, and the first of several equal keys wins. The result points
// into entries_, so adding to the context may leave it dangling.
std::optional<std::string_view> KeyContext::get(std::string_view key) const {
    for (std::string_view rest = entries_; !rest.empty();) {
        auto entry = rest.substr(0, rest.find(' '));
        rest.remove_prefix(std::min(entry.size() + 1, rest.size()));
        if (consume_prefix(entry, key) && (entry.empty() || consume_prefix(entry, "=")))
            return entry;
    }
    return std::nullopt;
}

struct KeyContextPredicate::Node {
    enum class Kind { Name, Equal, NotEqual, Not, And, Or, Descendant };

    Kind kind;
    std::string key;
    std::string value;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;

    /// At the last context of `path`, which is a start of `whole`.
    bool holds(KeyContextPath path, KeyContextPath whole) const {
        switch (kind) {
        case Kind::Name: return !path.empty() && path.back().contains(key);
        case Kind::Equal: return !path.empty() && path.back().get(key) == value;
        case Kind::NotEqual: return path.empty() || path.back().get(key) != value;
        // Looks at the whole path: "!Editor" fails if any context in it, even a deeper one, has
        // the name Editor.
        case Kind::Not: return !left->deepest(whole, whole);
        case Kind::And: return left->holds(path, whole) && right->holds(path, whole);
        case Kind::Or: return left->holds(path, whole) || right->holds(path, whole);
        // The left side may match at any shallower depth, not just the one above: for the path A,
        // C, B, "A > B" holds at depth 3.
        case Kind::Descendant:
            return !path.empty() && right->holds(path, whole) &&
                   left->deepest(path.first(path.size() - 1), whole);
        }
        return false;
    }

    std::optional<std::size_t> deepest(KeyContextPath path, KeyContextPath whole) const {
        // Depth 0 is tried as well, since != holds on an empty path. Zero is therefore a match,
        // unlike nullopt.
        for (std::size_t depth = path.size() + 1; depth-- > 0;) {
            if (holds(path.first(depth), whole))
                return depth;
        }
        return std::nullopt;
    }
};

class KeyContextPredicate::Parser {
public:
    using Parsed = Result<std::shared_ptr<const Node>>;

    explicit Parser(std::string_view source) : rest_(source) {}

    Parsed whole() {
        auto node = TRY(binary(0));
        if (!is_blank(rest_))
            return fail("unexpected \"{}\"", rest_);
        return node;
    }

private:
    using enum Node::Kind;

    /// From the loosest to the tightest.
    static constexpr std::pair<std::string_view, Node::Kind> operators[] = {
        {">", Descendant}, {"||", Or}, {"&&", And}};

    static std::shared_ptr<const Node> make(Node node) {
        return std::make_shared<const Node>(std::move(node));
    }

    bool take(std::string_view token) {
        rest_ = trim_start(rest_);
        return consume_prefix(rest_, token);
    }

    // Each level reads operands of the next tighter one, and the loop groups to the left: "a > b
    // && c > d" becomes (a > (b && c)) > d.
    Parsed binary(std::size_t level) {
        if (level == std::size(operators))
            return operand();
        auto left = TRY(binary(level + 1));
        while (take(operators[level].first)) {
            auto right = TRY(binary(level + 1));
            left = make({.kind = operators[level].second, .left = left, .right = right});
        }
        return left;
    }

    Parsed operand() {
        // Negates just the next operand, comparison included: "!a == b && c" means that a == b is
        // negated and c is not.
        if (take("!")) {
            auto negated = TRY(operand());
            return make({.kind = Not, .left = negated});
        }
        if (take("(")) {
            auto inner = TRY(binary(0));
            if (!take(")"))
                return fail("a parenthesis is not closed");
            return inner;
        }
        Node node{.kind = Name, .key = TRY(name())};
        // The longer == is tried before =, or its second sign would be left where a name is
        // expected.
        node.kind = take("!=") ? NotEqual : take("==") || take("=") ? Equal : Name;
        if (node.kind != Name)
            node.value = TRY(name());
        return make(std::move(node));
    }

    Result<std::string> name() {
        rest_ = trim_start(rest_);
        auto found = rest_.substr(0, rest_.find_first_of(" \t()!=&|>"));
        if (found.empty())
            return fail("a name is missing before \"{}\"", rest_);
        rest_.remove_prefix(found.size());
        return std::string(found);
    }

    std::string_view rest_;
};

Result<KeyContextPredicate> KeyContextPredicate::parse(std::string_view source) {
    KeyContextPredicate predicate;
    predicate.source_ = source;
    if (!is_blank(source))
        predicate.root_ = TRY(with_context(Parser(source).whole(), "invalid key context \"{}\"", source));
    return predicate;
}

std::optional<std::size_t> KeyContextPredicate::depth_in(KeyContextPath path) const {
    // Without a root, as after a blank source, the match is at full depth, even for an empty path.
    return root_ ? root_->deepest(path, path) : path.size();
}

}  // namespace quorbin
