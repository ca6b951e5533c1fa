#include "platform/host/desktop/keyboard.h"

#include "platform/host/desktop/x11.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::desktop {
namespace {

constexpr std::pair<int, std::string_view> key_names[] = {
    {Qt::Key_Space, "space"},
    {Qt::Key_Return, "enter"},
    {Qt::Key_Enter, "enter"},
    {Qt::Key_Tab, "tab"},
    {Qt::Key_Backtab, "tab"},
    {Qt::Key_Escape, "escape"},
    {Qt::Key_Backspace, "backspace"},
    {Qt::Key_Delete, "delete"},
    {Qt::Key_Insert, "insert"},
    {Qt::Key_Left, "left"},
    {Qt::Key_Right, "right"},
    {Qt::Key_Up, "up"},
    {Qt::Key_Down, "down"},
    {Qt::Key_Home, "home"},
    {Qt::Key_End, "end"},
    {Qt::Key_PageUp, "pageup"},
    {Qt::Key_PageDown, "pagedown"},
    {Qt::Key_Menu, "menu"},
    {Qt::Key_Back, "back"},
    {Qt::Key_Forward, "forward"},
};

/// A row of a US keyboard, from the key code of its first key.
struct KeyRow {
    unsigned first_code;
    std::string_view plain;
    std::string_view shifted;
};

constexpr KeyRow us_rows[] = {
    {10, "1234567890-=", "!@#$%^&*()_+"},
    {24, "qwertyuiop[]", "qwertyuiop{}"},
    {38, "asdfghjkl;'`", "asdfghjkl:\"~"},
    {51, "\\zxcvbnm,./", "|zxcvbnm<>?"},
};

constexpr char32_t last_latin_letter = 0x24F;
constexpr unsigned keysym_meta_left = 0xFFE7;
constexpr unsigned keysym_meta_right = 0xFFE8;

std::optional<std::string> name_of(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return fmt::format("f{}", key - Qt::Key_F1 + 1);
    const auto* found = std::ranges::find(key_names, key, &std::pair<int, std::string_view>::first);
    return found == std::end(key_names) ? std::nullopt : std::optional<std::string>(found->second);
}

/// What a US keyboard has at that place, so that shortcuts work in Cyrillic, Greek or Arabic layouts.
std::optional<char32_t> us_character(unsigned code, bool shifted) {
    for (const KeyRow& row : us_rows) {
        if (code >= row.first_code && code - row.first_code < row.plain.size())
            return (shifted ? row.shifted : row.plain)[code - row.first_code];
    }
    return std::nullopt;
}

/// Fills in the key of a press that stands for `character`, which is as Shift has made it.
void set_character_key(Keystroke& keystroke, char32_t character, unsigned code, bool is_shortcut) {
    const bool shift = keystroke.modifiers.shift;
    std::optional<char32_t> unshifted;
    if (const auto latin = us_character(code, shift); latin && is_shortcut && character > last_latin_letter) {
        character = *latin;
        unshifted = us_character(code, false);
    }
    if (shift && !unicode::is_alphabetic(character)) {
        keystroke.shifted_key = utf8::encode(character);
        // Asking costs a round trip to the server, which plain typing is spared.
        if (is_shortcut && !unshifted)
            unshifted = x11::unshifted_character(code, character);
    }
    keystroke.key = utf8::encode(unicode::to_lower(unshifted.value_or(character)));
}

}  // namespace

Modifiers to_modifiers(Qt::KeyboardModifiers held) {
    return {.control = held.testFlag(Qt::ControlModifier),
            .alt = held.testFlag(Qt::AltModifier),
            .shift = held.testFlag(Qt::ShiftModifier),
            .platform = held.testFlag(Qt::MetaModifier)};
}

Modifiers modifiers_after(const QKeyEvent& event) {
    // X11 reports the state from before the event.
    Modifiers modifiers = to_modifiers(event.QInputEvent::modifiers());
    const bool down = event.type() == QEvent::KeyPress;
    // Most layouts call the Alt key Meta while Shift is held.
    const bool is_shifted_alt =
        event.nativeVirtualKey() == keysym_meta_left || event.nativeVirtualKey() == keysym_meta_right;
    switch (is_shifted_alt ? Qt::Key_Alt : event.key()) {
    case Qt::Key_Control: modifiers.control = down; break;
    case Qt::Key_Alt: modifiers.alt = down; break;
    case Qt::Key_Shift: modifiers.shift = down; break;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: modifiers.platform = down; break;
    default: break;
    }
    return modifiers;
}

std::optional<Keystroke> to_keystroke(const QKeyEvent& event) {
    Keystroke keystroke{.modifiers = to_modifiers(event.modifiers())};
    keystroke.modifiers.shift |= event.key() == Qt::Key_Backtab;
    const bool is_shortcut = keystroke.modifiers.count() > int{keystroke.modifiers.shift};

    if (std::string text = event.text().toStdString();
        !is_shortcut && !utf8::any_of(text, unicode::is_control))
        keystroke.text = std::move(text);

    // Qt's code for a key that types a character is that character in upper case.
    const auto code_as_character = static_cast<char32_t>(event.key());
    if (auto name = name_of(event.key()))
        keystroke.key = std::move(*name);
    else if (const auto typed = utf8::first_char(keystroke.text))
        set_character_key(keystroke, *typed, event.nativeScanCode(), is_shortcut);
    else if (code_as_character > U' ' && utf8::is_scalar(code_as_character))
        set_character_key(keystroke, code_as_character, event.nativeScanCode(), is_shortcut);
    else
        return std::nullopt;
    return keystroke;
}

}  // namespace quorbin::desktop
