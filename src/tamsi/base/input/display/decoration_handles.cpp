/*
 * Gives callers handles to the decorations of an input, each a weak reference to the input paired
 * with the id of a list that its display state stores. Creating a collection stores the list and
 * notifies the input. Later changes through the handle go by way of `change_editor`, which fails
 * once the input is released and notifies it only if the store reports a change. Line decoration
 * providers, the spacer provider and diagnostics are set on the input itself.
 */
#include "tamsi/base/input/display/decoration_handles.h"

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"

#include <concepts>

namespace quorbin::tamsi::base::input {

namespace {

// The last branch takes whatever type the others don't name, so a further kind of decoration needs
// a branch of its own or it would get the overview ruler's store.
template <typename Decoration, typename State>
auto& collections_of(State& state) {
    auto& decorations = state.display().decorations;
    if constexpr (std::same_as<Decoration, TextDecoration>)
        return decorations.text;
    else if constexpr (std::same_as<Decoration, RangeDecoration>)
        return decorations.range;
    else if constexpr (std::same_as<Decoration, GutterDecoration>)
        return decorations.gutter;
    else
        return decorations.overview_ruler;
}

template <typename Decoration>
DecorationCollection<Decoration> create(InputBaseState& state, std::vector<Decoration> decorations) {
    state.notify();
    return {weak_from(&state),
            collections_of<Decoration>(state).create(std::move(decorations), state.text())};
}

/// `change` returns whether it changed anything.
Result<void> change_editor(const WeakEntity<InputBaseState>& editor,
                           FunctionRef<bool(InputBaseState&)> change) {
    // The result has two levels: it is empty if the input is gone, and otherwise holds the answer
    // of `change`. An answer of false still counts as success.
    const auto changed = editor.update(change);
    if (!changed)
        return fail("entity released");
    if (*changed)
        editor.notify();
    return {};
}

}  // namespace

template <typename Decoration>
Result<void> DecorationCollection<Decoration>::set(std::vector<Decoration> decorations) const {
    // The list is moved from inside the lambda, so it can be handed over only once.
    return change_editor(editor, [&](InputBaseState& state) {
        return collections_of<Decoration>(state).set(id, std::move(decorations), state.text());
    });
}

// The constraint is on this method alone, so the class can still be instantiated for a decoration
// that has no equality.
template <typename Decoration>
Result<void> DecorationCollection<Decoration>::set_within(Range region,
                                                          std::vector<Decoration> decorations) const
    requires std::equality_comparable<Decoration>
{
    return change_editor(editor, [&](InputBaseState& state) {
        return collections_of<Decoration>(state).set_within(id, region, std::move(decorations), state.text());
    });
}

template <typename Decoration>
Result<void> DecorationCollection<Decoration>::dispose() const {
    return change_editor(
        editor, [&](InputBaseState& state) { return collections_of<Decoration>(state).dispose(id); });
}

template <typename Decoration>
std::vector<Range> DecorationCollection<Decoration>::get_ranges() const {
    std::vector<Range> ranges;
    // The upgraded reference keeps the input, and so the list, alive during the loop. A released
    // input gives no ranges, just as an empty collection does.
    if (const auto input = editor.upgrade()) {
        for (const Decoration& decoration : collections_of<Decoration>(*input).list(id))
            ranges.push_back(decoration.range);
    }
    return ranges;
}

template <typename Decoration>
std::optional<uint64_t> DecorationCollection<Decoration>::version() const {
    const auto input = editor.upgrade();
    return input ? collections_of<Decoration>(*input).version(id) : std::nullopt;
}

// The methods are defined in this source file, so other files link against these instantiations,
// and a new kind needs its own line.
template struct DecorationCollection<TextDecoration>;
template struct DecorationCollection<RangeDecoration>;
template struct DecorationCollection<GutterDecoration>;
template struct DecorationCollection<OverviewRulerDecoration>;

TextDecorationCollection create_decorations_collection(InputBaseState& state,
                                                       std::vector<TextDecoration> decorations) {
    return create(state, std::move(decorations));
}

RangeDecorationCollection create_range_decorations_collection(InputBaseState& state,
                                                              std::vector<RangeDecoration> decorations) {
    return create(state, std::move(decorations));
}

GutterDecorationCollection create_gutter_decorations_collection(InputBaseState& state,
                                                                std::vector<GutterDecoration> decorations) {
    return create(state, std::move(decorations));
}

OverviewRulerDecorationCollection
create_overview_ruler_decorations_collection(InputBaseState& state,
                                             std::vector<OverviewRulerDecoration> decorations) {
    return create(state, std::move(decorations));
}

LineDecorationCollection
create_line_decorations_collection(InputBaseState& state, std::shared_ptr<LineDecorationProvider> provider) {
    state.notify();
    return {weak_from(&state), state.display().line_decoration_providers.add(std::move(provider))};
}

void set_spacer_provider(InputBaseState& state, std::shared_ptr<SpacerProvider> provider) {
    // The provider is replaced first, so that whatever the refresh sets off already finds the new
    // one.
    state.display().spacer_provider = std::move(provider);
    refresh_spacers(state);
}

void refresh_spacers(InputBaseState& state) {
    state.display().spacers_revision.reset();
    state.notify();
}

void set_diagnostics(InputBaseState& state, std::vector<Diagnostic> diagnostics) {
    // An edit empties the set, and the check that follows each pause in typing finds nothing in most texts:
    // none where there were none changes nothing drawn, and is no reason for the input to draw again.
    if (diagnostics.empty() && state.display().diagnostics.entries().empty())
        return;
    // `extend` adds to what is there, so the old entries go first: with three old and two new, two
    // remain. An empty list after three old ones gets here too, and clears them.
    state.display().diagnostics.clear();
    state.display().diagnostics.extend(std::move(diagnostics));
    // Only the input's own view underlines them.
    if (!state.is_drawn_elsewhere())
        state.notify();
}

}  // namespace quorbin::tamsi::base::input
