#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
}
namespace quorbin::application {
class Workspace;
}

// The dialog that writes a link over the selection of the open LaTeX file.
namespace quorbin::application::link_dialog {

/// Opens the dialog, with the selected text offered as the link's text. Does nothing unless a TeX source is
/// open.
void open(Workspace& workspace, Context& window);

/// Writes `\href` (or `\url`, for a blank text) over the selection, after making sure that the document
/// loads hyperref; then the source editor has the keyboard.
void write_link(Workspace& workspace, std::string_view address, std::string_view text, Context& window);

/// Why the dialog cannot write a link to the trimmed `address` showing `text`, if it cannot.
std::optional<std::string_view> refusal(std::string_view address, std::string_view text);

}  // namespace quorbin::application::link_dialog
