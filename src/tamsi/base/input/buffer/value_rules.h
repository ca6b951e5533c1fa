#pragma once

#include "support/regex.h"
#include "tamsi/base/input/buffer/mask_pattern.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorbin::tamsi::base::input {

/// What a single-line input accepts as its value.
struct ValueRules {
    MaskPattern mask_pattern;
    /// Must match somewhere in the value.
    std::optional<Regex> pattern;
    std::function<bool(std::string_view)> validator;

    /// `text` as it may enter the input: without tabs and line breaks, and in ASCII under a number mask.
    std::string normalize_input(std::string_view text) const;
    /// The empty value is always valid.
    bool is_valid_input(std::string_view value) const;
    /// An edit may not make a valid value invalid. One that is invalid already can still be corrected.
    bool allows_change(std::string_view old_value, std::string_view new_value) const {
        return is_valid_input(new_value) || !is_valid_input(old_value);
    }
};

}  // namespace quorbin::tamsi::base::input
