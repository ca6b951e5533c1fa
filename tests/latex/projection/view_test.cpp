#include "latex/projection/view.h"
#include "support/range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace quorbin::latex::projection {
namespace {

/// A leaf made of pieces placed one after another: text ("t:abc"), hidden runs ("p:3" prefix, "s:2" suffix,
/// "f:4" folded) and atoms ("a:3:X", three source bytes shown as X).
Leaf made_leaf(std::initializer_list<std::string_view> pieces, Local start = Local{}) {
    Leaf leaf;
    leaf.source = {start, start};
    for (const std::string_view piece : pieces) {
        const char kind = piece[0];
        const std::string_view rest = piece.substr(2);
        Segment segment;
        segment.shown.start = Shown{leaf.text.size()};
        Local size;
        if (kind == 't') {
            segment.kind = TextSegment{};
            leaf.text += rest;
            size = static_cast<Local>(rest.size());
        } else if (kind == 'a') {
            const auto colon = rest.find(':');
            size = static_cast<Local>(std::stoul(std::string(rest.substr(0, colon))));
            segment.kind = AtomSegment{Role::Whole, 0};
            leaf.text += rest.substr(colon + 1);
        } else {
            size = static_cast<Local>(std::stoul(std::string(rest)));
            const Hide hide = kind == 'p' ? Hide::Prefix : kind == 's' ? Hide::Suffix : Hide::Folded;
            segment.kind = HiddenSegment{hide, std::nullopt};
        }
        segment.source = {leaf.source.end, leaf.source.end + size};
        segment.shown.end = Shown{leaf.text.size()};
        leaf.source.end += size;
        leaf.segments.push_back(segment);
    }
    return leaf;
}

/// The chunk offsets where the caret may stand, as numbers.
std::vector<std::uint32_t> stops(const Leaf& leaf) {
    std::vector<std::uint32_t> found;
    for (Local at = leaf.source.start; at <= leaf.source.end + Local{1}; ++at) {
        if (leaf.is_stop(at))
            found.push_back(at.value());
    }
    return found;
}

TEST(Leaf, HiddenMarkupDecidesWhereTheCaretStops) {
    // \section{Intro}: no stop before the title's first letter or after the closing brace.
    EXPECT_EQ(stops(made_leaf({"p:9", "t:Intro", "s:1"})),
              (std::vector<std::uint32_t>{9, 10, 11, 12, 13, 14}));
    // \section{}: one place is left between the two hidden runs.
    EXPECT_EQ(stops(made_leaf({"p:9", "s:1"})), (std::vector<std::uint32_t>{9}));
    // Two hidden labels side by side.
    EXPECT_EQ(stops(made_leaf({"t:a", "f:3", "f:3", "t:b"})), (std::vector<std::uint32_t>{0, 1, 7, 8}));
    // A multi-byte character has no stop inside it.
    EXPECT_EQ(stops(made_leaf({"t:é!"}, Local{5})), (std::vector<std::uint32_t>{5, 7, 8}));
    EXPECT_EQ(stops(made_leaf({"t:x", "a:5:\uFFFC", "t:y"})), (std::vector<std::uint32_t>{0, 1, 6, 7}));
    EXPECT_EQ(stops(Leaf{{}, "", {Local{4}, Local{4}}}), (std::vector<std::uint32_t>{4}));
}

TEST(Leaf, WalksToTheNearestStopInEachDirection) {
    const Leaf multibyte = made_leaf({"t:aé"});
    EXPECT_EQ(multibyte.stop_from(Local{2}, true), Local{3});
    EXPECT_EQ(multibyte.stop_from(Local{2}, false), Local{1});
    const Leaf heading = made_leaf({"p:9", "t:Intro", "s:1"});
    EXPECT_EQ(heading.stop_from(Local{0}, true), Local{9});
    EXPECT_EQ(heading.stop_from(Local{3}, false), std::nullopt);
    EXPECT_EQ(heading.stop_from(Local{15}, false), Local{14});
    EXPECT_EQ(heading.stop_from(Local{15}, true), std::nullopt);
    EXPECT_EQ(heading.stop_from(Local{40}, false), Local{14});
}

template <typename A, typename B>
concept Adds = requires(A a, B b) { a + b; };
template <typename A, typename B>
concept Subtracts = requires(A a, B b) { a - b; };
template <typename A, typename B>
concept Compares = requires(A a, B b) { a < b; };
template <typename A, typename B>
concept Assigns = requires(A a, B b) { a = b; };

template <typename A, typename B>
constexpr bool mixes_not() {
    return !std::is_convertible_v<A, B> && !std::is_convertible_v<B, A> && !Adds<A, B> && !Adds<B, A> &&
           !Subtracts<A, B> && !Subtracts<B, A> && !Compares<A, B> && !Compares<B, A> && !Assigns<A&, B> &&
           !Assigns<B&, A>;
}

// A chunk offset mixes with no shown offset or plain number, and its ranges with no plain range.
static_assert(mixes_not<Local, Shown>() && mixes_not<Local, std::uint32_t>() && mixes_not<Local, int>());
static_assert(mixes_not<LocalRange, Range>() && mixes_not<LocalRange, OffsetRange<Shown>>());
static_assert(Adds<Local, Local> && Subtracts<Local, Local> && Compares<Local, Local>);
// A source offset mixes with no chunk offset, shown offset or plain number: each crossing is written out.
static_assert(mixes_not<At, Local>() && mixes_not<At, LocalRange>() && mixes_not<At, Shown>());
static_assert(mixes_not<At, std::size_t>() && mixes_not<At, int>());
static_assert(Adds<At, At> && Subtracts<At, At> && Compares<At, At>);

TEST(Leaf, ShownOffsetsMapBackByDirection) {
    // A hidden run between two pieces of text: before it going forward, after it going backward.
    const Leaf hidden = made_leaf({"t:ab", "f:4", "t:cd"});
    EXPECT_EQ(hidden.source_at(Shown{2}, true), Local{2});
    EXPECT_EQ(hidden.source_at(Shown{2}, false), Local{6});
    // Inside a chip's text: its end going forward, its start going backward.
    const Leaf chip = made_leaf({"t:x", "a:6:[ref]", "t:y"});
    EXPECT_EQ(chip.source_at(Shown{3}, true), Local{7});
    EXPECT_EQ(chip.source_at(Shown{3}, false), Local{1});
    EXPECT_EQ(chip.source_at(Shown{1}, true), Local{1});
    EXPECT_EQ(chip.source_at(Shown{100}, true), Local{8});
    // The shown offset of the heading's first letter is the caret's place after the hidden prefix.
    const Leaf heading = made_leaf({"p:9", "t:Intro", "s:1"});
    EXPECT_EQ(heading.source_at(Shown{0}, true), Local{9});
    EXPECT_EQ(heading.shown_at(Local{12}), Shown{3});
    EXPECT_EQ(heading.shown_at(Local{15}), Shown{5});
}

TEST(Callouts, TitlesFollowTheirKind) {
    EXPECT_EQ(callout_title(CalloutKind::Theorem, "Theorem", "Zorn", "3"), "Theorem 3 (Zorn).");
    EXPECT_EQ(callout_title(CalloutKind::Theorem, "Lemma", std::nullopt, std::nullopt), "Lemma.");
    EXPECT_EQ(callout_title(CalloutKind::Proof, "Proof", "Proof of 2", std::nullopt), "Proof of 2.");
    EXPECT_EQ(callout_title(CalloutKind::Proof, "Proof", std::nullopt, "9"), "Proof.");
    EXPECT_EQ(callout_title(CalloutKind::Plain, "Abstract", "x", "1"), "Abstract");
    EXPECT_EQ(callout_title(CalloutKind::Frame, "Frame", "Results", std::nullopt), "Results");
}

TEST(LeafKeys, HoldTheChunkAboveTheLeaf) {
    const LeafKey key = leaf_key(7, 3);
    EXPECT_EQ(chunk_of(key), 7u);
    EXPECT_EQ(leaf_of(key), 3u);
}

}  // namespace
}  // namespace quorbin::latex::projection
