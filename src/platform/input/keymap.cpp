/*
 * Keeps bindings in the order they were added and turns a key press into the list of actions to
 * try. Matches are ranked by how deep in the path their predicate holds, then by position in the
 * vector, so the order of calls to `add` decides ties. The lookup of an action's bindings in a
 * path runs that same ranking for each candidate's key.
 */
#include "platform/input/keymap.h"

#include "support/verify.h"

#include <algorithm>
#include <iterator>

namespace quorbin {
namespace {

template <typename T>
T must_parse(Result<T> parsed) {
    if (!parsed)
        panic(parsed.error().chain());
    return std::move(*parsed);
}

}  // namespace

KeyBinding::KeyBinding(std::string_view keystroke, AnyAction action, std::string_view context,
                       os::System system)
    : keystroke(must_parse(Keystroke::parse(keystroke, system))),
      action(std::move(action)),
      predicate(must_parse(KeyContextPredicate::parse(context))) {}

void Keymap::add(std::vector<KeyBinding> bindings) {
    // Growing the vector can move its storage, so a span taken from `bindings()` earlier must not
    // be used afterwards.
    std::ranges::move(bindings, std::back_inserter(bindings_));
    ++version_;
}

std::vector<AnyAction> Keymap::actions_for(const Keystroke& pressed, KeyContextPath path) const {
    std::vector<std::pair<std::size_t, const KeyBinding*>> matches;
    for (const KeyBinding& binding : bindings_) {
        if (!pressed.matches(binding.keystroke))
            continue;
        if (auto depth = binding.predicate.depth_in(path))
            matches.emplace_back(*depth, &binding);
    }
    // Within one vector, a higher address is a later binding.
    std::ranges::sort(matches, std::greater());

    std::vector<AnyAction> actions;
    for (auto [depth, binding] : matches) {
        // The break also drops shallower matches: with Copy at depths 3 and 1 and NoAction at 2,
        // only the Copy at 3 is returned.
        if (binding->action.is<NoAction>())
            break;
        actions.push_back(binding->action);
    }
    return actions;
}

std::vector<KeyBinding> Keymap::bindings_for(const AnyAction& action) const {
    std::vector<KeyBinding> found;
    std::ranges::copy_if(bindings_, std::back_inserter(found),
                         [&](const KeyBinding& binding) { return binding.action == action; });
    return found;
}

std::vector<KeyBinding> Keymap::bindings_for(const AnyAction& action, KeyContextPath path) const {
    auto found = bindings_for(action);
    // Each binding's own keystroke plays the press, so a binding goes when a deeper or later one
    // claims its key for another action.
    std::erase_if(found, [&](const KeyBinding& binding) {
        auto tried = actions_for(binding.keystroke, path);
        return !binding.predicate.depth_in(path) || tried.empty() || tried.front() != action;
    });
    return found;
}

}  // namespace quorbin
