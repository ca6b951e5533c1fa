#pragma once

#include "app/common/completion_records.h"
#include "app/workspace/language_cells.h"
#include "latex/completion/completion.h"
#include "platform/task/task.h"
#include "platform/window/window_handle.h"
#include "support/rope.h"
#include "tamsi/base/input/features/providers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorbin::latex {
class TextNames;
}  // namespace quorbin::latex

namespace quorbin::application::language {

/// Where citations come from besides the project's bibliography, such as the Zotero library: given the
/// window, the suggestions so far, the project index, the text, where the typed key starts and the key, it
/// gives back the suggestions with its own among them.
using CitationSource = std::function<Task<std::vector<latex::completion::Suggestion>>(
    WindowId window, std::vector<latex::completion::Suggestion> suggestions,
    std::shared_ptr<const latex::Index> index, Rope text, size_t start, std::string key)>;

/// Completes LaTeX commands, environments, labels, citations and project files in the source editor, from
/// the text of the caret's line up to the caret.
class Completions final : public tamsi::base::input::CompletionProvider {
public:
    /// Citations come from `citations` too, while the preferences ask for the Zotero library's.
    explicit Completions(LanguageCells cells, CitationSource citations = {})
        : cells_(std::move(cells)), citations_(std::move(citations)) {}

    tamsi::base::input::Answer<tamsi::base::input::CompletionItems>
    completions(const Rope& text, size_t cursor, const tamsi::base::input::lsp::CompletionContext& trigger,
                Context& context) override;
    bool is_completion_trigger(size_t offset, std::string_view typed) override;

private:
    LanguageCells cells_;
    CitationSource citations_;
};

/// The labels and `\bibitem`s of a window's open text, read from what the last reading found: its text and
/// tokens are brought up to date around what changed since, and an edit that leaves every name and every
/// environment about them as they were leaves the names as they were. Any thread; one reads at a time.
class OpenNames {
public:
    OpenNames();
    ~OpenNames();

    /// Those of `text`; none once `stop` is requested.
    std::shared_ptr<const latex::TextNames> of(const Rope& text, const std::stop_token& stop = {});

private:
    struct Reading;

    std::mutex mutex_;
    std::unique_ptr<Reading> last_;
};

/// Whether `edit` replaced exactly the environment name of the window's last completion request.
bool environment_picked(WindowId window, Range replaced);

}  // namespace quorbin::application::language
