#pragma once

namespace quorbin::application {

/// Makes "latex" and "bibtex" known to code editors and code blocks. Start-up calls it once.
void register_languages();

}  // namespace quorbin::application
