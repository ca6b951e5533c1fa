#include "app/visual/rows/chrome.h"

#include "app/visual/toolbar/tools.h"
#include "platform/element/text_element.h"
#include "platform/text/text_system.h"
#include "platform/window/context.h"
#include "support/overloaded.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

/// The widest a figure or a caption is drawn, in pixels.
constexpr float figure_width = 560;
/// Between the blocks of a callout, in rems.
constexpr float callout_gap = 0.375f;

ElementId block_id(ChunkId chunk, std::uint32_t n) {
    return ElementId("visual-block", static_cast<std::uint64_t>(chunk << 16 | (n & 0xFFFF)));
}

/// A callout stands the way its text runs. Its title, which may be the document class's word, decides only
/// where the text has no letters.
LayoutDirection direction_of(const item::Callout& callout, const text::NodeContext& nodes) {
    const LayoutDirection title = nodes.direction_of(callout.title, LayoutDirection::LeftToRight);
    const LayoutDirection body = nodes.direction_of(callout.body, title);
    return callout.header ? nodes.direction_of(std::span(&*callout.header, 1), body) : body;
}

/// Whether a callout's first paragraph follows its title on the title's line: a theorem's or a proof's does,
/// an abstract's and a slide's stand below theirs.
bool runs_in(latex::projection::CalloutKind kind) {
    return kind == latex::projection::CalloutKind::Theorem || kind == latex::projection::CalloutKind::Proof;
}

text::FlowPosition single(bool last) {
    const BlockNode none;
    return text::FlowPosition::at(std::span(&none, 1), 0, last);
}

/// Draws one row, counting its blocks.
class RowPainter {
public:
    RowPainter(float text_size, ChunkId chunk, const Built& built,
               std::shared_ptr<const text::NodeContext> nodes, const ActionHandler& on_action,
               const FlowingBlocks& flowing, Context& context)
        : size_(text_size),
          chunk_(chunk),
          built_(built),
          shared_nodes_(std::move(nodes)),
          nodes_(*shared_nodes_),
          on_action_(on_action),
          flowing_(flowing),
          context_(context) {}

    std::vector<Element> paint() &&;

private:
    Element block(const BlockNode& node, text::FlowPosition position) {
        return text::render_with_id(node, block_id(chunk_, next_++), position, nodes_, context_);
    }
    /// A block that fills the width of the row or of its callout.
    Element flowing(const BlockNode& node, text::FlowPosition position, std::uint64_t stamp = 0) {
        if (!flowing_.drawings)
            return block(node, position);
        const std::uint32_t index = next_++;
        // The node lies in the build, which is never changed once made: its drawing holds it from there.
        auto held = flowing_.built ? std::shared_ptr<const BlockNode>(flowing_.built, &node)
                                   : std::make_shared<const BlockNode>(node);
        return flowing_.drawings->render(index, block_id(chunk_, index), std::move(held), position,
                                         shared_nodes_, *flowing_.backgrounds, flowing_.around, context_,
                                         stamp);
    }
    /// A figure's table, whose rows, in the row that holds the caret, are drawn each in a view of its own: a
    /// key in one cell of a long table draws that row alone.
    Element table(const BlockNode& node) {
        if (!flowing_.drawings || !flowing_.built)
            return block(node, single(true));
        const std::uint32_t index = next_++;
        // The node lies in the build, as a flowing block's does.
        return flowing_.drawings->with_table_rows(
            tables_++, std::shared_ptr<const BlockNode>(flowing_.built, &node), shared_nodes_,
            *flowing_.backgrounds, flowing_.around, [&] {
                return text::render_with_id(node, block_id(chunk_, index), single(true), nodes_, context_);
            });
    }
    Element callout(const item::Callout& callout);
    /// A callout's title, with the find bar's hits in its note marked.
    StyledText title_text(const item::Callout& callout) const;
    /// How wide a callout's title is drawn.
    float title_width(const std::string& title, float size, bool italic) const {
        TextStyle style = context_.text_style();
        style.font_weight = FontWeight::Semibold;
        if (italic)
            style.font_style = FontStyle::Italic;
        return text_system().shape_line(title, size, style.to_run(title.size())).width();
    }
    Element figure(const item::Figure& figure, std::uint32_t index);
    Element part(const FigurePart& part, const std::optional<ChunkAction>& action);

    float size_;
    ChunkId chunk_;
    const Built& built_;
    std::shared_ptr<const text::NodeContext> shared_nodes_;
    const text::NodeContext& nodes_;
    const ActionHandler& on_action_;
    const FlowingBlocks& flowing_;
    Context& context_;
    std::uint32_t next_ = 0;
    std::uint32_t tables_ = 0;
};

std::vector<Element> RowPainter::paint() && {
    const auto& colors = tamsi::theme().colors;
    std::vector<Element> out;
    out.reserve(built_.items.size() + 1);
    if (built_.mode == Mode::PreambleSource || built_.mode == Mode::Raw) {
        const bool preamble = built_.mode == Mode::PreambleSource;
        out.push_back(header_bar(preamble ? "hide-preamble" : "done-raw",
                                 preamble ? "Document preamble" : "Editing LaTeX",
                                 {{preamble ? "Hide preamble" : "Done", std::nullopt,
                                   preamble ? ChunkAction(action::HidePreamble{}) : action::FinishLatex{}}},
                                 colors.muted_foreground, on_action_)
                          .mb(0.375_rem)
                          .px(0.75_rem)
                          .py(0.25_rem)
                          .rounded(0.375_rem)
                          .border()
                          .border_color(colors.border.opacity(0.6f))
                          .bg(colors.muted_background.opacity(0.4f))
                          .into_element());
    }
    std::uint32_t figures = 0;
    for (std::size_t i = 0; i < built_.items.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == built_.items.size();
        const auto position = [&](const BlockNode& node, bool title) {
            text::FlowPosition at = text::FlowPosition::at(std::span(&node, 1), 0, last || title);
            if (!first && at.previous == text::FlowPosition::Previous::Nothing)
                at.previous = text::FlowPosition::Previous::Other;
            return at;
        };
        match(
            built_.items[i],
            [&](const item::Block& each) {
                Element element = flowing(each.node, position(each.node, false));
                if (built_.mode == Mode::FoldedPreamble && first) {
                    element = clickable_wrapper("show-preamble", chunk_, action::ShowPreamble{},
                                                colors.muted_background, std::move(element), on_action_)
                                  .into_element();
                }
                out.push_back(std::move(element));
            },
            [&](const item::TitleBlock& each) {
                out.push_back(clickable_wrapper("maketitle-block", chunk_, action::EditTitle{chunk_, each.at},
                                                colors.muted_background,
                                                block(each.node, position(each.node, true)), on_action_)
                                  .into_element());
            },
            [&](const item::Callout& each) { out.push_back(callout(each)); },
            [&](const item::Figure& each) { out.push_back(figure(each, figures++)); });
    }
    if (flowing_.drawings)
        flowing_.drawings->keep(next_);
    return out;
}

StyledText RowPainter::title_text(const item::Callout& callout) const {
    StyledText title{SharedString(callout.title)};
    if (!callout.note || !flowing_.notes)
        return title;
    // The title shows the note as it is written: a hit in its source is the same bytes in the title.
    const auto& [at, source] = *callout.note;
    std::vector<Highlight> marks;
    for (const NoteMark& mark : *flowing_.notes) {
        const auto start = std::max(mark.source.start, source.start);
        const auto end = std::min(mark.source.end, source.end);
        if (start >= end)
            continue;
        HighlightStyle style;
        style.background_color = mark.color;
        marks.push_back({{at + (start - source.start).value(), at + (end - source.start).value()}, style});
    }
    return marks.empty() ? title : std::move(title).with_highlights(std::move(marks));
}

Element RowPainter::callout(const item::Callout& callout) {
    using latex::projection::CalloutKind;
    const auto& colors = tamsi::theme().colors;
    std::span<const BlockNode> lead;
    std::span<const BlockNode> rest = callout.body;
    std::span<const std::uint64_t> stamps;
    if (callout.stamps.size() == callout.body.size())
        stamps = callout.stamps;
    if (callout.header) {
        lead = std::span(&*callout.header, 1);
    } else if (runs_in(callout.kind) && !rest.empty() && rest.front().is<text::Paragraph>()) {
        // A statement that starts on the line after its \begin runs in after the title all the same, as
        // on the typeset page.
        lead = rest.first(1);
        rest = rest.subspan(1);
        stamps = stamps.empty() ? stamps : stamps.subspan(1);
    }
    const LayoutDirection direction = direction_of(callout, nodes_);
    const float title_size = callout.kind == CalloutKind::Frame ? size_ : 0.95f * size_;
    const bool italic = callout.kind == CalloutKind::Proof;
    // The first paragraph starts on the title's line and wraps under the body's edge, as on the page: the
    // title stands in the room that the paragraph's first line leaves free.
    const bool run_in = runs_in(callout.kind) && direction == LayoutDirection::LeftToRight && !lead.empty() &&
                        lead.front().is<text::Paragraph>();
    const float width = run_in ? title_width(callout.title, title_size, italic) : 0;
    const float indent = run_in ? width + 0.5f * context_.rem_size() : 0;

    std::vector<Element> header;
    if (run_in) {
        text::FlowPosition at = text::FlowPosition::at(lead, 0, true);
        at.run_in = indent;
        // Drawn as it comes: it stands on the title's baseline, which a box of its own would not give.
        header.push_back(block(lead.front(), at));
    } else {
        header = render_nodes(chunk_, next_, lead, nodes_, context_);
        next_ += static_cast<std::uint32_t>(lead.size());
    }
    const std::size_t skipped = callout.body.size() - rest.size();
    const auto runs_on = [&](std::size_t j) {
        return callout.runs_on.size() == callout.body.size() && j < rest.size() &&
               callout.runs_on[skipped + j];
    };
    // A formula set between the lines of a paragraph, and the prose after it, stand in one box with the
    // paragraph's blocks: the gaps around the formula are those of a paragraph of the text, not the
    // callout's between its blocks.
    std::vector<Element> body;
    body.reserve(rest.size());
    std::optional<Div> paragraph;
    const auto close = [&] {
        if (paragraph)
            body.push_back(std::move(*std::exchange(paragraph, std::nullopt)).into_element());
    };
    for (std::size_t j = 0; j < rest.size(); ++j) {
        Element element = flowing(rest[j], text::FlowPosition::at(rest, j, j + 1 == rest.size()),
                                  stamps.empty() ? 0 : stamps[j]);
        const bool goes_on = runs_on(j);
        const bool next_goes_on = runs_on(j + 1);
        if (goes_on && j == 0 && !lead.empty()) {
            // The lead paragraph, drawn as the title's line, leaves no gap below itself.
            paragraph = v_flex().w_full().pt(rems(std::max(nodes_.style->block_gap - callout_gap, 0.0f)));
        } else if (!goes_on) {
            close();
            if (next_goes_on)
                paragraph = v_flex().w_full();
        }
        if (paragraph)
            paragraph->child(std::move(element));
        else
            body.push_back(std::move(element));
    }
    close();

    Div title = div()
                    .text_size(px(title_size))
                    .font_weight(FontWeight::Semibold)
                    .text_color(callout.stale ? colors.muted_foreground : colors.foreground)
                    .child(title_text(callout));
    if (italic)
        title.italic();
    // The title holds no caret stop: a press on it goes into the callout rather than to the text nearest to
    // it, which may be that of the block above.
    const auto enter = [on_action = on_action_,
                        pressed = ChunkAction(action::EnterCallout{chunk_, callout.at})](
                           const MouseDownEvent& event, Context& context) {
        context.stop_propagation();
        on_action(pressed, static_cast<std::uint64_t>(std::max(event.click_count, 1)), context);
    };
    const auto title_id = ElementId(ElementId("callout-title", chunk_), callout.at.value());
    if (callout.kind != CalloutKind::Frame)
        title.id(title_id).on_mouse_down(MouseButton::Left, enter);
    Div heading = h_flex().flex_row_dir(direction).items_baseline();
    if (run_in) {
        // Side by side on one baseline, the paragraph pulled back over the title to the body's edge.
        heading.child(std::move(title).flex_none())
            .child(div().flex_1().min_w(0_px).ml(px(-width)).child(std::move(header.front())));
    } else {
        heading.flex_wrap().gap_x(0.5_rem).child(std::move(title));
        for (Element& element : header)
            heading.child(div().min_w(0_px).child(std::move(element)));
    }

    switch (callout.kind) {
    case CalloutKind::Plain: {
        Div card = callout_card(colors.border, colors.muted_background.opacity(0.26f))
                       .v_flex()
                       .gap(rems(callout_gap))
                       .px(1.25_rem)
                       .py(1_rem)
                       .justify_center()
                       .child(std::move(heading));
        for (Element& element : body)
            card.child(std::move(element));
        return std::move(card).into_element();
    }
    case CalloutKind::Theorem:
        return bar_callout(3.5f, colors.border, colors.muted_background.opacity(0.24f),
                           colors.primary_background.opacity(0.65f), std::move(heading).into_element(),
                           std::move(body), std::nullopt, direction)
            .into_element();
    case CalloutKind::Proof:
        return bar_callout(2.5f, colors.border, colors.muted_background.opacity(0.14f),
                           colors.muted_foreground.opacity(0.45f), std::move(heading).into_element(),
                           std::move(body), colors.muted_foreground, direction)
            .into_element();
    case CalloutKind::Frame: {
        Div strip = h_flex()
                        .flex_row_dir(direction)
                        .w_full()
                        .px(1_rem)
                        .py(0.5_rem)
                        .bg(colors.primary_background.opacity(0.12f))
                        .border_b()
                        .border_color(colors.border.opacity(0.7f))
                        .justify_between()
                        .id(title_id)
                        .on_mouse_down(MouseButton::Left, enter)
                        .child(std::move(heading))
                        .child(div().text_xs().text_color(colors.muted_foreground).child("Slide"));
        Div content = v_flex().w_full().px(1_rem).py(0.75_rem).gap(rems(callout_gap));
        for (Element& element : body)
            content.child(std::move(element));
        return callout_card(colors.border, colors.muted_background.opacity(0.14f))
            .v_flex()
            .child(std::move(strip))
            .child(std::move(content))
            .into_element();
    }
    }
    return div().into_element();
}

Element RowPainter::figure(const item::Figure& figure, std::uint32_t index) {
    const auto& colors = tamsi::theme().colors;
    std::optional<ChunkAction> action;
    if (figure.editable)
        action = action::EditFigure{chunk_, index};
    std::vector<BarAction> actions;
    if (action)
        actions.push_back({"Edit", "Image, width, caption and label", *action});
    actions.push_back({"Edit LaTeX", toolbar::raw_tip(), action::EditLatex{chunk_}});

    // Its id keeps the ids of its buttons apart from those of the other figures.
    Div frame =
        v_flex()
            .id(ElementId("visual-figure", static_cast<std::uint64_t>(chunk_ << 16 | (index & 0xFFFF))))
            .w_full()
            .px(1.25_rem)
            .py(1_rem)
            .rounded(0.5_rem)
            .border()
            .border_color(colors.border.opacity(0.85f))
            .bg(colors.muted_background.opacity(0.18f))
            .items_center()
            .gap(0.625_rem)
            .child(header_bar("edit-figure", figure.label, std::move(actions), colors.muted_foreground,
                              on_action_));
    for (const FigureItem& line : figure.items) {
        match(
            line, [&](const FigurePart& each) { frame.child(part(each, action)); },
            [&](const std::vector<Panel>& panels) {
                Div row = h_flex().w_full().flex_wrap().justify_center().items_end().gap(0.5_rem);
                for (const Panel& panel : panels) {
                    Div column = v_flex().items_center().gap(0.25_rem);
                    if (panel.width)
                        column.w(px(figure_width * *panel.width));
                    for (const FigurePart& each : panel.parts)
                        column.child(part(each, action));
                    row.child(std::move(column));
                }
                frame.child(std::move(row));
            });
    }
    return std::move(frame).into_element();
}

Element RowPainter::part(const FigurePart& part, const std::optional<ChunkAction>& action) {
    const auto& colors = tamsi::theme().colors;
    Element element = part.kind == FigurePartKind::Table ? table(part.node) : block(part.node, single(true));
    switch (part.kind) {
    case FigurePartKind::Picture: {
        // A single press on an editable figure's picture leaves it to the text; a double press opens the
        // figure dialog. Other figures are edited as LaTeX.
        const ChunkAction pressed = action.value_or(action::EditLatex{chunk_});
        const bool needs_double = action.has_value();
        return div()
            .cursor_pointer()
            .on_mouse_down(MouseButton::Left,
                           [on_action = on_action_, pressed, needs_double](const MouseDownEvent& event,
                                                                           Context& context) {
                               context.stop_propagation();
                               if (!needs_double || event.click_count >= 2)
                                   on_action(pressed, static_cast<std::uint64_t>(event.click_count), context);
                           })
            .child(std::move(element))
            .into_element();
    }
    case FigurePartKind::Table: return div().w_full().child(std::move(element)).into_element();
    case FigurePartKind::Caption:
        return div()
            .w_full()
            .flex()
            .flex_col()
            .items_center()
            .text_size(px(0.9f * size_))
            .child(
                div().max_w(px(figure_width)).text_color(colors.muted_foreground).child(std::move(element)))
            .into_element();
    case FigurePartKind::Other:
        return div().text_size(px(0.85f * size_)).child(std::move(element)).into_element();
    }
    return element;
}

}  // namespace

std::vector<Element> render_built(float text_size, ChunkId chunk, const Built& built,
                                  std::shared_ptr<const text::NodeContext> nodes,
                                  const ActionHandler& on_action, const FlowingBlocks& flowing,
                                  Context& context) {
    if (!built.has_table)
        return RowPainter(text_size, chunk, built, std::move(nodes), on_action, flowing, context).paint();
    // A tabular has no head row: its first row is drawn like the others, in the text's colour and on no
    // background of its own. Rules are lighter, and cells as wide as they need. One wider than the column
    // scrolls sideways inside its frame rather than losing its last columns.
    const auto& colors = tamsi::theme().colors;
    text::TextViewStyle style = *nodes->style;
    style.table.layout.overflow_x = Overflow::Scroll;
    style.table_head = Style();
    style.table_head.bg(Hsla()).text_color(style.text_color);
    style.border_color = colors.border.opacity(0.45f);
    style.table_cell = Style();
    style.table_cell.max_w(auto_length);
    auto tabled = std::make_shared<text::NodeContext>(*nodes);
    tabled->style = std::make_shared<const text::TextViewStyle>(std::move(style));
    return RowPainter(text_size, chunk, built, std::move(tabled), on_action, flowing, context).paint();
}

Div header_bar(const std::string& id, const std::string& title, std::vector<BarAction> actions,
               Hsla title_colour, const ActionHandler& on_action) {
    Div buttons = h_flex().flex_row_dir().gap(0.25_rem).on_mouse_down(
        MouseButton::Left, [](Context& context) { context.stop_propagation(); });
    for (std::size_t i = 0; i < actions.size(); ++i) {
        tamsi::Button button(ElementId(fmt::format("{}-{}", id, i)));
        button.subtle().xsmall().label(SharedString(actions[i].label));
        if (actions[i].tooltip)
            button.tooltip(SharedString(*actions[i].tooltip));
        button.on_click([on_action, action = actions[i].action](const ClickEvent& event, Context& context) {
            const auto clicks =
                event.source == ClickEvent::Source::Keyboard ? 1 : std::max(event.click_count, 1);
            on_action(action, static_cast<std::uint64_t>(clicks), context);
        });
        buttons.child(std::move(button));
    }
    return h_flex()
        .flex_row_dir()
        .w_full()
        .justify_between()
        .child(div().text_xs().font_weight(FontWeight::Medium).text_color(title_colour).child(title))
        .child(std::move(buttons));
}

Div clickable_wrapper(const std::string& id, ChunkId chunk, ChunkAction action, Hsla hover, Element child,
                      const ActionHandler& on_action) {
    return div()
        .id(ElementId(ElementId(id), chunk))
        .w_full()
        .rounded(0.375_rem)
        .cursor_pointer()
        .hover(Style().bg(hover.opacity(0.5f)))
        .on_mouse_down(MouseButton::Left,
                       [on_action, action](const MouseDownEvent& event, Context& context) {
                           context.stop_propagation();
                           on_action(action, static_cast<std::uint64_t>(std::max(event.click_count, 1)),
                                     context);
                       })
        .child(std::move(child));
}

std::vector<Element> render_nodes(ChunkId chunk, std::uint32_t first, std::span<const BlockNode> blocks,
                                  const text::NodeContext& nodes, Context& context) {
    std::vector<Element> out;
    out.reserve(blocks.size());
    for (std::size_t j = 0; j < blocks.size(); ++j) {
        out.push_back(text::render_with_id(blocks[j], block_id(chunk, first + static_cast<std::uint32_t>(j)),
                                           text::FlowPosition::at(blocks, j, j + 1 == blocks.size()), nodes,
                                           context));
    }
    return out;
}

Div callout_card(Hsla border, Hsla fill) {
    return div()
        .w_full()
        .rounded(0.375_rem)
        .border()
        .border_color(border.opacity(0.85f))
        .bg(fill)
        .overflow_hidden();
}

Div bar_callout(float bar_width, Hsla border, Hsla fill, Hsla bar, Element heading, std::vector<Element> body,
                std::optional<Hsla> end_mark, LayoutDirection direction) {
    Div content =
        v_flex().flex_1().min_w(0_px).px(1_rem).py(0.75_rem).gap(rems(callout_gap)).child(std::move(heading));
    for (Element& element : body)
        content.child(std::move(element));
    if (end_mark)
        content.child(
            h_flex().flex_row_dir(direction).w_full().justify_end().text_sm().text_color(*end_mark).child(
                "\u25A1"));
    // The bar is the card's start edge, which is square: a clip does not follow rounded corners, and the
    // bar's own would stand out of the card's.
    return callout_card(border, fill)
        .rounded_s(0_px, direction)
        .flex_row_dir(direction)
        .child(div().w(px(bar_width)).flex_none().self_stretch().bg(bar))
        .child(std::move(content));
}

}  // namespace quorbin::application::visual::rows
