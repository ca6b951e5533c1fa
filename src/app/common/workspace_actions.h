#pragma once

#include "platform/input/action.h"

// The commands of an open project. Keys, menus, the toolbar and the status bar ask for them, and the
// workspace's root element takes them.
namespace quorbin::application {

QUORBIN_ACTION(quorbin, Recompile);
QUORBIN_ACTION(quorbin, SaveAndRecompile);
QUORBIN_ACTION(quorbin, StopCompile);
QUORBIN_ACTION(quorbin, RecompileFromScratch);
QUORBIN_ACTION(quorbin, ToggleAutoCompile);
QUORBIN_ACTION(quorbin, OpenProjectSettings);
QUORBIN_ACTION(quorbin, ShowWordCount);
QUORBIN_ACTION(quorbin, GoToLine);
QUORBIN_ACTION(quorbin, GoToPdf);
QUORBIN_ACTION(quorbin, GoToCode);
QUORBIN_ACTION(quorbin, Bold);
QUORBIN_ACTION(quorbin, Italic);
QUORBIN_ACTION(quorbin, ToggleComment);
QUORBIN_ACTION(quorbin, ToggleFold);
QUORBIN_ACTION(quorbin, FoldAll);
QUORBIN_ACTION(quorbin, UnfoldAll);

QUORBIN_ACTION(quorbin_lifecycle, NewFile);
QUORBIN_ACTION(quorbin_lifecycle, SetAsMain);

QUORBIN_ACTION(quorbin_export, ExportSourceZip);
QUORBIN_ACTION(quorbin_export, ExportForArxiv);
QUORBIN_ACTION(quorbin_export, ClearCachedFiles);

QUORBIN_ACTION(quorbin_view, SideBySide);
QUORBIN_ACTION(quorbin_view, EditorOnly);
QUORBIN_ACTION(quorbin_view, PdfOnly);
QUORBIN_ACTION(quorbin_view, DetachPdf);
QUORBIN_ACTION(quorbin_view, AttachPdf);
QUORBIN_ACTION(quorbin_view, ToggleFileTree);
QUORBIN_ACTION(quorbin_view, ToggleOutline);
QUORBIN_ACTION(quorbin_view, ToggleLogs);
QUORBIN_ACTION(quorbin_view, FontBigger);
QUORBIN_ACTION(quorbin_view, FontSmaller);
QUORBIN_ACTION(quorbin_view, FontReset);

QUORBIN_ACTION(quorbin_review, AddComment);
QUORBIN_ACTION(quorbin_review, ShowReview);
/// Posts the comment being written, from the review panel's box.
QUORBIN_ACTION(quorbin_review, PostComment);
QUORBIN_ACTION(quorbin_history, ShowHistory);
QUORBIN_ACTION(quorbin_history, LabelVersion);
QUORBIN_ACTION(quorbin_git, ShowGit);

/// Makes the actions above known by name, for the key map and the menus.
void register_workspace_actions();

}  // namespace quorbin::application
