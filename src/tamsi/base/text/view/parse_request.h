#pragma once

#include "support/result.h"
#include "tamsi/base/text/model/document.h"
#include "tamsi/base/text/model/extensions.h"

namespace quorbin::tamsi::base::text {

enum class TextFormat : std::uint8_t { Markdown, Html };

/// A text to parse. It owns all it needs, so it can go to a worker.
struct ParseRequest {
    SharedString text;
    TextFormat format = TextFormat::Markdown;
    SharedExtensions extensions = MarkdownExtensions::none();
    /// The document of a Markdown text that `text` starts with. Only as much of it is parsed again as the
    /// rest can change, and blocks that come out the same are shared.
    std::optional<ParsedDocument> previous;
};

Result<ParsedDocument> parse_content(const ParseRequest& request);

}  // namespace quorbin::tamsi::base::text
