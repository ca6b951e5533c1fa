/*
 * Checks how addresses and PDF link annotations become targets, and how a point on a page finds
 * its link. Addresses are classified directly; destinations go through small PDFs built around one
 * entry each, then through a long book. PDF heights count up from the bottom of the page and
 * targets count down from its top, so on these pages of 792 points a height of 700 becomes 92.
 */
#include "pdf/links.h"
#include "sample.h"
#include "testing/results.h"

#include <gtest/gtest.h>

namespace quorbin::pdf {
namespace {

TEST(Links, OpenOnlyWellFormedWebAndMailAddresses) {
    // Outer spaces are dropped and the scheme matches in either case, but the address keeps its
    // own spelling.
    EXPECT_EQ(classify_uri(" HTTPS://a.org/X "), Target(UrlTarget{"HTTPS://a.org/X"}));
    EXPECT_EQ(classify_uri("mailto:a@b"), Target(UrlTarget{"mailto:a@b"}));
    for (const char* uri : {"http:/a", "http://", "http:///a", "http://a b", "http://a\1", "mailto:"})
        EXPECT_EQ(classify_uri(uri), Target(RefusedTarget{uri, "malformed"})) << uri;
    for (const char* uri : {"#top", "a.pdf", ":a", "1a:b", "-x y:z"})
        EXPECT_EQ(classify_uri(uri), Target(RefusedTarget{uri, "no scheme"})) << uri;
    EXPECT_EQ(std::get<RefusedTarget>(classify_uri("FTP://a")).notice(),
              "Not opened: FTP://a (ftp links are not opened)");
}

TEST(Links, ResolveEachKindOfDestinationAndDropOnlyTheBrokenOnes) {
    const auto at = [](float y) { return PageTarget{0, y}; };
    // FitR lists left, bottom, right and top, so its top of 40 gives 792 - 40 = 752. FitH -50
    // would give 842 and is held to the page's end. The name /both is found in /Dests, while the
    // string (deep) is found in the name tree. (loop) names itself, and (outside) sorts after the
    // node's upper limit (m).
    const std::pair<const char*, std::optional<Target>> cases[] = {
        {"/Dest[3 0 R/XYZ null 500 0]", at(292)},
        {"/Dest[3 0 R/XYZ 10 null 0]", at(0)},
        {"/Dest[3 0 R/FitR 10 20 30 40]", at(752)},
        {"/Dest[3 0 R/FitH -50]", at(792)},
        {"/Dest[0/Fit]", {}},
        {"/Dest/both", at(92)},
        {"/A<</S/GoTo /D(deep)>>", at(192)},
        {"/Dest(loop)", {}},
        {"/Dest(outside)", {}},
        {"/A<</S/URI>> /Dest/both", {}},
        {"/A<</S/URI /URI(http://a.org)>>", UrlTarget{"http://a.org"}},
        {"/A<</S/GoToR>>", RefusedTarget{"another file", "links to other files are not opened"}},
    };
    for (const auto& [entries, expected] : cases) {
        // The name tree's root lists itself twice among its kids, so a search must not follow it
        // forever. The bare 7 and the Text annotation yield no link.
        const auto pages = test::must(extract_links(one_page(
            fmt::format(
                "/MediaBox[0 0 612 792] /Annots[7 <</Subtype/Text /Rect[0 0 1 1] /Dest/both>>"
                "<</Subtype/Link /Rect[0 0 1 1] {}>> <</Subtype/Link /Rect[30 700 10 690] /Dest/both>>]",
                entries),
            "",
            {"<</Kids[5 0 R 5 0 R 6 0 R]>>", "<</Limits[(a)(m)] /Names[(both)[3 0 R/Fit] (deep)<</D[3 0 "
                                             "R/FitH 600]>> (loop)(loop) (outside)[3 0 R/Fit]]>>"},
            "/Dests<</both[3 0 R/FitH 700]>> /Names<</Dests 5 0 R>>")));
        const PageLinks& links = pages.at(0);
        ASSERT_EQ(links.size(), expected ? 2u : 1u) << entries;
        // When the tested entry is dropped, the sound link after it moves to the front, hence
        // at(92).
        EXPECT_EQ(links.front().target, expected.value_or(at(92))) << entries;
        // The rectangle's corners are given in reverse. Put in order, it spans 10 to 30 across and
        // 92 to 102 down, edges included.
        EXPECT_EQ(link_at(pages, {0, 10, 102}), (LinkId{0, links.size() - 1}));
        EXPECT_FALSE(link_at(pages, {0, 10, 103}));
    }
}

TEST(Links, OfALongBookResolveOnEveryPageThroughANestedPageTreeAndADeepNameTree) {
    constexpr size_t count = 500;
    const auto pages = test::must(extract_links(long_book(count)));
    ASSERT_EQ(pages.size(), count);
    for (size_t page = 0; page < count; ++page) {
        // Pages link in mirror order: the first to the last, 0 to 499.
        const Target target = PageTarget{count - 1 - page, LongBookLink::target_y};
        ASSERT_EQ(pages[page].size(), 2u) << page;
        EXPECT_EQ(pages[page][0].target, target) << page;
        EXPECT_EQ(pages[page][1].target, target) << page;
        const Rect& named = LongBookLink::named_rect;
        EXPECT_EQ(link_at(pages, {page, named.x0 + 1, named.y1 - 1}), (LinkId{page, 1})) << page;
    }
}

}  // namespace
}  // namespace quorbin::pdf
