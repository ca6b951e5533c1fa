#include "../book_shape.h"
#include "latex/scanner/scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorbin::latex {
namespace {

/// An edit of the book: `removed` bytes from the first `anchor` past the middle (or, with `from_start`, from
/// the start) give way to `inserted`.
struct Edit {
    std::string_view anchor;
    std::size_t removed = 0;
    std::string_view inserted;
    bool from_start = false;
};

/// Where `edit` falls in `text`, and the edited text; none if `text` has no anchor for it.
std::optional<std::pair<Range, std::string>> edited_by(std::string_view text, const Edit& edit) {
    const std::size_t at = text.find(edit.anchor, edit.from_start ? 0 : text.size() / 2);
    if (at == std::string_view::npos)
        return std::nullopt;
    const Range replaced = Range::sized(at, std::min(edit.removed, text.size() - at));
    std::string edited(text.substr(0, at));
    edited += edit.inserted;
    edited += text.substr(replaced.end);
    return std::pair{replaced, std::move(edited)};
}

// The edits that a writer makes, and those whose effect reaches far: bodies and blocks that open or close,
// comments, paragraph breaks made and joined, broken titles and definitions, CRLF line ends.
const Edit edits[] = {
    {"the claim follows", 0, "x"},
    {"the claim follows", 4, ""},
    {"the claim follows", 0, "\n\n"},
    {"\n\nA paragraph", 1, ""},
    {"\n\nA paragraph", 2, " "},
    {"\nA paragraph", 0, "x"},
    {"\r\n\r\n", 2, "\r\nx"},
    {"\n\nA paragraph", 13, "\n\n$A$ paragra"},
    {"A paragraph after", 0, "\\begin{verbatim}\n"},
    {"\\end{verbatim}", 14, ""},
    {"\\begin{verbatim}", 7, "\\begin{verbatim"},
    {"Each $x$", 0, "\\iffalse "},
    {"\\fi\n", 3, ""},
    {"\\fi\n", 0, "\\fi "},
    {"{bounded}", 0, "% "},
    {"We study", 0, "\\newcommand{\\x}{"},
    {"maps", 0, "new } "},
    {"\\section{", 9, "\\section[short]{"},
    {"\\label{lem:", 7, "\\lab"},
    {"\\ref{sec:", 9, "\\ref{se"},
    {"$a^2", 1, ""},
    {"\\[", 0, "$$"},
    {"\r\n\r\n", 2, ""},
    {"\r\n\r\n", 0, "\r\n"},
    {"\r\n\r\n", 1, ""},
    {"\n\n", 1, "\n\\section{A}\n"},
    {"\\documentclass", 0, "% ", true},
    {"\\begin{document}", 0, "\n\n", true},
    {"\\end{document}", 0, "\\end{verbatim}"},
    {"\\end{document}\n", 15, "\\iffalse\n"},
    {"\\chapter", 3000, "\\chapter{Joined}\n"},
};

TEST(Rescan, GivesTheTokensOfAScanOfTheWholeEditedText) {
    const std::string book = testing::book_shape();
    const Scan before = scan_whole(book);
    for (const Edit& edit : edits) {
        const auto found = edited_by(book, edit);
        ASSERT_TRUE(found) << edit.anchor;
        const auto& [replaced, edited] = *found;
        const Scan whole = scan_whole(edited);
        const Scan made = rescan(before, edited, replaced, edit.inserted.size());
        EXPECT_EQ(made.size, edited.size());
        EXPECT_TRUE(made.tokens == whole.tokens) << edit.anchor << " -> " << edit.inserted;
    }
}

TEST(Rescan, FollowsOneEditAfterAnother) {
    std::string text = testing::book_shape();
    Scan scanned = scan_whole(text);
    std::size_t made = 0;
    for (const Edit& edit : edits) {
        auto found = edited_by(text, edit);
        if (!found)
            continue;
        auto& [replaced, edited] = *found;
        scanned = rescan(scanned, edited, replaced, edit.inserted.size());
        text = std::move(edited);
        ++made;
        ASSERT_TRUE(scanned.tokens == scan(text)) << edit.anchor << " -> " << edit.inserted;
    }
    EXPECT_GT(made, std::size(edits) / 2);
}

TEST(Rescan, TakesOverTheTokensFarFromAnEditInProse) {
    const std::string book = testing::book_shape();
    Scan before = scan_whole(book);
    // Tokens that the rescan takes over, which it would have found again had it read there.
    const std::size_t middle = before.tokens.size() / 2;
    for (const std::size_t far : {std::size_t{3}, middle - 300, middle + 300, before.tokens.size() - 3})
        before.tokens[far].level = 9;
    const auto [replaced, edited] = *edited_by(book, {"the claim follows", 0, "x"});
    const Scan made = rescan(before, edited, replaced, 1);
    EXPECT_EQ(std::ranges::count(made.tokens, 9, &Token::level), 4);
    EXPECT_EQ(made.tokens.size(), before.tokens.size());
}

TEST(Rescan, ScansWholeAnEditThatDoesNotFit) {
    const std::string book = testing::book_shape(2);
    Scan before = scan_whole(book);
    before.tokens.front().level = 9;
    const std::string edited = book + "x";
    for (const auto& [replaced, inserted] :
         {std::pair{Range{0, book.size() + 1}, std::size_t{1}}, std::pair{Range{5, 4}, std::size_t{1}},
          std::pair{Range::at(0), std::size_t{2}}})
        EXPECT_TRUE(rescan(before, edited, replaced, inserted).tokens == scan(edited));
    // Once the searches have read all that the text allows them, the scan is made whole again.
    before.read_ahead = std::size_t{1} << 40;
    EXPECT_TRUE(rescan(before, edited, Range::at(book.size()), 1).tokens == scan(edited));
}

}  // namespace
}  // namespace quorbin::latex
