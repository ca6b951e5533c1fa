#pragma once

#include "syntax/shorthand.h"
#include "tamsi/base/text/render/node_context.h"

#include <memory>
#include <string>

namespace quorbin::tamsi {

struct HighlightTheme;

/// How the blocks of one language read in a view whose document has its grammar read them otherwise than the
/// language alone does, as the source blocks of a LaTeX chapter read the theorems that its main file declares
/// (`SyntaxHighlighter::read_as`).
struct CodeReading {
    std::string language;
    syntax::Shorthand::Apart apart;
};

/// Colours code blocks in `theme`, those in the language of `reading` as it reads them. It is the same
/// object, so that views keep their results, until a language is registered or several other themes or
/// readings have been asked for; a reading is told from another by its identity. Main thread only.
base::text::CodeBlockHighlighter code_block_highlighter(const std::shared_ptr<const HighlightTheme>& theme,
                                                        std::shared_ptr<const CodeReading> reading = {});

}  // namespace quorbin::tamsi
