#pragma once

#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "support/range.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

/// Where the walk over the tokens for unpaired braces, environments and math stood before one of them.
struct Station {
    /// How many of the open braces or environments the tokens up to the next station read, from the
    /// innermost: those that they closed, or passed over to close an outer one. `whole` where they read the
    /// whole stack, as an `\end` that closes none does.
    static constexpr std::size_t whole = std::numeric_limits<std::size_t>::max();

    /// Of the token.
    std::size_t index = 0;
    std::vector<Range> braces;
    std::vector<std::pair<std::string, Range>> environments;
    MathReader::State math;
    std::size_t braces_read = whole;
    std::size_t environments_read = whole;
};

/// The first tokens of all that begin and end the document.
struct DocumentTokens {
    static constexpr std::size_t nowhere = std::numeric_limits<std::size_t>::max();
    std::size_t begin = nowhere;
    std::size_t end = nowhere;
};

/// What a check found, with the names it knew, from which the check of a later version takes over what it
/// found of the tokens that its scan took over.
struct Kept {
    /// Which label names the overlay knew, as it tells; none where they were not checked.
    std::optional<std::vector<std::shared_ptr<const void>>> labels;
    /// The keys defined; none where they were not checked.
    std::shared_ptr<const std::vector<std::string>> cite_keys;
    /// Each with the index of the token that it is of, in token order.
    std::vector<std::pair<std::size_t, Finding>> references;
    std::vector<std::pair<std::size_t, Finding>> citations;
    /// The unpaired braces, environments and math, each with the index of the token at which the walk
    /// found it (of those still open at the end, the number of tokens checked), in that order.
    std::vector<std::pair<std::size_t, Finding>> unpaired;
    /// Where the walk stood every few hundred tokens, from the first on, and after the last token.
    std::vector<Station> stations;
    Station end;
    /// Where the document begins and ends; none until a check found out.
    std::optional<DocumentTokens> document;
    /// How many tokens were checked, up to `\end{document}`.
    std::size_t checked = 0;
    /// How many of those the walk for pairs read; it took over what an earlier walk found of the others.
    std::size_t walked = 0;
};

/// Unpaired braces, environments and math in `text`, of which `tokens` are the tokens, ordered by range.
/// Given an `overlay`, also undefined references and citations. What follows `\end{document}` is ignored.
std::vector<Finding> check(std::string_view text, TokenView tokens, const Overlay* overlay = nullptr);

/// The same, where `tokens` were scanned from those of an earlier version as `splice` says, which a check
/// left `before`: the references and citations of the tokens taken over are judged again only if the names
/// defined changed, and the pairs are walked from the last station before the tokens read again to the first
/// one past them where the walk stands as it stood before. What it found is left in `found`.
std::vector<Finding> check(std::string_view text, TokenView tokens, const Overlay* overlay,
                           const Kept* before, const std::optional<Splice>& splice, Kept& found);

}  // namespace quorbin::latex::codecheck
