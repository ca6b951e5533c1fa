/*
 * Turns a construct's argument into the text its chip shows. `shown` chooses by kind: references,
 * bibliographies, reminders and quantities have a rule of their own, and the other kinds give the
 * argument back unchanged. Only the bibliography rule reads the preamble and the style.
 */
#include "latex/projection/construct.h"
#include "latex/projection/quantity.h"
#include "latex/scanner/live_text.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/format.h>

// The short text shown on an inline chip.

namespace quorbin::latex::projection {

namespace {

constexpr std::size_t reminder_limit = 80;

std::string bibliography(std::string_view argument, std::string_view preamble,
                         std::optional<std::string_view> style) {
    auto resources = argument;
    // A blank argument falls back to what the preamble's `addbibresource` names; when there is
    // none, the list of files stays empty.
    if (is_blank(argument)) {
        if (const auto range = latex::argument_range(preamble, "addbibresource")) {
            resources = slice(preamble, *range);
        }
    }
    std::vector<std::string> files;
    // `refs, more.bib` becomes `refs.bib, more.bib`.
    for (const auto piece : split_trimmed(resources, ',')) {
        files.push_back(piece.ends_with(".bib") ? std::string(piece) : std::string(piece) + ".bib");
    }
    auto joined = join(files, ", ");
    if (!style) {
        return joined;
    }
    return joined.empty() ? std::string(*style) : fmt::format("{} · {}", *style, joined);
}

std::string reminder(std::string_view argument) {
    auto words = collapse_whitespace(argument);
    std::size_t characters = 0;
    // Steps by UTF-8 boundaries, so the cut never splits a character. Only an 81st character
    // triggers it: a text of exactly 80 is shown whole, without the ellipsis.
    for (std::size_t at = 0; at < words.size(); at = utf8::next_boundary(words, at)) {
        if (characters == reminder_limit) {
            return fmt::format("{}…", trim_end(std::string_view(words).substr(0, at)));
        }
        ++characters;
    }
    return words;
}

}  // namespace

std::string shown(Chip kind, std::string_view argument, std::string_view preamble,
                  std::optional<std::string_view> style) {
    switch (kind) {
    case Chip::Reference:
        // A range arrives with its inner braces still in it: `a}{b` is shown as `a–b`.
        if (const auto halves = split_once(argument, "}{")) {
            return fmt::format("{}\u2013{}", halves->first, halves->second);
        }
        return std::string(argument);
    case Chip::Bibliography: return bibliography(argument, preamble, style);
    case Chip::Reminder: return reminder(argument);
    case Chip::Quantity: return quantity::shown(argument).value_or(std::string(argument));
    case Chip::Citation:
    case Chip::Label:
    case Chip::Include:
    case Chip::BibliographyStyle: break;
    }
    return std::string(argument);
}

}  // namespace quorbin::latex::projection
