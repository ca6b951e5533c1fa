#pragma once

#include "latex/scanner/token.h"
#include "support/range.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {
class Overlay;
}

/// Mistakes that can be seen without running TeX.
namespace quorbin::latex::codecheck {

enum class Severity : std::uint8_t { Error, Warning };

struct Finding {
    std::string message;
    Range range;
    Severity severity = Severity::Error;

    bool operator==(const Finding&) const = default;
};

/// Unpaired braces, environments and math in `text`, of which `tokens` are the tokens, ordered by range.
/// Given an `overlay`, also undefined references and citations. What follows `\end{document}` is ignored.
std::vector<Finding> check(std::string_view text, std::span<const Token> tokens,
                           const Overlay* overlay = nullptr);

}  // namespace quorbin::latex::codecheck
