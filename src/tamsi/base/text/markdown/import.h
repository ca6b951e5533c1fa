#pragma once

#include "tamsi/base/text/model/document.h"
#include "tamsi/base/text/model/extensions.h"

namespace quorbin::tamsi::base::text::markdown {

/// Any bytes give a document. `source_offset` is added to every span, for a text that is the tail of a longer
/// one. Any thread.
ParsedDocument parse(SharedString text, const MarkdownExtensions& extensions = {}, size_t source_offset = 0);

/// How far back the meaning of `document` can change when text is appended to it: the start of a line before
/// which no block can, unless the new text defines something.
size_t reparse_start(const ParsedDocument& document, const MarkdownExtensions& extensions);

}  // namespace quorbin::tamsi::base::text::markdown
