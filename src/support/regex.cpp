/*
 * Wraps RE2: a pattern is rewritten token by token into the engine's spelling and compiled into a
 * constant program that copies of the expression share. `find` asks that program for one match,
 * `for_each_match` repeats it from the end of the last one, and collecting and replacing are built
 * on that walk. For whole words the program checks the boundaries itself and keeps a second engine
 * for matches that have to reach further to end a word.
 */
#include "support/regex.h"

#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <re2/re2.h>

namespace quorbin {
namespace {

using Groups = std::vector<std::string_view>;

// The members of a class without its brackets, so that they can be put into a larger class as well
// as between `[` or `[^` and `]`.
constexpr std::string_view word_class = R"(\pL\pM\pN_)";

bool is_word_part(char32_t c) {
    return unicode::is_word_char(c) || unicode::is_mark(c);
}

// A combining mark counts as part of a word, so there is no boundary between a letter and the
// accent that follows it.
bool is_word_boundary(std::string_view text, size_t offset) {
    return is_word_part(utf8::decode_before(text, offset).value) !=
           is_word_part(utf8::decode(text, offset).value);
}

/// Removes and returns the next escape, quotation, named class or single byte of a pattern.
std::string_view take_token(std::string_view& pattern, bool in_class) {
    // The search starts at 2 to pass over the opening. Without an end, `find` gives the largest
    // size, and a plain sum with 2 would wrap round to 1, so the addition saturates and the token
    // takes the rest of the pattern.
    const auto through = [&](std::string_view end) {
        return saturating_add(pattern.find(end, 2), end.size());
    };
    size_t size = 1;
    if (pattern.starts_with("\\Q"))
        size = through("\\E");
    else if (pattern.starts_with('\\'))
        size = 2;
    else if (in_class && pattern.starts_with("[:") && pattern.contains(":]"))
        size = through(":]");
    const std::string_view token = slice_to(pattern, size);
    pattern.remove_prefix(token.size());
    return token;
}

// An upper-case letter negates a class, which shows as a token that differs from its lower-case
// form. Outside a class `\W` becomes `[^\pL\pM\pN_]`, while inside one `\w` becomes the bare
// members. The digits come first because `\p{Nd}` and its negation are valid in both places.
std::string widen_class(std::string_view token, bool in_class) {
    if (token == "\\d" || token == "\\D")
        return token == "\\d" ? "\\p{Nd}" : "\\P{Nd}";
    const std::string name = ascii::to_lower(token);
    const std::string_view members = name == "\\w" ? word_class : name == "\\s" ? R"(\t-\r\x{85}\pZ)" : "";
    const bool negated = token != name;
    if (members.empty() || (negated && in_class))  // Classes do not nest, so that one has no spelling.
        return std::string(token);
    return in_class ? std::string(members) : fmt::format("[{}{}]", negated ? "^" : "", members);
}

/// The pattern as the engine wants it, which spells a named group `(?P<name>`.
std::string translate(std::string_view pattern, const RegexOptions& options) {
    std::string translated;
    bool in_class = false;
    while (!pattern.empty()) {
        // A look-behind also begins with `(?<` but must not be taken for a named group. It is left
        // as it is, and the engine reports it as an error.
        if (!in_class && !pattern.starts_with("(?<=") && !pattern.starts_with("(?<!") &&
            consume_prefix(pattern, "(?<")) {
            translated += "(?P<";
            continue;
        }
        const std::string_view token = take_token(pattern, in_class);
        translated += options.unicode_classes ? widen_class(token, in_class) : token;
        if (!in_class && token == "[") {
            in_class = true;
            // Right after the opening, `^` negates and a `]` is a plain member, in that order.
            // They are consumed here so that in `[^]a]` the first `]` does not end the class.
            for (const std::string_view lead : {"^", "]"}) {
                if (consume_prefix(pattern, lead))
                    translated += lead;
            }
        } else if (token == "]") {
            in_class = false;
        }
    }
    return translated;
}

RE2::Options engine_options(const RegexOptions& options) {
    RE2::Options converted;
    converted.set_log_errors(false);
    converted.set_case_sensitive(!options.ignore_case);
    converted.set_max_mem(saturating_cast<int64_t>(options.size_limit));
    return converted;
}

std::optional<Groups> search(const RE2& engine, std::string_view text, Range within, RE2::Anchor anchor) {
    const int count = engine.NumberOfCapturingGroups() + 1;
    std::vector<re2::StringPiece> pieces(count);
    if (!engine.Match(text, within.start, within.end, anchor, pieces.data(), count))
        return std::nullopt;
    return Groups(pieces.begin(), pieces.end());
}

}  // namespace

struct Regex::Program {
    Program(std::string_view pattern, const RegexOptions& options)
        : pattern(pattern), engine(translate(pattern, options), engine_options(options)) {
        // Forces the engine to choose an alternative that is followed by a non-word character or
        // the end of the text. The added outer group moves the groups up by one: group 1 is the
        // match without the character after it.
        if (options.whole_word)
            before_non_word.emplace(fmt::format(R"(({})(?:[^{}]|\z))", engine.pattern(), word_class),
                                    engine.options());
    }

    std::optional<Groups> find(std::string_view text, size_t from) const {
        while (auto groups = search(engine, text, {from, text.size()}, RE2::UNANCHORED)) {
            if (!before_non_word)
                return groups;
            const Range found = range_in(text, groups->front());
            if (is_word_boundary(text, found.start)) {
                if (is_word_boundary(text, found.end))
                    return groups;
                if (auto other = find_to_word_end(text, found.start))
                    return other;
            }
            if (found.start == text.size())
                break;
            // No place inside the word can begin a whole word, so the search goes on at its end:
            // for "cat" in "concat cat" the match at 3 is refused and the next search starts at 6.
            // If the match starts at a non-word character, stepping over that one character keeps
            // the loop moving.
            from = std::max(utf8::skip_while(text, found.start, is_word_part),
                            utf8::decode(text, found.start).end());
        }
        return std::nullopt;
    }

    /// The preferred match may stop inside a word where another does not: "cat|cats" in "cats".
    std::optional<Groups> find_to_word_end(std::string_view text, size_t start) const {
        if (!before_non_word->ok())
            return std::nullopt;
        // Anchored, so that the other match begins where the refused one did and does not jump
        // ahead to a later word.
        const auto groups = search(*before_non_word, text, {start, text.size()}, RE2::ANCHOR_START);
        if (!groups || !is_word_boundary(text, range_in(text, (*groups)[1]).end))
            return std::nullopt;
        return Groups(groups->begin() + 1, groups->end());
    }

    // Names are tried before numbers. With two groups, "0" to "2" are valid numbers, and "3" gives
    // nothing.
    std::optional<size_t> group_index(std::string_view name) const {
        const auto& names = engine.NamedCapturingGroups();
        if (const auto named = names.find(std::string(name)); named != names.end())
            return named->second;
        const auto index = parse_integer<size_t>(name);
        return index && std::cmp_less_equal(*index, engine.NumberOfCapturingGroups()) ? index : std::nullopt;
    }

    // As it was given; `engine.pattern()` holds the translated spelling.
    std::string pattern;
    RE2 engine;
    std::optional<RE2> before_non_word;  // Only for whole words.
};

// The null pointer is what tells a group that took no part from one that matched an empty string.
std::optional<std::string_view> RegexMatch::group(size_t index) const {
    if (index >= groups_.size() || !groups_[index].data())
        return std::nullopt;
    return groups_[index];
}

Regex::Regex(std::shared_ptr<const Program> program) : program_(std::move(program)) {}

Regex::Regex(std::string_view pattern, RegexOptions options) {
    auto compiled = compile(pattern, options);
    if (!compiled)
        panic(compiled.error().chain());
    program_ = std::move(compiled->program_);
}

Result<Regex> Regex::compile(std::string_view pattern, RegexOptions options) {
    auto program = std::make_shared<const Program>(pattern, options);
    if (program->engine.error_code() == RE2::ErrorPatternTooLarge)
        return fail(
            Error("The regular expression is too large.", make_error_code(std::errc::value_too_large)));
    if (!program->engine.ok()) {
        // Its error quotes the pattern, which should be the one that was typed.
        const RE2 typed(translate(pattern, {}), program->engine.options());
        // The pattern as typed may compile where its widened form does not, and then the error of
        // the widened form is the one left to report.
        return fail(Error(collapse_whitespace(typed.ok() ? program->engine.error() : typed.error())));
    }
    return Regex(std::move(program));
}

std::string Regex::escape(std::string_view text) {
    return RE2::QuoteMeta(text);
}

const std::string& Regex::pattern() const {
    return program_->pattern;
}

// Classes are refused at their `[`, as a negated one can match a line end, and so need not be read
// to their close.
bool Regex::is_line_local() const {
    for (std::string_view rest = pattern(); !rest.empty();) {
        const std::string_view token = take_token(rest, false);
        if (token.find_first_of("\r\n") != std::string_view::npos)
            return false;
        if (token.size() == 1 && std::string_view("^$.[").contains(token[0]))
            return false;
        // Of the escapes with a letter or digit, four pass. `\s` and `\W` can match a line end,
        // and `\z` is an anchor. Thus `a\.b` is local to a line and `a\sb` is not.
        if (token.size() > 1 && ascii::is_alphanumeric(token[1]) &&
            !std::string_view("wdbt").contains(token[1]))
            return false;
    }
    return true;
}

bool Regex::is_match(std::string_view text) const {
    return program_->before_non_word ? find(text).has_value() : RE2::PartialMatch(text, program_->engine);
}

std::optional<RegexMatch> Regex::find(std::string_view text, size_t from) const {
    RegexMatch match;
    // An empty match in a null view would have a null pointer and look like a group that took no
    // part, so a null view is replaced by an empty one that points somewhere.
    match.subject_ = text.data() ? text : "";
    auto groups = from <= text.size() ? program_->find(match.subject_, from) : std::nullopt;
    if (!groups)
        return std::nullopt;
    match.groups_ = std::move(*groups);
    return match;
}

void Regex::for_each_match(std::string_view text, FunctionRef<bool(const RegexMatch&)> visit) const {
    std::optional<size_t> previous_end;
    size_t from = 0;
    while (const auto match = find(text, from)) {
        const Range range = match->range();
        // An empty match where the previous one ended is passed over without a visit. For `a*` in
        // "baac" the visits are 0 to 0, 1 to 3 and 4 to 4, but not 3 to 3.
        const bool trails_previous = range.empty() && range.start == previous_end;
        if ((!trails_previous && !visit(*match)) || range.end == text.size())
            return;
        previous_end = range.end;
        // After an empty match the search moves on by a character, or it would find the same match
        // forever.
        from = range.empty() ? utf8::next_boundary(text, range.end) : range.end;
    }
}

std::vector<RegexMatch> Regex::find_all(std::string_view text) const {
    std::vector<RegexMatch> matches;
    for_each_match(text, [&](const RegexMatch& match) {
        matches.push_back(match);
        return true;
    });
    return matches;
}

std::string Regex::expand(const RegexMatch& match, std::string_view replacement) const {
    std::string expanded;
    while (const auto halves = split_once(replacement, "$")) {
        expanded += halves->first;
        replacement = halves->second;

        // All the digits belong to the number: with one group, `$12` names no group and stays as
        // it is, while `${1}2` gives group 1 and a "2".
        const size_t digits = utf8::skip_while(replacement, 0, ascii::is_digit);
        StringHalves reference(replacement.substr(0, digits), replacement.substr(digits));
        if (replacement.starts_with('{'))
            reference = split_once(replacement.substr(1), "}").value_or(reference);

        if (const auto index = program_->group_index(reference.first)) {
            expanded += match[*index];
            replacement = reference.second;
        } else {
            // The second dollar sign of `$$` is dropped here, so it does not start a reference of
            // its own.
            expanded += '$';
            consume_prefix(replacement, "$");
        }
    }
    return expanded.append(replacement);
}

std::string Regex::replace_all(std::string_view text, std::string_view replacement) const {
    return replace_all(text, [&](const RegexMatch& match) { return expand(match, replacement); });
}

std::string Regex::replace_all(std::string_view text,
                               FunctionRef<std::string(const RegexMatch&)> replacement) const {
    std::string replaced;
    size_t copied = 0;
    for_each_match(text, [&](const RegexMatch& match) {
        replaced.append(slice(text, {copied, match.range().start})).append(replacement(match));
        copied = match.range().end;
        return true;
    });
    return replaced.append(text.substr(copied));
}

}  // namespace quorbin
