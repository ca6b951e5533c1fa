#include "core/review/remap.h"

#include "support/ascii.h"
#include "support/diff.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::core::review {

namespace {

constexpr std::chrono::milliseconds diff_time_limit{250};

/// The boundaries of consecutive tokens, the first of which begins at `start`.
std::vector<size_t> offsets(std::span<const std::string_view> tokens, size_t start) {
    std::vector<size_t> boundaries{start};
    for (auto token : tokens)
        boundaries.push_back(boundaries.back() + token.size());
    return boundaries;
}

/// Whether `at` falls inside a run of white space or inside a run of anything else.
bool splits_word(std::string_view text, size_t at) {
    return at > 0 && at < text.size() && ascii::is_whitespace(text[at - 1]) == ascii::is_whitespace(text[at]);
}

size_t visible_bytes(std::string_view text) {
    return text.size() - static_cast<size_t>(std::ranges::count_if(text, ascii::is_whitespace));
}

}  // namespace

bool is_stretch_of(std::string_view text, Range range) {
    return !range.empty() && range.end <= text.size() && utf8::is_boundary(text, range.start) &&
           utf8::is_boundary(text, range.end);
}

Remap::Remap(std::string_view old_text, std::string_view new_text) : old_text_(old_text) {
    size_t head = common_prefix_size(old_text, new_text);
    size_t tail = common_suffix_size(old_text.substr(head), new_text.substr(head));
    // A change over several lines is aligned by whole words: a common start or end cut inside a word would
    // leave the word's rest to be diffed as a word of its own, unequal to the word it was. Within a line the
    // bytes that stayed are kept to the byte.
    auto spans_lines = [&] {
        auto breaks = [](std::string_view text) { return text.find_first_of("\r\n") != text.npos; };
        return breaks(old_text.substr(head, old_text.size() - head - tail)) ||
               breaks(new_text.substr(head, new_text.size() - head - tail));
    };
    if (spans_lines()) {
        while (head > 0 && (splits_word(old_text, head) || splits_word(new_text, head)))
            --head;
        while (tail > 0 && (splits_word(old_text, old_text.size() - tail) ||
                            splits_word(new_text, new_text.size() - tail)))
            --tail;
    }
    Op middle{{head, old_text.size() - tail}, {head, new_text.size() - tail}, false};

    ops_.push_back({{0, head}, {0, head}, true});
    for (Op lines : align(middle, new_text, line_tokens)) {
        if (lines.same)
            ops_.push_back(lines);
        else
            std::ranges::copy(align_words(lines, new_text), std::back_inserter(ops_));
    }
    ops_.push_back(
        {Range::sized(middle.old_range.end, tail), Range::sized(middle.new_range.end, tail), true});
}

std::vector<Remap::Op> Remap::align(Op whole, std::string_view new_text, Tokenizer tokenize) const {
    auto old_tokens = tokenize(slice(old_text_, whole.old_range));
    auto new_tokens = tokenize(slice(new_text, whole.new_range));
    auto old_at = offsets(old_tokens, whole.old_range.start);
    auto new_at = offsets(new_tokens, whole.new_range.start);
    std::vector<Op> ops;
    for (auto [kind, from, to] : diff(old_tokens, new_tokens, {.time = diff_time_limit})) {
        ops.push_back({{old_at[from.start], old_at[from.end]},
                       {new_at[to.start], new_at[to.end]},
                       kind == DiffOp::Kind::Equal});
    }
    return ops;
}

std::vector<Remap::Op> Remap::align_words(Op whole, std::string_view new_text) const {
    auto old_tokens = word_tokens(slice(old_text_, whole.old_range));
    auto new_tokens = word_tokens(slice(new_text, whole.new_range));
    auto old_at = offsets(old_tokens, whole.old_range.start);
    auto new_at = offsets(new_tokens, whole.new_range.start);

    // Only the words are aligned: were the runs of white space between them aligned too, a line moved
    // past another and edited could match its first word's spaces to the other line's and lose the word,
    // which ties with keeping it.
    auto is_space = [](std::string_view token) { return ascii::is_whitespace(token.front()); };
    std::vector<size_t> old_words;
    std::vector<size_t> new_words;
    std::vector<std::string_view> old_seen;
    std::vector<std::string_view> new_seen;
    for (size_t i = 0; i < old_tokens.size(); ++i) {
        if (!is_space(old_tokens[i])) {
            old_words.push_back(i);
            old_seen.push_back(old_tokens[i]);
        }
    }
    for (size_t i = 0; i < new_tokens.size(); ++i) {
        if (!is_space(new_tokens[i])) {
            new_words.push_back(i);
            new_seen.push_back(new_tokens[i]);
        }
    }

    std::vector<Op> ops;
    auto add = [&](size_t old_from, size_t old_to, size_t new_from, size_t new_to, bool same) {
        if (old_from == old_to && new_from == new_to)
            return;
        Op op{{old_at[old_from], old_at[old_to]}, {new_at[new_from], new_at[new_to]}, same};
        if (!ops.empty() && ops.back().same == same) {
            ops.back().old_range.end = op.old_range.end;
            ops.back().new_range.end = op.new_range.end;
        } else {
            ops.push_back(op);
        }
    };
    // The tokens between two aligned words: what they begin and end with in common stays, the rest changed.
    size_t old_next = 0;
    size_t new_next = 0;
    auto gap = [&](size_t old_to, size_t new_to) {
        size_t head = 0;
        while (old_next + head < old_to && new_next + head < new_to &&
               old_tokens[old_next + head] == new_tokens[new_next + head])
            ++head;
        size_t tail = 0;
        while (old_next + head + tail < old_to && new_next + head + tail < new_to &&
               old_tokens[old_to - tail - 1] == new_tokens[new_to - tail - 1])
            ++tail;
        add(old_next, old_next + head, new_next, new_next + head, true);
        add(old_next + head, old_to - tail, new_next + head, new_to - tail, false);
        add(old_to - tail, old_to, new_to - tail, new_to, true);
        old_next = old_to;
        new_next = new_to;
    };
    for (auto [kind, from, to] : diff(old_seen, new_seen, {.time = diff_time_limit})) {
        if (kind != DiffOp::Kind::Equal)
            continue;
        for (size_t k = 0; k < from.size(); ++k) {
            gap(old_words[from.start + k], new_words[to.start + k]);
            add(old_next, old_next + 1, new_next, new_next + 1, true);
            ++old_next;
            ++new_next;
        }
    }
    gap(old_tokens.size(), new_tokens.size());
    return ops;
}

std::vector<Remap::Op>::const_iterator Remap::op_at(size_t old_offset) const {
    return std::ranges::partition_point(ops_, [&](const Op& op) { return op.old_range.end <= old_offset; });
}

size_t Remap::offset(size_t old_offset) const {
    auto op = op_at(old_offset);
    if (op == ops_.end())
        return ops_.back().new_range.end;
    return op->new_range.start + (op->same ? old_offset - op->old_range.start : 0);
}

std::optional<Range> Remap::range(Range old_range) const {
    if (!is_stretch_of(old_text_, old_range))
        return std::nullopt;

    // White space survives any rewriting, so it only counts where there is nothing else.
    bool only_space = visible_bytes(slice(old_text_, old_range)) == 0;
    auto measure = [&](Range part) {
        return only_space ? part.size() : visible_bytes(slice(old_text_, part));
    };
    auto last = op_at(old_range.end - 1);
    size_t kept = 0;
    for (auto op = op_at(old_range.start); op <= last; ++op)
        kept += op->same ? measure(op->old_range.clamped_to(old_range)) : 0;
    if (2 * kept < measure(old_range))
        return std::nullopt;

    return Range{offset(old_range.start), last->same ? offset(old_range.end - 1) + 1 : last->new_range.end};
}

}  // namespace quorbin::core::review
