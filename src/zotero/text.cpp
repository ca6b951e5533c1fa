/*
 * Turns bibliography values into BibTeX text and words into plain ASCII. field_text cuts a value
 * into pieces, swaps unpaired braces for commands and escapes the rest while joining; the pieces
 * are views into its local line, which has to outlive them. link_text and ascii_word go character
 * by character instead.
 */
#include "zotero/text.h"

#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <vector>

namespace quorbin::zotero::records {
namespace {

/// Keys in users' documents depend on this table: spelling another letter would change them.
constexpr std::pair<std::u32string_view, std::string_view> plain_spellings[] = {
    {U"ß", "ss"},    {U"àáâãäåāą", "a"}, {U"æ", "ae"},      {U"çćč", "c"},      {U"èéêëēęě", "e"},
    {U"ìíîïī", "i"}, {U"ł", "l"},        {U"ñńň", "n"},     {U"òóôõöøōő", "o"}, {U"œ", "oe"},
    {U"ř", "r"},     {U"śš", "s"},       {U"ùúûüūůű", "u"}, {U"ýÿ", "y"},       {U"źżž", "z"},
};

// Gives nothing for a letter outside the table, which lists lower-case letters only, so capitals
// have to be lowered first.
std::string_view plain_spelling(char32_t letter) {
    for (const auto& [letters, spelling] : plain_spellings) {
        if (letters.contains(letter))
            return spelling;
    }
    return {};
}

constexpr std::string_view special_characters = "#$%&_\\{}";

/// Cuts `text` into single special characters, backslashes with the byte they escape, and the runs between.
std::vector<std::string_view> pieces_of(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const size_t run = text.find_first_of(special_characters);
        // A backslash takes the next byte along, so "a\&b" becomes "a", "\&" and "b". One at the
        // very end stays alone, as substr stops there.
        pieces.push_back(text.substr(0, run > 0 ? run : text.front() == '\\' ? 2 : 1));
        text.remove_prefix(pieces.back().size());
    }
    return pieces;
}

/// BibTeX counts escaped braces too, so an unpaired one of either kind would swallow the entries after it.
void spell_out_unpaired(std::vector<std::string_view>& pieces, std::string_view open,
                        std::string_view close) {
    // Pointers into `pieces` stay valid because pieces are overwritten here, never added or
    // removed. In "}a{" both braces are spelled out.
    std::vector<std::string_view*> unclosed;
    for (std::string_view& piece : pieces) {
        if (piece == open)
            unclosed.push_back(&piece);
        else if (piece == close && unclosed.empty())
            piece = "\\textbraceright{}";
        else if (piece == close)
            unclosed.pop_back();
    }
    for (std::string_view* piece : unclosed)
        *piece = "\\textbraceleft{}";
}

}  // namespace

std::string field_text(std::string_view value) {
    const std::string line = collapse_whitespace(value);
    std::vector<std::string_view> pieces = pieces_of(line);
    spell_out_unpaired(pieces, "{", "}");
    // Escaped braces pair only with each other, so "{a\}" holds two unpaired ones.
    spell_out_unpaired(pieces, "\\{", "\\}");

    std::string text;
    for (const std::string_view piece : pieces) {
        // An escape that the user typed begins with its backslash and is passed over: "5% \& a_1"
        // gives "5\% \& a\_1".
        if (std::string_view("#$%&_").contains(piece.front()))
            text += '\\';
        // Only a backslash that ends the value is a piece by itself; left so, it would escape
        // whatever follows the field.
        text += piece == "\\" ? "\\textbackslash{}" : piece;
    }
    return text;
}

std::string link_text(std::string_view value) {
    std::string text;
    for (const auto [c, offset, size] : utf8::chars(trim(value))) {
        if (unicode::is_whitespace(c))
            text += "%20";
        else if (c == '\\')
            text += "%5C";
        else if (c == '{')
            text += "%7B";
        else if (c == '}')
            text += "%7D";
        else
            utf8::append(text, c);
    }
    return text;
}

std::string ascii_word(std::string_view word) {
    // Lowering comes first to match the table: "Łódź" becomes "łódź" and then "lodz".
    const std::string lower = unicode::to_lower(word);
    std::string plain;
    for (const auto [c, offset, size] : utf8::chars(lower)) {
        if (ascii::is_alphanumeric(c))
            plain += static_cast<char>(c);
        else
            plain += plain_spelling(c);
    }
    return plain;
}

}  // namespace quorbin::zotero::records
