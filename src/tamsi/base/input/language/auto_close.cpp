#include "tamsi/base/input/language/auto_close.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/rope_ext.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

bool has_plain_caret(const InputBuffer& buffer) {
    return buffer.selections().is_single_caret() && !buffer.marked_range();
}

bool surrounds_caret(const InputBuffer& buffer, std::string_view before, std::string_view after) {
    return text_before_matches(buffer.text(), buffer.cursor(), before) &&
           text_after_matches(buffer.text(), buffer.cursor(), after);
}

/// Asks the language only if the answer matters: it may have to parse the text.
bool is_excluded_at(const AutoClosingPair& pair, const EditorLanguage& language, const Rope& text,
                    size_t offset) {
    return !pair.not_in.empty() && pair.excludes(language.syntax_context_at(text, offset));
}

bool may_step_over(const AutoClosingPair& pair, Range closer, const InputBuffer& buffer,
                   const EditorLanguage& language) {
    if (is_escaped_at(buffer.text(), closer.start))
        return false;
    if (pair.not_in.empty() || buffer.auto_closed_pairs().contains_closer(closer))
        return true;
    const auto context = language.syntax_context_at(buffer.text(), buffer.cursor());
    return !pair.excludes(context) || (pair.is_quote() && context == SyntaxContext::String);
}

/// After a letter, a quote is an accent or an apostrophe. After another quote mark it is that mark's second
/// character, as in the closing quotes `''` and `"'` that TeX reads: a closer there would be left behind.
bool can_open_quote_at(const Rope& text, size_t offset) {
    const auto before = text.char_before(offset);
    return !(before &&
             (unicode::is_word_char(*before) || *before == '"' || *before == '\'' || *before == '`'));
}

}  // namespace

std::optional<size_t> skip_over_target(const InputBuffer& buffer, const EditorLanguage& language,
                                       std::string_view typed) {
    if (!has_plain_caret(buffer) || !utf8::only_char(typed))
        return std::nullopt;
    const size_t caret = buffer.cursor();
    for (const auto& pair : language.config().closing_pairs()) {
        // A closer of several characters is typed over one at a time.
        for (const auto next : utf8::chars(pair.close)) {
            const auto rest = slice_from(pair.close, next.offset);
            if (rest.starts_with(typed) && surrounds_caret(buffer, slice_to(pair.close, next.offset), rest) &&
                may_step_over(pair, Range::sized(caret - next.offset, pair.close.size()), buffer, language))
                return caret + typed.size();
        }
    }
    return std::nullopt;
}

std::optional<AutoClosingPair> auto_close_target(const InputBuffer& buffer, const EditorLanguage& language,
                                                 std::string_view typed) {
    if (!has_plain_caret(buffer) || !utf8::only_char(typed))
        return std::nullopt;
    const auto& text = buffer.text();
    const size_t caret = buffer.cursor();
    const auto next = text.char_at(caret);
    if (next && !unicode::is_whitespace(*next) &&
        !language.config().close_before.contains(utf8::encode(*next)))
        return std::nullopt;

    for (auto& pair : language.config().closing_pairs()) {
        const auto typed_earlier = strip_suffix(pair.open, typed);
        if (!typed_earlier || !text_before_matches(text, caret, *typed_earlier))
            continue;
        const size_t opener = caret - typed_earlier->size();
        // An escaped opener is a character of its own (`\{`) or another construct (`\[`), which a bare
        // closer would not end: it stays alone, as an escaped closer is never stepped over.
        if (!is_escaped_at(text, opener) && (!pair.is_quote() || can_open_quote_at(text, opener)) &&
            !is_excluded_at(pair, language, text, opener))
            return std::move(pair);
    }
    return std::nullopt;
}

std::optional<Range> closing_pair_around_caret(const InputBuffer& buffer, const EditorLanguage& language) {
    if (!has_plain_caret(buffer))
        return std::nullopt;
    const size_t caret = buffer.cursor();
    for (const auto& pair : language.config().closing_pairs()) {
        if (!surrounds_caret(buffer, pair.open, pair.close))
            continue;
        const Range opener{caret - pair.open.size(), caret};
        const auto closer = Range::sized(caret, pair.close.size());
        if (is_escaped_at(buffer.text(), opener.start))
            continue;
        if (buffer.auto_closed_pairs().contains({opener, closer}) ||
            !is_excluded_at(pair, language, buffer.text(), opener.start))
            return opener.hull(closer);
    }
    return std::nullopt;
}

bool caret_is_between_brackets(const InputBuffer& buffer, const EditorLanguage& language) {
    auto encloses_caret = [&](const BracketPair& pair) {
        return !pair.open.empty() && !pair.close.empty() && pair.open != pair.close &&
               surrounds_caret(buffer, pair.open, pair.close);
    };
    return has_plain_caret(buffer) && std::ranges::any_of(language.config().brackets, encloses_caret) &&
           language.syntax_context_at(buffer.text(), buffer.cursor()) == SyntaxContext::Code;
}

}  // namespace quorbin::tamsi::base::input
