// Copied RTF, as the clipboard hands it over: its paragraphs, their list markers and the HTML written from
// them.

#include "fuzz/require.h"
#include "latex/paste/rtf.h"
#include "support/utf8.h"

#include <cstdint>
#include <string_view>

using namespace quorbin;
using fuzz::require;
namespace rtf = latex::paste::rtf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto paragraphs = rtf::paragraphs(bytes);
    for (auto& paragraph : paragraphs) {
        require((paragraph.kind == rtf::ListKind::None) == (paragraph.depth == 0));
        for (const auto& run : paragraph.runs)
            require(!run.text.empty());
        const auto text = paragraph.text();
        require(utf8::is_valid(text));
        if (const auto marker = rtf::marker(text)) {
            require(marker->bytes > 0 && marker->bytes <= text.size());
            auto rest = paragraph;
            rest.drop_front(marker->bytes);
            require(rest.text() == text.substr(marker->bytes));
            for (const auto& run : rest.runs)
                require(!run.text.empty());
        }
    }
    if (const auto html = rtf::html(paragraphs))
        require(!html->empty() && utf8::is_valid(*html));
    return 0;
}
