// HTML from the clipboard and from hover cards, and the data URLs of the images inside it.

#include "support/codec.h"
#include "tamsi/base/text/html/import.h"

#include <cstdint>
#include <string_view>

using namespace quorbin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)tamsi::base::text::html::parse(text);
    (void)parse_data_url(text);
    (void)decode_base64(text);
    (void)percent_decode(text);
    return 0;
}
