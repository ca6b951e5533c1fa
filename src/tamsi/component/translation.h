#pragma once

#include <optional>
#include <string_view>

namespace quorbin::tamsi {

/// The language of the components' own texts.
inline constexpr std::string_view component_locale = "en";

/// The text of `key` in exactly that locale. It lives as long as the program, and may hold placeholders such
/// as "%{name}".
std::optional<std::string_view> backend_translate(std::string_view locale, std::string_view key);

/// The same, trying ever shorter forms of the locale and then English: "zh-Hant-TW", "zh-Hant", "zh", "en".
std::optional<std::string_view> try_translate(std::string_view locale, std::string_view key);

/// The text to show for a key such as "Dialog.ok"; the key itself if there is none.
std::string_view translate(std::string_view key);

}  // namespace quorbin::tamsi
