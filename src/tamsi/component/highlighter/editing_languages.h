#pragma once

namespace quorbin::tamsi::highlighter {

/// Gives code editors the brackets, indentation rules and syntax contexts of their languages.
void init_editing_languages();

}  // namespace quorbin::tamsi::highlighter
