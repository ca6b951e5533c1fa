#include "latex/scanner/languages.h"

#include "support/ascii.h"

#include <algorithm>
#include <array>

namespace quorbin::latex {
namespace {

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

constexpr auto sorted_languages = [] {
    auto sorted = shorthand_languages;
    std::ranges::sort(sorted);
    return sorted;
}();

constexpr std::size_t longest_language =
    std::ranges::max(shorthand_languages, {}, &std::string_view::size).size();

}  // namespace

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
        if (size == 0 || size > lowered.size())
            continue;
        for (std::size_t i = 0; i < size; ++i)
            lowered[i] = ascii::to_lower(text[start + i]);
        if (std::ranges::binary_search(sorted_languages, std::string_view(lowered.data(), size)))
            return true;
    }
    return false;
}

}  // namespace quorbin::latex
