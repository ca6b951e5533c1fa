#pragma once

#include "os/path.h"
#include "platform/window/context.h"
#include "support/result.h"

#include <optional>
#include <variant>

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::compile {

/// Shows in the PDF what the line of the caret produced. The error is a sentence for the user.
Result<> show_cursor_in_pdf(Workspace& workspace);
/// Opens the source of what the PDF has selected, or of the middle of its view.
void go_to_code(Workspace& workspace, Context& window);
/// Where the compile writes the main document's PDF; none without a main document.
std::optional<Path> main_pdf(const Workspace& workspace);
/// Shows the PDF of an earlier compile, with its numbers, if there is one.
void show_existing_pdf(Workspace& workspace);
/// Loads the main PDF again if another program changed it since it was shown.
void maybe_reload_pdf(Workspace& workspace);

}  // namespace quorbin::application::compile

namespace quorbin::application::pdf_view {
struct LoadFailed;
struct Shown;
struct Notice;
struct OpenSource;
}  // namespace quorbin::application::pdf_view

namespace quorbin::application::compile {

void pdf_event(
    Workspace& workspace,
    const std::variant<pdf_view::LoadFailed, pdf_view::Shown, pdf_view::Notice, pdf_view::OpenSource>& event,
    Context& window);

}  // namespace quorbin::application::compile
