#pragma once

#include "support/range.h"

#include <string>
#include <string_view>

namespace quorbin::test {

/// A text and its selection, which a test writes as one string: the selection between « and », or a caret as
/// |.
struct MarkedText {
    std::string text;
    Range selection;
};

/// Takes the marks out of `marked`. Without a «, the first | is the caret, and any other | is text.
MarkedText unmark(std::string_view marked);
/// `text` with `selection` marked as `unmark` reads it.
std::string mark(std::string text, Range selection);

}  // namespace quorbin::test
