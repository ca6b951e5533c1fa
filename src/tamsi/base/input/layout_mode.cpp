/*
 * Answers what depends on the layout that the variant holds; where that layout lacks the part
 * asked for, the reply is a default or null.
 */
#include "tamsi/base/input/layout_mode.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

TabSize LayoutMode::tab_size() const {
    if (const auto* plain = std::get_if<PlainLayout>(&layout_))
        return plain->tab_size;
    return code_editor() ? code_editor()->tab_size : TabSize{};
}

const EditorLanguage* LayoutMode::auto_close_language() const {
    const auto* editor = code_editor();
    return editor && editor->auto_close ? &editor->language : nullptr;
}

const EditorLanguage* LayoutMode::auto_indent_language() const {
    const auto* editor = code_editor();
    return editor && editor->auto_indent ? &editor->language : nullptr;
}

void LayoutMode::update_auto_grow(size_t wrap_rows) {
    // With limits of 2 and 8, 1 wrapped row gives 2, 5 give 5 and 12 give 8.
    if (auto* layout = std::get_if<AutoGrowLayout>(&layout_))
        layout->rows = std::max(layout->min_rows, std::min(wrap_rows, layout->max_rows));
}

}  // namespace quorbin::tamsi::base::input
