#pragma once

#include "app/workspace/language_cells.h"
#include "platform/window/window_handle.h"
#include "tamsi/base/input/features/providers.h"

#include <cstdint>
#include <optional>

namespace quorbin::application::language {

/// Completes LaTeX commands, environments, labels, citations and project files in the source editor, from
/// the text of the caret's line up to the caret.
class Completions final : public tamsi::base::input::CompletionProvider {
public:
    explicit Completions(LanguageCells cells) : cells_(std::move(cells)) {}

    tamsi::base::input::Answer<tamsi::base::input::CompletionItems>
    completions(const Rope& text, size_t cursor, const tamsi::base::input::lsp::CompletionContext& trigger,
                Context& context) override;
    bool is_completion_trigger(size_t offset, std::string_view typed) override;

private:
    LanguageCells cells_;
};

/// The first item of the window's last answer, if it was made for this `text` and `cursor` after the menu
/// was dismissed at request number `dismissed`: what Enter accepts where no menu is shown.
std::optional<tamsi::base::input::lsp::CompletionItem> first_suggestion(WindowId window, size_t cursor,
                                                                        uint64_t dismissed, const Rope& text);
/// Grows with every answer; a dismissal keeps the value it saw.
uint64_t completion_requests();

/// Whether `edit` replaced exactly the environment name of the window's last completion request.
bool environment_picked(WindowId window, Range replaced);

}  // namespace quorbin::application::language
