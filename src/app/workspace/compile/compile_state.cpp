/*
 * Keeps the one line about the last compile right while compiles run, end or are stopped and while
 * the PDF can't be read. `outcome` is what shows: `pdf_failed` moves the compile's own outcome
 * aside into `hidden_by_pdf`, and `pdf_shown` brings it back. The `pdf_unread` mark tells which of
 * the two fields holds it. `status` derives its text from these fields on each call.
 */
#include "app/workspace/compile/compile_state.h"

#include "core/logs/report.h"
#include "latex/document/document_files.h"

#include <algorithm>
#include <utility>

namespace quorbin::application::compile {

SharedLinks::SharedLinks() : links(std::make_unique<latex::FileLinks>()) {}
SharedLinks::~SharedLinks() = default;

CompileState::CompileState(bool auto_compile) : auto_compile(auto_compile) {}

bool CompileState::stop() {
    if (!running)
        return false;
    // The waiting automatic compile goes too, or it could start soon after the user's stop.
    auto_task.cancel();
    running.reset();
    outcome = Outcome{Outcome::Stopped{}};
    return true;
}

void CompileState::pdf_failed(SharedString text) {
    // A failure to read an earlier PDF hid the compile's outcome already.
    if (!outcome || !outcome->pdf_unread)
        hidden_by_pdf = std::move(outcome);
    outcome = Outcome{.value = std::move(text), .pdf_unread = true};
}

bool CompileState::pdf_shown() {
    if (!outcome || !outcome->pdf_unread) {
        // A compile has ended since the failure, and its outcome stands.
        hidden_by_pdf.reset();
        return false;
    }
    // If there was no outcome when the read failed, none shows again.
    outcome = std::exchange(hidden_by_pdf, std::nullopt);
    return true;
}

std::string seconds_text(int64_t milliseconds) {
    // fmt rounds the exact value of the double, ties to even.
    return fmt::format("{:.1f}", static_cast<double>(milliseconds) / 1000.0);
}

SharedString CompileState::status() const {
    // A running compile comes before any outcome that still stands.
    if (running)
        return "Compiling…";
    if (!outcome)
        return {};
    if (const auto* report = outcome->report()) {
        // Cards of other kinds don't count, so a report without errors reads as compiled, with its
        // engine and duration.
        const auto errors =
            std::ranges::count((*report)->cards, core::DiagnosticKind::Error, &core::logs::Card::kind);
        if (errors == 1)
            return "1 error";
        if (errors > 1)
            return fmt::format("{} errors", errors);
        const auto& result = (*report)->result;
        return fmt::format("Compiled with {} in {} s", result.engine.name(),
                           seconds_text(result.duration.count()));
    }
    if (const auto* text = std::get_if<SharedString>(&outcome->value))
        return *text;
    // Neither a report nor a text, as `stop` leaves it.
    return "Compile stopped";
}

}  // namespace quorbin::application::compile
