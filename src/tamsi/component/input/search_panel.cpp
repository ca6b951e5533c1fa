/*
 * Drives the search of another input from a bar with a query field and a replacement field. The
 * session and its matcher belong to the target, which the panel holds weakly. Typing pushes the
 * query to the target, while `follow_target` pulls in what was changed elsewhere; the remembered
 * open count and query tell the two apart. Buttons and key actions lead to the same methods for
 * stepping and closing, and these work on the target inside its update.
 */
#include "tamsi/component/input/search_panel.h"

#include "platform/window/context.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/label.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {

using namespace base::input;

namespace {

// Replace mode can still be set when the target no longer allows replacing, so the flag alone does
// not decide.
bool shows_replace_row(const InputBaseState& target) {
    return target.search.replace_mode && is_replaceable(target);
}

Input field(const Entity<InputBaseState>& state) {
    return Input(state).small().focus_border(false);
}

}  // namespace

Button find_bar_tool(ElementId id, IconName icon) {
    return Button(id).xsmall().subtle().icon(Icon(icon));
}

SearchPanel::SearchPanel(WeakEntity<InputBaseState> target, Context& context)
    : target_(std::move(target)), query_input_(make_input(context)), replace_input_(make_input(context)) {
    // Typing changes only the text of the query and passes the target's present case setting
    // along. The callback uses `this`, so the subscription is handed to the panel to keep.
    keep(subscribe<InputEvent>(query_input_, [this](const InputEvent& event) {
        if (const auto target = target_.upgrade(); target && event.kind == InputEvent::Change)
            update_search_query(target->search.matcher.case_insensitive());
    }));
}

void SearchPanel::follow_target() {
    // The target must be alive here, as it is used without a test. The overlay host calls this
    // while it renders that same input.
    const auto target = target_.upgrade();
    const SearchSession& search = target->search;
    const Seen now{search.open_count, search.query()};
    // The new pair is stored as it is compared, so each change is acted on once. If the open count
    // goes from 1 to 2 with the same query, the pair still differs and the field takes the focus
    // again.
    if (std::exchange(seen_, now) != now)
        show_with_focus(now.query);
}

void SearchPanel::show_with_focus(const std::string& query) {
    query_input_.update([&](InputBaseState& input) {
        // An empty query leaves the field's earlier text standing, and the update at the end makes
        // that the query again. A field that still holds "foo" thus searches for "foo" when the
        // search is reopened without a query.
        if (!query.empty())
            input.change_text(TextReplacement::whole(query), ChangeOptions::start_over());
        input.focus();
        select_all(input);
    });
    // The field may have changed the text, as it does line breaks.
    update_search_query(target_.upgrade()->search.matcher.case_insensitive());
}

void SearchPanel::hide_with_focus() {
    // The panel is not removed here. The overlay host lets go of it when it next renders and finds
    // the search closed.
    target_.update([](InputBaseState& target) {
        close_search(target);
        target.focus();
    });
}

void SearchPanel::update_search_query(bool case_insensitive) {
    // Recorded before the target changes, so that `follow_target` does not take the panel's own
    // query for one from outside and select the text while the user types.
    seen_.query = query_input_->value();
    target_.update([&](InputBaseState& target) { set_search_query(target, seen_.query, case_insensitive); });
}

void SearchPanel::toggle_replace_mode() {
    target_.update([&](InputBaseState& target) {
        // The key action arrives even when the button for it is not shown, so the test is needed
        // here too.
        if (!is_replaceable(target))
            return;
        // The focus follows the new value: to the replacement field when its row appears, and back
        // to the query field when that row goes.
        const bool replacing = target.search.replace_mode = !target.search.replace_mode;
        target.notify();
        (replacing ? replace_input_ : query_input_).update(&InputBaseState::focus);
    });
}

void SearchPanel::cycle_focus() {
    // With two fields, forward and backward lead to the same place, so both actions share this
    // method. If neither field has the focus, the query field gets it.
    if (const auto target = target_.upgrade(); target && shows_replace_row(*target))
        (query_input_->is_focused() ? replace_input_ : query_input_).update(&InputBaseState::focus);
}

void SearchPanel::step(Direction direction) {
    target_.update([&](InputBaseState& target) {
        SearchMatcher& matcher = target.search.matcher;
        // The match offsets are used on the target's text below, so the matcher must first be
        // given that same text.
        matcher.update(target.text());
        // Stepping past the last match of the part searched so far goes on into the rest.
        matcher.complete();
        const bool forward = direction == Direction::Forward;
        const auto match = forward ? matcher.next() : matcher.next_back();
        if (!match)
            return;
        // A match may start and end on different lines, so both ends are unfolded, and this
        // happens before the scrolling, which needs the final layout of the rows.
        for (const size_t end : {match->start, match->end})
            unfold_at(target, offset_to_position(target.text(), end));
        set_selected_range_with_direction(target, *match);
        // Goes to the end that lies in the direction of travel: for a match {40, 46} that is 46
        // forward and 40 backward.
        scroll_to_with_padding(target, forward ? match->end : match->start, ScrollLimit::EitherWay,
                               CaretPadding::Rows);
    });
}

void SearchPanel::replace_next() {
    // The replacement is read from its field at the time of the call, and an empty field passes an
    // empty text.
    target_.update(
        [&](InputBaseState& target) { replace_current_search_match(target, replace_input_->value()); });
}

void SearchPanel::replace_all() {
    target_.update(
        [&](InputBaseState& target) { replace_all_search_matches(target, replace_input_->value()); });
}

Element SearchPanel::render(Context& context) {
    const auto target = target_.upgrade();
    if (!target || !target->search.open)
        return {};
    // A press that a child has already claimed by preventing the default leaves the focus alone.
    // Any other press on the bar puts it in the query field.
    auto focus_query = [this](Context& context) {
        if (!context.default_prevented())
            query_input_.update(&InputBaseState::focus);
        context.prevent_default();
    };
    Div panel = v_flex()
                    .id("search-panel")
                    .key_context("SearchPanel")
                    .track_focus(focus_)
                    .occlude()
                    .on_any_mouse_down(context.listener(this, focus_query))
                    .on_action<Enter>(
                        context.listener(this, [this](const Enter& enter) { enter.shift ? prev() : next(); }))
                    .on_action<Escape>(context.listener(this, &SearchPanel::hide_with_focus))
                    .on_action<IndentInline>(context.listener(this, &SearchPanel::cycle_focus))
                    .on_action<OutdentInline>(context.listener(this, &SearchPanel::cycle_focus))
                    .on_action<Replace>(context.listener(this, &SearchPanel::toggle_replace_mode))
                    .font_family(theme().font_family)
                    .w_full()
                    .flex_none()
                    .py(0.5_rem)
                    .px(0.75_rem)
                    .gap(0.25_rem)
                    .bg(theme().tokens.popover_background.background)
                    .border_b()
                    .border_color(theme().colors.border)
                    .rounded(theme().radius / 2)
                    .child(render_search_row(*target, context));
    if (shows_replace_row(*target))
        panel.child(render_replace_row(!target->search.matcher.matches().empty(), context));
    return panel;
}

Element SearchPanel::render_search_row(const InputBaseState& target, Context& context) {
    const SearchMatcher& matcher = target.search.matcher;
    const bool no_matches = matcher.matches().empty();
    // The toggle shows the opposite of this flag: it is selected while case matters. A click asks
    // for the reverse of the value captured in this frame.
    const bool any_case = matcher.case_insensitive();
    auto case_toggle =
        find_bar_tool("case-insensitive", IconName::CaseSensitive)
            .plain()
            .selected(!any_case)
            .on_click(context.listener(this, [this, any_case] { update_search_query(!any_case); }));
    // The replacement field takes its width from here, so a change calls for another frame.
    // Notifying without the comparison would ask for frames endlessly: a first width of 240
    // differs from the initial 0 and notifies, and the next 240 does not. The weak reference keeps
    // the callback from holding the panel alive.
    auto measure = [width = field_width_, panel = weak_from(this)](Bounds bounds) {
        if (std::exchange(*width, bounds.width()) != bounds.width())
            panel.update(&Model::notify);
    };
    Div row =
        h_flex().w_full().gap(0.5_rem).child(div().flex().flex_1().min_w(0_px).on_prepaint(measure).child(
            field(query_input_).suffix(std::move(case_toggle))));
    if (is_replaceable(target)) {
        row.child(find_bar_tool("replace-mode", IconName::Replace)
                      .selected(target.search.replace_mode)
                      .on_click(context.listener(this, &SearchPanel::toggle_replace_mode)));
    }
    // The least width keeps the row from shifting while short counter texts change.
    Label counter = Label(matcher.label()).min_w(4_rem).text_left();
    if (no_matches)
        counter.text_color(theme().colors.muted_foreground);
    // Only the buttons are disabled without matches. Enter still reaches `step`, which tests for a
    // match itself.
    return std::move(row)
        .child(find_bar_tool("prev", IconName::ChevronLeft)
                   .disabled(no_matches)
                   .on_click(context.listener(this, &SearchPanel::prev)))
        .child(find_bar_tool("next", IconName::ChevronRight)
                   .disabled(no_matches)
                   .on_click(context.listener(this, &SearchPanel::next)))
        .child(std::move(counter))
        .child(div().w(1.75_rem))
        .child(find_bar_tool("close", IconName::Close)
                   .on_click(context.listener(this, &SearchPanel::hide_with_focus)));
}

Element SearchPanel::render_replace_row(bool has_matches, Context& context) {
    auto button = [&](ElementId id, std::string_view key, void (SearchPanel::*replace)()) {
        return Button(id)
            .small()
            .label(SharedString(translate(key)))
            .disabled(!has_matches)
            .on_click(context.listener(this, replace));
    };
    // The width is 0 until the query field has been measured once; the notification sent then
    // brings the frame that corrects it.
    return h_flex()
        .w_full()
        .gap(0.5_rem)
        .child(field(replace_input_).w(*field_width_))
        .child(button("replace-one", "Input.Replace", &SearchPanel::replace_next))
        .child(button("replace-all", "Input.Replace All", &SearchPanel::replace_all));
}

}  // namespace quorbin::tamsi
