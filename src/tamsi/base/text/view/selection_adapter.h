#pragma once

#include "tamsi/base/scroll/auto_scroll.h"
#include "tamsi/base/selection/participant.h"
#include "tamsi/base/text/inline/inline_host.h"
#include "tamsi/base/text/model/document.h"

namespace quorbin::tamsi::base::text {

class TextViewState;

/// What the owner of a view is told of its selection.
struct TextViewSelection {
    /// Without white space at its ends.
    std::string text;
    std::optional<Span> source_range;
    /// Where it ends, in the window.
    std::optional<Point> position;
};

/// Makes a text view a participant of its window's selection. Painting projects that selection onto the
/// blocks in view; for the blocks that are not, each end of it carries the index of its block.
class TextViewSelectionAdapter final : public InlineHost,
                                       public std::enable_shared_from_this<TextViewSelectionAdapter> {
public:
    static std::shared_ptr<TextViewSelectionAdapter> create(WeakEntity<TextViewState> view);
    explicit TextViewSelectionAdapter(WeakEntity<TextViewState> view) : view_(std::move(view)) {}

    const TextSelectionHandle& handle() const { return *handle_; }
    void select_all();
    bool is_all_selected() const { return all_; }
    std::string selected_text() const;
    /// None for HTML, and where the source of some of the selection is unknown.
    std::optional<Span> selected_source_range() const;

    // For the state.
    /// The text is about to move: what is selected stays so until the user changes it.
    void keep_through_relayout() { keep_ = has_selection(); }
    void content_replaced(const ParsedDocument& outdated);
    void reset_unless_dragging(const ParsedDocument& document);

    // For the element, around its paint.
    void begin_frame(Context& context);
    void register_frame(const Hitbox& hitbox, Context& context);
    /// Calls `handler` after the frame if the selection has changed since it was last told. It may be empty.
    void report_change(const Handler<std::optional<TextViewSelection>>& handler, Context& context);

    const TextViewStyle& style() const override;
    bool is_selectable() const override;
    bool shows_text_cursor() const override;
    PaintedSelection painted_selection() const override;
    bool has_selection() const override;
    void set_multi_click_selection(const MultiClick& click, SharedString text, CaretPair carets) override;
    bool reveal_link_target(const SharedString& url) override;
    void record_table_cell(Bounds cell) override { handle_->record_table_cell(cell); }

private:
    void on_event(const TextSelectionEvent& event);
    void on_snapshot(const std::optional<TextSelectionSnapshot>& snapshot);
    void reset();
    void take_own_selection();
    Point content_origin() const;
    void project_again() const;
    std::optional<Range> selected_blocks() const;
    std::optional<TextViewSelection> current_selection() const;

    WeakEntity<TextViewState> view_;
    std::optional<TextSelectionHandle> handle_;
    Subscription subscription_;
    AutoScroll auto_scroll_;

    /// As of the last event.
    std::optional<TextSelectionSnapshot> snapshot_;
    /// It counts from the origin of the content.
    std::optional<MultiClick> multi_click_;
    SharedString multi_click_text_;
    bool all_ = false;
    bool dragging_ = false;
    bool keep_ = false;
    /// Whether the window's selection still lies in a text that has been replaced.
    bool stale_ = false;
    bool changed_ = true;
    bool reported_ = false;
};

}  // namespace quorbin::tamsi::base::text
