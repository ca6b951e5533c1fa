#pragma once

#include "platform/task/clock.h"
#include "platform/text/line_wrapper.h"
#include "platform/text/shaped_line.h"
#include "platform/text/text_style.h"
#include "support/bidi.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {

/// The room that a text must keep to, and how.
struct TextLimits {
    std::optional<float> width;
    WhiteSpace white_space = WhiteSpace::Normal;
    /// Applies to lines wider than `width` that may not wrap, and to the last row that `line_clamp` leaves.
    TextOverflow overflow = TextOverflow::Clip;
    std::optional<std::uint32_t> line_clamp;
    /// That of the paragraph whose lines the text's line feeds end, under which each line is ordered; without
    /// it, each line is a paragraph of its own, whose first strong character decides.
    std::optional<bidi::Direction> base;

    static TextLimits of(const TextStyle& style, std::optional<float> width,
                         std::optional<bidi::Direction> base = std::nullopt) {
        return {width, style.white_space, style.text_overflow, style.line_clamp, base};
    }
};

/// Finds fonts and shapes text. For the main thread only.
///
/// Runs style a text from its first byte on. If they end early the last one goes on (without any, the default
/// run does), and a run that ends inside a character takes the whole character. A tab or another control
/// character is a blank as wide as a space. Widths are exact: they depend on no scale factor.
class TextSystem {
public:
    /// How long a long text that no layout holds any more keeps its lines: a layout of an edit of it may
    /// come a frame after the one it replaces has gone, even under load.
    static constexpr Duration unshown_text_grace = std::chrono::milliseconds(500);

    explicit TextSystem(Duration unshown_grace = unshown_text_grace);
    ~TextSystem();

    /// Shapes `text` as one line, through the cache. While a layout is held, shaping the same text in the
    /// same fonts gives that very object. A piece of a longer paragraph gives the paragraph's direction as
    /// `base`; without it, the first strong character decides.
    ShapedLine shape_line(std::string_view text, float font_size, std::span<const TextRun> runs,
                          std::optional<bidi::Direction> base = std::nullopt);
    ShapedLine shape_line(std::string_view text, float font_size, const TextRun& run) {
        return shape_line(text, font_size, {&run, 1});
    }

    /// `shape_line` for those who only measure.
    std::shared_ptr<const GlyphLayout> layout_line(std::string_view text, float font_size,
                                                   std::span<const TextRun> runs,
                                                   std::optional<bidi::Direction> base = std::nullopt);

    /// Shapes past the cache: for measuring a great many strings that will not be painted.
    GlyphLayout layout_uncached(std::string_view text, float font_size, const Font& font);

    /// One line for each piece of `text` between line feeds, so never none. A line that was cut short to keep
    /// to `limits` has the text that is shown, with its ellipsis.
    std::vector<WrappedLine> shape_text(std::string_view text, float font_size, std::span<const TextRun> runs,
                                        const TextLimits& limits = {});

    /// The least width at which `text` wraps without breaking a word.
    float min_content_width(std::string_view text, float font_size, std::span<const TextRun> runs);

    /// How many lines the cache has lacked so far.
    std::size_t lines_shaped() const;
    /// How many long texts keep their lines for the next layout of an edit of them. One that no layout has
    /// held for the grace, as a code block gone from the screen, gives them back at the next call: the
    /// glyphs of a long list's source held megabytes after it was shown as code for a moment.
    std::size_t kept_texts() const;
    /// How many looks, and how many decorations of their lines, the kept texts hold.
    std::size_t kept_looks() const;
    std::size_t kept_decorations() const;

    LineWrapper line_wrapper(const Font& font, float font_size) { return {font, font_size}; }

    FontMetrics metrics(const Font& font, float font_size);
    /// The width of `character` by itself, in a fallback font if need be.
    float advance(const Font& font, float font_size, char32_t character);

    /// The installed families, sorted.
    std::vector<std::string> all_font_names();

    /// The installed family that shows text of `family`: itself, or what stands in for it.
    FontFamily resolve_family(FontFamily family);

    /// Names the desktop's interface font. Lines that were shaped before keep the old one.
    void set_system_ui_family(std::string family);

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The one text system of the process.
TextSystem& text_system();

}  // namespace quorbin
