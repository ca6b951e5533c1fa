/*
 * Turns one line of text into positioned glyphs. shape() has itemize() cut the text, in byte
 * order, into pieces of one face, feature set and script. It then walks the bidi runs in visual
 * order, cuts the pieces to each run and passes them to shape_piece(), which appends glyphs and
 * moves a shared pen on. The one HarfBuzz buffer is refilled for each piece, so two calls of
 * shape() on the same object must not overlap.
 */
#include "platform/text/shaper.h"

#include "support/ascii.h"
#include "support/bidi.h"
#include "support/segmentation.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <hb.h>

#include <algorithm>

namespace quorbin {

namespace {

constexpr std::string_view text_presentation = "\uFE0E";
constexpr std::string_view emoji_presentation = "\uFE0F";

bool is_emoji(std::string_view grapheme, char32_t first) {
    // The emoji selector is looked for first, so a keycap (a digit, U+FE0F and U+20E3) counts
    // although its digit is no emoji by itself.
    return grapheme.contains(emoji_presentation) ||
           (unicode::has_emoji_presentation(first) && !grapheme.contains(text_presentation));
}

/// Spaces, digits and punctuation have no script of their own, and go with the letters around them.
hb_script_t script_of(char32_t character) {
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), character);
    // Folding these into common leaves absorb() one wildcard to test, so a stray mark joins its
    // neighbours.
    return script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN ? HB_SCRIPT_COMMON : script;
}

bool is_ascii_byte(char byte) {
    // Where char is signed, bytes from 0x80 on are negative without the cast.
    return ascii::is_ascii(static_cast<unsigned char>(byte));
}

std::vector<hb_feature_t> to_shaper_features(FontFeatures features) {
    std::vector<hb_feature_t> list;
    // The -1 has HarfBuzz read the tag up to its terminating null. A piece has one set of
    // features, so each applies to the whole buffer.
    for (const auto& [tag, value] : features.list())
        list.push_back(
            {hb_tag_from_string(tag.c_str(), -1), value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    return list;
}

}  // namespace

bool is_shown_blank(char32_t character) {
    return character < ' ' || (character >= 0x7F && unicode::is_control(character)) ||
           character == U'\u2028' || character == U'\u2029';
}

// The face is borrowed and must outlive the piece. itemize() leaves right_to_left unset and
// shape() fills it in on a copy, which is why absorb() does not compare it.
struct Shaper::Piece {
    Range range;
    const FontFace* face = nullptr;
    FontFeatures features;
    hb_script_t script = HB_SCRIPT_LATIN;
    bool right_to_left = false;

    /// Takes in `next`, which follows it, if the two can be shaped as one.
    bool absorb(const Piece& next) {
        // Common matches on either side, but the first real script then sticks: "1. " before
        // Cyrillic letters makes one Cyrillic piece, and a Latin letter after them starts another.
        const bool scripts_agree =
            script == next.script || script == HB_SCRIPT_COMMON || next.script == HB_SCRIPT_COMMON;
        if (face != next.face || features != next.features || !scripts_agree)
            return false;
        // Only the end moves, so pieces must arrive in text order without gaps.
        range.end = next.range.end;
        if (script == HB_SCRIPT_COMMON)
            script = next.script;
        return true;
    }
};

Shaper::Shaper(FontLibrary& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {}

Shaper::~Shaper() {
    hb_buffer_destroy(buffer_);
}

GlyphLayout Shaper::shape(std::string_view text, float font_size, std::span<const FontSpan> spans,
                          std::optional<bidi::Direction> base) {
    GlyphLayout layout{.text = std::string(text), .font_size = font_size};
    // Height comes from the primary face of each span, not from the fallback faces of its glyphs,
    // so an emoji does not make the line taller.
    for (const FontSpan& span : spans) {
        const FontMetrics metrics = fonts_.primary_face(span.font).metrics(font_size);
        layout.ascent = std::max(layout.ascent, metrics.ascent);
        layout.descent = std::max(layout.descent, metrics.descent);
    }
    layout.glyphs.reserve(utf8::char_count(text));

    const std::vector<Piece> pieces = itemize(text, spans);
    // Summed in double and narrowed for each glyph, so that rounding errors do not build up along
    // a long line.
    double pen = 0;
    for (const bidi::Run& run : bidi::visual_runs(text, base)) {
        // Pieces ascend without overlapping, so binary search finds both bounds. Of the pieces
        // 0–4, 4–9 and 9–12, a run over 5–9 selects just the second.
        const auto first = std::ranges::partition_point(
            pieces, [&](const Piece& piece) { return piece.range.end <= run.range.start; });
        const auto last = std::ranges::partition_point(
            pieces, [&](const Piece& piece) { return piece.range.start < run.range.end; });
        for (std::ptrdiff_t step = 0; step < last - first; ++step) {
            // In a right-to-left run the last piece of the text stands leftmost, so pieces are
            // taken from the back. HarfBuzz likewise returns the glyphs within such a piece from
            // left to right.
            Piece piece = run.rtl ? last[-1 - step] : first[step];
            // itemize() knows nothing of direction, so a piece may straddle runs: each run shapes
            // its own share.
            piece.range = piece.range.clamped_to(run.range);
            piece.right_to_left = run.rtl;
            shape_piece(piece, layout, pen);
        }
        layout.has_right_to_left |= run.rtl;
    }
    layout.width = static_cast<float>(pen);
    return layout;
}

std::vector<Shaper::Piece> Shaper::itemize(std::string_view text, std::span<const FontSpan> spans) {
    std::vector<Piece> pieces;
    const auto add = [&pieces](const Piece& piece) {
        // Dropping empty ranges lets add_ascii() pass on a half with nothing in it. Merging also
        // works across spans, where their faces and features agree.
        if (!piece.range.empty() && (pieces.empty() || !pieces.back().absorb(piece)))
            pieces.push_back(piece);
    };
    std::size_t start = 0;
    for (const auto& [end, font] : spans) {
        const std::string_view part = slice(text, {start, end});
        const FontFace& primary = fonts_.primary_face(font);
        const auto add_graphemes = [&](Range range) {
            for (const Range grapheme : graphemes(slice(part, range))) {
                // A grapheme is relative to `range`, and that to the span: with a span from 10 and
                // a range from 4, grapheme 0–2 is 4–6 in `part` and 14–16 in the text.
                const std::string_view characters = slice(part, grapheme + range.start);
                add({grapheme + range.start + start, &face_for_grapheme(font, characters), font.features,
                     script_of(utf8::decode(characters, 0).value)});
            }
        };
        // Only the letters of ASCII are Latin: what comes before the first of them has no script, and joins
        // a piece before it in another script as its graphemes one by one would.
        const auto add_ascii = [&](Range range) {
            const std::string_view characters = slice(part, range);
            const auto letter = std::ranges::find_if(characters, [](char c) { return ascii::is_alpha(c); });
            const std::size_t first_letter = range.start + std::size_t(letter - characters.begin());
            add({Range{range.start, first_letter} + start, &primary, font.features, HB_SCRIPT_COMMON});
            add({Range{first_letter, range.end} + start, &primary, font.features, HB_SCRIPT_LATIN});
        };
        if (primary.covers_ascii() && ascii::is_ascii(part)) {
            add({{start, end}, &primary, font.features});
        } else if (!primary.covers_ascii()) {
            // Even a plain letter may need a fallback face here, so a face is chosen for every
            // grapheme.
            add_graphemes({0, part.size()});
        } else {
            // Mostly ASCII, each byte of which is a grapheme in the primary face, save the last before other
            // characters, which may join it (an accent, a keycap). A return and its line feed may be parted:
            // both are blanks of the primary face.
            for (std::size_t at = 0; at < part.size();) {
                const std::size_t other = ascii::end_of_ascii(part, at);
                if (other == part.size()) {
                    add_ascii({at, other});
                    break;
                }
                // `other` equals `at` only if the span begins with a non-ASCII character, and then
                // there is no byte to hold back.
                const std::size_t mixed_start = other > at ? other - 1 : at;
                add_ascii({at, mixed_start});
                // Two bytes of ASCII in a row are the first place after it where a grapheme surely ends.
                std::size_t mixed_end = other + 1;
                // For "ab", a two-byte letter and "cd", the mixed stretch is 1–5: it takes in "b"
                // and "c", and the loop resumes at "d".
                while (mixed_end < part.size() &&
                       !(is_ascii_byte(part[mixed_end - 1]) && is_ascii_byte(part[mixed_end])))
                    ++mixed_end;
                mixed_end = std::min(mixed_end, part.size());
                add_graphemes({mixed_start, mixed_end});
                at = mixed_end;
            }
        }
        start = end;
    }
    return pieces;
}

const FontFace& Shaper::face_for_grapheme(const Font& font, std::string_view grapheme) {
    const utf8::Char base = utf8::decode(grapheme, 0);
    // Must agree with shape_piece(), which puts a space in place of these characters: the face has
    // to suit what is drawn.
    if (is_shown_blank(base.value))
        return fonts_.face_for(font, ' ');
    if (is_emoji(grapheme, base.value))
        return fonts_.emoji_face_for(font, base.value);
    const FontFace& face = fonts_.face_for(font, base.value);
    // A letter and its accents must come from one face.
    for (const utf8::Char mark : utf8::chars(grapheme.substr(base.size))) {
        if (face.covers(mark.value) || !unicode::is_mark(mark.value))
            continue;
        // A face with the mark but without the letter is no help. If none has both, the letter's
        // own face stays.
        if (const FontFace& other = fonts_.face_for(font, mark.value);
            other.covers(mark.value) && other.covers(base.value))
            return other;
    }
    return face;
}

void Shaper::shape_piece(const Piece& piece, GlyphLayout& layout, double& pen) {
    hb_buffer_clear_contents(buffer_);
    // HarfBuzz gets the whole line with the piece marked in it, so letters at a cut still see
    // their neighbours, as Arabic joining needs. Clusters thus count bytes from the start of the
    // line, not of the piece.
    hb_buffer_add_utf8(buffer_, layout.text.data(), static_cast<int>(layout.len()),
                       static_cast<unsigned>(piece.range.start), static_cast<int>(piece.range.size()));
    unsigned count = 0;
    hb_glyph_info_t* characters = hb_buffer_get_glyph_infos(buffer_, &count);
    // `codepoint` holds a character only until hb_shape() replaces it with a glyph id, so blanks
    // are swapped before that. Their clusters still point at the original bytes.
    for (hb_glyph_info_t& character : std::span(characters, count)) {
        if (is_shown_blank(character.codepoint))
            character.codepoint = ' ';
    }
    hb_buffer_set_script(buffer_, piece.script);
    hb_buffer_set_direction(buffer_, piece.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    const std::vector<hb_feature_t> features = to_shaper_features(piece.features);
    hb_shape(piece.face->shaper_font(), buffer_, features.data(), static_cast<unsigned>(features.size()));

    // Shaping can change the number of glyphs and move the arrays, so both are fetched anew.
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
    // The shaper font's scale must be its units per em: at 2048 units and size 16, an advance of
    // 1024 becomes 8.
    const double unit = double{layout.font_size} / piece.face->units_per_em();
    for (unsigned index = 0; index < count; ++index) {
        const hb_glyph_position_t& position = positions[index];
        // HarfBuzz counts y upwards and the layout downwards, hence the minus.
        layout.glyphs.push_back({
            .face = piece.face,
            .offset = {static_cast<float>(position.x_offset * unit),
                       static_cast<float>(-position.y_offset * unit)},
            .x = static_cast<float>(pen),
            .index = glyphs[index].cluster,
            .id = glyphs[index].codepoint,
            .right_to_left = piece.right_to_left,
        });
        // A negative advance counts as zero, so `x` never decreases from one glyph to the next.
        pen += std::max(position.x_advance, 0) * unit;
    }
}

}  // namespace quorbin
