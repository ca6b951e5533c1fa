#pragma once

#include "latex/editing/edit.h"
#include "latex/paste/write_latex.h"
#include "support/range.h"

#include <optional>
#include <string_view>

namespace quorbin::latex::projection {
class Projection;
}
namespace quorbin::latex::figures {
class Places;
}

// What the clipboard's rich text becomes at a selection of the visual editor.

namespace quorbin::application::visual::input {

/// What pasted content may hold at `at`: floats, floats that span the columns, blocks without floats.
latex::paste::PasteTarget target_at(const latex::figures::Places& places, std::size_t at);

/// Pasted HTML converted to LaTeX for its place at the selection, set apart from the text around it by
/// blank lines when it is block material. None leaves the paste to the clipboard's plain text.
std::optional<latex::editing::Edit> pasted_html(const latex::projection::Projection& projection,
                                                Range selection, std::string_view html);

}  // namespace quorbin::application::visual::input
