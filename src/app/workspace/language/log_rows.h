#pragma once

#include "latex/marks/log_marks.h"
#include "platform/entity/entity.h"
#include "platform/entity/subscription.h"
#include "support/line_list.h"

#include <memory>

namespace quorbin::tamsi::base::input {
class InputBaseState;
}

namespace quorbin::application::language {

/// The source editor's line marks from the last compile: tints for bad boxes and gutter icons for warnings
/// that name no place. Between compiles they follow the lines through edits.
class LogRows {
public:
    /// Draws the marks in `editor` for as long as it lives.
    explicit LogRows(const Entity<tamsi::base::input::InputBaseState>& editor);

    /// Replaces every mark. The caller has the editor drawn again.
    void set(const latex::marks::Rows& rows);
    latex::marks::Rows rows() const;

private:
    /// Kept so that an edit costs what the marks on the lines it replaced cost, not what those below do.
    std::shared_ptr<LineList<latex::marks::Row>> rows_;
    Subscription edits_;
};

}  // namespace quorbin::application::language
