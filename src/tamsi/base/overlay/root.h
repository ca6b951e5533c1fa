#pragma once

#include "platform/element/div.h"
#include "platform/input/action.h"

#include <functional>

namespace quorbin::tamsi::base {

QUORBIN_ACTION(root, Tab);
QUORBIN_ACTION(root, TabPrev);

/// Something that every window has besides its content. As a view it is a layer over the whole window.
class RootPlugin : public View {
public:
    /// Called as the root begins to render. The root renders only in a frame in which something it read
    /// changed (a plugin is read by its layer), or one drawn whole; a duty of every frame subscribes to
    /// `Context::observe_frames` instead.
    virtual void prepare(Context&) {}
    /// May restyle the root's box, which has all its children.
    virtual void style(Div&, Context&) {}
    /// Gives what the window shows in place of `root`.
    virtual Element wrap_root(Element root, Context&) { return root; }
    virtual bool has_open_layers() const { return false; }
};

/// The root view of every window: the application's view under the layers of the plugins, with Tab and Copy.
class Root : public View {
public:
    Root(AnyView view, Context& context);

    /// Binds the root's keys.
    static void init();

    /// Gives each window opened from now on a `P(context)`. Registering a type again keeps its place among
    /// the layers.
    template <std::derived_from<RootPlugin> P>
    static void register_plugin(std::function<Entity<P>(Context&)> make = make_entity<P, Context&>) {
        add_factory(type_id<P>(), std::move(make));
    }

    /// Empty if the window has another root view, or none yet.
    static Entity<Root> of(const Context& context);

    WindowHandle window() const { return window_; }
    const AnyView& view() const { return view_; }
    bool has_open_layers() const;

    /// Empty if the type was not registered when the window opened.
    template <typename P>
    Entity<P> plugin() const {
        for (const auto& candidate : plugins_) {
            if (auto found = candidate.downcast<P>())
                return found;
        }
        return {};
    }

    Element render(Context& context) override;

private:
    static void add_factory(TypeId type, std::function<Entity<RootPlugin>(Context&)> make);

    WindowHandle window_;
    AnyView view_;
    std::vector<Entity<RootPlugin>> plugins_;
};

}  // namespace quorbin::tamsi::base
