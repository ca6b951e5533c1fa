/*
 * Checks format_chem pair by pair, comparing the Unicode text it returns for a plainly typed
 * formula.
 */
#include "app/visual/rows/chem.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::rows {
namespace {

TEST(FormatChem, WritesIndicesChargesAndArrows) {
    // A plus directly after a symbol is a charge only before a blank or the end: "A+ B" gives "A⁺
    // B", "A+B" stays. Unfinished marks are kept as typed.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"H2O", "H₂O"},
        {"2H2 + O2 -> 2H2O", "2H₂ + O₂ → 2H₂O"},
        {"SO4^2-", "SO₄²⁻"},
        {"Fe^{3+}", "Fe³⁺"},
        {"Na+", "Na⁺"},
        {"Cl- + Ag+", "Cl⁻ + Ag⁺"},
        {"(NH4)2SO4", "(NH₄)₂SO₄"},
        {"[Cu(H2O)4]^2+", "[Cu(H₂O)₄]²⁺"},
        {"A <=> B", "A ⇌ B"},
        {"A <-> B", "A ↔ B"},
        {"A <- B", "A ← B"},
        {"A+B", "A+B"},
        {"A+ B", "A⁺ B"},
        {"x_{n+1}", "xn₊₁"},
        {"H^", "H^"},
        {"H_", "H_"},
        {"H^{2", "H^{2"},
        {"  \t ", ""},
        {"Ü2", "Ü2"},
    };
    for (const auto& [input, shown] : cases)
        EXPECT_EQ(format_chem(input), shown) << input;
}

}  // namespace
}  // namespace quorbin::application::visual::rows
