#include "app/visual/rows/extensions.h"
#include "app/visual/rows/rows.h"
#include "rows_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace quorbin::application::visual::rows::test {
namespace {

using latex::projection::At;

class RowCacheTest : public RowsTest {
protected:
    RowSources sources() const {
        RowSources result;
        result.projection = &doc;
        result.assets = assets;
        result.palette = palette;
        result.extensions = rows::extensions();
        result.text_size = 16;
        return result;
    }
    /// Lays out rows `first` to `end` as one pass would.
    void pass(std::size_t first, std::size_t end) {
        rows_.begin_pass();
        update([&](Context& context) {
            for (std::size_t i = first; i < end; ++i)
                rows_.render(i, sources(), context);
        });
    }
    /// The row's build, held: one replaced and freed could leave its address to a later build, which would
    /// then compare as the same.
    std::shared_ptr<const Built> row(std::size_t index) const {
        const Cached* cached = rows_.find(doc.chunks()[index].id);
        return cached ? cached->built : nullptr;
    }

    RowCache rows_;
};

TEST_F(RowCacheTest, ARunBuildsAgainOnlyTheRowsThatWaitForItsFormulas) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nOne $a^2$.\n\nTwo $b^2$.\n\nPlain prose.\n"
         "\n\\end{document}\n");
    const std::size_t one = chunk("One");
    const std::size_t two = chunk("Two");
    const std::size_t prose = chunk("Plain");
    // Lays the rows out, and again once the run that they asked for has ended.
    const auto typeset = [&] {
        pass(0, doc.chunks().size());
        assets.update([](Assets& self) { self.flush(); });
        EXPECT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
        pass(0, doc.chunks().size());
    };
    pass(0, doc.chunks().size());
    const std::shared_ptr<const Built> waiting = row(one);
    typeset();
    // Both formulas were in the run: their rows show what it made of them.
    EXPECT_NE(row(one), waiting);
    const std::shared_ptr<const Built> first = row(one);
    const std::shared_ptr<const Built> second = row(two);
    const std::shared_ptr<const Built> plain = row(prose);
    pass(0, doc.chunks().size());
    EXPECT_EQ(row(one), first);

    // A formula typed into waits for a run of its own, which leaves the other rows as they were built.
    source.replace(source.find("a^2"), 3, "a^3");
    doc.sync(
        ++version, [&] { return source; }, latex::projection::At{source.size()},
        latex::projection::At{source.size()}, false);
    typeset();
    EXPECT_NE(row(one), first);
    EXPECT_EQ(row(two), second);
    EXPECT_EQ(row(prose), plain);
}

TEST_F(RowCacheTest, OnlyRowsWhoseKeyChangedAreBuiltAgain) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nPlain prose.\n\nA formula $x^2$.\n\nMore prose.\n"
         "\n\\end{document}\n");
    const std::size_t prose = chunk("Plain");
    const std::size_t formula = chunk("A formula");
    const std::size_t more = chunk("More");
    pass(0, doc.chunks().size());
    EXPECT_EQ(rows_.rendered(), (std::pair<std::size_t, std::size_t>{0, doc.chunks().size()}));
    const std::shared_ptr<const Built> first = row(prose);
    const std::shared_ptr<const Built> math = row(formula);
    ASSERT_TRUE(first && math);
    pass(0, doc.chunks().size());
    EXPECT_EQ(row(prose), first);
    EXPECT_EQ(row(formula), math);

    // A picture arriving elsewhere rebuilds only the rows that used pictures.
    assets.update([](Assets& self) { ++self.generation; });
    pass(0, doc.chunks().size());
    EXPECT_EQ(row(prose), first);
    EXPECT_NE(row(formula), math);

    // An edit in one paragraph gives it a new view; the others keep theirs.
    const std::shared_ptr<const Built> later = row(more);
    source.replace(source.find("More"), 4, "Much more");
    doc.sync(
        ++version, [&] { return source; }, latex::projection::At{source.size()},
        latex::projection::At{source.size()}, false);
    pass(0, doc.chunks().size());
    EXPECT_EQ(row(prose), first);
    EXPECT_NE(row(more), later);

    // Another palette rebuilds every row.
    palette.text_size = 18;
    pass(0, doc.chunks().size());
    EXPECT_NE(row(prose), first);

    // Without a palette, or past the chunks, nothing is built.
    rows_.clear();
    RowSources none = sources();
    none.palette.reset();
    update([&](Context& context) {
        rows_.render(prose, none, context);
        rows_.render(doc.chunks().size(), sources(), context);
    });
    EXPECT_EQ(rows_.size(), 0U);
}

TEST_F(RowCacheTest, AReplacedBuildIsFreedAfterTheFrameThatReplacedIt) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nSome prose with $x^2$ in it.\n\nOther prose.\n"
         "\n\\end{document}\n");
    const std::size_t prose = chunk("Some");
    const std::size_t other = chunk("Other");
    pass(0, doc.chunks().size());
    const std::weak_ptr<const Built> edited = rows_.find(doc.chunks()[prose].id)->built;
    const std::weak_ptr<const Built> kept = rows_.find(doc.chunks()[other].id)->built;
    // The view it was built from goes with it, on the drop thread too.
    const std::weak_ptr<const latex::projection::ChunkView> viewed = rows_.find(doc.chunks()[prose].id)->view;

    source.replace(source.find("Some"), 4, "Some more");
    doc.sync(++version, [&] { return source; }, At{source.size()}, At{source.size()}, false);
    bool freed_in_frame = true;
    rows_.begin_pass();
    update([&](Context& context) {
        for (std::size_t i = 0; i < doc.chunks().size(); ++i)
            rows_.render(i, sources(), context);
        freed_in_frame = edited.expired() || viewed.expired();
    });
    EXPECT_FALSE(freed_in_frame);
    ASSERT_NE(row(prose), nullptr);
    EXPECT_TRUE(wait_until([&] { return edited.expired() && viewed.expired(); }));
    EXPECT_EQ(row(other), kept.lock());

    // The row shows its new build, which stays through later frames, and the other row its own.
    const std::weak_ptr<const Built> now = rows_.find(doc.chunks()[prose].id)->built;
    pass(0, doc.chunks().size());
    EXPECT_TRUE(wait_until([] { return true; }));
    EXPECT_EQ(row(prose), now.lock());
    EXPECT_FALSE(now.expired());
}

TEST_F(RowCacheTest, TheBuildsOfKeysDrawnBeforeTheTurnAreFreedTogetherAndLaterOnesAtTheirOwn) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nSome prose with $x^2$ in it.\n\n\\end{document}\n");
    const std::size_t prose = chunk("Some");
    pass(0, doc.chunks().size());
    // Each key replaces the row's build, which is drawn at once; `update` then gives the main thread its
    // turn.
    const auto keys = [&](std::initializer_list<std::string_view> letters) {
        std::vector<std::weak_ptr<const Built>> replaced;
        bool kept_in_frame = true;
        update([&](Context& context) {
            for (const std::string_view letter : letters) {
                source.insert(source.find(" in it"), letter);
                doc.sync(++version, [&] { return source; }, At{source.size()}, At{source.size()}, false);
                replaced.emplace_back(rows_.find(doc.chunks()[prose].id)->built);
                rows_.begin_pass();
                for (std::size_t i = 0; i < doc.chunks().size(); ++i)
                    rows_.render(i, sources(), context);
            }
            kept_in_frame = std::ranges::none_of(replaced, [](const auto& build) { return build.expired(); });
        });
        EXPECT_TRUE(kept_in_frame);
        return replaced;
    };
    const auto freed = [](const std::vector<std::weak_ptr<const Built>>& builds) {
        return std::ranges::all_of(builds, [](const auto& build) { return build.expired(); });
    };
    const auto together = keys({"a", "b", "c"});
    EXPECT_EQ(together.size(), 3U);
    // They are freed on the drop thread, once the turn has handed them over.
    EXPECT_TRUE(wait_until([&] { return freed(together); }));
    // After that turn, a key's replaced build is freed at a turn of its own.
    const auto alone = keys({"d"});
    EXPECT_TRUE(wait_until([&] { return freed(alone); }));
    EXPECT_NE(source.find("$x^2$abcd in it"), std::string::npos);
    EXPECT_NE(row(prose), nullptr);
}

TEST_F(RowCacheTest, KeysThatLeaveTheTurnNoRoomKeepOnlyTheLastFramesBuilds) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nSome prose with $x^2$ in it.\n\n\\end{document}\n");
    const std::size_t prose = chunk("Some");
    pass(0, doc.chunks().size());
    EXPECT_TRUE(wait_until([&] { return rows_.retired() == 0; }));
    // Each key is drawn in a frame of its own, and the next comes before the main thread has had a turn for
    // anything else, as while undo is held in a long list.
    std::vector<std::weak_ptr<const Built>> replaced;
    std::size_t most = 0;
    for (const std::string_view letter : {"a", "b", "c", "d", "e", "f"}) {
        context().handle().update([&](Context& context) {
            source.insert(source.find(" in it"), letter);
            doc.sync(++version, [&] { return source; }, At{source.size()}, At{source.size()}, false);
            replaced.emplace_back(rows_.find(doc.chunks()[prose].id)->built);
            rows_.begin_pass();
            for (std::size_t i = 0; i < doc.chunks().size(); ++i)
                rows_.render(i, sources(), context);
        });
        context().refresh();
        window().delegate.draw_frame();
        most = std::max(most, rows_.retired());
    }
    // A build and its view, of the last frame alone.
    EXPECT_EQ(most, 2U);
    EXPECT_FALSE(replaced.back().expired());
    EXPECT_TRUE(wait_until(
        [&] { return std::ranges::all_of(replaced, [](const auto& build) { return build.expired(); }); }));
    EXPECT_NE(source.find("$x^2$abcdef in it"), std::string::npos);
    EXPECT_NE(row(prose), nullptr);
}

TEST_F(RowCacheTest, EditingThePreambleRebuildsEveryRow) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nProse.\n\\end{document}\n");
    const std::size_t prose = chunk("Prose");
    pass(0, doc.chunks().size());
    const std::shared_ptr<const Built> first = row(prose);
    source.insert(source.find("\\begin{document}"), "\\newcommand{\\x}{y}\n");
    doc.sync(
        ++version, [&] { return source; }, latex::projection::At{source.size()},
        latex::projection::At{source.size()}, false);
    pass(0, doc.chunks().size());
    EXPECT_NE(row(prose), first);
}

TEST_F(RowCacheTest, RowsFarFromThoseLaidOutLoseTheirViewsAndEntries) {
    show([](Context&) { return div().into_element(); });
    std::string text = "\\documentclass{article}\n\\begin{document}\n\n";
    for (int i = 0; i < 200; ++i)
        text += "Paragraph " + std::to_string(i) + ".\n\n";
    text += "\\end{document}\n";
    open(text, text.find("Paragraph 199"));
    const std::size_t count = doc.chunks().size();
    for (std::size_t i = 0; i < count; i += 20)
        pass(i, std::min(count, i + 20));
    EXPECT_EQ(rows_.size(), count);

    pass(100, 110);
    rows_.evict(doc);
    const std::size_t caret = chunk("Paragraph 199");
    for (std::size_t i = 0; i < count; ++i) {
        const bool kept = (i >= 36 && i < 174) || i == 0 || i == caret;
        EXPECT_EQ(row(i) != nullptr, kept) << i;
        EXPECT_EQ(doc.has_view(doc.chunks()[i].id), kept) << i;
    }

    // Below the limit nothing goes.
    pass(100, 110);
    rows_.evict(doc);
    EXPECT_NE(row(36), nullptr);
}

TEST_F(RowCacheTest, RowsOfChunksThatEditsReplacedGoAtTheNextPass) {
    show([](Context&) { return div().into_element(); });
    open("\\documentclass{article}\n\\begin{document}\n\nFirst line of prose\nsecond line of it.\n"
         "\n\\end{document}\n");
    const auto sync_at = [&](std::size_t caret) {
        doc.sync(++version, [&] { return source; }, At{caret}, At{caret}, false);
    };
    pass(0, doc.chunks().size());
    ASSERT_EQ(rows_.size(), doc.chunks().size());
    // As Enter and Backspace in a long paragraph do: the paragraph parts in two, each with a row of its own,
    // and joins again, the second half's chunk gone for good.
    const std::size_t cut = source.find("second");
    for (int pair = 0; pair < 4; ++pair) {
        source.insert(cut, "\n");
        sync_at(cut + 1);
        pass(0, doc.chunks().size());
        rows_.evict(doc);
        source.erase(cut, 1);
        sync_at(cut);
        pass(0, doc.chunks().size());
        rows_.evict(doc);
        EXPECT_EQ(rows_.size(), doc.chunks().size()) << pair;
    }
    for (std::size_t i = 0; i < doc.chunks().size(); ++i)
        EXPECT_NE(row(i), nullptr) << i;
}

TEST(CommentRanges, EqualRangesAndColourChangeNothing) {
    CommentRanges comments;
    EXPECT_TRUE(comments.set({{At{1}, At{4}}, {At{8}, At{9}}}, rgb(0xffcc00).opacity(0.28F)));
    const auto stored = comments.ranges;
    EXPECT_FALSE(comments.set({{At{1}, At{4}}, {At{8}, At{9}}}, rgb(0xffcc00).opacity(0.28F)));
    EXPECT_EQ(comments.ranges, stored);
    EXPECT_TRUE(comments.set({{At{1}, At{4}}, {At{8}, At{10}}}, rgb(0xffcc00).opacity(0.28F)));
    EXPECT_TRUE(comments.set({{At{1}, At{4}}, {At{8}, At{10}}}, rgb(0xffcc00).opacity(0.3F)));
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
