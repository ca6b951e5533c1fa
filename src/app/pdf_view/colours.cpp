/*
 * Keeps the choice of page colours in a global and turns it, with the current theme, into the
 * shade that pages should have.
 */
#include "app/pdf_view/colours.h"

#include "app/preferences/prefs.h"
#include "platform/entity/global.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::pdf_view::colours {

namespace {

pdf::Shade theme_shade() {
    return tamsi::theme().is_dark() ? pdf::Shade::Dark : pdf::Shade::Light;
}

}  // namespace

pdf::PageColours current() {
    const auto* colours = try_global<CurrentColours>();
    return colours ? colours->mode : pdf::PageColours::FollowTheme;
}

pdf::Shade wanted_shade() {
    return pdf::shade_of(current(), theme_shade());
}

void set_page_colours(pdf::PageColours mode) {
    // The global is set first, so current() already gives the new mode while the preferences are
    // being edited.
    set_global(CurrentColours{mode});
    Prefs::edit([&](Prefs& prefs) { prefs.pdf_colours = mode; });
}

void toggle_dark_pages() {
    set_page_colours(pdf::toggled(current(), theme_shade()));
}

}  // namespace quorbin::application::pdf_view::colours
