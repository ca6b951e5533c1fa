#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct TSLanguage;

namespace quorbin::syntax {

/// The number of a node kind within its grammar: cheaper to compare than the kind's name.
using KindId = std::uint16_t;

/// A grammar that is linked into the program.
class Language {
public:
    static Language latex();
    static Language json();

    /// The number of the named node kind `kind`, if the grammar has one.
    std::optional<KindId> kind_id(std::string_view kind) const;

    const TSLanguage* raw() const { return raw_; }

    bool operator==(const Language&) const = default;

private:
    explicit Language(const TSLanguage* raw) : raw_(raw) {}

    const TSLanguage* raw_;
};

}  // namespace quorbin::syntax
