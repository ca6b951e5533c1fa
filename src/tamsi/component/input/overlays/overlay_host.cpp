/*
 * Keeps what an input's overlays must remember between frames, and draws them. A host is installed
 * in the input's interaction state when something first has to show, and is removed after a frame
 * in which nothing does. In each frame the host first brings its search panel and its two menu
 * slots into line with the input, then collects their elements. Menu actions come in by another
 * path, through a handler in the editor's extras that refers to the host weakly.
 */
#include "tamsi/component/input/overlays/overlay_host.h"

#include "platform/window/context.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/component/input/overlays/code_action_menu.h"
#include "tamsi/component/input/overlays/completion_menu.h"
#include "tamsi/component/input/overlays/popovers.h"
#include "tamsi/component/input/search_panel.h"

namespace quorbin::tamsi {

using namespace base::input;

namespace {

/// A menu, for as long as the editor lists the same items.
template <typename Menu>
struct MenuSlot {
    std::optional<CaretMenuList> list;
    // The generation last seen, which is compared only while a list exists.
    std::uint64_t generation = 0;

    // The menus copy their items when they are built, so a new generation needs a new list, while
    // the same one keeps the list and its state. Closing drops the list, so reopening builds
    // another even if the generation has not moved.
    template <typename Item>
    void follow(const MenuState<Item>& wanted, const Entity<InputBaseState>& editor, Context& context) {
        if (!wanted.open)
            list.reset();
        else if (!list || generation != wanted.generation)
            list.emplace(std::make_shared<Menu>(editor), context);
        generation = wanted.generation;
    }
};

class InputOverlayHost final : public Model {
public:
    const Entity<SearchPanel>& panel() const { return panel_; }

    InputOverlays render(const Entity<InputBaseState>& input, Context& context) {
        // Must run first, since the panel returned below is the one that this creates or drops.
        follow_search(input, context);
        return {panel_ ? Element(panel_) : Element(),
                input->is_code_editor() ? render_popovers(input, context) : Elements()};
    }

    bool handle_menu_action(InputOverlayKind kind, const AnyAction& action, Context& context) const {
        const auto& menu = kind == InputOverlayKind::Completion ? completions_.list : code_actions_.list;
        // While that menu is closed the result is false.
        return menu && menu->handle_action(action, context);
    }

private:
    void follow_search(const Entity<InputBaseState>& input, Context& context) {
        if (input->search.open) {
            if (!panel_)
                panel_ = make_entity<SearchPanel>(input.weak(), context);
            panel_.update(&SearchPanel::follow_target);
        } else if (const auto closed = std::exchange(panel_, {}); closed && closed->has_focus(context)) {
            // `closed` keeps the panel alive after `panel_` has been emptied, so its focus can
            // still be asked for. The input takes the focus only if the panel had it, and so does
            // not pull it away from elsewhere.
            input.update(&InputBaseState::focus);
        }
    }

    Elements render_popovers(const Entity<InputBaseState>& editor, Context& context) {
        const EditorExtras& extras = extras_of(*editor);
        completions_.follow(extras.menu_content.completions, editor, context);
        code_actions_.follow(extras.menu_content.code_actions, editor, context);

        Elements popovers;
        // Pointers let the lists be drawn where they are; a braced list of the optionals
        // themselves would copy them.
        for (const auto* menu : {&completions_.list, &code_actions_.list}) {
            if (*menu)
                popovers.push_back((*menu)->render(context));
        }
        if (extras.hover_popover)
            popovers.push_back(hover_popover(editor, *extras.hover_popover, context));
        if (const auto& diagnostic = editor->interaction().hovered_diagnostic)
            popovers.push_back(diagnostic_popover(editor, *diagnostic, context));
        return popovers;
    }

    Entity<SearchPanel> panel_;
    MenuSlot<CompletionMenu> completions_;
    MenuSlot<CodeActionMenu> code_actions_;
};

// Has to cover everything that the host can draw, because the host is dropped after a frame for
// which this is false. Inputs without extras can only need the search panel.
bool has_overlays(const InputBaseState& input) {
    const EditorExtras* extras = input.kind().extras();
    return input.search.open || (extras && (extras->menu_content.any_open() || extras->hover_popover ||
                                            input.interaction().hovered_diagnostic));
}

Entity<InputOverlayHost> host_of(const InputBaseState& input) {
    return input.interaction().overlay_host.downcast<InputOverlayHost>();
}

void install_host(InputBaseState& input) {
    const auto host = make_entity<InputOverlayHost>();
    input.interaction().overlay_host = host;
    if (!input.is_code_editor())
        return;
    // The interaction state owns the host, and the handler must not prolong its life. Once the
    // host is gone the handler returns false, until the next installation replaces it.
    extras_of(input).menu_action_handler = [weak = host.weak()](InputOverlayKind kind,
                                                                const AnyAction& action, Context& context) {
        const auto live = weak.upgrade();
        return live && live->handle_menu_action(kind, action, context);
    };
}

}  // namespace

InputOverlays render_overlays(const Entity<InputBaseState>& input, Context& context) {
    const bool needed = has_overlays(*input);
    if (!host_of(*input)) {
        if (!needed)
            return {};
        input.update(install_host);
    }
    // An existing host is rendered once more even if nothing is needed: that last pass drops the
    // closed panel and gives the focus back, so the host may be cleared only after it.
    InputOverlays overlays = host_of(*input).update(&InputOverlayHost::render, input, context);
    if (!needed)
        input.update([](InputBaseState& state) { state.interaction().overlay_host = {}; });
    return overlays;
}

Entity<SearchPanel> replace_panel(const InputBaseState& input) {
    const auto host = host_of(input);
    // A closed search leaves its panel in the host until the next render, hence the test of `open`
    // as well.
    return host && input.search.open && input.search.replace_mode ? host->panel() : Entity<SearchPanel>();
}

}  // namespace quorbin::tamsi
