/*
 * Keeps one selection state for each window and tells the participants what to show. The selection
 * is stored as an anchor and a focus, each a point within a participant's content, and is turned
 * into window points whenever it is needed. From these and the painting order a snapshot is
 * derived for each participant, which is stored and announced if it differs. Changes that may
 * touch owners go through `change`: the body runs first, then the clear hooks it has gathered,
 * then the lookup of content keys. A global registry finds the state by its window.
 */
#include "tamsi/base/selection/window_selection.h"

#include "platform/entity/global.h"
#include "platform/window/context.h"
#include "support/strings.h"

namespace quorbin::tamsi::base {

namespace {

// The references are weak, so the registry does not keep a state alive. An entry may outlast its
// state.
struct SelectionStateRegistry {
    std::map<WindowHandle, WeakEntity<WindowSelectionState>> states;
    /// Activated before their windows had a state.
    std::map<WindowHandle, TextSelectionScopeId> pending_scopes;
};

}  // namespace

// A gesture ends when the window changes its bounds or is no longer active.
WindowSelectionState::WindowSelectionState(Context& context) : window_(context) {
    keep(context.observe_bounds(context.listener(this, &WindowSelectionState::end)));
    keep(context.observe_activation(context.listener(this, [](WindowSelectionState& self, Context& context) {
        if (!context.is_window_active())
            self.end();
    })));
}

Entity<WindowSelectionState> WindowSelectionState::existing(const Context& context) {
    const auto& states = global<SelectionStateRegistry>().states;
    const auto found = states.find(context.handle());
    return found == states.end() ? Entity<WindowSelectionState>() : found->second.upgrade();
}

Entity<WindowSelectionState> WindowSelectionState::acquire(Context& context) {
    if (auto state = existing(context))
        return state;
    auto state = make_entity<WindowSelectionState>(context);
    auto& registry = global_mut<SelectionStateRegistry>();
    // States that are gone are swept out whenever a new one is made, so entries of closed windows
    // do not pile up.
    std::erase_if(registry.states, [](const auto& entry) { return !entry.second; });
    registry.states[context.handle()] = state;
    // Taken out and not just read, so that a scope chosen early applies to the first state only.
    const auto pending = registry.pending_scopes.extract(context.handle());
    state.update([&](WindowSelectionState& self) {
        self.active_scope_ = pending ? pending.mapped() : TextSelectionScopeId();
        // Every frame may have drawn participants or dropped some, wherever in the window they lie.
        self.keep(context.observe_frames([weak = state.weak()](Context& context) {
            change(weak, [&](WindowSelectionState& self) { self.end_frame(context); });
        }));
        // A participant that outlives the window must not go on showing a selection.
        self.keep(observe_release(state, [](WindowSelectionState& released) {
            released.touch_.active = false;
            released.clear_state();
            // These hooks are otherwise run by `change`, which cannot reach a state that is being
            // released, so they are deferred instead.
            for (auto& hook : released.due_clear_hooks_)
                quorbin::defer(std::move(hook));
        }));
    });
    return state;
}

void TextSelection::activate_scope(TextSelectionScopeId scope, Context& context) {
    if (const auto state = WindowSelectionState::existing(context))
        WindowSelectionState::change(state, [&](WindowSelectionState& self) { self.activate_scope(scope); });
    else
        global_mut<SelectionStateRegistry>().pending_scopes[context.handle()] = scope;
}

void WindowSelectionState::change(const WeakEntity<WindowSelectionState>& weak,
                                  FunctionRef<void(WindowSelectionState&)> body) {
    const auto state = weak.upgrade();
    if (!state)
        return;
    // Events wait for the end of this scope, so that no hook can undo what a later event has told its owner.
    UpdateScope scope;
    // The hooks are taken out during the update but called after it, so that a hook may itself
    // read or change the state. The exchange leaves an empty list behind, and so none runs twice.
    const auto hooks = state.update([&](WindowSelectionState& self) {
        body(self);
        return std::exchange(self.due_clear_hooks_, {});
    });
    for (const auto& clear : hooks)
        clear();
    resolve_content_keys(state);
}

// Resolvers are the owners' code, so they are called outside any update of the state. Only the
// storing of the keys is an update, and the snapshots are published again because they carry the
// keys.
void WindowSelectionState::resolve_content_keys(const Entity<WindowSelectionState>& state) {
    const auto look_up = [&](const std::optional<Endpoint>& end) -> std::optional<TextSelectionContentKey> {
        // An end that has its key already is not looked up again.
        const Participant* participant = end && !end->content_key ? state->find(end->participant) : nullptr;
        const auto resolver = participant ? participant->state.upgrade()->hooks.resolve_content_key : nullptr;
        return resolver ? resolver(end->local_point) : std::nullopt;
    };
    const auto anchor_key = look_up(state->anchor_);
    const auto focus_key = look_up(state->focus_);
    // Nothing new was learned, so the snapshots stand as they are.
    if (!anchor_key && !focus_key)
        return;
    state.update([&](WindowSelectionState& self) {
        if (self.anchor_ && anchor_key)
            self.anchor_->content_key = anchor_key;
        if (self.focus_ && focus_key)
            self.focus_->content_key = focus_key;
        self.publish_snapshots();
    });
}

const WindowSelectionState::Participant* WindowSelectionState::find(EntityId id) const {
    const auto found = participants_.find(id);
    // An entry whose participant has been released counts as absent, so callers get a null pointer
    // for it just as for an unknown identifier.
    return found != participants_.end() && found->second.state ? &found->second : nullptr;
}

std::vector<const WindowSelectionState::Participant*> WindowSelectionState::active_participants() const {
    std::vector<const Participant*> active;
    for (const auto& [id, participant] : participants_) {
        if (participant.state && participant.scope == active_scope_)
            active.push_back(&participant);
    }
    // The map is ordered by identifier, which says nothing about the order of painting.
    std::ranges::sort(active, {}, &Participant::order);
    return active;
}

const WindowSelectionState::Participant* WindowSelectionState::anchor_participant() const {
    return anchor_ && anchor_->direct_hit ? find(anchor_->participant) : nullptr;
}

std::optional<Point> WindowSelectionState::resolve(const std::optional<Endpoint>& endpoint) const {
    const Participant* participant = endpoint ? find(endpoint->participant) : nullptr;
    if (!participant)
        return std::nullopt;
    // A local y of 30 in a participant at 100 that is scrolled by -20 gives 110. Scrolled by -50,
    // the same end lies at 80.
    return endpoint->local_point + participant->registration.content_origin();
}

std::optional<SelectionEnds> WindowSelectionState::window_points() const {
    const auto anchor = resolve(anchor_);
    const auto focus = resolve(focus_);
    // A press alone selects nothing: the selection must have been extended, both ends must still
    // have their participants, and the points must differ.
    if (!extended_ || !anchor || !focus || anchor == focus)
        return std::nullopt;
    return SelectionEnds{*anchor, *focus};
}

std::optional<TextSelectionSnapshot> WindowSelectionState::participant_snapshot(EntityId id) const {
    const auto points = window_points();
    const Participant* participant = find(id);
    if (!points || !participant || participant->scope != active_scope_)
        return std::nullopt;
    // Both lookups succeed, because there are window points only if both ends were resolved. A
    // drag may run backwards: with the anchor at order 7 and the focus at 3, the participant at 3
    // has `BeginsHere`, one at 5 `PassesThrough` and the one at 7 `EndsHere`.
    const auto [first, last] =
        std::minmax(find(anchor_->participant)->order, find(focus_->participant)->order);
    if (participant->order < first || participant->order > last)
        return std::nullopt;
    using enum SelectionSpan;
    // Tested first, since a lone participant is both the first and the last.
    const SelectionSpan span = first == last                 ? Within
                               : participant->order == first ? BeginsHere
                               : participant->order == last  ? EndsHere
                                                             : PassesThrough;
    return TextSelectionSnapshot{pressed_, *anchor_, *focus_, *points, span};
}

/// Returns whether it has changed.
bool WindowSelectionState::store_snapshot(EntityId id) {
    // The identifier must be registered, but its participant may be gone. Then there is nothing to
    // update, and the answer is that nothing has changed.
    const auto snapshot = participant_snapshot(id);
    return participants_.at(id)
        .state
        .update(
            [&](SelectableTextState& state) { return std::exchange(state.snapshot, snapshot) != snapshot; })
        .value_or(false);
}

void WindowSelectionState::publish_snapshots() {
    for (const auto& [id, participant] : participants_) {
        // Settled before the comparison, so that a debt is struck off even if the snapshot has
        // changed as well. An owed participant gets its event although its snapshot is the same.
        const bool is_owed = owed_notifications_.erase(id) > 0;
        if (store_snapshot(id) || is_owed) {
            participant.state.update([](SelectableTextState& state) {
                state.emit<TextSelectionEvent>(selection_event::Changed{state.snapshot});
            });
        }
    }
}

void WindowSelectionState::clear_participant(const Participant& participant) {
    // The hook is only queued here, as the state is in the middle of an update. Both values are
    // reset before the events go out, so a listener that reads the snapshot finds it empty.
    participant.state.update([this](SelectableTextState& state) {
        state.snapshot.reset();
        state.local_selection = false;
        state.emit<TextSelectionEvent>(selection_event::Cleared{});
        state.emit<TextSelectionEvent>(selection_event::Changed{});
        if (state.hooks.clear)
            due_clear_hooks_.push_back(state.hooks.clear);
    });
}

void WindowSelectionState::clear_state() {
    stop_anchor_auto_scroll();
    anchor_ = focus_ = saved_anchor_ = std::nullopt;
    held_unit_.reset();
    table_cell_.reset();
    pressed_ = extended_ = select_all_active_ = false;
    reset_touch();
    // Nothing is owed any more, as the loop below sends an event to each participant, whatever its
    // scope and whether or not it showed a selection.
    owed_notifications_.clear();
    for (const auto& [id, participant] : participants_)
        clear_participant(participant);
}

void WindowSelectionState::activate_scope(TextSelectionScopeId scope) {
    // Activating the scope that is active already keeps the selection.
    if (std::exchange(active_scope_, scope) != scope)
        clear_state();
}

void WindowSelectionState::focus_participant(const Endpoint& endpoint, Context& context) const {
    // Deferred, so that the owner's handler does not run within the update that began the
    // selection.
    if (const Participant* participant = endpoint.direct_hit ? find(endpoint.participant) : nullptr)
        context.defer(participant->state.upgrade()->hooks.focus);
}

std::string WindowSelectionState::selected_text() const {
    // The copy functions are gathered first and called after the loop, so that the owners' code
    // does not run while the participants are walked. A multimap keeps those that share an order.
    std::multimap<std::uint64_t, std::function<std::string()>> in_order;
    for (const auto& [id, participant] : participants_) {
        // A selection that the owner shows by itself counts too, even without a snapshot.
        if (const auto state = participant.state.upgrade();
            state && state->shows_selection() && state->hooks.copy)
            in_order.emplace(participant.order, state->hooks.copy);
    }
    std::vector<std::string> texts;
    for (const auto& [order, copy] : in_order) {
        // Blank texts are left out, but the others keep their outer spaces: "a ", " " and "b" give
        // "a ", a line feed and "b".
        if (std::string text = copy(); !trim(text).empty())
            texts.push_back(std::move(text));
    }
    return join(texts, "\n");
}

void WindowSelectionState::record_table_cell(EntityId participant, Bounds cell) {
    const auto snapshot = participant_snapshot(participant);
    // The start is the anchor's point, so the cell is the one where the selection began, even if
    // the drag runs backwards. As cells report in each prepaint, the stored bounds follow when the
    // table moves.
    if (!select_all_active_ && snapshot && snapshot->anchor.participant == participant &&
        cell.contains(snapshot->window_points.start))
        table_cell_ = {snapshot->anchor, cell};
}

std::optional<Bounds> WindowSelectionState::table_cell_selection(EntityId participant) const {
    const auto snapshot =
        table_cell_ && !select_all_active_ ? participant_snapshot(participant) : std::nullopt;
    // A different anchor means that the cell was recorded for another selection, and it must not
    // confine this one.
    if (!snapshot || snapshot->anchor != table_cell_->anchor)
        return std::nullopt;
    return table_cell_->bounds;
}

void WindowSelectionState::clear_table_cell_selection(EntityId participant) {
    // Only the participant in which the cell's selection began may drop it.
    if (table_cell_ && table_cell_->anchor.participant == participant)
        table_cell_.reset();
}

}  // namespace quorbin::tamsi::base
