#pragma once

// Ways of knowing how wide text is without shaping all of it.

#include "platform/text/font.h"
#include "platform/text/glyph_layout.h"
#include "support/range.h"
#include "support/string_map.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorbin::tamsi::base::input {

/// The proof that any ASCII text is as wide in a font as it is long, ligatures and kerning included.
struct MonospaceWidths {
    double cell_width = 0;

    /// None for a proportional font.
    static std::optional<MonospaceWidths> detect(const Font& font, float font_size);
    /// The same, detected once for each font and size.
    static std::optional<MonospaceWidths> cached(const Font& font, float font_size);
};

/// The widths of strings in one font. The oldest are forgotten when there are too many.
class WidthMeasurements {
public:
    static constexpr size_t max_entries = 32'768;
    static constexpr size_t max_bytes = 4 << 20;

    WidthMeasurements(const Font& font, float font_size) : font_(font), font_size_(font_size) {}
    WidthMeasurements(WidthMeasurements&&) noexcept = default;
    WidthMeasurements& operator=(WidthMeasurements&&) noexcept = default;

    float measure(std::string_view text);
    void clear();

private:
    Font font_;
    float font_size_;
    std::deque<std::string> order_;
    /// The keys are views into `order_`.
    std::unordered_map<std::string_view, float> widths_;
    size_t total_bytes_ = 0;
};

/// Gives the advance of each glyph of `layout` to the byte that starts its cluster, as a caret that moves
/// over the text sees them. `advances` holds a value for each byte of the text laid out.
void add_glyph_advances(const GlyphLayout& layout, std::span<double> advances);

/// The widths of the leading parts of a text in a monospace font, kept as the bytes whose advances are not a
/// cell: in a text mostly of ASCII, far fewer than its bytes.
class PrefixWidths {
public:
    /// The width of the first `bytes` bytes, as a running sum of their advances gives it.
    double operator()(size_t bytes) const {
        const auto after = std::ranges::lower_bound(places_, bytes, {}, &Place::at);
        return double(bytes) * cell_width_ + (after == places_.begin() ? 0 : after[-1].wider);
    }

private:
    friend class CharWidths;
    struct Place {
        /// A byte whose advance is not a cell.
        size_t at = 0;
        /// How much wider than their cells the bytes up to it and with it are.
        double wider = 0;
    };

    double cell_width_ = 0;
    std::vector<Place> places_;
};

/// The advances of the characters of text in a monospace font: a cell for each byte of ASCII, and those of
/// other characters learnt as they are met. What they cannot tell is shaped on its own, which is far less
/// than shaping all of the text.
class CharWidths {
public:
    CharWidths(const Font& font, float font_size, MonospaceWidths monospace)
        : font_(font),
          font_size_(font_size),
          cell_width_(monospace.cell_width),
          measurements_(font, font_size) {}

    double cell_width() const { return cell_width_; }

    /// Gives each character's advance to its first byte, as shaping `text` would. `advances` holds one for
    /// each byte, and the bytes after a character's first are left as they are.
    void prepare_line(std::string_view text, std::span<double> advances);
    /// The same summed up: gives `widths` the width of each leading part of `text`, as a running sum of the
    /// advances would.
    void prepare_prefix_widths(std::string_view text, PrefixWidths& widths);
    /// Frees what was measured and shaped for the words of one pass.
    void end_pass();

private:
    /// Calls `place(offset, size, advance)` for each character, `place_cells(from, to)` for a run of ASCII
    /// that takes a cell a byte, and `place_shaped(from, advances)` for what has to be shaped, which
    /// replaces the advances from `from` on.
    template <typename Place, typename PlaceCells, typename PlaceShaped>
    void place_chars(std::string_view text, Place place, PlaceCells place_cells, PlaceShaped place_shaped);
    /// The characters from the one at `at` on that neither a cell nor a learnt advance tells, widened to
    /// whole graphemes.
    Range unknown_run(std::string_view text, size_t at);
    /// The width that the cells and the learnt advances give `text`.
    double predicted_width(std::string_view text);
    std::optional<double> learn(char32_t character);
    bool matches_shaper(std::string_view word, double predicted);
    /// The advances of `run` shaped on its own, as `add_glyph_advances` gives them. They last until the
    /// next call.
    std::span<const double> shaped_advances(std::string_view run);

    Font font_;
    float font_size_;
    double cell_width_;
    WidthMeasurements measurements_;
    /// By the hash of a word beyond ASCII, whether it is as wide as its letters. The widths measured for it
    /// go with each pass, but the answer holds as long as the font and what was learnt of its characters.
    std::unordered_map<uint64_t, bool> checked_words_;
    /// None for a character whose advance is irregular.
    std::unordered_map<char32_t, std::optional<double>> learned_;
    /// The runs and the words of one pass that had to be shaped.
    StringMap<std::vector<double>> shaped_;
    size_t shaped_bytes_ = 0;
};

}  // namespace quorbin::tamsi::base::input
