/*
 * Collects code actions from the providers in a coroutine, tags each with its provider's id and
 * shows them as one menu. That id later leads a chosen action back to the provider that runs it.
 * The coroutine sits in the slot for menu requests that completions use too, so a completion
 * request cancels one still under way.
 */
#include "tamsi/base/input/features/code_actions.h"

#include "tamsi/base/input/features/request.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

using Providers = std::vector<std::shared_ptr<CodeActionProvider>>;

Task<> gather_code_actions(WeakEntity<InputBaseState> editor, WindowHandle window, Providers providers,
                           Range selection) {
    // All are asked before any is waited for, so that they work side by side.
    std::vector<Answer<std::vector<lsp::CodeAction>>> answers;
    window.update([&](Context& context) {
        for (const auto& provider : providers)
            answers.push_back(provider->fetch_code_actions(editor.upgrade(), selection, context));
    });

    std::vector<CodeActionItem> items;
    // Answers stand in the order of `providers`, so `i` pairs each with its id, and the menu keeps
    // that order whichever answer comes first.
    for (size_t i = 0; i < answers.size(); ++i) {
        if (auto actions = co_await std::move(answers[i])) {
            for (auto& action : *actions)
                items.push_back({std::move(action), providers[i]->id()});
        }
    }

    // Focus may have gone during the wait: actions found are then dropped, while an empty result
    // still goes to the menu.
    editor.update([&](InputBaseState& state) {
        if (!items.empty() && !state.is_focused())
            return;
        extras_of(state).menu_content.code_actions.show(std::move(items));
        state.notify();
    });
}

}  // namespace

void show_code_actions(InputBaseState& state) {
    auto& extras = extras_of(state);
    extras.pending_menu_request =
        gather_code_actions(weak_from(&state), state.window(), extras.lsp.code_action_providers,
                            state.selections().active_range());
}

void perform_code_action(InputBaseState& state, const CodeActionItem& item) {
    // A copy, whose shared pointers keep the provider alive through the call even if the editor's
    // list changes meanwhile.
    const auto providers = extras_of(state).lsp.code_action_providers;
    const auto provider = std::ranges::find(providers, item.provider_id, &CodeActionProvider::id);
    if (provider != providers.end())
        state.window().update([&](Context& context) {
            (*provider)->run_code_action(entity_from(&state), item.action, context).detach();
        });
}

void dismiss_code_action_overlay(InputBaseState& state) {
    if (std::exchange(extras_of(state).menu_content.code_actions.open, false))
        state.notify();
}

}  // namespace quorbin::tamsi::base::input
