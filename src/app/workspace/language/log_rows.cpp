#include "app/workspace/language/log_rows.h"

#include "platform/entity/global.h"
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
    return bytes && *bytes ? Svg(**bytes) : Svg();
}

class RowPainter final : public input::LineDecorationProvider {
public:
    explicit RowPainter(std::shared_ptr<const latex::marks::Rows> rows) : rows_(std::move(rows)) {}

    std::vector<input::LineDecoration> line_decorations(Range lines) override {
        std::vector<input::LineDecoration> decorations;
        const Hsla warning = tamsi::theme().colors.warning_background;
        for (auto row = rows_->lower_bound(lines.start); row != rows_->end() && row->first < lines.end;
             ++row) {
            input::LineDecoration& decoration = decorations.emplace_back();
            decoration.line = row->first;
            if (row->second.highlight)
                decoration.background = warning.opacity(bad_box_opacity);
            if (row->second.icon)
                decoration.gutter_icon = input::GutterIcon{warning_icon(), warning};
        }
        return decorations;
    }

    bool has_gutter_icons() const override {
        return std::ranges::any_of(*rows_, [](const auto& row) { return row.second.icon; });
    }

private:
    std::shared_ptr<const latex::marks::Rows> rows_;
};

}  // namespace

LogRows::LogRows(const Entity<input::InputBaseState>& editor)
    : rows_(std::make_shared<latex::marks::Rows>()) {
    editor.update([&](input::InputBaseState& state) {
        (void)input::create_line_decorations_collection(state, std::make_shared<RowPainter>(rows_));
    });
    edits_ = subscribe<input::InputEditsEvent>(editor, [rows = rows_](const input::InputEditsEvent& event) {
        for (const input::EditRecord& record : event.edits) {
            const input::InputEdit& edit = record.edit;
            *rows = latex::marks::shifted(*rows, edit.start_point, edit.old_end_point, edit.new_end_point);
        }
    });
}

void LogRows::set(latex::marks::Rows rows) {
    *rows_ = std::move(rows);
}

}  // namespace quorbin::application::language
