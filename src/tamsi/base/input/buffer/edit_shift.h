#pragma once

#include "support/range.h"

#include <cstddef>

namespace quorbin::tamsi::base::input {

/// An edit as seen by whatever holds offsets into the text: which bytes went, and how many came.
struct EditShift {
    Range range;
    size_t new_length = 0;

    /// How far the edit moves the text after it.
    ptrdiff_t delta() const { return ptrdiff_t(new_length) - ptrdiff_t(range.size()); }

    bool operator==(const EditShift&) const = default;
};

}  // namespace quorbin::tamsi::base::input
