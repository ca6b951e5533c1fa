#pragma once

#include "pdf/recolour.h"

// Whether pages are shown dark is one choice for the whole application, kept in a global that every PDF view
// observes, and in the preferences.
namespace quorbin::application::pdf_view::colours {

struct CurrentColours {
    pdf::PageColours mode = pdf::PageColours::FollowTheme;
};

/// The choice in force: that of the global, else following the theme.
pdf::PageColours current();
/// What the pages show under the present choice and theme.
pdf::Shade wanted_shade();

/// Makes `mode` the choice of every view and of the preferences.
void set_page_colours(pdf::PageColours mode);
/// Shows the other shade than the pages show now, following the theme where that shows it.
void toggle_dark_pages();

}  // namespace quorbin::application::pdf_view::colours
