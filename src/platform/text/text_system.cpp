#include "platform/text/text_system.h"

#include "platform/paint/aging_cache.h"
#include "platform/paint/quick_hash.h"
#include "platform/text/shaper.h"
#include "platform/text/wrapping.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <limits>

namespace quorbin {

namespace {

constexpr std::string_view ellipsis = "…";
/// In bytes of memory: a few screens full of text.
constexpr std::size_t line_cache_budget = 2 << 20;
/// Kerning against the ellipsis must not push it into a row of its own.
constexpr float ellipsis_slack = 1;

/// The runs of a text, as seen from some byte of it.
class Runs {
public:
    explicit Runs(std::span<const TextRun> runs) : runs_(runs.empty() ? std::span(&default_run, 1) : runs) {}

    /// The same runs seen from `bytes` further on. Going back lengthens the first.
    Runs after(std::ptrdiff_t bytes) const {
        Runs rest = *this;
        rest.skipped_ += bytes;
        while (rest.runs_.size() > 1 && std::cmp_greater_equal(rest.skipped_, rest.runs_.front().len)) {
            rest.skipped_ -= static_cast<std::ptrdiff_t>(rest.runs_.front().len);
            rest.runs_ = rest.runs_.subspan(1);
        }
        return rest;
    }

    /// Calls `visit` with each run that has some of `text` and with the end of its share; for an empty text,
    /// once.
    template <typename Visit>
    void cover(std::string_view text, Visit visit) const {
        std::size_t total = 0;
        std::size_t covered = 0;
        for (const TextRun& run : runs_) {
            total = saturating_add(total, run.len);
            const std::size_t end =
                &run == &runs_.back() ? text.size() : utf8::ceil_boundary(text, offset_by(total, -skipped_));
            if (end > covered || text.empty())
                visit(run, covered = end);
            if (covered == text.size())
                return;
        }
    }

private:
    static constexpr TextRun default_run;

    std::span<const TextRun> runs_;
    std::ptrdiff_t skipped_ = 0;
};

/// Appends `next`, or only moves the end of the last span if that is all they differ in.
template <typename Span>
void append_span(std::vector<Span>& spans, const Span& next) {
    if (!spans.empty()) {
        const std::size_t end = std::exchange(spans.back().end, next.end);
        if (spans.back() == next)
            return;
        spans.back().end = end;
    }
    spans.push_back(next);
}

std::vector<DecorationRun> decorations_of(std::string_view text, Runs runs) {
    std::vector<DecorationRun> decorations;
    runs.cover(text, [&](const TextRun& run, std::size_t end) {
        append_span(decorations, {end, run.color, run.background_color, run.underline, run.strikethrough});
    });
    return decorations;
}

/// Calls `visit` with each line of `text` and its runs, until it returns false.
template <typename Visit>
void for_each_line(std::string_view text, Runs runs, Visit visit) {
    for (std::size_t start = 0; start <= text.size();) {
        const std::string_view line = slice(text, {start, text.find('\n', start)});
        if (!visit(line, runs))
            return;
        start += line.size() + 1;
        runs = runs.after(std::ssize(line) + 1);
    }
}

struct CachedLine {
    GlyphLayout layout;
    std::vector<FontSpan> fonts;
    std::optional<bidi::Direction> base;
    mutable std::optional<float> widest_word;  ///< Flex layout asks for it in every frame.
};

struct CachedWrap {
    std::shared_ptr<const GlyphLayout> line;  ///< Keeps the address in the key from being reused.
    WrappedLayout layout;
};

std::size_t memory_of(const GlyphLayout& layout) {
    return cache_entry_overhead + layout.len() + layout.glyphs.size() * sizeof(ShapedGlyph);
}

}  // namespace

struct TextSystem::State {
    FontLibrary fonts;
    Shaper shaper{fonts};
    std::size_t lines_shaped = 0;
    AgingCache<CachedLine> lines{line_cache_budget};
    AgingCache<CachedWrap> wraps{line_cache_budget};
    std::vector<FontSpan> spans;  // Only here so that a cache hit allocates nothing.

    const std::shared_ptr<const CachedLine>& cached_line(std::string_view text, float font_size, Runs runs,
                                                         std::optional<bidi::Direction> base = std::nullopt) {
        spans.clear();
        runs.cover(text,
                   [this](const TextRun& run, std::size_t end) { append_span(spans, {end, run.font}); });
        QuickHasher key;
        key.add(std::hash<std::string_view>()(text), font_size, base ? 1 + static_cast<int>(*base) : 0);
        for (const FontSpan& span : spans)
            key.add(span.end, span.font.hash());

        const auto* cached = lines.find(key.value());
        if (!cached || (*cached)->layout.text != text || (*cached)->fonts != spans ||
            (*cached)->base != base) {
            const auto line = std::make_shared<CachedLine>(
                CachedLine{shaper.shape(text, font_size, spans, base), spans, base});
            ++lines_shaped;
            cached = &lines.insert(key.value(), line, memory_of(line->layout));
        }
        return *cached;
    }

    std::shared_ptr<const GlyphLayout> layout(std::string_view text, float font_size, Runs runs,
                                              std::optional<bidi::Direction> base = std::nullopt) {
        const auto& line = cached_line(text, font_size, runs, base);
        return {line, &line->layout};
    }

    WrappedLine wrap(std::string_view text, float font_size, Runs runs, std::optional<float> wrap_width) {
        const std::shared_ptr<const GlyphLayout> line = layout(text, font_size, runs);
        if (wrap_width && line->width <= *wrap_width + fit_tolerance)
            wrap_width.reset();
        const std::uint64_t key = quick_hash(line.get(), wrap_width.has_value(), wrap_width.value_or(0));
        const auto* cached = wraps.find(key);
        if (!cached)
            cached = &wraps.insert(
                key, std::make_shared<CachedWrap>(CachedWrap{line, wrap_layout(line, wrap_width)}),
                memory_of(*line));
        return {{*cached, &(*cached)->layout}, decorations_of(text, runs)};
    }

    /// The text of `line` up to where `row` must end to leave room for an ellipsis in `width`, and that
    /// ellipsis.
    std::string with_ellipsis(const GlyphLayout& line, Range row, Runs runs, float width) {
        const float room =
            width -
            layout(ellipsis, line.font_size, runs.after(static_cast<std::ptrdiff_t>(row.start)))->width;
        const std::string_view kept =
            trim_end(slice(line.text, {row.start, end_of_fitting_prefix(line, row, room)}));
        return std::string(slice_to(line.text, row.start + kept.size())).append(ellipsis);
    }

    /// `text` in as many rows as it needs, or cut to the width if it may not wrap.
    WrappedLine fit(std::string_view text, float font_size, Runs runs, const TextLimits& limits) {
        if (limits.white_space == WhiteSpace::Normal)
            return wrap(text, font_size, runs, limits.width);
        WrappedLine whole = wrap(text, font_size, runs, std::nullopt);
        const GlyphLayout& line = *whole.layout->unwrapped;
        if (limits.overflow == TextOverflow::Clip || !limits.width ||
            line.width <= *limits.width + fit_tolerance)
            return whole;
        if (limits.overflow == TextOverflow::Ellipsis)
            return wrap(with_ellipsis(line, {0, text.size()}, runs, *limits.width), font_size, runs,
                        std::nullopt);
        const std::size_t start =
            start_of_fitting_suffix(line, *limits.width - layout(ellipsis, font_size, runs)->width);
        return wrap(std::string(ellipsis).append(text.substr(start)), font_size,
                    runs.after(static_cast<std::ptrdiff_t>(start) - std::ssize(ellipsis)), std::nullopt);
    }

    /// The first `rows` rows of `whole`, as the end of a text that goes on.
    WrappedLine clamp(const WrappedLine& whole, std::size_t rows, Runs runs, const TextLimits& limits) {
        const GlyphLayout& line = *whole.layout->unwrapped;
        const Range last_row = whole.layout->row(rows - 1).bytes;
        const float width = limits.width.value_or(std::numeric_limits<float>::infinity());
        const std::string shown = limits.overflow == TextOverflow::Clip
                                      ? line.text.substr(0, last_row.end)
                                      : with_ellipsis(line, last_row, runs, width - ellipsis_slack);
        return fit(shown, line.font_size, runs, limits);
    }
};

TextSystem::TextSystem() : state_(std::make_unique<State>()) {}
TextSystem::~TextSystem() = default;

ShapedLine TextSystem::shape_line(std::string_view text, float font_size, std::span<const TextRun> runs,
                                  std::optional<bidi::Direction> base) {
    return {layout_line(text, font_size, runs, base), decorations_of(text, Runs(runs))};
}

std::shared_ptr<const GlyphLayout> TextSystem::layout_line(std::string_view text, float font_size,
                                                           std::span<const TextRun> runs,
                                                           std::optional<bidi::Direction> base) {
    return state_->layout(text, font_size, Runs(runs), base);
}

GlyphLayout TextSystem::layout_uncached(std::string_view text, float font_size, const Font& font) {
    const FontSpan span{text.size(), font};
    return state_->shaper.shape(text, font_size, {&span, 1});
}

std::size_t TextSystem::lines_shaped() const {
    return state_->lines_shaped;
}

std::vector<WrappedLine> TextSystem::shape_text(std::string_view text, float font_size,
                                                std::span<const TextRun> runs, const TextLimits& limits) {
    std::vector<WrappedLine> lines;
    std::size_t rows_left =
        limits.line_clamp ? std::max(*limits.line_clamp, 1U) : std::numeric_limits<std::size_t>::max();
    for_each_line(text, Runs(runs), [&](std::string_view line, Runs line_runs) {
        WrappedLine& fitted = lines.emplace_back(state_->fit(line, font_size, line_runs, limits));
        const std::size_t rows = fitted.row_count();
        const bool is_last = range_in(text, line).end == text.size();
        if (rows > rows_left || (rows == rows_left && !is_last && fitted.text() == line))
            fitted = state_->clamp(fitted, rows_left, line_runs, limits);
        rows_left = saturating_sub(rows_left, rows);
        return rows_left > 0;
    });
    return lines;
}

float TextSystem::min_content_width(std::string_view text, float font_size, std::span<const TextRun> runs) {
    float widest = 0;
    for_each_line(text, Runs(runs), [&](std::string_view line, Runs line_runs) {
        const CachedLine& cached = *state_->cached_line(line, font_size, line_runs);
        if (!cached.widest_word)
            cached.widest_word = widest_word(cached.layout);
        widest = std::max(widest, *cached.widest_word);
        return true;
    });
    return widest;
}

FontMetrics TextSystem::metrics(const Font& font, float font_size) {
    return state_->fonts.primary_face(font).metrics(font_size);
}

float TextSystem::advance(const Font& font, float font_size, char32_t character) {
    const char32_t shown = is_shown_blank(character) ? U' ' : character;
    return state_->fonts.face_for(font, shown).advance(shown) * font_size;
}

FontFamily TextSystem::resolve_family(FontFamily family) {
    return state_->fonts.resolve_family(family);
}

std::vector<std::string> TextSystem::all_font_names() {
    return state_->fonts.family_names();
}

void TextSystem::set_system_ui_family(std::string family) {
    state_->fonts.set_system_ui_family(std::move(family));
    state_->lines = AgingCache<CachedLine>(line_cache_budget);
}

TextSystem& text_system() {
    static TextSystem system;
    return system;
}

}  // namespace quorbin
