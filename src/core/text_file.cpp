/*
 * Reads source files into UTF-8 text together with the encoding to write them back in, and turns
 * text into bytes again. `read` and `decode` both refuse bytes with a NUL and leave the choice of
 * encoding to `decode_text`, which looks at the bytes themselves, then at the inputenc
 * declaration, then at the caller's fallback. `declarations` finds those declarations for reading
 * and for `convert_to_utf8`, which also rewrites them.
 */
#include "core/text_file.h"

#include "os/files.h"
#include "support/ascii.h"
#include "support/legacy_encoding.h"
#include "support/regex.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>

namespace quorbin::core::text_file {

namespace {

char32_t from_latin9(unsigned char byte) {
    constexpr std::u32string_view in_latin1 = U"¤¦¨´¸¼½¾";
    // The two strings run in parallel: 0xA4 is found first in `in_latin1` and so becomes the euro
    // sign. A byte that is not found has the same code point in both encodings.
    constexpr std::u32string_view in_latin9 = U"€ŠšŽžŒœŸ";
    auto at = in_latin1.find(byte);
    return at == in_latin1.npos ? byte : in_latin9[at];
}

char32_t from_mac_roman(unsigned char byte) {
    constexpr std::u32string_view upper_half =
        U"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›"
        U"ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
    static_assert(upper_half.size() == 0x80);
    // The table starts at 0x80, so 0x8E picks entry 14, which is é.
    return byte < 0x80 ? byte : upper_half[byte - 0x80];
}

struct InputencOption {
    std::string_view name;
    // In the table this is set exactly where `encoding` is empty, and it is null elsewhere, so
    // test it before a call.
    std::optional<Encoding> encoding;
    /// For the options that we cannot read or write by: what each byte really stands for.
    char32_t (*character)(unsigned char byte) = nullptr;

    bool is_legacy() const { return encoding != Encoding::Utf8; }
};

constexpr std::array<InputencOption, 7> inputenc_options{{
    {"utf8", Encoding::Utf8},
    {"utf8x", Encoding::Utf8},
    {"latin1", Encoding::Latin1},
    {"cp1252", Encoding::Windows1252},
    {"ansinew", Encoding::Windows1252},
    {"latin9", std::nullopt, from_latin9},
    {"applemac", std::nullopt, from_mac_roman},
}};

struct Declaration {
    const InputencOption* option;
    Range range;  ///< Of the option's name.
};

std::string_view before_comment(std::string_view line) {
    // A backslash takes the next character with it, so \% does not end the line early.
    for (size_t at = 0; at < line.size(); at += line[at] == '\\' ? 2 : 1) {
        if (line[at] == '%')
            return line.substr(0, at);
    }
    return line;
}

/// Every known option given to inputenc outside a comment, in order.
std::vector<Declaration> declarations(std::string_view text) {
    static const Regex usepackage(R"(\\usepackage\s*\[([^\]]*)\]\s*\{inputenc\})", {.unicode_classes = true});
    constexpr std::string_view package = "{inputenc}";
    std::vector<Declaration> found;
    // The plain search for the package name spares most lines the regex. Each line is examined by
    // itself, so a command is found only if it stands on one line.
    for (auto at = text.find(package); at != text.npos; at = text.find(package, at)) {
        auto start = line_start(text, at);
        // Going on from the line's end means that a line naming the package twice is examined
        // once, with `find_all` returning both commands.
        at = line_end(text, at);
        for (const auto& match : usepackage.find_all(before_comment(text.substr(start, at - start)))) {
            for (auto name : split_trimmed(match[1], ',')) {
                auto option = std::ranges::find(inputenc_options, name, &InputencOption::name);
                if (option != inputenc_options.end())
                    found.push_back({&*option, range_in(text, name)});
            }
        }
    }
    return found;
}

std::optional<LegacyEncoding> as_legacy(std::optional<Encoding> encoding) {
    if (encoding == Encoding::Latin1)
        return LegacyEncoding::Latin1;
    if (encoding == Encoding::Windows1252)
        return LegacyEncoding::Windows1252;
    return std::nullopt;
}

/// Where Latin-1 has control characters, which no text holds, Windows-1252 has quotes and dashes.
Encoding guess_legacy(std::string_view bytes) {
    // The parameter must be unsigned: as a signed char, no byte would reach 0x80. A single 0x93 is
    // enough to choose Windows-1252.
    auto is_control = [](unsigned char byte) { return byte >= 0x80 && byte < 0xA0; };
    return std::ranges::any_of(bytes, is_control) ? Encoding::Windows1252 : Encoding::Latin1;
}

std::string reinterpret(std::string_view text, LegacyEncoding read_as, const InputencOption& declared) {
    std::string result;
    for (auto [c, offset, size] : utf8::chars(text)) {
        // Encoding a character again recovers the byte it was read from, so `read_as` must be what
        // the text was decoded with. A latin9 euro sign, byte 0xA4, was read as ¤ in Latin-1; it
        // goes back to 0xA4 and then becomes €. A character without such a byte is kept.
        auto byte = encode_legacy(text.substr(offset, size), read_as);
        utf8::append(result, byte ? declared.character(byte->front()) : c);
    }
    return result;
}

}  // namespace

std::string_view label(Encoding encoding) {
    constexpr std::array labels{"UTF-8", "UTF-8 with BOM", "Latin-1", "Windows-1252"};
    // The enum's value is the index, so the labels must stay in the order of `Encoding`.
    return labels[std::to_underlying(encoding)];
}

std::string Unrepresentable::message() const {
    return fmt::format("{} can't store “{}”. Remove it or convert the file to UTF-8", label(encoding),
                       utf8::encode(ch));
}

Result<std::string> read_bytes(const Path& path) {
    auto size = TRY(with_context(os::metadata(path), "can't access {}", path)).size;
    if (size > size_limit)
        return fail("{} is too large ({} bytes, limit {})", path, size, size_limit);
    // The limit is passed again because the file may have grown since its size was taken.
    return with_context(os::read_file(path, size_limit), "can't read {}", path);
}

namespace {

/// `decode` of bytes without a NUL, which it takes over: a UTF-8 or ASCII file, such as a book, becomes its
/// own text without a copy.
Decoded decode_text(std::string bytes, std::optional<Encoding> fallback) {
    bool is_ascii = ascii::is_ascii(bytes);
    // Valid UTF-8 beyond ASCII wins over any declaration. A byte order mark is taken off the text
    // but remembered as `Utf8Bom`, so that `encode` can put it back.
    if (!is_ascii && utf8::is_valid(bytes)) {
        const bool marked = bytes.starts_with(utf8::byte_order_mark);
        if (marked)
            bytes.erase(0, utf8::byte_order_mark.size());
        return Decoded{std::move(bytes), marked ? Encoding::Utf8Bom : Encoding::Utf8};
    }
    // ASCII bytes read the same either way, but a declared latin1 is still kept, so that an é
    // typed later is stored as the document declares.
    auto encoding = inputenc(bytes).value_or(fallback.value_or(Encoding::Utf8));
    // Bytes that are not valid UTF-8 get here even if the document declares utf8, and then a
    // legacy encoding is guessed. Past this point anything but ASCII has a legacy encoding, which
    // the dereference below relies on.
    if (!as_legacy(encoding))
        encoding = is_ascii ? Encoding::Utf8 : guess_legacy(bytes);
    return Decoded{is_ascii ? std::move(bytes) : decode_legacy(bytes, *as_legacy(encoding)), encoding};
}

}  // namespace

std::optional<Decoded> decode(std::string_view bytes, std::optional<Encoding> fallback) {
    if (bytes.contains('\0'))
        return std::nullopt;
    return decode_text(std::string(bytes), fallback);
}

Result<Decoded> read(const Path& path, std::optional<Encoding> fallback) {
    auto bytes = TRY(read_bytes(path));
    if (bytes.contains('\0'))
        return fail("{} is not a text file", path);
    return decode_text(std::move(bytes), fallback);
}

Result<std::string> read_text(const Path& path) {
    auto decoded = TRY(read(path));
    return std::move(decoded.text);
}

std::optional<Encoding> inputenc(std::string_view bytes) {
    for (const auto& declaration : declarations(bytes)) {
        // latin9 and applemac have no `Encoding`, so the search goes on past them and may end with
        // none.
        if (declaration.option->encoding)
            return declaration.option->encoding;
    }
    return std::nullopt;
}

std::optional<Encoding> declared_encoding(const Path& path) {
    // A file that cannot be read counts as one that declares nothing.
    return inputenc(os::read_file(path).value_or(""));
}

std::expected<std::string, Unrepresentable> encode(std::string_view text, Encoding encoding) {
    auto legacy = as_legacy(encoding);
    if (!legacy)
        return std::string(encoding == Encoding::Utf8Bom ? utf8::byte_order_mark : "").append(text);
    auto bytes = encode_legacy(text, *legacy);
    // One character that the encoding lacks fails the whole text, and the error names it; no
    // partial bytes are returned.
    if (!bytes)
        return std::unexpected(Unrepresentable{bytes.error(), encoding});
    return std::move(*bytes);
}

std::optional<std::string> rewrite_inputenc_to_utf8(std::string_view text) {
    std::string result;
    size_t copied = 0;
    for (const auto& [option, range] : declarations(text)) {
        if (option->is_legacy()) {
            result.append(text.substr(copied, range.start - copied)).append("utf8");
            copied = range.end;
        }
    }
    // Zero can only mean that nothing was replaced, since an option's name always follows its
    // command and so never ends at offset 0.
    if (copied == 0)
        return std::nullopt;
    return result.append(text.substr(copied));
}

std::string convert_to_utf8(std::string_view text, Encoding encoding) {
    auto result = rewrite_inputenc_to_utf8(text).value_or(std::string(text));
    auto read_as = as_legacy(encoding);
    // This looks at the original text, because in `result` the legacy names already read utf8.
    // Text that was not read by a legacy encoding has its right characters and needs no second
    // mapping.
    auto declared = declarations(text);
    if (read_as && !declared.empty() && declared.front().option->character)
        return reinterpret(result, *read_as, *declared.front().option);
    return result;
}

}  // namespace quorbin::core::text_file
