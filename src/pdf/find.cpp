/*
 * Folds page text and query into the same plain letters, then compares them position by position.
 * Each letter remembers the glyph it came from, which turns a match in the folded text back into a
 * range of glyphs on the page. `Matches` keeps the result in page order, which its binary searches
 * rely on, and keeps `current_` a valid index, or 0 when there are no matches.
 */
#include "pdf/find.h"

#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <array>

namespace quorbin::pdf {
namespace {

constexpr char32_t first_ligature = U'\uFB00';
// Indexed by distance from `first_ligature`, so the order must follow the code points: U+FB03 is
// at 3, "ffi".
constexpr std::array<std::string_view, 5> ligatures{"ff", "fi", "fl", "ffi", "ffl"};

struct Letter {
    char32_t value = 0;
    bool optional = false;  ///< A hyphen or space that only the breaking of a line may have put there.
    size_t glyph = 0;
};

using Letters = std::vector<Letter>;

void append_folded(Letters& letters, char32_t c, size_t glyph) {
    const auto append = [&](char32_t value) { letters.push_back({value, false, glyph}); };
    if (ascii::is_graphic(c)) {
        append(ascii::to_lower(c));
    } else if (unicode::is_whitespace(c)) {
        // A run of white space becomes one space, and none is kept at the start.
        if (!letters.empty() && letters.back().value != ' ')
            append(' ');
    } else if (c >= first_ligature && c - first_ligature < ligatures.size()) {
        // All letters of a ligature get the same glyph, so a match on only one of them covers the
        // whole ligature.
        std::ranges::for_each(ligatures[c - first_ligature], append);
    } else {
        std::ranges::for_each(utf8::to_utf32(unicode::to_lower(utf8::encode(c))), append);
    }
}

bool ends_in_hyphenated_word(const Letters& letters) {
    return letters.size() >= 2 && letters.back().value == '-' &&
           unicode::is_alphabetic(letters[letters.size() - 2].value);
}

Letters letters_of(const PageText& page) {
    const auto flow = page.flow();
    Letters letters;
    letters.reserve(flow.size());
    for (size_t i = 0; i < flow.size(); ++i) {
        const auto [c, glyph] = flow[i];
        if (c == '\n' && ends_in_hyphenated_word(letters) && i + 1 < flow.size() &&
            unicode::is_alphabetic(flow[i + 1].value)) {
            // "exam-", a line break and "ple" keep both hyphen and space, marked optional. The
            // queries "example", "exam-ple" and "exam ple" then all match.
            letters.back().optional = true;
            letters.push_back({' ', true, glyph});
        } else {
            append_folded(letters, c, glyph);
        }
    }
    return letters;
}

/// Where an occurrence that starts at `at` ends.
std::optional<size_t> match_at(const Letters& text, size_t at, const Letters& query) {
    // Otherwise "ple" would also match from the optional hyphen before it, and take in that
    // hyphen's glyph.
    if (text[at].optional)
        return std::nullopt;
    for (const Letter& wanted : query) {
        // An optional letter is passed over only when it is not the one wanted, so a hyphen in the
        // query can still match it.
        while (at < text.size() && text[at].optional && text[at].value != wanted.value)
            ++at;
        if (at == text.size() || text[at].value != wanted.value)
            return std::nullopt;
        ++at;
    }
    return at;
}

}  // namespace

std::vector<Match> find_all(std::span<const PageText> pages, std::string_view query, std::stop_token stop) {
    Letters wanted;
    for (const utf8::Char c : utf8::chars(trim(query)))
        append_folded(wanted, c.value, 0);
    std::vector<Match> matches;
    // A stop is noticed between pages, not within one. A blank query folds to no letters and
    // searches nothing.
    for (size_t page = 0; page < pages.size() && !wanted.empty() && !stop.stop_requested(); ++page) {
        const Letters text = letters_of(pages[page]);
        for (size_t at = 0; at < text.size();) {
            const auto end = match_at(text, at, wanted);
            if (end)
                matches.push_back({page, {text[at].glyph, text[*end - 1].glyph + 1}});
            // Going on from the end keeps matches apart: "aa" in "aaaa" is found at 0 and 2, not
            // at 1.
            at = end.value_or(at + 1);
        }
    }
    return matches;
}

std::span<const Match> Matches::on_page(size_t page) const {
    return std::ranges::equal_range(all_, page, {}, &Match::page);
}

void Matches::replace(std::vector<Match> matches) {
    all_ = std::move(matches);
    // With the sixth match current and only three new ones, the third becomes current. An empty
    // result gives 0.
    current_ = std::min(current_, saturating_sub(all_.size(), 1));
}

void Matches::select_from(size_t page) {
    const auto first = std::ranges::lower_bound(all_, page, {}, &Match::page);
    current_ = first == all_.end() ? 0 : first - all_.begin();
}

void Matches::next() {
    if (!empty())
        current_ = (current_ + 1) % all_.size();
}

void Matches::previous() {
    // The size is added first so that the unsigned index cannot drop below zero: from 0 of 3, (0 +
    // 3 - 1) % 3 is 2.
    if (!empty())
        current_ = (current_ + all_.size() - 1) % all_.size();
}

std::optional<PageRect> Matches::current_place(std::span<const PageText> pages) const {
    const Match* match = current();
    if (!match || match->page >= pages.size())
        return std::nullopt;
    const auto rects = pages[match->page].rects(match->glyphs);
    return rects.empty() ? std::nullopt : std::optional(PageRect{match->page, rects.front()});
}

std::string Matches::counter(std::string_view query) const {
    if (is_blank(query))
        return {};
    return empty() ? "No matches" : fmt::format("{} of {}", current_ + 1, all_.size());
}

}  // namespace quorbin::pdf
