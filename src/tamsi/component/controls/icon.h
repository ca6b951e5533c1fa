#pragma once

#include "platform/element/element.h"
#include "platform/paint/image.h"
#include "platform/paint/shapes.h"
#include "platform/window/ahead.h"
#include "tamsi/base/icons/icon_name.h"
#include "tamsi/component/control_size.h"

namespace quorbin::tamsi {

/// A small drawing in one colour. Unless told otherwise it has the size and the colour of the text around it.
class Icon : public WithStyle {
public:
    Icon() = default;
    template <IconNamed Name>
    Icon(Name name) : path_(icon_path(name)) {}

    /// Of a file of the `AssetSource`.
    QUORBIN_BUILDER(path, (std::string path), self.path_ = std::move(path), self.data_.reset())
    QUORBIN_BUILDER(data, (Svg drawing), self.data_ = drawing)
    /// Wins over a width and a height.
    QUORBIN_BUILDER(with_size, (ControlSize size), self.size_ = size)
    QUORBIN_BUILDER(xsmall, (), self.size_ = ControlSize::XSmall)
    QUORBIN_BUILDER(small, (), self.size_ = ControlSize::Small)
    QUORBIN_BUILDER(large, (), self.size_ = ControlSize::Large)
    QUORBIN_BUILDER(transform, (Transformation transformation), self.transformation_ = transformation)
    QUORBIN_BUILDER(rotate, (float radians), self.transformation_.rotation = radians)

    Element render(Context& context);

    /// What drawing it ahead of its first frame takes (`draw_ahead`): only an icon given its size
    /// (`with_size`) knows it before it is laid out.
    std::optional<IconAhead> ahead(const Context& context) const;

private:
    Svg drawing() const;

    std::string path_;
    std::optional<Svg> data_;
    std::optional<ControlSize> size_;
    Transformation transformation_;
};

/// The chevron at the end of something that opens a list.
Icon caret(ControlSize size);

}  // namespace quorbin::tamsi
