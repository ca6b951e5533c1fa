#pragma once

#include "platform/element/element.h"
#include "platform/input/focus.h"
#include "platform/input/input_handler.h"
#include "support/range.h"
#include "support/shared_string.h"
#include "tamsi/base/input/buffer/input_buffer.h"
#include "tamsi/base/input/buffer/value_rules.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/features/search_matcher.h"
#include "tamsi/base/input/features/spelling.h"
#include "tamsi/base/input/kind.h"
#include "tamsi/base/input/layout_mode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::base::input {

struct InputDisplay;
struct InputInteraction;

/// The switches of an input that need no more than a redraw when they change.
struct InputSettings {
    SharedString placeholder;
    /// Shows bullets, and lets nothing be copied.
    bool masked = false;
    bool loading = false;
    bool soft_wrap = true;
    /// Whether Enter is only reported, and it takes Shift+Enter to break the line.
    bool submit_on_enter = false;
    /// Whether Tab indents or types a tab character.
    bool indent_on_tab = true;
    bool searchable = false;
    bool replace_enabled = true;
    /// Mirrors the input: gutter and paddings change sides.
    bool gutter_on_right = false;
    TextAlign text_align = TextAlign::Left;
    /// Only single-line inputs check their value.
    ValueRules rules;
};

/// What a component needs to draw the frame of an input.
struct InputPresentation {
    FocusHandle focus_handle;
    SharedString placeholder;
    std::optional<std::string> mask_placeholder;
    bool disabled = false;
    bool read_only = false;
    bool loading = false;
    bool masked = false;
    bool multi_line = false;
    bool code_editor = false;
    bool gutter_on_right = false;
    TextAlign text_align = TextAlign::Left;
};

/// The word or line that a double or triple click selected. The drag that follows goes by the same unit.
struct DragAnchor {
    enum Unit : uint8_t { Word, Line };

    Range range;
    Unit unit = Word;
};

/// What a change of the text replaces. Ranges are in bytes of the present text.
struct TextReplacement {
    enum class Target : uint8_t { Ranges, Selections, Whole };

    Target target = Target::Ranges;
    /// Those of `Ranges`, in any order; see `InputBuffer::apply`.
    std::vector<TextEdit> edits;
    /// The new text of `Selections` and `Whole`. Only an input that starts over takes the tokens.
    InputContent content;

    static TextReplacement ranges(std::vector<TextEdit> edits) {
        return {Target::Ranges, std::move(edits), {}};
    }
    /// Every selection, or the marked text while composing.
    static TextReplacement selections(std::string_view text) {
        return {Target::Selections, {}, {std::string(text)}};
    }
    static TextReplacement whole(InputContent content) { return {Target::Whole, {}, std::move(content)}; }
    static TextReplacement whole(std::string_view text) { return whole(InputContent{std::string(text)}); }
};

/// How a change of the text is made. Every change goes through `InputBaseState::change_text`, and the few
/// kinds of change differ only in these.
struct ChangeOptions {
    enum class History : uint8_t {
        /// One undo step, which the followers of the text and the subscribers hear of.
        Step,
        /// Starts over with the whole text: no history and no event, scrolled to the start. The caret goes to
        /// the start too, but in a single-line input to the end. A value that breaks the rules does not
        /// replace one that keeps them.
        StartOver,
    };
    /// Where the selection goes after an undo step.
    enum class Caret : uint8_t {
        /// A caret after each new text, or `edit.selections_after`.
        AfterEdits,
        /// The caret and the view to the start, and the language features from scratch, as for a new
        /// document.
        DocumentStart,
    };

    /// Whether a disabled or read-only input refuses the change. The program's own writes pass.
    bool check_editable = true;
    History history = History::Step;
    Caret caret = Caret::AfterEdits;
    /// Where the step comes from, how it merges and the selections around it.
    EditOptions edit;

    /// A new value or document, also in a disabled or read-only input.
    static ChangeOptions start_over() { return {.check_editable = false, .history = History::StartOver}; }
    /// The program's own edit, as an undo step that merges with none, also in a disabled or read-only input.
    static ChangeOptions program() { return {.check_editable = false, .edit = {.kind = EditKind::Other}}; }
};

/// The entity behind every text field, text area and code editor. Make one with `make_input` and its
/// siblings.
///
/// It holds one small object for each concern and runs the pipeline that keeps them in step with the text.
/// Everything else is a free function that takes the state: carets in `caret.h`, pixels in `geometry.h`,
/// folds in `folding.h`, the keyboard in `commands/`, search, spelling and language features in `features/`.
/// An input belongs to one window, so few calls take a context.
///
/// Emits `InputEditsEvent` and `InputEvent`, and notifies on every change of text, selection or look.
class InputBaseState final : public View, public InputHandler {
public:
    InputBaseState(std::unique_ptr<InputModeKind> kind, LayoutMode layout_mode, Context& context);
    ~InputBaseState() override;

    Element render(Context& context) override;

    // The parts.

    /// Change the selections through this, but the text only through the state.
    const InputBuffer& buffer() const { return buffer_; }
    InputBuffer& buffer() { return buffer_; }
    const InputModeKind& kind() const { return *kind_; }
    InputModeKind& kind() { return *kind_; }
    const InputDisplay& display() const { return *display_; }
    InputDisplay& display() { return *display_; }
    /// Whether another view draws this text and its caret meanwhile (`set_drawn_elsewhere`): what only this
    /// input's own view would show, such as its colours and marks, then redraws nothing.
    bool is_drawn_elsewhere() const;
    const InputInteraction& interaction() const { return *interaction_; }
    InputInteraction& interaction() { return *interaction_; }

    InputSettings settings;
    LayoutMode layout_mode;
    /// That of the active caret; the others always show at the start of a row.
    Affinity line_end_affinity = Affinity::RowStart;
    std::optional<DragAnchor> drag_anchor;
    /// Where the context menu was last opened.
    std::optional<size_t> context_offset;
    SearchSession search;
    Spelling spelling;

    // Reading.

    /// A copy is a cheap snapshot that later edits leave alone.
    const Rope& text() const { return buffer_.text(); }
    std::string value() const { return text().to_string(); }
    std::string unmask_value() const { return settings.rules.mask_pattern.unmask(value()); }
    /// As others may read it: masked text is a bullet for each UTF-16 unit.
    std::string readable_text(Range range) const;
    uint64_t text_generation() const { return buffer_.text_generation(); }
    const Selections& selections() const { return buffer_.selections(); }
    size_t cursor() const { return buffer_.cursor(); }
    std::optional<Range> marked_range() const { return buffer_.marked_range(); }

    bool is_multi_line() const { return kind_->is_multi_line(); }
    bool is_code_editor() const { return kind_->is_code_editor(); }
    InputPresentation presentation() const;

    // Focus and switches.

    WindowHandle window() const { return window_; }
    const FocusHandle& focus_handle() const { return focus_handle_; }
    bool is_focused() const;
    /// Takes the focus, with the caret shown.
    void focus();

    bool disabled() const { return disabled_; }
    bool read_only() const { return read_only_; }
    bool is_editable() const { return !disabled_ && !read_only_; }
    /// Switching either on clears the history.
    void set_disabled(bool disabled);
    void set_readonly(bool read_only);

    void set_placeholder(SharedString placeholder);
    void set_loading(bool loading);
    void set_auto_close(bool auto_close);

    // Changing the text. Ranges are in bytes.

    /// The one way in which the text changes, but for undo, redo and composing. A change that edits nothing
    /// does nothing. A single-line input takes one edit at a time, and puts it through `settings.rules`.
    void change_text(TextReplacement replacement, ChangeOptions options = {});

    /// Returns whether there was a step to undo or redo.
    bool replay_history(HistoryDirection direction);
    /// Ends a composition, keeps its text and reports the change.
    void unmark_text();

    /// Closes the editor's menus and hover and drops its inline suggestion.
    void dismiss_suggestions();

    // Highlighting. These do nothing but in a code editor.

    void set_highlighter(std::string language);
    /// Has the highlighter read the text as `reading` writes it, now and after every change of text or
    /// language; with none, as the language alone reads it.
    void set_highlighter_reading(TextReading reading);
    /// Only the first factory counts, so a component may offer its own in every frame.
    void ensure_highlighter_factory(const HighlighterFactory& factory);
    /// Drops the highlighter. The next edit or frame makes a new one.
    void reset_highlighter();
    void apply_highlighter_fold_candidates(std::vector<FoldRange> candidates);
    /// Catches up with a new document or language. Rendering starts with this.
    void run_pending_refresh();

    // Typing and input methods. These count in UTF-16 code units; the rest of the input in bytes.

    Utf16Range range_to_utf16(Range range) const;
    Range range_from_utf16(Utf16Range range) const;

    std::optional<Utf16Selection> selected_text_range(Context&) override;
    std::optional<Utf16Range> marked_text_range(Context&) override;
    std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>& adjusted,
                                              Context&) override;
    void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text, Context&) override;
    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                        std::optional<Utf16Range> selection, Context&) override;
    void unmark_text(Context&) override { unmark_text(); }
    void set_selected_text_range(Utf16Range range, Context&) override;
    std::optional<Bounds> bounds_for_range(Utf16Range range, Bounds element_bounds, Context&) override;
    std::optional<Utf16> character_index_for_point(Point point, Context&) override;
    std::optional<Utf16> text_length_utf16(Context&) override;
    bool accepts_text_input(Context&) override { return is_focused(); }

private:
    std::vector<TextEdit> edits_for_selections(std::string_view text);
    std::string normalize_input(std::string_view text) const;
    std::optional<TextEdit> fit_single_line(TextEdit edit, EditOptions& options) const;
    void apply_edits(std::vector<TextEdit> edits, EditOptions options);
    void start_over(InputContent content);
    void finish_edit(TextChange change);
    void follow(const TextChange& change);
    void drive_highlighter(const TextChange& change);
    bool ensure_highlighter();
    void emit_change(std::vector<EditRecord> edits);
    void start_document();
    void editability_changed();

    Range replacement_range(std::optional<Utf16Range> utf16_range) const;
    bool type_over_closer(std::string_view typed);
    bool type_with_closer(std::string_view typed);

    std::unique_ptr<InputModeKind> kind_;
    WindowHandle window_;
    FocusHandle focus_handle_;
    InputBuffer buffer_;
    std::unique_ptr<InputDisplay> display_;
    std::unique_ptr<InputInteraction> interaction_;

    /// The text before the composition that subscribers have yet to hear of.
    std::optional<Rope> text_before_change_;
    bool disabled_ = false;
    bool read_only_ = false;
    bool refresh_pending_ = true;
};

struct InputOptions {
    SharedString placeholder;
    std::string default_value;
    bool masked = false;
    ValueRules rules;
};

struct TextareaOptions {
    SharedString placeholder;
    std::string default_value;
    /// `.auto_grow = AutoGrowLayout{2, 8}`
    std::optional<AutoGrowLayout> auto_grow;
    bool submit_on_enter = false;
};

struct EditorOptions {
    std::string language;
    std::string default_value;
    /// Whether Enter and a paste follow the line breaks that the text already has.
    bool keeps_line_breaks = false;
};

/// Each starts with the caret at the start of its default value.
Entity<InputBaseState> make_input(Context& context, InputOptions options = {});
Entity<InputBaseState> make_textarea(Context& context, TextareaOptions options = {});
Entity<InputBaseState> make_editor(Context& context, EditorOptions options = {});

}  // namespace quorbin::tamsi::base::input
