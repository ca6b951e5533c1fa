#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/pdf_view/colours.h"
#include "app/pdf_view/parts.h"
#include "os/wording.h"
#include "pdf/zoom.h"
#include "platform/text/text_system.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/menu/dropdown_menu.h"
#include "tamsi/component/menu/popup_menu.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace quorbin::application::pdf_view {

using namespace tamsi;

namespace {

constexpr size_t tool_count = 5;
/// What may leave the row when it is too narrow: the tools, and the page's label after all of them. A pane at
/// its narrowest has room for the zoom, the page steps and the More button, but not for the label too; a row
/// that ran on past the pane would cut off the More button, and with it all that it holds.
constexpr size_t label_slot = 0;
constexpr size_t row_items = tool_count + 1;
/// Kept free in the row, so that a tool does not touch its neighbour.
constexpr float toolbar_reserve = 24;
/// The space before each item of the row, and between the tools of one group. It is padding inside the
/// measured boxes rather than a gap of the row, so that the widths that decide the overflow include it.
constexpr Length item_space = 0.25_rem;
constexpr Length tool_space = 0.125_rem;

struct ToolLook {
    std::string_view id;
    std::string label;  ///< Empty for one that shows its icon.
    std::optional<IconName> icon;
    /// Also its entry in the "More" menu.
    std::string tooltip;
    /// Those of lower rank keep their place in a narrow row longest.
    size_t rank;
};

const ToolLook& look_of(PdfTool tool) {
    static const std::array<ToolLook, tool_count> looks{{
        {"save-pdf",
         "Save PDF as…",
         {},
         fmt::format("Save a copy of the PDF ({})", key_cap("cmd-shift-s")),
         1},
        {"open-preview",
         std::string(os::wording::pdf_viewer),
         {},
         std::string(os::wording::open_in_pdf_viewer),
         2},
        {"find-pdf", "", IconName::Search, fmt::format("Find in PDF ({})", key_cap("cmd-f")), 0},
        {"fit-width", "Fit width", {}, "Fit width", 3},
        {"fit-page", "Fit page", {}, "Fit page", 4},
    }};
    return looks[static_cast<size_t>(tool)];
}

constexpr std::array page_colour_choices{
    std::pair{pdf::PageColours::FollowTheme, "Dark pages with the dark theme"},
    std::pair{pdf::PageColours::Dark, "Always dark pages"},
    std::pair{pdf::PageColours::Light, "Always light pages"},
};

Button tool_button(std::string_view id) {
    return Button(id).small().subtle();
}

/// Page numbers of up to this many digits fit the page box, so that the toolbar is as wide for a book as for
/// a letter; only a document of a thousand pages or more widens it. Room for more digits would send a tool
/// into the More menu at widths where every document but the longest can show it.
constexpr size_t page_digits_reserved = 3;

/// `page` is a number, or the digits that stand for the widest one.
std::string page_label(std::string_view page, std::string_view count) {
    return fmt::format("Page {} / {}", page, count);
}

/// The size of the toolbar's labels.
float label_size(Context& context) {
    return 0.875f * context.rem_size();
}

/// `label` with each digit turned into the widest of the toolbar's font, so that it is as wide as any label
/// of its form.
std::string with_widest_digits(std::string label, Context& context) {
    const float size = label_size(context);
    const Font font{.family = theme().font_family};
    char widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (text_system().advance(font, size, digit) > text_system().advance(font, size, widest))
            widest = digit;
    }
    std::ranges::replace_if(label, [](char letter) { return letter >= '0' && letter <= '9'; }, widest);
    return label;
}

/// The width of a small button labelled `label`, with its padding.
float button_width(std::string_view label, Context& context) {
    const TextRun run{.len = label.size(), .font = Font{.family = theme().font_family}};
    return text_system().layout_line(label, label_size(context), {&run, 1})->width +
           2 * 0.5f * context.rem_size();
}

/// The width of the widest label of a document of `count` pages, or of one with numbers of three digits if
/// that is wider.
float page_label_width(size_t count, Context& context) {
    const std::string number(std::max(page_digits_reserved, std::to_string(count).size()), '0');
    return button_width(with_widest_digits(page_label(number, number), context), context);
}

/// The width of the widest zoom label, that of the largest zoom, so that zooming in or out moves no tool.
float zoom_label_width(Context& context) {
    return button_width(with_widest_digits(pdf::zoom_label(pdf::max_zoom), context), context);
}

/// The tool's place among the items that may leave the row.
size_t slot_of(PdfTool tool) {
    return look_of(tool).rank + 1;
}

}  // namespace

void PdfView::use_tool(PdfTool tool, Context& context) {
    switch (tool) {
    case PdfTool::SaveAs: return save_as();
    case PdfTool::Preview: return open_in_preview();
    case PdfTool::Find: return open_find(context);
    case PdfTool::FitWidth: return set_zoom({pdf::ZoomMode::FitWidth});
    case PdfTool::FitPage: return set_zoom({pdf::ZoomMode::FitPage});
    }
}

bool PdfView::is_selected(PdfTool tool) const {
    if (!loaded_)
        return false;
    switch (tool) {
    case PdfTool::Find: return find_shown_;
    case PdfTool::FitWidth: return zoom_choice_.mode == pdf::ZoomMode::FitWidth;
    case PdfTool::FitPage: return zoom_choice_.mode == pdf::ZoomMode::FitPage;
    default: return false;
    }
}

Element PdfView::render_toolbar(Context& context) {
    const size_t shown = toolbar_widths_.shown(row_items, toolbar_reserve, context);
    const AnyWeakEntity self = weak_from(this);
    auto tools = [&](std::initializer_list<PdfTool> which) {
        Div group = h_flex().flex_row_dir().flex_none();
        bool first = true;
        for (const PdfTool tool : which) {
            const size_t slot = slot_of(tool);
            if (slot >= shown)
                continue;
            Div box =
                h_flex().flex_row_dir().flex_none().ps(std::exchange(first, false) ? item_space : tool_space);
            group.child(toolbar_widths_.measure(std::move(box).child(render_tool(tool, context)),
                                                WidthSlot::optional(slot), self));
        }
        return group;
    };
    Div row = h_flex()
                  .flex_row_dir()
                  .flex_none()
                  .w_full()
                  .px(0.5_rem)
                  .py(0.25_rem)
                  .bg(theme().colors.background)
                  .border_b(1_px)
                  .border_color(theme().colors.border);
    // The page-jump box opened from the More menu of a row with no room for the page's label takes the
    // zoom's room while it is open: in the label's place it would push the next-page and More buttons past
    // the pane's edge. The zoom keeps its measured width, and comes back as the box closes.
    const bool jump_without_room = page_jump_ && shown <= label_slot;
    if (!jump_without_room)
        row.child(toolbar_widths_.measure(h_flex().flex_row_dir().flex_none().child(render_zoom(context)),
                                          WidthSlot::fixed(0), self));
    row.child(tools({PdfTool::SaveAs, PdfTool::Preview, PdfTool::Find})).child(div().flex_1());
    if (loaded_ && loaded_->page_count() > 0)
        row.child(render_page_steps(shown > label_slot || page_jump_, context));
    const MenuBuilder more = [self = weak_from(this), shown](PopupMenu& menu) {
        self.update(&PdfView::more_menu, menu, shown);
    };
    row.child(div().flex_1())
        .child(tools({PdfTool::FitWidth, PdfTool::FitPage}))
        .child(toolbar_widths_.measure(
            h_flex()
                .flex_row_dir()
                .flex_none()
                .ps(item_space)
                .child(DropdownMenu(tool_button("pdf-more").icon(Icon(IconName::Ellipsis)).tooltip("More"),
                                    more, Anchor::TopRight)),
            WidthSlot::fixed(2), self));
    return toolbar_widths_.measure(std::move(row), WidthSlot::container(), self);
}

Element PdfView::render_tool(PdfTool tool, Context&) {
    const ToolLook& look = look_of(tool);
    Button button =
        tool_button(look.id)
            .tooltip(SharedString(look.tooltip))
            .disabled(!loaded_)
            .selected(is_selected(tool))
            .on_click(Context::listener(this, [this, tool](Context& context) { use_tool(tool, context); }));
    if (look.icon)
        button.icon(Icon(*look.icon));
    else
        button.label(SharedString(look.label));
    return button;
}

Element PdfView::render_zoom(Context& context) {
    const bool none = !loaded_;
    const MenuBuilder presets = [self = weak_from(this)](PopupMenu& menu) {
        self.update(&PdfView::zoom_menu, menu);
    };
    return h_flex()
        .flex_row_dir()
        .gap(0.125_rem)
        .child(tool_button("zoom-out")
                   .icon(Icon(IconName::Minus))
                   .tooltip("Zoom out")
                   .disabled(none)
                   .on_click(Context::listener(this, [this] { set_zoom(pdf::zoomed_out(zoom_)); })))
        .child(DropdownMenu(tool_button("zoom-menu")
                                .min_w(px(zoom_label_width(context)))
                                .label(SharedString(pdf::zoom_label(zoom_)))
                                .tooltip("Zoom presets")
                                .disabled(none),
                            presets))
        .child(tool_button("zoom-in")
                   .icon(Icon(IconName::Plus))
                   .tooltip("Zoom in")
                   .disabled(none)
                   .on_click(Context::listener(this, [this] { set_zoom(pdf::zoomed_in(zoom_)); })));
}

Element PdfView::render_page_steps(bool labelled, Context& context) {
    const size_t count = loaded_->page_count();
    const size_t page = current_page();
    const AnyWeakEntity self = weak_from(this);
    // As wide whatever the page and the count, so that neither paging nor the length of the document moves
    // a tool or sends one into the More menu.
    const Length steps_width = px(page_label_width(count, context));
    const auto part = [&](Length before, Element item, WidthSlot slot) {
        return toolbar_widths_.measure(h_flex().flex_row_dir().flex_none().ps(before).child(std::move(item)),
                                       slot, self);
    };
    Div group = h_flex().flex_row_dir().flex_none().child(
        part(item_space,
             tool_button("prev-page")
                 .icon(Icon(IconName::ChevronUp))
                 .tooltip(SharedString(fmt::format("Previous page ({})", key_cap("pageup"))))
                 .disabled(page == 0)
                 .on_click(Context::listener(this, &PdfView::prev_page)),
             WidthSlot::fixed(1)));
    Element label;
    if (page_jump_) {
        label = h_flex()
                    .flex_row_dir()
                    .min_w(steps_width)
                    .justify_center()
                    .key_context("PdfPageJump")
                    .on_action<CancelPageJump>(Context::listener(this,
                                                                 [this](Context& context) {
                                                                     cancel_page_jump();
                                                                     context.focus(focus_);
                                                                 }))
                    .gap(0.25_rem)
                    .child(div().w(3.5_rem).child(Input(page_jump_->input).xsmall()))
                    .child(div().text_xs().child(fmt::format("/ {}", count)));
    } else {
        label = tool_button("page-number")
                    .min_w(steps_width)
                    .label(SharedString(page_label(std::to_string(page + 1), std::to_string(count))))
                    .tooltip("Jump to page")
                    .on_click(Context::listener(this, &PdfView::open_page_jump));
    }
    if (labelled)
        group.child(part(tool_space, std::move(label), WidthSlot::optional(label_slot)));
    return std::move(group).child(
        part(tool_space,
             tool_button("next-page")
                 .icon(Icon(IconName::ChevronDown))
                 .tooltip(SharedString(fmt::format("Next page ({})", key_cap("pagedown"))))
                 .disabled(page + 1 >= count)
                 .on_click(Context::listener(this, &PdfView::next_page)),
             WidthSlot::fixed(3)));
}

void PdfView::zoom_menu(PopupMenu& menu) {
    for (const float preset : pdf::zoom_presets) {
        menu.item(
            PopupMenuItem(SharedString(pdf::zoom_label(preset)))
                .checked(zoom_choice_.is_preset(preset))
                .on_click(Context::listener(this, [this, preset] { set_zoom(pdf::Zoom::manual(preset)); })));
    }
    menu.separator();
    for (const PdfTool fit : {PdfTool::FitWidth, PdfTool::FitPage}) {
        const auto mode = fit == PdfTool::FitWidth ? pdf::ZoomMode::FitWidth : pdf::ZoomMode::FitPage;
        menu.item(PopupMenuItem(SharedString(look_of(fit).label))
                      .checked(zoom_choice_.mode == mode)
                      .on_click(Context::listener(this, [this, mode] { set_zoom({mode}); })));
    }
}

void PdfView::more_menu(PopupMenu& menu, size_t shown) {
    bool hidden = false;
    for (size_t index = 0; index < tool_count; ++index) {
        const auto tool = static_cast<PdfTool>(index);
        if (slot_of(tool) < shown)
            continue;
        hidden = true;
        menu.item(PopupMenuItem(SharedString(look_of(tool).tooltip))
                      .checked(is_selected(tool))
                      .disabled(!loaded_)
                      .on_click(Context::listener(
                          this, [this, tool](Context& context) { use_tool(tool, context); })));
    }
    // The page's label is the way to the page-jump box: once it has left the row, the menu leads there.
    if (shown <= label_slot && loaded_ && loaded_->page_count() > 0) {
        hidden = true;
        menu.item(PopupMenuItem("Jump to page").on_click(Context::listener(this, &PdfView::open_page_jump)));
    }
    if (hidden)
        menu.separator();
    const pdf::PageColours mode = colours::current();
    for (const auto& [choice, label] : page_colour_choices) {
        menu.item(
            PopupMenuItem(SharedString(std::string_view(label))).checked(choice == mode).on_click([choice] {
                colours::set_page_colours(choice);
            }));
    }
    menu.separator();
    const bool at_home = host_window_ && host_window_ == home_window_;
    menu.item(PopupMenuItem(at_home ? "Open in New Window" : "Attach PDF")
                  .on_click(Context::listener(this, [this, at_home](Context& context) {
                      at_home ? context.dispatch_action(DetachPdf{}, focus_)
                              : context.dispatch_action(AttachPdf{}, focus_);
                  })));
}

}  // namespace quorbin::application::pdf_view
