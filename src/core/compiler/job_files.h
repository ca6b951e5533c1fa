#pragma once

#include "os/path.h"

#include <string>
#include <string_view>

namespace quorbin::core {

/// Where one main document is compiled from and to.
struct JobFiles {
    Path document_folder;
    Path output_folder;
    std::string stem;

    /// `output(".pdf")` is the job's PDF.
    Path output(std::string_view extension) const { return os::with_suffix(output_folder / stem, extension); }
};

}  // namespace quorbin::core
