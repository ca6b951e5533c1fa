/*
 * Looks for words that name a language from a fixed table, either anywhere in a text or only in
 * the arguments of commands that set languages. The command search walks the lines of the given
 * span, tries the command at each backslash before a `%`, and hands its arguments to the same word
 * lookup that the plain search uses. Its two flags gather over the commands read, and a language
 * found ends the reading at once.
 */
#include "latex/scanner/languages.h"

#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quorbin::latex {
namespace {

// An entry must be lower case and hold only letters and digits: the lookup lowers the words of a
// text and splits them at other characters, so an entry `swiss-german` would never match.
constexpr std::array<std::string_view, 59> shorthand_languages{
    "german",     "ngerman",     "austrian",     "naustrian",    "swissgerman",     "nswissgerman",
    "germanb",    "ngermanb",    "dutch",        "nederlands",   "afrikaans",       "danish",
    "norsk",      "norwegian",   "nynorsk",      "swedish",      "finnish",         "polish",
    "czech",      "slovak",      "slovene",      "slovenian",    "croatian",        "serbian",
    "serbianc",   "hungarian",   "magyar",       "russian",      "ukrainian",       "bulgarian",
    "belarusian", "macedonian",  "latin",        "esperanto",    "catalan",         "italian",
    "portuguese", "portuges",    "brazil",       "brazilian",    "spanish",         "french",
    "francais",   "galician",    "lowersorbian", "uppersorbian", "lsorbian",        "usorbian",
    "friulan",    "interlingua", "basque",       "estonian",     "latvian",         "lithuanian",
    "icelandic",  "turkish",     "romanian",     "greek",        "polutonikogreek",
};

// The binary search needs sorted names; sorting them at compile time lets the table above keep any
// order.
constexpr auto sorted_languages = [] {
    auto sorted = shorthand_languages;
    std::ranges::sort(sorted);
    return sorted;
}();

// 15, from `polutonikogreek`. It sizes the buffer that words are lowered into, so a longer name
// added to the table widens the buffer too.
constexpr std::size_t longest_language =
    std::ranges::max(shorthand_languages, {}, &std::string_view::size).size();

constexpr std::array<std::string_view, 10> language_commands{
    "usepackage",      "RequirePackage",  "documentclass",    "babelprovide",       "selectlanguage",
    "foreignlanguage", "setmainlanguage", "setotherlanguage", "setdefaultlanguage", "begin",
};

/// Reads the language commands of a text in place, skipping each comment (from the first `%` of a line to
/// its end): a copy without them cost a whole document's bytes at each `"` typed in a book.
class CommandReader {
public:
    explicit CommandReader(std::string_view text) : text_(text) {}

    // `from` must be a line's start, or a `%` earlier on that line would go unseen. A line that
    // starts before `to` is read to its end; one that starts at `to` is not read.
    LanguageCommands read(std::size_t from, std::size_t to) {
        to = std::min(to, text_.size());
        for (std::size_t start = std::min(from, to); start < to;) {
            const std::size_t end = line_end(text_, start);
            const std::string_view line = text_.substr(start, end - start);
            const std::string_view content = line.substr(0, std::min(line.find('%'), line.size()));
            for (std::size_t at = content.find('\\'); at != std::string_view::npos;
                 at = content.find('\\', at + 1)) {
                // `at` counts from the line's start, but the command is read in the whole text, so
                // its arguments may run over later lines and past `to`.
                if (names_one(start + at)) {
                    found_.name_shorthand_language = true;
                    return found_;
                }
            }
            if (end >= to)
                break;
            start = end + 1;
        }
        return found_;
    }

private:
    std::size_t past_comment(std::size_t at) const { return text_[at] == '%' ? line_end(text_, at) : at; }

    // Each line is cut at its `%` before the lookup, so `english, % german` names nothing, while a
    // `french` on the next line still counts.
    static bool names_language(std::string_view argument) {
        for (std::size_t start = 0; start <= argument.size();) {
            const std::size_t end = line_end(argument, start);
            const std::string_view line = argument.substr(start, end - start);
            if (names_shorthand_language(line.substr(0, std::min(line.find('%'), line.size()))))
                return true;
            if (end == argument.size())
                break;
            start = end + 1;
        }
        return false;
    }

    /// Whether the command at `at` is a language command that names a shorthand language.
    bool names_one(std::size_t at) {
        std::size_t end = at + 1;
        while (end < text_.size() && ascii::is_alpha(text_[end]))
            ++end;
        const std::string_view name = text_.substr(at + 1, end - at - 1);
        if (std::ranges::find(language_commands, name) == language_commands.end())
            return false;
        std::vector<std::string_view> arguments;
        std::size_t p = end;
        const auto skip_spaces = [&] {
            while (p < text_.size() && (ascii::is_space(text_[p]) || text_[p] == '%'))
                p = ascii::is_space(text_[p]) ? p + 1 : past_comment(p);
        };
        skip_spaces();
        bool open = p == text_.size();
        while (p < text_.size() && (text_[p] == '[' || text_[p] == '{')) {
            const auto closed_at = argument_end(p);
            if (!closed_at) {
                // The unclosed argument is not kept, so a language already typed in it shows only
                // through this flag.
                open = true;
                break;
            }
            arguments.push_back(text_.substr(p + 1, *closed_at - p - 1));
            p = *closed_at + 1;
            skip_spaces();
            open = p == text_.size();
        }
        if (name == "begin") {
            // The environment's name, once read whole, decides: only `otherlanguage` reads on.
            if (arguments.empty()) {
                found_.read_to_end = found_.read_to_end || open;
                return false;
            }
            std::string_view environment = arguments.front();
            if (environment.ends_with('*'))
                environment.remove_suffix(1);
            // Returns before `read_to_end` is touched: a `\begin{quote}` at the text's end would
            // name no language however the text went on.
            if (environment != "otherlanguage")
                return false;
            // `\begin{otherlanguage*}{german}` gives two arguments; with the environment's name
            // removed, only `german` is searched.
            arguments.erase(arguments.begin());
        }
        found_.read_to_end = found_.read_to_end || open;
        return std::ranges::any_of(arguments, names_language);
    }

    /// Where the argument opening at `p` closes; none when it runs on to the text's end.
    std::optional<std::size_t> argument_end(std::size_t p) const {
        const char open = text_[p];
        // A braced argument starts one deep and a bracketed one at zero. In `[a{]}b]` the first
        // `]` stands at depth 1 and is passed over; the last, at depth 0, closes.
        int braces = open == '{' ? 1 : 0;
        for (std::size_t q = p + 1; q < text_.size(); ++q) {
            q = past_comment(q);
            if (q == text_.size())
                break;
            if (text_[q] == '{') {
                ++braces;
            } else if (text_[q] == '}') {
                // The count must drop before `open` is tested, because braces inside a bracketed
                // argument have to balance too.
                if (--braces == 0 && open == '{')
                    return q;
            } else if (text_[q] == ']' && open == '[' && braces == 0) {
                return q;
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    LanguageCommands found_;
};

}  // namespace

LanguageCommands read_language_commands(std::string_view text, std::size_t from, std::size_t to) {
    return CommandReader(text).read(from, to);
}

bool names_shorthand_language(std::string_view text) {
    // Read over whole documents' chunks: each word is lowered into a small buffer and looked up, not compared
    // with every name.
    std::array<char, longest_language> lowered{};
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !ascii::is_alphanumeric(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && ascii::is_alphanumeric(text[at]))
            ++at;
        const std::size_t size = at - start;
        // Keeps the copy below within the buffer; a longer word cannot be in the table. Size 0
        // comes up when the text ends in other characters, and the loop then ends.
        if (size == 0 || size > lowered.size())
            continue;
        for (std::size_t i = 0; i < size; ++i)
            lowered[i] = ascii::to_lower(text[start + i]);
        // The view covers just this word, as the buffer may still hold the tail of a longer one
        // before it. Whole words are compared, so `germany` does not match `german`.
        if (std::ranges::binary_search(sorted_languages, std::string_view(lowered.data(), size)))
            return true;
    }
    return false;
}

}  // namespace quorbin::latex
