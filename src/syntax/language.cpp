#include "syntax/language.h"

#include "syntax/raw.h"

extern "C" const TSLanguage* tree_sitter_latex();
extern "C" const TSLanguage* tree_sitter_json();

namespace quorbin::syntax {

Language Language::latex() {
    return Language(tree_sitter_latex());
}

Language Language::json() {
    return Language(tree_sitter_json());
}

std::optional<KindId> Language::kind_id(std::string_view kind) const {
    // The runtime takes any start of the word "ERROR", the empty one too, for that word.
    if (kind != "ERROR" && std::string_view("ERROR").starts_with(kind))
        return std::nullopt;
    const KindId id = ts_language_symbol_for_name(raw_, kind.data(), narrow(kind.size()), true);
    return id == 0 ? std::nullopt : std::optional(id);
}

}  // namespace quorbin::syntax
