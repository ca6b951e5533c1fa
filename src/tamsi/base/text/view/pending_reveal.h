#pragma once

#include "platform/task/clock.h"
#include "tamsi/base/text/reveal_at.h"
#include "tamsi/base/text/view/leaf_remap.h"

namespace quorbin::tamsi::base::text {

/// A place to bring into view, from the request until the element that draws it has seen it there.
class PendingReveal {
public:
    PendingReveal(RevealTarget target, Instant started) : target_(target), started_(started) {}

    /// Follows the target into the next version of the document. False if it is not there.
    bool remap(const LeafRemap& remap);
    bool has_expired(Instant now) const;

    /// The top-level block that holds the target.
    std::optional<size_t> block_index(const ParsedDocument& document) const;
    /// Whether the last frame drew the target.
    bool was_laid_out() const { return report_->has_value(); }
    /// What to ask of the leaves in a new frame; none if the target is a whole block.
    std::optional<std::pair<TextLeafKey, RevealAt>> request();
    /// What they answered. Each frame in which the target was drawn out of sight counts as an attempt.
    std::optional<RevealReport> progress();

private:
    RevealTarget target_;
    Instant started_;
    std::shared_ptr<std::optional<RevealReport>> report_ = std::make_shared<std::optional<RevealReport>>();
    int attempts_ = 0;
};

}  // namespace quorbin::tamsi::base::text
