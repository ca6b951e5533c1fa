/*
 * Text appended to a growing document is cut into word segments, each stored with the time its
 * fade starts. `record` compares the leaves of the old and new documents and replaces the segments
 * from the first difference on. `frame` then turns the stored times into the fade that is left.
 * Segments exist only while the duration is positive, so `frame` never divides by zero.
 */
#include "tamsi/base/text/view/stream_fade.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

/// The starts of the words from `from` on. A word keeps the white space after it, and each ideograph is one.
std::vector<size_t> word_starts(std::string_view text, size_t from) {
    std::vector<size_t> starts{from};
    bool has_word = false;
    bool at_boundary = false;
    for (const auto [c, offset, size] : utf8::chars(text.substr(from))) {
        const bool is_space = unicode::is_whitespace(c);
        // White space ahead of the first word joins that word: " ab cd" from 0 gives the starts 0
        // and 4.
        if (has_word && !is_space && (at_boundary || unicode::is_cjk(c)))
            starts.push_back(from + offset);
        has_word |= !is_space;
        at_boundary = is_space || unicode::is_cjk(c);
    }
    return starts;
}

}  // namespace

void StreamFadeTracker::set_motion(TextViewMotion motion) {
    motion_ = std::move(motion);
    if (motion_.duration <= Duration())
        clear();
}

void StreamFadeTracker::record(const ParsedDocument& before, const ParsedDocument& after, Instant now) {
    if (motion_.duration <= Duration())
        return;
    const auto leaves = text_leaves(after, before.source.size());
    if (leaves.empty())
        return;
    auto old_leaves = text_leaves(before, leaves.begin()->first.start);
    for (const auto& [key, text] : leaves) {
        // A leaf that is new has no old text to share a prefix with, so all of it fades in.
        const size_t unchanged = common_prefix_size(text, old_leaves[key]);
        auto& segments = segments_[key];
        // Words that are still fading in the unchanged part keep their start times. The rest is
        // cut off first, so that the new segments do not overlap it.
        segments = slice_ranges(segments, {0, unchanged});
        if (unchanged < text.size())
            add_segments(segments, text, unchanged, now);
    }
}

void StreamFadeTracker::add_segments(RangedList<Instant>& segments, std::string_view text, size_t from,
                                     Instant now) const {
    const auto starts = motion_.stagger > Duration() ? word_starts(text, from) : std::vector{from};
    // With a duration of 300 ms and a stagger of 50 ms, 3 words start 50 ms apart, but 11 words
    // only 30 ms apart, the last at 300 ms. The lower bound of 1 covers a single word.
    const Duration step =
        std::min(motion_.stagger, motion_.duration / std::max<Duration::rep>(std::ssize(starts) - 1, 1));
    for (size_t i = 0; i < starts.size(); ++i, now += step)
        segments.push_back({{starts[i], i + 1 < starts.size() ? starts[i + 1] : text.size()}, now});
}

ByLeaf<RangedList<float>> StreamFadeTracker::frame(Instant now) {
    ByLeaf<RangedList<float>> fades;
    for (auto& [key, segments] : segments_) {
        std::erase_if(segments, [&](const auto& segment) { return now - segment.value >= motion_.duration; });
        for (const auto& [range, start] : segments) {
            // Negative for a word whose turn has not come yet; the clamp then keeps the result
            // within 0 and 1.
            const float progress = std::chrono::duration<float>(now - start) / motion_.duration;
            fades[key].push_back({range, std::clamp(1 - motion_.easing.sample(progress), 0.0F, 1.0F)});
        }
    }
    std::erase_if(segments_, [](const auto& entry) { return entry.second.empty(); });
    return fades;
}

}  // namespace quorbin::tamsi::base::text
