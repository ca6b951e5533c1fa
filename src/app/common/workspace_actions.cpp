/*
 * Registers the project's commands in one call, as a single type list.
 */
#include "app/common/workspace_actions.h"

namespace quorbin::application {

void register_workspace_actions() {
    // An action declared in the header but left out of this list is not registered here, so a new
    // one has to be added in both places.
    register_actions<Recompile, SaveAndRecompile, StopCompile, RecompileFromScratch, ToggleAutoCompile,
                     OpenProjectSettings, ShowWordCount, GoToLine, GoToPdf, GoToCode, Bold, Italic,
                     ToggleComment, ToggleFold, FoldAll, UnfoldAll, NewFile, SetAsMain, ExportSourceZip,
                     ExportForArxiv, ClearCachedFiles, SideBySide, EditorOnly, PdfOnly, DetachPdf, AttachPdf,
                     ToggleFileTree, ToggleOutline, ToggleLogs, FontBigger, FontSmaller, FontReset,
                     AddComment, ShowReview, PostComment, ShowHistory, LabelVersion, ShowGit>();
}

}  // namespace quorbin::application
