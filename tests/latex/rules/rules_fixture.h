#pragma once

#include "../editing/marked_text.h"
#include "latex/projection/projection.h"
#include "support/strings.h"

#include <string>

namespace quorbin::latex::rules::testing {

/// A text with its selection marked by « and », or a caret by |, and a projection synced to both.
struct Marked {
    std::string text;
    Range selection;
    projection::Projection projection;

    explicit Marked(std::string_view marked) {
        text = std::string(marked);
        if (!text.contains("«"))
            text = replace_first(text, "|", "«»");
        const std::size_t start = text.find("«");
        text = replace_first(text, "«", "");
        selection = {start, text.find("»")};
        text = replace_first(text, "»", "");
        projection.sync(1, [&] { return text; }, selection.start, selection.end, false);
    }
};

}  // namespace quorbin::latex::rules::testing
