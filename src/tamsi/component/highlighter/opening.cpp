/*
 * Parses a copy of the text's start, cut at a line break, in a highlighter of its own; styles()
 * then answers from that one parse and fills in plain pieces past colored_end_.
 */
#include "tamsi/component/highlighter/opening.h"

namespace quorbin::tamsi::highlighter {

// The size is read through the member because the parameter is already moved from by then, so
// highlighter_ must stay declared before colored_end_.
OpeningHighlight::OpeningHighlight(std::unique_ptr<SyntaxHighlighter> highlighter)
    : highlighter_(std::move(highlighter)),
      colored_end_(saturating_sub(highlighter_->text().size(), margin)) {}

std::unique_ptr<OpeningHighlight> OpeningHighlight::parse(std::string_view language, const Rope& text,
                                                          std::stop_token stop,
                                                          const syntax::Shorthand::Apart& apart) {
    if (!is_long_enough(text.size()))
        return nullptr;
    // After a line break, so that no token is cut.
    const size_t end = text.line_end_offset(text.offset_to_row(size)) + 1;
    // A line break at byte 131,071 still passes; one at 131,072 does not.
    if (end > 2 * size)
        return nullptr;
    auto highlighter = std::make_unique<SyntaxHighlighter>(language);
    if (apart)
        highlighter->read_as(apart);
    highlighter->edit_tree({}, Rope(text.slice({0, end})));
    if (!highlighter->parse({.stop = std::move(stop)}))
        return nullptr;
    return std::unique_ptr<OpeningHighlight>(new OpeningHighlight(std::move(highlighter)));
}

std::vector<Highlight> OpeningHighlight::styles(Range range, const HighlightStyleResolver& resolver) {
    if (range.start >= colored_end_)
        return {Highlight{range, {}}};
    std::vector<Highlight> styles =
        highlighter_->styles({range.start, std::min(range.end, colored_end_)}, resolver);
    // For an opening of 70,000 bytes colored_end_ is 65,904, so a request for 65,000 to 66,000
    // ends with a plain piece from 65,904.
    if (range.end > colored_end_)
        styles.push_back(Highlight{{colored_end_, range.end}, {}});
    return styles;
}

}  // namespace quorbin::tamsi::highlighter
