/*
 * Shows a dialog that searches the Zotero library and cites the chosen item. The dialog opens at
 * once while the library is read in the blocking pool; `shelf_` records how far that has come and
 * decides what the body shows. A change in the field runs `search`, which refills `results_`, the
 * list that drawing, stepping and picking all index into. Arrow keys and Escape are caught ahead
 * of the field, whereas Enter comes back from it as an event. A pick closes the dialog first and
 * cites afterwards, through a weak handle to the workspace.
 */
#include "app/workspace/zotero_picker/picker.h"

#include "app/workspace/workspace.h"
#include "app/workspace/zotero_picker/cite.h"
#include "platform/element/uniform_list.h"
#include "platform/input/keystroke.h"
#include "platform/ui.h"
#include "support/strings.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/dialog/dialog.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"
#include "zotero/library.h"

#include <algorithm>
#include <variant>

namespace quorbin::application::zotero_picker {

using namespace tamsi;
using base::input::InputBaseState;
using base::input::InputEvent;

namespace {

constexpr float dialog_width = 640;
// Used for each row and for the height of the whole list, which must agree or the view would cut
// rows off or leave a gap.
constexpr float row_height = 36;
constexpr size_t rows_in_view = 10;
// Bounds the items that `search` copies on each change of the field.
constexpr size_t most_results = 200;

struct Loading {};
/// The library could not be read, and why.
struct Failed {
    std::string message;
};
using Shelf = std::variant<Loading, zotero::SharedLibrary, Failed>;

Element quiet_line(std::string text) {
    return div()
        .w_full()
        .py(1.5_rem)
        .flex()
        .justify_center()
        .text_sm()
        .text_color(theme().colors.muted_foreground)
        .child(text);
}

class ZoteroPicker final : public View {
public:
    ZoteroPicker(WeakEntity<Workspace> workspace, Context& context)
        : workspace_(std::move(workspace)),
          field_(base::input::make_input(context,
                                         {.placeholder = "Search Zotero by author, title, year or key…"})) {
        keep(subscribe_in<InputEvent>(context.handle(), field_, &ZoteroPicker::on_input));
        // The task is kept in `load_`, so it belongs to the picker. Its weak handle does not keep
        // a closed picker alive until the read ends.
        load_ = spawn([self = weak_from(this)]() -> Task<> {
            auto read = co_await in_blocking_pool([] { return zotero::library::library(); });
            self.update([&](ZoteroPicker& picker) {
                if (read)
                    picker.shelf_ = std::move(*read);
                else
                    picker.shelf_ = Failed{read.error().message()};
                // What was typed while the library was read is answered now.
                picker.search();
            });
        });
    }

    const Entity<InputBaseState>& field() const { return field_; }

    void search() {
        // Until the library is there, typing only changes the field; its text is read afresh by
        // the search that follows the load.
        const auto* library = std::get_if<zotero::SharedLibrary>(&shelf_);
        if (!library)
            return;
        results_.clear();
        for (const zotero::Item* item : (*library)->search(field_->value(), most_results))
            results_.push_back(*item);
        // The old index may lie past the end of a shorter list. With no results 0 is out of range
        // too, which `pick` and the key handler check for themselves.
        selected_ = 0;
        scroll_.scroll_to_item(0);
        notify();
    }

    void pick(size_t index, Context& context) {
        // Enter on an empty list, or before the library is read, arrives here with index 0 and
        // leaves the dialog open.
        if (index >= results_.size())
            return;
        close_dialog(context);
        // Put off until the dialog has been closed, so that the editor can have the focus back
        // before the citation goes in at its caret. The workspace handle and the item are copied,
        // because the picker may be gone by then.
        context.defer([workspace = workspace_, item = results_[index]](Context& window) {
            workspace.update([&](Workspace& self) {
                self.restore_editor_focus(window);
                cite_zotero_item(self, item, window);
            });
        });
    }

    Element render(Context& context) override {
        auto on_key = [this](const KeyDownEvent& event, Context& context) {
            // Keys that `picker_key` does not claim, Enter among them, go on to the field, which
            // types them or reports `PressEnter` to `on_input`.
            const PickerKey key = picker_key(event.keystroke);
            if (key.kind == PickerKey::Kind::None)
                return;
            // Keeps a claimed key from the field as well, where up and down could move the text
            // caret. This holds even when there is no row to step to.
            context.stop_propagation();
            if (key.kind == PickerKey::Kind::Close)
                return close_dialog(context);
            if (results_.empty())
                return;
            selected_ = stepped(selected_, key.step, results_.size());
            scroll_.scroll_to_item(selected_);
            notify();
        };
        return v_flex()
            .id("zotero-picker")
            .gap(0.75_rem)
            .capture_key_down(context.listener(this, on_key))
            .child(Input(field_)
                       .prefix(Icon(IconName::Search).text_color(theme().colors.muted_foreground))
                       .accessibility_label("Search Zotero"))
            .child(render_body(context))
            .child(div()
                       .text_xs()
                       .text_color(theme().colors.muted_foreground)
                       .child("↑↓ navigate · ↵ cite · esc close"));
    }

private:
    void on_input(const InputEvent& event, Context& context) {
        if (event.kind == InputEvent::Change)
            search();
        else if (event.kind == InputEvent::PressEnter)
            pick(selected_, context);
    }

    Element render_body(Context&) {
        // Loading and failure are ruled out first because `results_` is empty then too, and the
        // user would wrongly read that nothing matched.
        if (std::holds_alternative<Loading>(shelf_))
            return quiet_line("Reading the Zotero library…");
        if (const auto* failed = std::get_if<Failed>(&shelf_))
            return div()
                .py(1_rem)
                .text_sm()
                .text_color(theme().colors.muted_foreground)
                .child(failed->message);
        if (results_.empty())
            return quiet_line("No matching items.");
        // The list grows with its rows up to the limit and scrolls beyond it: 3 results take 108
        // pixels, 10 or more take 360.
        const float height = row_height * static_cast<float>(std::min(results_.size(), rows_in_view));
        return uniform_list("zotero-list", results_.size(), this, &ZoteroPicker::row)
            .track_scroll(scroll_)
            .w_full()
            .h(px(height));
    }

    Element row(size_t index, Context& context) {
        const zotero::Item& item = results_[index];
        const bool selected = index == selected_;
        const auto& colors = theme().colors;
        const Hsla strong = selected ? colors.accent_foreground : colors.foreground;
        const Hsla quiet = selected ? colors.accent_foreground.opacity(0.85f) : colors.muted_foreground;
        // Empty parts are left out, so an item without a year shows its authors alone, with no
        // separator trailing behind them.
        std::vector<std::string_view> byline;
        for (const std::string_view part :
             {std::string_view(item.entry.authors), std::string_view(item.entry.year)})
            if (!part.empty())
                byline.push_back(part);
        return h_flex()
            .flex_row_dir()
            .id({"zotero-row", index})
            .role(Role::ListItem)
            .aria_selected(selected)
            .w_full()
            .h(px(row_height))
            .px(0.75_rem)
            .gap(0.75_rem)
            .items_center()
            .rounded(theme().radius)
            .cursor_pointer()
            .hover(Style().bg(colors.list_active_background.opacity(0.45f)))
            .refine_style(selected ? Style().bg(colors.list_active_background) : Style())
            .on_click(context.listener(this, [this, index](Context& context) { pick(index, context); }))
            .child(div().flex_1().min_w(0_px).truncate().text_sm().text_color(strong).child(item.entry.title))
            .child(
                div().flex_none().w(160_px).truncate().text_xs().text_color(quiet).child(join(byline, " · ")))
            .child(div()
                       .flex_none()
                       .text_xs()
                       .text_color(quiet)
                       .font_family(theme().mono_font_family)
                       .child(item.key));
    }

    WeakEntity<Workspace> workspace_;
    Entity<InputBaseState> field_;
    Shelf shelf_ = Loading{};
    std::vector<zotero::Item> results_;
    size_t selected_ = 0;
    UniformListScrollHandle scroll_;
    Task<> load_;
};

}  // namespace

void register_zotero_actions() {
    register_actions<CiteFromZotero>();
}

PickerKey picker_key(const Keystroke& key) {
    const bool plain = !key.modifiers.modified();
    // Equality asks for Control and no other modifier, so Ctrl+Shift+P is not a step and passes on
    // to the field.
    const bool control = key.modifiers == Modifiers{.control = true};
    if ((plain && key.key == "up") || (control && key.key == "p"))
        return {PickerKey::Kind::Step, -1};
    if ((plain && key.key == "down") || (control && key.key == "n"))
        return {PickerKey::Kind::Step, 1};
    if (plain && key.key == "escape")
        return {PickerKey::Kind::Close};
    return {};
}

size_t stepped(size_t selected, int step, size_t count) {
    // Must come before the remainder below, as dividing by zero is undefined.
    if (count == 0)
        return 0;
    // Signed, because 0 - 1 would wrap to a huge number in `size_t`. A C++ remainder keeps the
    // sign of its dividend, hence the correction: with 5 rows, stepping up from 0 gives -1 and
    // then 4, and stepping down from 4 gives 5 % 5 = 0.
    const auto signed_count = static_cast<std::ptrdiff_t>(count);
    const auto moved = (static_cast<std::ptrdiff_t>(selected) + step) % signed_count;
    return static_cast<size_t>(moved < 0 ? moved + signed_count : moved);
}

void open_zotero_picker(Workspace& workspace, Context& window) {
    // Created once, outside the callback that fills the dialog, so running that callback again
    // shows the same picker with its typed text and results.
    const auto picker = make_entity<ZoteroPicker>(weak_from(&workspace), window);
    open_dialog(window, [picker](Dialog& frame, Context&) {
        // Picking is the picker's own, by Enter in its field or a click on a row.
        frame.title("Cite from Zotero").width(dialog_width).child(picker).on_ok([] { return false; });
    });
    // Focused as the last step, so the user can type right away, even while the library is still
    // being read.
    picker->field().update(&InputBaseState::focus);
}

}  // namespace quorbin::application::zotero_picker
