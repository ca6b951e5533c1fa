/*
 * Drives a `PdfView` inside a test window the way a user and a compile would: it loads PDFs,
 * clicks, types, scrolls and zooms, then checks state, emitted events and pixels on screen. Most
 * inputs are real `pdflatex` output, built once and shared between tests; small hand-made PDFs
 * cover what LaTeX would not easily give. A load finishes in stages, pages first and then links,
 * text and SyncTeX, so tests call `settle` before reading what a stage delivers. Delays such as
 * the double-click wait and the pause before rendering are passed with `advance`. Places on screen
 * are computed from page text, layout, zoom and scroll, so they must be taken again after any of
 * these change.
 */
#include "app/pdf_view/actions.h"
#include "app/pdf_view/colours.h"
#include "app/pdf_view/pdf_view.h"
#include "app/preferences/prefs.h"
#include "os/process.h"
#include "os/worker_pool.h"
#include "pdf/sample.h"
#include "platform/entity/global.h"
#include "support/gzip.h"
#include "support/overloaded.h"
#include "tamsi/component/theme/theme.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "ui_testing/component_test.h"

#include <algorithm>
#include <ranges>

namespace quorbin::application::pdf_view {
namespace {

using test::must;

/// Five letter pages by pdflatex, with SyncTeX, a hyphenated word, a ligature and links of each kind.
const test::TemporaryFolder& sources() {
    // Built on first use and never deleted, so one `pdflatex` run serves the tests that ask for
    // this folder. They share its files: a test that needs a changed or incomplete set copies or
    // writes it into a folder of its own.
    static const auto* folder = [] {
        auto* made = new test::TemporaryFolder();
        made->write("main.tex", R"(\documentclass[letterpaper]{article}
\usepackage{hyperref}
\begin{document}
We find a hyphen-\linebreak ated word, \hyperlink{far}{a link},
\href{ftp://example.org/file}{a transfer} and \href{https://example.org/}{a site}.
\newpage Here is the second page.
\newpage\null\newpage\null\newpage
Some words to begin with,
then a needle and more
words \hypertarget{far}{to end}.
\end{document}
)");
        // The `-synctex=1` switch makes the compile write `main.synctex.gz` beside `main.pdf`,
        // which the jumps between page and source depend on. A compile that fails ends in `must`,
        // not in a half-filled folder.
        must(os::run({"pdflatex", {"-synctex=1", "-interaction=batchmode", "main.tex"}, made->path()}));
        return made;
    }();
    return *folder;
}

constexpr std::uint32_t needle_line = 9;

/// A new article's first line, after its heading, as a writer types it: the paragraph ends on the next line.
const test::TemporaryFolder& first_line_sources() {
    static const auto* folder = [] {
        auto* made = new test::TemporaryFolder();
        made->write("main.tex", R"(\documentclass{article}
\usepackage{amsmath}

\title{Untitled}
\author{}

\begin{document}
\maketitle

\section{Introduction}
Quorbin writes this line.
\end{document}
)");
        must(os::run({"pdflatex", {"-synctex=1", "-interaction=batchmode", "main.tex"}, made->path()}));
        return made;
    }();
    return *folder;
}

constexpr std::uint32_t written_line = 11;

// Owns the view under test and everything it emitted. `open_view` gives an empty view,
// `open_loaded` one whose text has been read, which `point_of` needs. `document` dereferences the
// view's document, so it may be called only while one is shown.
class PdfViewTest : public test::ComponentTest {
protected:
    // The key bindings are set before the window opens, so that `press` reaches the view's
    // commands. The title "Thesis" given here comes back later as the suggested file name in the
    // save test.
    void open_view(Size size = {800, 600}) {
        application.bind_keys(bindings());
        open(
            [&](Context& context) {
                view = make_entity<PdfView>("Thesis", Prefs{}, context);
                // Subscribed while the window is being built, before any load, so `events` and
                // `shown` account for the view from its start.
                listening = subscribe<PdfEvent>(view, [this](const PdfEvent& event) { record(event); });
                return make_entity<tamsi::base::Root>(view, context);
            },
            size);
    }

    // Returns once the text has been read, not merely once the pages show, since searches and
    // `point_of` work on the text. The sizes are those of the whole window, toolbar included.
    void open_loaded(Size size = {800, 600}, const Path& pdf = pdf_path()) {
        open_view(size);
        view.update(&PdfView::load, pdf);
        settle();
        ASSERT_TRUE(view->document());
        ASSERT_FALSE(view->document()->text->empty());
    }

    static Path pdf_path() { return sources() / "main.pdf"; }
    const Loaded& document() const { return *view->document(); }

    /// Where the first match of `query` lies in the window, if it is on screen.
    Point point_of(std::string_view query, bool at_start = false) const {
        // `at(0)` throws when the query is not in the document, so a misspelt query ends the test
        // and does not yield a false point. The first match counts, in page order: "We" is found
        // on the first page even if later pages have it too.
        const auto found = pdf::find_all(*document().text, query).at(0);
        const pdf::Rect rect = (*document().text)[found.page].rects(found.glyphs).at(0);
        const pdf::PageLayout& layout = document().layout;
        const Bounds area = bounds_of("pdf");
        // Half a point inside the left edge, so the point falls on the first glyph and not on the
        // border before it. The value is in page points; the return below turns it into window
        // pixels through the zoom, the page's place and the scroll.
        const float x = at_start ? rect.x0 + 0.5f : rect.center_x();
        return {area.left() + layout.left(found.page) + x * layout.zoom(),
                area.top() + layout.top(found.page) + rect.center_y() * layout.zoom() - page_scroll()};
    }

    /// How far the pages are scrolled down.
    float page_scroll() const { return -view->scroll_offset().y; }

    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const PdfEvent& event : events) {
            if (const auto* notice = std::get_if<Notice>(&event))
                texts.push_back(notice->text);
        }
        return texts;
    }

    Entity<PdfView> view;
    Subscription listening;
    /// Each load that succeeds says so; the other events are kept in order.
    void record(const PdfEvent& event) {
        if (std::holds_alternative<Shown>(event))
            ++shown;
        else
            events.push_back(event);
    }

    std::vector<PdfEvent> events;
    size_t shown = 0;
};

// Follows one view through empty, compiling, loaded, reloaded, failed and cleared. A failed load
// must leave the earlier document in place, and only `clear` brings back the empty message.
TEST_F(PdfViewTest, ShowsARealPdfAtTheFitAndKeepsThePlaceThroughReloadsAndFailures) {
    open_view();
    EXPECT_TRUE(shows("Recompile to see the PDF"));
    view.update(&PdfView::set_compile_mark, CompileMark::Compiling);
    settle();
    EXPECT_TRUE(shows("Compiling…"));

    view.update(&PdfView::load, pdf_path());
    settle();
    ASSERT_TRUE(view->document());
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(view->compile_mark(), CompileMark::Idle);
    EXPECT_EQ(document().page_count(), 5u);
    // Fit to width leaves 16 pixels on either side of a letter page of 612 points: (800 - 32) /
    // 612 is about 1.255.
    EXPECT_FLOAT_EQ(view->zoom(), (800 - 32) / 612.0f);
    // Page tops add the padding of 16, the scaled height of each earlier page and a gap of 12.
    // Only the height scales: at this zoom 792 points become about 993.9, which puts the second
    // page at about 1021.9.
    EXPECT_FLOAT_EQ(document().layout.top(1), 16 + 792 * view->zoom() + 12);
    EXPECT_TRUE(shows("Page 1 / 5"));
    // 150 pixels below the first line the page is blank, so the colour there is that of the paper.
    // Other tests use the same offset for the same reason.
    EXPECT_EQ(color_at(point_of("We find") + Point{0, 150}), 0xFFFFFFu);

    view.update(&PdfView::next_page);
    view.update(&PdfView::next_page);
    settle();
    EXPECT_TRUE(shows("Page 3 / 5"));
    const pdf::Bytes before = document().bytes;
    view.update(&PdfView::load, pdf_path());
    // Until the pages come, the view knows which version of which file it is loading.
    EXPECT_TRUE(view->is_loading(pdf_path(), document().modified));
    // File and modification time must both match. An unknown time counts as another version, even
    // for the same path.
    EXPECT_FALSE(view->is_loading(pdf_path(), std::nullopt));
    EXPECT_FALSE(view->is_loading(sources() / "other.pdf", document().modified));
    settle();
    EXPECT_FALSE(view->is_loading(pdf_path(), document().modified));
    // The file has not changed, so the contents are equal and the comparison is of identity: it
    // shows that the reload put new bytes in place while the reader's page stayed.
    EXPECT_NE(document().bytes, before);
    EXPECT_EQ(view->current_page(), 2u);

    view.update(&PdfView::set_compile_mark, CompileMark::Failed);
    view.update(&PdfView::load, sources() / "missing.pdf");
    settle();
    // Still two, one for each load that succeeded. The failed one shows up in `events` alone, as a
    // `LoadFailed`.
    EXPECT_EQ(shown, 2u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::get<LoadFailed>(events[0]).text.starts_with("reading "));
    EXPECT_TRUE(view->document());
    view.update(&PdfView::set_compile_mark, CompileMark::Failed);
    settle();
    EXPECT_TRUE(shows("This PDF is from an earlier compile"));

    view.update(&PdfView::clear);
    settle();
    EXPECT_TRUE(shows("Recompile to see the PDF"));
}

// Freeing a large document would hold up the main thread, so the view hands it to the drop thread.
// The test blocks that thread, swaps or clears the document, and watches through weak pointers
// when the parts die.
TEST_F(PdfViewTest, ThePdfShownBeforeIsFreedOnTheDropThread) {
    open_loaded();
    settle();
    ASSERT_TRUE(document().synctex);
    // While the drop thread is held, what it was given stays alive; the main thread frees none of it.
    const auto freed = [](const auto&... parts) {
        os::drop_jobs().wait_until_idle();
        return (parts.expired() && ...);
    };

    // The reload has to come first: each pass begins by reading the current document, and after
    // the clear there is none.
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "reloaded");
        // Weak pointers, because a shared one held by the test would itself keep the parts alive
        // and hide who frees them.
        std::weak_ptr<const std::vector<pdf::PageText>> text = document().text;
        std::weak_ptr<const pdf::SyncTex> synctex = document().synctex;
        const auto gate = hold_drop_thread();
        if (cleared)
            view.update(&PdfView::clear);
        else
            view.update(&PdfView::load, pdf_path());
        settle();
        EXPECT_EQ(view->document() == nullptr, cleared);
        if (!cleared)
            EXPECT_NE(document().text, text.lock());
        // Were the old document freed on the main thread, these pointers would have expired by
        // now, gate or no gate.
        EXPECT_FALSE(text.expired());
        EXPECT_FALSE(synctex.expired());
        gate->release();
        EXPECT_TRUE(freed(text, synctex));
    }
}

// Two inputs at the edge: a valid PDF with a page count of 0, and a real one cut in half. The view
// must take navigation and commands in both states.
TEST_F(PdfViewTest, APdfWithoutPagesOrCutShortLeavesAUsableView) {
    const test::TemporaryFolder folder;
    open_view();
    view.update(&PdfView::load,
                folder.write("empty.pdf", *pdf::sample_pdf({"<</Type/Catalog /Pages 2 0 R>>",
                                                            "<</Type/Pages /Count 0 /Kids[]>>"})));
    settle();
    ASSERT_TRUE(view->document());
    EXPECT_EQ(document().page_count(), 0u);
    // With no page there is no width to fit, so the zoom is plain 1. The view shows the same
    // message as with no document, though `document` is set.
    EXPECT_EQ(view->zoom(), 1.0f);
    EXPECT_TRUE(shows("Recompile to see the PDF"));
    EXPECT_FALSE(find("page-number"));
    view.update(&PdfView::next_page);
    EXPECT_EQ(view.update(&PdfView::go_to_code).error().message(), "Recompile first: there is no PDF yet.");

    // As a compile leaves it half written.
    const std::string whole = sources().read("main.pdf");
    view.update(&PdfView::load, folder.write("cut.pdf", whole.substr(0, whole.size() / 2)));
    settle();
    press("end");
    // Asks only that a document is there, be it the one shown before or what could be read from
    // the half file.
    EXPECT_TRUE(view->document());
}

TEST_F(PdfViewTest, ForwardSearchLeavesOutBoxesBesideThePage) {
    // A page of 200 by 100 points; line 3 left a box on it and one at its right edge, line 4 only one below
    // it.
    const test::TemporaryFolder folder;
    const Path pdf = folder.write("talk.pdf", *pdf::one_page("/MediaBox[0 0 200 100]", ""));
    // SyncTeX lengths here are in scaled points, 65781.76 to a PDF point. The first box starts at
    // 657818 / 65781.76 = 10 across and 50 down, 100 wide. The second starts at about 199.99 on a
    // page 200 wide, the third at 150 down on a page 100 high.
    folder.write("talk.synctex.gz", gzip::compress(R"(Input:1:/p/talk.tex
{1
(1,3:657818,3289088:6578176,657818,0
)
(1,3:13155700,3289088:6578176,657818,0
)
(1,4:657818,9867264:6578176,657818,0
)
}1
)"));
    open_loaded({800, 600}, pdf);
    ASSERT_TRUE(view.update(&PdfView::show_source_line, "/p/talk.tex", 3));
    ASSERT_EQ(view->highlight().size(), 1u);
    EXPECT_NEAR(view->highlight()[0].rect.x0, 10, 0.01);
    EXPECT_EQ(view.update(&PdfView::show_source_line, "/p/talk.tex", 4).error().message(),
              "Line 4 isn't in the PDF.");
}

TEST_F(PdfViewTest, JumpsToTheSourceAndBackWithRealSynctex) {
    open_loaded();
    const Path source = sources() / "main.tex";
    // A line past the end of the source gives an error as the return value, with no event, because
    // the SyncTeX data has been read by now and the answer is known at once.
    EXPECT_EQ(view.update(&PdfView::show_source_line, source, 999).error().message(),
              "Line 999 isn't in the PDF.");

    ASSERT_TRUE(view.update(&PdfView::show_source_line, source, needle_line));
    settle();
    ASSERT_FALSE(view->highlight().empty());
    const pdf::PageRect box = view->highlight().front();
    EXPECT_EQ(box.page, 4u);
    // The jump stops 80 pixels short of the box's top, so the line is seen with some text above
    // it. The box is in page points and is scaled; the 80 is in pixels and is not.
    EXPECT_FLOAT_EQ(page_scroll(), document().layout.top(4) + box.rect.y0 * view->zoom() - 80);

    ASSERT_TRUE(view.update(&PdfView::go_to_code));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<OpenSource>(events[0]).line, needle_line);

    // The highlight goes out by itself; 2500 ms is past its end.
    advance(std::chrono::milliseconds(2500));
    EXPECT_TRUE(view->highlight().empty());

    // A double click on a link asks for the source, and does not follow the link.
    view.update(&PdfView::first_page);
    settle();
    multi_click(point_of("a link"), 2);
    // Long enough for the wait that a single click on a link goes through before it is followed.
    // Checking the page only after it proves that the second click cancelled the jump for good.
    advance(std::chrono::milliseconds(400));
    EXPECT_EQ(view->current_page(), 0u);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<OpenSource>(events[1]).line, 4u);
}

// The program stalled after the first click on a link, and its pause ran out before it got round to the
// second press, which the window system had counted a double click: that press is heard before the link is
// followed. A stall with no press in it still follows the link.
TEST_F(PdfViewTest, ADoubleClickOnALinkThatCameDuringAStallDoesNotFollowIt) {
    open_loaded();
    view.update(&PdfView::first_page);
    settle();
    const Point link = point_of("a link");
    click(link);
    host.stall(std::chrono::milliseconds(400));
    // The events carry a click count of 2 already, as the window system gives it, so the view
    // learns of the double click from the event and not from its own clock.
    host.receive(window(), MouseDownEvent{MouseButton::Left, link, {}, 2});
    host.receive(window(), MouseUpEvent{MouseButton::Left, link, {}, 2});
    advance(std::chrono::milliseconds(400));
    EXPECT_EQ(view->current_page(), 0u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<OpenSource>(events[0]).line, 4u);

    // The same stall without a second press: the link is followed to the last page, and no new
    // event is emitted.
    click(link);
    host.stall(std::chrono::milliseconds(400));
    settle();
    EXPECT_EQ(view->current_page(), 4u);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(PdfViewTest, AJumpAskedForBeforeTheSynctexIsReadIsMadeOnceItIs) {
    const test::TemporaryFolder folder;
    must(os::copy_file(pdf_path(), folder / "bare.pdf"));
    open_view();
    // Until the links and SyncTeX are read, a moment after the pages show, each jump waits; the last one
    // asked for is made once they are, and says why if it cannot be.
    const auto show_pages_alone = [&](const Path& pdf) {
        view.update(&PdfView::load, pdf);
        // Runs the main queue one job at a time and stops at the first moment the new pages are
        // there, which `settle` would run past. The path is compared because an earlier document
        // may still be on show. When the queue is empty it waits briefly for the worker threads to
        // post.
        while (!view->document() || view->document()->path != pdf) {
            if (!host.main_queue()->run_one())
                (void)host.main_queue()->wait(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(view->document()->extras_read);
    };
    const Path source = sources() / "main.tex";

    show_pages_alone(pdf_path());
    // Success here means that the jump was accepted, not made: the highlight is still empty
    // afterwards. The second request replaces the first, so after `settle` page index 4, where the
    // needle is, lights up.
    EXPECT_TRUE(view.update(&PdfView::show_source_line, source, 4));
    EXPECT_TRUE(view.update(&PdfView::show_source_line, source, needle_line));
    EXPECT_TRUE(view->highlight().empty());
    settle();
    ASSERT_FALSE(view->highlight().empty());
    EXPECT_EQ(view->highlight().front().page, 4u);
    EXPECT_TRUE(notices().empty());

    // This copy has no `.synctex.gz` beside it. As the call has already returned success by the
    // time that is known, the reason comes as a notice.
    show_pages_alone(folder / "bare.pdf");
    EXPECT_TRUE(view.update(&PdfView::go_to_code));
    settle();
    EXPECT_EQ(notices(), std::vector<std::string>{"Recompile first: there is no SyncTeX data yet."});
    EXPECT_FALSE(std::ranges::any_of(
        events, [](const PdfEvent& event) { return std::holds_alternative<OpenSource>(event); }));

    // A document that goes takes its waiting jump with it.
    show_pages_alone(pdf_path());
    EXPECT_TRUE(view.update(&PdfView::go_to_code));
    view.update(&PdfView::clear);
    settle();
    EXPECT_FALSE(std::ranges::any_of(
        events, [](const PdfEvent& event) { return std::holds_alternative<OpenSource>(event); }));
}

TEST_F(PdfViewTest, SaysWhetherSynctexDataIsMissingOrDamaged) {
    test::TemporaryFolder folder;
    const std::string whole = sources().read("main.synctex.gz");
    open_view();
    // `name` becomes the file name of both the PDF and its SyncTeX data, which the view pairs by
    // name. Without a value in `synctex` no data file is written at all.
    struct Case {
        const char* name;
        std::optional<std::string> synctex;
        std::string said;
    };
    for (const auto& [name, synctex, said] :
         {Case{"none", std::nullopt, "Recompile first: there is no SyncTeX data yet."},
          Case{"cut", whole.substr(0, whole.size() / 2),
               "The SyncTeX data is damaged: compile again to write it anew."}}) {
        must(os::copy_file(pdf_path(), folder / fmt::format("{}.pdf", name)));
        // Written before the load, because the data is read along with the PDF and not when a jump
        // is asked for.
        if (synctex)
            folder.write(fmt::format("{}.synctex.gz", name), *synctex);
        view.update(&PdfView::load, folder / fmt::format("{}.pdf", name));
        settle();
        ASSERT_FALSE(view->document()->text->empty());
        // Both directions are asked, and both must give the same reason: missing data and data
        // that cannot be unpacked have different messages.
        EXPECT_EQ(
            view.update(&PdfView::show_source_line, sources() / "main.tex", needle_line).error().message(),
            said);
        EXPECT_EQ(view.update(&PdfView::go_to_code).error().message(), said);
    }
}

TEST_F(PdfViewTest, ClickedLinksGoToTheirPageOrAreOpenedOrRefused) {
    open_loaded();
    std::vector<std::string> opened;
    // Takes the place of the system's browser, so that addresses handed over are collected in
    // `opened` and nothing is launched.
    view.update(&PdfView::set_url_opener, [&](const std::string& address) { opened.push_back(address); });

    click(point_of("a site"));
    click(point_of("a transfer") + Point{200, 0});  // Not on the link, which a second click would cancel.
    advance(std::chrono::milliseconds(400));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});

    click(point_of("a transfer"));
    advance(std::chrono::milliseconds(400));
    // The `ftp` link does not reach the opener; the user gets a notice that names the address,
    // with the reason in brackets after it.
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(notices()[0].starts_with("Not opened: ftp://example.org/file (")) << notices()[0];

    click(point_of("a link"));
    // Nothing moves right after the click, since a second one may still turn it into a double
    // click. The jump comes once the wait is over.
    EXPECT_EQ(view->current_page(), 0u);
    advance(std::chrono::milliseconds(400));
    EXPECT_EQ(view->current_page(), 4u);

    // A press that moves a little over the link's letters before it ends is a click too, not a selection.
    view.update(&PdfView::first_page);
    settle();
    const Point link = point_of("a link", true);
    mouse_down(link);
    move_mouse(link + Point{4, 0});
    mouse_up(link + Point{4, 0});
    EXPECT_EQ(view->selected_text(), "");
    advance(std::chrono::milliseconds(400));
    EXPECT_EQ(view->current_page(), 4u);
}

TEST_F(PdfViewTest, SelectsAcrossPagesAndCopiesInReadingOrder) {
    // High enough for the first two pages at once: at the zoom of about 1.255 the second page
    // starts near 1022 and ends near 2016, so a drag can run between them without scrolling.
    open_loaded({800, 2400});
    click(point_of("Here is"));
    // A click without movement selects nothing, and copying then leaves the clipboard as it was,
    // with no empty text put on it.
    EXPECT_FALSE(view->selection());
    press("cmd-c");
    EXPECT_FALSE(desktop().clipboard);

    // Dragged backwards, from the second page up to the first. `anchor` stays where the press was
    // and `head` follows the mouse, so the anchor has the higher page; the copied text still
    // begins at the earlier place.
    drag(point_of("Here is", true), point_of("ated word", true));
    ASSERT_TRUE(view->selection());
    EXPECT_EQ(view->selection()->anchor.page, 1u);
    EXPECT_EQ(view->selection()->head.page, 0u);
    press("cmd-c");
    ASSERT_TRUE(desktop().clipboard);
    const std::string copied = desktop().clipboard->text.value();
    EXPECT_TRUE(copied.starts_with("ated word")) << copied;
    EXPECT_TRUE(copied.contains("a site.\n")) << copied;
}

TEST_F(PdfViewTest, FindsAsTheReaderSeesAndStepsRoundTheMatches) {
    open_loaded();
    click(point_of("We find") + Point{0, 150});
    press("cmd-f");
    // In the PDF the word is broken over two rows with a hyphen. The search joins it again, so the
    // unbroken spelling finds it.
    type("hyphenated");
    settle();
    EXPECT_TRUE(shows("1 of 1"));

    press("cmd-a");
    // A query of blanks counts as no query: no "x of y" appears, where a literal search would
    // match between many words.
    type("  ");
    settle();
    EXPECT_FALSE(shows("of"));
    type("e");
    settle();
    // Only pages 0, 1 and 4 hold body text; the two between were made with `\null`. Their sum is
    // therefore the whole number of matches, and the test need not fix it as a constant.
    const std::size_t count = view->find()->matches.on_page(0).size() +
                              view->find()->matches.on_page(1).size() +
                              view->find()->matches.on_page(4).size();
    EXPECT_TRUE(shows(fmt::format("1 of {}", count)));
    // Stepping back from the first match wraps round to the last, on the last page, and stepping
    // forward from there wraps to the first again.
    press("shift-enter");
    EXPECT_TRUE(shows(fmt::format("{} of {}", count, count)));
    EXPECT_EQ(view->current_page(), 4u);
    press("enter");
    EXPECT_TRUE(shows(fmt::format("1 of {}", count)));

    // While the find bar is open its field has the keys, so the page stays. After escape the same
    // key turns the page, which shows that the keys went back to the pages.
    press("pagedown");
    EXPECT_EQ(view->current_page(), 0u);
    press("escape");
    EXPECT_FALSE(view->find());
    press("pagedown");
    EXPECT_EQ(view->current_page(), 1u);
}

TEST_F(PdfViewTest, ThePageBoxJumpsToATypedPageAndGivesTheKeysBack) {
    open_loaded();
    struct Case {
        std::string_view typed;
        std::size_t page;
    };
    // Typed numbers count from 1, `page` from 0. "+3" gives index 2; " 9 " is trimmed and held to
    // the last of five pages; "0" goes to the first. The order matters: "3a" and "-3" start on
    // page 0 and must leave the view there, so a "3a" read as 3 would show.
    for (const Case& jump : {Case{"+3", 2}, {" 9 ", 4}, {"0", 0}, {"3a", 0}, {"-3", 0}}) {
        click(center_of("page-number"));
        type(std::string(jump.typed));
        press("enter");
        EXPECT_EQ(view->current_page(), jump.page) << jump.typed;
        EXPECT_FALSE(find("page-number") == std::nullopt);
    }
    click(center_of("page-number"));
    // Escape drops the typed 4 without a jump. The "end" key working right after it shows that the
    // box no longer holds the keys.
    type("4");
    press("escape");
    EXPECT_EQ(view->current_page(), 0u);
    press("end");
    EXPECT_EQ(view->current_page(), 4u);
}

TEST_F(PdfViewTest, DarkPagesShowAtOnceAndAreThenRenderedAgain) {
    open_loaded();
    const Point paper = point_of("We find") + Point{0, 150};
    colours::set_page_colours(pdf::PageColours::Dark);
    settle();
    // Stale means that the cache still holds the rasters of the light kind. The screen is dark
    // already, so those were recoloured for display until new ones come.
    EXPECT_TRUE(document().rasters.cache().is_stale());
    EXPECT_EQ(color_at(paper), 0x1E1E1Eu);
    advance(std::chrono::milliseconds(150));
    settle();
    EXPECT_FALSE(document().rasters.cache().is_stale());
    EXPECT_EQ(document().rasters.cache().kind().shade, pdf::Shade::Dark);
    EXPECT_EQ(color_at(paper), 0x1E1E1Eu);
    EXPECT_EQ(Prefs::current().pdf_colours, pdf::PageColours::Dark);

    // The light pages were kept, so going back costs nothing.
    colours::toggle_dark_pages();
    settle();
    EXPECT_EQ(colours::current(), pdf::PageColours::FollowTheme);
    // No pause is passed here, unlike before: not being stale straight after the toggle is what
    // proves that the light rasters were kept.
    EXPECT_FALSE(document().rasters.cache().is_stale());
    EXPECT_EQ(color_at(paper), 0xFFFFFFu);
}

// Text turns soft if a raster is stretched or drawn between device pixels. Each zoom is tried at
// whole and broken scale factors, and the screen is compared with the raster pixel by pixel.
TEST_F(PdfViewTest, PagesAreDrawnPixelForPixelAsTheyWereRendered) {
    open_loaded();
    const std::tuple<pdf::Zoom, float, const char*> zooms[] = {
        {pdf::Zoom{}, 800, "fitting the width"},
        {pdf::Zoom{}, 790, "fitting the width of a view a little narrower"},
        {pdf::Zoom{pdf::ZoomMode::FitPage}, 800, "fitting the page"},
        {pdf::Zoom::manual(0.8f), 800, "at 80 %"},
        {pdf::Zoom::manual(1.1f), 800, "at 110 %"},
    };
    for (const float scale_factor : {1.0f, 1.5f, 2.0f}) {
        for (const auto& [zoom, width, what] : zooms) {
            SCOPED_TRACE(fmt::format("{} at a scale factor of {}", what, scale_factor));
            resize({width, 600}, scale_factor);
            view.update(&PdfView::set_zoom, zoom);
            advance(std::chrono::milliseconds(200));
            settle();
            const auto image = document().rasters.cache().find(0);
            ASSERT_TRUE(image);
            const pdf::PageLayout& layout = document().layout;
            const pdf::PageSize size = layout.sizes()[0];
            // The page's box on screen, in device pixels, holds the raster as it is.
            const Bounds area = bounds_of("pdf");
            // Goes from window units to the nearest device pixel: at a factor of 1.5, 16.3 becomes
            // 24.45 and so 24. The edges are rounded one by one, as drawing on whole pixels needs.
            const auto device = [&](float at) { return static_cast<int>(std::lround(at * scale_factor)); };
            const int left = device(area.left() + layout.left(0));
            const int top = device(area.top() + layout.top(0) - page_scroll());
            // One pixel of leeway, since the box's two edges and the raster's size are rounded
            // separately. A page 489.6 pixels wide at 80 % cannot match a whole number exactly.
            EXPECT_LE(std::abs(device(area.left() + layout.left(0) + layout.zoom() * size.width) - left -
                               image->width()),
                      1);
            EXPECT_LE(
                std::abs(device(area.top() + layout.top(0) - page_scroll() + layout.zoom() * size.height) -
                         top - image->height()),
                1);
            // Device rows across the first line of text, over the page's whole width.
            const int first_row = static_cast<int>(point_of("We find").y * scale_factor) - 8;
            const int rows = 16;
            // One column less than the raster has, because the last one may fall outside the
            // page's box by the rounding allowed above.
            const int columns = image->width() - 1;
            const std::vector<std::uint32_t> shown =
                colors_in(Bounds{{static_cast<float>(left) / scale_factor, first_row / scale_factor},
                                 {static_cast<float>(columns) / scale_factor, rows / scale_factor}});
            ASSERT_EQ(shown.size(), static_cast<size_t>(rows * columns));
            const auto* raster = reinterpret_cast<const std::uint32_t*>(image->bytes().data());
            int differing = 0;
            int inked = 0;
            for (int row = 0; row < rows; ++row) {
                // Both buffers run row by row, but with different widths: the raster's rows are
                // `image->width()` long, those from the screen one shorter. The mask leaves the
                // raster's top byte out, as the screen's colours have only three channels.
                for (int column = 0; column < columns; ++column) {
                    const std::uint32_t rendered =
                        raster[static_cast<size_t>(first_row - top + row) * image->width() + column] &
                        0xFFFFFF;
                    inked += rendered != 0xFFFFFF;
                    differing += shown[static_cast<size_t>(row) * columns + column] != rendered;
                }
            }
            // Guards the comparison: a strip of blank paper would agree with itself at any offset,
            // so there must be text in it.
            EXPECT_GT(inked, 100);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(PdfViewTest, AWindowGivenANewSizeShowsThePagesAtTheirNewZoomInItsFirstFrame) {
    open_loaded();
    // Where the paper lies across the first page's top margin, from its left edge to its right.
    const auto paper_across = [&] {
        const Bounds area = bounds_of("pdf");
        // One row of pixels, 4 below the padding, within the first page's top margin where there
        // is no ink. White pixels there are paper.
        const std::vector<std::uint32_t> row =
            colors_in({{area.left(), area.top() + pdf::PageLayout::padding + 4}, {area.width(), 1}});
        const auto first = std::ranges::find(row, 0xFFFFFFu);
        const auto last = std::ranges::find(row | std::views::reverse, 0xFFFFFFu);
        // Gives the index of the first white pixel and the one after the last. With white at 2 to
        // 6 in a row of 10, the result is 2 and 7; with none it is 10 and 0, which no page on
        // screen can give.
        return std::pair(first - row.begin(), row.rend() - last);
    };
    const std::tuple<pdf::Zoom, Size, Size, const char*> cases[] = {
        {pdf::Zoom{}, {800, 600}, {600, 600}, "fitting the width of a narrower window"},
        {pdf::Zoom{}, {600, 600}, {900, 500}, "fitting the width of a wider one"},
        {pdf::Zoom{pdf::ZoomMode::FitPage}, {800, 900}, {800, 600}, "fitting the page of a lower one"},
        {pdf::Zoom::manual(0.8f), {800, 600}, {600, 600}, "at 80 %"},
    };
    for (const auto& [zoom, from, to, what] : cases) {
        SCOPED_TRACE(what);
        resize(from);
        view.update(&PdfView::set_zoom, zoom);
        view.update(&PdfView::first_page);
        advance(std::chrono::milliseconds(200));
        settle();
        // Sets the size and reports it by hand in place of `resize`, then draws a single frame.
        // Nothing settles and no time passes in between, so `shown_first` is what the user sees
        // first.
        window().placement.bounds.size = to;
        window().delegate.bounds_changed();
        ASSERT_TRUE(window().draw_if_due());
        const auto shown_first = paper_across();
        advance(std::chrono::milliseconds(200));
        settle();
        // The second reading is taken after the pause and the new rendering. Equal edges mean that
        // the first frame already had the final zoom and place, and the page does not jump.
        EXPECT_EQ(shown_first, paper_across());
    }
}

TEST_F(PdfViewTest, AnInverseSearchFromAClickLandsOnTheLineClicked) {
    const Path source = first_line_sources() / "main.tex";
    open_loaded({800, 600}, first_line_sources() / "main.pdf");
    const auto clicked_line = [&](Point at) -> std::optional<std::uint32_t> {
        // Cleared on each call, so an event left by an earlier click cannot pass for the answer. A
        // click that leads to no source gives no value, which the comparison with a line number
        // then reports.
        events.clear();
        multi_click(at, 2);
        advance(std::chrono::milliseconds(400));
        const auto* open = events.empty() ? nullptr : std::get_if<OpenSource>(&events.back());
        return open ? std::optional(open->line) : std::nullopt;
    };
    for (const float scale_factor : {1.0f, 1.5f}) {
        SCOPED_TRACE(fmt::format("at a scale factor of {}", scale_factor));
        resize({800, 600}, scale_factor);
        view.update(&PdfView::set_zoom, pdf::Zoom::manual(0.8f));
        advance(std::chrono::milliseconds(200));
        settle();
        // Each word of the line, the first one too, which TeX tags with the end of the paragraph.
        for (const std::string_view word : {"Quorbin", "writes", "line."}) {
            // Tried at the word's first letter and at its middle, since the two may fall into
            // different SyncTeX boxes.
            EXPECT_EQ(clicked_line(point_of(word, true)), written_line) << word;
            EXPECT_EQ(clicked_line(point_of(word)), written_line) << word;
        }

        // Where the forward search lights the line, the lit band lies where a click finds the line: along
        // its top edge, as a hand aims at it.
        ASSERT_TRUE(view.update(&PdfView::show_source_line, source, written_line));
        settle();
        const pdf::PageRect lit = view->highlight().at(0);
        const pdf::PageLayout& layout = document().layout;
        const Bounds area = bounds_of("pdf");
        // The band reaches 2 pixels beyond the box on each side, whatever the zoom, hence the
        // plain 2 after the scaled position.
        const float top = area.top() + layout.top(lit.page) - page_scroll() + layout.zoom() * lit.rect.y0 - 2;
        const float left = area.left() + layout.left(lit.page) + layout.zoom() * lit.rect.x0 - 2;
        // The band's edge is drawn on a whole device row. Half a device pixel above and below it
        // lie the centres of the last row outside and the first row inside.
        const float row = snap_to_device(top, scale_factor);
        const float pixel = 1 / scale_factor;
        EXPECT_EQ(color_at({left + 24, row - pixel / 2}), 0xFFFFFFu) << "above the band";
        EXPECT_NE(color_at({left + 24, row + pixel / 2}), 0xFFFFFFu) << "in its first row";
        for (const float x : {10.0f, 20.0f, 30.0f, 45.0f, 60.0f})
            EXPECT_EQ(clicked_line({left + x, row + pixel}), written_line) << x;
        // Lets the highlight go out before the next scale factor, so the following clicks and
        // colours start from plain paper.
        advance(std::chrono::milliseconds(2500));
    }
}

TEST_F(PdfViewTest, ASelectionShowsOnLightAndOnDarkPages) {
    open_loaded();
    drag(point_of("We", true), point_of("find", true));
    ASSERT_TRUE(view->selection());
    // In the box of the "e", above its ink.
    const pdf::Rect box = (*document().text)[0].rects(view->selection()->glyphs_on(0)).at(0);
    // `point_of` starts 0.5 points inside the left edge, at middle height. Adding the box's width
    // less 1.5 and moving up to 2 below its top gives a point 1 inside the right edge and 2 below
    // the top, clear of the low letter "e".
    const Point selected = point_of("We", true) + Point{box.x1 - 1.5f - box.x0, box.y0 + 2 - box.center_y()} *
                                                      document().layout.zoom();
    const Point paper = point_of("We find") + Point{0, 150};
    // Adds up how far red, green and blue lie apart between the selected spot and bare paper: 0
    // for the same colour, 765 for black on white. The limit of 48 used below is 16 for each
    // channel on average.
    const auto difference = [&] {
        int sum = 0;
        for (const int shift : {0, 8, 16})
            sum += std::abs(int(color_at(selected) >> shift & 0xFF) - int(color_at(paper) >> shift & 0xFF));
        return sum;
    };
    // The theme and the pages' shade are set separately, so all four pairs are tried, a dark theme
    // round light pages among them. The pause lets the new rasters come before the colours are
    // read.
    for (const auto theme : {tamsi::ThemeMode::Light, tamsi::ThemeMode::Dark}) {
        tamsi::Theme::change(theme);
        for (const auto shade : {pdf::PageColours::Light, pdf::PageColours::Dark}) {
            colours::set_page_colours(shade);
            settle();
            advance(std::chrono::milliseconds(150));
            settle();
            EXPECT_GT(difference(), 48) << (tamsi::theme().is_dark() ? "dark" : "light") << " theme, "
                                        << (shade == pdf::PageColours::Dark ? "dark" : "light") << " pages";
        }
    }
}

TEST_F(PdfViewTest, ZoomingKeepsTheReadersPlaceAndRendersOnceAfterTheLastStep) {
    open_loaded();
    view.update(&PdfView::set_zoom, pdf::Zoom::manual(1));
    advance(std::chrono::milliseconds(200));
    settle();
    view.update(&PdfView::next_page);
    view.update(&PdfView::next_page);
    // The place is measured from the top of the second page, because page heights scale with the
    // zoom while padding and gaps do not. From zoom 1 to 1.25 that top moves from 820 to 1018, not
    // to 1025, so scaling the whole scroll would drift.
    const float depth = page_scroll() - document().layout.top(1);
    const float scale = document().rasters.cache().kind().scale;

    click(center_of("zoom-in"));
    click(center_of("zoom-in"));
    EXPECT_FLOAT_EQ(view->zoom(), 1.25f);
    EXPECT_TRUE(shows("125%"));
    EXPECT_FLOAT_EQ(page_scroll(), document().layout.top(1) + depth * 1.25f);
    // At 100 ms the pause is still running and the cache holds the old scale; 60 ms more take it
    // over its end. Both clicks are served by the one rendering, which is at 1.25 and not at the
    // step between.
    advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_EQ(document().rasters.cache().kind().scale, scale);
    advance(std::chrono::milliseconds(60));
    settle();
    EXPECT_FLOAT_EQ(document().rasters.cache().kind().scale, 1.25f);
    // The choice of zoom is written to the preferences after a further delay.
    advance(std::chrono::milliseconds(500));
    EXPECT_EQ(Prefs::current().pdf_zoom, pdf::Zoom::manual(1.25f));

    // Within 2 % the rasters are stretched at once, and rendered again after the same pause.
    view.update(&PdfView::set_zoom, pdf::Zoom::manual(1.26f));
    advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_FLOAT_EQ(document().rasters.cache().kind().scale, 1.25f);
    advance(std::chrono::milliseconds(60));
    settle();
    EXPECT_FLOAT_EQ(document().rasters.cache().kind().scale, 1.26f);

    const Point middle = bounds_of("pdf").center();
    send(PinchEvent{middle, 0.1f});
    // A pinch multiplies the zoom by 1 plus its amount: 1.26 × 1.1 is 1.386. The next one would
    // give 1.386 × 0.01, about 0.014, and is held at the least zoom of 0.1.
    EXPECT_FLOAT_EQ(view->zoom(), 1.26f * 1.1f);
    EXPECT_EQ(view->zoom_choice().mode, pdf::ZoomMode::Manual);
    send(PinchEvent{middle, -0.99f});
    EXPECT_FLOAT_EQ(view->zoom(), 0.1f);

    click(center_of("fit-width"));
    EXPECT_FLOAT_EQ(view->zoom(), (800 - 32) / 612.0f);
}

// At 440 pixels only part of the tools fit. Those that leave the row must turn up in the menu,
// while the find button, which leaves later, is still outside.
TEST_F(PdfViewTest, ANarrowToolbarMovesItsToolsIntoTheMoreMenu) {
    open_loaded({440, 600});
    redraw();
    EXPECT_FALSE(find("fit-page"));
    EXPECT_TRUE(find("find-pdf"));
    click(center_of("pdf-more"));
    advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(shows("Fit page"));
    EXPECT_TRUE(shows("Always dark pages"));
    EXPECT_TRUE(shows("Open in New Window"));
}

// Down to the narrowest PDF pane that the workspace lays out: once every tool has gone into the More menu,
// the page's label leaves the row too, and the page steps stay.
TEST_F(PdfViewTest, AtEveryWidthTheToolbarKeepsItsMoreButtonInside) {
    open_loaded({440, 600});
    bool labelled_without_tools = false;
    for (float width = 240; width <= 900; width += 10) {
        SCOPED_TRACE(width);
        resize({width, 600});
        // The row is judged after three frames, so that what is checked is its settled state and
        // not one on the way to it.
        for (int frame = 0; frame < 3; ++frame) {
            redraw();
            settle();
        }
        EXPECT_LE(bounds_of("pdf-more").right(), width);
        EXPECT_LE(bounds_of("next-page").right(), bounds_of("pdf-more").left());
        // States the order of leaving: the page label may be gone only if the find button went
        // before it. The flag below makes sure that some width really shows the label alone, or
        // the rule would hold without being tested.
        if (!find("page-number"))
            EXPECT_FALSE(find("find-pdf"));
        labelled_without_tools = labelled_without_tools || (find("page-number") && !find("find-pdf"));
    }
    EXPECT_TRUE(labelled_without_tools);
    resize({240, 600});
    for (int frame = 0; frame < 3; ++frame) {
        redraw();
        settle();
    }
    EXPECT_FALSE(find("page-number"));
    EXPECT_TRUE(find("prev-page"));

    // The folded label's page-jump box is reached through the More menu.
    click(center_of("pdf-more"));
    advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(find_text("Jump to page"));
    click(find_text("Jump to page")->center());
    settle();
    // The open box stays inside the pane with the buttons after it; the zoom gives it room meanwhile.
    for (int frame = 0; frame < 3; ++frame) {
        redraw();
        settle();
    }
    EXPECT_LE(bounds_of("pdf-more").right(), 240);
    EXPECT_LE(bounds_of("next-page").right(), bounds_of("pdf-more").left());
    type("3");
    press("enter");
    settle();
    EXPECT_EQ(view->current_page(), 2u);
    for (int frame = 0; frame < 3; ++frame) {
        redraw();
        settle();
    }
    // With the jump made the box closes, the zoom button comes back to the row and the label folds
    // away again.
    EXPECT_TRUE(find("zoom-in"));
    EXPECT_FALSE(find("page-number"));
}

// Buttons must stay under the pointer while the user pages or zooms. Texts that change length, the
// page number, the page count and the zoom, may therefore not push their neighbours, whichever
// document is open.
TEST_F(PdfViewTest, NeitherPagingNorZoomingNorTheLengthOfTheDocumentMovesATool) {
    static const auto* book = [] {
        auto* made = new test::TemporaryFolder();
        std::string body;
        for (int page = 0; page < 120; ++page)
            body += "\\null\\newpage\n";
        // Pages as wide as the letter's, so that both fit at one zoom.
        made->write("book.tex", "\\documentclass{article}\n\\pdfpagewidth=8.5in\n\\pdfpageheight=11in\n"
                                "\\begin{document}\n" +
                                    body + "\\end{document}\n");
        must(os::run({"pdflatex", {"-interaction=batchmode", "book.tex"}, made->path()}));
        return made;
    }();
    open_view({620, 600});
    const auto places = [&] {
        for (int frame = 0; frame < 3; ++frame) {
            redraw();
            settle();
        }
        // A tool that has left the row is kept as an empty entry, so comparing two lists also
        // notices a tool that is in the row for one document and not for the other.
        std::vector<std::optional<Bounds>> found;
        for (const std::string_view id : {"save-pdf", "open-preview", "find-pdf", "fit-width", "fit-page",
                                          "prev-page", "page-number", "next-page", "pdf-more"})
            found.push_back(find(id));
        return found;
    };
    // Over the widths at which the tools leave the row one by one.
    const auto across_widths = [&] {
        std::vector<std::vector<std::optional<Bounds>>> found;
        // Runs through 41 widths and then goes back to 620, the width the later comparisons count
        // on. Both documents have pages 612 points wide, so their zoom, and with it the zoom
        // label, is the same at each width.
        for (float width = 440; width <= 760; width += 8) {
            resize({width, 600});
            found.push_back(places());
        }
        resize({620, 600});
        return found;
    };
    view.update(&PdfView::load, pdf_path());
    settle();
    ASSERT_EQ(view->document()->page_count(), 5u);
    const auto letter = across_widths();

    view.update(&PdfView::load, *book / "book.pdf");
    settle();
    ASSERT_EQ(view->document()->page_count(), 120u);
    EXPECT_EQ(across_widths(), letter);
    const auto first = places();
    // Page numbers of one, two and three digits, narrow and broad ones. The last, 118, leaves the
    // view at index 117.
    for (const std::string_view typed : {"8", "11", "100", "118"}) {
        click(center_of("page-number"));
        type(std::string(typed));
        press("enter");
        EXPECT_EQ(places(), first) << "page " << typed;
    }
    EXPECT_EQ(view->current_page(), 117u);
    // Zoom labels of two, three and four letters, and digits of other widths.
    for (const float zoom : {0.1f, 0.94f, 0.97f, 1.0f, 1.11f, 5.0f}) {
        view.update(&PdfView::set_zoom, pdf::Zoom::manual(zoom));
        EXPECT_EQ(places(), first) << "at " << pdf::zoom_label(zoom);
    }
}

TEST_F(PdfViewTest, SavesTheBytesOnShowWhereverTheUserChooses) {
    open_view();
    view.update(&PdfView::save_as);
    settle();
    // With no document the file panel does not open at all; the notice takes its place.
    EXPECT_TRUE(desktop().save_panels.empty());
    EXPECT_EQ(notices(), std::vector<std::string>{"Recompile first: there is no PDF to save yet."});

    view.update(&PdfView::load, pdf_path());
    settle();
    // A copy of the contents, taken before saving, so the final comparison does not depend on what
    // the save does to the document or the file.
    const std::string shown = *document().bytes;
    view.update(&PdfView::save_as);
    settle();
    ASSERT_EQ(desktop().save_panels.size(), 1u);
    EXPECT_EQ(desktop().save_panels.front().suggested_name, "Thesis.pdf");
    // Choosing the build file itself must not empty it.
    desktop().save_panels.front().done(std::optional(pdf_path()));
    desktop().save_panels.pop_front();
    // The file is written away from the main thread, so the test waits for the notice that reports
    // the end before it reads the file back.
    ASSERT_TRUE(wait_until([&] { return notices().size() == 2; }));
    EXPECT_EQ(notices()[1], fmt::format("Saved {}", pdf_path()));
    EXPECT_EQ(sources().read("main.pdf"), shown);
}

TEST_F(PdfViewTest, SaysWhenTheViewerCouldNotOpenThePdf) {
    open_loaded();
    view.update(&PdfView::open_in_preview);
    settle();
    ASSERT_EQ(desktop().opened_paths, std::vector<Path>{pdf_path()});
    EXPECT_TRUE(notices().empty());

    // Plays the viewer's failure by calling the callback kept from the request. The notice is in
    // plain words; the program's exit status is not passed on to the user.
    desktop().openers.at(0)(Error("xdg-open exited with exit status: 3"));
    settle();
    EXPECT_EQ(notices(), std::vector<std::string>{"Couldn't open the PDF in the default viewer."});
}

// A cached pane is not rendered again when it scrolls, so the view itself has to notice that new
// pages came into reach and ask for their rasters.
TEST_F(PdfViewTest, PagesThatScrollIntoReachAreBuiltAndRenderedInACachedPane) {
    application.bind_keys(bindings());
    show([&](Context& context) {
        // The callback can run again for a later frame, so the view is made only on the first run.
        // Making it anew would lose the loaded document.
        if (!view)
            view = make_entity<PdfView>("Thesis", Prefs{}, context);
        return cached(view, Style().size_full().layout);
    });
    view.update(&PdfView::load, pdf_path());
    settle();
    ASSERT_TRUE(view->document());
    // The last page has no raster at first: pages are rendered when they come near, not all at the
    // load. The scroll of 4800 pixels in all then brings it there.
    EXPECT_FALSE(document().rasters.cache().find(4));
    for (int turn = 0; turn < 12; ++turn)
        scroll(bounds_of("pdf").center(), ScrollDelta::pixels(0, -400));
    settle();
    EXPECT_EQ(view->current_page(), 4u);
    EXPECT_TRUE(document().rasters.cache().find(4));
}

TEST_F(PdfViewTest, MovesToAnotherWindowWithItsFindBarAndBackToItsOwnFit) {
    open_loaded();
    const WindowHandle home = context().handle();
    view.update(&PdfView::open_find, context());
    type("word");
    settle();
    const float home_zoom = view->zoom();

    open([&](Context& context) { return make_entity<tamsi::base::Root>(view, context); }, {500, 700});
    const WindowHandle away = context().handle();
    // The view is in both windows' trees, but shows itself only in its host, so two windows never
    // draw it at once.
    EXPECT_FALSE(find("pdf"));  // Not its host yet.
    view.update(&PdfView::set_host_window, away);
    settle();
    // "word" occurs once on the first page and twice on the last, in "Some words" and "words to
    // end". The find bar and its matches came along with the view.
    EXPECT_TRUE(shows("1 of 3"));
    // The fit follows the host: 468 / 612 is about 0.765 here, against about 1.255 at home, which
    // must return exactly when the view goes back.
    EXPECT_FLOAT_EQ(view->zoom(), (500 - 32) / 612.0f);

    view.update(&PdfView::set_host_window, home);
    use_window(home);
    EXPECT_FLOAT_EQ(view->zoom(), home_zoom);
    EXPECT_TRUE(shows("1 of 3"));
    // An empty handle takes the view out of every window, the one it came from included.
    view.update(&PdfView::set_host_window, WindowHandle());
    settle();
    EXPECT_FALSE(find("pdf"));
}

/// Hover and click take the same way to a link, on the last pages of a long book too, in a pane that
/// scrolling does not render again; and a reload that fails while a document's links are being read leaves it
/// its links.
TEST_F(PdfViewTest, TheLinksOfFarPagesLightUpAndLeadOnThroughAFailedReload) {
    const test::TemporaryFolder folder;
    application.bind_keys(bindings());
    show(
        [&](Context& context) {
            if (!view) {
                view = make_entity<PdfView>("Thesis", Prefs{}, context);
                listening = subscribe<PdfEvent>(view, [this](const PdfEvent& event) { record(event); });
            }
            return cached(view, Style().size_full().layout);
        },
        {800, 600});
    constexpr size_t count = 500;
    // A reload begins as soon as the pages are shown, before their links have come.
    bool reloaded = false;
    bool links_before_text = false;
    const Subscription reloading = observe(view, [&] {
        if (view->document() && !view->document()->links->empty() && view->document()->text->empty())
            links_before_text = true;
        // The flag is set before the load is started, so that this observer starts one reload
        // only, however often the view reports a change afterwards.
        if (!reloaded && view->document()) {
            reloaded = true;
            EXPECT_TRUE(view->document()->links->empty());
            view.update(&PdfView::load, folder / "missing.pdf");
        }
    });
    view.update(&PdfView::load, folder.write("book.pdf", *pdf::long_book(count)));
    settle();
    ASSERT_TRUE(reloaded);
    // The missing file's failure is the only event besides `Shown`. The links of the book must
    // arrive all the same: the failed reload may not call off the reading that was under way.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<LoadFailed>(events[0]));
    ASSERT_EQ(document().links->size(), count);
    // A book's text takes longest to read, and its links do not wait for it.
    EXPECT_TRUE(links_before_text);

    for (const size_t page : {450u, 120u, 0u, 499u}) {
        click(center_of("page-number"));
        type(std::to_string(page + 1));
        press("enter");
        // A little further by the wheel, which scrolls without rendering the pane again.
        scroll(bounds_of("pdf").center(), ScrollDelta::pixels(0, -20));
        settle();
        ASSERT_EQ(view->current_page(), page);
        const pdf::PageLayout& layout = document().layout;
        const Bounds area = bounds_of("pdf");
        // Reads the scroll at each call, so it is right only for the page now on show, after the
        // wheel's step has settled.
        const auto at = [&](const pdf::Rect& rect, float x_in_rect) {
            return Point{area.left() + layout.left(page) + (rect.x0 + x_in_rect) * layout.zoom(),
                         area.top() + layout.top(page) + rect.center_y() * layout.zoom() - page_scroll()};
        };
        for (const pdf::Rect& rect : {pdf::LongBookLink::explicit_rect, pdf::LongBookLink::named_rect}) {
            // Left of the link's text, which starts 4 points in.
            EXPECT_EQ(color_at(at(rect, 1.5f)), 0xFFFFFFu) << page;
            move_mouse(at(rect, 100));
            advance(std::chrono::milliseconds(1000));
            // A link on page index p leads to index 499 - p: from 450 to 49, shown to the user as
            // "Go to page 50", which is 500 - 450. Both links of a page, the explicit and the
            // named one, have the same target.
            EXPECT_TRUE(shows(fmt::format("Go to page {}", count - page))) << page;
            // The same spot was white before the mouse came, also for the second link while the
            // first was lit, so it is the hovered link that is tinted and no other.
            EXPECT_NE(color_at(at(rect, 1.5f)), 0xFFFFFFu) << page;
        }
        click(at(pdf::LongBookLink::named_rect, 100));
        advance(std::chrono::milliseconds(400));
        EXPECT_EQ(view->current_page(), count - 1 - page) << page;
        // Takes the mouse off the links and waits for the tint and the tip to go, so the next
        // page's check for white paper starts clean.
        move_mouse({1, 1});
        advance(std::chrono::milliseconds(1000));
    }
}

}  // namespace
}  // namespace quorbin::application::pdf_view
