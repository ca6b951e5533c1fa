#include "fuzz/require.h"
#include "latex/projection/project/project.h"
#include "latex/projection/projection.h"
#include "support/utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>

// Random documents and edits, told as a range or as the whole text: following the edits must give the chunks
// that reading the text afresh gives, every leaf's segments must tile it, and every caret stop must come back
// from the screen to where it was. Some documents are their text written again and again, on lines of its
// own, so that a paragraph is long enough to be read in pieces, each edit reading again only those about it.
namespace {

using namespace quorbin::latex::projection;
using quorbin::fuzz::require;
using quorbin::utf8::floor_boundary;

constexpr std::size_t largest_text = 2048;
constexpr int most_edits = 12;

void check_views(const Projection& projection) {
    for (std::size_t i = 0; i < projection.chunks().size(); ++i) {
        const ChunkView& view = *projection.view(i);
        require(!view.leaves.empty());
        Local previous;
        for (const Leaf& leaf : view.leaves) {
            require(previous <= leaf.source.start);
            previous = leaf.source.end;
            Local source = leaf.source.start;
            Shown shown;
            for (const Segment& segment : leaf.segments) {
                require(segment.source.start == source && segment.shown.start == shown);
                require(!segment.hidden() || segment.shown.empty());
                require(!segment.is_text() || segment.shown.size().value() == segment.source.size().value());
                source = segment.source.end;
                shown = segment.shown.end;
            }
            require(source == leaf.source.end && shown == Shown{leaf.text.size()});
        }
        require(previous.value() <= projection.chunks()[i].span.size());
    }
}

/// The views kept across syncs must be those that building afresh for the same selection gives.
void check_current(const Projection& projection, std::size_t from, std::size_t to) {
    const std::string& text = projection.source();
    Projection fresh;
    fresh.sync(1, [&] { return text; }, At{from}, At{to}, false);
    for (std::size_t i = 0; i < fresh.chunks().size(); ++i) {
        const auto& kept = projection.view(i)->leaves;
        const auto& built = fresh.view(i)->leaves;
        require(kept.size() == built.size());
        for (std::size_t leaf = 0; leaf < kept.size(); ++leaf)
            require(kept[leaf].text == built[leaf].text && kept[leaf].source == built[leaf].source);
    }
}

void check(const Projection& projection) {
    const std::string& text = projection.source();
    const Chunked fresh = Chunked::of(text);
    require(projection.chunks().size() == fresh.spans.size());
    for (std::size_t i = 0; i < fresh.spans.size(); ++i)
        require(projection.chunks()[i].span == fresh.spans[i]);
    check_views(projection);
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (!projection.owner(At{at}))
            continue;
        const auto shown = projection.to_leaf(At{at}, true);
        require(shown.has_value());
        const auto back = projection.to_source(shown->leaf, shown->offset, true);
        require(back.has_value() && projection.to_leaf(*back, true) == shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The editor's text is always UTF-8. It is read as FuzzedDataProvider reads a string, which takes a
    // backslash written twice for one and ends at a single one: the seeds and the dictionary write them
    // twice.
    std::string text = quorbin::utf8::decode_lossy(input.ConsumeRandomLengthString(largest_text));
    std::size_t longest_text = largest_text;
    // One in four: a long text is slower to follow and to check.
    if (input.ConsumeIntegralInRange(0, 3) == 0 && !text.empty()) {
        const std::string line = text.ends_with('\n') ? text : text + '\n';
        while (text.size() < project::pieces_from + largest_text)
            text += line;
        longest_text = 2 * project::pieces_from;
    }
    Projection projection;
    std::uint64_t version = 0;
    // What the next sync is told of the edit; the whole text when none.
    std::optional<SourceEdit> told;
    const auto sync = [&] {
        const std::size_t from =
            floor_boundary(text, input.ConsumeIntegralInRange<std::size_t>(0, text.size()));
        const std::size_t to =
            floor_boundary(text, input.ConsumeIntegralInRange<std::size_t>(0, text.size()));
        const bool hold = input.ConsumeBool();
        projection.sync(
            ++version, [&] { return told ? *told : SourceEdit(text); }, At{std::min(from, to)},
            At{std::max(from, to)}, hold);
        require(projection.source() == text);
        // Held views stay as they were on purpose.
        if (!hold)
            check_current(projection, std::min(from, to), std::max(from, to));
    };
    sync();
    for (int edit = 0; edit < most_edits && input.remaining_bytes() > 0; ++edit) {
        const std::size_t at =
            floor_boundary(text, input.ConsumeIntegralInRange<std::size_t>(0, text.size()));
        const std::size_t end = std::min(
            text.size(),
            std::max(at, floor_boundary(text, at + input.ConsumeIntegralInRange<std::size_t>(0, 16))));
        // An editor may tell a range wider than what changed.
        const std::size_t start =
            floor_boundary(text, at - std::min(at, input.ConsumeIntegralInRange<std::size_t>(0, 8)));
        const std::size_t stop = floor_boundary(
            text, std::min(text.size(), end + input.ConsumeIntegralInRange<std::size_t>(0, 8)));
        const std::string inserted = quorbin::utf8::decode_lossy(input.ConsumeRandomLengthString(24));
        text.replace(at, end - at, inserted);
        const std::size_t told_end = stop - end + at + inserted.size();
        told = input.ConsumeBool()
                   ? std::optional(SourceEdit(At{start}, At{stop}, text.substr(start, told_end - start)))
                   : std::nullopt;
        if (text.size() > longest_text) {
            text.resize(floor_boundary(text, longest_text));
            told.reset();
        }
        sync();
        check(projection);
    }
    return 0;
}
