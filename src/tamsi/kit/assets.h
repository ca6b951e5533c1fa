#pragma once

#include "support/embedded.h"
#include "support/result.h"

#include <optional>
#include <string_view>
#include <vector>

/// The files of an application that has icons of its own beside the component library's.
namespace quorbin::tamsi::kit {

/// `own` wins where both have a path; otherwise the answer is the library's.
Result<std::optional<std::string_view>> load_asset(const EmbeddedFiles& own, std::string_view path);
/// Those of `own` first, in their order, then the library's.
std::vector<std::string_view> list_assets(const EmbeddedFiles& own, std::string_view prefix);

/// Makes every icon from now on load from `own` first.
void use_assets(const EmbeddedFiles& own);

}  // namespace quorbin::tamsi::kit
