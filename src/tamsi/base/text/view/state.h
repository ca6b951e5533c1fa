#pragma once

#include "platform/element/list.h"
#include "platform/input/focus.h"
#include "platform/task/task.h"
#include "tamsi/base/accessible_text.h"
#include "tamsi/base/text/copy/selection.h"
#include "tamsi/base/text/render/node_context.h"
#include "tamsi/base/text/view/parse_request.h"
#include "tamsi/base/text/view/pending_reveal.h"
#include "tamsi/base/text/view/stream_fade.h"

namespace quorbin::tamsi::base::text {

class TextViewSelectionAdapter;

/// What a `TextView` hands to its state in each frame.
struct TextViewSettings {
    RenderHooks hooks;
    SharedStyle style = TextViewStyle::standard();
    SharedExtensions extensions = MarkdownExtensions::none();
    /// Left as it is if unset.
    std::optional<TextViewMotion> motion;
    /// Has no effect on a view that scrolls.
    std::optional<size_t> max_lines;
    bool selectable = true;
    bool scrollable = false;
    CopyFormat copy_format = CopyFormat::Plain;
    bool shows_text_cursor = true;

    std::optional<size_t> line_limit() const { return scrollable ? std::nullopt : max_lines; }
};

/// What outlives the frames of a text view: its text, the document that it shows, and its scrolling,
/// selection and fade.
///
/// A short text is parsed at once. Long ones, and text that is appended, go to a worker one request at a
/// time: all that arrives meanwhile is parsed together next, and a replacement cancels the request.
class TextViewState : public View {
public:
    static constexpr size_t max_inline_parse_size = 4096;

    TextViewState(TextFormat format, SharedString text,
                  SharedExtensions extensions = MarkdownExtensions::none());
    ~TextViewState() override;

    /// A Markdown text that starts with the present one counts as appended to: it keeps its selection and its
    /// place, and the new words fade in.
    void set_text(SharedString text);
    void configure(TextViewSettings settings);

    TextFormat format() const { return format_; }
    const TextViewSettings& settings() const { return settings_; }
    /// It may lag behind the text.
    const ParsedDocument& document() const { return document_; }
    /// Whether the document is still that of a text that has been replaced.
    bool is_outdated() const { return outdated_; }
    /// Built on first use, for each version of the document.
    const RenderedIndex& rendered_index() const;

    /// Gives the box of the view its text for screen readers.
    void describe(Div& box) const;

    const FocusHandle& focus_handle() const { return focus_; }
    const ListState& list_state() const { return list_; }
    const std::shared_ptr<TextViewSelectionAdapter>& selection() const { return selection_; }

    /// Puts colours behind the text that shows ranges of the source. They follow it while it stays the same.
    void set_range_highlights(const ColorRanges& source_ranges);
    /// Scrolls to a range of the rendered text. False if it is none, or the text is HTML.
    bool reveal_range(Range range);
    /// Scrolls to where "#name" leads. False if the document has no such target.
    bool reveal_link_target(std::string_view url);
    /// To be called after each paint: the place of a target that was drawn, but out of sight.
    std::optional<Bounds> take_reveal_progress();

    // As of the last prepaint.
    Bounds content_bounds() const { return content_bounds_; }
    Point scroll_offset() const;
    /// The top-level block at the height `y` of the window, in a view that scrolls.
    std::optional<size_t> block_index_at(float y) const;

    Element render(Context& context) override;

private:
    static Task<> parse_in_background(WeakEntity<TextViewState> state, ParseRequest request);

    void replace_content();
    void start_parse();
    void apply(Result<ParsedDocument> parsed);
    void follow_leaves(const ParsedDocument& next);
    void resize_list(const ParsedDocument& next);
    void restyle();
    void set_content_bounds(Bounds bounds);

    std::shared_ptr<const StreamFadeFrame> next_fade_frame();
    std::optional<std::pair<TextLeafKey, RevealAt>> advance_reveal(Context& context);
    Element render_blocks(Context& context);

    TextFormat format_;
    SharedString text_;
    TextViewSettings settings_;
    ParsedDocument document_;
    std::optional<std::string> parse_error_;
    bool outdated_ = false;
    Task<> parse_task_;
    mutable std::optional<RenderedIndex> index_;
    /// With whether all was selected.
    mutable std::optional<std::pair<bool, std::optional<A11yTextRuns>>> accessible_text_;

    FocusHandle focus_ = FocusHandle::create();
    ListState list_;
    std::shared_ptr<TextViewSelectionAdapter> selection_;
    Bounds content_bounds_;
    /// The inherited text style and rem size of the last render.
    std::optional<std::pair<TextStyle, float>> typography_;

    StreamFadeTracker fade_;
    Task<> fade_task_;
    std::shared_ptr<const RangeHighlightFrame> range_highlights_;
    std::optional<PendingReveal> pending_reveal_;
};

}  // namespace quorbin::tamsi::base::text
