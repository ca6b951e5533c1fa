#pragma once

#include "platform/element/element.h"

#include <memory>

namespace quorbin::tamsi::base::text {

class TextView;

/// For a place that takes plain and rich text alike.
class Text {
public:
    Text() = default;
    template <std::convertible_to<SharedString> Plain>
    Text(Plain&& text) : plain_(std::forward<Plain>(text)) {}
    Text(TextView view);

    bool empty() const { return !view_ && plain_.empty(); }
    /// Of a rich text, its source.
    const SharedString& get_text() const;
    Element into_element() &&;

private:
    SharedString plain_;
    std::shared_ptr<const TextView> view_;
};

}  // namespace quorbin::tamsi::base::text
