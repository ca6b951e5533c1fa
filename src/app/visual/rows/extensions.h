#pragma once

#include "platform/element/element.h"
#include "tamsi/base/text/model/extensions.h"

namespace quorbin::application::visual::rows {

/// How the rows' own nodes are drawn: atoms in paragraphs, the live preview of a formula and the notice
/// banner. Made once by the visual editor and shared.
tamsi::base::text::SharedExtensions extensions();

/// The live preview under a display formula being edited: the picture of what is typed, and how it stands.
Element render_math_preview(const tamsi::base::text::MarkdownNode& node, Context& context);
/// Why the construct below it shows as LaTeX.
Element render_banner(const tamsi::base::text::MarkdownNode& node, Context& context);

}  // namespace quorbin::application::visual::rows
