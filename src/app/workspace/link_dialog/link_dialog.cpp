/*
 * Asks for a link's address and text in a dialog and writes the link into the open LaTeX source.
 * The dialog starts with the selected text; on submit, both fields go through refusal, and only
 * accepted input closes the dialog and reaches write_link. That function loads the package the
 * link needs, makes the edit and gives the focus back to the editor. The document is checked both
 * on opening and on writing, as it may change in between.
 */
#include "app/workspace/link_dialog/link_dialog.h"

#include "app/common/dialogs.h"
#include "app/workspace/attach/attach.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "latex/editing/inline_commands.h"
#include "latex/rules/commands.h"
#include "platform/ui.h"
#include "support/strings.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::link_dialog {

namespace {

using tamsi::base::input::InputBaseState;
using tamsi::base::input::InputEvent;

constexpr float dialog_width = 480;

/// Braces that pair up, no `%` that would comment out the rest, and no `\` that would escape the brace
/// that closes the link.
bool is_balanced_text(std::string_view text) {
    // The number of braces open so far. "a{b}" goes to 1 and back to 0 and passes; "}{" fails at
    // its first character, at -1, though its braces are equal in number; "{a" ends at 1 and fails.
    int depth = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
        case '{': ++depth; break;
        case '}':
            if (--depth < 0)
                return false;
            break;
        case '\\':
            // Skips the character after the backslash, so "\{" does not count as a brace and "\%"
            // is allowed. A backslash with nothing after it fails.
            if (++at == text.size())
                return false;
            break;
        case '%': return false;
        default: break;
        }
    }
    return depth == 0;
}

Element field_label(SharedString text) {
    return div().text_sm().font_weight(FontWeight::Medium).child(std::move(text));
}

// Holds the workspace weakly and the two fields strongly. The button and the Enter key share
// submit, so both go through the same checks.
class LinkDialog final : public View {
public:
    LinkDialog(WeakEntity<Workspace> workspace, std::string_view selected, Context& context)
        : workspace_(std::move(workspace)),
          address_(tamsi::base::input::make_input(context, {.placeholder = "https://www.example.org"})),
          text_(tamsi::base::input::make_input(
              context, {.placeholder = "The address, when empty", .default_value = std::string(selected)})) {
        // The subscriptions are kept in the view; both fields report to the same handler.
        for (const auto& field : {address_, text_})
            keep(subscribe<InputEvent>(field, &LinkDialog::on_input));
    }

    // Lets open() put the focus in the first field.
    const Entity<InputBaseState>& address() const { return address_; }

    Element render(Context& context) override {
        // Enter in either field reaches the dialog as its confirming action.
        return v_flex()
            .id("link-dialog")
            .gap(0.75_rem)
            .on_action<tamsi::base::Confirm>(context.listener(this, &LinkDialog::submit))
            .child(field_label("Address"))
            .child(tamsi::Input(address_).accessibility_label("Address"))
            .child(field_label("Text"))
            .child(tamsi::Input(text_).accessibility_label("Text"))
            .child(dialog_actions({.id = "link",
                                   .ok_label = "Insert",
                                   .enabled = !is_blank(address_->value()),
                                   .error = error_},
                                  context.listener(this, &LinkDialog::submit)));
    }

private:
    void on_input(const InputEvent& event) {
        // Other events, such as those that change no text, leave the error in place.
        if (event.kind != InputEvent::Change)
            return;
        // The message was about the old input, so it goes at the first change in either field.
        error_.reset();
        notify();
    }

    void submit(Context& context) {
        // Only the address is trimmed; spaces around the text go into the link. Both are copies,
        // so they do not depend on the fields once the dialog closes.
        const std::string address(trim(address_->value()));
        const std::string text = text_->value();
        // Refused input leaves the dialog open with what was typed. Enter can bring an empty
        // address here although the button is disabled.
        if (const auto message = refusal(address, text)) {
            error_ = SharedString(*message);
            notify();
            return;
        }
        // With the workspace gone there is nowhere to write, and the dialog stays open.
        if (!workspace_.upgrade())
            return;
        tamsi::close_dialog(context);
        workspace_.update([&](Workspace& workspace) { write_link(workspace, address, text, context); });
    }

    WeakEntity<Workspace> workspace_;
    Entity<InputBaseState> address_;
    Entity<InputBaseState> text_;
    std::optional<SharedString> error_;
};

}  // namespace

// The messages are string literals, so the returned view stays valid after the call.
std::optional<std::string_view> refusal(std::string_view address, std::string_view text) {
    if (address.empty())
        return "Type the address the link goes to.";
    // Braces and backslashes are refused even in pairs, unlike in the text. A "%" is let through.
    if (address.find_first_of("{}\\") != std::string_view::npos)
        return "An address cannot hold braces or \\.";
    // An empty text passes, since it has no open brace.
    if (!is_balanced_text(text))
        return "The text needs balanced braces, no bare % and no \\ at its end.";
    return std::nullopt;
}

void open(Workspace& workspace, Context& window) {
    const disk_sync::Document* open = workspace.text_document();
    // Without an open LaTeX source, the command does nothing.
    if (!open || !core::files::is_tex_source(open->path))
        return;
    const Range selection = workspace.source->selections().active_range();
    const std::string text = workspace.source->value();
    // The slice points into the local copy of the source, which lives until the dialog has copied
    // it into its text field.
    const auto dialog = make_entity<LinkDialog>(weak_from(&workspace), slice(text, selection), window);
    tamsi::open_dialog(window, [dialog](tamsi::Dialog& frame, Context&) {
        frame.title("Insert link").width(dialog_width).child(dialog);
    });
    // Comes after the dialog is opened, so that typing starts in the address field.
    dialog->address().update(&InputBaseState::focus);
}

void write_link(Workspace& workspace, std::string_view address, std::string_view text, Context& window) {
    // The selection is read anew here; the one from open() only filled the text field.
    const Range selection = workspace.source->selections().active_range();
    attach::load_package(workspace, latex::figures::Package::Hyperref, selection.start, selection.end,
                         window);
    // Looked up after load_package, so the test sees the document as it is now.
    const disk_sync::Document* open = workspace.text_document();
    if (open && core::files::is_tex_source(open->path)) {
        // A link wraps a piece of one paragraph, as inline math does.
        workspace.apply_edit(
            static_cast<Workspace::CommandKind>(latex::rules::balance::commands::CommandKind::InlineWrap),
            [address = std::string(address), text = std::string(text)](std::string_view, Range at) {
                // The edit uses the range that apply_edit hands in, not the selection read above.
                // The callback owns copies of both strings, because the parameters are only views.
                return Result<latex::editing::Edit>(latex::editing::link(at, address, text));
            },
            window);
    }
    // Runs even when no link was written.
    window.focus(workspace.source->focus_handle());
}

}  // namespace quorbin::application::link_dialog
