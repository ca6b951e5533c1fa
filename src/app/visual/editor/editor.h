#pragma once

#include "app/visual/completion/state.h"
#include "app/visual/editor/frame.h"
#include "app/visual/input/text_input.h"
#include "app/visual/rows/built.h"
#include "app/visual/rows/comment_ranges.h"
#include "latex/projection/projection.h"
#include "platform/element/element.h"
#include "platform/element/list.h"
#include "platform/element/scroll_handle.h"
#include "platform/entity/subscription.h"
#include "platform/input/clipboard.h"
#include "platform/input/events.h"
#include "platform/input/focus.h"
#include "platform/input/input_handler.h"
#include "platform/paint/color.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"
#include "platform/window/window_handle.h"
#include "support/function_ref.h"
#include "support/range.h"
#include "tamsi/base/input/buffer/undo_manager.h"
#include "tamsi/base/scroll/auto_scroll.h"
#include "tamsi/base/text/model/extensions.h"
#include "tamsi/base/text/render/ahead.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quorbin {
class Div;
}
namespace quorbin::latex::editing {
struct Edit;
}
namespace quorbin::math {
class Preamble;
}
namespace quorbin::tamsi {
struct CodeReading;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::tamsi::base::text {
struct NodeContext;
}

// What the editor holds or names that folders of its own define.
namespace quorbin::application::visual {
class Assets;
struct Request;
}  // namespace quorbin::application::visual
namespace quorbin::application::visual::find {
struct Find;
}
namespace quorbin::application::visual::rows {
class RowCache;
struct RowSources;
}  // namespace quorbin::application::visual::rows
namespace quorbin::application::visual::spell {
struct Spelling;
struct SpellState;
}  // namespace quorbin::application::visual::spell
namespace quorbin::application::visual::tips {
struct Tips;
}
namespace quorbin::application::visual::toolbar {
struct Toolbar;
}

// The visual editor: the body of the open LaTeX file drawn as a document and edited in place. It owns no
// text: the source editor's state holds the only copy of the file, its selections and its one undo history,
// and every edit made here goes into that state and comes back through `sync`.
namespace quorbin::application::visual::editor {

/// Rows laid out beyond the visible area, so that scrolling a little shows finished rows.
constexpr float row_overdraw = 600;

using latex::projection::At;

using latex::projection::ChunkId;
using latex::projection::LeafKey;

/// Why the projection is brought into step with the source.
enum class SyncReason : std::uint8_t {
    /// A file was opened to show a given place: the caret is only snapped to a caret stop.
    Targeted = 0,
    /// A file was opened with no place to show: a caret at the very start goes to the body's start.
    Fresh = 1,
    /// This editor changed the source or the view itself, and has done the caret's bookkeeping.
    Internal = 2,
    /// The source changed or moved by itself.
    Outside = 3,
};

/// What a caller of `select` says about the caret besides its place.
struct CaretIntent {
    enum class Kind : std::uint8_t {
        /// Keyboard motion: keeps `goal` and the side, and scrolls the caret into view.
        Moved,
        /// Forgets the goal, takes the later side, and scrolls the caret into view.
        Reset,
        /// The pointer put it there: takes the hit's side and forgets the goal, without scrolling.
        Pointer,
        /// Changes nothing besides the selection.
        Keep,
    };
    Kind kind = Kind::Reset;
    motion::Goal goal;
    bool after = true;

    static CaretIntent moved(motion::Goal goal, bool after) { return {Kind::Moved, goal, after}; }
    static CaretIntent reset() { return {Kind::Reset, {}, true}; }
    static CaretIntent pointer(bool after) { return {Kind::Pointer, {}, after}; }
    static CaretIntent keep() { return {Kind::Keep, {}, true}; }
};

/// What the last `sync` established.
struct Synced {
    std::uint64_t version = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const Synced&) const = default;
};

/// A Page Up or Down whose caret placement waits for the next layout.
struct PageMove {
    Point target;
    float delta = 0;
    /// The rows' scroll offset when it was asked for, and their top. The scroll is measured from the top:
    /// rows measured above it meanwhile change the offset though nothing scrolled.
    float scroll = 0;
    ListOffset top;
    /// Page steps still to do, signed by direction.
    int steps = 0;
    bool extend = false;
};

/// Where the caret stood in the last frame that showed it in view, so that rows changing height above it
/// (pictures that come, a row rebuilt) leave it where it is on screen.
struct CaretAnchor {
    Range selection;
    std::size_t head = 0;
    bool after = true;
    /// The rows' top as they were left, which any scroll moves and rows changing height do not.
    ListOffset top;
    /// The caret's top below the viewport's.
    float y = 0;
    std::size_t row = 0;
    /// The caret's top below its row's, for a row that is measured but not laid out.
    float in_row = 0;
    /// The view's width then.
    float width = 0;
};

/// Where a switch from the source editor puts the rows: the line that the source editor had at its top at the
/// view's top, and the caret inside the view when it was inside the source editor's. Formulas still waiting
/// for their pictures show as their source, wider and taller than the pictures, so the place is found again
/// as the pictures of the rows in view come, until none waits or the user scrolls, types or clicks.
struct SwitchPlace {
    std::size_t top = 0;
    bool caret = false;
    Range selection;
    std::uint64_t version = 0;
    /// The typesetting runs that had ended when the place was last found.
    std::uint64_t runs = 0;
    /// Whether the rows have been laid out with it once.
    bool placed = false;
    /// Moves made since the last run ended, which a layout that never settles cannot make forever.
    std::uint8_t moves = 0;
};

/// What one row's highlights came to, kept for as long as its view and the ranges that meet it stay.
struct DecoratedRow {
    /// Of the ranges that meet the row, each layer's own, with its colour and map.
    struct Layer {
        std::vector<std::pair<At, At>> ranges;
        Hsla color;
        bool second = false;

        bool operator==(const Layer&) const = default;
    };

    /// None while no range meets the row.
    std::shared_ptr<const latex::projection::ChunkView> view;
    At start;
    std::vector<Layer> layers;
    tamsi::base::text::LeafColorRanges backgrounds;
    tamsi::base::text::LeafColorRanges underlines;
};

/// The caret's side where one offset has two places on screen, and the vertical goal, around a trial edit.
struct SavedCaret {
    std::optional<ChunkId> raw;
    motion::Goal goal;
    std::size_t anchor = 0;
    std::size_t head = 0;
    bool after = true;
};

/// Where the last press went: a caret place, or a control inside a row.
struct LastPress {
    struct Control {};
    std::variant<motion::Caret, Control> place;
};

/// The preview of the inline formula that holds the caret; `math_tip.h` defines the tip itself.
namespace math_tip {

struct Tip;

struct Dismissed {
    std::size_t anchor = 0;
};

using State = std::variant<std::monostate, Dismissed, std::unique_ptr<Tip>>;

}  // namespace math_tip

/// Emitted once the projection that `VisualEditor::hurry` asked for is made, or is no longer being made.
struct ProjectionMade {};

/// The hover tooltip's subject and the caret tooltip's key, as far as synchronisation resets them.
struct HoverTip {
    enum class Kind : std::uint8_t { Reference, Comment };
    struct Subject {
        Kind kind = Kind::Reference;
        std::uint64_t key = 0;
        bool operator==(const Subject&) const = default;
    };
    std::optional<Subject> subject;
    Task<> pending;

    void close() {
        subject.reset();
        pending = {};
    }
};

class VisualEditor final : public View, public InputHandler {
public:
    VisualEditor(Entity<tamsi::base::input::InputBaseState> source, Entity<Assets> assets);
    ~VisualEditor() override;

    Element render(Context& context) override;

    // Synchronisation.

    /// Brings the projection, the rows and the shown selection into step with the source.
    void sync(SyncReason reason);
    /// Switches the view on or off.
    void activate(bool shown, SyncReason reason);
    /// After a switch from the source editor: shows the line at `top` at the view's top and, when
    /// `caret_shown`, keeps the caret in view, for as long as the rows in view change height as their
    /// pictures come.
    void place_after_switch(std::size_t top, bool caret_shown);
    /// The workspace loaded another file into the source; `built` is its projection, made by
    /// `project_opened` as the file was read, or none.
    void file_opened(bool shown, SyncReason reason,
                     std::optional<latex::projection::Projection> built = std::nullopt);
    /// What `project_opened` starts from: a projection of no text yet with this one's settings.
    latex::projection::Projection opening_copy() const { return projection.unsynced_copy(); }
    /// Whether the source holds a LaTeX file, which alone is projected while the view is hidden.
    void set_latex(bool latex);
    /// Before a switch to this view: whether the switch would project a large text whole in its frame. If so,
    /// a worker makes the projection at once (or the one under way is kept), and `ProjectionMade` follows.
    bool hurry();
    void set_numbers(std::optional<latex::labels::Numbers> numbers);
    void set_preamble(math::Preamble preamble, std::string main_preamble,
                      std::optional<std::string> from_head = std::nullopt);
    void set_cite_keys(std::shared_ptr<const std::set<std::string>> keys);
    void set_image_chapters(std::vector<std::string> chapters);
    /// What the document's body holds before the open file; none for the main document.
    void set_numbering_prelude(std::shared_ptr<const latex::projection::NumberingPrelude> prelude);
    void numbers_stale();
    /// The body text size in pixels, from the editor font size.
    void set_text_size(float size);

    // Edits and history.

    /// Applies `edit` to the source as one undo step, and follows it.
    void apply(const latex::editing::Edit& edit, Context& window);
    /// Applies `edit` as typing, which joins the run of typing around it in one undo step unless it breaks a
    /// line.
    void apply_typed(const latex::editing::Edit& edit, Context& window);
    /// Applies `edit`, which removes what lies before the caret (or after it, `forward`) and nothing else, as
    /// Backspace (Delete) does in the source editor: a run of them is one undo step.
    void apply_deleted(const latex::editing::Edit& edit, bool forward, Context& window);
    /// An edit source: the edit that a command makes of the whole text at a selection, or why it makes none.
    using EditSource = std::function<Result<latex::editing::Edit>(std::string_view text, Range selection)>;
    /// Runs a command through the balancing rules at the selection; shows a refusal.
    void apply_edit(std::uint8_t kind, const EditSource& edit, Context& window);
    void history(bool undo, Context& window);
    void select(std::size_t anchor, std::size_t head, CaretIntent intent);
    /// Shows the chunk under the caret as LaTeX, or back as a document.
    void toggle_raw();

    // Geometry of the last frame.

    /// The caret's window position and the leaf it stands in; none when that leaf is not laid out.
    std::optional<std::pair<Point, const LeafGeometry*>> caret_place(std::size_t offset, bool after) const;
    /// The caret rectangle of the selection's head, when laid out.
    std::optional<Bounds> caret_bounds() const;
    /// The caret as it is drawn: within what its table cell shows.
    std::optional<Bounds> shown_caret() const;
    /// The source offset shown at the top of the view.
    std::optional<std::size_t> top_source(std::optional<std::size_t> hint) const;
    SavedCaret saved_caret() const;
    /// The text shown for a source range, when the source still holds `expected` there.
    std::optional<std::string> drawn(std::size_t start, std::size_t end, std::string_view expected) const;
    /// What the work on a frame's fresh geometry asks for.
    struct Prepainted {
        /// Another frame.
        bool again = false;
        /// The rows scrolled to the place a switch asked for, or to keep the caret where it was on screen,
        /// and are to be laid out again there, in this frame.
        bool moved = false;
    };
    /// The work that needs the fresh geometry.
    Prepainted finish_prepaint(Frame frame, Bounds bounds, std::optional<Range> decorated);
    /// The caret to paint while focused, after the focus bookkeeping, and when its blinking started.
    struct Caret {
        Bounds bounds;
        Instant blinks_from;
    };
    std::optional<Caret> caret_step(bool focused);
    /// Whether a caret that started blinking at `from` shows at `at`, and until when.
    static std::pair<bool, Instant> blink_phase(Instant from, Instant at);

    /// The element of one row. Reuses the chunk's cached row when nothing that it shows changed.
    Element render_chunk(std::size_t index, Context& context);
    /// For row `index`, if it holds the caret: the parts of a long list in it to build, about what is shown
    /// and about the caret, and the caret's leaf.
    void place_band(std::size_t index, rows::RowSources& sources) const;
    void set_comment_ranges(std::vector<std::pair<At, At>> ranges, Hsla colour);

    // Keys (visual/input/keys.cpp).

    /// Registers the listeners of the editing and motion actions on the editing surface.
    Div on_keys(Div element);
    /// Selects up to `target`, from the selection's anchor when extending.
    void go(std::size_t target, bool side, bool extend, motion::Goal column);
    void move_along(bool forward, bool by_word, bool extend);
    void move_line(bool down, bool extend);
    void move_to_line_edge(bool end, bool extend);
    /// The body's first caret stop or the document's last caret place.
    void body_edge(bool end, bool extend);
    void page(bool down, bool extend);
    void escape(Context& window);
    void enter(bool secondary, bool line_break, Context& window);
    void cut(Context& window);
    void select_all();
    /// What typing, deleting, cutting or pasting replaces: the whole file while the selection is still the
    /// one Select All left, else the active selection.
    Range edited_range() const;
    void delete_at(bool forward, bool by_word, Context& window);
    /// After a deletion: remembers where `edit` left the caret, when that was in blanks that the caret was
    /// then shown past.
    void remember_left_in_blanks(const latex::editing::Edit& edit);
    /// Puts the caret back where a deletion left it before typing there.
    void take_left_in_blanks();
    void delete_to_line_edge(bool end, Context& window);
    void tab(bool outdent, Context& window);
    void indent_item(bool outdent, Context& window);

    // Text input and composition (visual/input/text_input.cpp). Offsets are UTF-16 units of the source.

    std::optional<Utf16Selection> selected_text_range(Context& window) override;
    std::optional<Utf16Range> marked_text_range(Context& window) override;
    std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>& adjusted,
                                              Context& window) override;
    void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                               Context& window) override;
    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                        std::optional<Utf16Range> selection, Context& window) override;
    void unmark_text(Context& window) override;
    std::optional<Bounds> bounds_for_range(Utf16Range range, Bounds element_bounds, Context& window) override;
    std::optional<Utf16> character_index_for_point(Point point, Context& window) override;
    bool accepts_text_input(Context& window) override;
    /// Commits typed text at the selection, or over the marked text, through the typing rules.
    void type_text(std::string_view text, Context& window);
    /// Takes a composition out of the source again; the selection from before it, when that worked.
    std::optional<Range> uncompose(const std::optional<input::Composing>& record);
    /// Leaves the active selection alone in the source, and starts a new undo step for what is typed next.
    void collapse_cursors_and_end_typing_run();

    // The clipboard (visual/input/clipboard.cpp).

    /// Takes a clipboard item that is a file or a picture; answers whether it did.
    using PasteHandler = std::function<bool(const ClipboardItem& item, Context& window)>;
    /// Puts the selection's LaTeX on the clipboard; false when nothing is selected.
    bool copy();
    /// Pastes the clipboard's text; with `plain`, as LaTeX source whatever it looks like.
    void paste(bool plain, Context& window);
    /// Pastes LaTeX as itself, and rich text converted to LaTeX for its place.
    void rich_paste(Context& window);
    void set_on_paste(PasteHandler handler);

    // The pointer (visual/input/pointer.cpp).

    void mouse_down(const MouseDownEvent& event, Context& window);
    void context_menu(const MouseDownEvent& event, Context& window);
    /// Follows drags and releases anywhere in the window during the next frame.
    void track_pointer(Context& window);
    void mouse_dragged(const MouseMoveEvent& event, Context& window);
    void drag_to(Point point);
    void end_drag();
    /// A press on a control inside a row.
    void press_control(const rows::ChunkAction& action, std::uint64_t clicks, Context& window);

    // Spelling (visual/input/spell.cpp).

    void set_spelling(std::optional<spell::Spelling> spelling);
    /// Takes the marks as they stand now.
    void sync_misspelled();
    void learn_spelling();
    void correct_spelling(std::string_view replacement, Context& window);

    // Completion (visual/completion/completion.cpp): the source editor's list, shown and driven here.

    /// Asks the source editor for the completions of the word before the caret.
    void show_completions(Context& window);
    /// Closes the list; an answer asked for before now never fills in on Enter.
    void dismiss_completion();
    /// Moves the pick through a shown list; false when none shows.
    bool move_pick(int step);
    /// Accepts the picked item of a shown list; false when none shows.
    bool accept_pick(Context& window);
    /// Accepts an item of the present list; nothing past its end.
    void accept_completion(std::size_t index, Context& window);
    /// Inserts `item` over `start`..`end` through the source editor, then steps past a closing brace.
    void insert_suggestion(const completion::Item& item, std::size_t start, std::size_t end, Context& window);
    /// Where no list shows: inserts the first suggestion of an answer that came for this caret since the
    /// last dismissal. True when it did.
    bool enter_first_suggestion(Context& window);
    /// Escape: true when it closed a list or took back a pending key.
    bool escape_completion(Context& window);
    /// Forgets the pending key; true when it was there and its insertion has been undone.
    bool drop_pending_key(Context& window);
    /// Lets the pending key go once the caret leaves it, the focus goes or the text changes.
    void watch_pending_key(Context& window);

    /// The rules and bars of the tables laid out in the last frame (visual/input/table_rules.cpp).
    std::vector<Bounds> table_rules() const;

    /// The head of the source's active selection.
    std::size_t head() const;
    /// The source's active selection.
    Range selection() const;
    bool is_shown() const { return shown; }

    // The entity's data.

    Entity<tamsi::base::input::InputBaseState> source;
    FocusHandle focus;
    latex::projection::Projection projection;
    ListState rows;
    Frame geometry;
    Entity<Assets> assets;
    std::unique_ptr<rows::RowCache> row_cache;
    tamsi::base::text::SharedExtensions extensions;
    std::shared_ptr<const tamsi::base::text::NodeContext> render_context;
    /// How the rows shown as LaTeX source read, with the theorems that the document declares, for which it
    /// was made; none while it declares none.
    std::shared_ptr<const tamsi::CodeReading> source_reading;
    latex::projection::TheoremNames source_reading_theorems;
    /// Where each table that scrolls sideways is scrolled, by the leaf of its first cell, while its chunk has
    /// a view: the row that holds the caret draws its blocks apart from the others, and a table keeps its
    /// place as the caret or a find step comes into its row and leaves it.
    std::shared_ptr<std::unordered_map<LeafKey, ScrollHandle>> table_scrolls =
        std::make_shared<std::unordered_map<LeafKey, ScrollHandle>>();
    /// What the leaves paint behind their text in the present frame.
    std::shared_ptr<const tamsi::base::text::LeafColorRanges> backgrounds;
    /// The find bar's hits in the decorated rows, which the surface paints over the rows as laid out.
    std::shared_ptr<const tamsi::base::text::LeafColorRanges> found;
    /// The find bar's hits in the notes that the decorated rows' statement titles show, by chunk.
    std::shared_ptr<const std::unordered_map<ChunkId, rows::NoteMarks>> note_marks;
    /// The rows decorated in the last frame, by chunk.
    std::unordered_map<ChunkId, DecoratedRow> decorated_rows;
    /// How many rows have been decorated afresh, over the editor's life.
    std::size_t rows_decorated = 0;
    rows::CommentRanges comment_ranges;
    HoverTip hover;
    math_tip::State math_tip;
    /// The cards over references, citations, labels, links and files.
    std::unique_ptr<tips::Tips> tips;
    std::vector<Subscription> subscriptions;
    /// While the view is hidden: the wait for the source to rest and the projection then built for it on a
    /// worker, and the text version it was started for.
    Task<> ahead;
    /// Builds the rows about the caret while hidden, a few in each turn of the main thread.
    Task<> rows_ahead;
    /// All the rows about the caret that the pictures were last asked ahead of are built.
    bool rows_ahead_built = false;
    /// Draws the glyphs of the text of the rows built ahead, a few words in each turn of the main thread.
    Task<> text_ahead;
    /// The words that drawing ahead has drawn: the glyphs that the window's caches hold already, which a rest
    /// after an edit does not shape and draw again.
    tamsi::base::text::WordsAhead words_ahead;
    /// The rows whose every word the last drawing ahead drew, and the look it drew them in: a rest after an
    /// edit looks only through the rows built since, those about the caret that the edit left are as drawn.
    struct RowsDrawnAhead {
        std::vector<std::weak_ptr<const rows::Built>> rows;
        FontFamily font_family;
        Hsla color;
        float text_size = 0;
    };
    RowsDrawnAhead rows_drawn_ahead;
    /// Installed by the workspace: the window that the text of the rows is drawn ahead in while hidden.
    WindowHandle window;
    /// Waits for a caret moved in the source alone to rest, before the rows about it are built.
    Task<> caret_resting;
    std::optional<std::uint64_t> ahead_version;
    /// The worker is building it.
    bool ahead_building = false;
    /// A compile gave new numbers since the projection was made.
    bool numbers_behind = false;
    /// The source holds a LaTeX file; a bibliography or a log is never projected.
    bool latex = true;
    /// A switch waits for the projection being made ahead.
    bool hurried = false;
    /// What the pictures were last asked for ahead of: the projection's text version, the chunk about which
    /// they were and the caret in it, the typesetting preamble and the text size.
    struct PicturesAhead {
        std::uint64_t version = 0;
        std::size_t chunk = 0;
        std::size_t caret = 0;
        std::uint64_t preamble = 0;
        float text_size = 0;

        bool operator==(const PicturesAhead&) const = default;
    };
    std::optional<PicturesAhead> pictures_ahead;
    /// Where the caret that `caret_resting` waits for stands.
    std::optional<std::size_t> resting_caret;
    std::optional<Synced> synced;
    std::optional<std::pair<std::size_t, std::size_t>> drag;
    std::optional<SwitchPlace> switched;
    /// The typesetting runs that had ended when the rows around the view last had those whose pictures came
    /// measured again.
    std::uint64_t remeasured_runs = 0;
    std::optional<rows::Palette> palette;
    motion::Goal goal;
    Instant blink_epoch;
    std::optional<Instant> last_key_at;
    std::optional<PageMove> page_move;
    std::optional<CaretAnchor> caret_anchor;
    std::optional<LastPress> last_press;
    Range visible_rows;
    /// The height of the box that the editor was last rendered in.
    float rendered_height = 0;
    Bounds viewport;
    float text_size = 16;
    bool shown = false;
    bool focused = false;
    /// Repaints follow the focus coming and going.
    bool follows_focus = false;
    bool syncing = false;
    bool after = true;
    std::optional<SyncReason> pending_reason;
    /// Layout steps in which a moved caret is still scrolled into view.
    static constexpr std::uint8_t reveal_steps = 3;
    std::uint8_t reveal = 0;
    /// Whether the next move of the caret from outside, such as a jump to a definition, lands it near the
    /// top with what follows it below, rather than with the least scroll that shows it.
    bool land_next_near_top = false;
    /// Whether the caret being scrolled into view is put near the top.
    bool reveal_near_top = false;
    std::optional<input::Composing> composing;
    /// The fragment of the last copy made here, which pastes back as the source it was.
    std::optional<std::string> copied;
    PasteHandler on_paste;
    std::unique_ptr<spell::SpellState> spell;
    /// Where the pointer was at the last drag step, for the auto-scroll to extend from.
    std::optional<Point> drag_point;
    tamsi::base::AutoScroll auto_scroll;
    /// The toolbar's widths, its picker and the workspace's dialogs.
    std::unique_ptr<toolbar::Toolbar> toolbar;
    /// The find bar, once it has been opened.
    std::unique_ptr<find::Find> find;
    /// The completion row the keys moved to.
    completion::Pick pick;
    /// The source editor's count of completion answers at the last dismissal.
    std::uint64_t request_watermark = 0;
    /// The caret and the source's generation just after text typed as it stands, or after Backspace took back
    /// a letter of the name so typed: letters typed on there, before the list is sent away or the caret
    /// moves, go on the name being typed.
    struct TypedTo {
        std::size_t caret = 0;
        std::uint64_t generation = 0;
        bool operator==(const TypedTo&) const = default;
    };
    std::optional<TypedTo> typed_to;
    /// What Enter at a caret wrote, with the caret and the source's generation just after it: Backspace from
    /// there, before the text changes, gives back the bytes it replaced. The join of two paragraphs could not
    /// tell a word that Enter split from two paragraphs written so. One for each Enter pressed where the one
    /// before left the caret, so that as many Backspaces give back each in turn; one that wrote nothing is
    /// given back by a Backspace that only takes the caret back.
    struct Entered {
        std::size_t caret = 0;
        std::uint64_t generation = 0;
        Range written;
        std::string replaced;
        /// Where the caret stood before Enter.
        std::size_t from = 0;
    };
    std::vector<Entered> entered;
    /// The selection that Select All left, at the source's generation then. Its ends lie on the first and
    /// the last letter shown, but it stands for the whole file that was asked for, which what replaces it
    /// takes: the markup hidden before and after the text shown goes too.
    struct AllSelected {
        std::uint64_t generation = 0;
        Range shown;
    };
    std::optional<AllSelected> all_selected;
    /// Where a deletion left the caret, in blanks hidden before the text that follows, as a first word taken
    /// from an item or a paragraph leaves its blank: the caret shows at `shown`, the start of that text, and
    /// what is typed there with the source's generation still `generation` goes in at `left`, before the
    /// blank, so that it stays apart from the word after it.
    struct LeftInBlanks {
        std::size_t left = 0;
        std::size_t shown = 0;
        std::uint64_t generation = 0;
    };
    std::optional<LeftInBlanks> left_in_blanks;
    /// A key command that the toolbar inserted empty, until it is filled or taken back.
    std::optional<completion::PendingKey> pending_key;

    /// After a change of caret or text: the caret shows at once and is scrolled into view.
    void restart_blink();

private:
    void key_activity();
    float scroll_offset() const;
    /// Writes into the source without following it here; `sync` follows.
    void write_source(FunctionRef<void(tamsi::base::input::InputBaseState&)> change);
    void typing_started();
    /// Applies `edit` as an edit of `kind`, which may join the undo step before it.
    void apply_as(const latex::editing::Edit& edit, tamsi::base::input::EditKind kind);
    std::pair<std::size_t, std::size_t> leaf_range(std::size_t offset) const;
    void select_unit(std::size_t offset, bool side, int clicks);
    void step_past_brace(std::size_t caret, bool edited);

    /// While the view is hidden, keeps the projection close to the source, so that a switch to it chunks and
    /// numbers only what changed since: small changes are followed here once the typing rests, and a first
    /// text, a new file or a change too wide for that is projected anew on a worker.
    void follow_hidden();
    /// Makes the projection ahead, once the source has rested when `rest_first`.
    void build_ahead(bool rest_first);
    /// Tells a switch waiting in `hurry` that the projection is made, or that it will not be.
    void made_ahead();
    /// While hidden with the projection made: has the formulas of the rows that a switch would first show
    /// typeset in the background, so that it shows their pictures rather than their source.
    void ask_pictures_ahead();
    /// The caret that the rows are built ahead about.
    std::size_t caret_ahead() const;
    /// Builds the rows of the chunks `order` names from `next` on, until a turn's time is spent; returns
    /// where it stopped. Once all are built, starts the typesetting of what they asked for.
    std::size_t build_rows_ahead(std::span<const std::size_t> order, std::size_t next);
    /// Once the rows in `order` are built: draws ahead the glyphs of the text that the nearest of them show,
    /// in the fonts that show it, so that the switch's frame finds them drawn and the fonts loaded.
    void draw_text_ahead(std::span<const std::size_t> order);
    /// Once the source rests: follows it here, or gives the projection a worker is making of it.
    std::optional<Task<latex::projection::Projection>> catch_up();
    /// Puts a projection built for `version` in place; true when the source or a compile moved on since, so
    /// that it is followed again at the next rest.
    bool take_ahead(latex::projection::Projection built, std::uint64_t version);
    /// Follows the source's changes since the projection's text, with the rows.
    void sync_hidden();
    void sync_math_tip();
    /// Writes a selection into the source without following it here.
    void write_selection(std::size_t start, std::size_t end, bool reversed);
    bool rows_reach_outside(std::optional<Range> decorated) const;
    /// Of the chunks that `requests` asks a display's preview for, those whose preview the last frame left
    /// out of the view.
    std::vector<ChunkId> previews_out_of_view(std::span<const Request> requests) const;
    bool carry_out_page_move();
    enum class SwitchStep : std::uint8_t {
        /// At the place, or no further move will bring the rows nearer.
        Settled,
        /// Scrolled towards it: the rows are to be laid out again.
        Moved,
        /// Not known yet where the caret is: another frame measures the rows around the view.
        Again,
    };
    /// Scrolls towards the place a switch asked for. Lets the place go once it is reached and the rows in
    /// view wait for no picture, or once the caret moved or the text changed.
    SwitchStep keep_switch_place();
    /// Whether a row laid out in the last pass shows a formula whose picture has not come.
    bool rows_wait_for_pictures() const;
    /// Has the rows around the view whose pictures have come since they were built measured again, so that
    /// those outside the view do not keep the heights of their stand-ins.
    void remeasure_rows_whose_pictures_came();
    bool bring_caret_into_view();
    /// Scrolls by as much as the rows above a caret in view moved it since the last frame, while the
    /// selection stayed and nothing scrolled. Whether it scrolled.
    bool keep_caret_in_place();
    /// The plain paste of an item already read from the clipboard.
    void paste_item(const ClipboardItem& item, bool plain, Context& window);
};

/// Projects the whole `text` of a file being opened into `built`, which `VisualEditor::opening_copy` made,
/// with what the view's first rows ask for: the theorems' numbers, the displays, and the views of the chunks
/// at the top of the body. Blocks; it runs on the worker that reads the file.
latex::projection::Projection project_opened(latex::projection::Projection built, std::string text);

/// Moves the given rows of a list as `sync` reports: splices when the count changed, keeping the top row.
void splice_rows(const ListState& rows, const latex::projection::SyncResult& result);

}  // namespace quorbin::application::visual::editor
