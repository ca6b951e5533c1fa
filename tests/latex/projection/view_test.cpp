#include "latex/projection/view.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace quorbin::latex::projection {
namespace {

/// A leaf made of pieces placed one after another: text ("t:abc"), hidden runs ("p:3" prefix, "s:2" suffix,
/// "f:4" folded) and atoms ("a:3:X", three source bytes shown as X).
Leaf made_leaf(std::initializer_list<std::string_view> pieces, Local start = 0) {
    Leaf leaf;
    leaf.source = {start, start};
    for (const std::string_view piece : pieces) {
        const char kind = piece[0];
        const std::string_view rest = piece.substr(2);
        Segment segment;
        segment.shown.start = Shown{leaf.text.size()};
        Local size = 0;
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

std::vector<Local> stops(const Leaf& leaf) {
    std::vector<Local> found;
    for (Local at = leaf.source.start; at <= leaf.source.end + 1; ++at) {
        if (leaf.is_stop(at))
            found.push_back(at);
    }
    return found;
}

TEST(Leaf, HiddenMarkupDecidesWhereTheCaretStops) {
    // \section{Intro}: no stop before the title's first letter or after the closing brace.
    EXPECT_EQ(stops(made_leaf({"p:9", "t:Intro", "s:1"})), (std::vector<Local>{9, 10, 11, 12, 13, 14}));
    // \section{}: one place is left between the two hidden runs.
    EXPECT_EQ(stops(made_leaf({"p:9", "s:1"})), (std::vector<Local>{9}));
    // Two hidden labels side by side.
    EXPECT_EQ(stops(made_leaf({"t:a", "f:3", "f:3", "t:b"})), (std::vector<Local>{0, 1, 7, 8}));
    // A multi-byte character has no stop inside it.
    EXPECT_EQ(stops(made_leaf({"t:é!"}, 5)), (std::vector<Local>{5, 7, 8}));
    EXPECT_EQ(stops(made_leaf({"t:x", "a:5:\uFFFC", "t:y"})), (std::vector<Local>{0, 1, 6, 7}));
    EXPECT_EQ(stops(Leaf{{}, "", {4, 4}}), (std::vector<Local>{4}));
}

TEST(Leaf, WalksToTheNearestStopInEachDirection) {
    const Leaf multibyte = made_leaf({"t:aé"});
    EXPECT_EQ(multibyte.stop_from(2, true), 3u);
    EXPECT_EQ(multibyte.stop_from(2, false), 1u);
    const Leaf heading = made_leaf({"p:9", "t:Intro", "s:1"});
    EXPECT_EQ(heading.stop_from(0, true), 9u);
    EXPECT_EQ(heading.stop_from(3, false), std::nullopt);
    EXPECT_EQ(heading.stop_from(15, false), 14u);
    EXPECT_EQ(heading.stop_from(15, true), std::nullopt);
    EXPECT_EQ(heading.stop_from(40, false), 14u);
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

// A shown offset is no chunk offset: the two neither convert nor add.
static_assert(!std::is_convertible_v<Local, Shown> && !std::is_convertible_v<Shown, Local>);
static_assert(!Adds<Shown, Local> && !Adds<Local, Shown> && Adds<Shown, Shown>);
// A source offset mixes with no chunk offset, shown offset or plain number: each crossing is written out.
static_assert(mixes_not<At, Local>() && mixes_not<At, LocalRange>() && mixes_not<At, Shown>());
static_assert(mixes_not<At, std::size_t>() && mixes_not<At, int>());
static_assert(Adds<At, At> && Subtracts<At, At> && Compares<At, At>);

TEST(Leaf, ShownOffsetsMapBackByDirection) {
    // A hidden run between two pieces of text: before it going forward, after it going backward.
    const Leaf hidden = made_leaf({"t:ab", "f:4", "t:cd"});
    EXPECT_EQ(hidden.source_at(Shown{2}, true), 2u);
    EXPECT_EQ(hidden.source_at(Shown{2}, false), 6u);
    // Inside a chip's text: its end going forward, its start going backward.
    const Leaf chip = made_leaf({"t:x", "a:6:[ref]", "t:y"});
    EXPECT_EQ(chip.source_at(Shown{3}, true), 7u);
    EXPECT_EQ(chip.source_at(Shown{3}, false), 1u);
    EXPECT_EQ(chip.source_at(Shown{1}, true), 1u);
    EXPECT_EQ(chip.source_at(Shown{100}, true), 8u);
    // The shown offset of the heading's first letter is the caret's place after the hidden prefix.
    const Leaf heading = made_leaf({"p:9", "t:Intro", "s:1"});
    EXPECT_EQ(heading.source_at(Shown{0}, true), 9u);
    EXPECT_EQ(heading.shown_at(12), Shown{3});
    EXPECT_EQ(heading.shown_at(15), Shown{5});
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
