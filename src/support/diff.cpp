/*
 * Aligns two token lists by comparing small integers instead of strings. Tokens found in only one
 * list are set aside first; `Differ` then splits what remains at the middle of a shortest path,
 * again and again, and records matches from front to back. Changes are never searched for: they
 * are the gaps between matches, so the tokens set aside turn up there by themselves. One budget is
 * shared by all the splits, and a stretch left unsplit when it runs out becomes a gap too.
 */
#include "support/diff.h"

#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace quorbin {
namespace {

using Clock = std::chrono::steady_clock;
using Tokens = std::span<const std::string_view>;
/// Equal tokens have equal symbols.
using Symbol = uint32_t;
using Symbols = std::span<const Symbol>;

/// The tokens of one list that also occur in the other. The rest cannot match, and leaving them out makes
/// the comparison of a rewritten text quick.
struct Candidates {
    // Both vectors run in parallel, and the token indexes ascend.
    std::vector<Symbol> symbols;
    std::vector<size_t> token_indexes;

    void add(Symbol symbol, size_t token_index) {
        symbols.push_back(symbol);
        token_indexes.push_back(token_index);
    }
};

// Symbols number the old tokens by first appearance. For old "a b a c" and new "a d c" they are 0
// 1 0 2; the new list keeps 0 2 at indexes 0 and 2, and the old one 0 0 2 at 0, 2 and 3.
std::pair<Candidates, Candidates> candidates_of(Tokens old_tokens, Tokens new_tokens) {
    std::unordered_map<std::string_view, Symbol> symbols(old_tokens.size());
    std::vector<Symbol> old_symbols;
    for (const std::string_view token : old_tokens)
        old_symbols.push_back(symbols.try_emplace(token, static_cast<Symbol>(symbols.size())).first->second);

    Candidates in_new;
    std::vector<bool> is_shared(symbols.size());
    for (size_t index = 0; index < new_tokens.size(); ++index) {
        if (const auto found = symbols.find(new_tokens[index]); found != symbols.end()) {
            in_new.add(found->second, index);
            is_shared[found->second] = true;
        }
    }
    Candidates in_old;
    for (size_t index = 0; index < old_symbols.size(); ++index) {
        if (is_shared[old_symbols[index]])
            in_old.add(old_symbols[index], index);
    }
    return {std::move(in_old), std::move(in_new)};
}

/// A point of the edit graph: so many symbols of the old list, and of the new, have been passed.
struct Position {
    ptrdiff_t x;
    ptrdiff_t y;
};

/// How far a search from one corner of the edit graph has come on each diagonal `x - y`.
template <typename Iterator>
class Frontier {
public:
    // There is a spare entry beyond the outermost diagonal on either side, so `advance` can read
    // both neighbours without a check.
    Frontier(Iterator old_symbols, Iterator new_symbols, Position corner)
        : old_(old_symbols),
          new_(new_symbols),
          corner_(corner),
          furthest_(corner.x + corner.y + 3, unreached) {
        furthest(0) = 0;
    }

    /// Allows one more edit, adding the steps it took to `spent`. Returns a point at which this search has
    /// met the one from the opposite corner.
    template <typename Opposite>
    std::optional<Position> advance(ptrdiff_t edits, const Opposite& opposite, size_t& spent) {
        // A diagonal that has reached an edge of the graph is finished, so the range shrinks from
        // then on. With three new symbols, the lowest is -3, -2 and -1 for 3, 4 and 5 edits.
        const ptrdiff_t lowest = edits <= corner_.y ? -edits : edits - 2 * corner_.y;
        const ptrdiff_t highest = edits <= corner_.x ? edits : 2 * corner_.x - edits;
        for (ptrdiff_t diagonal = lowest; diagonal <= highest; diagonal += 2) {
            // Dropping an old symbol comes from the diagonal below and moves x; adding a new one
            // comes from the diagonal above and leaves x. Both neighbours have the other parity,
            // so this round does not overwrite what it still has to read.
            ptrdiff_t x = std::max(furthest(diagonal - 1) + 1, furthest(diagonal + 1));
            // Keeps x within the old list and y, which is `x - diagonal`, within the new one.
            x = std::min({x, corner_.x, corner_.y + diagonal});
            const ptrdiff_t start = x;
            while (x < corner_.x && x - diagonal < corner_.y && old_[x] == new_[x - diagonal])
                ++x;
            // A diagonal without matches costs a step as well, so each round uses up some budget.
            spent += 1 + static_cast<size_t>(x - start);
            furthest(diagonal) = x;
            // The opposite search counts from its own corner, where this diagonal has the number
            // `corner_.x - corner_.y - diagonal`. The two have met once their x values together
            // cover the old list. An unreached entry cannot pass, as x is at most `corner_.x`.
            if (x + opposite.furthest(corner_.x - corner_.y - diagonal) >= corner_.x)
                return Position{x, x - diagonal};
        }
        return std::nullopt;
    }

    // Deduces constness from the object, so that the opposite frontier can be read through a const
    // reference.
    auto& furthest(this auto& self, ptrdiff_t diagonal) {
        return self.furthest_[diagonal + self.corner_.y + 1];
    }

private:
    static constexpr ptrdiff_t unreached = -1;

    Iterator old_;
    Iterator new_;
    Position corner_;
    std::vector<ptrdiff_t> furthest_;
};

/// What is left to spend of a `DiffLimit`.
class Budget {
public:
    explicit Budget(const DiffLimit& limit)
        : deadline_(limit.time ? Clock::now() + *limit.time : Clock::time_point::max()),
          cost_(limit.cost.value_or(std::numeric_limits<size_t>::max())) {}

    // Asked once a round, so the round under way may overrun the limit.
    bool left() const { return spent_ < cost_ && Clock::now() < deadline_; }
    size_t& spent() { return spent_; }

private:
    Clock::time_point deadline_;
    size_t cost_;
    size_t spent_ = 0;
};

/// A point halfway along a shortest path, unless the budget runs out first. The lists differ in their first
/// symbols and in their last.
std::optional<Position> find_middle(Symbols a, Symbols b, Budget& budget) {
    const Position corner{std::ssize(a), std::ssize(b)};
    Frontier forward(a.begin(), b.begin(), corner);
    Frontier backward(a.rbegin(), b.rbegin(), corner);
    // Starts at one edit because the first and last symbols differ, so without an edit neither
    // search leaves its corner.
    for (ptrdiff_t edits = 1; budget.left(); ++edits) {
        if (const auto met = forward.advance(edits, backward, budget.spent()))
            return met;
        // Turns a point counted from the end into one from the start: with corner (5, 4), (2, 1)
        // becomes (3, 3).
        if (const auto met = backward.advance(edits, forward, budget.spent()))
            return Position{corner.x - met->x, corner.y - met->y};
    }
    return std::nullopt;
}

class Differ {
public:
    Differ(Tokens old_tokens, Tokens new_tokens, const DiffLimit& limit) : budget_(limit) {
        std::tie(old_, new_) = candidates_of(old_tokens, new_tokens);
        align(old_.symbols, new_.symbols);
        // Covers whatever follows the last match, or both lists whole if nothing matched.
        add_change_up_to(old_tokens.size(), new_tokens.size());
    }

    std::vector<DiffOp> take_ops() { return std::move(ops_); }

private:
    // Matches must be added in ascending order, as `add_matches` extends the last op: prefix, both
    // halves, then suffix. If one side is empty or no middle is found, nothing is added here, and
    // the next match closes the gap.
    void align(Symbols a, Symbols b) {
        const size_t prefix = std::ranges::mismatch(a, b).in1 - a.begin();
        add_matches(a.first(prefix), b.first(prefix));
        a = a.subspan(prefix);
        b = b.subspan(prefix);

        const size_t suffix = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin();
        const Symbols changed_a = a.first(a.size() - suffix);
        const Symbols changed_b = b.first(b.size() - suffix);
        if (!changed_a.empty() && !changed_b.empty()) {
            if (const auto middle = find_middle(changed_a, changed_b, budget_)) {
                align(changed_a.first(middle->x), changed_b.first(middle->y));
                align(changed_a.subspan(middle->x), changed_b.subspan(middle->y));
            }
        }
        add_matches(a.last(suffix), b.last(suffix));
    }

    void add_matches(Symbols a, Symbols b) {
        for (size_t index = 0; index < a.size(); ++index) {
            // The spans are views into the candidates' own vectors, so the address of a symbol
            // gives its index there, and that gives the index of its token. The vectors must
            // therefore stay put during `align`.
            const size_t old_index = old_.token_indexes[&a[index] - old_.symbols.data()];
            const size_t new_index = new_.token_indexes[&b[index] - new_.symbols.data()];
            add_change_up_to(old_index, new_index);
            if (ops_.empty() || ops_.back().kind != DiffOp::Kind::Equal)
                ops_.push_back({DiffOp::Kind::Equal, Range::at(old_index), Range::at(new_index)});
            ++ops_.back().old_range.end;
            ++ops_.back().new_range.end;
        }
    }

    // Fills the gap since the last op. For "a b c" and "a x c", the match of "c" finds 1 to 2 open
    // on both sides and adds a Replace; with no gap, the Equal op simply grows.
    void add_change_up_to(size_t old_end, size_t new_end) {
        using enum DiffOp::Kind;
        const Range removed{ops_.empty() ? 0 : ops_.back().old_range.end, old_end};
        const Range added{ops_.empty() ? 0 : ops_.back().new_range.end, new_end};
        if (!removed.empty() || !added.empty())
            ops_.push_back({removed.empty() ? Insert : added.empty() ? Delete : Replace, removed, added});
    }

    Candidates old_;
    Candidates new_;
    Budget budget_;
    std::vector<DiffOp> ops_;
};

template <typename FirstTokenSize>
std::vector<std::string_view> tokenize(std::string_view text, FirstTokenSize first_token_size) {
    std::vector<std::string_view> tokens;
    // Each token must hold at least one byte, or the loop would not end.
    for (; !text.empty(); text.remove_prefix(tokens.back().size()))
        tokens.push_back(slice_to(text, first_token_size(text)));
    return tokens;
}

}  // namespace

std::vector<DiffOp> diff(Tokens old_tokens, Tokens new_tokens, DiffLimit limit) {
    return Differ(old_tokens, new_tokens, limit).take_ops();
}

std::vector<std::string_view> line_tokens(std::string_view text) {
    return tokenize(text, [](std::string_view rest) {
        const size_t end = utf8::skip_while(rest, 0, [](char32_t c) { return c != '\n' && c != '\r'; });
        // The last line may have no break, which puts this size one past the end; `tokenize`
        // advances by the size of the slice instead.
        return end + (rest.substr(end).starts_with("\r\n") ? 2 : 1);
    });
}

std::vector<std::string_view> word_tokens(std::string_view text) {
    return tokenize(text, [](std::string_view rest) {
        // The first character sets the kind of its run, so it always belongs to it: "a  b" gives
        // "a", "  " and "b".
        const bool is_space = unicode::is_whitespace(utf8::decode(rest, 0).value);
        return utf8::skip_while(rest, 0, [&](char32_t c) { return unicode::is_whitespace(c) == is_space; });
    });
}

}  // namespace quorbin
