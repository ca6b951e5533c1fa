#pragma once

#include "latex/projection/projection.h"
#include "support/strings.h"

#include <string>
#include <string_view>

namespace quorbin::application::visual::testing {

/// A source with its selection marked by « and », or a caret by |, and a projection synced to both.
struct Marked {
    std::string text;
    Range selection;
    latex::projection::Projection projection;

    explicit Marked(std::string_view marked) : text(marked) {
        if (!text.contains("«"))
            text = replace_first(text, "|", "«»");
        const std::size_t start = text.find("«");
        text = replace_first(text, "«", "");
        selection = {start, text.find("»")};
        text = replace_first(text, "»", "");
        projection.sync(1, [&] { return text; }, selection.start, selection.end, false);
    }

    /// The text after `edit`, with its selection marked the same way.
    std::string after(const latex::editing::Edit& edit) const {
        std::string changed = text;
        changed.replace(edit.range.start, edit.range.size(), edit.text);
        if (edit.selection.empty())
            return changed.insert(edit.selection.start, "|");
        changed.insert(edit.selection.end, "»");
        return changed.insert(edit.selection.start, "«");
    }
};

}  // namespace quorbin::application::visual::testing
