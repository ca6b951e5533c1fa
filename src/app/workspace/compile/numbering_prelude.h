#pragma once

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::compile {

/// Reads, in the background, what the document's body holds before the open file, and gives it to the visual
/// editor, whose theorem numbers count on from there: a chapter file opened alone starts at its chapter.
void refresh_numbering_prelude(Workspace& workspace);

}  // namespace quorbin::application::compile
