/*
 * Builds inputs and switches their state, while the text itself goes through `change_text`. The
 * `make_` functions pair a mode with a layout, then fill the new entity inside `update`, where the
 * order of the steps decides what the first text meets. Switching `disabled_` or `read_only_`
 * leads to `editability_changed`, which brings composition, suggestions, replace mode and history
 * into line with both flags before it asks for a redraw. The focus calls are given no context and
 * reach it through `window_`.
 */
#include "tamsi/base/input/state.h"

#include "platform/window/context.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_mode.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/interaction.h"

#include <utility>

namespace quorbin::tamsi::base::input {

// Members are initialised in the order of their declaration. `settings` stands before `kind_`, so
// it can still ask `kind` before that is moved from. `InputInteraction` gets `*this` while the
// members declared after it, such as `disabled_`, are not yet set, so its constructor must not
// read them.
InputBaseState::InputBaseState(std::unique_ptr<InputModeKind> kind, LayoutMode layout_mode, Context& context)
    : settings{.searchable = kind->is_code_editor()},
      layout_mode(std::move(layout_mode)),
      kind_(std::move(kind)),
      window_(context),
      focus_handle_(FocusHandle::create().tab_stop(true)),
      display_(std::make_unique<InputDisplay>(context)),
      interaction_(std::make_unique<InputInteraction>(*this, context)) {}

bool InputBaseState::is_drawn_elsewhere() const {
    return interaction_->drawn_elsewhere;
}

// Defaulted here and not in the header, where `InputDisplay` and `InputInteraction` are only
// declared: a `unique_ptr` needs the complete type to delete it.
InputBaseState::~InputBaseState() = default;

Element InputBaseState::render(Context& context) {
    return render_input(*this, context);
}

InputPresentation InputBaseState::presentation() const {
    return {
        .focus_handle = focus_handle_,
        .placeholder = settings.placeholder,
        .mask_placeholder = settings.rules.mask_pattern.placeholder(),
        .disabled = disabled_,
        .read_only = read_only_,
        .loading = settings.loading,
        .masked = settings.masked,
        .multi_line = is_multi_line(),
        .code_editor = is_code_editor(),
        .gutter_on_right = settings.gutter_on_right,
        .text_align = settings.text_align,
    };
}

bool InputBaseState::is_focused() const {
    const Context* context = window_.get();
    return context && focus_handle_.is_focused(*context);
}

void InputBaseState::focus() {
    window_.update([&](Context& context) { context.focus(focus_handle_); });
    start_blink_cursor(*this);
}

void InputBaseState::set_disabled(bool disabled) {
    // `exchange` stores the new value and returns the old one, so repeating the present value
    // neither notifies nor touches the history.
    if (std::exchange(disabled_, disabled) != disabled)
        editability_changed();
}

void InputBaseState::set_readonly(bool read_only) {
    if (std::exchange(read_only_, read_only) != read_only)
        editability_changed();
}

void InputBaseState::editability_changed() {
    // Ends a composition while the history is still as it was; its text stays and is reported.
    if (!is_editable()) {
        unmark_text();
        dismiss_suggestions();
    }
    if (read_only_)
        search.replace_mode = false;
    // Both flags count: an input that is enabled again but still read-only keeps its history off.
    buffer_.history().set_enabled(is_editable());
    notify();
}

void InputBaseState::set_placeholder(SharedString placeholder) {
    // The placeholder is copied in, not moved, because the comparison still reads it afterwards.
    if (std::exchange(settings.placeholder, placeholder) != placeholder)
        notify();
}

void InputBaseState::set_loading(bool loading) {
    if (std::exchange(settings.loading, loading) != loading)
        notify();
}

void InputBaseState::set_auto_close(bool auto_close) {
    if (auto* editor = layout_mode.code_editor())
        editor->auto_close = auto_close;
    notify();
}

void InputBaseState::dismiss_suggestions() {
    kind_->hide_context_menu(*this);
    kind_->clear_inline_completion(*this);
}

Entity<InputBaseState> make_input(Context& context, InputOptions options) {
    auto input =
        make_entity<InputBaseState>(std::make_unique<InputMode>(), LayoutMode(PlainLayout{}), context);
    input.update([&](InputBaseState& state) {
        // The rules come last: a default value is taken as it is.
        state.change_text(TextReplacement::whole(options.rules.normalize_input(options.default_value)),
                          ChangeOptions::start_over());
        // Starting over leaves the caret of a single-line input at the end, so it has to be put
        // back to the start.
        state.buffer().selections().active_mut().set_range({});
        scroll_to_origin(state);  // Lets the first frame reveal a caret that the owner places.
        state.settings.placeholder = std::move(options.placeholder);
        state.settings.masked = options.masked;
        // `normalize_input` above still needs the rules in `options`, so they can be moved out
        // only now.
        state.settings.rules = std::move(options.rules);
    });
    return input;
}

Entity<InputBaseState> make_textarea(Context& context, TextareaOptions options) {
    // `AutoGrowLayout{2, 8}` starts with `rows` at 2, its minimum, until `update_auto_grow` is
    // told how many rows the text wraps to.
    auto layout = options.auto_grow ? LayoutMode(*options.auto_grow) : LayoutMode(PlainLayout{});
    auto input = make_entity<InputBaseState>(std::make_unique<TextareaMode>(), std::move(layout), context);
    input.update([&](InputBaseState& state) {
        state.change_text(TextReplacement::whole(options.default_value), ChangeOptions::start_over());
        state.settings.placeholder = std::move(options.placeholder);
        state.settings.submit_on_enter = options.submit_on_enter;
    });
    return input;
}

Entity<InputBaseState> make_editor(Context& context, EditorOptions options) {
    auto input =
        make_entity<InputBaseState>(std::make_unique<EditorMode>(), LayoutMode(CodeEditorLayout{}), context);
    input.update([&](InputBaseState& state) {
        // Language and line break flag come before the text, so that the change which sets the
        // text already finds them. `code_editor()` cannot be null here, as the entity was just
        // made with a `CodeEditorLayout`.
        state.set_highlighter(std::move(options.language));
        state.layout_mode.code_editor()->keeps_line_breaks = options.keeps_line_breaks;
        state.change_text(TextReplacement::whole(options.default_value), ChangeOptions::start_over());
    });
    return input;
}

}  // namespace quorbin::tamsi::base::input
