#pragma once

#include "support/function_ref.h"
#include "syntax/span.h"
#include "tamsi/base/input/language/highlighter.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {

using base::input::HighlightStyleResolver;

/// A capture as a query finds it, with `reach`: the hull of the nodes that its match captured. A match whose
/// nodes lie wholly where neither the text nor the tree changed is found again as it was, since there every
/// character keeps its text and its ancestors. That holds for patterns that constrain only the nodes they
/// capture and their ancestors, as the highlight queries of the languages here do.
struct FoundCapture {
    Range range;
    std::string_view name;
    Range reach;
};

/// The captures within one range of a text, ready to be painted in any theme.
class CaptureList {
public:
    /// Cuts `captures` to `range`, at whole characters of `text`. Their names must outlive the list.
    CaptureList(const Rope& text, Range range, std::span<const FoundCapture> captures);

    Range range() const { return range_; }
    size_t size() const { return endpoints_.size() / 2; }

    /// Moves the range and the captures along with an edit of the text, as those of a tree that was edited
    /// but not parsed again would move. Text inserted at a capture's edges stays outside it, and a capture
    /// that the edit removes is gone; the range keeps a start or end where the edit starts.
    void follow(const syntax::Edit& edit) { follow(std::span(&edit, 1)); }
    /// The same for edits made one after another, each in the text the ones before it left, in one pass
    /// where they follow one another through the text, as a Replace All's do.
    void follow(std::span<const syntax::Edit> edits);

    /// Brings the captures up to a new tree of `text`, asking `query` again where `changed` reaches: the
    /// ranges, ascending and disjoint, where the edits since the last tree wrote and where the syntax
    /// changed. Those beyond the range are asked for at its edge that faces them, which a match there that
    /// reaches into it crosses: what is asked lies within a character of the range. A capture whose match a
    /// change reaches is found again, and so is every capture that overlaps what is asked for again; the rest
    /// stay. `query` must find each match that has a node holding all it captures meet the range it is
    /// given, as a query cursor finds those whose outermost node, or the parent of their outermost nodes,
    /// meets it.
    void refresh(const Rope& text, std::span<const Range> changed,
                 FunctionRef<std::vector<FoundCapture>(Range)> query);

    /// Whether `styles` gives what it gives of `other` in any theme: the same range, and the same captures
    /// opening and closing in the same order.
    bool paints_as(const CaptureList& other) const;

    /// Pieces that tile the range. Where captures overlap, each property comes from the last one to open that
    /// sets it. Neighbours of equal style stay apart where a capture ends.
    std::vector<Highlight> styles(const HighlightStyleResolver& resolver) const;

private:
    struct Capture {
        Range range;
        Range reach;
        /// Into `names_`.
        std::uint32_t name;
    };

    struct Endpoint {
        size_t offset;
        bool opens;
        /// Into `captures_`, in the order the query found them: of two that open at one offset, the later
        /// sets the style.
        std::uint32_t capture;
        std::uint32_t name;

        auto operator<=>(const Endpoint&) const = default;
    };

    /// Appends those of `found` that lie in the range to `captures_`, and their endpoints, unsorted, to
    /// `endpoints`.
    void add(const Rope& text, std::span<const FoundCapture> found, std::vector<Endpoint>& endpoints);

    Range range_;
    std::vector<std::string_view> names_;
    /// By index. One that an edit removed stays, empty and without endpoints, until the next refresh.
    std::vector<Capture> captures_;
    std::vector<Endpoint> endpoints_;
};

}  // namespace quorbin::tamsi::highlighter
