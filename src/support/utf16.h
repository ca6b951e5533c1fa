#pragma once

#include "support/offset.h"
#include "support/range.h"

namespace quorbin {

struct Utf16Space;
/// UTF-16 code units, which input methods and screen readers count in. Never a byte offset: the text's
/// conversions in `utf8.h` and `Rope` go between the two.
using Utf16 = Offset<Utf16Space>;
using Utf16Range = OffsetRange<Utf16>;

}  // namespace quorbin
