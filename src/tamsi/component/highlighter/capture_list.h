#pragma once

#include "syntax/span.h"
#include "tamsi/base/input/language/highlighter.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {

using base::input::HighlightStyleResolver;

/// The captures within one range of a text, ready to be painted in any theme.
class CaptureList {
public:
    /// Cuts `captures` to `range`, at whole characters of `text`. Their names must outlive the list.
    CaptureList(const Rope& text, Range range, std::span<const NamedRange> captures);

    Range range() const { return range_; }
    size_t size() const { return endpoints_.size() / 2; }

    /// Moves the range and the captures along with an edit of the text, as those of a tree that was edited
    /// but not parsed again would move. Text inserted at a capture's edges stays outside it, and a capture
    /// that the edit removes is gone; the range keeps a start or end where the edit starts.
    void follow(const syntax::Edit& edit);

    /// Pieces that tile the range. Where captures overlap, each property comes from the last one to open that
    /// sets it. Neighbours of equal style stay apart where a capture ends.
    std::vector<Highlight> styles(const HighlightStyleResolver& resolver) const;

private:
    struct Endpoint {
        size_t offset;
        bool opens;
        std::uint32_t capture;
        /// Into `names_`.
        std::uint32_t name;

        auto operator<=>(const Endpoint&) const = default;
    };

    Range range_;
    std::vector<std::string_view> names_;
    std::vector<Endpoint> endpoints_;
};

}  // namespace quorbin::tamsi::highlighter
