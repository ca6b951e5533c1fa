/*
 * Opens a font file through HarfBuzz and keeps its measures in ems. Opening rejects what has no
 * glyphs, then hands the shaper's font to the constructor, which reads the vertical metrics and
 * tests the ASCII range. Ink boxes are measured on first request and remembered, a cache that
 * const methods fill without a lock.
 */
#include "platform/text/font_face.h"

#include <hb-ot.h>
#include <hb.h>

#include <cmath>

namespace quorbin {

namespace {

/// Taller than any real glyph, for one whose font cannot say.
constexpr Bounds unknown_ink = Bounds::from_edges(-1, -1.5F, 2, 1);

std::string_view file_bytes(hb_font_t* font) {
    hb_blob_t* blob = hb_face_reference_blob(hb_font_get_face(font));
    unsigned size = 0;
    const char* data = hb_blob_get_data(blob, &size);
    hb_blob_destroy(blob);  // The face holds it too.
    return {data, size};
}

}  // namespace

std::unique_ptr<FontFace> FontFace::open(Source source) {
    hb_blob_t* blob = hb_blob_create_from_file(source.path.c_str());
    hb_face_t* face = hb_face_create(blob, source.index & 0xFFFF);
    // HarfBuzz answers a missing or foreign file with an empty blob and a face without glyphs, not
    // with null, so the glyph count is the test.
    hb_font_t* font = hb_face_get_glyph_count(face) > 0 ? hb_font_create(face) : nullptr;
    // The font keeps its own reference to the face, and the face to the blob, so only the local
    // references end here.
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    if (!font)
        return nullptr;
    // Instances count from 1 in `index` and from 0 in HarfBuzz: 0x20001 is face 1 with instance 2,
    // passed on as 1.
    if (const int instance = source.index >> 16; instance > 0)
        hb_font_set_var_named_instance(font, instance - 1);
    return std::make_unique<FontFace>(std::move(source), font);
}

FontFace::FontFace(Source source, hb_font_t* shaper_font)
    : source_(std::move(source)),
      shaper_font_(shaper_font),
      bytes_(file_bytes(shaper_font)),
      units_per_em_(static_cast<int>(hb_face_get_upem(hb_font_get_face(shaper_font)))) {
    // A new HarfBuzz font is scaled to its units per em, so this division gives ems. The descender
    // is usually negative: -500 of 2000 units becomes 0.25.
    const auto metric = [this](hb_ot_metrics_tag_t tag) {
        hb_position_t units = 0;
        hb_ot_metrics_get_position_with_fallback(shaper_font_, tag, &units);
        return std::abs(static_cast<float>(units) / static_cast<float>(units_per_em_));
    };
    // Older fonts do not state these two heights, but their letters show them.
    const auto height_of = [this](char32_t letter, float otherwise) {
        // Up is negative in `Bounds`, so the height is the negated top.
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(shaper_font_, letter, &glyph) ? -ink_bounds(glyph).top() : otherwise;
    };
    const float ascent = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    metrics_ = {ascent, metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER), height_of('H', ascent * 0.75F),
                height_of('x', ascent * 0.55F)};
    for (char32_t character = ' '; character <= '~' && covers_ascii_; ++character)
        covers_ascii_ = covers(character);
}

FontFace::~FontFace() {
    hb_font_destroy(shaper_font_);
}

bool FontFace::covers(char32_t character) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(shaper_font_, character, &glyph);
}

FontMetrics FontFace::metrics(float font_size) const {
    return {metrics_.ascent * font_size, metrics_.descent * font_size, metrics_.cap_height * font_size,
            metrics_.x_height * font_size};
}

float FontFace::advance(char32_t character) const {
    // Stays 0, the glyph for missing characters, when the lookup fails.
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(shaper_font_, character, &glyph);
    return static_cast<float>(hb_font_get_glyph_h_advance(shaper_font_, glyph)) /
           static_cast<float>(units_per_em_);
}

Bounds FontFace::measure_ink(std::uint32_t glyph) const {
    Bounds ink = unknown_ink;
    if (hb_glyph_extents_t extents{}; hb_font_get_glyph_extents(shaper_font_, glyph, &extents)) {
        const auto ems = [this](hb_position_t units) {
            return static_cast<float>(units) / static_cast<float>(units_per_em_);
        };
        // HarfBuzz measures upwards and gives a negative height. With 1000 units per em, a bearing
        // of 700 and a height of -700 become a top of -0.7 and a height of 0.7.
        ink = {{ems(extents.x_bearing), -ems(extents.y_bearing)},
               {std::abs(ems(extents.width)), std::abs(ems(extents.height))}};
    }
    // Slanting pushes ink above the baseline right and ink below it left: a top of -0.7 adds 0.14
    // on the right, a bottom of 0.2 adds 0.04 on the left.
    if (!ink.is_empty() && source_.slant)
        ink = ink.dilate({.right = std::max(0.0F, -ink.top()) * slant_amount,
                          .left = std::max(0.0F, ink.bottom()) * slant_amount});
    if (!ink.is_empty() && source_.embolden)
        ink = ink.dilate({.right = embolden_amount, .left = embolden_amount});
    // The negative width marks the skipped slots as unmeasured. A blank is stored with width 0, so
    // it is not measured again.
    if (glyph >= ink_.size())
        ink_.resize(glyph + 1, Bounds{{}, {-1, 0}});
    return ink_[glyph] = ink;
}

}  // namespace quorbin
