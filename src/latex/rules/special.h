#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <optional>
#include <string>
#include <string_view>

// Characters special to TeX typed into prose, and the space that TeX would swallow after a control word.

namespace quorbin::latex::rules::special {

/// The typed text with `#`, `%`, `&`, `^` and `_` escaped where they would act in prose; nothing when it
/// goes in as typed.
std::optional<std::string> in_prose(const projection::Projection& projection, Range selection,
                                    std::string_view text);

/// A space typed where TeX swallows the spaces after a control word, as `{}` and the space; nothing where
/// the typing edit stands as it is.
std::optional<Edit> keep_space_after_control_word(const projection::Projection& projection, const Edit& edit);

}  // namespace quorbin::latex::rules::special
