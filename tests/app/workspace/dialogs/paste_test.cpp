/*
 * Checks which clipboard format is converted to LaTeX, and how links depend on the document's
 * preamble.
 */
#include "app/workspace/paste/paste.h"

#include <gtest/gtest.h>

namespace quorbin::application::paste {
namespace {

using latex::paste::PasteTarget;

TEST(ClipboardPaste, TakesHtmlBeforeRtfAndLinksAsTheDocumentAllows) {
    const ClipboardItem rtf_only{.text = "plain", .rtf = "{\\rtf1 {\\b bold}}"};
    EXPECT_EQ(converted(rtf_only, "", PasteTarget::Float)->text, "\\textbf{bold}");
    const ClipboardItem both{.text = "plain", .html = "<i>html</i>", .rtf = "{\\rtf1 rtf}"};
    EXPECT_EQ(converted(both, "", PasteTarget::Float)->text, "\\textit{html}");
    // Plain text alone gives no conversion, so the result is empty rather than a copy of the text.
    EXPECT_FALSE(converted(ClipboardItem::from_text("plain"), "", PasteTarget::Float));

    const ClipboardItem link{.html = "<a href='https://a.org'>a</a>"};
    // Without hyperref, \href would be an undefined command, so the address follows the text in
    // parentheses.
    EXPECT_EQ(converted(link, "\\documentclass{article}", PasteTarget::Inline)->text, "a (https://a.org)");
    EXPECT_EQ(converted(link, "\\documentclass{article}\\usepackage{hyperref}", PasteTarget::Inline)->text,
              "\\href{https://a.org}{a}");
}

}  // namespace
}  // namespace quorbin::application::paste
