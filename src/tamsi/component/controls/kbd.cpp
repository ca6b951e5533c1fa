/*
 * Finds the keystroke bound to an action and writes it the way the given system does, as bare text
 * or in a key cap. Both lookups end in `last_of`, which wraps the keystroke they picked in a
 * `Kbd`. `render` then formats it, unless a label stands in for it.
 */
#include "tamsi/component/controls/kbd.h"

#include "os/wording.h"
#include "platform/ui.h"
#include "support/segmentation.h"
#include "support/unicode.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::tamsi {
namespace {

using os::wording::Spelling;

// The order here is the order in which modifiers are written. The second spellings bring their own
// plus sign, so `format` only has to join the parts: alt with up gives "⌥↑" on a Mac and "Alt+↑"
// elsewhere.
constexpr std::pair<bool Modifiers::*, Spelling> modifier_names[] = {
    {&Modifiers::function, {"fn", "Fn+"}},   {&Modifiers::control, {"⌃", "Ctrl+"}},
    {&Modifiers::alt, {"⌥", "Alt+"}},        {&Modifiers::shift, {"⇧", "Shift+"}},
    {&Modifiers::platform, {"⌘", "Super+"}},
};

// Modifiers appear here too, without the plus sign, for keystrokes whose key is itself a modifier.
constexpr std::pair<std::string_view, Spelling> key_names[] = {
    {"up", {"↑", "↑"}},
    {"down", {"↓", "↓"}},
    {"left", {"←", "←"}},
    {"right", {"→", "→"}},
    {"alt", {"⌥", "Alt"}},
    {"cmd", {"⌘", "Ctrl"}},
    {"ctrl", {"⌃", "Ctrl"}},
    {"shift", {"⇧", "Shift"}},
    {"enter", {"⏎", "Enter"}},
    {"escape", {"⎋", "Esc"}},
    {"backspace", {"⌫", "Backspace"}},
    {"delete", {"⌫", "Delete"}},
    {"pageup", {"Page Up", "Page Up"}},
    {"pagedown", {"Page Down", "Page Down"}},
};

// A key missing from the table gets a capital: "tab" becomes "Tab" and "f5" becomes "F5".
std::string key_name(std::string_view key, os::System system) {
    for (const auto& [name, spelling] : key_names) {
        if (name == key)
            return std::string(spelling.on(system));
    }
    // Measures the first grapheme rather than the first byte, so that a letter of several bytes is
    // not cut. An empty key has no first grapheme to ask for.
    const std::size_t initial = key.empty() ? 0 : graphemes(key).front().end;
    return unicode::to_upper(key.substr(0, initial)).append(key.substr(initial));
}

// Of several bindings the last one is shown; with none there is no `Kbd`.
std::optional<Kbd> last_of(const std::vector<KeyBinding>& bindings) {
    return bindings.empty() ? std::nullopt : std::optional(Kbd(bindings.back().keystroke));
}

}  // namespace

std::optional<Kbd> Kbd::binding_for_action(const AnyAction& action, std::string_view key_context,
                                           const Context& context) {
    // A context that is empty or does not parse is not an error: the lookup goes by the focus
    // instead.
    if (key_context.empty() || !KeyContextPredicate::parse(key_context))
        return binding_for_action_in(action, {}, context);
    // Asks the keymap directly with a path of just this one context, so the focus plays no part.
    const KeyContext path[] = {key_context};
    return last_of(app().keymap().bindings_for(action, path));
}

std::optional<Kbd> Kbd::binding_for_action_in(const AnyAction& action, const FocusHandle& focus,
                                              const Context& context) {
    return last_of(context.bindings_for_action(action, focus));
}

std::string Kbd::format(const Keystroke& keystroke, os::System system) {
    std::string text;
    for (const auto& [modifier, spelling] : modifier_names) {
        if (keystroke.modifiers.*modifier)
            text += spelling.on(system);
    }
    return text + key_name(keystroke.key, system);
}

Element Kbd::render(Context&) {
    const std::string text = label_.value_or(format(keystroke_));
    // Without the cap, the caller's style and `outlined_` have no effect.
    if (!boxed_)
        return text;
    const Theme& look = theme();
    return div()
        .flex_none()
        .px(0.25_rem)
        .py(0.125_rem)
        .min_w(1.25_rem)
        .rounded(look.radius / 2)
        .text_size(0.75_rem)
        .line_height(quorbin::relative(1))
        .text_center()
        .whitespace_normal()
        .text_color(look.colors.muted_foreground)
        .bg((outlined_ ? look.tokens.background : look.tokens.muted_background).background)
        .when(outlined_, [&](Div& cap) { cap.border().border_color(look.colors.border); })
        .refine_style(style())
        .child(text);
}

}  // namespace quorbin::tamsi
