/*
 * Turns a chunk's source into a view in one left-to-right scan. The scan hands stretches of source
 * to a placer, which appends what they show to the single leaf and records the segments that map
 * them back. The caret matters only through the formulas it touches: their starts are kept in the
 * view, and a later check compares them, with the raw flag, to tell whether the view still holds.
 */
#include "test_views.h"

#include "latex/projection/construct.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::projection::testing {
namespace {

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Both ends count: for a formula from 3 to 6, a caret at 3 or 6 touches it, one at 2 or 7 does
// not. Only the caret's two positions are tested, so a selection from 2 to 7 touches nothing.
bool touches(const Caret& caret, Local start, Local end) {
    const auto in = [&](const std::optional<Local>& at) { return at && start <= *at && *at <= end; };
    return in(caret.from) || in(caret.to);
}

/// The formulas of the body: their starts and ends.
std::vector<std::pair<Local, Local>> formulas(std::string_view body) {
    std::vector<std::pair<Local, Local>> found;
    for (std::size_t at = 0; at < body.size(); ++at) {
        if (body[at] != '$')
            continue;
        const std::size_t close = body.find('$', at + 1);
        if (close == std::string_view::npos)
            break;
        found.emplace_back(static_cast<Local>(at), static_cast<Local>(close + 1));
        // Resuming past the closing dollar keeps it from opening the next formula: `$a$b$` gives
        // one formula, 0 to 3, and the last dollar stays plain text.
        at = close;
    }
    return found;
}

class Placer {
public:
    Placer(Leaf& leaf, std::string_view text) : leaf_(leaf), text_(text) {}

    void place(Local to, SegmentKind kind, std::optional<std::string_view> shown = std::nullopt) {
        // Each call covers the source from the cursor to `to`, so segments follow one another
        // without gaps. A call that would cover nothing is dropped, which lets callers flush
        // pending text without checking.
        if (to <= cursor_)
            return;
        std::string piece = shown ? std::string(*shown) : std::string(local_slice(text_, {cursor_, to}));
        // Each line break byte becomes one space, so a text segment shows as many bytes as it
        // covers.
        if (!shown)
            std::ranges::replace_if(piece, [](char c) { return c == '\n' || c == '\r'; }, ' ');
        if (std::holds_alternative<HiddenSegment>(kind))
            piece.clear();
        const Shown shown_start{leaf_.text.size()};
        leaf_.text += piece;
        const Shown shown_end{leaf_.text.size()};
        // Neighbouring text grows the last segment, so a formula the caret has opened merges with
        // the prose around it.
        if (!leaf_.segments.empty() && leaf_.segments.back().is_text() &&
            std::holds_alternative<TextSegment>(kind)) {
            leaf_.segments.back().source.end = to;
            leaf_.segments.back().shown.end = shown_end;
        } else {
            leaf_.segments.push_back({kind, {cursor_, to}, {shown_start, shown_end}, {}});
        }
        cursor_ = to;
        leaf_.source.end = to;
    }

    Local cursor() const { return cursor_; }

private:
    Leaf& leaf_;
    std::string_view text_;
    Local cursor_;
};

std::vector<Local> touched(std::string_view body, const Caret& caret) {
    std::vector<Local> starts;
    for (const auto& [start, end] : formulas(body)) {
        if (touches(caret, start, end))
            starts.push_back(start);
    }
    return starts;
}

ChunkView project(const ChunkInput& input, const Caret& caret, bool raw) {
    ChunkView view;
    view.raw = raw;
    const std::string_view body = input.body();
    view.touched = touched(body, caret);
    Leaf& leaf = view.leaves.emplace_back();
    leaf.role = raw ? LeafRole(leaf_role::Source{}) : LeafRole(leaf_role::Paragraph{});
    view.blocks.push_back(Block{block::Paragraph{0}});
    Placer placer(leaf, input.text);
    const auto open_formulas = formulas(body);
    std::size_t formula = 0;
    int hidden_groups = 0;
    const auto content_end = static_cast<Local>(body.size());
    // Raw source skips the scan and becomes one text segment in the flush after it.
    for (Local at; at < content_end && !raw;) {
        if (formula < open_formulas.size() && open_formulas[formula].first == at) {
            const auto [start, end] = open_formulas[formula++];
            placer.place(start, TextSegment{});
            if (touches(caret, start, end)) {
                placer.place(end, TextSegment{});
            } else {
                // Pushed before the atom is placed, as the atom refers to its construct by index.
                view.constructs.push_back({start, end, nullptr, {}, std::nullopt});
                placer.place(end,
                             AtomSegment{Role::Whole, static_cast<std::uint32_t>(view.constructs.size() - 1)},
                             "\uFFFC");
            }
            // Jumping past the formula leaves commands and braces inside it out of the hiding
            // below.
            at = end;
            continue;
        }
        const Local next = at + Local{1};
        if (body[at.value()] == '\\' && next < content_end && is_letter(body[next.value()])) {
            Local end = next;
            while (end < content_end && is_letter(body[end.value()]))
                ++end;
            if (end < content_end && body[end.value()] == '{') {
                const std::string_view name = local_slice(body, {next, end});
                const Construct* chip = name == "bibliography"        ? construct::node("bibtex_include")
                                        : name == "bibliographystyle" ? construct::node("bibstyle_include")
                                                                      : nullptr;
                // For `\bibliography{refs}` at 0, the opening brace is at 13 and the closing one
                // at 18: the construct spans 0 to 19 and its argument 14 to 18.
                const std::size_t close = body.find('}', end.value());
                if (chip && close != std::string_view::npos)
                    view.constructs.push_back({at,
                                               static_cast<Local>(close + 1),
                                               chip,
                                               {},
                                               LocalRange{end + Local{1}, static_cast<Local>(close)}});
                placer.place(at, TextSegment{});
                placer.place(end + Local{1}, HiddenSegment{Hide::Prefix, std::nullopt});
                ++hidden_groups;
                at = end + Local{1};
                continue;
            }
        }
        // With no hidden prefix open, a closing brace stays in the shown text.
        if (body[at.value()] == '}' && hidden_groups > 0) {
            placer.place(at, TextSegment{});
            placer.place(next, HiddenSegment{Hide::Suffix, std::nullopt});
            --hidden_groups;
            ++at;
            continue;
        }
        ++at;
    }
    if (trim(body) == "\\maketitle")
        view.sole = construct::command("maketitle");
    placer.place(content_end, TextSegment{});
    // What the text holds beyond the body is covered too, so the leaf's source reaches the chunk's
    // end; nothing is added when the body is the whole text.
    placer.place(static_cast<Local>(input.text.size()), HiddenSegment{Hide::Suffix, std::nullopt});
    return view;
}

// A caret moving through prose, or within one formula, leaves the list of touched starts equal, so
// the view is kept.
bool is_current(const ChunkView& view, const ChunkInput& input, const Caret& caret, bool raw) {
    return view.raw == raw && view.touched == touched(input.body(), caret);
}

}  // namespace

const ViewBuilder& simple_views() {
    static const ViewBuilder builder{&project, &is_current};
    return builder;
}

}  // namespace quorbin::latex::projection::testing
