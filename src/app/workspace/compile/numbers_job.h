#pragma once

#include "app/workspace/compile/document_reader.h"
#include "latex/labels/numbers.h"
#include "os/path.h"

#include <memory>
#include <optional>
#include <stop_token>

namespace quorbin::application::compile {

/// A PDF more this much newer than its aux file was not made from it.
inline constexpr auto numbers_age_limit = std::chrono::seconds(60);

/// The equation numbers of the aux file beside `pdf`; none without one. `files` is the document's file set
/// when the compile started, whose hashes tell what changed since; without it, modification times do.
/// Blocks.
std::optional<latex::labels::Numbers> load_numbers_from(const std::optional<Path>& pdf,
                                                        std::shared_ptr<const latex::DocumentFiles> files,
                                                        const DocumentReader& reader,
                                                        std::stop_token stop = {});

}  // namespace quorbin::application::compile
