/*
 * Keeps one list of marked lines behind a shared pointer that the painter, the edit subscription
 * and the public methods all use. An edit moves the marks in that list, a new set of marks
 * overwrites its contents, and the painter reads it afresh for each range of lines it is asked
 * about.
 */
#include "app/workspace/language/log_rows.h"

#include "platform/entity/global.h"
#include "support/line_shift.h"
#include "tamsi/base/icons/assets.h"
#include "tamsi/base/icons/icon_name.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;

/// How strongly a bad box tints its line.
constexpr float bad_box_opacity = 0.14f;

Svg warning_icon() {
    const auto bytes = global<tamsi::AssetSource>().load(tamsi::icon_path(tamsi::IconName::TriangleAlert));
    // Both the load result and the bytes inside it can be empty; either way the icon is an empty
    // Svg, and the mark keeps its gutter entry.
    return bytes && *bytes ? Svg(**bytes) : Svg();
}

class RowPainter final : public input::LineDecorationProvider {
public:
    explicit RowPainter(std::shared_ptr<const LineList<latex::marks::Row>> rows) : rows_(std::move(rows)) {}

    std::vector<input::LineDecoration> line_decorations(Range lines) override {
        std::vector<input::LineDecoration> decorations;
        const Hsla warning = tamsi::theme().colors.warning_background;
        // Visits just the marks within `lines`. Tint and icon are independent, so a row may set
        // both on its one decoration.
        rows_->for_each_in(lines, [&](size_t line, const latex::marks::Row& row) {
            input::LineDecoration& decoration = decorations.emplace_back();
            decoration.line = line;
            if (row.highlight)
                decoration.background = warning.opacity(bad_box_opacity);
            if (row.icon)
                decoration.gutter_icon = input::GutterIcon{warning_icon(), warning};
        });
        return decorations;
    }

    bool has_gutter_icons() const override {
        bool icons = false;
        // Looks through the whole list, not a range: one icon on any line gives true, while tints
        // alone give false.
        rows_->for_each([&](size_t, const latex::marks::Row& row) { icons = icons || row.icon; });
        return icons;
    }

private:
    std::shared_ptr<const LineList<latex::marks::Row>> rows_;
};

}  // namespace

LogRows::LogRows(const Entity<input::InputBaseState>& editor)
    : rows_(std::make_shared<LineList<latex::marks::Row>>()) {
    editor.update([&](input::InputBaseState& state) {
        (void)input::create_line_decorations_collection(state, std::make_shared<RowPainter>(rows_));
    });
    edits_ = subscribe<input::InputEditsEvent>(editor, [rows = rows_](const input::InputEditsEvent& event) {
        // Records apply in the event's order, each to the rows as the one before left them.
        for (const input::EditRecord& record : event.edits)
            rows->follow_dropping(LineShift::of(record.edit));
    });
}

void LogRows::set(const latex::marks::Rows& rows) {
    std::vector<LineList<latex::marks::Row>::Placed> placed;
    placed.reserve(rows.size());
    // Assigns through the pointer: a new list object would leave the painter and the subscription
    // holding the old one.
    for (const auto& [line, row] : rows)
        placed.push_back({line, row});
    *rows_ = LineList<latex::marks::Row>(placed);
}

latex::marks::Rows LogRows::rows() const {
    latex::marks::Rows rows;
    // Copies the marks out at their present lines, which edits may have moved since they were set.
    rows_->for_each([&](size_t line, const latex::marks::Row& row) { rows.emplace(line, row); });
    return rows;
}

}  // namespace quorbin::application::language
