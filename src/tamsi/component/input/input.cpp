/*
 * Turns the options gathered by the builder into one frame's elements for a text input. Rendering
 * starts by writing the options into the long-lived state, because the later steps read that state
 * back. The suggestion popup is made next, since the accessibility data depends on whether it
 * shows, and then come the overlays, the frame, the text, the suffix and the floating layer.
 * Hooks, elements and token handlers are moved out on the way, so an `Input` is good for one
 * render. What must outlast the frame lives in the state or in keyed state of the context.
 */
#include "tamsi/component/input/input.h"

#include "platform/element/deferred.h"
#include "platform/window/app.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/commands/clipboard.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/view/context_menu.h"
#include "tamsi/base/input/view/input_base.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/controls/spinner.h"
#include "tamsi/component/highlighter/input_adapter.h"
#include "tamsi/component/input/context_menus.h"
#include "tamsi/component/input/field_style.h"
#include "tamsi/component/input/list_popup.h"
#include "tamsi/component/input/overlays/overlay_host.h"
#include "tamsi/component/input/search_panel.h"
#include "tamsi/component/input/token.h"
#include "tamsi/component/input/touch_selection.h"
#include "tamsi/component/menu/context_menu.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/diagnostic_styles.h"
#include "tamsi/component/theme/highlight_theme.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {

using namespace base::input;

namespace {

/// The most padding that an editor has beside its gutter.
constexpr float gutter_padding = 6;

Hsla editor_background() {
    // The highlight theme may leave this unset, and the editor then looks like the other inputs.
    return theme().highlight_theme->highlight.editor_background.value_or(input_background());
}

// Built anew in every render, so a change of theme reaches the editor with its next frame.
InputEditorStyle themed_editor_style() {
    using enum DiagnosticSeverity;
    const ThemeColor& colors = theme().colors;
    const HighlightThemeStyle& highlight = theme().highlight_theme->highlight;
    return {
        .foreground = colors.foreground,
        .muted_foreground = colors.muted_foreground,
        .background = editor_background(),
        .border = colors.border,
        .selection = colors.selection_background,
        .caret = colors.caret,
        .diagnostics = {diagnostic_foreground(Error), diagnostic_foreground(Warning),
                        diagnostic_foreground(Info), diagnostic_foreground(Hint)},
        .active_line_background = highlight.editor_active_line,
        .gutter_background = highlight.editor_gutter_background,
        .whitespace = highlight.editor_invisible,
        .highlight_styles = theme().highlight_theme,
        .fold_icon_renderer = fold_icon,
    };
}

Edges text_padding(const InputBaseState& state, ControlSize size) {
    // A single-line input gets zero padding inside its text area.
    if (!state.is_multi_line())
        return {};
    const float x = field_padding_x(size);
    const float y = field_padding_y(size);
    Edges padding{y, x, y, x};
    // Only the side with the gutter is capped: a horizontal padding of 12 becomes 6 there, while
    // one of 4 stays 4. The opposite side keeps the full value.
    if (state.is_code_editor())
        (state.settings.gutter_on_right ? padding.right : padding.left) = std::min(x, gutter_padding);
    return padding;
}

Role role_for(std::optional<InputContentType> type, bool masked) {
    using enum InputContentType;
    // A type that is set wins over the mask, so a masked `Email` is still an `EmailInput`. Without
    // a type, a masked field counts as `Password`, and an unmasked one as `Name`, which falls
    // through to `TextInput`.
    switch (type.value_or(masked ? Password : Name)) {
    case Telephone: return Role::PhoneNumberInput;
    case Email: return Role::EmailInput;
    case Url: return Role::UrlInput;
    case Password:
    case NewPassword: return Role::PasswordInput;
    case DateTime: return Role::DateTimeInput;
    case Birthday: return Role::DateInput;
    default: return Role::TextInput;
    }
}

Handler<InputContextMenuCapabilities, Point> menu_opener(WeakEntity<InputBaseState> input,
                                                         Input::ContextMenuHook hook) {
    // `configure` stores this handler in the state itself, so it holds the state weakly; a strong
    // handle would make the state keep itself alive.
    return [input, hook = std::move(hook)](const InputContextMenuCapabilities& can, Point position,
                                           Context& context) {
        NativeMenu menu;
        // A hook replaces the usual items altogether. Otherwise the spelling items come first,
        // ahead of the default ones.
        if (hook) {
            hook(menu, context);
        } else if (const auto state = input.upgrade()) {
            spelling_context_menu(menu, context_menu_misspelling(*state));
            default_context_menu(menu, can);
        }
        menu.show(position, context);
    };
}

void add_frame_listeners(InputBase& frame, const Entity<InputBaseState>& input) {
    auto on_panel = [input](void (SearchPanel::*replace)()) {
        return [=](Context& context) {
            // The panel is looked up when the action arrives, not when the listener is made, since
            // it may open or close in between. Without one the action is passed on, so that an
            // outer handler can have it.
            const auto panel = replace_panel(*input);
            panel ? panel.update(replace) : context.propagate();
        };
    };
    frame.on_action<ReplaceNext>(on_panel(&SearchPanel::replace_next))
        .on_action<ReplaceAll>(on_panel(&SearchPanel::replace_all));
    if (input->disabled()) {
        // Capturing stops the press before it reaches the children, so the text, the prefix and
        // the buttons of the suffix are all inert while the input is disabled.
        frame.capture_any_mouse_down([](Context& context) { context.stop_propagation(); });
        return;
    }
    frame.on_any_mouse_down([input](Context& context) {
        // A press that something inside has already dealt with must not pull the focus to the
        // text. Preventing the default here tells handlers further out the same.
        if (context.default_prevented())
            return;
        context.prevent_default();
        // Focusing is skipped if the input has the focus already, so a press on the frame does not
        // run it a second time.
        if (!input->is_focused())
            input.update(&InputBaseState::focus);
    });
}

Length child_gap(ControlSize size) {
    // Used between the frame's children and between the parts of the suffix, so that both are
    // spaced alike.
    return size.pick(6_px, 6_px, 4_px, 6_px, 8_px);
}

}  // namespace

void Input::init() {
    register_actions<Tab, ReplaceNext, ReplaceAll>();
}

bool Input::is_password() const {
    // Goes by the content type and not by the mask, so a password that the toggle has revealed
    // still counts as one: its tokens stay plain text and its value stays hidden from
    // accessibility.
    return content_type_ == InputContentType::Password || content_type_ == InputContentType::NewPassword;
}

// Has to run before the rest of `render`, which asks the state whether it is editable and how it
// is presented. It moves the token handlers and the menu hook out of the `Input`, so a second call
// would install empty ones.
void Input::configure(InputBaseState& state, Context& context) {
    state.ensure_highlighter_factory(highlighter::input_highlighter_factory());
    state.set_disabled(disabled_);
    state.set_readonly(read_only_);
    // An alignment in the caller's style wins; without one the text follows the reading direction.
    // A multi-line state keeps the alignment it has.
    if (!state.is_multi_line())
        state.settings.text_align =
            style().text.text_align.value_or(is_right_to_left() ? TextAlign::Right : TextAlign::Left);
    state.display().editor_style = themed_editor_style();
    state.display().settings.padding = text_padding(state, size_);

    // The default goes in before the move below, so the state is never left without a way to draw
    // a token.
    if (!tokens_.render)
        tokens_.render = [](const InlineTokenContext& token, Context&) { return InputToken(token); };
    tokens_.plain_text = is_password();
    auto& presentation = state.interaction().tokens.presentation;
    // The chips that are hovered still owe their leave to the handler that heard them enter.
    if (!tokens_.on_hover)
        tokens_.on_hover = std::move(presentation.on_hover);
    presentation = std::move(tokens_);
    state.interaction().context_menu.handler = menu_opener(state_.weak(), std::move(context_menu_hook_));
    // Only the focused, editable input may set the content type, or another input rendered in the
    // same frame would overwrite it. An unset type is passed on as well.
    if (state.is_focused() && state.is_editable())
        set_text_content_type(context, content_type_);
}

void Input::describe(InputBaseState& state, std::optional<bool> suggestions_shown) const {
    const InputPresentation shown = state.presentation();
    // It is the presence of a value that makes a combo box: `false` means that there are
    // suggestions but the list is closed, and no value means that there are none.
    const Role usual = suggestions_shown  ? Role::ComboBox
                       : shown.multi_line ? Role::MultilineTextInput
                                          : role_for(content_type_, shown.masked);
    // An override can resolve to no role at all, and then the data of earlier frames is cleared
    // instead of being left in the state.
    const auto role = role_.resolve(usual);
    if (!role)
        return state.interaction().accessibility.reset();
    // An explicit label wins. A placeholder that merely repeats the mask's pattern is not used as
    // a label, since it would not tell what the field is for.
    const bool placeholder_labels =
        accessibility_label_.empty() && shown.mask_placeholder != std::string_view(shown.placeholder);
    state.interaction().accessibility = {
        .label = placeholder_labels ? shown.placeholder : accessibility_label_,
        .placeholder = shown.placeholder,
        .accessibility_id = accessibility_id_,
        .role = role,
        .expanded = suggestions_shown,
        .expose_value = !is_password(),
    };
}

Style Input::frame_style() const {
    Style look = Style()
                     .flex_row_dir()
                     .relative()
                     .items_center()
                     .w_full()
                     .gap(child_gap(size_))
                     .text_color(theme().colors.foreground)
                     .text_size(field_text_size(size_))
                     .line_height(1.25_rem);
    // Laid over the common look, so the single-line values win where both set the same property.
    if (!state_->is_multi_line())
        look.refine(single_line_field(size_));
    // Without a frame the layout, text colour and sizes still apply; only the background, the
    // corners and the border are left out.
    if (!framed_)
        return look;
    const Hsla background =
        state_->is_code_editor() ? editor_background() : input_style(disabled_).background;
    // Only the background is faded here. The prefix and the suffix set their own opacity in the
    // same way.
    look.bg(background.opacity(disabled_ ? 0.5f : 1)).rounded(theme().radius);
    if (show_border_)
        look.border().border_color(theme().colors.input_border);
    return look;
}

Element Input::render_text(Element find_panel) {
    // A minimum width of zero lets the text shrink below its content's width, so long text does
    // not push out the prefix and suffix, which do not shrink.
    Div text = div().flex().flex_1().min_w(0_px);
    // Only for pastes into this input: the fields of its find panel are inside the frame, and for a
    // single-line input inside this box too.
    if (paste_hook_) {
        // Captured, so that it runs ahead of the input's own paste handler.
        text.capture_action<Paste>([input = state_.weak(), hook = std::move(paste_hook_)](Context& context) {
            const auto state = input.upgrade();
            if (!state || !state->is_focused())
                return;
            const auto item = app().read_clipboard();
            // The hook is asked even if the input is read-only, but not if the clipboard gave no
            // item.
            if (item && hook(*item, context)) {
                context.stop_propagation();
                return;
            }
            if (!state->is_editable())
                return;
            // The item read for the hook is pasted here: the input's own paste would read the clipboard
            // again, and a program slow to answer for it would keep us waiting twice.
            context.stop_propagation();
            if (item)
                input.update(base::input::insert_clipboard, *item);
        });
    }
    text.on_action<ShowContextMenu>([input = state_.weak()](Context& context) {
        // The update gives no value once the state is gone. That counts as not opened, and the
        // action travels on.
        if (!input.update(base::input::open_context_menu_at_caret, context).value_or(false))
            context.propagate();
    });
    if (state_->is_code_editor())
        text.child(base::input::Editor(state_, gutter_style_.renderer()));
    else
        text.child(state_);

    // In a multi-line input the find panel sits above the text and takes room from it. The zero
    // minimum height lets the text shrink to what is left instead of overflowing.
    if (state_->is_multi_line())
        return quorbin::v_flex()
            .size_full()
            .min_w(0_px)
            .child(std::move(find_panel))
            .child(std::move(text).min_h(0_px));
    // A single-line field has no room for the panel, so it hangs below at full width. Being
    // absolute it does not change the field's height, and being deferred it is drawn over what
    // follows.
    if (find_panel)
        text.child(deferred(div().absolute().top(full_length).w_full().child(std::move(find_panel)),
                            base::popup_priority));
    return std::move(text).h_full().items_center();
}

Element Input::render_suffix() {
    // A reference into the state, so the mask and the loading flag are those that hold after
    // `configure`.
    const InputSettings& settings = state_->settings;
    Elements parts;
    if (settings.loading)
        parts.push_back(Spinner().color(theme().colors.muted_foreground));
    if (password_toggle_) {
        // The icon and the label name what a click will do: a masked field offers to show the
        // password.
        parts.push_back(
            field_button("toggle-mask", settings.masked ? IconName::Eye : IconName::EyeOff,
                         translate(settings.masked ? "Input.Show Password" : "Input.Hide Password"))
                .on_click(Context::listener(state_, [](InputBaseState& state) {
                    state.settings.masked = !state.settings.masked;
                    state.notify();
                })));
    }
    // Emptying needs an editable, single-line input that has text. While loading, the spinner
    // shows and this button does not.
    if (clearable_ && state_->is_editable() && !settings.loading && !state_->is_multi_line() &&
        !state_->text().empty()) {
        parts.push_back(clear_button().on_click(Context::listener(state_, [](InputBaseState& state) {
            // The text is replaced first, so that the scroll to offset 0 applies to the emptied
            // content. The focus then returns to the field from the button.
            state.change_text(TextReplacement::whole(""), ChangeOptions::program());
            scroll_to_with_padding(state, 0);
            state.focus();
        })));
    }
    if (suffix_)
        parts.push_back(std::move(suffix_));
    // An empty element tells `render` to add neither a suffix nor the padding at the end.
    if (parts.empty())
        return {};
    return div()
        .id("suffix")
        .flex_row_dir()
        .flex_none()
        .items_center()
        .gap(child_gap(size_))
        .opacity(disabled_ ? 0.5f : 1)
        .children(std::move(parts));
}

Element Input::render(Context& context) {
    state_.update([&](InputBaseState& state) { configure(state, context); });
    std::optional<ListPopup> popup;
    // Comes after `configure`, because whether the list shows depends on the state being editable.
    if (suggestions_ && !state_->is_multi_line())
        popup.emplace(state_, std::move(suggestions_), size_, context);
    // Without a popup, `transform` yields no value, which `describe` reads as an input without
    // suggestions.
    state_.update([&](InputBaseState& state) { describe(state, popup.transform(&ListPopup::is_shown)); });
    InputOverlays overlays = render_overlays(state_, context);

    // Keyed by the state, so the same handle returns in each frame; a new one would lose track of
    // the focus inside the frame.
    const auto& frame_focus =
        context.keyed_state<FocusHandle>({"input-frame-focus", state_.id()}, FocusHandle::create);
    auto frame = InputBase(id_)
                     .role(std::nullopt)
                     .disabled(disabled_)
                     .track_focus(frame_focus)
                     .refine_style(frame_style())
                     .refine_style(style());
    add_frame_listeners(frame, state_);
    if (prefix_)
        frame.child(quorbin::h_flex().flex_none().opacity(disabled_ ? 0.5f : 1).child(std::move(prefix_)));
    frame.child(render_text(std::move(overlays.panel)));
    if (Element suffix = render_suffix())
        frame.pe(field_padding_x(size_)).child(std::move(suffix));

    // The focus may also be on something within the frame other than the text, such as a field of
    // the find panel, and the border shows that too.
    const bool focused =
        !disabled_ && (has_selection_focus(*state_, context) || frame_focus.contains_focused(context));
    if (focused && framed_ && show_border_ && focus_border_)
        focus_style_in(frame, context);

    // In a box of their own, so that they take none of the frame's gaps and may grow as wide as the window.
    Div floating = div()
                       .absolute()
                       .w(context.viewport_size().width)
                       .children(std::move(overlays.popovers))
                       .children(touch_selection_elements(state_, context));
    // `attach` also puts listeners on the frame, so it is called even while the list is hidden,
    // and before the frame is moved away.
    if (popup)
        floating.child(popup->attach(frame, context));
    return std::move(frame).child(std::move(floating));
}

// These are set first, so builder calls made later override them. They are part of the input's
// style, which is laid over the frame's: the relative line height replaces the fixed 1.25 rem, and
// a font of 14 px gets lines of 21 px.
tamsi::Editor::Editor(Entity<InputBaseState> state) : Input(std::move(state)) {
    focus_border(false)
        .font_family(theme().mono_font_family)
        .text_size(theme().mono_font_size)
        .line_height(quorbin::relative(1.5f));
}

}  // namespace quorbin::tamsi
