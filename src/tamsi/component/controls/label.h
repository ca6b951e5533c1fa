#pragma once

#include "platform/element/text_element.h"
#include "platform/layout/style.h"

#include <source_location>

namespace quorbin::tamsi {

/// Which occurrences of a query count.
enum class MatchKind {
    /// Only one at the very start.
    Prefix,
    /// All, even where they overlap.
    All,
    /// Each that begins after the one before has ended.
    Disjoint,
};

struct HighlightsMatch {
    MatchKind kind = MatchKind::All;
    SharedString query;
};

/// Where `text` holds `query` in any letter case, as whole characters.
std::vector<Range> find_matches(std::string_view text, std::string_view query, MatchKind kind);

/// `text` with the matches of `query` in the colour that lists use for them.
StyledText highlight_matches(SharedString text, std::string_view query);

/// One line of text.
class Label : public WithStyle {
public:
    explicit Label(SharedString text, std::source_location where = std::source_location::current())
        : id_(ElementId::here(where)), text_(std::move(text)) {}

    QUORBIN_BUILDER(id, (ElementId id), self.id_ = id)
    /// Follows the text, muted.
    QUORBIN_BUILDER(secondary, (SharedString text), self.secondary_ = std::move(text))
    /// Shows a bullet for each character, and tells screen readers nothing.
    QUORBIN_BUILDER(masked, (bool masked = true), self.masked_ = masked)
    QUORBIN_BUILDER(highlights, (HighlightsMatch match), self.highlights_ = std::move(match))

    Element render(Context& context);

private:
    std::vector<Highlight> colored_ranges(std::string_view shown) const;

    ElementId id_;
    SharedString text_;
    std::optional<SharedString> secondary_;
    bool masked_ = false;
    HighlightsMatch highlights_;
};

}  // namespace quorbin::tamsi
