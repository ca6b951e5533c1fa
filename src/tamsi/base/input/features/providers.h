#pragma once

#include "platform/entity/entity.h"
#include "platform/task/task.h"
#include "support/result.h"
#include "support/rope.h"
#include "tamsi/base/input/features/protocol.h"

namespace quorbin {
class Context;
}

/// How a program gives a code editor its language features. Every call is made on the main thread, and one
/// that answers later must copy the text. The editor drops the task of an answer that it no longer wants, and
/// passes over errors in silence.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// `return Answer<Links>::ready(links);`, or a coroutine.
template <typename T>
using Answer = Task<Result<T>>;

using CompletionItems = std::vector<lsp::CompletionItem>;
using LocationLinks = std::vector<lsp::LocationLink>;

class CompletionProvider {
public:
    virtual ~CompletionProvider() = default;

    /// The menu shows them as they come: it neither filters nor sorts.
    virtual Answer<CompletionItems> completions(const Rope& text, size_t cursor,
                                                const lsp::CompletionContext& trigger, Context& context) = 0;
    /// Whether `typed`, which starts at `offset`, should open the menu. It is empty after a deletion.
    virtual bool is_completion_trigger(size_t offset, std::string_view typed) = 0;

    /// The first of these is offered as ghost text once typing has paused for `inline_completion_debounce`.
    virtual Answer<std::vector<lsp::InlineCompletionItem>> inline_completion(const Rope&, size_t /*cursor*/,
                                                                             Context&) {
        return Answer<std::vector<lsp::InlineCompletionItem>>::ready();
    }
    virtual Duration inline_completion_debounce() const { return std::chrono::milliseconds(300); }
};

class HoverProvider {
public:
    virtual ~HoverProvider() = default;
    virtual Answer<std::optional<lsp::Hover>> hover(const Rope& text, size_t offset, Context& context) = 0;
};

class DefinitionProvider {
public:
    virtual ~DefinitionProvider() = default;
    /// A jump follows the first link.
    virtual Answer<LocationLinks> definitions(const Rope& text, size_t offset, Context& context) = 0;
};

class CodeActionProvider {
public:
    virtual ~CodeActionProvider() = default;

    /// Tells this provider from the others of the editor.
    virtual std::string id() const = 0;
    virtual Answer<std::vector<lsp::CodeAction>> fetch_code_actions(Entity<InputBaseState> editor,
                                                                    Range selection, Context& context) = 0;
    /// Called while `editor` is being updated: change it from the task.
    virtual Answer<void> run_code_action(Entity<InputBaseState> editor, lsp::CodeAction action,
                                         Context& context) = 0;
};

class InlayHintProvider {
public:
    virtual ~InlayHintProvider() = default;
    virtual Answer<std::vector<lsp::InlayHint>> fetch_inlay_hints(const Rope& text, Range range,
                                                                  Context& context) = 0;
};

class SemanticTokenProvider {
public:
    virtual ~SemanticTokenProvider() = default;

    /// Its token types are highlight names. Called while the editor is being updated.
    virtual lsp::SemanticTokensLegend legend() const = 0;
    virtual Answer<std::vector<lsp::SemanticToken>> fetch_semantic_tokens(const Rope& text, Range range,
                                                                          Context& context) = 0;
};

class DocumentColorProvider {
public:
    virtual ~DocumentColorProvider() = default;
    virtual Answer<std::vector<lsp::ColorInformation>> fetch_document_colors(const Rope& text,
                                                                             Context& context) = 0;
};

}  // namespace quorbin::tamsi::base::input
