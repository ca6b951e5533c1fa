#pragma once

#include "tamsi/base/text/render/node_context.h"

namespace quorbin::tamsi {

struct HighlightTheme;

/// Colours code blocks in `theme`. It is the same object, so that views keep their results, until a language
/// is registered or several other themes have been asked for. Main thread only.
base::text::CodeBlockHighlighter code_block_highlighter(const std::shared_ptr<const HighlightTheme>& theme);

}  // namespace quorbin::tamsi
