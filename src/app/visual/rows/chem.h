#pragma once

#include <string>
#include <string_view>

namespace quorbin::application::visual::rows {

/// A chemical formula as `\ce` writes it, as plain text: indices and charges in Unicode subscripts and
/// superscripts, reaction arrows as arrows. What it does not recognise is copied.
std::string format_chem(std::string_view formula);

}  // namespace quorbin::application::visual::rows
