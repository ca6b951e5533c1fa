/*
 * Checks the symbol table, the search over it, the test for whether an offset lies in a formula,
 * and the text that an insertion writes. Searches yield pointers to symbols, which a helper turns
 * into command names, so that one comparison covers both the contents and the order of a result.
 * The insertion cases take their symbols from the search, so they depend on it too. The counts are
 * exact: a symbol added or removed changes them.
 */
#include "latex/symbols/symbols.h"

#include <gtest/gtest.h>

#include <set>

namespace quorbin::latex::symbols {
namespace {

std::vector<std::string_view> commands_of(const std::vector<const Symbol*>& symbols) {
    std::vector<std::string_view> commands;
    commands.reserve(symbols.size());
    for (const Symbol* symbol : symbols)
        commands.push_back(symbol->command);
    return commands;
}

TEST(SymbolTable, HoldsEveryCategoryInOrder) {
    EXPECT_EQ(table().size(), 221u);
    // The sizes add up to the table's 221 (40 + 37 + 48 + 47 + 49), so no symbol lies outside
    // these five categories.
    const std::pair<Category, std::size_t> sizes[] = {{Category::Greek, 40},
                                                      {Category::Arrows, 37},
                                                      {Category::Operators, 48},
                                                      {Category::Relations, 47},
                                                      {Category::Misc, 49}};
    for (const auto& [category, size] : sizes)
        EXPECT_EQ(in_category(category).size(), size) << label(category);
    EXPECT_TRUE(std::ranges::is_sorted(table(), {}, &Symbol::category));
    std::set<std::string_view> commands;
    for (const Symbol& symbol : table()) {
        EXPECT_TRUE(symbol.command.starts_with('\\'));
        EXPECT_FALSE(symbol.glyph.empty()) << symbol.command;
        EXPECT_FALSE(symbol.description.empty()) << symbol.command;
        // The set refuses a command it already holds, so a duplicate fails even across categories.
        EXPECT_TRUE(commands.insert(symbol.command).second) << symbol.command;
    }
    EXPECT_EQ(label(Category::Misc), "Misc math");
}

TEST(SymbolSearch, NeedsEveryWord) {
    // Blanks and backslashes alone leave no word to look for, and that finds nothing rather than
    // everything.
    EXPECT_TRUE(search("  \\\\ ").empty());
    EXPECT_EQ(commands_of(search("\\alpha")), commands_of(search("alpha")));
    EXPECT_EQ(commands_of(search("epsilon")), (std::vector<std::string_view>{"\\epsilon", "\\varepsilon"}));
    const auto right_arrows = commands_of(search("arrow right"));
    EXPECT_EQ(right_arrows.size(), 17u);
    for (const std::string_view command :
         {"\\rightarrow", "\\leftrightarrow", "\\Rightarrow", "\\xrightarrow"})
        EXPECT_TRUE((std::ranges::find(right_arrows, command) != right_arrows.end())) << command;
    EXPECT_EQ(search("amssymb").size(), 39u);
    EXPECT_EQ(search("ams").size(), 45u);
    EXPECT_EQ(commands_of(search("∞")), (std::vector<std::string_view>{"\\infty"}));
}

TEST(InMath, IsStrictlyInsideFormulas) {
    const std::string_view text = "a $x+y$ b \\[z\\] \\begin{align}w\\end{align}";
    EXPECT_FALSE(in_math(text, 2));
    // Offsets lie between bytes: 3 is just after the opening dollar and 6 just before the closing
    // one, both inside, while 2 and 7 are outside the pair.
    EXPECT_TRUE(in_math(text, 3));
    EXPECT_TRUE(in_math(text, 6));
    EXPECT_FALSE(in_math(text, 7));
    EXPECT_TRUE(in_math(text, 12));
    EXPECT_TRUE(in_math(text, 30));
    EXPECT_FALSE(in_math(text, 0));
}

// A dollar in a label's key opens no formula, with a blank or a line break before the key's brace too.
TEST(InMath, IsNotInAKeyWithADollar) {
    // In the last text the key's single dollar would otherwise pair with the one before y and put
    // b in a formula.
    for (const std::string_view text : {"\\label{so $x$ 1} b", "\\label {so $x$ 1} b", "\\ref\n{a_b$} b $y$"})
        EXPECT_FALSE(in_math(text, text.find(" b") + 1)) << text;
}

TEST(Insertion, WrapsOutsideMathAndSpacesLetterCommands) {
    const Symbol& alpha = *search("alpha").front();
    const Symbol& frac = *search("frac").front();
    const Symbol& pm = *search("plus minus").front();
    // The last number is the caret in the new text: 2 + 8 = 10, past the command and its space but
    // before the closing dollar.
    EXPECT_EQ(insertion("a  b", 2, 2, alpha), (Insertion{"$\\alpha $", {2, 2}, 10}));
    EXPECT_EQ(insertion("$x y$", 2, 2, alpha), (Insertion{"\\alpha", {2, 2}, 8}));
    EXPECT_EQ(insertion("$xy$", 2, 2, alpha), (Insertion{"\\alpha ", {2, 2}, 9}));
    // The selection from 1 to 3 is replaced, and the caret lands in the first braces: 1 + 6 = 7.
    EXPECT_EQ(insertion("$xy$", 1, 3, frac), (Insertion{"\\frac{}{}", {1, 3}, 7}));
    EXPECT_EQ(insertion("", 0, 0, frac), (Insertion{"$\\frac{}{}$", {0, 0}, 7}));
    EXPECT_EQ(insertion("$x$", 1, 1, pm), (Insertion{"\\pm ", {1, 1}, 5}));
}

}  // namespace
}  // namespace quorbin::latex::symbols
