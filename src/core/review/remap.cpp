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
    Op middle{{head, old_text.size() - tail}, {head, new_text.size() - tail}, false};

    ops_.push_back({{0, head}, {0, head}, true});
    for (Op lines : align(middle, new_text, line_tokens)) {
        if (lines.same)
            ops_.push_back(lines);
        else
            std::ranges::copy(align(lines, new_text, word_tokens), std::back_inserter(ops_));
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
