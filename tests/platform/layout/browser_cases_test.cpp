// browser_cases.txt holds trees of boxes, one box a line, indented under its parent: its CSS properties in
// short, then "=>" and the x, y, width and height that a web browser gave it. "words:N" is a text of N words,
// each 20 by 10 with its baseline at the bottom.

#include "platform/layout/layout_style.h"
#include "platform/layout/layout_tree.h"
#include "support/embedded.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace quorbin {

namespace embedded {
extern const EmbeddedFiles layout_cases;
}

namespace {

// One line of the table. parse_box fills all but the id, which add_subtree sets once the tree has
// the box, so that check can ask for its bounds.
struct CaseBox {
    std::string line;
    std::size_t depth = 0;
    LayoutStyle style;
    int words = 0;
    Bounds expected;
    LayoutId id{};
};

// Reads "auto", a percentage or pixels. std::stof stops at the first character that is no part of
// the number, so "50%" parses as 50 and becomes relative(0.5). Text that begins with no number
// makes it throw.
Length parse_length(const std::string& text) {
    if (text == "auto")
        return auto_length;
    return text.ends_with('%') ? relative(std::stof(text) / 100) : px(std::stof(text));
}

// Tokens are applied in the order of the line, so a later one wins: "margin:10 margin-left:4"
// leaves 4 on the left, while the reverse order leaves 10 all round. A name that is not known
// fails the test and leaves the style alone; an unknown value for an alignment throws from at().
void apply(CaseBox& box, const std::string& name, const std::string& value) {
    using enum FlexDirection;
    using Align = AlignItems;
    using Spread = Distribution;
    static const std::map<std::string, FlexDirection> directions{
        {"row", Row}, {"column", Column}, {"row-reverse", RowReverse}, {"column-reverse", ColumnReverse}};
    static const std::map<std::string, Align> aligns{{"flex-start", Align::Start},
                                                     {"flex-end", Align::End},
                                                     {"center", Align::Center},
                                                     {"stretch", Align::Stretch},
                                                     {"baseline", Align::Baseline}};
    static const std::map<std::string, Spread> spreads{{"flex-start", Spread::Start},
                                                       {"flex-end", Spread::End},
                                                       {"center", Spread::Center},
                                                       {"space-between", Spread::SpaceBetween},
                                                       {"space-around", Spread::SpaceAround},
                                                       {"space-evenly", Spread::SpaceEvenly}};

    LayoutStyle& style = box.style;
    // Built on each call, unlike the static tables above, since the pointers lead into the style
    // of this very box.
    const std::map<std::string, std::optional<Length>*> lengths{{"width", &style.size.width},
                                                                {"height", &style.size.height},
                                                                {"min-width", &style.min_size.width},
                                                                {"min-height", &style.min_size.height},
                                                                {"max-width", &style.max_size.width},
                                                                {"max-height", &style.max_size.height},
                                                                {"top", &style.inset.top},
                                                                {"right", &style.inset.right},
                                                                {"bottom", &style.inset.bottom},
                                                                {"left", &style.inset.left},
                                                                {"margin-top", &style.margin.top},
                                                                {"margin-right", &style.margin.right},
                                                                {"margin-bottom", &style.margin.bottom},
                                                                {"margin-left", &style.margin.left},
                                                                {"padding-top", &style.padding.top},
                                                                {"padding-left", &style.padding.left},
                                                                {"basis", &style.flex_basis}};
    const std::map<std::string, EdgeLengths*> edges{
        {"margin", &style.margin}, {"padding", &style.padding}, {"border", &style.border_widths}};
    const std::map<std::string, std::optional<float>*> numbers{
        {"grow", &style.flex_grow}, {"shrink", &style.flex_shrink}, {"ratio", &style.aspect_ratio}};

    // A direction is a property name by itself, as in "column", and its value is not looked at.
    if (directions.contains(name))
        style.set_flex(directions.at(name));
    else if (lengths.contains(name))
        *lengths.at(name) = parse_length(value);
    else if (edges.contains(name))
        *edges.at(name) = EdgeLengths::all(parse_length(value));
    else if (numbers.contains(name))
        *numbers.at(name) = std::stof(value);
    else if (name == "gap")
        style.gap = {parse_length(value), parse_length(value)};
    else if (name == "wrap")
        style.flex_wrap = value == "wrap" ? FlexWrap::Wrap : FlexWrap::WrapReverse;
    else if (name == "align-items")
        style.align_items = aligns.at(value);
    else if (name == "align-self")
        style.align_self = aligns.at(value);
    else if (name == "align-content")
        style.align_content = spreads.at(value);
    else if (name == "justify")
        style.justify_content = spreads.at(value);
    else if (name == "overflow")
        style.overflow_x = style.overflow_y = Overflow::Hidden;
    else if (name == "absolute")
        style.position = Position::Absolute;
    else if (name == "display")
        style.display = BoxDisplay::None;
    else if (name == "words")
        box.words = std::stoi(value);
    else
        ADD_FAILURE() << "unknown property " << name;
}

CaseBox parse_box(const std::string& line) {
    // Two spaces make one level, so a line that starts with four has depth 2.
    CaseBox box{.line = line, .depth = line.find_first_not_of(' ') / 2};
    std::istringstream tokens(line);
    // The loop takes the arrow off the stream before it stops, so the four numbers are next to be
    // read.
    for (std::string token; tokens >> token && token != "=>";) {
        const auto colon = token.find(':');
        // A flag such as "absolute" has no colon. Then find gives npos, the name is the whole
        // token, and npos + 1 wraps to 0, so the value is the whole token too, which apply ignores
        // for flags.
        apply(box, token.substr(0, colon), token.substr(colon + 1));
    }
    tokens >> box.expected.origin.x >> box.expected.origin.y >> box.expected.size.width >>
        box.expected.size.height;
    return box;
}

// Wraps words into rows. Five words in a width of 70 go floor(3.5) = 3 to a row, which makes
// ceil(5 / 3) = 2 rows and a size of 60 by 20. The count must be at least 1, or the bounds given
// to std::clamp would be crossed.
Measurement measure_words(int words, const MeasureRequest& request) {
    const auto count = static_cast<float>(words);
    float per_row = request.available.width == AvailableSpace::min_content() ? 1 : count;
    // The 0.01 keeps a width that rounding left just short of a whole number of words, such as
    // 59.995, at three to a row.
    if (const auto room = request.available.width.definite())
        per_row = std::clamp(std::floor((*room + 0.01F) / 20), 1.0F, count);
    return {Size{per_row * 20, std::ceil(count / per_row) * 10}, 10};
}

/// Adds the box at `next` with all below it, and moves `next` past them.
LayoutId add_subtree(LayoutTree& tree, std::vector<CaseBox>& boxes, std::size_t& next) {
    CaseBox& box = boxes[next++];
    std::vector<LayoutId> children;
    // Children go in first, as the parent is added with their ids; a box at the same or a lesser
    // depth ends the family.
    while (next < boxes.size() && boxes[next].depth > box.depth)
        children.push_back(add_subtree(tree, boxes, next));
    if (box.words > 0)
        return box.id = tree.add_measured(box.style, 16, std::bind_front(measure_words, box.words));
    return box.id = tree.add(box.style, 16, children);
}

// Lays out one case and compares two opposite corners, so a wrong size shows as well as a wrong
// place. The report lists the whole tree, with the actual numbers after the lines that are off by
// more than 0.1. There must be a box, as add_subtree reads the first without a check.
void check(const std::string& title, std::vector<CaseBox>& boxes) {
    LayoutTree tree;
    tree.set_scale_factor(64);  // A browser's grid is that fine.
    std::size_t next = 0;
    tree.compute(add_subtree(tree, boxes, next), AvailableSize::max_content());

    std::ostringstream report;
    bool differs = false;
    for (const CaseBox& box : boxes) {
        const Bounds actual = tree.bounds(box.id);
        report << box.line;
        if ((actual.origin - box.expected.origin).magnitude() > 0.1F ||
            (actual.bottom_right() - box.expected.bottom_right()).magnitude() > 0.1F) {
            differs = true;
            report << "  BUT " << actual.left() << ' ' << actual.top() << ' ' << actual.width() << ' '
                   << actual.height();
        }
        report << '\n';
    }
    EXPECT_FALSE(differs) << title << '\n' << report.str();
}

// A case is a title line, its boxes, and a blank line or the end of the table. Exactly one blank
// line may part two cases: a second would be taken for an empty title, and the true title for a
// box.
TEST(Layout, AgreesWithABrowser) {
    std::istringstream table{std::string(*embedded::layout_cases.find("browser_cases.txt"))};
    int cases = 0;
    for (std::string title; std::getline(table, title); ++cases) {
        std::vector<CaseBox> boxes;
        for (std::string line; std::getline(table, line) && !line.empty();)
            boxes.push_back(parse_box(line));
        check(title, boxes);
    }
    // An empty table would otherwise pass.
    EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace quorbin
