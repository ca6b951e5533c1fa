/*
 * Keeps one process-wide list of action types, sorted by name, so that registering a type and
 * building an action from its name and JSON both find their place by binary search.
 */
#include "platform/input/action.h"

#include "support/verify.h"

#include <algorithm>
#include <vector>

namespace quorbin {
namespace {

std::vector<const ActionType*>& registry() {
    static std::vector<const ActionType*> types;
    return types;
}

auto place_of(std::string_view name) {
    return std::ranges::lower_bound(registry(), name, {}, &ActionType::name);
}

}  // namespace

Error detail::action_cannot_be_built(std::string_view name) {
    return Error(fmt::format("{} cannot be built from JSON", name));
}

// The list keeps the address of the type, which must therefore outlive it. One type may register
// repeatedly, but a second type with the same name panics.
void register_action(const ActionType& type) {
    auto place = place_of(type.name);
    if (place == registry().end() || (*place)->name != type.name)
        registry().insert(place, &type);
    else if (*place != &type)
        panic(fmt::format("two actions are named {}", type.name));
}

std::span<const ActionType* const> registered_actions() {
    return registry();
}

Result<AnyAction> build_action(std::string_view name, const Json& data) {
    auto place = place_of(name);
    if (place == registry().end() || (*place)->name != name)
        return fail("there is no action named {}", name);
    return (*place)->build(data);
}

}  // namespace quorbin
