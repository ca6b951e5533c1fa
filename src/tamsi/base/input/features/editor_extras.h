#pragma once

#include "tamsi/base/input/features/document_colors.h"
#include "tamsi/base/input/features/inlay_hints.h"
#include "tamsi/base/input/features/providers.h"
#include "tamsi/base/input/features/semantic_tokens.h"

#include <functional>
#include <memory>

namespace quorbin {
class AnyAction;
}

namespace quorbin::tamsi::base::input {

/// The parts of an item's label that the menu marks as matching `query`.
using CompletionHighlighter =
    std::function<std::vector<Range>(std::string_view query, const lsp::CompletionItem& item)>;

/// The start of the label, as long as the item's filter text or else the query.
std::vector<Range> highlight_prefix(std::string_view query, const lsp::CompletionItem& item);

/// The language features of one code editor. To install a provider, assign it:
/// `extras_of(state).lsp.hover_provider = ...`. A request that is under way stays with the provider it was
/// made of.
struct Lsp {
    std::shared_ptr<CompletionProvider> completion_provider;
    /// Their actions are listed in this order.
    std::vector<std::shared_ptr<CodeActionProvider>> code_action_providers;
    std::shared_ptr<HoverProvider> hover_provider;
    std::shared_ptr<DefinitionProvider> definition_provider;
    std::shared_ptr<DocumentColorProvider> document_color_provider;
    std::shared_ptr<SemanticTokenProvider> semantic_token_provider;
    std::shared_ptr<InlayHintProvider> inlay_hint_provider;
    /// Gets every jump to a definition first, while the editor is being updated. Returns whether it took it.
    std::function<bool(const lsp::ShowDocumentParams&, Context&)> show_document;

    CompletionHighlighter completion_highlighter = highlight_prefix;
    float completion_menu_width = 320;

    std::vector<DocumentColor> document_colors;
    std::vector<SemanticSpan> semantic_tokens;
    InlayHints inlay_hints;

    /// Of the pointer: a hover or a definition link.
    Task<> hover_task;
    Task<> hover_action_task;
    Task<> definition_task;
    Task<> document_colors_task;
    Task<> semantic_tokens_task;
    Task<> inlay_hints_task;
};

/// What a menu at the caret lists. Closing it keeps the items.
template <typename Item>
struct MenuState {
    std::vector<Item> items;
    /// Grows each time the items are replaced.
    uint64_t generation = 0;
    bool open = false;

    /// An empty list closes the menu.
    void show(std::vector<Item> new_items) {
        items = std::move(new_items);
        open = !items.empty();
        ++generation;
    }
};

struct CodeActionItem {
    lsp::CodeAction action;
    std::string provider_id;
};

struct ContextMenuContent {
    MenuState<lsp::CompletionItem> completions;
    /// Where the word of the last completion request starts, and that word. Both outlast the menu.
    std::optional<size_t> trigger_offset;
    std::string query;
    MenuState<CodeActionItem> code_actions;

    bool any_open() const { return completions.open || code_actions.open; }
};

enum class InputOverlayKind : uint8_t { Completion, CodeAction };

struct InlineCompletion {
    /// Shown as ghost text at the caret.
    std::optional<lsp::InlineCompletionItem> item;
    Task<> task;
};

struct HoverPopoverState {
    lsp::Hover hover;
    /// The text it describes.
    Range range;
};

/// The word that is drawn as a link while the shortcut modifier is held over it.
struct HoverDefinition {
    /// Never empty.
    LocationLinks links;
    Range range;
};

/// What only a code editor has: its providers, and what it shows of their answers.
struct EditorExtras {
    Lsp lsp;
    ContextMenuContent menu_content;
    /// For completions or for code actions: a request of either kind cancels the one before.
    Task<> pending_menu_request;
    /// Installed by whatever draws the menus. Offers an action to the open one and returns whether it was
    /// taken.
    std::function<bool(InputOverlayKind, const AnyAction&, Context&)> menu_action_handler;
    InlineCompletion inline_completion;
    std::optional<HoverPopoverState> hover_popover;
    std::optional<HoverDefinition> hover_definition;
};

/// `state` must be a code editor, as for everything else in this folder but search and spelling.
EditorExtras& extras_of(InputBaseState& state);
const EditorExtras& extras_of(const InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
