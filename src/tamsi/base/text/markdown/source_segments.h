#pragma once

#include "tamsi/base/text/model/mark.h"

// Which bytes of the Markdown each shown byte came from. `source` is what one node covers, and `offset` where
// that lies in the document. What is shown but not found in the source gets no segment.
namespace quorbin::tamsi::base::text::markdown {

/// For prose, in which escapes and character references were decoded.
SourceSegments source_segments(std::string_view source, std::string_view shown, size_t offset);

/// For code, between fences or not.
SourceSegments code_source_segments(std::string_view source, std::string_view code, size_t offset);

}  // namespace quorbin::tamsi::base::text::markdown
