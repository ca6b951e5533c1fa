/*
 * Gives raw clipboard bytes to html_from_clipboard: UTF-8, UTF-16 with and without a byte order
 * mark, and broken input, which must turn into U+FFFD.
 */
#include "platform/input/clipboard_html.h"

#include <gtest/gtest.h>

namespace quorbin {

TEST(Clipboard, CopiedHtmlIsReadInWhicheverEncodingItCameIn) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The s suffix keeps zero bytes that would otherwise end the string.
    const Case cases[] = {
        {"<b>é</b>", "<b>é</b>"},
        {"\xEF\xBB\xBF<p>", "<p>"},
        {"\xFF\xFE<\0p\0>\0\xE9\0\0\0"s, "<p>é"},
        {"\xFE\xFF\0<\0p\0>"s, "<p>"},
        {"<\0b\0>\0=\xD8\0\xDE"s, "<b>😀"},
        {"<p>\xFF\0x"s, "<p>\uFFFDx"},
        {"\xFF\xFE\0\xD8<\0"s, "\uFFFD<"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(html_from_clipboard(bytes), text);
}

}  // namespace quorbin
