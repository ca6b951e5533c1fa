#pragma once

#include "platform/task/clock.h"
#include "tamsi/base/motion/easing.h"
#include "tamsi/base/text/inline/ranged.h"
#include "tamsi/base/text/model/text_leaf.h"

namespace quorbin::tamsi::base::text {

/// How appended text fades in.
struct TextViewMotion {
    /// Of one word's fade. Zero shows text at once.
    Duration duration{};
    /// The longest delay from one word to the next. Many words at once all start within `duration`.
    Duration stagger{};
    Easing easing;
};

/// Which words of a growing document are still fading in.
class StreamFadeTracker {
public:
    void set_motion(TextViewMotion motion);
    /// Starts the fade of what `after` has beyond `before`, whose source it continues.
    void record(const ParsedDocument& before, const ParsedDocument& after, Instant now);
    void clear() { segments_.clear(); }

    /// How much of its fade each range has left, from 1 to 0. Empty once all have ended.
    ByLeaf<RangedList<float>> frame(Instant now);

private:
    void add_segments(RangedList<Instant>& segments, std::string_view text, size_t from, Instant now) const;

    TextViewMotion motion_;
    /// With the time at which each starts.
    ByLeaf<RangedList<Instant>> segments_;
};

}  // namespace quorbin::tamsi::base::text
