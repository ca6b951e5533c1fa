/*
 * Finds a query in a text whatever the letter case, and shows labels with the matches coloured.
 * The search runs on lowercased copies, and each hit is mapped back to byte ranges of the
 * original, which is what highlights need. `Label::colored_ranges` turns those ranges into pieces
 * that cover the shown text without overlapping.
 */
#include "tamsi/component/controls/label.h"

#include "platform/ui.h"
#include "platform/window/accessibility.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

// `origins` is as long as `text`, so any byte position of a hit can be looked up in it.
struct Lowercased {
    std::string text;
    /// For each byte, the character of the original that it came from.
    std::vector<Range> origins;
};

// Goes character by character because lowercasing can change the number of bytes. The Kelvin sign
// takes three bytes and becomes a "k" of one, whose origin is then {0, 3} if it comes first.
Lowercased lowercase_with_offsets(std::string_view text) {
    Lowercased lowered;
    for (std::size_t start = 0, end = 0; start < text.size(); start = end) {
        end = utf8::next_boundary(text, start);
        lowered.text += unicode::to_lower(text.substr(start, end - start));
        // Fills in only the bytes just added; the earlier origins stay.
        lowered.origins.resize(lowered.text.size(), {start, end});
    }
    return lowered;
}

}  // namespace

std::vector<Range> find_matches(std::string_view text, std::string_view query, MatchKind kind) {
    const std::string needle = lowercase_with_offsets(query).text;
    // An empty needle would be found at every position.
    if (needle.empty())
        return {};
    const auto [haystack, origins] = lowercase_with_offsets(text);
    std::vector<Range> matches;
    // Moves on by one byte so that overlapping hits are seen. For "aa" in "aaa", All gives {0, 2}
    // and {1, 3}, while Disjoint drops the second because it starts before 2.
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        const Range match{origins[at].start, origins[at + needle.size() - 1].end};
        if (kind == MatchKind::Prefix && at > 0)
            break;
        if (kind == MatchKind::All || matches.empty() || match.start >= matches.back().end)
            matches.push_back(match);
    }
    return matches;
}

StyledText highlight_matches(SharedString text, std::string_view query) {
    std::vector<Highlight> highlights;
    for (Range match : find_matches(text, query, MatchKind::Disjoint))
        highlights.push_back({match, {.color = theme().colors.list_highlight_foreground}});
    return StyledText(std::move(text)).with_highlights(std::move(highlights));
}

std::vector<Highlight> Label::colored_ranges(std::string_view shown) const {
    std::vector<Highlight> ranges;
    // Everything before `done` already has its piece. Ends at or before it add nothing, so
    // overlapping matches such as {0, 2} and {1, 3} become the pieces 0 to 2 and 2 to 3.
    std::size_t done = 0;
    auto color_up_to = [&](std::size_t end, std::optional<Hsla> color) {
        if (end > done)
            ranges.push_back({{std::exchange(done, end), end}, {.color = color}});
    };
    // Splits at the end of `text_`: the label's own part keeps its colour, and what lies beyond,
    // the space and the secondary text, is muted.
    auto plain_up_to = [&](std::size_t end) {
        color_up_to(std::min(end, text_.size()), std::nullopt);
        color_up_to(end, theme().colors.muted_foreground);
    };
    for (Range match : find_matches(shown, highlights_.query, highlights_.kind)) {
        plain_up_to(match.start);
        color_up_to(match.end, theme().colors.base_blue);
    }
    plain_up_to(shown.size());
    return ranges;
}

Element Label::render(Context&) {
    const SharedString shown = secondary_ ? SharedString(text_.str() + " " + secondary_->str()) : text_;
    Div box = div().id(id_).line_height(1.25_rem).text_color(theme().colors.foreground);
    if (is_right_to_left())
        box.text_start();
    box.refine_style(style());
    // Returns before the role and the label for screen readers are set, since they would give the
    // text away. The secondary text and its space count as bullets too: "ab" with "c" shows four.
    if (masked_)
        return std::move(box).child(repeat("•", utf8::char_count(shown)));
    if (!shown.empty())
        box.role(Role::Label).aria_label(shown);
    return std::move(box).child(StyledText(shown).with_highlights(colored_ranges(shown)));
}

}  // namespace quorbin::tamsi
