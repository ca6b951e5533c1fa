#include "tamsi/base/input/display/char_widths.h"

#include "platform/text/text_system.h"
#include "support/ascii.h"
#include "support/hash.h"
#include "support/segmentation.h"
#include "support/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorbin::tamsi::base::input {

namespace {

constexpr char32_t first_beyond_ascii = 0x80;
constexpr double pixel_tolerance = 0.01;

/// Characters that neither combine, join nor turn into pictures. Both ends count.
constexpr std::pair<char32_t, char32_t> learnable_ranges[] = {
    {0x00A1, 0x00AC}, {0x00AE, 0x017F}, {0x0391, 0x03A1}, {0x03A3, 0x03C9}, {0x0401, 0x0401},
    {0x0410, 0x044F}, {0x0451, 0x0451}, {0x2010, 0x2027}, {0x2030, 0x203A}, {0x2190, 0x2319},
    {0x231C, 0x23E8}, {0x23F4, 0x23F7}, {0x23FB, 0x23FF}, {0x2500, 0x25FC}, {0x25FF, 0x25FF},
    {0x3000, 0x3029}, {0x3030, 0x303F}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x30FC, 0x30FC},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
};

constexpr std::string_view ligature_samples[] = {
    "-> => <- <= >= != == === !== <> :: ::: ... .. // /* */ /// <!-- --> && || ++ -- ** |> <|",
    "fi fl ffi ffl www 0x 0o 0b 1x #{ ${ #[ ]# ;; ?? ?. .= := =: =~ !~ ~> <~ ~~ ## ### __ <<= >>=",
    R"({"key": [1, -2.5e-3, true, null], 'x': "https://example.org/a?b=c&d=e#f"})",
};

bool is_learnable(char32_t character) {
    return std::ranges::any_of(
        learnable_ranges, [&](auto range) { return range.first <= character && character <= range.second; });
}

bool is_about(double predicted, double shaped) {
    return std::abs(predicted - shaped) <= std::max(shaped * 1e-5, pixel_tolerance);
}

}  // namespace

std::optional<MonospaceWidths> MonospaceWidths::detect(const Font& font, float font_size) {
    const auto shape = [&](std::string_view text) {
        return text_system().layout_uncached(text, font_size, font);
    };
    constexpr size_t run_length = 64;
    const double cell_width = double(shape(std::string(run_length, '0')).width) / run_length;
    const auto fills_cells = [&](std::string_view text) {
        return is_about(cell_width * double(text.size()), shape(text).width);
    };

    std::string printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += c;
    const auto alone = [&](char c) { return fills_cells({&c, 1}); };
    const auto in_every_pair = [&](char c) {
        std::string pairs;
        for (const char other : printable)
            pairs += {c, other};
        return fills_cells(pairs);
    };
    if (cell_width > 0 && std::ranges::all_of(printable, alone) &&
        std::ranges::all_of(printable, in_every_pair) && std::ranges::all_of(ligature_samples, fills_cells))
        return MonospaceWidths{cell_width};
    return std::nullopt;
}

std::optional<MonospaceWidths> MonospaceWidths::cached(const Font& font, float font_size) {
    static std::unordered_map<Font, std::unordered_map<float, std::optional<MonospaceWidths>>> detected;
    const auto [entry, is_new] = detected[font].try_emplace(font_size);
    if (is_new)
        entry->second = detect(font, font_size);
    return entry->second;
}

float WidthMeasurements::measure(std::string_view text) {
    if (const auto known = widths_.find(text); known != widths_.end())
        return known->second;
    const float width = text_system().layout_uncached(text, font_size_, font_).width;
    if (text.size() > max_bytes)
        return width;
    while (widths_.size() >= max_entries || total_bytes_ + text.size() > max_bytes) {
        total_bytes_ -= order_.front().size();
        widths_.erase(order_.front());
        order_.pop_front();
    }
    total_bytes_ += text.size();
    widths_.emplace(order_.emplace_back(text), width);
    return width;
}

void WidthMeasurements::clear() {
    if (!order_.empty())
        *this = {font_, font_size_};
}

void add_glyph_advances(const GlyphLayout& layout, std::span<double> advances) {
    std::ranges::fill(advances, 0);
    for (size_t glyph = 0; glyph < layout.glyphs.size(); ++glyph)
        advances[layout.glyphs[glyph].index] += layout.x_of_glyph(glyph + 1) - layout.x_of_glyph(glyph);
}

void CharWidths::end_pass() {
    measurements_.clear();
    shaped_.clear();
    shaped_bytes_ = 0;
}

std::optional<double> CharWidths::learn(char32_t character) {
    const auto [entry, is_new] = learned_.try_emplace(character);
    if (is_new && is_learnable(character)) {
        constexpr size_t repeats = 8;
        const double alone = measurements_.measure(utf8::encode(character));
        const double repeated = measurements_.measure(utf8::from_utf32(std::u32string(repeats, character)));
        if (alone > 0 && is_about(alone * repeats, repeated))
            entry->second = repeated / repeats;
    }
    return entry->second;
}

bool CharWidths::matches_shaper(std::string_view word, double predicted) {
    // An edit re-wraps the rows around it, which hold the same words again and again.
    constexpr size_t most_checked_words = 65'536;
    const uint64_t key = sip_hash(word);
    if (const auto checked = checked_words_.find(key); checked != checked_words_.end())
        return checked->second;
    if (checked_words_.size() >= most_checked_words)
        checked_words_.clear();
    const bool matches = is_about(predicted, measurements_.measure(word));
    checked_words_.emplace(key, matches);
    return matches;
}

std::span<const double> CharWidths::shaped_advances(std::string_view run) {
    if (const auto known = shaped_.find(run); known != shaped_.end())
        return known->second;
    if (shaped_bytes_ + run.size() > WidthMeasurements::max_bytes) {
        shaped_.clear();
        shaped_bytes_ = 0;
    }
    std::vector<double> advances(run.size());
    add_glyph_advances(text_system().layout_uncached(run, font_size_, font_), advances);
    shaped_bytes_ += run.size();
    return shaped_.emplace(run, std::move(advances)).first->second;
}

Range CharWidths::unknown_run(std::string_view text, size_t at) {
    // A grapheme is shaped whole, so one that only starts with a character that is known, as a letter
    // with a combining accent, is shaped from there.
    Range run{previous_grapheme_boundary(text, at + 1), next_grapheme_boundary(text, at)};
    // Neighbours such as the letters of a script that joins them are shaped together.
    while (run.end < text.size() && static_cast<unsigned char>(text[run.end]) >= first_beyond_ascii &&
           !learn(utf8::decode(text, run.end).value))
        run.end = next_grapheme_boundary(text, run.end);
    return run;
}

double CharWidths::predicted_width(std::string_view text) {
    double width = 0;
    for (const utf8::Char c : utf8::chars(text))
        width += c.value < first_beyond_ascii ? cell_width_ : learn(c.value).value_or(0);
    return width;
}

template <typename Place, typename PlaceCells, typename PlaceShaped>
void CharWidths::place_chars(std::string_view text, Place place, PlaceCells place_cells,
                             PlaceShaped place_shaped) {
    // Words come back again and again, so checking them one by one shapes far less than checking lines.
    // Only a word beyond ASCII is checked, so only such a word's width is summed, in the order of its
    // characters.
    const double cell = cell_width_;
    size_t word_start = 0;
    bool word_is_ascii = true;
    double word_width = 0;
    const auto end_word = [&](size_t end) {
        const std::string_view word = slice(text, {word_start, end});
        if (!word_is_ascii && !matches_shaper(word, word_width))
            place_shaped(word_start, shaped_advances(word));
    };
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (word_is_ascii && byte < first_beyond_ascii) {
            // Up to the next character beyond ASCII, each byte takes a cell and no word needs a check.
            const size_t end = ascii::end_of_ascii(text, at);
            place_cells(at, end);
            // The word that goes on into that character starts after the last white space before it.
            for (size_t before = end; end < text.size() && before > at; --before) {
                if (static_cast<unsigned char>(text[before - 1]) <= ' ') {
                    word_start = before;
                    break;
                }
            }
            at = end;
            continue;
        }
        if (byte > ' ' && byte < first_beyond_ascii) {
            // Most of a word is mostly ASCII, which takes a cell a byte.
            const size_t start = at;
            while (at < text.size() && static_cast<unsigned char>(text[at] - '!') < first_beyond_ascii - '!')
                ++at;
            place_cells(start, at);
            for (size_t ascii = start; ascii < at && !word_is_ascii; ++ascii)
                word_width += cell;
            continue;
        }
        if (byte < first_beyond_ascii) {
            end_word(at);
            place(at, 1, cell);
            word_start = ++at;
            word_is_ascii = true;
            word_width = 0;
            continue;
        }
        const utf8::Char c = utf8::decode(text, at);
        if (const auto advance = learn(c.value)) {
            place(at, c.size, *advance);
            for (size_t ascii = word_start; ascii < at && word_is_ascii; ++ascii)
                word_width += cell;
            word_is_ascii = false;
            word_width += *advance;
            at = c.end();
            continue;
        }

        const Range run = unknown_run(text, at);
        if (run.start < word_start) {
            // An accent on a white space makes it a part of the word.
            word_start = run.start;
            word_is_ascii = true;
            word_width = 0;
        }
        if (word_is_ascii) {
            for (size_t ascii = word_start; ascii < run.start; ++ascii)
                word_width += cell;
        } else {
            word_width -= predicted_width(slice(text, {run.start, at}));
        }
        const std::span<const double> advances = shaped_advances(slice(text, run));
        place_shaped(run.start, advances);
        for (const double advance : advances)
            word_width += advance;
        word_is_ascii = false;
        at = run.end;
    }
    end_word(text.size());
}

void CharWidths::prepare_line(std::string_view text, std::span<double> advances) {
    place_chars(
        text, [&](size_t at, size_t, double advance) { advances[at] = advance; },
        [&](size_t from, size_t to) {
            std::fill(advances.begin() + ptrdiff_t(from), advances.begin() + ptrdiff_t(to), cell_width_);
        },
        [&](size_t from, std::span<const double> shaped) {
            std::ranges::copy(shaped, advances.begin() + ptrdiff_t(from));
        });
}

void CharWidths::prepare_prefix_widths(std::string_view text, PrefixWidths& widths) {
    const double cell = cell_width_;
    widths.cell_width_ = cell;
    std::vector<PrefixWidths::Place>& places = widths.places_;
    places.clear();
    // How much wider than their cells the bytes so far are. The cell and the advances learnt are widths
    // shaped in single precision and divided by powers of two, so that the sums are exact: the width of a
    // leading part, its cells and this added, is what adding one advance after another gives.
    double wider = 0;
    place_chars(
        text,
        [&](size_t at, size_t size, double advance) {
            if (advance != cell) {
                wider += advance - cell;
                places.push_back({at, wider});
            }
            // The bytes after a character's first add nothing, as in a sum of its advances.
            for (size_t byte = at + 1; byte < std::min(at + size, text.size()); ++byte) {
                wider -= cell;
                places.push_back({byte, wider});
            }
        },
        [](size_t, size_t) {},
        [&](size_t from, std::span<const double> shaped) {
            // What was placed from `from` on is placed anew.
            while (!places.empty() && places.back().at >= from)
                places.pop_back();
            wider = places.empty() ? 0 : places.back().wider;
            for (size_t at = 0; at < shaped.size(); ++at) {
                if (shaped[at] != cell) {
                    wider += shaped[at] - cell;
                    places.push_back({from + at, wider});
                }
            }
        });
}

}  // namespace quorbin::tamsi::base::input
