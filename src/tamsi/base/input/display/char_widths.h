#pragma once

// Ways of knowing how wide text is without shaping all of it.

#include "platform/text/font.h"
#include "support/range.h"

#include <cstdint>
#include <deque>
#include <optional>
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

/// The advances of the characters beyond ASCII in a monospace font, learnt as they are met.
class CharWidths {
public:
    CharWidths(const Font& font, float font_size, MonospaceWidths monospace)
        : cell_width_(monospace.cell_width), measurements_(font, font_size) {}

    double cell_width() const { return cell_width_; }

    /// Gives each character's advance to its first byte. Returns false if `text` has to be shaped: it has a
    /// character that depends on its neighbours, or a word that turns out wider or narrower than its letters.
    bool prepare_line(std::string_view text, std::vector<double>& advances);
    /// The same summed up: gives `widths[i]` the width of the first `i` bytes, as a running sum of the
    /// advances would. `widths` must hold one more than `text`.
    bool prepare_prefix_widths(std::string_view text, std::vector<double>& widths);
    /// Frees what was measured for the words of one pass.
    void end_pass() { measurements_.clear(); }

private:
    /// Calls `place(offset, size, advance)` for each character, or `place_cells(from, to)` for a run of ASCII
    /// that takes a cell a byte, until a word has to be shaped.
    template <typename Place, typename PlaceCells>
    bool place_chars(std::string_view text, Place place, PlaceCells place_cells);
    std::optional<double> learn(char32_t character);
    bool matches_shaper(std::string_view word, double predicted);

    double cell_width_;
    WidthMeasurements measurements_;
    /// By the hash of a word beyond ASCII, whether it is as wide as its letters. The widths measured for it
    /// go with each pass, but the answer holds as long as the font and what was learnt of its characters.
    std::unordered_map<uint64_t, bool> checked_words_;
    /// None for a character whose advance is irregular.
    std::unordered_map<char32_t, std::optional<double>> learned_;
};

}  // namespace quorbin::tamsi::base::input
