#pragma once

#include "app/common/rerun.h"
#include "app/workspace/language/log_rows.h"
#include "app/workspace/language/spelling.h"
#include "platform/task/task.h"

#include <memory>

namespace quorbin::core::logs {
struct Report;
}

namespace quorbin::application {
class Workspace;
}

/// The language services of a workspace's source editor: completion, definitions and hover cards, the marks
/// of the compile log and the code checks, and spelling.
namespace quorbin::application::language {

/// The source editor's marks of the open file.
struct EditorMarks {
    explicit EditorMarks(const Entity<tamsi::base::input::InputBaseState>& editor) : rows(editor) {}

    LogRows rows;
    /// Of the last compile; none before the first one and while one runs.
    std::shared_ptr<const core::logs::Report> report;
    /// The pause after typing before the code checks run.
    Task<> pause;
    Rerun checking;
};

/// Checks the code and the spelling of the open file again after each pause in typing.
void join(Workspace& workspace);

/// Rebuilds the marks of the open file in the background, from the report and the code checks.
void sync_marks(Workspace& workspace);
/// Rebuilds them once the user has stopped typing for a while, if the code checks are on.
void schedule_code_check(Workspace& workspace);
/// Whether the code checks are to run after the pause in typing that has begun.
bool code_check_due(const Workspace& workspace);
/// Rebuilds them at once, as the code checks were switched on or off: the check under way is of no use now.
void check_afresh(Workspace& workspace);
/// Marks the open file with a compile's report; none, as a compile starts, takes its marks away.
void show_report(Workspace& workspace, std::shared_ptr<const core::logs::Report> report);

/// Checks the spelling of the open file if it is a LaTeX source and the user's switch is on.
void configure_spelling(Workspace& workspace);
/// Checks it again after a pause in typing.
void schedule_spelling(Workspace& workspace);

}  // namespace quorbin::application::language
