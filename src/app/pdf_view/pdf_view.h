#pragma once

#include "app/common/overflow.h"
#include "os/files.h"
#include "pdf/find.h"
#include "pdf/links.h"
#include "pdf/load.h"
#include "pdf/navigation.h"
#include "pdf/page_cache.h"
#include "pdf/page_text.h"
#include "pdf/synctex.h"
#include "platform/element/scroll_handle.h"
#include "platform/paint/image.h"
#include "platform/window/context.h"

#include <functional>
#include <variant>

namespace quorbin::tamsi::base::input {
class InputBaseState;
struct InputEvent;
}  // namespace quorbin::tamsi::base::input

namespace quorbin::tamsi {
class PopupMenu;
}

namespace quorbin::application {
struct Prefs;
}

namespace quorbin::application::pdf_view {

using InputState = tamsi::base::input::InputBaseState;

/// What the view knows of the compile that will replace its document.
enum class CompileMark : std::uint8_t {
    Idle,
    Compiling,
    /// The last compile made no PDF, so the one shown, if any, is older.
    Failed,
};

/// Why a load failed; the host shows it as the outcome of its compile.
struct LoadFailed {
    std::string text;
};

/// A load succeeded and its document is shown: a failure that an earlier load reported is over.
struct Shown {};

/// A message for the user, shown as a notification in the window that shows the PDF.
struct Notice {
    std::string text;
};

/// A place in the sources found by inverse search. The path is as TeX wrote it: the host checks that it lies
/// in the project before it opens it.
struct OpenSource {
    Path path;
    std::uint32_t line = 0;  ///< From 1.

    bool operator==(const OpenSource&) const = default;
};

/// What the view tells its hosts.
using PdfEvent = std::variant<LoadFailed, Shown, Notice, OpenSource>;

using Rasters = pdf::PageRasters<Image>;

/// The first pages of a document, ready to draw.
struct FirstRasters;

/// The document on show. Its `bytes` pointer tells it from the next: what a background job made for other
/// bytes is dropped.
struct Loaded {
    Path path;
    /// Read just before the bytes, so that a change made meanwhile is noticed.
    std::optional<os::FileTime> modified;
    pdf::Bytes bytes;
    /// The column of pages at the present zoom.
    pdf::PageLayout layout;
    Rasters rasters;
    /// True while the pages that scrolled into view are being rendered.
    bool rasterising = false;
    // These come a moment after the pages. Until then the lists are empty and there is no SyncTeX.
    /// Whether the links and SyncTeX have been read, whether or not there were any.
    bool extras_read = false;
    std::shared_ptr<const std::vector<pdf::PageText>> text;
    std::shared_ptr<const std::vector<pdf::PageLinks>> links;
    std::shared_ptr<const pdf::SyncTex> synctex;
    /// Whether the SyncTeX file is there but could not be read.
    bool synctex_damaged = false;

    size_t page_count() const { return layout.page_count(); }
};

/// The open page-number box.
struct PageJump {
    Entity<InputState> input;
    Subscription subscription;
};

/// The find bar's state, which outlives the bar.
struct FindState {
    Entity<InputState> input;
    pdf::Matches matches;
    /// The search under way.
    Task<> task;
    /// Counts the searches begun, so that a late result is known.
    std::uint64_t generation = 0;
    Subscription subscription;

    /// Forgets the matches and any search under way.
    void reset();
};

/// What the toolbar offers, in the order of the "More" menu.
enum class PdfTool : std::uint8_t { SaveAs, Preview, Find, FitWidth, FitPage };

/// A forward-search box: where a source line landed.
using Highlight = std::vector<pdf::PageRect>;

/// The compiled PDF of a project, in the project's window or in a window of its own: both host this one
/// entity, and it draws only in the window that `host_window` names. Emits `PdfEvent`.
class PdfView final : public View {
public:
    /// `title` is the project's name, which a saved copy is offered under.
    PdfView(std::string title, const Prefs& prefs, Context& context);
    ~PdfView() override;

    // The document.

    /// Reads the PDF in the background, keeping the place; its text, links and SyncTeX follow. The document
    /// shown stays until the new one is ready, which is a `Shown`; a failure is a `LoadFailed` and leaves it.
    void load(Path path);
    /// Shows no PDF.
    void clear();
    /// Null while none is shown.
    const Loaded* document() const { return loaded_ ? &*loaded_ : nullptr; }
    /// Whether a load of `path` is under way that was asked for while the file had been modified at
    /// `modified`: loading it again would only start over.
    bool is_loading(const Path& path, std::optional<os::FileTime> modified) const;
    /// The host sets it as compiles start, stop, or end without a PDF. A load sets it back to `Idle`.
    void set_compile_mark(CompileMark mark);
    CompileMark compile_mark() const { return compile_mark_; }

    // Where it is drawn.

    const FocusHandle& focus_handle() const { return focus_; }
    /// The window it was made in.
    WindowHandle home_window() const { return home_window_; }
    /// The window that shows it; empty while none does.
    WindowHandle host_window() const { return host_window_; }
    /// Redraws if it changes.
    void set_host_window(WindowHandle window);

    // Source jumps. A failure is a sentence for the user. One asked for while the document's SyncTeX is
    // still being read is made once it has been, and its failure is then a `Notice`.

    /// Scrolls to what `line` (from 1) of `file` produced, and highlights it for a moment.
    Result<> show_source_line(const Path& file, std::uint32_t line);
    /// Emits the `OpenSource` of the highlight, or else of the middle of the view.
    Result<> go_to_code();

    // Elsewhere.

    /// Asks where to, and writes a copy of the document there. The outcome is a `Notice`.
    void save_as();
    /// Hands the file to the desktop's PDF viewer.
    void open_in_preview();
    /// How an address from a link is opened.
    void set_url_opener(std::function<void(const std::string&)> open) { open_url_ = std::move(open); }

    // Zoom and pages.

    pdf::Zoom zoom_choice() const { return zoom_choice_; }
    /// Pixels a point, as shown.
    float zoom() const { return zoom_; }
    /// Applies `choice` and remembers it in the preferences.
    void set_zoom(pdf::Zoom choice);
    void next_page();
    void prev_page();
    void first_page();
    void last_page();
    /// The page at the middle of the view.
    size_t current_page() const;
    /// How far the pages are scrolled: the offset is 0 at the top, and negative further down.
    Point scroll_offset() const { return scroll_.offset(); }

    // Find.

    /// Shows the find bar, with its query selected, and searches again.
    void open_find(Context& context);
    void close_find(Context& context);
    /// Null while the bar is not shown.
    const FindState* find() const { return find_shown_ && find_ ? &*find_ : nullptr; }
    void next_match();
    void previous_match();

    /// Runs a tool of the toolbar.
    void use_tool(PdfTool tool, Context& context);

    // Selection.

    const std::optional<pdf::Selection>& selection() const { return selection_; }
    /// The text selected, in reading order; empty if none is.
    std::string selected_text() const;
    const Highlight& highlight() const { return highlight_; }

    Element render(Context& context) override;

private:
    /// A link under the pointer when the button went down, and where.
    struct PressedLink {
        pdf::LinkId link;
        Point position;
    };

    // pdf_view.cpp
    void show_first_pages(Result<FirstRasters>& first);
    /// Frees the PDF shown, if any, on the drop thread.
    void drop_loaded();
    void show_extras(pdf::Bytes bytes, pdf::Extras extras);
    void show_text(pdf::Bytes bytes, std::vector<pdf::PageText> text);
    void emit_notice(std::string text) const;

    // navigation.cpp
    /// The page area, in column coordinates.
    pdf::Viewport view_rect() const;
    /// The same, at least as tall as the scroll area: for choosing pages.
    pdf::Viewport range_view() const;
    void scroll_to(const pdf::Viewport& view);
    void apply_zoom();
    /// The same, for the frame being drawn: it notifies nobody.
    void fit_zoom();
    void open_page_jump(Context& context);
    void on_page_jump_event(const tamsi::base::input::InputEvent& event, Context& context);
    void commit_page_jump(Context& context);
    void cancel_page_jump();
    /// Whether a field of the view has the keyboard, which then gets the page keys.
    bool input_focused(const Context& context) const;

    // rasters.cpp
    pdf::RasterKind wanted_raster() const;
    /// The pages in view, and with their neighbours: those to lay out and render.
    Range pages_on_screen() const;
    Range pages_at_hand() const;
    void refresh_raster();
    void rerender(pdf::Bytes bytes, pdf::RasterKind kind);
    void ensure_rasterised(Range pages);
    void fill_in(const pdf::Bytes& bytes, pdf::RasterKind kind, Result<Rasters::Cache::Images>& images);
    void recolour();

    // pointer.cpp
    Point to_column(Point position) const;
    std::optional<pdf::Caret> caret_at(Point position) const;
    std::optional<pdf::LinkId> link_under(Point position) const;
    void mouse_down(Point position, int click_count, Context& context);
    void drag_to(Point position);
    void mouse_up(std::optional<Point> position);
    void open_link(pdf::LinkId link);
    void copy_selection();
    Result<> emit_inverse(pdf::PagePoint point);
    /// Whether a jump must wait for the SyncTeX of the document shown, and if so keeps `jump` for then.
    bool waits_for_synctex(std::function<Result<>(PdfView&)> jump);

    // find_state.cpp
    FindState make_find(std::string text, Context& context);
    void on_find_event(const tamsi::base::input::InputEvent& event);
    void refind(bool jump);
    void show_matches(std::uint64_t generation, std::vector<pdf::Match> found, bool jump);
    void show_current_match();

    // render.cpp
    void follow_window(Context& context);
    void follow_root(Context& context);
    void measured(std::span<const Bounds> children, Context& context);
    Element render_pages(Range pages, Context& context);
    Element render_page(size_t page, Context& context);
    Element render_find_bar(Context& context);

    // toolbar.cpp
    Element render_toolbar(Context& context);
    Element render_tool(PdfTool tool, Context& context);
    bool is_selected(PdfTool tool) const;
    Element render_zoom(Context& context);
    /// The page steps, with the page's label between them when `labelled`, each measured for the row.
    Element render_page_steps(bool labelled, Context& context);
    void zoom_menu(tamsi::PopupMenu& menu);
    void more_menu(tamsi::PopupMenu& menu, size_t shown);

    std::string title_;
    FocusHandle focus_ = FocusHandle::create();
    WindowHandle home_window_;
    WindowHandle host_window_;
    /// The window it was last drawn in.
    WindowHandle last_window_;
    /// The size of the page area, as last measured in the home window while it was shown elsewhere.
    std::optional<Size> saved_viewport_;

    std::optional<Loaded> loaded_;
    /// The file of the load under way, as it was when the load was asked for.
    struct Loading {
        Path path;
        std::optional<os::FileTime> modified;
    };
    std::optional<Loading> loading_;
    CompileMark compile_mark_ = CompileMark::Idle;

    pdf::Zoom zoom_choice_;
    float zoom_ = 1;
    float scale_factor_ = 1;
    ScrollHandle scroll_;
    /// The page area, as last measured.
    Size viewport_;
    /// The toolbar, the find bar and the banner above the page area.
    float chrome_height_ = 0;
    /// The box that the view filled when it last rendered, in the window it was drawn in; see `follow_root`.
    std::optional<Size> root_;
    Overflow toolbar_widths_;

    std::optional<pdf::Selection> selection_;
    bool dragging_ = false;
    std::optional<PressedLink> pressed_link_;
    Highlight highlight_;
    std::optional<FindState> find_;
    bool find_shown_ = false;
    std::optional<PageJump> page_jump_;
    std::function<void(const std::string&)> open_url_;
    /// The last jump asked for before the SyncTeX came.
    std::function<Result<>(PdfView&)> waiting_jump_;

    // Each holds at most one piece of work: a new one cancels the one it replaces.
    Task<> load_task_;
    Task<> extras_task_;
    Task<> link_task_;
    Task<> raster_task_;
    Task<> fill_task_;
    Task<> zoom_save_task_;
    Task<> highlight_task_;
};

}  // namespace quorbin::application::pdf_view
