#pragma once

#include "platform/element/div.h"
#include "platform/input/clipboard.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/content_type.h"
#include "tamsi/base/input/view/tokens.h"
#include "tamsi/base/role_override.h"
#include "tamsi/component/control_size.h"
#include "tamsi/component/input/gutter_style.h"

namespace quorbin::tamsi {

class NativeMenu;
class SuggestionSource;

using base::input::InputBaseState;

/// Draws an input of any kind in the theme's look, with its menu, its find panel and its popovers. The
/// options are handed to the state in every frame. Its style is laid over that of the frame.
class Input : public WithStyle, public Sizable {
public:
    /// Adds the items of the context menu; see `context_menus.h` for the usual ones.
    using ContextMenuHook = std::function<void(NativeMenu&, Context&)>;
    /// Returns whether it took the paste, which then does nothing else.
    using PasteHook = std::function<bool(const ClipboardItem&, Context&)>;

    explicit Input(Entity<InputBaseState> state) : state_(std::move(state)), id_("input", state_.id()) {}

    /// Registers its actions.
    static void init();

    QUORBIN_BUILDER(id, (ElementId id), self.id_ = id)
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    QUORBIN_BUILDER(read_only, (bool read_only = true), self.read_only_ = read_only)
    QUORBIN_BUILDER(content_type, (base::input::InputContentType type), self.content_type_ = type)

    /// Whether it has a background, round corners and a border.
    QUORBIN_BUILDER(framed, (bool framed), self.framed_ = framed)
    QUORBIN_BUILDER(show_border, (bool shown), self.show_border_ = shown)
    /// Whether the border shows the focus.
    QUORBIN_BUILDER(focus_border, (bool shown), self.focus_border_ = shown)
    QUORBIN_BUILDER(prefix, (Element element), self.prefix_ = std::move(element))
    QUORBIN_BUILDER(suffix, (Element element), self.suffix_ = std::move(element))
    /// Offers a button that empties a single-line input.
    QUORBIN_BUILDER(clearable, (bool clearable = true), self.clearable_ = clearable)
    QUORBIN_BUILDER(password_toggle, (bool shown = true), self.password_toggle_ = shown)
    QUORBIN_BUILDER(gutter_style, (GutterStyle style), self.gutter_style_ = std::move(style))
    /// Lists suggestions under a single-line input.
    QUORBIN_BUILDER(suggestions, (std::shared_ptr<SuggestionSource> source),
                    self.suggestions_ = std::move(source))

    /// In place of an `InputToken`.
    QUORBIN_BUILDER(token, (decltype(base::input::InlineTokenPresentation::render) render),
                    self.tokens_.render = std::move(render))
    QUORBIN_BUILDER(on_token_click, (Handler<base::input::InlineTokenClickEvent> handler),
                    self.tokens_.on_click = std::move(handler))
    QUORBIN_BUILDER(on_token_hover, (Handler<base::input::InlineTokenHoverEvent> handler),
                    self.tokens_.on_hover = std::move(handler))
    /// In place of the usual menu.
    QUORBIN_BUILDER(context_menu, (ContextMenuHook hook), self.context_menu_hook_ = std::move(hook))
    QUORBIN_BUILDER(on_paste, (PasteHook hook), self.paste_hook_ = std::move(hook))

    QUORBIN_BUILDER(accessibility_id, (SharedString id), self.accessibility_id_ = std::move(id))
    /// The placeholder by default.
    QUORBIN_BUILDER(accessibility_label, (SharedString label), self.accessibility_label_ = std::move(label))
    /// By default it follows from the kind and the content type.
    QUORBIN_BUILDER(accessibility_role, (std::optional<Role> role), self.role_ = role)

    Element render(Context& context);

private:
    bool is_password() const;
    void configure(InputBaseState& state, Context& context);
    void describe(InputBaseState& state, std::optional<bool> suggestions_shown) const;
    Style frame_style() const;
    Element render_text(Element find_panel);
    Element render_suffix();

    Entity<InputBaseState> state_;
    ElementId id_;
    Element prefix_;
    Element suffix_;
    GutterStyle gutter_style_;
    std::shared_ptr<SuggestionSource> suggestions_;
    base::input::InlineTokenPresentation tokens_;
    ContextMenuHook context_menu_hook_;
    PasteHook paste_hook_;
    std::optional<base::input::InputContentType> content_type_;
    SharedString accessibility_id_;
    SharedString accessibility_label_;
    base::RoleOverride role_;
    bool disabled_ = false;
    bool read_only_ = false;
    bool framed_ = true;
    bool show_border_ = true;
    bool focus_border_ = true;
    bool clearable_ = false;
    bool password_toggle_ = false;
};

/// For a state from `make_textarea`.
using Textarea = Input;

/// For a state from `make_editor`: in the theme's monospace font, and with a border that ignores the focus.
class Editor : public Input {
public:
    explicit Editor(Entity<InputBaseState> state);
};

}  // namespace quorbin::tamsi
