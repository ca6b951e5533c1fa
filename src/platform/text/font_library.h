#pragma once

#include "platform/text/font.h"
#include "platform/text/font_face.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorbin {

/// The installed fonts, as fontconfig knows them. Nothing is looked up or opened before it is needed: ranking
/// the fallbacks of a font waits for the first character that the font lacks.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();

    /// Fontconfig reads its configuration and caches when it is first asked, which takes longer than the rest
    /// of a font lookup. This has a thread of its own do that now, while the program does other work, and
    /// every lookup waits for it. For start-up, before any font is looked up.
    static void load_configuration_early();
    /// Waits until that configuration is read. Fontconfig reads the environment while it loads, so whatever
    /// changes the environment once the loading has begun waits for it first.
    static void wait_for_configuration();

    /// The best installed face for `font`.
    const FontFace& primary_face(const Font& font);
    /// The face that shows `character` in text of `font`: the primary one if it can, or if no other can.
    const FontFace& face_for(const Font& font, char32_t character);
    /// The same for a character that is meant to be a coloured picture.
    const FontFace& emoji_face_for(const Font& font, char32_t character);

    std::vector<std::string> family_names() const;
    FontFamily resolve_family(FontFamily family) const;
    void set_system_ui_family(std::string family);

private:
    class Choice;

    Choice& choice_for(const Font& font);
    std::vector<std::string> families_for(const Font& font) const;
    /// Null if it cannot be opened.
    const FontFace* open(const FontFace::Source& source);

    std::string system_ui_family_;
    std::map<FontFace::Source, std::unique_ptr<FontFace>> faces_;
    std::unordered_map<Font, std::unique_ptr<Choice>> choices_;
};

}  // namespace quorbin
