#pragma once

#include "platform/element/div.h"
#include "tamsi/base/role_override.h"

namespace quorbin::tamsi::base::input {

/// The unstyled frame around an input and what stands beside it.
class InputBase : public WithDiv {
public:
    explicit InputBase(ElementId id) : WithDiv(id) {}

    QUORBIN_BUILDER(focused, (bool focused = true), self.focused_ = focused)
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    /// Laid over the frame's own style, in this order.
    QUORBIN_BUILDER(focused_style, (const StyleFields& style), self.focused_style_.refine(style))
    QUORBIN_BUILDER(disabled_style, (const StyleFields& style), self.disabled_style_.refine(style))
    /// That of a text field by default. Give none if the input inside describes itself.
    QUORBIN_BUILDER(role, (std::optional<Role> role), self.role_ = role)

    Element render(Context& context);

private:
    Style focused_style_;
    Style disabled_style_;
    RoleOverride role_;
    bool focused_ = false;
    bool disabled_ = false;
};

}  // namespace quorbin::tamsi::base::input
