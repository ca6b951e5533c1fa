#pragma once

#include "tamsi/base/input/buffer/edit_shift.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace quorbin::tamsi::base::input {

/// The latest edits of a text, each with the generation it made, so that a reader who last saw an older
/// generation learns what changed since without comparing the texts.
class ChangeLog {
public:
    /// `shift` counts in the text as it was just before it, and made `generation`, one more than the last.
    void record(uint64_t generation, EditShift shift);

    /// One replacement that covers every edit after `generation` up to `current`, its range in the text as it
    /// was at `generation`: empty when they are the same. None when those edits are no longer all kept.
    std::optional<EditShift> since(uint64_t generation, uint64_t current) const;

private:
    /// Enough for the edits between two frames; many carets typing at once may outgrow it.
    static constexpr size_t capacity = 256;

    std::deque<std::pair<uint64_t, EditShift>> entries_;
};

}  // namespace quorbin::tamsi::base::input
