/*
 * Checks the syntax trees parsed from JSON and LaTeX against known shapes, or against another
 * parse that must come out the same. A reparse keeps to an order: the old tree is told of the edit
 * first, and only then handed over along with the new text. Trees are compared by their printed
 * form, which holds the kinds of nodes but no positions, so spans are checked separately where
 * they matter.
 */
#include "support/rope.h"
#include "support/strings.h"
#include "syntax/cursor.h"
#include "syntax/parser.h"

#include <gtest/gtest.h>

namespace quorbin::syntax {
namespace {

TEST(Parser, GivesNodesWithKindsFieldsAndPositions) {
    const std::string_view text = "{\n  \"é\": [1, true]}";
    const Tree tree = Parser(Language::json()).parse(text).value();
    const Node number = tree.root().descendant_for(Range::sized(text.find('1'), 1));
    EXPECT_EQ(number.kind(), "number");
    EXPECT_EQ(number.kind_id(), Language::json().kind_id("number"));
    EXPECT_EQ(Language::json().kind_id("nonsense"), std::nullopt);
    // Columns count bytes from 0, not characters: two spaces, the quoted key with its two-byte é,
    // the colon, a space and the bracket fill bytes 0 to 8 of the line, which puts the number at
    // 9.
    EXPECT_EQ(number.span().start_point, (TextPoint{1, 9}));
    EXPECT_EQ(number.next_sibling()->kind(), ",");

    const Node array = number.parent().value();
    EXPECT_EQ(array.parent()->field("value"), array);
    EXPECT_EQ(array.parent()->field("key")->text(text), "\"é\"");
    EXPECT_EQ(array.children().size(), 5u);
    EXPECT_EQ(array.named_children().back().kind(), "true");
    EXPECT_EQ(array.last_child()->kind(), "]");
    EXPECT_FALSE(number.last_child() || array.field("key") || tree.root().parent() ||
                 tree.root().next_sibling());
}

TEST(Parser, ReadsARopeLikeAString) {
    const std::string text = repeat("\\section{Größe} été $x^2$\n", 500);
    Parser parser(Language::latex());
    const Tree tree = parser.parse(Rope(text)).value();
    EXPECT_FALSE(tree.root().has_error());
    EXPECT_EQ(tree.root().to_string(), parser.parse(text)->root().to_string());
}

TEST(Parser, ReadsARangeOfARopeInAFrameAsTheTextItWouldMake) {
    // Long enough for the rope to hold it in several chunks, which the range starts and ends inside of.
    const std::string text = repeat("\\section{Größe} été $x^2$ % note\r\n", 400);
    const Rope rope(text);
    Parser parser(Language::latex());
    // The text is 400 lines of 38 bytes, 15200 in all. The second range runs from 5067, inside the
    // word Größe, to 15193, just behind the last percent sign; the third starts inside a command's
    // name. The last is empty, which leaves only the frame to read, as "{}".
    for (const auto& [before, range, after] :
         {std::tuple<std::string_view, Range, std::string_view>{"", {0, text.size()}, ""},
          {"\\begin{document}\n", {text.size() / 3 + 1, text.size() - 7}, ""},
          {"", {5, text.size() / 2}, "\n\\end{document}\n"},
          {"{", {text.size() / 2, text.size() / 2}, "}"}}) {
        const std::string flat = std::string(before) + rope.slice(range) + std::string(after);
        Source source(before, rope, range, after);
        EXPECT_EQ(source.size(), flat.size());
        EXPECT_EQ(parser.parse(source)->root().to_string(), parser.parse(flat)->root().to_string());
        std::string scratch;
        // Each read is made on a copy of the source, so that none depends on where an earlier one
        // left it. The ranges cross the joints between frame and rope, and the last asks for
        // nothing at the very end.
        for (const Range asked :
             {Range{0, flat.size()}, Range::sized(before.size() + 3, 5000),
              Range{flat.size() - after.size() - 2, flat.size()}, Range{flat.size(), flat.size()}})
            EXPECT_EQ(Source(source).read(asked, scratch), slice(flat, asked)) << asked;
        EXPECT_EQ(source.read(flat.size()), "");
    }
}

TEST(Parser, ReparsesAfterAnEditAndTellsWhatChanged) {
    Parser parser(Language::json());
    Tree tree = parser.parse("[1, 2, 3]").value();
    const Tree before = tree.clone();
    Span last = tree.root().descendant_for({7, 8}).span();

    const Edit edit{4, 5, 9, {0, 4}, {0, 5}, {1, 0}};
    tree.edit(edit);
    last.edit(edit);
    const Tree after = parser.parse("[1, null\n, 3]", &tree).value();
    EXPECT_EQ(after.root().to_string(), "(document (array (number) (null) (number)))");
    EXPECT_EQ(last, after.root().descendant_for({11, 12}).span());
    EXPECT_EQ(before.root().end(), 9u);

    const auto changed = tree.changed_ranges(after);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(changed[0].contains(Range{4, 8}) && (Range{3, 9}).contains(changed[0])) << changed[0];
}

TEST(Parser, ReparsedAboutAnErrorReadsAsAFreshParse) {
    // Nodes reused beside an error would have the parse recover from it otherwise than a fresh one: an
    // opening brace typed above a formula left open reads the rest of the text into its group.
    struct Case {
        std::string_view text;
        Range replaced;
        std::string_view replacement;
    };
    const Case cases[] = {
        {"{{$a$}\\[$a$a\n\naaa$$$$$a}a}a$a", Range::at(1), "{"},
        {"$$$$aaa$a$aa}\\[a}$$$$$a{$}$\\]$}$}a", {2, 3}, "{"},
        {"{${aaa\n\n$aa$}aaaaaaaaaaaaaaaaaaaaaaaaa\\[$$$$a}}$a}$\\]", {1, 2}, "{"},
        // And the error taken away again.
        {"{{{$a$}\\[$a$a\n\naaa$$$$$a}a}a$a", {1, 2}, ""},
    };
    for (const auto& [text, replaced, replacement] : cases) {
        for (const auto& shorthand :
             {std::optional<Shorthand>(), std::optional(Shorthand::latex_highlighting())}) {
            Parser parser(Language::latex(), shorthand);
            Tree tree = parser.parse(text).value();
            std::string edited(text);
            edited.replace(replaced.start, replaced.size(), replacement);
            const Rope before{std::string(text)};
            const Rope after(edited);
            const size_t new_end = replaced.start + replacement.size();
            // The start and the old end are points of the text before the edit, the new end one of
            // the text after it; measured in the wrong text, a point would be off wherever the
            // edit changes the lines.
            tree.edit({replaced.start, replaced.end, new_end, before.offset_to_point(replaced.start),
                       before.offset_to_point(replaced.end), after.offset_to_point(new_end)});
            const Tree reparsed = parser.parse(edited, &tree).value();
            EXPECT_EQ(reparsed.root().to_string(),
                      Parser(Language::latex(), shorthand).parse(edited)->root().to_string())
                << text << (shorthand ? " with the shorthand" : "");
        }
    }
}

TEST(Parser, ReadsAgainOnlyNearAKeyAboutAnErrorFarFromIt) {
    // A brace or an environment left open at the top of a long text: a key far below it must not have all
    // that lies between them read again.
    const std::string paragraphs = repeat("Let $x$ be \\emph{open} here.\n\n", 6000);
    for (const std::string_view top : {"{", "\\begin{proof}\n"}) {
        for (const auto& shorthand :
             {std::optional<Shorthand>(), std::optional(Shorthand::latex_highlighting())}) {
            const std::string text = std::string(top) + paragraphs;
            Parser parser(Language::latex(), shorthand);
            Tree tree = parser.parse(text).value();
            ASSERT_TRUE(tree.root().has_error()) << top;
            const size_t at = text.rfind("open");
            const Rope before(text);
            tree.edit({at, at, at + 1, before.offset_to_point(at), before.offset_to_point(at),
                       before.offset_to_point(at + 1)});
            std::string edited = text;
            edited.insert(at, "x");
            const Tree reparsed = parser.parse(edited, &tree).value();
            // The text is about 180000 bytes long and the key falls in its last paragraph, so a
            // change reaching back to the open brace would be far over the limit. A change that
            // starts behind the key counts as a distance of 0, since std::min keeps the unsigned
            // difference from wrapping.
            for (const Range changed : tree.changed_ranges(reparsed))
                EXPECT_LT(at - std::min(at, changed.start), 64 * 1024U)
                    << top << (shorthand ? " with the shorthand" : "") << ": " << changed;
        }
    }
}

TEST(Parser, StartsAfreshAfterGivingUp) {
    std::stop_source stop;
    stop.request_stop();
    Parser parser(Language::json());
    for (const Budget& budget : {Budget{.stop = stop.get_token()}, Budget::within(std::chrono::seconds(0))}) {
        // Both budgets are spent before the parse begins. The next parse gets another text and no
        // budget, and must not carry on with the one that was given up.
        EXPECT_FALSE(parser.parse(repeat("[1, 2] ", 1000), nullptr, budget));
        EXPECT_EQ(parser.parse("true")->root().to_string(), "(document (true))");
    }
}

TEST(Parser, ReadsOnlyTheSpansItIsRestrictedTo) {
    // The spans cover "[1" and "]", so the words around and between them are never read and the
    // array parses without an error. Spans out of document order are refused.
    const Span open{{2, 4}, {0, 2}, {0, 4}};
    const Span close{{8, 9}, {0, 8}, {0, 9}};
    Parser parser(Language::json());
    EXPECT_FALSE(parser.restrict_to(std::array{close, open}));
    ASSERT_TRUE(parser.restrict_to(std::array{open, close}));
    EXPECT_EQ(parser.parse("a [1 no ] b")->root().to_string(), "(document (array (number)))");
}

TEST(Walk, VisitsInDocumentOrderWithinItsRoot) {
    const std::string_view text = "[[1, {\"a\": 2}, 3, null, 4], 5]";
    const Tree tree = Parser(Language::json()).parse(text).value();
    const auto numbers_until = [&](std::string_view last_kind) {
        std::string seen;
        walk(*tree.root().child(0)->named_child(0), [&](Node node) {
            if (node.kind() == "number")
                seen += node.text(text);
            if (node.kind() == last_kind)
                return Visit::Stop;
            return node.kind() == "object" ? Visit::Skip : Visit::Descend;
        });
        return seen;
    };
    // The walk starts at the inner array, so the 5 is outside it, and the skipped object hides the
    // 2. Stopping at null leaves out the 4 as well. The only string is the key within the skipped
    // object, so the second walk never meets it and runs to the end.
    EXPECT_EQ(numbers_until("null"), "13");
    EXPECT_EQ(numbers_until("string"), "134");
}

}  // namespace
}  // namespace quorbin::syntax
