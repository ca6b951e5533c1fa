#include "support/saturating.h"
#include "syntax/cursor.h"
#include "tamsi/component/highlighter/syntax_parts.h"

#include <algorithm>
#include <iterator>
#include <utility>

// What the parts answer once read: the captures in a range of the text, and the folds about some rows, with
// those across parts put together after each parse.

namespace quorbin::tamsi::highlighter {

void SyntaxParts::captures_in(const Rope& text, Range range, const syntax::Query& highlight,
                              std::vector<FoundCapture>& out) {
    if (whole_)
        return;
    const std::span<const std::string> names = highlight.capture_names();
    auto at =
        std::ranges::upper_bound(parts_, range.start, {}, [](const Part& part) { return part.range.end; });
    if (at != parts_.begin() && std::prev(at)->range.end == range.start)
        --at;
    const std::uint64_t now = ++clock_;
    for (; at != parts_.end() && at->range.start <= range.end; ++at) {
        if (!at->syntax)
            continue;
        at->shown = now;
        if (at->rest) {
            if (at->tree)
                rest_captures_in(*at, text, range, highlight, out);
            continue;
        }
        for (const Run run : at->syntax->runs) {
            const Range found = Range::sized(at->range.start + run.start, run.length);
            if (found.end < range.start || found.start > range.end)
                continue;
            out.push_back({found, names[run.name], found});
        }
    }
}

void SyntaxParts::rest_captures_in(const Part& rest, const Rope& text, Range range,
                                   const syntax::Query& highlight, std::vector<FoundCapture>& out) {
    const size_t base = rest.before.size();
    const auto in_reading = [&](size_t offset) {
        return base + std::clamp(offset, rest.range.start, rest.range.end) - rest.range.start;
    };
    const auto in_text = [&](size_t offset) {
        return std::min(rest.range.end, rest.range.start + saturating_sub(offset, base));
    };
    syntax::QueryCursor cursor;
    cursor.start(highlight, rest.tree->root(), syntax::Source(rest.before, text, rest.range, rest.after),
                 {.range = Range{in_reading(range.start), in_reading(range.end)}});
    // As of the whole text's tree: of consecutive captures of one node, the first wins.
    while (const auto match = cursor.next_match()) {
        Range reach = match->captures.empty() ? Range() : match->captures.front().node.range();
        for (const syntax::Capture& capture : match->captures)
            reach = reach.hull(capture.node.range());
        const Range reach_in_text{in_text(reach.start), in_text(reach.end)};
        for (const auto& [node, index] : match->captures) {
            // What lies in the frame stands for the text before the rest, which the parts before colour.
            if (node.end() <= base)
                continue;
            const Range found{in_text(node.start()), in_text(node.end())};
            if (out.empty() || out.back().range != found)
                out.push_back({found, highlight.capture_names()[index], reach_in_text});
        }
    }
}

namespace {

/// How many of `open`, the headings that run on from earlier parts, outermost first, hold a heading with
/// `command` that follows them, as the grammar reads the headings alone.
size_t headings_holding(syntax::Parser& parser, const TextCutter& cutter, std::span<const std::string> open,
                        const std::string& command, std::string_view line_end) {
    std::string probe;
    std::vector<size_t> starts;
    for (const std::string& heading : open) {
        starts.push_back(probe.size());
        probe += heading + "{x}" + std::string(line_end);
    }
    const size_t at = probe.size();
    probe += command + "{x}" + std::string(line_end);
    const auto tree = parser.parse(probe);
    if (!tree)
        return 0;
    std::optional<syntax::Node> node = tree->root().descendant_for(Range::at(at));
    while (node && !(node->start() == at && cutter.heading_level(node->kind())))
        node = node->parent();
    size_t holding = 0;
    for (auto parent = node ? node->parent() : std::nullopt; parent; parent = parent->parent()) {
        const auto index = std::ranges::find(starts, parent->start());
        if (index != starts.end() && cutter.heading_level(parent->kind()))
            holding = std::max(holding, size_t(index - starts.begin()) + 1);
    }
    return holding;
}

}  // namespace

std::optional<size_t> SyntaxParts::offset_of(const Anchor& anchor) const {
    if (!assembly_)
        return std::nullopt;
    const auto& places = assembly_->places;
    const auto found =
        std::ranges::lower_bound(places, anchor.part, {}, [](const auto& p) { return p.first; });
    if (found == places.end() || found->first != anchor.part)
        return std::nullopt;
    const std::span<const Part> parts = shown_parts();
    if (found->second >= parts.size() || !parts[found->second].syntax)
        return std::nullopt;
    const Part& part = parts[found->second];
    const Syntax& syntax = *part.syntax;
    const auto at = [&]() -> std::optional<std::uint32_t> {
        switch (anchor.kind) {
        case Anchor::Kind::At:
            return anchor.index < syntax.boundaries.size() ? std::optional(syntax.boundaries[anchor.index].at)
                                                           : std::nullopt;
        case Anchor::Kind::ContentBefore:
            return anchor.index < syntax.boundaries.size() ? syntax.boundaries[anchor.index].content_before
                                                           : std::nullopt;
        case Anchor::Kind::ContentEnd: return syntax.content_end;
        case Anchor::Kind::Open:
            return anchor.index < syntax.opens.size() ? std::optional(syntax.opens[anchor.index])
                                                      : std::nullopt;
        case Anchor::Kind::Close:
            return anchor.index < syntax.closes.size() ? std::optional(syntax.closes[anchor.index])
                                                       : std::nullopt;
        }
        return std::nullopt;
    }();
    if (!at)
        return std::nullopt;
    return part.range.start + *at;
}

void SyntaxParts::assemble(const Rope& text, const Reading& reading, const TextCutter& cutter) {
    const std::span<const Part> parts = shown_parts();
    const std::shared_ptr<const Assembly> was = std::exchange(assembly_, {});
    auto now = std::make_shared<Assembly>();
    now->ids.reserve(parts.size());
    for (const Part& part : parts)
        now->ids.push_back(part.id);
    now->places.reserve(parts.size());
    for (std::uint32_t index = 0; index < parts.size(); ++index)
        now->places.emplace_back(parts[index].id, index);
    std::ranges::sort(now->places);
    assembly_ = now;

    // The parts before the first that differs, and those after the last, are the same readings as before.
    size_t lead = 0;
    size_t trail = 0;
    if (was) {
        const auto& ids = was->ids;
        while (lead < ids.size() && lead < parts.size() && ids[lead] == parts[lead].id)
            ++lead;
        while (trail < ids.size() - lead && trail < parts.size() - lead &&
               ids[ids.size() - 1 - trail] == parts[parts.size() - 1 - trail].id)
            ++trail;
        if (lead == ids.size() && lead == parts.size()) {
            now->steps = was->steps;
            now->last = was->last;
            return;
        }
        now->steps.assign(was->steps.begin(), was->steps.begin() + std::ptrdiff_t(lead));
    }

    // The grammar reads the lines of a text with CR LF ends otherwise.
    const std::string_view line_end =
        text.slice({0, std::min(text.size(), size_t{4096})}).contains("\r\n") ? "\r\n" : "\n";
    std::optional<syntax::Parser> parser;
    std::shared_ptr<Holding> holding;
    const auto held = [&](const std::vector<OpenHeading>& open, const std::string& command) {
        std::string key(line_end);
        std::vector<std::string> commands;
        for (const OpenHeading& heading : open) {
            key += heading.command + '\n';
            commands.push_back(heading.command);
        }
        key += command;
        if (const auto found = holding_->find(key); found != holding_->end())
            return found->second;
        if (!parser)
            parser.emplace(reading.grammar);
        if (!holding)
            holding = std::make_shared<Holding>(*holding_);
        const size_t count = headings_holding(*parser, cutter, commands, command, line_end);
        holding->emplace(key, count);
        holding_ = holding;
        return count;
    };

    if (was && lead == was->steps.size()) {
        // Parts added after those there were: what was open at the old end is not kept.
        lead = 0;
        now->steps.clear();
    }
    Carry carry = lead > 0 ? was->steps[lead]->before : Carry{};
    for (size_t index = lead; index < parts.size(); ++index) {
        // Past the parts that changed, the rest stands as it stood once what is open is what it was.
        if (was && index >= parts.size() - trail && index > lead) {
            const size_t old = index - parts.size() + was->ids.size();
            if (was->steps[old]->before == carry) {
                now->steps.insert(now->steps.end(), was->steps.begin() + std::ptrdiff_t(old),
                                  was->steps.end());
                now->last = was->last;
                return;
            }
        }
        const Part& part = parts[index];
        auto step = std::make_shared<Step>();
        step->before = carry;
        if (part.rest) {
            // The headings open where an environment begins that never ends run on with it to the text's end,
            // as a reading of the whole text folds them about a proof not yet ended: the section that holds
            // it folds all that follows, which the proof takes in. The environments open there, as the
            // document, fold nothing.
            for (const OpenHeading& heading : carry.headings)
                step->ends.push_back({heading.start, {part.id, Anchor::Kind::ContentEnd, 0}});
            carry = {};
            now->steps.push_back(std::move(step));
            continue;
        }
        const Syntax& syntax = *part.syntax;
        // Where they stand is asked only of the folds found: one that would end before it begins is none.
        const auto here = [&](Anchor::Kind kind, size_t index) {
            return Anchor{part.id, kind, std::uint32_t(index)};
        };
        auto& headings = carry.headings;
        for (size_t index = 0; index < syntax.boundaries.size(); ++index) {
            const Boundary& boundary = syntax.boundaries[index];
            const std::optional<Anchor> before = boundary.content_before
                                                     ? std::optional(here(Anchor::Kind::ContentBefore, index))
                                                     : carry.content_end;
            const size_t kept = boundary.level && !headings.empty() ? held(headings, boundary.command) : 0;
            while (headings.size() > kept) {
                if (headings.back().runs_on && before)
                    step->ends.push_back({headings.back().start, *before});
                headings.pop_back();
            }
            if (boundary.level)
                headings.push_back({here(Anchor::Kind::At, index), boundary.command, boundary.runs_on});
        }
        std::erase_if(headings, [](const OpenHeading& open) { return !open.runs_on; });
        for (size_t index = 0; index < syntax.closes.size(); ++index) {
            if (carry.environments.empty())
                break;
            step->ends.push_back({carry.environments.back(), here(Anchor::Kind::Close, index)});
            carry.environments.pop_back();
        }
        for (size_t index = 0; index < syntax.opens.size(); ++index)
            carry.environments.push_back(here(Anchor::Kind::Open, index));
        if (syntax.content_end)
            carry.content_end = here(Anchor::Kind::ContentEnd, 0);
        now->steps.push_back(std::move(step));
    }
    for (const OpenHeading& heading : carry.headings) {
        if (carry.content_end)
            now->last.push_back({heading.start, *carry.content_end});
    }
}

std::vector<FoldRange> SyntaxParts::fold_ranges(const Rope& text, size_t first_row, size_t last_row,
                                                const syntax::Query* fold_query) const {
    std::vector<FoldRange> folds;
    if (first_row > last_row)
        return folds;
    const auto holds = [&](FoldRange fold) {
        return fold.start_line <= last_row && fold.end_line + 1 >= first_row;
    };
    // The bytes of the rows, and of the two before them: a fold that ends on the row before them may end
    // after the node it folds, whose end then lies a row above.
    const Range rows{text.line_start_offset(saturating_sub(first_row, size_t{2})),
                     text.line_end_offset(last_row) + 1};
    const std::span<const Part> parts = shown_parts();
    auto at =
        std::ranges::upper_bound(parts, rows.start, {}, [](const Part& part) { return part.range.end; });
    if (at != parts.begin())
        --at;
    for (; at != parts.end() && at->range.start <= rows.end; ++at) {
        if (at->rest && at->tree && at->range.end >= rows.start) {
            std::ranges::copy(extract_fold_ranges_in_rows(at->tree->root(), text, {at->before, at->range},
                                                          first_row, last_row, fold_query),
                              std::back_inserter(folds));
            continue;
        }
        if (!at->syntax || at->syntax->folds.empty() || at->range.end < rows.start)
            continue;
        const size_t first = text.offset_to_row(at->range.start);
        for (const FoldRange fold : at->syntax->folds) {
            const FoldRange moved{first + fold.start_line, first + fold.end_line};
            if (holds(moved))
                folds.push_back(moved);
        }
    }
    if (!assembly_)
        return folds;
    const auto add = [&](const Fold& fold) {
        const auto start = offset_of(fold.start);
        const auto end = offset_of(fold.end);
        if (!start || !end || *start > rows.end || *end < rows.start || *end <= *start)
            return;
        const syntax::Span span{{*start, *end}, text.offset_to_point(*start), text.offset_to_point(*end)};
        if (span.end_point.row <= span.start_point.row)
            return;
        if (const auto found = fold_range_for(span, text); found && holds(*found))
            folds.push_back(*found);
    };
    for (const auto& step : assembly_->steps)
        std::ranges::for_each(step->ends, add);
    std::ranges::for_each(assembly_->last, add);
    return folds;
}

}  // namespace quorbin::tamsi::highlighter
