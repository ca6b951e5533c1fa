#pragma once

#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::application {

/// BibTeX needs no syntax tree: each entry starts a line, and is read by itself. Entries fold.
tamsi::highlighter::LanguageConfig bibtex_language();

}  // namespace quorbin::application
