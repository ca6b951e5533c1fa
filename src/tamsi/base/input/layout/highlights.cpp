/*
 * Gathers the styles from syntax, links, semantic tokens, misspellings, decorations and
 * diagnostics, and flattens them into one ascending list. Sources append to a single vector from
 * the bottom layer up, and `combine_highlights` resolves overlaps by that order, so the order of
 * the appends decides what shows on top. The same merge yields the bold and slanted spans that
 * `sync_font_spans` hands to the line wrapper, where only the stale part of the text is worked out
 * again.
 */
#include "tamsi/base/input/layout/highlights.h"

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/definitions.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/state.h"

#include <ranges>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

constexpr float unnecessary_fade = 0.5F;

bool is_flat(std::span<const Highlight> styles) {
    // Ranges that only touch are flat: {0, 3} and {3, 5} pass, {0, 4} and {3, 5} do not.
    const auto overlaps_next = [](const Highlight& a, const Highlight& b) {
        return a.range.start > a.range.end || a.range.end > b.range.start;
    };
    return std::ranges::adjacent_find(styles, overlaps_next) == styles.end();
}

std::vector<Highlight> diagnostic_highlights(const InputDisplay& display, Range range) {
    std::vector<Highlight> styles;
    for (const DiagnosticEntry* entry : display.diagnostics.range(range))
        styles.push_back(
            {entry->range, diagnostic_highlight_style(entry->diagnostic.severity, entry->diagnostic.tags,
                                                      display.resolved_editor_style.diagnostics)});
    // Merged among themselves first, so that the fade of text under several entries can be set
    // back to a single one before the result goes over the other layers.
    styles = combine_highlights(std::move(styles), {});
    // Text is no more unnecessary for being reported twice.
    for (Highlight& highlight : styles) {
        if (highlight.style.fade_out)
            highlight.style.fade_out = unnecessary_fade;
    }
    return styles;
}

bool same_font(const FontSpan& a, const FontSpan& b) {
    return a.weight == b.weight && a.style == b.style;
}

/// Joins the spans that meet and set the same font.
std::vector<FontSpan> joined(std::span<const FontSpan> spans) {
    std::vector<FontSpan> result;
    result.reserve(spans.size());
    for (const FontSpan& span : spans) {
        // An empty span left between two of the same font would keep them from being joined.
        if (span.range.empty())
            continue;
        // {0, 3} and {3, 5}, both bold, become {0, 5}; a gap or a different font starts a new
        // span.
        if (!result.empty() && result.back().range.end == span.range.start && same_font(result.back(), span))
            result.back().range.end = span.range.end;
        else
            result.push_back(span);
    }
    return result;
}

/// The fonts that the text decorations set in `window`, cut to it.
std::vector<FontSpan> font_spans_in(const DecorationCollections<TextDecoration>& decorations, Range window) {
    std::vector<Highlight> styles;
    const auto layers = decorations.intersecting_layers({&window, 1}, DecorationFilter::ChangingFont);
    // Later entries win in `combine_highlights`, so going in reverse puts the first layer on top,
    // as `highlight_lines` does. Were the two to differ, text would be wrapped in another font
    // than it is shown in.
    for (const auto& layer : layers | std::views::reverse) {
        for (const TextDecoration& decoration : layer)
            styles.push_back({decoration.range.clamped_to(window), decoration.style});
    }
    std::vector<FontSpan> spans;
    for (const auto& [range, style] : combine_highlights(std::move(styles), {}))
        spans.push_back({range, style.font_weight, style.font_style});
    return spans;
}

}  // namespace

// Sweeps over the sorted starts and ends and emits a piece between each two neighbouring offsets
// that something covers. A over {0, 10} and B over {4, 6} give {0, 4} in A, {4, 6} in A with B on
// top, and {6, 10} in A.
std::vector<Highlight> combine_highlights(std::vector<Highlight> below, std::span<const Highlight> above) {
    below.insert(below.end(), above.begin(), above.end());
    // A list that already ascends without overlaps is returned as it is, without the sweep.
    if (is_flat(below))
        return below;

    std::vector<std::pair<size_t, size_t>> edges;  // An offset, and the entry that starts or ends there.
    for (size_t index = 0; index < below.size(); ++index) {
        // Empty ranges are left out: the sweep tells a start from an end by comparing offsets,
        // which needs the two to differ.
        if (const Range range = below[index].range; !range.empty())
            edges.insert(edges.end(), {{range.start, index}, {range.end, index}});
    }
    std::ranges::sort(edges);

    std::vector<Highlight> combined;
    combined.reserve(edges.size());
    std::vector<size_t> active;
    size_t previous = 0;
    for (const auto [offset, index] : edges) {
        // Several edges at one offset emit nothing between them; they only change what is active
        // from there on.
        if (previous < offset && !active.empty()) {
            HighlightStyle style = below[active.front()].style;
            for (const size_t later : std::span(active).subspan(1))
                style = style.highlight(below[later].style);
            combined.push_back({{previous, offset}, style});
        }
        // `active` stays sorted by index, so styles are laid over each other in list order,
        // whichever started first. An entry's start sorts before its end, so the index to erase is
        // there.
        const auto place = std::ranges::lower_bound(active, index);
        if (offset == below[index].range.start)
            active.insert(place, index);
        else
            active.erase(place);
        previous = offset;
    }
    return combined;
}

HighlightStyle diagnostic_highlight_style(DiagnosticSeverity severity, std::span<const DiagnosticTag> tags,
                                          const DiagnosticColors& colors) {
    HighlightStyle style;
    for (const DiagnosticTag tag : tags) {
        if (tag == DiagnosticTag::Unnecessary)
            style.fade_out = unnecessary_fade;
        else
            style.strikethrough.emplace();
    }
    // Indexed by the value of the severity, so the order here must match that of the enumerators.
    const std::array by_severity{colors.hint, colors.error, colors.warning, colors.info};
    // A hint that carries tags shows by its fade or strikethrough alone, without a wavy line.
    if (severity != DiagnosticSeverity::Hint || tags.empty())
        style.underline = {.color = by_severity[std::to_underlying(severity)], .wavy = true};
    return style;
}

std::vector<Highlight> highlight_lines(const InputBaseState& state, Range range, SyntaxColors syntax) {
    // Outside a code editor a masked text shows no styles: an underline would tell where its words are.
    if (state.settings.masked && !state.is_code_editor())
        return {};
    const InputDisplay& display = state.display();
    const InputEditorStyle& colors = display.resolved_editor_style;
    std::vector<Highlight> styles;
    const auto add = [&](std::span<const Highlight> layer) {
        styles.insert(styles.end(), layer.begin(), layer.end());
    };

    if (const EditorExtras* extras = state.kind().extras(); extras && colors.highlight_styles) {
        const HighlightStyleResolver& resolver = *colors.highlight_styles;
        // The highlighter's styles are assigned, not appended, so this has to come before the
        // other layers.
        if (InputHighlighter* highlighter = state.layout_mode.highlighter();
            highlighter && syntax == SyntaxColors::Include)
            styles = highlighter->styles(range, resolver);
        if (const auto link = hover_definition_style(state, resolver))
            styles.push_back(*link);
        add(semantic_token_styles(extras->lsp.semantic_tokens, state.text(), range, resolver));
    }
    if (!state.is_code_editor()) {
        const auto misspelled = diagnostic_highlight_style(DiagnosticSeverity::Error, {}, colors.diagnostics);
        // Words are not cut to `range`, which is one way in which the result may reach beyond it.
        for (const Range word : misspellings_shown(state)) {
            if (word.overlaps(range))
                styles.push_back({word, misspelled});
        }
    }
    if (!state.settings.masked) {
        auto layers = display.decorations.text.intersecting_layers({&range, 1});
        for (auto& layer : layers | std::views::reverse)
            std::ranges::move(layer, std::back_inserter(styles));
    }
    // Diagnostics are passed as the upper list, so they lie over everything gathered so far.
    return combine_highlights(std::move(styles), diagnostic_highlights(display, range));
}

void sync_font_spans(InputBaseState& state) {
    InputDisplay& display = state.display();
    const Range whole{0, state.text().size()};
    std::optional<Range> stale = display.decorations.take_edited();
    const FontSpanKey key{display.decorations.text.revision(), state.settings.masked};
    // The new key is stored in any case. If the decorations' revision or the masking changed, the
    // edited range is too narrow, and the whole text is worked out again.
    if (std::exchange(display.font_span_key, key) != key)
        stale = whole;
    if (!stale)
        return;

    // Outside the stale window the spans moved with their decorations, so they are still right, though a
    // span may end where the next one with the same font starts.
    const Range window = stale->clamped_to(whole);
    const SpanList<FontSpan>& spans = display.display_map.wrapper().font_spans();
    // These are indexes of spans, not offsets in the text. If spans 3 and 4 of 10 overlap the
    // window, `reaching` is {3, 5} and `around` is {2, 6}, so `first_reaching` is 1 into `old` and
    // `first_past` 3.
    const Range reaching = spans.overlapping_indexes(window);
    // With the neighbours, to join those that come to meet.
    const Range around{saturating_sub(reaching.start, 1), std::min(reaching.end + 1, spans.size())};
    const std::vector<FontSpan> old = spans.slice(around);
    const auto first_reaching = old.begin() + ptrdiff_t(reaching.start - around.start);
    const auto first_past = old.begin() + ptrdiff_t(reaching.end - around.start);

    std::vector<FontSpan> middle(old.begin(), first_reaching);
    // The part of a span before the window keeps its old font. One span can leave both a head and
    // a tail: {0, 20} around the window {5, 8} leaves {0, 5} and {8, 20}.
    if (first_reaching != first_past && first_reaching->range.start < window.start)
        middle.push_back(
            {{first_reaching->range.start, window.start}, first_reaching->weight, first_reaching->style});
    // Masked text sets no fonts, so nothing fills the window.
    if (!key.masked)
        std::ranges::copy(font_spans_in(display.decorations.text, window), std::back_inserter(middle));
    if (first_reaching != first_past && std::prev(first_past)->range.end > window.end) {
        const FontSpan& last = *std::prev(first_past);
        middle.push_back({{window.end, last.range.end}, last.weight, last.style});
    }
    middle.insert(middle.end(), first_past, old.end());
    middle = joined(middle);
    // If the window got the font it had, joining restores the old spans, and the display map is
    // left alone.
    if (middle != old)
        display.display_map.replace_font_spans(around, std::move(middle));
}

}  // namespace quorbin::tamsi::base::input
