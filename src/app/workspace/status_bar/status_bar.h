#pragma once

#include "app/common/overflow.h"
#include "core/compiler/engine.h"
#include "platform/element/element.h"
#include "platform/task/task.h"
#include "support/shared_string.h"

#include <cstdint>
#include <optional>

namespace quorbin::tamsi::base::input {
class InputBaseState;
}

namespace quorbin::application {

class Workspace;

inline constexpr Length status_bar_height = 1.5_rem;

/// The row under the editor: where the caret is, what the selection holds, which editor and which engine.
/// Each item is also a button. It draws from what it last took of the workspace and the editor, and is drawn
/// again only when that changes: a key that leaves the caret's line and column as they were, or a change of
/// the workspace that the bar does not show, leaves it as it was drawn.
class StatusBar final : public View {
public:
    /// The items that give way when the bar is narrow, the last first. The caret's place always stays.
    enum class Part : std::uint8_t { Mode, Engine, Selection };

    StatusBar(const Entity<Workspace>& workspace, Entity<tamsi::base::input::InputBaseState> editor);

    /// Counts the selection in the background, unless it is empty, counted already, or a count runs. Each
    /// finished count looks again, so the newest selection is always counted in the end.
    void count_selection();

    /// "2 words · 11 chars", once the present selection or one before it has been counted.
    std::optional<SharedString> selection_text() const;

    Element render(Context& context) override;

private:
    /// What the bar shows of the workspace and the editor.
    struct Shown {
        /// Of the caret, or the end of the text being composed; from 1.
        std::uint32_t line = 1;
        std::uint32_t column = 1;
        std::optional<SharedString> selection;
        bool tex = false;
        bool visual = false;
        std::string_view engine = "Auto";

        bool operator==(const Shown&) const = default;
    };
    /// Taken when first asked for, and kept so from the next notification of the workspace or the editor on.
    const Shown& shown();

    struct Counted {
        std::size_t start = 0;
        std::size_t end = 0;
        std::uint64_t text_version = 0;
        /// None for an empty selection.
        std::optional<SharedString> text;
    };

    /// Takes what the bar shows anew, and notifies where that changed.
    void refresh();
    Shown take() const;

    /// Gives the editor the keys back, then dispatches `action` where its handler is.
    Handler<ClickEvent> dispatch(AnyAction action) const;

    WeakEntity<Workspace> workspace_;
    Entity<tamsi::base::input::InputBaseState> editor_;
    std::optional<Counted> counted_;
    Task<> counting_;
    Overflow overflow_;
    std::optional<Shown> shown_;
};

/// What the status bar says of a selection: "1 char", "5 chars", "2 words · 11 chars"; none when empty.
std::optional<std::string> describe_selection(std::string_view text, bool tex);

/// The engine as the status bar names it: the project's choice, else the one that `last_compiled` used, else
/// "Auto".
std::string_view engine_label(std::optional<core::TeXEngine> last_compiled);

}  // namespace quorbin::application
