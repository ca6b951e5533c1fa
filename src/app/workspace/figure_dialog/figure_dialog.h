#pragma once

#include "support/range.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
}
namespace quorbin::application {
class Workspace;
}

// The dialog that inserts a figure float into the open `.tex` file, or edits the image, width, caption and
// label of one.
namespace quorbin::application::figure_dialog {

/// Opens the dialog for a new figure at the caret, or for the figure float at `edited` in the source.
/// Refuses, with a notification, where it cannot.
void open(Workspace& workspace, std::optional<Range> edited, Context& window);

/// How the width field shows a fraction of the line width.
std::string width_text(float fraction);

/// The width that the field's trimmed text `typed` gives: `stored` while the field still shows it unchanged,
/// none for an empty field. The error is a sentence for the user.
Result<std::optional<float>> width_of(std::string_view typed, std::optional<float> stored);

/// The caption that the field's trimmed text `typed` gives: `stored`, with its own spacing, while the words
/// are the same. The error is a sentence for the user.
Result<std::string> caption_of(std::string_view typed, std::string_view stored);

/// Why `label` cannot be a label, if it cannot.
std::optional<std::string_view> label_refusal(std::string_view label);

}  // namespace quorbin::application::figure_dialog
