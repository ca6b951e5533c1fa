#pragma once

#include "latex/marks/log_marks.h"
#include "platform/entity/entity.h"
#include "platform/entity/subscription.h"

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
    void set(latex::marks::Rows rows);
    const latex::marks::Rows& rows() const { return *rows_; }

private:
    std::shared_ptr<latex::marks::Rows> rows_;
    Subscription edits_;
};

}  // namespace quorbin::application::language
