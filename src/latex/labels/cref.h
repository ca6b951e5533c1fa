#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the commands of the cleveref package print.

namespace quorbin::latex::labels {

struct Label;

/// What cleveref records about a label.
struct Cref {
    /// Usually the name of a counter.
    std::string type;
    /// The values of the enclosing counters, as written.
    std::string prefix;
    std::uint64_t value = 0;

    /// Reads an entry such as `[equation][3][2]2.3`.
    static std::optional<Cref> parse(std::string_view entry);

    /// The key that sorts references as the document does: the prefix piece by piece, then the value.
    using Order = std::pair<std::vector<std::variant<std::uint64_t, std::string_view>>, std::uint64_t>;
    Order order() const;

    bool operator==(const Cref&) const = default;
};

enum class Plurality { Singular, Plural };
/// Whether a name gets a capital letter.
enum class Initial { AsIs, Capital };

/// "eq.", "Figures" and so on; nothing for a label whose type has no name.
std::optional<std::string> cref_label_name(const Label& label, Plurality plurality, Initial initial);

/// "eqs. (1) to (3) and fig. 2". Without `initial`, the numbers alone.
std::string cref(std::span<const Label* const> labels, std::optional<Initial> initial);

/// "eqs. (1) to (4)".
std::string range(const Label& first, const Label& last, Initial initial);

}  // namespace quorbin::latex::labels
