#pragma once

#include "platform/element/element.h"
#include "platform/entity/handler.h"
#include "platform/input/hitbox.h"
#include "platform/layout/style.h"

namespace quorbin {

/// A box without children whose content is drawn by hand. Its size comes from its style alone.
class Canvas : public ElementNode, public WithStyle {
public:
    Canvas(Handler<Bounds> prepaint, Handler<Bounds> paint)
        : prepaint_(std::move(prepaint)), paint_(std::move(paint)) {}

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    Handler<Bounds> prepaint_;
    Handler<Bounds> paint_;
    Hitbox hitbox_;
};

/// `canvas([](Bounds bounds, Context& context) { context.scene().paint_quad(...); }).size_full()`
inline Canvas canvas(Handler<Bounds> paint) {
    return {nullptr, std::move(paint)};
}

inline Canvas canvas(Handler<Bounds> prepaint, Handler<Bounds> paint) {
    return {std::move(prepaint), std::move(paint)};
}

}  // namespace quorbin
