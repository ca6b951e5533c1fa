/*
 * Checks the editing help that depends on a language: closing pairs, stepping over closers, and
 * indenting. A toy provider, installed by the fixture, supplies the pairs, the indentation rules
 * and the syntax at an offset. The functions under test mostly just compute a target, an
 * indentation or a set of edits from a marked buffer; the tests apply edits themselves where they
 * need the result.
 */
#include "tamsi/base/input/language/auto_close.h"
#include "tamsi/base/input/language/indentation.h"
#include "tamsi/base/input/marked_text.h"

#include <gtest/gtest.h>

namespace quorbin::tamsi::base::input {
namespace {

/// Comments run from "%" and strings from "<" to the end of the text.
class Toy final : public LanguageProvider, public SyntaxContextProvider {
public:
    std::string language_name(std::string_view name) const override { return std::string(name); }
    std::shared_ptr<SyntaxContextProvider> syntax_context_provider(std::string_view) const override {
        return std::make_shared<Toy>();
    }

    std::shared_ptr<const LanguageConfig> config(std::string_view) const override {
        auto config = std::make_shared<LanguageConfig>();
        // Goes in front of the default pairs. After a backslash, [ must be closed by \] and not by
        // the plain ].
        config->auto_closing_pairs->insert(config->auto_closing_pairs->begin(), {"\\[", "\\]"});
        // A line that ends in begin indents the next one, and a line that starts with end moves
        // out.
        config->indentation_rules = {Regex("begin$"), Regex("^\\s*end")};
        return config;
    }

    SyntaxContext context_at(const Rope& text, size_t offset) override {
        // Looks at the whole text before the offset, so a % wins over a < wherever the two stand.
        const auto before = text.slice({0, offset});
        if (before.contains('%'))
            return SyntaxContext::Comment;
        return before.contains('<') ? SyntaxContext::String : SyntaxContext::Code;
    }
};

class Language : public ::testing::Test {
protected:
    Language() { set_language_provider(std::make_shared<Toy>()); }

    EditorLanguage language;
};

TEST_F(Language, ClosesPairsWhereThatHelps) {
    // An empty closer means that nothing is closed. Brackets close before a space, a semicolon or
    // the end, but not before a word, in a comment, with a selection or with two carets. A quote
    // also stays single after a letter or a lone backslash; after two backslashes, the second is
    // itself escaped and the quote closes.
    const struct {
        std::string_view text, typed, closer;
    } cases[] = {
        {"|", "(", ")"},
        {"| x", "(", ")"},
        {"|;", "{", "}"},
        {"|x", "(", ""},
        {"% |", "(", ""},
        {"\\|", "[", "\\]"},
        {"a |", "\"", "\""},
        {"é|", "\"", ""},
        {"\\|", "\"", ""},
        {"\\\\|", "\"", "\""},
        // A quote after a quote mark ends it, as TeX's '' and the German "' do.
        {"a \"`y\"|", "'", ""},
        {"a '|", "'", ""},
        {"a `|", "'", ""},
        {"a \"|", "\"", ""},
        {"|", "((", ""},
        {"^a|", "(", ""},
        {"| |", "(", ""},
        // An escaped bracket is not the bare bracket's opener; after two backslashes it is.
        {"\\|", "{", ""},
        {"x \\|", "(", ""},
        {"\\\\|", "[", "]"},
    };
    for (const auto& [text, typed, closer] : cases) {
        const auto pair = auto_close_target(buffer_of(text), language, typed);
        EXPECT_EQ(pair ? pair->close : "", closer) << text << " + " << typed;
    }
}

TEST_F(Language, StepsOverClosers) {
    // A bracket is not stepped over in a comment, in a string or after a backslash, but a quote
    // that ends a string is. The closer \] is passed in two presses, first the backslash and then
    // the bracket.
    const struct {
        std::string_view text, typed;
        bool steps;
    } cases[] = {
        {"(|)", ")", true},    {"\\|)", ")", false}, {"%(|)", ")", false}, {"<|)", ")", false},
        {"<a|\"", "\"", true}, {"|\\]", "\\", true}, {"\\|]", "]", true},  {"|]", ")", false},
    };
    for (const auto& [text, typed, steps] : cases)
        EXPECT_EQ(skip_over_target(buffer_of(text), language, typed).has_value(), steps)
            << text << " + " << typed;
}

TEST_F(Language, APairThatClosedItselfStaysOneInAComment) {
    auto buffer = buffer_of("%(|)");
    EXPECT_FALSE(closing_pair_around_caret(buffer, language));
    // Replaces the () with [] and records it as closed automatically. That record lets the closer
    // be skipped and the pair be found inside the comment, where the plain () was not.
    buffer.apply({{{1, 3}, "[]"}}, {.selections_after = {{0, 2, 2}}, .auto_closed_pair = {{{1, 2}, {2, 3}}}});
    EXPECT_EQ(skip_over_target(buffer, language, "]"), 3u);
    EXPECT_EQ(closing_pair_around_caret(buffer, language), (Range{1, 3}));
    EXPECT_FALSE(caret_is_between_brackets(buffer, language));
}

TEST_F(Language, IndentsTheNextLine) {
    // The last two: what follows the caret moves down with the indentation of its own line.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"    word|", "    "},    {"  a|\r\n      b", "      "}, {"  a|\r\n\r\n   b", "  "},
        {"\tbegin |", "\t    "},  {"  % begin|", "  "},          {"  f(|", "  "},
        {"      a| end", "  "},   {"  \ta|end", "  "},           {"|@article{key,\n  title = {A}", ""},
        {"  a|b\n      c", "  "},
    };
    for (const auto& [marked, indentation] : cases) {
        const Rope text(without_marks(marked));
        EXPECT_EQ(indent_of_next_line_at(text, marked.find('|'), {4}, &language), indentation) << marked;
    }
}

TEST(Indentation, MovesLinesAndTheirSelections) {
    using enum IndentDirection;
    const struct {
        std::string_view before;
        IndentDirection direction;
        std::string_view after;
    } cases[] = {
        {"a^b\n\n|c\nd", Indent, "  a^b\n  \n  |c\nd"},
        {"|a\nb^", Indent, "  |a\n  b^"},
        {"    a|b|", Outdent, "  a|b|"},
        {" ^   a\n b\n\tc\n  d|", Outdent, "^  a\n b\n\tc\nd|"},
    };
    for (const auto& [before, direction, after] : cases) {
        auto buffer = buffer_of(before);
        auto [edits, selections] = compute_block_indent(buffer.text(), buffer.selections(), {}, direction);
        buffer.apply(edits, {.selections_after = selections});
        EXPECT_EQ(with_marks(buffer), after);
    }
    // Counts up to the x: three spaces, a tab that adds one here, and a space.
    EXPECT_EQ(TabSize{4}.indent_count("   \t x\t"), 5u);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
