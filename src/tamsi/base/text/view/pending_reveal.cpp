#include "tamsi/base/text/view/pending_reveal.h"

namespace quorbin::tamsi::base::text {

namespace {

constexpr std::chrono::seconds time_limit{1};
constexpr int max_attempts = 7;

}  // namespace

bool PendingReveal::remap(const LeafRemap& remap) {
    auto* position = std::get_if<LeafPosition>(&target_);
    const auto mapped =
        position ? remap.map({position->key, Range::sized(position->offset, 1)}) : std::nullopt;
    if (mapped)
        position->key = mapped->key;
    return mapped.has_value();
}

bool PendingReveal::has_expired(Instant now) const {
    return now - started_ > time_limit || attempts_ > max_attempts;
}

std::optional<size_t> PendingReveal::block_index(const ParsedDocument& document) const {
    if (const auto* index = std::get_if<size_t>(&target_))
        return *index < document.blocks.size() ? std::optional(*index) : std::nullopt;
    const size_t start = std::get<LeafPosition>(target_).key.start;
    // From the end: the footnotes are there, and their sources may lie inside other blocks.
    for (size_t i = document.blocks.size(); i-- > 0;) {
        const auto span = document.blocks[i]->span();
        bool holds = span && span->start <= start;
        if (!span)
            document.blocks[i]->walk(
                [&](const BlockNode& block) { holds |= block.span().value_or(Span()).contains(start); });
        if (holds)
            return i;
    }
    return std::nullopt;
}

std::optional<std::pair<TextLeafKey, RevealAt>> PendingReveal::request() {
    report_->reset();
    const auto* position = std::get_if<LeafPosition>(&target_);
    return position ? std::optional(std::pair(position->key, RevealAt{report_, position->offset}))
                    : std::nullopt;
}

std::optional<RevealReport> PendingReveal::progress() {
    attempts_ += *report_ && !(*report_)->visible;
    return *report_;
}

}  // namespace quorbin::tamsi::base::text
