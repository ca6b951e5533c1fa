#pragma once

#include "platform/element/element_id.h"
#include "platform/entity/model.h"
#include "platform/layout/layout_tree.h"
#include "support/shared_string.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace quorbin {

class Context;
class Element;
class View;
struct LayoutStyle;

/// Something that takes part in one frame. Each phase is called at most once, in order, and calls the same
/// phase of the children; what one phase hands to the next is kept in members. What must outlive the frame
/// goes into `Context::element_state` or an entity.
class ElementNode {
public:
    ElementNode() = default;
    virtual ~ElementNode() = default;

    /// With an id, all three phases run in a scope of their own for keyed state: see `Context::element_id`.
    virtual ElementId element_id() const { return {}; }
    /// Whether that id names it in its window wherever it lies, rather than under the ids of the elements
    /// around it: its keyed state, and that of all inside it, then follows it from place to place.
    virtual bool id_names_it_alone() const { return false; }

    /// Adds this element's box to the frame's layout. No size is known yet.
    virtual LayoutId request_layout(Context& context) = 0;
    /// The place is known: insert hitboxes, register focus and key contexts, shape text.
    virtual void prepaint(Bounds, Context&) {}
    /// Hovering is known: paint, and register mouse listeners.
    virtual void paint(Bounds, Context&) {}

protected:
    ElementNode(const ElementNode&) = default;
    ElementNode(ElementNode&&) = default;
    ElementNode& operator=(const ElementNode&) = default;
    ElementNode& operator=(ElementNode&&) = default;
};

namespace detail {

/// A value with `Element into_element() &&`.
template <typename T>
concept ConvertsToElement = requires(T value) { std::move(value).into_element(); };

/// A render-once component: a value with `Element render(Context&)`, which may consume it.
template <typename T>
concept Component =
    !std::derived_from<T, Model> && requires(T value, Context& context) { std::move(value).render(context); };

template <typename T>
class ComponentNode;

}  // namespace detail

/// Owns an element for the length of a frame. May be empty, and then takes no room. It converts from an
/// `ElementNode`, a render-once component, a value with `into_element`, a view, a text, or an optional of
/// one.
class Element {
public:
    Element() = default;
    Element(std::nullopt_t) {}
    explicit Element(std::unique_ptr<ElementNode> node) : node_(std::move(node)) {}

    template <typename T>
        requires(!std::is_reference_v<T> && !std::same_as<std::remove_const_t<T>, Element> &&
                 (detail::ConvertsToElement<T> || detail::Component<T> || std::derived_from<T, ElementNode>))
    Element(T&& value) {
        if constexpr (detail::ConvertsToElement<T>)
            *this = std::forward<T>(value).into_element();
        else if constexpr (std::derived_from<T, ElementNode>)
            node_.reset(new T(std::forward<T>(value)));
        else
            node_.reset(new detail::ComponentNode<T>(std::forward<T>(value)));
    }

    template <std::derived_from<View> V>
    Element(const Entity<V>& view) : Element(of_view(Entity<View>(view.cell()))) {}

    /// Plain text in the inherited style.
    Element(SharedString text);
    Element(const char* text) : Element(SharedString(std::string_view(text))) {}
    Element(std::string_view text) : Element(SharedString(text)) {}
    Element(const std::string& text) : Element(SharedString(std::string_view(text))) {}

    template <std::convertible_to<Element> T>
    Element(std::optional<T> value) {
        if (value)
            *this = Element(std::move(*value));
    }

    explicit operator bool() const { return node_ != nullptr; }

    LayoutId request_layout(Context& context);
    /// At the place that layout gave it.
    void prepaint(Context& context);
    /// Does nothing unless it was prepainted.
    void paint(Context& context);

    /// Lays it out by itself, in any phase, and returns its size. May be repeated with other room.
    Size layout_as_root(AvailableSize available, Context& context);
    /// Prepaints an element that was laid out as a root, at `origin` in the window.
    void prepaint_at(Point origin, Context& context);
    /// Both of the above.
    Size prepaint_as_root(Point origin, AvailableSize available, Context& context);
    /// Lays it out by itself in the place of a box of a larger layout, and prepaints it at `origin`, the
    /// device pixel that the box snapped to: `laid_out` is the box before snapping, its origin the fraction
    /// of a pixel by which it lay off `origin`. Its lines break and its edges snap as they did there.
    void prepaint_in_place(Point origin, Bounds laid_out, Context& context);

    /// Once layout has been requested.
    LayoutId layout_id() const { return layout_; }
    /// Once it has been prepainted.
    Bounds bounds() const { return bounds_; }

private:
    enum class Stage : std::uint8_t { New, LayoutRequested, Prepainted, Painted };

    static Element of_view(Entity<View> view);

    std::unique_ptr<ElementNode> node_;
    GlobalElementId global_id_;
    Bounds bounds_;
    LayoutId layout_{};
    std::uint32_t dispatch_node_ = 0;
    Stage stage_ = Stage::New;
};

/// An element that stands for another, which it makes when its layout is requested.
class ElementWrapper : public ElementNode {
public:
    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds, Context& context) override;
    void paint(Bounds, Context& context) override;

protected:
    virtual Element build(Context& context) = 0;

private:
    Element content_;
};

template <typename T>
class detail::ComponentNode final : public ElementWrapper {
public:
    explicit ComponentNode(T&& component) : component_(std::move(component)) {}

private:
    Element build(Context& context) override { return std::move(component_).render(context); }

    T component_;
};

/// An entity that can be drawn: its handle converts to an `Element`. It may be drawn in several windows.
class View : public Model {
public:
    /// Runs in an update of the view, for each frame that shows it.
    virtual Element render(Context& context) = 0;
};

using AnyView = Entity<View>;

/// `view` in a box laid out by `style` alone, which it fills. While its place stays the same and neither it
/// nor an entity that it read has notified, it is not rendered again: what it painted, its hitboxes,
/// listeners and keyed state carry over from the last frame. `Context::refresh` ends that for a frame.
Element cached(AnyView view, const LayoutStyle& style);

/// What `memo` compares with the last frame's.
class MemoInputs {
public:
    virtual ~MemoInputs() = default;
    virtual bool equals(const MemoInputs& other) const = 0;
};

namespace detail {

template <std::equality_comparable T>
class MemoInputsOf final : public MemoInputs {
public:
    explicit MemoInputsOf(T value) : value_(std::move(value)) {}

    bool equals(const MemoInputs& other) const override {
        const auto* same = dynamic_cast<const MemoInputsOf*>(&other);
        return same && same->value_ == value_;
    }

private:
    T value_;
};

Element memo(ElementId id, std::shared_ptr<const MemoInputs> inputs, const LayoutStyle& style,
             std::function<Element(Context&)> render);

}  // namespace detail

/// The element that `render` makes, in a box laid out by `style` alone, which it fills. While its place stays
/// the same, `inputs` equal the last frame's and no entity that it read has notified, `render` is not called:
/// what it drew carries over as a `cached` view's does. It is for a part of a view that shows less of the
/// view's state than the view changes: `inputs` hold that part, and `render` reaches the view's entity only
/// through them or without reading it. While it draws, `Context::redraw_token` is its own.
template <std::equality_comparable Inputs>
Element memo(ElementId id, Inputs inputs, const LayoutStyle& style, std::function<Element(Context&)> render) {
    return detail::memo(id, std::make_shared<const detail::MemoInputsOf<Inputs>>(std::move(inputs)), style,
                        std::move(render));
}

}  // namespace quorbin
