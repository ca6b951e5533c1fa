#pragma once

#include "tamsi/base/input/view/tokens.h"
#include "tamsi/component/controls/icon.h"

namespace quorbin::tamsi {

/// The chip that stands for an inline token.
class InputToken : public WithStyle {
public:
    explicit InputToken(const base::input::InlineTokenContext& token);

    QUORBIN_BUILDER(icon, (Icon icon), self.icon_ = std::move(icon))

    Element render(Context& context);

private:
    SharedString label_;
    std::optional<Icon> icon_;
    bool selected_;
    bool disabled_;
};

}  // namespace quorbin::tamsi
