/*
 * Checks that the PDF view can move between the main window and a window of its own and is never
 * left without one. Detaching opens the second window, changes the layout and makes that window
 * the host of the view. Attaching, closing the window or losing it from outside all lead back to
 * one window with both panes side by side. Closing the project takes the PDF window along but
 * keeps the layout in the preferences. The window's last position is kept there too, so it can be
 * reopened in the same place.
 */
#include "../workspace_fixture.h"
#include "app/common/app_actions.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/pdf_view/pdf_view.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/pdf_window/placement_state.h"
#include "platform/host/headless/headless_window.h"

namespace quorbin::application::pdf_window {
namespace {

using namespace std::chrono_literals;

class PdfWindowTest : public WorkspaceFixture {
protected:
    void detach() {
        update(
            [&](Context& window) { workspace().update([&](Workspace& self) { detach_pdf(self, window); }); });
        // Windows open and close in work that runs after the update, so the tests may count them
        // only once this has settled.
        settle();
    }
    void attach() {
        update(
            [&](Context& window) { workspace().update([&](Workspace& self) { attach_pdf(self, window); }); });
        settle();
    }

    std::vector<WindowHandle> windows() const { return app().windows(); }
    // Valid only while detached: the main window is at index 0 and the PDF window at 1, and at()
    // throws if there is none. The cast relies on the tests running on the headless host.
    HeadlessWindow& pdf_window() const {
        return static_cast<HeadlessWindow&>(windows().at(1).get()->host_window());
    }
    WindowHandle host() const { return ws().pdf->host_window(); }
};

TEST_F(PdfWindowTest, DetachingTwiceOpensOneWindowThatShowsThePdf) {
    open_project();
    const WindowHandle main = windows().front();
    EXPECT_EQ(host(), main);

    detach();
    detach();
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(pdf_window().title, "paper (PDF)");
    // These are upper bounds because the window may be made smaller to fit the screen.
    EXPECT_LE(pdf_window().content_size().width, 760);
    EXPECT_LE(pdf_window().content_size().height, 860);
    EXPECT_EQ(host(), windows()[1]);
    EXPECT_EQ(ws().view().layout, ViewLayout::PdfWindow);
    EXPECT_EQ(ws().pdf_window->slot.open_window(), windows()[1]);

    attach();
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(host(), main);
    EXPECT_EQ(ws().view().layout, ViewLayout::SideBySide);
    // The place of the window is stored although it was attached and not closed by the user.
    EXPECT_TRUE(Prefs::current().pdf_window);
}

TEST_F(PdfWindowTest, CloseWindowThereGivesThePdfBackAndLeavesTheMainWindowWhereItWas) {
    open_project();
    const auto main_window = Prefs::current().window;
    detach();
    ASSERT_EQ(windows().size(), 2u);
    windows()[1].update([](Context& window) { window.dispatch_action(CloseWindow{}); });
    settle();
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(ws().view().layout, ViewLayout::SideBySide);
    // Closing the PDF window must not count as closing the last window, which would end the
    // application.
    EXPECT_FALSE(WorkspaceFixture::host.has_quit());
    EXPECT_EQ(Prefs::current().window, main_window);
}

TEST_F(PdfWindowTest, ClosingTheWindowGivesThePdfBackAndRemembersWhereItWas) {
    // A stored place gives the window a known start, and means the preference already holds a
    // value when it is read before the save below.
    Prefs::edit([](Prefs& prefs) { prefs.pdf_window = WindowState{{.bounds = {{10, 10}, {600, 500}}}}; });
    open_project();
    detach();
    ASSERT_EQ(windows().size(), 2u);
    pdf_window().placement.bounds.origin = {120, 80};
    pdf_window().delegate.bounds_changed();
    // The position is saved only after the window has rested. The second move comes at 200 ms and
    // starts the wait anew: 400 ms after it nothing is saved, though 600 ms have passed since the
    // first move, and 600 ms after it the new place is stored.
    advance(200ms);
    pdf_window().placement.bounds.origin = {140, 90};
    pdf_window().delegate.bounds_changed();
    advance(400ms);
    EXPECT_NE(Prefs::current().pdf_window->bounds.origin, Point(140, 90));
    advance(200ms);
    ASSERT_TRUE(Prefs::current().pdf_window);
    EXPECT_EQ(Prefs::current().pdf_window->bounds.origin, Point(140, 90));

    pdf_window().delegate.close_requested();
    settle();
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(ws().view().layout, ViewLayout::SideBySide);
    EXPECT_EQ(host(), windows().front());

    // The next one opens where this one was.
    detach();
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(pdf_window().placement.bounds.origin, Point(140, 90));
}

TEST_F(PdfWindowTest, AWindowDestroyedFromOutsideGivesThePdfBack) {
    open_project();
    detach();
    ASSERT_EQ(windows().size(), 2u);
    // Here the window is already gone and no close was requested first, so the view must be
    // recovered without its help.
    pdf_window().delegate.destroyed();
    settle();
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(ws().view().layout, ViewLayout::SideBySide);
    EXPECT_EQ(host(), windows().front());
}

TEST_F(PdfWindowTest, GoesWithItsProjectAndComesBackWithTheNext) {
    open_project();
    detach();
    ASSERT_EQ(windows().size(), 2u);
    dispatch(ShowProjects{});
    ASSERT_TRUE(wait_until([&] { return !workspace(); }));
    settle();
    EXPECT_EQ(windows().size(), 1u);
    // The layout is not reset to side by side, as it is when the PDF window alone closes. This is
    // what brings the window back with the next project.
    EXPECT_EQ(Prefs::current().view.layout, ViewLayout::PdfWindow);
}

TEST_F(PdfWindowTest, WithTheEditorAloneFindInPdfShowsThePdfBesideItAndAFailedJumpDoesNot) {
    open_project();
    open_file("main.tex");
    dispatch(EditorOnly{});
    dispatch(GoToPdf{});
    EXPECT_TRUE(told("Recompile first"));
    EXPECT_EQ(ws().view().layout, ViewLayout::Editor);

    // The find bar has the keys, so it must be on screen.
    dispatch(pdf_view::FindInPdf{});
    EXPECT_EQ(ws().view().layout, ViewLayout::SideBySide);
    type("xyz");
    ASSERT_TRUE(ws().pdf->find());
    EXPECT_EQ(ws().pdf->find()->input->value(), "xyz");
    // The unchanged source shows that the typed letters went to the find bar alone.
    EXPECT_EQ(text(), "\\documentclass{article}\n");
}

}  // namespace
}  // namespace quorbin::application::pdf_window
