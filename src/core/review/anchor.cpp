/*
 * Captures a stretch of text with its surroundings, and finds it again in a changed text.
 * `capture_in` records the stretch, the characters and words around it, its offset and the id of
 * the whole text. `place_from` then tries ever weaker evidence: an exact occurrence, the same
 * occurrence carried over from the base text, and last a fuzzy match. The JSON functions store and
 * restore all of this.
 */
#include "core/review/anchor.h"

#include "core/review/remap.h"
#include "core/review/words.h"
#include "support/hash.h"
#include "support/json.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::core::review {

namespace {

constexpr size_t context_words = 8;

// Carriage returns are not counted, so that the context reaches as far whatever the line ends are.

std::string_view context_before(std::string_view text, size_t at) {
    size_t counted = 0;
    auto is_wanted = [&](char32_t c) {
        // The limit is tested before counting, so once enough characters are taken the walk stops,
        // even at a carriage return.
        bool wanted = counted < Anchor::context_chars;
        counted += c != '\r';
        return wanted;
    };
    return slice(text, {utf8::skip_back_while(text, at, is_wanted), at});
}

std::string_view context_after(std::string_view text, size_t at) {
    size_t counted = 0;
    // A carriage return is let through without counting, even right after the last counted
    // character.
    auto is_wanted = [&](char32_t c) { return c == '\r' || ++counted <= Anchor::context_chars; };
    return slice(text, {at, utf8::skip_while(text, at, is_wanted)});
}

/// How many bytes of the anchor's context stand around `range`.
size_t agreement(const Anchor& anchor, std::string_view text, Range range) {
    auto before = slice_to(text, range.start);
    auto after = slice_from(text, range.end);
    // Compares outwards from the range, so the prefix is read backwards. With the prefix "in the "
    // and "on the " in the text, 6 bytes agree. With the suffix ", and" and ", or" in the text, 2
    // more do, which makes 8.
    auto left =
        std::mismatch(before.rbegin(), before.rend(), anchor.prefix.rbegin(), anchor.prefix.rend()).first;
    auto right = std::ranges::mismatch(after, anchor.suffix).in1;
    return static_cast<size_t>((left - before.rbegin()) + (right - after.begin()));
}

std::vector<std::string> owned(const WordList& words) {
    return {words.begin(), words.end()};
}

}  // namespace

Json Words::to_json() const {
    return Json::object({{"before", before}, {"after", after}});
}

Result<Words> Words::from_json(const Json& json) {
    Words words;
    words.before = TRY(json.field<std::vector<std::string>>("before"));
    words.after = TRY(json.field<std::vector<std::string>>("after"));
    return words;
}

std::optional<Anchor> Anchor::capture(std::string_view text, Range range) {
    return capture_in(text, range, [&] { return blob_id(text); });
}

std::optional<Anchor> Anchor::capture_in(std::string_view text, Range range,
                                         FunctionRef<std::string()> base_id) {
    if (!is_stretch_of(text, range))
        return std::nullopt;
    auto comments = Comments::of(text, range);
    return Anchor{
        .exact = std::string(slice(text, range)),
        .prefix = std::string(context_before(text, range.start)),
        .suffix = std::string(context_after(text, range.end)),
        .base = base_id(),
        .words = Words{owned(words_before(text, range.start, context_words, comments)),
                       owned(words_after(text, range.end, context_words, comments))},
        .offset = range.start,
    };
}

Anchor Anchor::as_detached() const {
    Anchor copy = *this;
    copy.detached = true;
    return copy;
}

std::optional<Range> Anchor::exact_in(std::string_view text) const {
    // An empty string is found everywhere and would advance the search below by 0, so the loop
    // would never end.
    if (exact.empty())
        return std::nullopt;
    std::optional<Range> best;
    // For a detached anchor the bar starts at the full length of its context. No occurrence can
    // exceed that, so one is taken only if it equals it.
    size_t best_agreement = detached ? prefix.size() + suffix.size() : 0;
    // The search goes on behind each occurrence, so overlapping ones are not considered: "aa" in
    // "aaaa" is tried at 0 and 2.
    for (size_t at = text.find(exact); at != text.npos; at = text.find(exact, at + exact.size())) {
        auto range = Range::sized(at, exact.size());
        size_t agreeing = agreement(*this, text, range);
        // Of two that are equally near, the later wins: with `offset` 10, an occurrence at 15
        // replaces one at 5.
        bool is_nearest = !best || abs_diff(at, offset) <= abs_diff(best->start, offset);
        if (agreeing > best_agreement || (agreeing == best_agreement && is_nearest)) {
            best = range;
            best_agreement = agreeing;
        }
    }
    return best;
}

std::optional<Placed> Anchor::place_from(std::string_view text, FunctionRef<BaseText()> base_text) const {
    if (auto range = exact_in(text))
        return Placed{*range, Placed::Kind::Exact};
    if (detached)
        return std::nullopt;
    auto original = base_text();
    // The offset and context were taken from the base text, so the right occurrence is looked up
    // there and its range carried over to `text`. If there is no base text, or the range can't be
    // carried over, the fuzzy search follows.
    if (auto old_range = original ? exact_in(*original) : std::nullopt) {
        if (auto range = Remap(*original, text).range(*old_range))
            return Placed{*range, Placed::Kind::Exact};
    }
    if (auto range = fuzzy_in(text))
        return Placed{*range, Placed::Kind::Fuzzy};
    return std::nullopt;
}

std::optional<Range> Anchor::place(std::string_view text) const {
    // The null base text leads from the exact search straight to the fuzzy one. The kind is
    // dropped, so a guess looks the same to the caller as an exact find.
    auto placed = place_from(text, [] { return BaseText(); });
    return placed ? std::optional(placed->range) : std::nullopt;
}

Json Anchor::to_json() const {
    auto json = Json::object({{"exact", exact}, {"prefix", prefix}, {"suffix", suffix}, {"offset", offset}});
    // Left out when false, which is what `from_json` takes a missing key to mean.
    if (detached)
        json.set("detached", true);
    if (base)
        json.set("base", *base);
    if (words)
        json.set("words", *words);
    return json;
}

Result<Anchor> Anchor::from_json(const Json& json) {
    Anchor anchor;
    anchor.exact = TRY(json.field<std::string>("exact"));
    anchor.prefix = TRY(json.field<std::string>("prefix"));
    anchor.suffix = TRY(json.field<std::string>("suffix"));
    anchor.offset = TRY(json.field<uint64_t>("offset"));
    anchor.detached = TRY(json.field_or("detached", false));
    anchor.base = TRY(json.field<std::optional<std::string>>("base"));
    anchor.words = TRY(json.field<std::optional<Words>>("words"));
    return anchor;
}

std::string blob_id(std::string_view text) {
    // Git hashes a header before the contents: for "hello" it is "blob 5" and a NUL byte. The size
    // is in bytes, not characters.
    return sha1_hex(fmt::format("blob {}{}{}", text.size(), '\0', text));
}

uint32_t line_of(std::string_view text, size_t offset) {
    return saturating_cast<uint32_t>(std::ranges::count(slice_to(text, offset), '\n') + 1);
}

}  // namespace quorbin::core::review
