/*
 * Chooses, through fontconfig, the face that shows a `Font` and the faces for characters it lacks.
 * Each `Font` gets a `Choice` on first use, which holds the prepared request, the primary face,
 * the ranking of other fonts and the fallbacks found so far. Choices open files through the
 * library, so two that settle on the same source share one face. Queries first wait for a
 * configuration load that was started early, which therefore has to be requested before them.
 */
#include "platform/text/font_library.h"

#include "support/verify.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>
#include <span>

// Fontconfig links its records by offsets, so the leak checker takes its live configuration for lost memory.
// The checker looks for this name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" [[gnu::weak]] const char* __lsan_default_suppressions() {
    // The symbol is weak, so a program that defines its own suppressions overrides this one
    // instead of failing to link.
    return "leak:libfontconfig";
}

namespace quorbin {

namespace {

/// Fontconfig's family for code.
constexpr std::string_view generic_monospace = "monospace";

// One overload for each record type lets `Owned` serve them all.
struct FontconfigDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};

template <typename T>
using Owned = std::unique_ptr<T, FontconfigDeleter>;

/// Set once, before any lookup; empty when fontconfig loads its configuration on first use.
std::shared_future<void>& configuration_loaded() {
    static std::shared_future<void> loaded;
    return loaded;
}

/// Two threads that both found fontconfig without a configuration would each load one.
void wait_for_configuration() {
    if (const std::shared_future<void>& loaded = configuration_loaded(); loaded.valid())
        loaded.wait();
}

// A null set becomes an empty span, so callers can loop without a check. The span borrows from
// `set`.
std::span<FcPattern* const> fonts_of(const Owned<FcFontSet>& set) {
    return set ? std::span<FcPattern* const>(set->fonts, set->nfont) : std::span<FcPattern* const>();
}

std::string string_of(const FcPattern* pattern, const char* property) {
    // Fontconfig lends the string from the pattern, so it is copied out before the pattern can go.
    // Only the first value of the property is read.
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, property, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value)
                                                                             : "";
}

int integer_of(const FcPattern* pattern, const char* property, int otherwise) {
    // `otherwise` is also the output: fontconfig writes to it only on a match.
    FcPatternGetInteger(pattern, property, 0, &otherwise);
    return otherwise;
}

bool is_colored(const FcPattern* pattern) {
    FcBool colored = FcFalse;
    FcPatternGetBool(pattern, FC_COLOR, 0, &colored);
    return colored;
}

bool has_character(const FcPattern* pattern, char32_t character) {
    FcCharSet* characters = nullptr;
    return FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) == FcResultMatch &&
           FcCharSetHasChar(characters, character);
}

Owned<FcPattern> request_for(const std::vector<std::string>& families, const Font& font) {
    // Indexed by `FontStyle`, so the order must follow that enum.
    constexpr int slants[] = {FC_SLANT_ROMAN, FC_SLANT_ITALIC, FC_SLANT_OBLIQUE};
    Owned<FcPattern> request(FcPatternCreate());
    for (const std::string& family : families)
        FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has a weight scale of its own: 400 becomes its regular, 80.
    FcPatternAddInteger(request.get(), FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(font.weight)));
    FcPatternAddInteger(request.get(), FC_SLANT, slants[static_cast<int>(font.style)]);
    FcPatternAddBool(request.get(), FC_SCALABLE, FcTrue);
    // Matching and sorting expect a request that has been through both substitutions, the
    // configuration's rules first and then the defaults.
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    return request;
}

bool asks_for_monospace(const std::vector<std::string>& families) {
    return std::ranges::find(families, generic_monospace) != families.end();
}

bool is_monospaced(const FcPattern* face) {
    // A face that states no spacing counts as proportional.
    const int spacing = integer_of(face, FC_SPACING, FC_PROPORTIONAL);
    return spacing == FC_MONO || spacing == FC_CHARCELL;
}

/// Fontconfig ranks the language of the locale above the families that "monospace" stands for, so that in a
/// Hebrew locale its best match for code is a proportional Hebrew face. Code needs one advance for every
/// character; the fallbacks still show the characters that the chosen face lacks.
Owned<FcPattern> best_match(FcPattern* request, bool monospaced) {
    FcResult result{};
    Owned<FcPattern> match(FcFontMatch(nullptr, request, &result));
    if (!monospaced || (match && is_monospaced(match.get())))
        return match;
    // The costly full sort runs only when the best match is not monospaced.
    const Owned<FcFontSet> ranking(FcFontSort(nullptr, request, FcFalse, nullptr, &result));
    for (FcPattern* candidate : fonts_of(ranking)) {
        // Sorted candidates are bare font patterns owned by the ranking. Preparing one merges the
        // request into a new pattern, which outlives the ranking as the result must.
        if (is_monospaced(candidate))
            return Owned<FcPattern>(FcFontRenderPrepare(nullptr, request, candidate));
    }
    // With no monospaced font installed, a proportional match still beats none.
    return match;
}

}  // namespace

/// The faces that stand for one `Font`.
class FontLibrary::Choice {
public:
    // `find_primary` uses the library, the font, the request and the ranking, so those members
    // must stay declared before `primary_`.
    Choice(FontLibrary& library, const Font& font)
        : library_(library),
          font_(font),
          request_(request_for(library.families_for(font), font)),
          primary_(find_primary()) {}

    const FontFace& primary() const { return primary_; }

    const FontFace& face_for(char32_t character) {
        if (primary_.covers(character))
            return primary_;
        // Null means not searched yet. The search always yields a face, so each character is
        // looked up once, even if no font has it.
        const FontFace*& face = fallback_faces_[character];
        if (!face)
            face = find_fallback(character);
        return *face;
    }

private:
    const FontFace& find_primary() {
        const Owned<FcPattern> match =
            best_match(request_.get(), asks_for_monospace(library_.families_for(font_)));
        if (const FontFace* face = match ? open(match.get()) : nullptr)
            return *face;
        // The best match may be in a format that cannot be opened, so the rest are tried in order.
        for (const FcPattern* candidate : ranking()) {
            if (const FontFace* face = open(candidate))
                return *face;
        }
        panic("no OpenType font is installed");
    }

    /// Running text should not turn colourful for an arrow or a tick, so emoji fonts come last.
    const FontFace* find_fallback(char32_t character) {
        for (const bool colored : {false, true}) {
            for (const FcPattern* candidate : ranking()) {
                if (!has_character(candidate, character) || is_colored(candidate) != colored)
                    continue;
                // The pattern's character set is a cheap filter; the opened face has the last
                // word, since it is what will be shaped with.
                if (const FontFace* face = open(candidate); face && face->covers(character))
                    return face;
            }
        }
        // The primary face then shows its glyph for missing characters.
        return &primary_;
    }

    /// Untrimmed, since a font that we cannot open must not hide the ones behind it.
    std::span<FcPattern* const> ranking() {
        FcResult result{};
        if (!ranking_)
            ranking_.reset(FcFontSort(nullptr, request_.get(), FcFalse, nullptr, &result));
        return fonts_of(ranking_);
    }

    const FontFace* open(const FcPattern* face) {
        // Bold and slant are imitated only where the face falls short: a request for 700 that gets
        // a regular face is emboldened, one that gets a semibold is not. The two weights compared
        // are on different scales, CSS for the request and fontconfig's for the face. Both flags
        // are part of the source, so a plain and an imitated face from one file are separate
        // entries.
        const bool may_imitate = !is_colored(face);
        return library_.open({
            .path = string_of(face, FC_FILE),
            .index = integer_of(face, FC_INDEX, 0),
            .embolden = may_imitate && font_.weight >= FontWeight::Semibold &&
                        integer_of(face, FC_WEIGHT, FC_WEIGHT_REGULAR) <= FC_WEIGHT_MEDIUM,
            .slant = may_imitate && font_.style != FontStyle::Normal &&
                     integer_of(face, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN,
        });
    }

    FontLibrary& library_;
    Font font_;
    Owned<FcPattern> request_;
    Owned<FcFontSet> ranking_;
    // Owned by the library, like the fallbacks, so dropping a `Choice` leaves its faces open.
    const FontFace& primary_;
    std::unordered_map<char32_t, const FontFace*> fallback_faces_;
};

// Defined here, where `Choice` is complete, because the library owns choices through `unique_ptr`.
FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() = default;

void FontLibrary::wait_for_configuration() {
    // Unqualified, the name would find this member and recurse.
    quorbin::wait_for_configuration();
}

void FontLibrary::load_configuration_early() {
    std::shared_future<void>& loaded = configuration_loaded();
    // Later calls do nothing. The future must be kept: dropping the last one from `std::async`
    // blocks until the load ends.
    if (!loaded.valid())
        loaded = std::async(std::launch::async, [] { FcInit(); }).share();
}

const FontFace& FontLibrary::primary_face(const Font& font) {
    return choice_for(font).primary();
}

const FontFace& FontLibrary::face_for(const Font& font, char32_t character) {
    return choice_for(font).face_for(character);
}

const FontFace& FontLibrary::emoji_face_for(const Font& font, char32_t character) {
    // This goes through the same cache of choices as any other font.
    static const Font emoji{"emoji"};
    const FontFace& face = primary_face(emoji);
    return face.covers(character) ? face : face_for(font, character);
}

std::vector<std::string> FontLibrary::family_names() const {
    wait_for_configuration();
    // An empty pattern matches every font.
    const Owned<FcPattern> everything(FcPatternCreate());
    const Owned<FcObjectSet> properties(FcObjectSetBuild(FC_FAMILY, nullptr));
    const Owned<FcFontSet> fonts(FcFontList(nullptr, everything.get(), properties.get()));
    std::vector<std::string> names;
    for (const FcPattern* font : fonts_of(fonts))
        names.push_back(string_of(font, FC_FAMILY));
    // `unique` removes only neighbouring duplicates.
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

FontFamily FontLibrary::resolve_family(FontFamily family) const {
    wait_for_configuration();
    const Font font{.family = family};
    const std::vector<std::string> families = families_for(font);
    // Follows the same matching as a `Choice`, monospace rule included, but opens no file. Without
    // a match the family comes back unchanged.
    const Owned<FcPattern> match =
        best_match(request_for(families, font).get(), asks_for_monospace(families));
    return match ? FontFamily(string_of(match.get(), FC_FAMILY)) : family;
}

void FontLibrary::set_system_ui_family(std::string family) {
    system_ui_family_ = std::move(family);
    // Choices hold requests built from the old name. Faces stay open, and choices are rebuilt on
    // demand.
    choices_.clear();
}

FontLibrary::Choice& FontLibrary::choice_for(const Font& font) {
    // Building a `Choice` adds nothing to `choices_`, so this reference holds until it is
    // assigned.
    std::unique_ptr<Choice>& choice = choices_[font];
    if (!choice) {
        wait_for_configuration();
        choice = std::make_unique<Choice>(*this, font);
    }
    return *choice;
}

std::vector<std::string> FontLibrary::families_for(const Font& font) const {
    // Earlier names are preferred: the font's own family, or the interface fonts for the default,
    // then its fallbacks.
    std::vector<std::string> families;
    if (font.family != FontFamily())
        families.emplace_back(font.family.name());
    else if (system_ui_family_.empty())
        families = {"Inter"};
    else
        families = {system_ui_family_, "Inter"};
    families.insert(families.end(), font.fallbacks.list().begin(), font.fallbacks.list().end());
    // The themes' name for code; fontconfig would take it for one more missing sans-serif.
    if (font.family.name() == "Menlo")
        families.emplace_back(generic_monospace);
    return families;
}

const FontFace* FontLibrary::open(const FontFace::Source& source) {
    const auto [entry, is_new] = faces_.try_emplace(source);
    // A failed open leaves a null entry, so a bad file is tried only once.
    if (is_new)
        entry->second = FontFace::open(source);
    return entry->second.get();
}

}  // namespace quorbin
