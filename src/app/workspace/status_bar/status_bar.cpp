/*
 * Keeps a record of the facts the bar shows, compares it with a fresh one when the editor or the
 * workspace notifies, and asks for a redraw only if the two differ. An editor notification first
 * looks whether the selection needs counting. The count runs in the background on its own hold of
 * the text and, once finished, stores its result, looks again and refreshes. Rendering reads the
 * kept record, drops items in a fixed order when width runs short, and has clicks return focus
 * before their action goes out.
 */
#include "app/workspace/status_bar/status_bar.h"

#include "app/common/engine_choices.h"
#include "app/common/workspace_actions.h"
#include "app/tex_manager/tex_manager.h"
#include "app/visual/editor/actions.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "core/toolchain/hints.h"
#include "latex/prose/word_count.h"
#include "platform/window/context.h"
#include "support/numbers.h"
#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::application {

using namespace tamsi;
using base::input::InputBaseState;

namespace {

/// Beside the caret's place, so that the groups never touch.
constexpr float parts_reserve = 40;

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. "é" as the
// bytes C3 A9 gives 1: C3 masks to C0 and counts, A9 masks to 80 and does not. A letter followed
// by a separate combining mark gives 2.
std::uint64_t characters_in(std::string_view text) {
    return static_cast<std::uint64_t>(std::ranges::count_if(
        text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

Div spaced(Div item) {
    return div().flex_none().ms(0.5_rem).child(std::move(item));
}

/// An item that looks like a button when the pointer is over it, and is one.
Div as_button(Div item, std::string_view label, Handler<ClickEvent> on_click) {
    return std::move(item)
        .cursor_pointer()
        .hover(Style().bg(theme().colors.list_hover_background))
        .role(Role::Button)
        .aria_label(label)
        .on_click(std::move(on_click));
}

Div caret_item(std::uint32_t line, std::uint32_t column, Handler<ClickEvent> go_to_line) {
    return as_button(div()
                         .id("status-cursor")
                         .flex_none()
                         .px(0.25_rem)
                         .rounded(theme().radius)
                         .child(fmt::format("Ln {}, Col {}", line, column)),
                     fmt::format("Line {}, column {}. Go to line", line, column), std::move(go_to_line));
}

Div selection_item(const SharedString& selection) {
    return div()
        .id("status-selection")
        .flex_none()
        .ms(0.5_rem)
        .text_color(theme().colors.foreground.opacity(0.85f))
        .child(selection);
}

// The text names the mode that is on, not the one a click would switch to.
Div mode_item(bool tex, bool visual, Handler<ClickEvent> toggle) {
    const std::string_view mode = visual ? "Visual" : "Source";
    Div item = div().id("status-mode").px(0.25_rem).rounded(theme().radius).child(std::string(mode));
    // Only a TeX document has a visual editor to switch to.
    if (!tex)
        return item;
    return as_button(std::move(item), fmt::format("{} mode", mode), std::move(toggle));
}

Div engine_item(std::string_view engine, Handler<ClickEvent> open_manager) {
    return as_button(
        div().id("status-engine").px(0.25_rem).rounded(theme().radius).child(std::string(engine)),
        fmt::format("Engine: {}. TeX installation", engine), std::move(open_manager));
}

}  // namespace

std::optional<std::string> describe_selection(std::string_view text, bool tex) {
    const std::uint64_t characters = characters_in(text);
    if (characters == 0)
        return std::nullopt;
    std::string chars = counted(characters, "char");
    // In a TeX document the words are counted by the function for body text, while the characters
    // above cover the whole selection, markup included.
    const std::uint64_t words =
        tex ? latex::word_count::words_in_body(text) : latex::word_count::words_in(text);
    // A single word, or none as in a run of spaces, is told by its characters alone: "hello" gives
    // "5 chars", "hello world" gives "2 words · 11 chars".
    return words <= 1 ? chars : fmt::format("{} words · {}", words, chars);
}

// The bar stores the returned view in its kept record without copying the text, so whatever is
// returned here must point to text that outlives the bar.
std::string_view engine_label(std::optional<core::TeXEngine> last_compiled) {
    const std::optional<core::TeXEngine> engine =
        engine_menu::current().or_else([&] { return last_compiled; });
    return engine ? core::hints::display_name(*engine) : "Auto";
}

StatusBar::StatusBar(const Entity<Workspace>& workspace, Entity<InputBaseState> editor)
    : workspace_(workspace), editor_(std::move(editor)) {
    // The count is looked at before the refresh. If it starts one, this refresh still shows the
    // earlier count, and the finished count refreshes again by itself.
    keep(observe(editor_, [this] {
        count_selection();
        refresh();
    }));
    if (workspace)
        keep(observe(workspace, [this] { refresh(); }));
}

StatusBar::Shown StatusBar::take() const {
    const InputBaseState& editor = *editor_;
    // While an input method composes text, the end of the marked range stands in for the caret;
    // otherwise it is the head of the active selection, the end that moves.
    const std::size_t caret =
        editor.marked_range() ? editor.marked_range()->end : editor.selections().active().head();
    // Positions start at 0 and the bar counts from 1, so a caret at the very start of the text
    // reads "Ln 1, Col 1". When the workspace is gone, the remaining facts keep their defaults: no
    // TeX, source mode, "Auto".
    const auto place = base::input::offset_to_position(editor.text(), caret);
    Shown shown{.line = place.line + 1, .column = place.character + 1, .selection = selection_text()};
    if (const Entity<Workspace> workspace = workspace_.upgrade()) {
        shown.tex = workspace->latex_open();
        // The workspace's visual mode can be on while a plain file is open, so it counts only for
        // a TeX document. It is also true while a switch is still waiting, which lets the bar name
        // the new mode early.
        shown.visual = shown.tex && workspace->visual_mode();
        shown.engine = engine_label(compile::engine_used(*workspace));
    }
    return shown;
}

const StatusBar::Shown& StatusBar::shown() {
    // The bar is made with the workspace, before this can be asked of it.
    if (!shown_)
        shown_ = take();
    return *shown_;
}

void StatusBar::refresh() {
    // Until it is first drawn, the bar shows nothing to keep.
    if (!shown_)
        return;
    Shown now = take();
    if (now == *shown_)
        return;
    // Stored before notifying, so that the draw this asks for finds the new facts.
    shown_ = std::move(now);
    notify();
}

void StatusBar::count_selection() {
    const InputBaseState& editor = *editor_;
    const auto& selection = editor.selections().active();
    // One count runs at a time. If 0 to 5 is being counted when the selection grows to 0 to 11,
    // this returns, and the end of the running count calls here again and finds 0 to 11 not yet
    // counted.
    if (selection.start >= selection.end || counting_)
        return;
    const std::uint64_t version = editor.text_generation();
    // The text's generation is part of the key, because an edit can change what the same two
    // offsets enclose. This match also ends the chain of recounts once the newest selection is
    // done.
    if (counted_ && counted_->start == selection.start && counted_->end == selection.end &&
        counted_->text_version == version)
        return;
    const Entity<Workspace> workspace = workspace_.upgrade();
    const bool tex = workspace && workspace->latex_open();
    // The worker gets the text, range and document kind by value and does not touch the editor,
    // which may change meanwhile.
    auto count = in_background([text = editor.text(), range = Range{selection.start, selection.end}, tex] {
        return describe_selection(text.slice(range), tex);
    });
    // The key is fixed when the count starts, so the result is stored under the selection it was
    // made for, even if another is active by then. The weak reference lets the bar go away during
    // a count.
    counting_ = spawn([self = weak_from(this), count = std::move(count),
                       counted = Counted{selection.start, selection.end, version, {}}]() mutable -> Task<> {
        std::optional<std::string> text = co_await std::move(count);
        self.update([&](StatusBar& bar) {
            counted.text = text ? std::optional<SharedString>(*text) : std::nullopt;
            bar.counted_ = std::move(counted);
            // Taking the task out empties `counting_`, without which the guard in
            // `count_selection` would refuse the next count. The local keeps the old task until
            // this closure ends, instead of having it replaced by the new one midway.
            auto finished = std::move(bar.counting_);
            bar.count_selection();
            bar.refresh();
        });
    });
}

std::optional<SharedString> StatusBar::selection_text() const {
    const auto& selection = editor_->selections().active();
    // The ranges are not compared: while a drag is being recounted the previous count stays up
    // instead of blinking out. An empty selection hides it at once.
    if (selection.start >= selection.end || !counted_)
        return std::nullopt;
    return counted_->text;
}

Handler<ClickEvent> StatusBar::dispatch(AnyAction action) const {
    return [workspace = workspace_, action = std::move(action)](Context& context) {
        // Focus comes first because the action is dispatched from where the focus is.
        workspace.update([&](Workspace& self) { self.restore_editor_focus(context); });
        context.dispatch_action(action);
    };
}

Element StatusBar::render(Context& context) {
    const ThemeColor& colors = theme().colors;
    const Shown& facts = shown();
    const std::optional<SharedString>& selection = facts.selection;

    // The order is the priority, and the index in it also serves as the width slot. With three
    // parts and room for two, the selection goes and mode and engine stay.
    std::vector<Part> parts{Part::Mode, Part::Engine};
    if (selection)
        parts.push_back(Part::Selection);
    const std::size_t shown = overflow_.shown(parts.size(), parts_reserve, context);
    // A part missing from the list gets the list's size as its position; capping the count at that
    // size makes the answer false for it even when the overflow reports more.
    auto is_shown = [&](Part part) {
        const auto position = std::ranges::find(parts, part) - parts.begin();
        return static_cast<std::size_t>(position) < std::min(shown, parts.size());
    };
    auto measured = [&](Div box, Part part) {
        const auto position = static_cast<std::size_t>(std::ranges::find(parts, part) - parts.begin());
        return overflow_.measure(std::move(box), WidthSlot::optional(position), weak_from(this));
    };

    // The caret's place is measured in a fixed slot and drawn without asking `is_shown`.
    Div left = h_flex().flex_row_dir().shrink().min_w(0_px).child(overflow_.measure(
        caret_item(facts.line, facts.column, dispatch(GoToLine{})), WidthSlot::fixed(0), weak_from(this)));
    if (selection && is_shown(Part::Selection))
        left.child(measured(selection_item(*selection), Part::Selection));

    Div right = h_flex().flex_row_dir().flex_none();
    if (is_shown(Part::Mode))
        right.child(measured(
            spaced(mode_item(facts.tex, facts.visual, dispatch(application::visual::editor::ToggleVisual{}))),
            Part::Mode));
    if (is_shown(Part::Engine))
        right.child(measured(spaced(engine_item(facts.engine, dispatch(tex_manager::OpenTexManager{}))),
                             Part::Engine));

    return overflow_.measure(h_flex()
                                 .flex_row_dir()
                                 .id("editor-status-bar")
                                 .w_full()
                                 .h(status_bar_height)
                                 .flex_none()
                                 .px(0.75_rem)
                                 .gap(0.75_rem)
                                 .justify_between()
                                 .border_t()
                                 .border_color(colors.status_bar_border)
                                 .bg(colors.status_bar_background)
                                 .text_color(colors.foreground)
                                 .text_size(0.75_rem)
                                 .child(std::move(left))
                                 .child(std::move(right)),
                             WidthSlot::container(), weak_from(this));
}

}  // namespace quorbin::application
