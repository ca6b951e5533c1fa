/*
 * Runs the suggestion list under a text field. A `Menu` is kept from frame to frame and listens to
 * the input's events, while the `ListPopup` made in each render is a thin handle to it. Changes to
 * the text lead to a delayed search in the source; the arrow keys, Enter and Escape are captured
 * on the frame before the input sees them. Whether the list shows is worked out from the menu's
 * own flag, the input and the source together.
 */
#include "tamsi/component/input/list_popup.h"

#include "platform/window/context.h"
#include "support/strings.h"
#include "tamsi/base/global_state.h"
#include "tamsi/component/list/menu_side.h"
#include "tamsi/component/styled.h"

namespace quorbin::tamsi {

using namespace base::input;

// Keyed by the input and by the source's key, so a different source starts with a fresh menu that
// remembers no query.
class ListPopup::Menu final : public Model {
public:
    Menu(const Entity<InputBaseState>& input, std::shared_ptr<SuggestionSource> source, Context& context)
        : input_(input), source_(std::move(source)), source_subscriptions_(source_->subscribe(context)) {
        keep(subscribe<InputEvent>(input, &Menu::on_input_event));
    }

    bool is_showing() const {
        // `open_` only says that the list is wanted. It can be set while nothing shows, for
        // instance when the source has nothing visible, and the list then appears as soon as the
        // source does.
        return open_ && input_->is_editable() && input_->is_focused() && source_->is_visible();
    }

    /// While the list shows, it counts as an open popover.
    void sync_token() {
        // Acts only when showing has begun or ended since the last call, so one token is held for
        // as long as the list shows.
        if (is_showing() == static_cast<bool>(token_))
            return;
        token_ = token_ ? nullptr : base::GlobalState::register_deferred_popover();
        // The side and the measured height belong to one showing; dropping them lets the next one
        // choose its place afresh.
        side_ = {};
        *source_->items_height() = {};
    }

    void add_listeners(WithDiv& frame) {
        auto while_showing = [this](void (SuggestionSource::*command)(Context&)) {
            return Context::listener(this, [this, command](Context& context) {
                // Checked when the key arrives, as the list may have closed since the frame was
                // built. If it has, the key goes on to the input.
                if (is_showing())
                    take_key(context, [&] { ((*source_).*command)(context); });
            });
        };
        // The callback shares ownership of the bounds. `render_popup` runs before this frame's
        // prepaint, so it works with the bounds of an earlier one.
        frame.on_prepaint([bounds = input_bounds_](Bounds now) { *bounds = now; })
            .capture_action<MoveDown>(Context::listener(this, &Menu::on_move_down))
            .capture_action<MoveUp>(while_showing(&SuggestionSource::select_prev))
            .capture_action<Escape>(while_showing(&SuggestionSource::dismiss))
            .capture_action<Enter>(Context::listener(this, &Menu::on_enter));
    }

    Element render_popup(ControlSize size, Context& context) {
        auto close_outside = [this](const MouseDownEvent& press) {
            // A press on the field itself leaves the list open, although it is outside the list.
            if (!input_bounds_->contains(press.position))
                close();
        };
        Div list = v_flex()
                       .occlude()
                       .refine_style(popover_style())
                       .w(input_bounds_->width())
                       .on_mouse_down_out(context.listener(this, close_outside))
                       // The field keeps the focus.
                       .capture_any_mouse_down([](Context& context) { context.prevent_default(); })
                       .child(source_->render_list(size, side_.items_max_h(20_rem), context));
        return side_.menu_popup({"input-list", input_.id()}, *input_bounds_, source_->items_height(),
                                std::move(list));
    }

private:
    std::string trimmed_text() const { return std::string(trim(input_->value())); }

    void on_input_event(const InputEvent& event) {
        if (event.kind == InputEvent::Blur)
            return close();
        // Text that changes while the input is not focused does not open the list.
        if (event.kind != InputEvent::Change || !input_->is_focused())
            return;
        // Compares trimmed text, so going from "ab" to "ab " searches nothing. Before the first
        // change there is no value to compare with, so even empty text counts as new.
        if (const std::string text = trimmed_text(); std::exchange(last_text_, text) != text)
            search_task_ = search_soon(text);
    }

    /// Of a burst of changes only the last is searched for.
    Task<> search_soon(std::string text) {
        // A sleep of zero lets the current work finish first. The text is taken by value because
        // the caller's string is gone when this resumes.
        co_await sleep(Duration::zero());
        // The window may have closed in the meantime, and then there is nothing to search for.
        if (Context* context = input_->window().get())
            entity_from(this).update(&Menu::search, text, *context);
    }

    void search(const std::string& text, Context& context) {
        open_ = true;
        query_ = text;
        source_->search(text, context);
        notify();
    }

    void open_with(const std::string& text, Context& context) {
        // A search still waiting would only repeat what is done here.
        search_task_.cancel();
        // With a last query of "ab", the text "ab" brings back the items at hand, while "abc"
        // starts a new search.
        if (query_ != text)
            return search(text, context);
        open_ = true;
        source_->reopen(context);
        notify();
    }

    void close() {
        // A search that is still waiting would set `open_` again and bring the list back.
        search_task_.cancel();
        if (std::exchange(open_, false))
            notify();
    }

    void take_key(Context& context, FunctionRef<void()> command) {
        command();
        // Stopped so that the input does not also move its caret or handle Enter.
        context.stop_propagation();
        notify();
    }

    void on_move_down(Context& context) {
        if (is_showing())
            return take_key(context, [&] { source_->select_next(context); });
        if (input_->is_editable())
            open_with(trimmed_text(), context);
        // Asked again, since opening may have made the list visible at once. If it did not, the
        // key keeps its usual effect in the input.
        if (is_showing())
            context.stop_propagation();
    }

    void on_enter(const Enter& enter, Context& context) {
        // Without a selected item the list just closes, and Enter goes on to the input.
        if (is_showing() && source_->has_selection())
            take_key(context, [&] { source_->confirm(enter, context); });
        else
            close();
    }

    Entity<InputBaseState> input_;
    std::shared_ptr<SuggestionSource> source_;
    std::vector<Subscription> source_subscriptions_;
    /// Of the last search, and of the last change.
    std::optional<std::string> query_;
    std::optional<std::string> last_text_;
    Task<> search_task_;
    lists::MenuSide side_;
    std::shared_ptr<Bounds> input_bounds_ = std::make_shared<Bounds>();
    base::DeferredPopover token_;
    bool open_ = false;
};

// `shown_` is read from `menu_`, so `menu_` must stay declared before it. The value is fixed for
// the frame, which keeps the role that the input reports in step with what `attach` gives.
ListPopup::ListPopup(const Entity<InputBaseState>& input, std::shared_ptr<SuggestionSource> source,
                     ControlSize size, Context& context)
    : menu_(context.keyed_entity<Menu>({ElementId("input-list", input.id()), source->key()}, input, source,
                                       context)),
      size_(size),
      shown_(menu_->is_showing()) {
    menu_.update(&Menu::sync_token);
}

ListPopup::~ListPopup() = default;

Element ListPopup::attach(WithDiv& frame, Context& context) const {
    // Added even when the list is hidden, because the down key must be heard to open it.
    menu_.update(&Menu::add_listeners, frame);
    return shown_ ? menu_.update(&Menu::render_popup, size_, context) : Element();
}

}  // namespace quorbin::tamsi
