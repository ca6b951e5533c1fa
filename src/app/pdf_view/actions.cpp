/*
 * Registers the PDF view's actions and supplies the key table that triggers some of them; the
 * third field of each binding names the key context it holds in.
 */
#include "app/pdf_view/actions.h"

namespace quorbin::application::pdf_view {

void register_pdf_actions() {
    register_actions<ToggleDarkPages, CopySelection, FirstPage, LastPage, CancelPageJump, SavePdfAs,
                     FindInPdf, PrevPage, NextPage, CloseFind>();
}

// Escape appears twice without conflict, as the two bindings belong to different contexts.
std::vector<KeyBinding> bindings() {
    return {
        {"cmd-c", CopySelection{}, "PdfView"}, {"cmd-f", FindInPdf{}, "PdfView"},
        {"pageup", PrevPage{}, "PdfView"},     {"pagedown", NextPage{}, "PdfView"},
        {"home", FirstPage{}, "PdfView"},      {"end", LastPage{}, "PdfView"},
        {"escape", CloseFind{}, "PdfFind"},    {"escape", CancelPageJump{}, "PdfPageJump"},
    };
}

}  // namespace quorbin::application::pdf_view
