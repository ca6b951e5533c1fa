/*
 * Checks the building blocks that decide what a piece of LaTeX is and when the caret touches it.
 * Lookups by name give a record with a role; that record and a source range give an area, and the
 * area answers whether a caret or selection meets it. The last test covers the short labels shown
 * in place of citations, references, bibliographies and reminders. Positions are offsets into the
 * text passed in, with an exclusive end.
 */
#include "latex/projection/construct.h"

#include <gtest/gtest.h>

namespace quorbin::latex::projection {
namespace {

TEST(Construct, LookupsAreExactAndKeepTheirKinds) {
    ASSERT_NE(construct::command("textbf"), nullptr);
    EXPECT_EQ(construct::command("textbf")->role, ConstructRole::TextStyle);
    EXPECT_EQ(construct::command("textbf")->number, 0u);
    EXPECT_EQ(construct::command("TextBf"), nullptr);
    // Names are given without their leading backslash, so this single backslash looks up the
    // command "\\".
    EXPECT_EQ(construct::command("\\")->role, ConstructRole::LineBreak);
    EXPECT_EQ(construct::command(",")->text, "\u2009");
    EXPECT_EQ(construct::environment("Verbatim")->role, ConstructRole::Verbatim);
    // The two spellings are separate records, as lookups respect case.
    EXPECT_EQ(construct::environment("verbatim")->role, ConstructRole::Verbatim);
    EXPECT_EQ(construct::environment("theorem*"), nullptr);
    EXPECT_EQ(construct::environment("lemma")->text, "Lemma");
    EXPECT_EQ(construct::environment("proof")->role, ConstructRole::DefinitionLike);
    EXPECT_EQ(construct::node("label_reference")->chip(), Chip::Reference);
    EXPECT_EQ(construct::node("subsection")->number, 3u);
    // A command and an environment of one name are different records.
    EXPECT_EQ(construct::command("figure"), nullptr);
    EXPECT_EQ(construct::node("textbf"), nullptr);
    // Pins the size of the table, so adding or removing a record means changing this number too.
    EXPECT_EQ(construct::count(), 141u);
    EXPECT_EQ(construct::document_end().number, 1u);
    EXPECT_FALSE(construct::document_end().opens());
}

TEST(Construct, LinesCoverTheWholeLinesOfBothEnds) {
    EXPECT_EQ(construct::lines("one line", Local{2}, Local{4}), (LocalRange{Local{0}, Local{8}}));
    // Offsets beyond the text are brought back to its end, which here lies on the first and sole
    // line.
    EXPECT_EQ(construct::lines("one line", Local{40}, Local{50}), (LocalRange{Local{0}, Local{8}}));
    // Offset 3 is the "c", whose line runs from 2 to 4. The newline at 4 isn't part of it.
    EXPECT_EQ(construct::lines("a\nbc\nd\n", Local{3}, Local{3}), (LocalRange{Local{2}, Local{4}}));
    EXPECT_EQ(construct::lines("a\nbc\nd\n", Local{0}, Local{5}), (LocalRange{Local{0}, Local{6}}));
}

TEST(Construct, AreasFollowTheirRules) {
    const std::string_view text = "x \\{ y\n\\begin{itemize}\n\\item a\n\\end{itemize}";
    const auto escape = Area::of(*construct::command("{"), Local{2}, Local{4}, std::nullopt, text);
    // The area of an escaped character is the single point between the backslash and the
    // character, so a caret just before the backslash doesn't touch it.
    EXPECT_EQ(escape, Area::one({Local{3}, Local{3}}));
    EXPECT_TRUE(escape.touched_by(Caret::at(Local{3})));
    EXPECT_FALSE(escape.touched_by(Caret::at(Local{2})));

    const std::string_view word = "\\textbackslash";
    EXPECT_EQ(Area::of(*construct::command("textbackslash"), Local{0}, Local{14}, std::nullopt, word),
              Area::one({Local{0}, Local{14}}));

    // The parts are "\begin{itemize}" at 7 to 22 and "\end{itemize}" at 31 to 44. A caret at 26,
    // among the items, touches neither, but a selection from there to 44 reaches the second part.
    const auto list = Area::of(*construct::environment("itemize"), Local{7}, Local{44},
                               Area::Parts{{Local{7}, Local{22}}, {Local{31}, Local{44}}}, text);
    EXPECT_EQ(list, Area::two({Local{7}, Local{22}}, {Local{31}, Local{44}}));
    EXPECT_TRUE(list.touched_by(Caret::at(Local{10})));
    EXPECT_FALSE(list.touched_by(Caret::at(Local{26})));
    EXPECT_TRUE(list.touched_by(Caret{Local{26}, Local{44}}));
    // A default caret has no position and touches nothing.
    EXPECT_FALSE(list.touched_by(Caret{}));

    const auto heading = Area::of(*construct::node("section"), Local{0}, Local{14},
                                  Area::Parts{{Local{0}, Local{9}}, {Local{13}, Local{14}}}, "");
    // The end of a part still counts as touching: offset 9 is just behind the opening brace, while
    // 11 is inside the title.
    EXPECT_TRUE(heading.touched_by(Caret::at(Local{9})));
    EXPECT_FALSE(heading.touched_by(Caret::at(Local{11})));
    // An image isn't touched even by a caret within its range.
    EXPECT_FALSE(
        Area::of(construct::image(), Local{0}, Local{9}, std::nullopt, text).touched_by(Caret::at(Local{3})));
}

}  // namespace
}  // namespace quorbin::latex::projection

namespace quorbin::latex::projection {
namespace {

TEST(Chip, ShowsTheTextOfItsArgument) {
    EXPECT_EQ(shown(Chip::Citation, "a,b", "", std::nullopt), "a,b");
    // The inner "}{" divides the two ends of a reference range, which are joined by an en dash.
    EXPECT_EQ(shown(Chip::Reference, "fig:a}{fig:b", "", std::nullopt), "fig:a\u2013fig:b");
    // File names are trimmed, get ".bib" if they lack it, and the empty entry after the last comma
    // is dropped.
    EXPECT_EQ(shown(Chip::Bibliography, "refs, more.bib ,", "", std::nullopt), "refs.bib, more.bib");
    EXPECT_EQ(shown(Chip::Bibliography, "refs, more.bib ,", "", "plain"), "plain \u00B7 refs.bib, more.bib");
    EXPECT_EQ(shown(Chip::Bibliography, " ", "", std::nullopt), "");
    EXPECT_EQ(shown(Chip::Bibliography, "", "", "plain"), "plain");
    // With no argument, the files come from the document's "\addbibresource" commands, and the one
    // in a comment is ignored.
    EXPECT_EQ(
        shown(Chip::Bibliography, "", "% \\addbibresource{old}\n\\addbibresource{lit.bib}", std::nullopt),
        "lit.bib");
    const std::string eighty(80, 'x');
    EXPECT_EQ(shown(Chip::Reminder, eighty, "", std::nullopt), eighty);
    // Eighty characters fit; the eighty-first is cut and replaced by an ellipsis.
    EXPECT_EQ(shown(Chip::Reminder, eighty + "y", "", std::nullopt), eighty + "\u2026");
    EXPECT_EQ(shown(Chip::Reminder, "fix   this\nlater", "", std::nullopt), "fix this later");
}

}  // namespace
}  // namespace quorbin::latex::projection
