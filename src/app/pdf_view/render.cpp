#include "app/pdf_view/actions.h"
#include "app/pdf_view/parts.h"
#include "app/pdf_view/pdf_view.h"
#include "platform/element/image_element.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/tooltip/tooltip.h"

namespace quorbin::application::pdf_view {

namespace {

using pdf::PageLayout;

/// What the pages are drawn on.
constexpr std::uint32_t dark_paper = 0x1E1E1E;
constexpr std::uint32_t light_paper = 0xFFFFFF;
/// A highlight stands this far out around the box that a source line made.
constexpr float highlight_outset = 2;
/// Bits of a link's element id that hold its index on the page.
constexpr int link_index_bits = 20;

struct OverlayColours {
    Hsla selection;
    Hsla found;
    Hsla current_outline;
    Hsla link_hover;
    Hsla highlight;
};

/// `colour` as it is drawn on the pages. A light theme's accent is about as dark as a dark page, and a dark
/// theme's as light as a light one, so an accent on the pages' side of middle grey has its lightness turned
/// over.
Hsla against_pages(Hsla colour, bool dark_pages) {
    constexpr float middle = 0.5f;
    if ((colour.l < middle) == dark_pages)
        colour.l = 1 - colour.l;
    return colour;
}

OverlayColours overlay_colours(bool dark_pages) {
    const auto& colors = tamsi::theme().colors;
    const Hsla primary = against_pages(colors.primary_background, dark_pages);
    return {
        .selection = primary.opacity(0.3f),
        .found = colors.base_yellow.opacity(0.3f),
        .current_outline = primary,
        .link_hover = primary.opacity(dark_pages ? 0.3f : 0.14f),
        .highlight = colors.base_yellow.opacity(0.35f),
    };
}

/// A page's edge is a ring around its box, which leaves the whole box to the raster, drawn pixel for pixel as
/// it was rendered: a border within the box would shrink the raster, blurring every letter, and move the
/// marks on the page off the places where a click finds them.
std::vector<BoxShadow> page_shadow() {
    const Hsla shade = rgba(0x0000001A);
    return {{tamsi::theme().colors.border.opacity(0.6f), {0, 0}, 0, 1},
            {shade, {0, 1}, 3, 0},
            {shade, {0, 1}, 2, -1}};
}

/// Stands for pages that are not built, so that the column keeps its size.
Element spacer(float width, float height) {
    return div().flex_none().w(px(std::max(width, 1.0f))).h(px(std::max(height, 0.0f)));
}

Element link_overlay(size_t page, size_t index, const pdf::Link& link, Hsla hover, float zoom) {
    return text_overlay_rect(link.rect, {}, zoom)
        .id({"pdf-link", static_cast<std::uint64_t>(page << link_index_bits | index)})
        .cursor_pointer()
        .hover(Style().bg(hover))
        .tooltip([text = pdf::describe(link.target)](Context&) { return tamsi::Tooltip(text).build(); });
}

}  // namespace

Div text_overlay_rect(const pdf::Rect& rect, Hsla colour, float zoom) {
    return overlay_rect(colour, zoom * rect.x0, zoom * rect.y0, zoom * rect.width(), zoom * rect.height());
}

Div found_rect(const pdf::Rect& rect, Hsla fill, std::optional<Hsla> outline, float zoom) {
    if (!outline)
        return text_overlay_rect(rect, fill, zoom);
    return overlay_rect(fill, zoom * rect.x0 - 1, zoom * rect.y0 - 1, zoom * rect.width() + 2,
                        zoom * rect.height() + 2)
        .border(1_px)
        .border_color(*outline);
}

Div overlay_rect(Hsla colour, float left, float top, float width, float height) {
    return div().absolute().left(px(left)).top(px(top)).w(px(width)).h(px(height)).bg(colour);
}

Element PdfView::render(Context& context) {
    if (!host_window_ || host_window_ != context.handle())
        return div();
    if (last_window_ != context.handle())
        follow_window(context);
    follow_root(context);
    if (context.scale_factor() != scale_factor_) {
        scale_factor_ = context.scale_factor();
        refresh_raster();
    }
    const Range pages = pages_at_hand();
    ensure_rasterised(pages);

    auto page_key = [this](void (PdfView::*step)()) {
        return Context::listener(this, [this, step](Context& context) {
            if (input_focused(context))
                context.propagate();
            else
                (this->*step)();
        });
    };
    Div root = v_flex()
                   .size_full()
                   .bg(tamsi::theme().colors.muted_background)
                   .key_context("PdfView")
                   .track_focus(focus_)
                   .on_children_prepainted(Context::listener(this, &PdfView::measured))
                   .on_action<CopySelection>(Context::listener(this, &PdfView::copy_selection))
                   .on_action<FindInPdf>(Context::listener(this, &PdfView::open_find))
                   .on_action<PrevPage>(page_key(&PdfView::prev_page))
                   .on_action<NextPage>(page_key(&PdfView::next_page))
                   .on_action<FirstPage>(page_key(&PdfView::first_page))
                   .on_action<LastPage>(page_key(&PdfView::last_page))
                   .child(render_toolbar(context));
    if (find_ && find_shown_)
        root.child(render_find_bar(context));
    if (loaded_ && loaded_->page_count() > 0 && compile_mark_ == CompileMark::Failed)
        root.child(stale_banner());
    return std::move(root).child(div().relative().flex_1().min_h(0_px).child(render_pages(pages, context)));
}

void PdfView::follow_window(Context& context) {
    if (last_window_ && last_window_ == home_window_)
        saved_viewport_ = viewport_;
    last_window_ = context.handle();
    scale_factor_ = context.scale_factor();
    page_jump_.reset();
    root_.reset();
    if (find_) {
        FindState moved = make_find(find_->input->value(), context);
        moved.matches = std::move(find_->matches);
        find_ = std::move(moved);
        refind(false);
    }
    std::optional<Size> size = saved_viewport_;
    if (context.handle() != home_window_) {
        const Size window = context.viewport_size();
        size = Size{window.width, std::max(window.height - chrome_height_, 0.0f)};
    }
    if (size && *size != viewport_) {
        viewport_ = *size;
        apply_zoom();
    }
    refresh_raster();
}

void PdfView::follow_root(Context& context) {
    // The view fills the box it is drawn in, and the page area keeps the width and the height that the
    // chrome leaves of it, so a new size of the box is the page area's too: a zoom that fits is taken in
    // the frame of the new size rather than in the one after, which would lay out and draw every page twice.
    // Should the area come out otherwise, the measure corrects it.
    const Size root = context.root_size();
    const std::optional<Size> before = std::exchange(root_, root);
    if (!before || *before == root || viewport_ == Size{})
        return;
    const Size size = (viewport_ + (root - *before)).max({});
    if (size == viewport_)
        return;
    viewport_ = size;
    fit_zoom();
}

void PdfView::measured(std::span<const Bounds> children, Context& context) {
    if (children.empty())
        return;
    const Bounds& area = children.back();
    const float chrome = area.top() - children.front().top();
    if (area.size == viewport_ && chrome == chrome_height_)
        return;
    defer_in(context.handle(), [size = area.size, chrome](PdfView& self) {
        self.chrome_height_ = chrome;
        if (size != self.viewport_) {
            self.viewport_ = size;
            self.apply_zoom();
        }
    });
}

Element PdfView::render_pages(Range pages, Context& context) {
    Div column =
        v_flex()
            .id("pdf")
            .size_full()
            .overflow_scroll()
            .track_scroll(scroll_)
            .cursor(CursorStyle::IBeam)
            .p(px(PageLayout::padding))
            .gap(px(PageLayout::page_gap))
            .on_mouse_down(MouseButton::Left,
                           Context::listener(this,
                                             [this](const MouseDownEvent& event, Context& context) {
                                                 mouse_down(event.position, event.click_count, context);
                                             }))
            .on_mouse_move(
                Context::listener(this, [this](const MouseMoveEvent& event) { drag_to(event.position); }))
            .on_mouse_up(
                MouseButton::Left,
                Context::listener(this, [this](const MouseUpEvent& event) { mouse_up(event.position); }))
            .on_mouse_up_out(MouseButton::Left, Context::listener(this, [this] { mouse_up(std::nullopt); }))
            .on_pinch(Context::listener(
                this,
                [this](const PinchEvent& event) { set_zoom(pdf::Zoom::manual(zoom_ * (1 + event.delta))); }))
            // Scrolling redraws no cached view, but other pages may have come into reach.
            .on_prepaint(Context::listener(this, [this, pages] {
                if (pages_at_hand() != pages)
                    notify();
            }));
    if (!loaded_ || loaded_->page_count() == 0)
        return std::move(column).items_center().justify_center().child(empty_state(compile_mark_));

    const PageLayout& layout = loaded_->layout;
    const float width = zoom_ * layout.largest().width;
    if (layout.is_centred())
        column.items_center();
    else
        column.items_start();
    if (pages.start > 0)
        column.child(spacer(width, layout.top(pages.start) - PageLayout::padding - PageLayout::page_gap));
    for (size_t page = pages.start; page < pages.end; ++page)
        column.child(render_page(page, context));
    if (const size_t last = layout.page_count() - 1; pages.end <= last) {
        column.child(
            spacer(width, layout.bottom(last) - layout.bottom(pages.end - 1) - PageLayout::page_gap));
    }
    return column;
}

Element PdfView::render_page(size_t page, Context&) {
    const Loaded& document = *loaded_;
    const pdf::PageSize size = document.layout.sizes()[page];
    const bool dark = document.rasters.cache().kind().shade == pdf::Shade::Dark;
    const OverlayColours colours = overlay_colours(dark);
    Div box = div()
                  .relative()
                  .flex_none()
                  .w(px(zoom_ * size.width))
                  .h(px(zoom_ * size.height))
                  .bg(rgb(dark ? dark_paper : light_paper))
                  .shadow(page_shadow());
    // A raster is made at the box's size, up to the largest scale rendered; one of another size stands in
    // while the page is rendered again for a new zoom or window size, and is not worth smoothing.
    if (auto image = document.rasters.cache().find(page)) {
        box.child(img(std::move(image))
                      .object_fit(ObjectFit::Fill)
                      .scaling(Scaling::Passing)
                      .absolute()
                      .inset(0_px)
                      .size_full());
    }

    const pdf::PageText* text = page < document.text->size() ? &(*document.text)[page] : nullptr;
    if (selection_ && text) {
        for (const pdf::Rect& rect : text->rects(selection_->glyphs_on(page)))
            box.child(text_overlay_rect(rect, colours.selection, zoom_));
    }
    if (find_ && find_shown_ && text) {
        const pdf::Match* current = find_->matches.current();
        for (const pdf::Match& match : find_->matches.on_page(page)) {
            const std::optional<Hsla> outline =
                current && match == *current ? std::optional(colours.current_outline) : std::nullopt;
            for (const pdf::Rect& rect : text->rects(match.glyphs))
                box.child(found_rect(rect, colours.found, outline, zoom_));
        }
    }
    if (page < document.links->size()) {
        const pdf::PageLinks& links = (*document.links)[page];
        for (size_t index = 0; index < links.size(); ++index)
            box.child(link_overlay(page, index, links[index], colours.link_hover, zoom_));
    }
    for (const pdf::PageRect& lit : highlight_) {
        if (lit.page != page)
            continue;
        box.child(overlay_rect(colours.highlight, zoom_ * lit.rect.x0 - highlight_outset,
                               zoom_ * lit.rect.y0 - highlight_outset,
                               zoom_ * lit.rect.width() + 2 * highlight_outset,
                               zoom_ * lit.rect.height() + 2 * highlight_outset)
                      .rounded(0.25_rem));
    }
    return box;
}

}  // namespace quorbin::application::pdf_view
