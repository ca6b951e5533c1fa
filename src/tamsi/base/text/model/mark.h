#pragma once

#include "platform/paint/color.h"
#include "support/range.h"
#include "support/shared_string.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::base::text {

/// The bytes of the whole source text that a node came from.
using Span = Range;

/// Where a stretch of shown text came from.
struct SourceSegment {
    Range rendered;
    Span source;
    /// Whether the two correspond byte for byte.
    bool exact = false;

    bool operator==(const SourceSegment&) const = default;
};

using SourceSegments = std::vector<SourceSegment>;

struct LinkMark {
    /// Empty for a reference link, whose definition has the destination.
    SharedString url;
    /// The identifier of that definition.
    std::optional<SharedString> reference;
    std::optional<SharedString> title;

    bool operator==(const LinkMark&) const = default;
};

enum class Script : std::uint8_t { Superscript, Subscript };

/// The formatting of a stretch of text: `TextMark{.bold = true}`.
struct TextMark {
    std::optional<LinkMark> link;
    /// A colour behind the text.
    std::optional<Hsla> highlight;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    bool code = false;
    std::optional<Script> script;

    /// Adds what `later` sets. Its link and highlight replace ours; its script does not.
    void merge(const TextMark& later);

    bool operator==(const TextMark&) const = default;
};

/// Ranges of one text may overlap.
struct MarkedRange {
    Range range;
    TextMark mark;

    bool operator==(const MarkedRange&) const = default;
};

/// Where an image sits on its line.
enum class VerticalAlign : std::uint8_t { Baseline, Middle, TextTop, Top, AbsBottom };

/// The alignment that the `align` attribute of an HTML image names.
std::optional<VerticalAlign> from_html_align(std::string_view value);

}  // namespace quorbin::tamsi::base::text
