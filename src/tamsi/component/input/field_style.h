#pragma once

#include "tamsi/component/controls/button.h"

namespace quorbin::tamsi {

// What text fields and select boxes have in common.

struct FieldColors {
    Hsla background;
    Hsla text;
};

FieldColors input_style(bool disabled);

Length field_text_size(ControlSize size);
float field_padding_x(ControlSize size);
float field_padding_y(ControlSize size);
/// Height, paddings and text size.
Style single_line_field(ControlSize size);

/// A small button inside a field. The Tab key passes it by.
Button field_button(ElementId id, Icon icon, std::string_view label);
Button clear_button();

}  // namespace quorbin::tamsi
