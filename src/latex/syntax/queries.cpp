/*
 * Serves the highlight and fold queries by looking each up by path in the embedded files.
 */
#include "latex/syntax/queries.h"

#include "support/embedded.h"

namespace quorbin::embedded {
extern const EmbeddedFiles queries;
}

namespace quorbin::latex {

std::string_view highlight_query() {
    // There is no fallback, so this exact path must be embedded.
    return embedded::queries.find("latex/highlights.scm").value();
}

std::string_view fold_query() {
    return embedded::queries.find("latex/folds.scm").value();
}

}  // namespace quorbin::latex
