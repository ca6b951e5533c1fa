#pragma once

#include "app/common/overflow.h"
#include "app/workspace/header/header_state.h"
#include "os/path.h"
#include "platform/element/element.h"

#include <cstdint>

namespace quorbin::application::header {

/// The tool buttons, in the order the toolbar shows them. Those that do not fit go into its "More" menu,
/// the last of `header_tool_ranks` first.
enum class HeaderTool : std::uint8_t {
    GoToPdf,
    GoToCode,
    AutoCompile,
    Symbols,
    Review,
    History,
    Git,
    WordCount,
    Theme,
    Settings,
};

/// The tools from the one that stays longest to the one that goes first.
inline constexpr HeaderTool header_tool_ranks[] = {
    HeaderTool::AutoCompile, HeaderTool::History, HeaderTool::Git,      HeaderTool::Review,
    HeaderTool::Symbols,     HeaderTool::GoToPdf, HeaderTool::GoToCode, HeaderTool::Settings,
    HeaderTool::WordCount,   HeaderTool::Theme,
};

class DocumentLabel;

/// The toolbar at the top of a project's window. It never reads the workspace while it draws: what it shows
/// is the last `HeaderState` that the workspace gave it, so it is drawn again only when that changes.
class Header final : public View {
public:
    /// Follows `workspace`, which may be empty in tests.
    Header(const Path& root, const Entity<Workspace>& workspace);

    const HeaderState& state() const { return state_; }
    /// What shows the open file's name and its edited mark, which is drawn again alone when only they change.
    const Entity<DocumentLabel>& document_label() const { return document_; }
    /// Takes a new state, and is drawn again, if it differs from the present one. Returns whether it did.
    bool show(HeaderState state);

    Element render(Context& context) override;

private:
    Element project_button(Context& context) const;
    Element status_group(Context& context) const;
    Element save_failure() const;
    Element compile_status() const;
    Element tool(HeaderTool tool) const;
    Element more(std::span<const HeaderTool> hidden) const;
    Element recompile(Context& context) const;

    Div measured(Div box, WidthSlot slot) const;

    HeaderState state_;
    /// The project folder's name.
    SharedString title_;
    WeakEntity<Workspace> workspace_;
    /// The open file's name and its edited mark, a view of its own: the mark changes at each autosave and
    /// at the first key after one, while the rest of the toolbar stays as it was.
    Entity<DocumentLabel> document_;
    Overflow overflow_;
};

}  // namespace quorbin::application::header
