#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Characters special to TeX typed into prose, the space that TeX would swallow after a control word, and the
// letters that would run into its name.

namespace quorbin::latex::rules::special {

/// The typed text with `#`, `%`, `&`, `^` and `_` escaped where they would act in prose; nothing when it
/// goes in as typed.
std::optional<std::string> in_prose(const projection::Projection& projection, Range selection,
                                    std::string_view text);

/// A space typed where TeX swallows the spaces after a control word, as `{}` and the space; nothing where
/// the typing edit stands as it is.
std::optional<Edit> keep_space_after_control_word(const projection::Projection& projection, const Edit& edit);

/// Whether the source before `at` ends with a control word, as `\par`, that a letter right after it would
/// become part of the name of.
bool ends_control_word(std::string_view source, std::size_t at);
/// Whether `c` begins what would run on a control word's name: a letter, or a letter of several bytes, which
/// the engines that read UTF-8 take into the name too (`\parÉcole`).
bool continues_name(char c);

/// Whether letters put right after a control word go on its name, as while the user types that name, or
/// start a word of their own.
enum class AfterName : std::uint8_t { Word, Name };

/// `edit` with a space before its text where its first letter would run into the name of a control word
/// that ends where the edit starts, as `Q` typed after `\par` would make `\parQ`, a command of another name.
/// TeX skips the space after a control word, so the document reads as typed. Nothing where the edit stands
/// as it is: inside a name, and where the text goes into the source as it is (a formula, `\verb`, LaTeX
/// shown as source).
std::optional<Edit> apart_from_control_word(const projection::Projection& projection, const Edit& edit);

}  // namespace quorbin::latex::rules::special
