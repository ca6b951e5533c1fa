/*
 * Builds a window's element tree around the application's view, with one full-size layer for each
 * registered plugin. Factories are kept in a global registry and run once as a root is
 * constructed. Rendering then takes the plugins through three passes in registration order:
 * prepare before any element exists, style on the finished box, and wrap on the result.
 */
#include "tamsi/base/overlay/root.h"

#include "platform/ui.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/overlay/focus_trap.h"
#include "tamsi/base/selection/text_selection.h"

#include <algorithm>

namespace quorbin::tamsi::base {
namespace {

struct PluginRegistry {
    struct Entry {
        TypeId type;
        std::function<Entity<RootPlugin>(Context&)> make;
    };

    std::vector<Entry> entries;
};

// Whitespace alone counts as no selection, and the action then goes on to other handlers. The
// clipboard gets the trimmed text.
void copy_selection(Context& context) {
    const std::string selected = TextSelection::selected_text(context);
    if (const std::string_view text = trim(selected); text.empty())
        context.propagate();
    else
        app().write_clipboard(ClipboardItem::from_text(std::string(text)));
}

}  // namespace

Root::Root(AnyView view, Context& context) : window_(context), view_(std::move(view)) {
    // Loops over a copy, because a factory receives the context and may itself register a plugin,
    // which could reallocate the registry's entries in mid-loop.
    for (const auto& entry : std::vector(global<PluginRegistry>().entries))
        plugins_.push_back(entry.make(context));
}

void Root::init() {
    register_actions<Tab, TabPrev>();
    app().bind_keys({
        {"tab", Tab{}, "Root"},
        {"shift-tab", TabPrev{}, "Root"},
        {"cmd-c", input::Copy{}, "Root"},
    });
}

void Root::add_factory(TypeId type, std::function<Entity<RootPlugin>(Context&)> make) {
    auto& entries = global_mut<PluginRegistry>().entries;
    // A type registered twice has its factory replaced in place. Roots that already exist keep the
    // plugins they made.
    auto entry = std::ranges::find(entries, type, &PluginRegistry::Entry::type);
    if (entry == entries.end())
        entries.push_back({type, std::move(make)});
    else
        entry->make = std::move(make);
}

Entity<Root> Root::of(const Context& context) {
    return context.root_view().downcast<Root>();
}

bool Root::has_open_layers() const {
    return std::ranges::any_of(plugins_, [](const auto& plugin) { return plugin->has_open_layers(); });
}

Element Root::render(Context& context) {
    for (const auto& plugin : plugins_)
        plugin.update(&RootPlugin::prepare, context);

    Div box =
        div()
            .id("root")
            .key_context("Root")
            .relative()
            .size_full()
            .on_action<Tab>([](Context& context) { advance_focus(context, FocusDirection::Next); })
            .on_action<TabPrev>([](Context& context) { advance_focus(context, FocusDirection::Previous); })
            .on_action<input::Copy>(copy_selection)
            .child(text_selection_layer())
            .child(view_)
            .children(plugins_,
                      [](const auto& plugin) { return div().absolute().inset(0_px).child(plugin); });
    for (const auto& plugin : plugins_)
        plugin.update(&RootPlugin::style, box, context);

    // Styling has to come before this move, since it needs the box as a Div.
    Element root = std::move(box);
    // Each plugin wraps what the ones before it returned, so the plugin registered last ends up
    // outermost.
    for (const auto& plugin : plugins_)
        root = plugin.update(&RootPlugin::wrap_root, std::move(root), context);
    return root;
}

}  // namespace quorbin::tamsi::base
