/*
 * Replaces placeholder font families with ones the text system can resolve, and passes any other
 * family through. The interface font is looked up on each call, while the monospace choice on
 * macOS is made once and kept.
 */
#include "tamsi/component/theme/default_fonts.h"

#include "os/system.h"
#include "platform/text/text_system.h"
#include "support/ascii.h"
#include "support/log.h"
#include "tamsi/base/theme_tokens.h"

namespace quorbin::tamsi {
namespace {

// Resolving may answer with another family, so only a matching name, whatever its case, counts as
// installed.
bool family_is_installed(FontFamily family) {
    return ascii::equals_ignoring_case(text_system().resolve_family(family).name(), family.name());
}

// The first installed candidate wins; if there is none, the result is the default FontFamily.
FontFamily substitute_mono_font() {
    for (FontFamily candidate : {"Monaco", "Courier New"}) {
        if (family_is_installed(candidate))
            return candidate;
    }
    return {};
}

FontFamily installed_default_mono_font_family(FontFamily preferred) {
    if (family_is_installed(preferred))
        return preferred;
    const FontFamily substitute = substitute_mono_font();
    log::warn("Monospace font \"{}\" is not installed, using \"{}\" instead.", preferred.name(),
              substitute.name());
    return substitute;
}

}  // namespace

FontFamily resolve_default_font(FontFamily family) {
    if (family != FontFamily())
        return family;
    const FontFamily resolved = text_system().resolve_family(family);
    if (resolved != family)
        log::info("UI font \"{}\" resolves to \"{}\", naming it on the theme.", family.name(),
                  resolved.name());
    return resolved;
}

FontFamily resolve_default_mono_font(FontFamily family) {
    if (family != base::TypographyTokens().mono_font_family)
        return family;
    // Elsewhere the themes' name for code stands for the system's monospace font, so nothing is missing.
    if (!os::is_macos)
        return text_system().resolve_family("monospace");
    // Caching is valid because the check above lets only one family reach this line. It also keeps
    // the warning from being logged again.
    static const FontFamily resolved = installed_default_mono_font_family(family);
    return resolved;
}

}  // namespace quorbin::tamsi
