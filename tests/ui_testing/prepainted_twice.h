#pragma once

#include "platform/element/autoscroll.h"
#include "platform/element/element.h"

#include <utility>

namespace quorbin::test {

/// Prepaints its child twice while `twice` holds, which the first run clears, as content that learns in its
/// prepaint where it belongs does.
class PrepaintedTwice : public ElementNode {
public:
    PrepaintedTwice(Element child, bool& twice) : child_(std::move(child)), twice_(twice) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds, Context& context) override {
        prepaint_again_if(context, [&] {
            child_.prepaint(context);
            return std::exchange(twice_, false);
        });
    }
    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    Element child_;
    bool& twice_;
};

}  // namespace quorbin::test
