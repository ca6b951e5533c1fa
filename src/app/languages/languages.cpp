#include "app/languages/languages.h"

#include "app/languages/bibtex.h"
#include "latex/syntax/queries.h"

namespace quorbin::application {

void register_languages() {
    auto& registry = tamsi::highlighter::LanguageRegistry::singleton();
    registry.register_language("latex", {.name = "latex",
                                         .grammar = syntax::Language::latex(),
                                         .shorthand = syntax::Shorthand::latex_highlighting(),
                                         .highlights = std::string(latex::highlight_query())});
    registry.register_fold_query("latex", std::string(latex::fold_query()));
    registry.register_language("bibtex", bibtex_language());
    // A LaTeX file's colours wait for them.
    registry.prepare_queries("latex");
}

}  // namespace quorbin::application
