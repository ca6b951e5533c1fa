#pragma once

#include <cstdint>
#include <optional>

namespace quorbin {
enum class Role : std::uint8_t;
}

namespace quorbin::tamsi::base {

/// What a control tells screen readers it is: by default its own role, else a given one, or with
/// `std::nullopt` none.
class RoleOverride {
public:
    RoleOverride() = default;
    RoleOverride(std::optional<Role> role) : role_(role), is_default_(false) {}

    std::optional<Role> resolve(Role built_in) const { return is_default_ ? built_in : role_; }

private:
    std::optional<Role> role_;
    bool is_default_ = true;
};

}  // namespace quorbin::tamsi::base
