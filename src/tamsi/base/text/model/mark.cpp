/*
 * Folds one text's formatting into another's and looks up the words of HTML alignment, keeping no
 * state of its own.
 */
#include "tamsi/base/text/model/mark.h"

#include "support/ascii.h"
#include "support/strings.h"

namespace quorbin::tamsi::base::text {

void TextMark::merge(const TextMark& later) {
    if (later.link)
        link = later.link;
    if (later.highlight)
        highlight = later.highlight;
    bold |= later.bold;
    italic |= later.italic;
    strikethrough |= later.strikethrough;
    underline |= later.underline;
    code |= later.code;
    // The first script set wins: a superscript merged with a later subscript stays a superscript.
    if (!script)
        script = later.script;
}

std::optional<VerticalAlign> from_html_align(std::string_view value) {
    using enum VerticalAlign;
    // Several words share a value: "center" gives Middle and "bottom" gives Baseline. A word not
    // listed, such as "left", gives nothing.
    static constexpr std::pair<std::string_view, VerticalAlign> names[] = {
        {"top", Top},         {"texttop", TextTop},   {"middle", Middle},
        {"center", Middle},   {"absmiddle", Middle},  {"abscenter", Middle},
        {"bottom", Baseline}, {"baseline", Baseline}, {"absbottom", AbsBottom},
    };
    for (const auto& [name, align] : names) {
        if (ascii::equals_ignoring_case(trim(value), name))
            return align;
    }
    return std::nullopt;
}

}  // namespace quorbin::tamsi::base::text
