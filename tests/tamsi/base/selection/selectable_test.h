/*
 * Gives the selection tests a minimal text view and a window to show it in. A host keeps its state
 * between frames, while each render wraps its content in a fresh node. In prepaint and paint the
 * node runs that content with the host in force, then hands the resulting line boxes, runs and
 * carets to the host's selection handle. Selection events come back through a subscription and ask
 * for a redraw. A fixed glyph grid lets tests turn character positions into pixels.
 */
#pragma once

#include "platform/text/text_system.h"
#include "platform/ui.h"
#include "tamsi/base/init.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/base/selection/participant.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/inline/inline.h"
#include "tamsi/base/text/model/style.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base::text {

/// Glyphs 10 pixels wide, on lines of 20.
inline TextStyleRefinement grid_text() {
    const Font font{.family = "monospace"};
    return {.font_family = font.family,
            .font_size = 10 * 16 / text_system().advance(font, 16, 'x'),
            .line_height = 20_px};
}

/// The least that a text view does to take part in the window's selection.
class TestHost : public InlineHost, public std::enable_shared_from_this<TestHost> {
public:
    explicit TestHost(SharedString text = {}) { state->text = std::move(text); }

    /// Its text as an `Inline`.
    Element view() { return view(Inline(state, {}, {})); }
    // The host must already be owned by a `shared_ptr`, or `shared_from_this` throws. The node
    // shares that ownership.
    Element view(Element content) { return Node(shared_from_this(), std::move(content)); }

    std::string selected() const {
        return std::string(slice(state->text, state->selection.value_or(Range())));
    }

    SharedInlineState state = std::make_shared<InlineState>();
    TextViewStyle look{.link_color = colors::blue, .selection_color = colors::yellow};
    std::optional<MultiClick> multi_click;
    std::optional<Bounds> cell;
    // Counts calls of the `clear` callback, so a test can tell one clearing from several.
    int clears = 0;
    AnyWeakEntity redraw;
    TextSelectionHandle handle{
        {.clear = [this] { ++clears, multi_click.reset(); },
         .copy = [this] { return selected(); },
         .resolve_content_key = [](Point at) { return saturating_cast<std::uint64_t>(at.y / 20); }}};

private:
    class Node : public ElementWrapper {
    public:
        Node(std::shared_ptr<TestHost> host, Element content)
            : host_(std::move(host)), content_(std::move(content)) {}

        void prepaint(Bounds bounds, Context& context) override {
            hitbox_ = context.insert_hitbox(bounds);
            if (host_->cell)
                host_->handle.record_table_cell(*host_->cell);
            with(host_, [&] { ElementWrapper::prepaint(bounds, context); });
            handles_ = host_->handle.prepaint_touch_handles(context);
        }

        void paint(Bounds bounds, Context& context) override {
            // Bound to the host's member, not to a copy, so what the content paints below can be
            // read through it. The reset drops the previous frame's data first.
            const PaintedText& painted = host_->painted = {};
            host_->redraw = context.redraw_token();
            with(host_, [&] { ElementWrapper::paint(bounds, context); });
            host_->handle.set_hit_test_runs(painted.runs);
            host_->handle.register_frame({painted.line_boxes, hitbox_, bounds, {}, painted.carets}, context);
            // Painted last so that the handles lie over the text.
            host_->handle.paint_touch_handles(handles_, colors::red, context);
        }

    private:
        // Moves the content out, so a node can be built just once; `view` makes a new one for each
        // render.
        Element build(Context&) override { return std::move(content_); }

        std::shared_ptr<TestHost> host_;
        Element content_;
        Hitbox hitbox_;
        std::vector<TouchHandleHitbox> handles_;
    };

    const TextViewStyle& style() const override { return look; }
    bool is_selectable() const override { return true; }
    bool has_selection() const override { return multi_click || handle.snapshot(); }
    PaintedSelection painted_selection() const override {
        // A selection held by the handle takes precedence, and the click's own range counts only
        // while there is no snapshot.
        return {.multi_click = handle.snapshot() ? std::nullopt : multi_click,
                .points = handle.selection_points(cell)};
    }
    void set_multi_click_selection(const MultiClick& click, SharedString, CaretPair carets) override {
        multi_click = click;
        handle.set_local_selection(true);
        // Passes on the carets and the unit, from which a later drag or shift-click extends by
        // whole words or lines.
        handle.hold_multi_click(carets, click.unit == MultiClick::Unit::Word ? SelectionUnitKind::Word
                                                                             : SelectionUnitKind::Line);
        redraw.notify();
    }

    // Must stay below `handle` and `redraw`: it is initialised from the first, and being destroyed
    // before both, it cannot call into either once they are gone.
    Subscription events_ = handle.subscribe([this](const TextSelectionEvent&) { redraw.notify(); });
};

class SelectableTest : public test::UiTest {
protected:
    SelectableTest() { init(); }

    /// In a root, in `grid_text`.
    void show_text(std::function<Element()> render, float width = 200) {
        // Copies `render` and calls it on every redraw, so whatever it captures by reference must
        // outlive the window.
        const auto content = [=](Context&) -> Element {
            Div box = div().w(width).h_full().bg(colors::white).child(render());
            box.style().text = grid_text();
            return box;
        };
        open([&](Context& context) {
            return make_entity<Root>(make_entity<test::FunctionView>(content), context);
        });
    }

    std::string selected_text() { return TextSelection::selected_text(context()); }
};

}  // namespace quorbin::tamsi::base::text
