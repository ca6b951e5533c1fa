/*
 * Splits a text into runs of grapheme clusters for the accessibility tree and expresses a
 * selection as a run and a cluster index. Runs are built first, then optionally measured, and the
 * selection is placed last because it refers to finished runs by id. `push` finally hands both to
 * an element, which emits the runs as it is prepainted.
 */
#include "tamsi/base/accessible_text.h"

#include "platform/element/div.h"
#include "platform/window/context.h"
#include "support/rope.h"
#include "support/segmentation.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::tamsi::base {

namespace {

/// Lengths and indexes within a run are single bytes.
constexpr size_t max_run_length = 255;
constexpr size_t excerpt_reach = 2048;

bool ends_line(const AccessibilityNode& run) {
    return run.value->ends_with('\n') || run.value->ends_with('\r');
}

// The id derives from the owner and the run's index, so it does not depend on the text. Runs are
// linked both ways unless the earlier one ended its line.
void start_run(std::vector<AccessibilityNode>& runs, ElementId owner) {
    AccessibilityNode run{
        .id = owner.child({"text-run", runs.size()}).digest(), .role = Role::TextRun, .value = ""};
    if (!runs.empty() && !ends_line(runs.back())) {
        runs.back().text_run.next_on_line = run.id;
        run.text_run.previous_on_line = runs.back().id;
    }
    runs.push_back(std::move(run));
}

/// Leaves the run alone unless all its characters are drawn.
void measure_run(AccessibilityNode& run, size_t start, const A11yTextRuns::Measure& measure) {
    std::vector<Bounds> boxes;
    for (const size_t length : run.text_run.character_lengths) {
        const auto box = measure(Range::sized(start, length));
        if (!box)
            return;
        boxes.push_back(*box);
        start += length;
    }
    // The first box is assigned rather than united, so the run's initial bounds do not count.
    // Positions below are relative to the finished union, hence the second loop.
    for (const Bounds& box : boxes)
        run.bounds = &box == boxes.data() ? box : run.bounds.united(box);
    for (const Bounds& box : boxes) {
        run.text_run.character_positions.push_back(box.origin.x - run.bounds.origin.x);
        run.text_run.character_widths.push_back(box.size.width);
    }
}

AccessibilityTextPosition position(const std::vector<AccessibilityNode>& runs, size_t offset) {
    auto run = runs.begin();
    // An offset at the end of a run stays there, unless the run ends its line: in "ab\n" followed
    // by "c", offset 3 becomes index 0 of the second run. The last run takes whatever remains.
    for (; run + 1 != runs.end() && offset >= run->value->size() + !ends_line(*run); ++run)
        offset -= run->value->size();

    const auto& lengths = run->text_run.character_lengths;
    // An offset inside a cluster rounds up to its end: with lengths 1 and 3, offset 2 gives index
    // 2.
    size_t index = 0;
    for (size_t start = 0; index < lengths.size() && start < offset; ++index)
        start += lengths[index];
    return {run->id, index};
}

}  // namespace

std::optional<A11yTextRuns> A11yTextRuns::capture(ElementId owner, std::string_view text,
                                                  std::optional<TextSelectionEnds> selection,
                                                  const Measure& measure) {
    A11yTextRuns captured;
    auto& runs = captured.runs;
    start_run(runs, owner);
    bool after_space = false;
    for (const Range bytes : graphemes(text)) {
        const auto character = slice(text, bytes);
        if (character.size() > max_run_length)
            return std::nullopt;
        // Checked before adding, so that indexes stay at most 254 and the count at most 255, and
        // both fit a byte.
        if (runs.back().text_run.character_lengths.size() == max_run_length)
            start_run(runs, owner);

        auto& run = runs.back();
        const bool is_space = trim(character).empty();
        // `after_space` carries over between runs: "a b\nc" records 2 in the first run and 0 in
        // the second.
        if (std::exchange(after_space, is_space) && !is_space)
            run.text_run.word_starts.push_back(uint8_t(run.text_run.character_lengths.size()));
        run.text_run.character_lengths.push_back(uint8_t(character.size()));
        *run.value += character;
        // A text that ends in a line break thus gets an empty last run, where a caret after the
        // break can stand.
        if (ends_line(run))
            start_run(runs, owner);
    }

    if (measure) {
        for (size_t start = 0; auto& run : runs)
            measure_run(run, std::exchange(start, start + run.value->size()), measure);
    }
    if (selection)
        captured.selection = {position(runs, selection->anchor), position(runs, selection->head)};
    return captured;
}

std::optional<A11yTextRuns> A11yTextRuns::capture_excerpt(ElementId owner, const Rope& text,
                                                          TextSelectionEnds selection) {
    const Range excerpt{text.clip_offset(saturating_sub(selection.head, excerpt_reach), Bias::Right),
                        text.clip_offset(selection.head + excerpt_reach, Bias::Left)};
    // A selection end outside the excerpt moves to its nearest edge: for an excerpt from 2952 to
    // 7048, an anchor at 100 becomes 0 and a head at 5000 becomes 2048.
    const auto within = [&](size_t offset) { return excerpt.clamp(offset) - excerpt.start; };
    return capture(owner, text.slice(excerpt),
                   TextSelectionEnds{within(selection.anchor), within(selection.head)});
}

// Uses up the runs: they move into the callback, which empties its list when it first runs, so a
// repeated prepaint adds none.
void A11yTextRuns::push(Div& box) && {
    box.interactivity().accessibility().text_selection = selection;
    box.child(div().absolute().on_prepaint([nodes = std::move(runs)](Context& context) mutable {
        for (auto& node : std::exchange(nodes, {}))
            context.with_accessibility_node(std::move(node), [] {});
    }));
}

}  // namespace quorbin::tamsi::base
