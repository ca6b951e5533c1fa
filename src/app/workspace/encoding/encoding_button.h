#pragma once

#include "core/text_file.h"
#include "tamsi/component/controls/button.h"

#include <optional>

namespace quorbin::application::encoding {

/// The header's button, of the size of its "Not saved" one, that names a file's encoding when it is not plain
/// UTF-8, and a character that the last save could not store in it. Clicking it is up to the header: it
/// offers to convert the file.
tamsi::Button button(core::text_file::Encoding encoding, std::optional<char32_t> refused);

/// The prompt's explanation of what converting `text`, stored in `encoding`, will do.
std::string explanation(core::text_file::Encoding encoding, bool latex, std::string_view text);

}  // namespace quorbin::application::encoding
