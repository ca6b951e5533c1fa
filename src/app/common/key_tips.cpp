#include "app/common/key_tips.h"

#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "tamsi/component/controls/kbd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quorbin::application::shortcuts {

using namespace tamsi;

namespace {

/// The keys of the actions asked about, while the bindings stay those that they were worked out from: a
/// header gives each of its buttons a tip, and working out one compares each binding of its action with the
/// others.
struct KeyTexts {
    struct Known {
        AnyAction action;
        std::vector<std::string> keys;
    };
    /// Actions may carry values, a path for one, so that there is no end to how many are asked about.
    static constexpr std::size_t most_known = 256;

    uint64_t keymap = 0;  ///< The version of the keymap that the keys were worked out from.
    std::vector<Known> known;
};

std::vector<std::string> bound_keys(const AnyAction& action) {
    const auto bindings = app().keymap().bindings();
    std::vector<std::string> keys;
    for (std::size_t index = bindings.size(); index-- > 0;) {
        const KeyBinding& binding = bindings[index];
        if (binding.action != action)
            continue;
        std::string text = Kbd::format(binding.keystroke);
        auto shadows = [&](const KeyBinding& later) {
            return later.action != action && later.predicate.source() == binding.predicate.source() &&
                   Kbd::format(later.keystroke) == text;
        };
        if (std::ranges::none_of(bindings.subspan(index + 1), shadows) &&
            std::ranges::find(keys, text) == keys.end())
            keys.push_back(std::move(text));
    }
    return keys;
}

}  // namespace

std::vector<std::string> keys_for(const AnyAction& action) {
    KeyTexts& texts = global_mut<KeyTexts>();
    const uint64_t keymap = app().keymap().version();
    if (texts.keymap != keymap || texts.known.size() >= KeyTexts::most_known)
        texts = {.keymap = keymap};
    auto known = std::ranges::find(texts.known, action, &KeyTexts::Known::action);
    if (known == texts.known.end())
        known = texts.known.insert(known, {action, bound_keys(action)});
    return known->keys;
}

std::string tip(std::string_view text, const AnyAction& action) {
    const auto keys = keys_for(action);
    return keys.empty() ? std::string(text) : fmt::format("{} ({})", text, keys.front());
}

}  // namespace quorbin::application::shortcuts
