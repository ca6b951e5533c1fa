#pragma once

#include "platform/input/action.h"
#include "platform/input/keymap.h"

#include <vector>

namespace quorbin::application::pdf_view {

QUORBIN_ACTION(pdf, ToggleDarkPages);
QUORBIN_ACTION(pdf, CopySelection);
QUORBIN_ACTION(pdf, FirstPage);
QUORBIN_ACTION(pdf, LastPage);
QUORBIN_ACTION(pdf, CancelPageJump);
QUORBIN_ACTION(pdf, SavePdfAs);
QUORBIN_ACTION(pdf, FindInPdf);
QUORBIN_ACTION(pdf, PrevPage);
QUORBIN_ACTION(pdf, NextPage);
QUORBIN_ACTION(pdf, CloseFind);

/// Registers the actions above by name.
void register_pdf_actions();

/// The keys of the view, its find bar and its page-number box.
std::vector<KeyBinding> bindings();

}  // namespace quorbin::application::pdf_view
