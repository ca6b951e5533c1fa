#include "tamsi/base/text/text.h"

#include "tamsi/base/text/text_view.h"

namespace quorbin::tamsi::base::text {

Text::Text(TextView view) : view_(std::make_shared<TextView>(std::move(view))) {}

const SharedString& Text::get_text() const {
    return view_ ? view_->source() : plain_;
}

Element Text::into_element() && {
    return view_ ? Element(TextView(*view_)) : Element(plain_);
}

}  // namespace quorbin::tamsi::base::text
