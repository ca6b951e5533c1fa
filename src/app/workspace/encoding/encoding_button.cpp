/*
 * Words the header's encoding button and the prompt behind it. A refused character turns the
 * button from subtle to danger and is named in its label.
 */
#include "app/workspace/encoding/encoding_button.h"

#include "support/utf8.h"

#include <fmt/format.h>

namespace quorbin::application::encoding {

namespace text_file = core::text_file;

tamsi::Button button(text_file::Encoding encoding, std::optional<char32_t> refused) {
    auto button = tamsi::Button("encoding").small().tooltip("Convert this file to UTF-8");
    const auto name = text_file::label(encoding);
    if (!refused)
        return std::move(button).subtle().label(SharedString(name));
    return std::move(button).danger().label(fmt::format("{}: can't save “{}”", name, utf8::encode(*refused)));
}

std::string explanation(text_file::Encoding encoding, bool latex, std::string_view text) {
    if (encoding == text_file::Encoding::Utf8Bom)
        return "This drops the byte order mark at its start.";
    // The rewrite's result serves only as a test here: it decides whether the prompt promises to
    // update the option or, for text that isn't LaTeX or has nothing to rewrite, asks the user to.
    if (latex && text_file::rewrite_inputenc_to_utf8(text))
        return "UTF-8 stores any character. Its inputenc option will be updated to utf8.";
    const auto option = encoding == text_file::Encoding::Windows1252 ? "cp1252" : "latin1";
    return fmt::format("UTF-8 stores any character. Change any {} inputenc option to utf8.", option);
}

}  // namespace quorbin::application::encoding
