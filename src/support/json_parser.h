#pragma once

#include "support/json.h"

namespace quorbin {

/// What becomes of an object that has a key twice. Lookups in one that is kept find the first.
enum class RepeatedKeys { Refuse, Keep };

/// `Json::parse`, for formats that have rules of their own about repeated keys.
Result<Json> parse_json(std::string_view text, RepeatedKeys repeated_keys);

}  // namespace quorbin
