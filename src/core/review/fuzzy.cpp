#include "core/review/anchor.h"
#include "core/review/approximate.h"
#include "core/review/words.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::core::review {

namespace {

using fuzzy::Hit;
using WordSpan = std::span<const std::string_view>;

constexpr size_t longest_pattern = 2000;
constexpr size_t search_radius = 128 * 1024;
constexpr size_t evidence_needed = 10;
/// Two texts are near when at most one in so many of their characters, or words, differs.
constexpr size_t nearness = 4;
/// A rival is as good as the best hit within one edit for so many characters, or within the least margin.
constexpr size_t chars_per_margin = 16;
constexpr size_t least_margin = 2;
/// How many of its neighbours may have been deleted along with the text.
constexpr size_t most_vanished_words = 2;
/// Fewer words in a row can agree by chance.
constexpr size_t telling_run = 3;

/// A short phrase has too many near copies to be guessed at.
bool carries_its_own_evidence(WordSpan words) {
    size_t points = 0;
    for (auto word : words)
        points += is_cjk(utf8::decode(word, 0).value) ? 1 : 2;
    return points >= evidence_needed;
}

/// The words that should stand around the anchor.
struct Context {
    WordList before;
    WordList after;
    size_t words_per_error;

    size_t size() const { return before.size() + after.size(); }
};

Context expected_context(const Anchor& anchor) {
    if (const auto& words = anchor.words) {
        return {.before = {words->before.begin(), words->before.end()},
                .after = {words->after.begin(), words->after.end()},
                .words_per_error = 4};
    }
    // Unless the file ended there, the outer end of the prefix and of the suffix may be part of a word.
    auto in_word = [](char32_t c) { return !ends_word(c); };
    std::string_view prefix = anchor.prefix;
    std::string_view suffix = anchor.suffix;
    if (prefix.size() < anchor.offset)
        prefix = slice_from(prefix, utf8::skip_while(prefix, 0, in_word));
    size_t chars = utf8::char_count(suffix);
    if (chars == Anchor::context_chars || chars - count_occurrences(suffix, "\r") == Anchor::context_chars)
        suffix = slice_to(suffix, utf8::skip_back_while(suffix, suffix.size(), in_word));
    return {.before = words_in(prefix), .after = words_in(suffix), .words_per_error = 8};
}

/// Whether `inner` begins with words from among the `outer` ones, which belong beside it.
bool begins_with_run_of(WordSpan inner, WordSpan outer) {
    for (size_t skipped = 0; !outer.empty() && skipped <= saturating_sub(outer.size(), telling_run);
         ++skipped) {
        size_t length = std::min(outer.size() - skipped, inner.size());
        if (nearness * fuzzy::distance(outer.subspan(skipped, length), inner.first(length)) <= length)
            return true;
    }
    return false;
}

WordList reversed(WordSpan words) {
    return {words.rbegin(), words.rend()};
}

struct Scored {
    Hit hit;
    bool confirmed;
    size_t context_distance;
};

/// The part of a text that is searched for an anchor, and what its context says about places in it.
class Vicinity {
public:
    Vicinity(const Anchor& anchor, std::string_view text)
        : anchor_(anchor),
          text_(text),
          window_(window_around(text, anchor.offset)),
          comments_(Comments::of(text, window_)),
          context_(expected_context(anchor)) {}

    /// Whether the words from both sides now follow each other: the text between them was deleted.
    bool context_closed_up() const {
        const auto words = words_in(text_, window_, comments_);
        const WordSpan before = context_.before;
        const WordSpan after = context_.after;
        for (size_t left = 0; left <= std::min(before.size(), most_vanished_words); ++left) {
            for (size_t right = 0; right <= std::min(after.size(), most_vanished_words - left); ++right) {
                if (meet(words, before.first(before.size() - left), after.subspan(right), left + right))
                    return true;
            }
        }
        return false;
    }

    std::vector<Hit> hits(std::u32string_view pattern) const {
        auto hits = fuzzy::search(slice(text_, window_), pattern, pattern.size() / nearness);
        for (Hit& hit : hits)
            hit.range = hit.range + window_.start;
        return hits;
    }

    /// Another sign of a deletion, unless the prefix seen is only the end of a hit that has its own before
    /// it.
    bool prefix_meets_suffix(std::span<const Hit> hits) const {
        auto prefix = trim_end(anchor_.prefix);
        auto suffix = trim_start(anchor_.suffix);
        if (prefix.empty() || suffix.empty())
            return false;
        auto searched = slice_to(text_, window_.end);
        for (size_t at = window_.start; (at = searched.find(prefix, at)) != searched.npos;) {
            at += prefix.size();
            auto excuses = [&](const Hit& hit) {
                return hit.range.end == at && trim_end(slice_to(text_, hit.range.start)).ends_with(prefix);
            };
            if (trim_start(slice_from(text_, at)).starts_with(suffix) && std::ranges::none_of(hits, excuses))
                return true;
        }
        return false;
    }

    Scored score(Hit hit) const {
        const auto& [before, after, words_per_error] = context_;
        auto inner = words_in(text_, hit.range, comments_);
        size_t errors =
            fuzzy::distance(before, words_before(text_, hit.range.start, before.size(), comments_)) +
            fuzzy::distance(after, words_after(text_, hit.range.end, after.size(), comments_));
        bool confirmed = context_.size() > 0 && context_.size() >= words_per_error * errors &&
                         !begins_with_run_of(inner, after) &&
                         !begins_with_run_of(reversed(inner), reversed(before));
        return {hit, confirmed, errors};
    }

private:
    static Range window_around(std::string_view text, size_t offset) {
        offset = std::min(offset, text.size());
        return {utf8::floor_boundary(text, saturating_sub(offset, search_radius)),
                utf8::ceil_boundary(text, offset + search_radius)};
    }

    /// An end of the text stands in for a side that has no words.
    bool meet(WordSpan words, WordSpan before, WordSpan after, size_t vanished) const {
        size_t size = before.size() + after.size();
        if (size < telling_run || words.size() < size)
            return false;
        if (before.empty())
            return window_.start == 0 && std::ranges::equal(words.first(size), after);
        if (after.empty())
            return window_.end == text_.size() && std::ranges::equal(words.last(size), before);
        WordList joined(before.begin(), before.end());
        joined.insert(joined.end(), after.begin(), after.end());
        return vanished < std::min(context_.before.size(), context_.after.size()) &&
               !std::ranges::search(words, joined).empty();
    }

    const Anchor& anchor_;
    std::string_view text_;
    Range window_;
    Comments comments_;
    Context context_;
};

/// The best confirmed hit, unless one elsewhere could just as well be meant.
std::optional<Range> choose(std::span<const Scored> candidates, size_t offset, size_t margin) {
    auto best = std::ranges::min_element(candidates, {}, [&](const Scored& one) {
        return std::tuple(!one.confirmed, one.hit.distance + one.context_distance,
                          abs_diff(one.hit.range.start, offset));
    });
    if (best == candidates.end() || !best->confirmed)
        return std::nullopt;
    auto is_rival = [&](const Scored& other) {
        return !other.hit.range.overlaps(best->hit.range) &&
               (other.confirmed || other.hit.distance <= best->hit.distance + margin);
    };
    return std::ranges::any_of(candidates, is_rival) ? std::nullopt : std::optional(best->hit.range);
}

}  // namespace

std::optional<Range> Anchor::fuzzy_in(std::string_view text) const {
    auto pattern = utf8::to_utf32(exact);
    if (pattern.size() > longest_pattern || !carries_its_own_evidence(words_in(exact)))
        return std::nullopt;
    Vicinity vicinity(*this, text);
    if (vicinity.context_closed_up())
        return std::nullopt;
    auto hits = vicinity.hits(pattern);
    if (vicinity.prefix_meets_suffix(hits))
        return std::nullopt;
    std::vector<Scored> candidates;
    candidates.reserve(hits.size());
    for (Hit hit : hits)
        candidates.push_back(vicinity.score(hit));
    return choose(candidates, offset, std::max(pattern.size() / chars_per_margin, least_margin));
}

}  // namespace quorbin::core::review
