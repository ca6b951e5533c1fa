/*
 * Keeps an editor's document colours, semantic tokens and inlay hints in step with its text. A
 * refresh starts one independent task per provider and stores it in the editor's extras, where it
 * takes the place of the task before it. Each task waits, asks about the whole text, turns the
 * answer into the stored form and notifies only if that differs. Until then, or if the answer is
 * an error, the earlier result stays.
 */
#include "tamsi/base/input/features/refresh.h"

#include "tamsi/base/input/features/request.h"

namespace quorbin::tamsi::base::input {

namespace {

// Counted anew from each refresh: with refreshes at 0 and 60 ms, the first task is replaced while
// it sleeps, and the provider is asked once, at about 160 ms.
constexpr Duration refresh_delay = std::chrono::milliseconds(100);

template <typename T>
void replace_if_changed(InputBaseState& state, T& stored, T fresh) {
    if (stored == fresh)
        return;
    stored = std::move(fresh);
    state.notify();
}

// Every edit replaces these tasks, so the text that an answer finds is the one that was asked about.

Task<> update_document_colors(WeakEntity<InputBaseState> editor,
                              std::shared_ptr<DocumentColorProvider> provider) {
    return ask_after(
        refresh_delay, std::move(editor),
        [provider](const Rope& text, Context& context) {
            return provider->fetch_document_colors(text, context);
        },
        [](InputBaseState& state, std::span<const lsp::ColorInformation> response) {
            if (auto colors = document_colors_from_response(response))
                replace_if_changed(state, extras_of(state).lsp.document_colors, std::move(*colors));
        });
}

// The legend is read here, before the delay, and kept with the task, so the token type indices of
// the answer are looked up in the legend as it was at the refresh.
Task<> update_semantic_tokens(WeakEntity<InputBaseState> editor,
                              std::shared_ptr<SemanticTokenProvider> provider) {
    return ask_after(
        refresh_delay, std::move(editor),
        [provider](const Rope& text, Context& context) {
            return provider->fetch_semantic_tokens(text, {0, text.size()}, context);
        },
        [legend = provider->legend()](InputBaseState& state, std::span<const lsp::SemanticToken> response) {
            replace_if_changed(state, extras_of(state).lsp.semantic_tokens,
                               decode_semantic_tokens(legend, response));
        });
}

Task<> update_inlay_hints(WeakEntity<InputBaseState> editor, std::shared_ptr<InlayHintProvider> provider) {
    return ask_after(
        refresh_delay, std::move(editor),
        [provider](const Rope& text, Context& context) {
            return provider->fetch_inlay_hints(text, {0, text.size()}, context);
        },
        [](InputBaseState& state, std::span<const lsp::InlayHint> response) {
            auto& hints = extras_of(state).lsp.inlay_hints;
            // Hints arrive as line positions, so they are resolved against the text before they
            // can be compared with those stored.
            if (auto inlays = inlays_from_response(state.text(), response); inlays != hints.inlays()) {
                hints.set(std::move(inlays));
                state.notify();
            }
        });
}

}  // namespace

void refresh_language_features(InputBaseState& state) {
    auto& lsp = extras_of(state).lsp;
    // Weak, so that a waiting request does not keep a closed editor alive.
    const auto editor = weak_from(&state);
    // Without a provider, an empty task still displaces the request of an earlier one.
    lsp.document_colors_task =
        lsp.document_color_provider ? update_document_colors(editor, lsp.document_color_provider) : Task<>();
    lsp.semantic_tokens_task =
        lsp.semantic_token_provider ? update_semantic_tokens(editor, lsp.semantic_token_provider) : Task<>();
    lsp.inlay_hints_task =
        lsp.inlay_hint_provider ? update_inlay_hints(editor, lsp.inlay_hint_provider) : Task<>();
}

void reset_language_features(InputBaseState& state) {
    auto& lsp = extras_of(state).lsp;
    lsp.document_colors.clear();
    lsp.semantic_tokens.clear();
    lsp.inlay_hints.clear();
    // A request left running could fill the cleared lists again.
    for (auto* task : {&lsp.hover_task, &lsp.hover_action_task, &lsp.definition_task,
                       &lsp.document_colors_task, &lsp.semantic_tokens_task, &lsp.inlay_hints_task})
        task->cancel();
}

}  // namespace quorbin::tamsi::base::input
