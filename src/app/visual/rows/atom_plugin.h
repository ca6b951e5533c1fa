#pragma once

#include "tamsi/base/text/model/extensions.h"

namespace quorbin::application::visual::rows {

/// Draws the atoms of the rows' paragraphs, each like one glyph of its line.
class AtomPlugin final : public tamsi::base::text::MarkdownPlugin {
public:
    SharedString name() const override;
    std::optional<tamsi::base::text::InlineElement>
    render_inline(const tamsi::base::text::MarkdownNode& node,
                  const tamsi::base::text::InlineRenderContext& run, Context& context) const override;
    /// Chips, notes and texts, and a formula in a line that shows its source: not figures, titles or
    /// displays, whose pictures load after they are drawn.
    std::string size_key(const tamsi::base::text::MarkdownNode& node) const override;
    /// A formula in a line, once TeX has drawn it.
    std::optional<tamsi::base::text::InlinePicture>
    inline_picture(const tamsi::base::text::MarkdownNode& node) const override;
};

}  // namespace quorbin::application::visual::rows
