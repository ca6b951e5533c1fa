#pragma once

#include "platform/element/parent.h"
#include "tamsi/component/control_size.h"
#include "tamsi/component/theme/palette.h"

#include <variant>

namespace quorbin::tamsi {

enum class TagKind { Primary, Secondary, Danger, Success, Warning, Info };

struct TagColors {
    Hsla background;
    Hsla foreground;
    Hsla border;
};

using TagVariant = std::variant<TagKind, ColorName, TagColors>;

/// A small rounded label.
class Tag : public WithStyle, public WithChildren, public Sizable {
public:
    explicit Tag(TagVariant variant) : variant_(variant) {}
    static Tag secondary() { return Tag(TagKind::Secondary); }

    /// Without a fill.
    QUORBIN_BUILDER(outline, (bool outline = true), self.outline_ = outline)

    Element render(Context& context);

private:
    TagVariant variant_;
    bool outline_ = false;
};

}  // namespace quorbin::tamsi
