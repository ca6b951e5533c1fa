#pragma once

#include "syntax/node.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::labels {

/// Where equation numbers stand.
enum class Side { Left, Right };

/// What one or more preambles say about the side of equation numbers.
struct PreambleOptions {
    std::optional<std::string> document_class;
    std::vector<std::string> class_options;
    /// Those given to amsmath or mathtools.
    std::vector<std::string> package_options;
    /// Whether amsmath or mathtools is loaded.
    bool amsmath = false;

    /// Takes in `root`, parsed from `text`. A later class replaces an earlier one; package options add up.
    void read(syntax::Node root, std::string_view text);

    Side side() const;
};

/// The side that `preambles`, read in order, choose.
Side equation_side(std::span<const std::string_view> preambles);

}  // namespace quorbin::latex::labels
