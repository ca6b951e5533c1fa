#include "platform/text/text_system.h"

#include "platform/paint/aging_cache.h"
#include "platform/paint/quick_hash.h"
#include "platform/text/shaper.h"
#include "platform/text/wrapping.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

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

/// Texts from this size on keep their lines for the next layout: an edit to a long code block then lays out
/// again only the lines that it touched.
constexpr std::size_t kept_text_minimum = 4096;
/// In bytes of what the texts and their lines hold, which is some thirty times their text. Counted in bytes
/// of text alone, the source of a long list, shown as code for the frame or two that a "$" typed in it stood
/// unclosed, kept some twenty megabytes of lines at the widths it was laid out at, until other long texts
/// took its place.
constexpr std::size_t kept_text_budget = 8 << 20;
constexpr std::size_t kept_text_count = 6;

bool same_look(const TextRun& a, const TextRun& b) {
    return a.font == b.font && a.color == b.color && a.background_color == b.background_color &&
           a.underline == b.underline && a.strikethrough == b.strikethrough;
}

bool same_limits(const TextLimits& a, const TextLimits& b) {
    return a.width == b.width && a.white_space == b.white_space && a.overflow == b.overflow &&
           a.line_clamp == b.line_clamp && a.base == b.base;
}

/// A run as it falls on a text of some size: the last one goes on to the end, those past the end are gone.
struct PlacedRun {
    std::size_t start = 0;
    std::size_t end = 0;
    const TextRun* run = nullptr;
};

/// The runs that give each byte of a text its look, with, as if empty, first an empty first run, which an
/// empty first line takes, and last the one that an empty line at the end takes.
std::vector<PlacedRun> placed_runs(std::span<const TextRun> runs, std::size_t size) {
    static constexpr TextRun default_run;
    if (runs.empty())
        runs = std::span(&default_run, 1);
    std::vector<PlacedRun> placed;
    if (runs.front().len == 0)
        placed.push_back({0, 0, &runs.front()});
    std::size_t start = 0;
    for (const TextRun& run : runs) {
        const std::size_t end = &run == &runs.back() ? size : std::min(saturating_add(start, run.len), size);
        if (end > start)
            placed.push_back({start, end, &run});
        start = end;
        if (start == size)
            break;
    }
    std::size_t skipped = size;
    while (runs.size() > 1 && skipped >= runs.front().len) {
        skipped -= runs.front().len;
        runs = runs.subspan(1);
    }
    placed.push_back({size, size, &runs.front()});
    return placed;
}

/// How many bytes from the start the two texts' runs give the same look, up to the shorter's end.
std::size_t same_looks_from_start(std::span<const PlacedRun> a, std::span<const PlacedRun> b) {
    std::size_t agreed = 0;
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end() && same_look(*i->run, *j->run);) {
        agreed = std::min(i->end, j->end);
        if (i->end == agreed)
            ++i;
        if (j->end == agreed)
            ++j;
    }
    return agreed;
}

/// How many bytes before the end the two texts' runs give the same look, up to the shorter's start.
std::size_t same_looks_from_end(std::span<const PlacedRun> a, std::size_t a_size,
                                std::span<const PlacedRun> b, std::size_t b_size) {
    std::size_t agreed = 0;
    for (auto i = a.rbegin(), j = b.rbegin();
         i != a.rend() && j != b.rend() && same_look(*i->run, *j->run);) {
        agreed = std::min(a_size - i->start, b_size - j->start);
        if (a_size - i->start == agreed)
            ++i;
        if (b_size - j->start == agreed)
            ++j;
    }
    return agreed;
}

/// Where a look of a kept text falls on it.
struct KeptRun {
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint32_t look = 0;  ///< In `KeptText::looks`.
};

/// The lines of a long text as last laid out, with what they were laid out from.
struct KeptText {
    std::string text;
    /// The runs' looks, each one once: a long code block has tens of thousands of runs in a dozen looks.
    std::vector<TextRun> looks;
    /// As `placed_runs` places the runs, a stretch of one look in one piece.
    std::vector<KeptRun> placed;
    float font_size = 0;
    TextLimits limits;
    /// A line shown as its text stands has no decorations here: they follow from the text and the runs of
    /// the layout that takes it, which look the same wherever the line is taken.
    std::vector<WrappedLine> lines;
    std::vector<std::size_t> starts;  ///< Where each line begins in `text`.
    /// What it holds, in bytes.
    std::size_t memory = 0;
    /// Lives while a layout holds the lines last handed out: their first line's layout is lent through it.
    std::weak_ptr<const void> shown;
    /// Since when no layout has held them, as far as anyone has looked.
    std::optional<Instant> unshown_since;

    /// Keeps the looks of `runs` over `text`.
    void keep_looks(std::span<const TextRun> runs) {
        looks.clear();
        placed.clear();
        // Each look by the hash of its font and colour, which most looks differ in.
        std::unordered_multimap<std::uint64_t, std::uint32_t> by_hash;
        for (const PlacedRun& run : placed_runs(runs, text.size())) {
            const std::uint64_t hash = quick_hash(run.run->font.hash(), run.run->color.h, run.run->color.s,
                                                  run.run->color.l, run.run->color.a);
            std::optional<std::uint32_t> found;
            for (auto [each, end] = by_hash.equal_range(hash); each != end && !found; ++each) {
                if (same_look(looks[each->second], *run.run))
                    found = each->second;
            }
            if (!found) {
                found = static_cast<std::uint32_t>(looks.size());
                looks.push_back(*run.run);
                by_hash.emplace(hash, *found);
            }
            const std::uint32_t index = *found;
            // The empty first and last runs stay apart: an empty first or last line takes them.
            if (!placed.empty() && run.start < run.end && placed.back().start < placed.back().end &&
                placed.back().look == index && placed.back().end == run.start)
                placed.back().end = run.end;
            else
                placed.push_back({run.start, run.end, index});
        }
    }

    std::vector<PlacedRun> placed_looks() const {
        std::vector<PlacedRun> runs;
        runs.reserve(placed.size());
        for (const KeptRun& run : placed)
            runs.push_back({run.start, run.end, &looks[run.look]});
        return runs;
    }

    /// Drops the decorations of the lines from `first` to `last` that show their text as it stands.
    void drop_decorations(std::size_t first, std::size_t last) {
        for (std::size_t line = first; line < last; ++line) {
            const std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
            if (lines[line].text() == std::string_view(text).substr(starts[line], end - starts[line]))
                lines[line].decorations = std::vector<DecorationRun>();
        }
    }
};

/// Gives the lines of `text` that a kept text had no decorations for those that `runs` give them.
void decorate(std::span<WrappedLine> lines, std::string_view text, std::span<const TextRun> runs) {
    std::size_t index = 0;
    for_each_line(text, Runs(runs), [&](std::string_view line, Runs line_runs) {
        WrappedLine& each = lines[index++];
        if (each.decorations.empty())
            each.decorations = decorations_of(line, line_runs);
        return index < lines.size();
    });
}

std::size_t memory_of(const GlyphLayout& layout) {
    return cache_entry_overhead + layout.len() + layout.glyphs.size() * sizeof(ShapedGlyph);
}

std::size_t memory_of(const KeptText& kept) {
    std::size_t memory = kept.text.size() + kept.starts.size() * sizeof(std::size_t);
    for (const WrappedLine& line : kept.lines)
        memory +=
            memory_of(*line.layout->unwrapped) + line.layout->wrap_boundaries.size() * sizeof(WrapBoundary);
    return memory;
}

}  // namespace

struct TextSystem::State {
    explicit State(Duration unshown_grace) : unshown_grace(unshown_grace) {}

    Duration unshown_grace;
    FontLibrary fonts;
    Shaper shaper{fonts};
    std::size_t lines_shaped = 0;
    AgingCache<CachedLine> lines{line_cache_budget};
    AgingCache<CachedWrap> wraps{line_cache_budget};
    std::vector<FontSpan> spans;  // Only here so that a cache hit allocates nothing.
    std::vector<KeptText> kept;   ///< The latest last.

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

    WrappedLine wrap(std::string_view text, float font_size, Runs runs, std::optional<float> wrap_width,
                     std::optional<bidi::Direction> base = std::nullopt) {
        const std::shared_ptr<const GlyphLayout> line = layout(text, font_size, runs, base);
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
            return wrap(text, font_size, runs, limits.width, limits.base);
        WrappedLine whole = wrap(text, font_size, runs, std::nullopt, limits.base);
        const GlyphLayout& line = *whole.layout->unwrapped;
        if (limits.overflow == TextOverflow::Clip || !limits.width ||
            line.width <= *limits.width + fit_tolerance)
            return whole;
        if (limits.overflow == TextOverflow::Ellipsis)
            return wrap(with_ellipsis(line, {0, text.size()}, runs, *limits.width), font_size, runs,
                        std::nullopt, limits.base);
        const std::size_t start =
            start_of_fitting_suffix(line, *limits.width - layout(ellipsis, font_size, runs)->width);
        return wrap(std::string(ellipsis).append(text.substr(start)), font_size,
                    runs.after(static_cast<std::ptrdiff_t>(start) - std::ssize(ellipsis)), std::nullopt,
                    limits.base);
    }

    /// The lines of `text`, those that a kept text shares with it, in the same place relative to the line's
    /// start and in the same looks, taken from it as they are, and the others laid out afresh. Without a
    /// clamp a line's layout depends on nothing but its own text and runs.
    std::vector<WrappedLine> shape_kept(std::string_view text, float font_size, std::span<const TextRun> runs,
                                        const TextLimits& limits) {
        const std::vector<PlacedRun> placed = placed_runs(runs, text.size());
        KeptText* base = nullptr;
        std::size_t front = 0;
        std::size_t back = 0;
        for (KeptText& each : kept) {
            if (each.font_size != font_size || !same_limits(each.limits, limits))
                continue;
            const auto [each_front, each_back] = shared_ends(each, text, placed);
            if (!base || each_front + each_back > front + back)
                std::tie(base, front, back) = std::tuple(&each, each_front, each_back);
        }
        if (base && base->text.size() == text.size() && front == text.size()) {
            std::rotate(base, base + 1, kept.data() + kept.size());
            std::vector<WrappedLine> lines = kept.back().lines;
            decorate(lines, text, runs);
            lend(lines, kept.back());
            return lines;
        }

        if (base && front == 0 && back == 0)
            base = nullptr;
        std::vector<WrappedLine> lines;
        std::size_t middle_start = 0;
        std::size_t middle_end = text.size();
        std::size_t front_lines = 0;
        std::size_t back_lines = 0;
        if (base) {
            const std::vector<std::size_t>& starts = base->starts;
            // Lines whose line feed lies in the shared front, and those after a line feed in the shared back.
            front_lines = static_cast<std::size_t>(std::upper_bound(starts.begin() + 1, starts.end(), front) -
                                                   starts.begin() - 1);
            const auto back_from =
                std::lower_bound(starts.begin(), starts.end(), base->text.size() - back + 1);
            back_lines = static_cast<std::size_t>(starts.end() - back_from);
            lines.reserve(front_lines + back_lines + 1);
            lines.assign(base->lines.begin(), base->lines.begin() + static_cast<std::ptrdiff_t>(front_lines));
            middle_start = starts[front_lines];
            if (back_from != starts.end())
                middle_end = *back_from + text.size() - base->text.size() - 1;
        }
        const std::string_view middle = slice(text, {middle_start, middle_end});
        // The first line takes the runs from the first on, as a short text's does, an empty run included.
        for_each_line(middle,
                      middle_start == 0 ? Runs(runs)
                                        : Runs(runs).after(static_cast<std::ptrdiff_t>(middle_start)),
                      [&](std::string_view line, Runs line_runs) {
                          lines.push_back(fit(line, font_size, line_runs, limits));
                          return true;
                      });
        if (!base) {
            KeptText& added = kept.emplace_back();
            added.text.assign(text);
            added.keep_looks(runs);
            added.font_size = font_size;
            added.limits = limits;
            added.lines = lines;
            added.starts = line_starts(text);
            added.drop_decorations(0, lines.size());
            added.memory = memory_of(added);
            lend(lines, added);
            bound_kept();
            return lines;
        }

        // The kept text takes the lines laid out afresh in place of those they replace.
        const auto new_lines = lines.begin() + static_cast<std::ptrdiff_t>(front_lines);
        const auto old_lines = base->lines.begin() + static_cast<std::ptrdiff_t>(front_lines);
        base->lines.erase(old_lines, base->lines.end() - static_cast<std::ptrdiff_t>(back_lines));
        base->lines.insert(base->lines.begin() + static_cast<std::ptrdiff_t>(front_lines), new_lines,
                           lines.end());
        lines.insert(lines.end(), base->lines.end() - static_cast<std::ptrdiff_t>(back_lines),
                     base->lines.end());
        decorate(lines, text, runs);
        base->text.assign(text);
        base->keep_looks(runs);
        base->starts = line_starts(text);
        base->drop_decorations(front_lines, base->lines.size() - back_lines);
        base->memory = memory_of(*base);
        lend(lines, *base);
        std::rotate(base, base + 1, kept.data() + kept.size());
        bound_kept();
        return lines;
    }

    /// How many bytes `text` shares with `kept` at its start and at its end, in the same looks, the two never
    /// overlapping.
    static std::pair<std::size_t, std::size_t> shared_ends(const KeptText& kept, std::string_view text,
                                                           std::span<const PlacedRun> placed) {
        const std::string_view old = kept.text;
        const std::size_t shorter = std::min(old.size(), text.size());
        const std::vector<PlacedRun> old_placed = kept.placed_looks();
        std::size_t front = std::min(
            static_cast<std::size_t>(
                std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(shorter), text.begin())
                    .first -
                old.begin()),
            same_looks_from_start(old_placed, placed));
        // The same text in runs that differ only past its end differs in an empty last line.
        if (front == text.size() && front > 0 && !same_look(*old_placed.back().run, *placed.back().run))
            --front;
        const auto back_limit = static_cast<std::ptrdiff_t>(shorter - front);
        const std::size_t back = std::min(
            static_cast<std::size_t>(
                std::mismatch(old.rbegin(), old.rbegin() + back_limit, text.rbegin()).first - old.rbegin()),
            same_looks_from_end(old_placed, old.size(), placed, text.size()));
        return {front, back};
    }

    static std::vector<std::size_t> line_starts(std::string_view text) {
        std::vector<std::size_t> starts{0};
        for (std::size_t feed = text.find('\n'); feed != std::string_view::npos;
             feed = text.find('\n', feed + 1))
            starts.push_back(feed + 1);
        return starts;
    }

    /// Hands `lines`, a copy of those of `kept`, out with their first line's layout lent through an owner
    /// that `kept` watches, so that it knows when no layout holds them any more.
    static void lend(std::vector<WrappedLine>& lines, KeptText& kept) {
        auto lent = std::make_shared<const std::shared_ptr<const WrappedLayout>>(lines.front().layout);
        lines.front().layout = std::shared_ptr<const WrappedLayout>(lent, lent->get());
        kept.shown = lent;
        kept.unshown_since.reset();
    }

    /// Whether a layout holds the lines of `kept`, or those of another kept text of the same text, which
    /// a layout measured at another width keeps for the next edit too.
    bool shown(const KeptText& kept) const {
        if (!kept.shown.expired())
            return true;
        return std::ranges::any_of(this->kept, [&](const KeptText& other) {
            return &other != &kept && !other.shown.expired() && other.text == kept.text;
        });
    }

    /// Forgets the kept texts that no layout has held for the grace, with the lines that only they held.
    void forget_unshown() {
        if (kept.empty())
            return;
        std::optional<Instant> time;
        std::vector<std::size_t> forgotten;
        for (std::size_t index = 0; index < kept.size(); ++index) {
            KeptText& each = kept[index];
            if (!each.shown.expired()) {
                each.unshown_since.reset();
                continue;
            }
            if (!time)
                time = now();
            if (!each.unshown_since)
                each.unshown_since = *time;
            if (*time - *each.unshown_since < unshown_grace)
                continue;
            if (shown(each))
                each.unshown_since = *time;
            else
                forgotten.push_back(index);
        }
        if (forgotten.empty())
            return;
        std::unordered_set<const WrappedLayout*> gone;
        for (auto index = forgotten.rbegin(); index != forgotten.rend(); ++index) {
            for (const WrappedLine& line : kept[*index].lines)
                gone.insert(line.layout.get());
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(*index));
        }
        // Their glyphs would otherwise wait in the caches until a few screens of other text had been shaped.
        std::unordered_set<const GlyphLayout*> glyphs;
        wraps.forget_unheld([&](const CachedWrap& wrap) {
            if (!gone.contains(&wrap.layout))
                return false;
            glyphs.insert(wrap.line.get());
            return true;
        });
        lines.forget_unheld([&](const CachedLine& line) { return glyphs.contains(&line.layout); });
    }

    /// Forgets the oldest kept texts beyond the bounds, but never the latest.
    void bound_kept() {
        std::size_t bytes = 0;
        for (const KeptText& each : kept)
            bytes += each.memory;
        while (kept.size() > 1 && (kept.size() > kept_text_count || bytes > kept_text_budget)) {
            bytes -= kept.front().memory;
            kept.erase(kept.begin());
        }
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

TextSystem::TextSystem(Duration unshown_grace) : state_(std::make_unique<State>(unshown_grace)) {}
TextSystem::~TextSystem() = default;

ShapedLine TextSystem::shape_line(std::string_view text, float font_size, std::span<const TextRun> runs,
                                  std::optional<bidi::Direction> base) {
    return {layout_line(text, font_size, runs, base), decorations_of(text, Runs(runs))};
}

std::shared_ptr<const GlyphLayout> TextSystem::layout_line(std::string_view text, float font_size,
                                                           std::span<const TextRun> runs,
                                                           std::optional<bidi::Direction> base) {
    state_->forget_unshown();
    return state_->layout(text, font_size, Runs(runs), base);
}

GlyphLayout TextSystem::layout_uncached(std::string_view text, float font_size, const Font& font) {
    const FontSpan span{text.size(), font};
    return state_->shaper.shape(text, font_size, {&span, 1});
}

std::size_t TextSystem::lines_shaped() const {
    return state_->lines_shaped;
}

std::size_t TextSystem::kept_texts() const {
    return state_->kept.size();
}

std::size_t TextSystem::kept_looks() const {
    std::size_t looks = 0;
    for (const KeptText& each : state_->kept)
        looks += each.looks.size();
    return looks;
}

std::size_t TextSystem::kept_decorations() const {
    std::size_t decorations = 0;
    for (const KeptText& each : state_->kept) {
        for (const WrappedLine& line : each.lines)
            decorations += line.decorations.capacity();
    }
    return decorations;
}

std::vector<WrappedLine> TextSystem::shape_text(std::string_view text, float font_size,
                                                std::span<const TextRun> runs, const TextLimits& limits) {
    state_->forget_unshown();
    if (!limits.line_clamp && text.size() >= kept_text_minimum)
        return state_->shape_kept(text, font_size, runs, limits);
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
    state_->kept.clear();
}

TextSystem& text_system() {
    static TextSystem system;
    return system;
}

}  // namespace quorbin
