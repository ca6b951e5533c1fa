// Rich text from the clipboard on its way to LaTeX: copied HTML, in whatever encoding it came, and copied
// RTF.

#include "fuzz/require.h"
#include "latex/paste/paste.h"
#include "latex/paste/rtf.h"
#include "platform/input/clipboard_html.h"
#include "support/utf8.h"

#include <cstdint>
#include <string_view>

using namespace quorbin;
using fuzz::require;
using latex::paste::PasteTarget;

namespace {

// Runs one piece of HTML through all three targets. Having no conversion is a valid outcome, but a
// conversion that is returned must hold text, and that text must be valid UTF-8.
void convert(std::string_view html) {
    for (const auto target : {PasteTarget::Float, PasteTarget::NoFloat, PasteTarget::Inline}) {
        const auto converted = latex::paste::to_latex(html, target, true);
        require(!converted || (!converted->text.empty() && utf8::is_valid(converted->text)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The input may be any bytes, yet what comes out must already be UTF-8 before it is converted.
    const std::string html = html_from_clipboard(bytes);
    require(utf8::is_valid(html));
    convert(html);
    for (const auto& paragraph : latex::paste::rtf::paragraphs(bytes))
        require(utf8::is_valid(paragraph.text()));
    // The RTF reader gets the raw bytes, not the decoded HTML. Any HTML it makes must pass the
    // same checks.
    if (const auto from_rtf = latex::paste::rtf::to_html(bytes))
        convert(*from_rtf);
    return 0;
}
