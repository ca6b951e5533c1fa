#pragma once

#include "latex/scanner/scanner.h"
#include "support/range.h"

#include <cstdint>
#include <memory>
#include <optional>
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

/// The undefined references and citations that a check found, with the names it knew, from which the check
/// of a later version takes over those of the commands that its scan took over.
struct Unknowns {
    /// The names defined; none where they were not checked.
    std::shared_ptr<const std::vector<std::string>> labels;
    std::shared_ptr<const std::vector<std::string>> cite_keys;
    /// Each with the index of the token that it is of, in token order.
    std::vector<std::pair<std::size_t, Finding>> references;
    std::vector<std::pair<std::size_t, Finding>> citations;
    /// How many tokens were checked, up to `\end{document}`.
    std::size_t checked = 0;
};

/// Unpaired braces, environments and math in `text`, of which `tokens` are the tokens, ordered by range.
/// Given an `overlay`, also undefined references and citations. What follows `\end{document}` is ignored.
std::vector<Finding> check(std::string_view text, std::span<const Token> tokens,
                           const Overlay* overlay = nullptr);

/// The same, where `tokens` were scanned from those of an earlier version as `splice` says, which a check
/// left `before`: the references and citations of the tokens taken over are judged again only if the names
/// defined changed. What it found of them is left in `found`.
std::vector<Finding> check(std::string_view text, std::span<const Token> tokens, const Overlay* overlay,
                           const Unknowns* before, const std::optional<Splice>& splice, Unknowns& found);

}  // namespace quorbin::latex::codecheck
