#pragma once

#include "platform/element/div.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/icon.h"

namespace quorbin::tamsi {

QUORBIN_ACTION(input, Tab);
QUORBIN_DOCUMENTED_ACTION(input, ReplaceNext,
                          "Replace the current search match, as the search panel's Replace button does.");
QUORBIN_DOCUMENTED_ACTION(input, ReplaceAll,
                          "Replace every search match, as the search panel's Replace All button does.");

/// A button of a find bar: small, plain, with only `icon` in it.
Button find_bar_tool(ElementId id, IconName icon);

/// The find and replace bar of one input. The search itself is that input's.
class SearchPanel final : public View {
public:
    SearchPanel(WeakEntity<base::input::InputBaseState> target, Context& context);

    /// Catches up with the target's search. If that was asked for again or changed from outside, the query
    /// field takes the focus, with all its text selected.
    void follow_target();
    bool has_focus(const Context& context) const { return focus_.contains_focused(context); }

    void next() { step(Direction::Forward); }
    void prev() { step(Direction::Backward); }
    void replace_next();
    void replace_all();

    Element render(Context& context) override;

private:
    enum class Direction : std::uint8_t { Forward, Backward };

    /// What the panel knows of the target's search. The replace mode is not part of it: it goes when the
    /// target becomes read-only, which asks for no new search.
    struct Seen {
        std::uint64_t open_count = 0;
        std::string query;

        bool operator==(const Seen&) const = default;
    };

    void show_with_focus(const std::string& query);
    void hide_with_focus();
    void update_search_query(bool case_insensitive);
    void toggle_replace_mode();
    void cycle_focus();
    void step(Direction direction);

    Element render_search_row(const base::input::InputBaseState& target, Context& context);
    Element render_replace_row(bool has_matches, Context& context);

    WeakEntity<base::input::InputBaseState> target_;
    Entity<base::input::InputBaseState> query_input_;
    Entity<base::input::InputBaseState> replace_input_;
    FocusHandle focus_ = FocusHandle::create();
    Seen seen_;
    /// That of the query field in the last frame, for the one under it.
    std::shared_ptr<float> field_width_ = std::make_shared<float>();
};

}  // namespace quorbin::tamsi
