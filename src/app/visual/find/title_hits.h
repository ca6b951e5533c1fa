#pragma once

#include "platform/paint/color.h"
#include "platform/text/text_style.h"
#include "support/range.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::application::visual {

/// The find bar's matches in the rendered title block, which the title renderer marks: its source lies in
/// the preamble, where the body's highlighting does not reach.
struct TitleHits {
    /// The current match among the title's, counted over the title line and then the author lines.
    std::optional<std::size_t> current;
    std::string query;
    Hsla hit_color;
    Hsla current_color;
    bool match_case = false;

    /// The matches in one line of title text.
    std::vector<Range> ranges(std::string_view line) const;
    /// The backgrounds of one line's matches; `counter` counts the matches of the lines before and grows by
    /// this line's.
    std::vector<Highlight> mark(std::string_view line, std::size_t& counter) const;

    friend bool operator==(const TitleHits&, const TitleHits&) = default;
};

}  // namespace quorbin::application::visual
