// The bytes of a file opened as text, in whatever encoding it was written. The first byte chooses the
// fallback.

#include "core/text_file.h"
#include "fuzz/require.h"
#include "support/utf8.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace quorbin;
using core::text_file::Encoding;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    constexpr std::array<std::optional<Encoding>, 5> fallbacks{
        std::nullopt, Encoding::Utf8, Encoding::Utf8Bom, Encoding::Latin1, Encoding::Windows1252};
    auto fallback = fallbacks[data[0] % fallbacks.size()];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    (void)core::text_file::inputenc(bytes);
    if (auto decoded = core::text_file::decode(bytes, fallback)) {
        require(utf8::is_valid(decoded->text));
        auto encoded = core::text_file::encode(decoded->text, decoded->encoding);
        // Saving an unchanged file must give back the bytes it was read from.
        if (decoded->encoding == Encoding::Utf8 || decoded->encoding == Encoding::Utf8Bom)
            require(encoded.has_value() && *encoded == bytes);
        if (auto rewritten = core::text_file::rewrite_inputenc_to_utf8(decoded->text))
            require(utf8::is_valid(*rewritten));
        require(utf8::is_valid(core::text_file::convert_to_utf8(decoded->text, decoded->encoding)));
    }
    return 0;
}
