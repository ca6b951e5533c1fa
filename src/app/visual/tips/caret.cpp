/*
 * Draws one card for either of two tips, the pointer's or the caret's, and prepares the caret's. A
 * caret or text change starts a coroutine that waits, copies what it needs from the editor,
 * describes the label in the background and stores the result in `editor.tips`. The tip carries
 * the text generation and selection it was made for, and drawing checks them again, so an outdated
 * tip is not shown. A pointer tip that has items goes before the caret's.
 */
#include "app/visual/completion/completion.h"
#include "app/visual/editor/editor.h"
#include "app/visual/tips/tips.h"
#include "latex/index/index.h"
#include "platform/element/deferred.h"
#include "platform/element/div.h"
#include "platform/window/app.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace quorbin::application::visual::tips {
namespace {

using editor::VisualEditor;
using namespace std::chrono_literals;

constexpr auto caret_rest = 400ms;
constexpr auto copied_shown = 1500ms;
constexpr float caret_gap = 4;
/// How far the cursor reaches right and down from the pointer: a card under it starts below.
constexpr Size pointer_reach{8, 18};
constexpr float window_margin = 8;
constexpr int overlay_priority = 100;

/// The label that a caret at `caret` rests on: inside the command, or just after its closing brace.
std::optional<Label> label_at_caret(const VisualEditor& editor, std::size_t caret) {
    const auto& projection = editor.projection;
    // Needs at least one chunk; `caret_tip_moved` returns before this call when there are none.
    const std::size_t index = chunk_holding(projection, caret);
    const auto& chunk = projection.chunks()[index];
    const std::string_view text = projection.text(index);
    // Clamped to the chunk's text: a caret before the chunk gives 0, one past its end gives the
    // text's size.
    const std::size_t local =
        caret < chunk.start().value() ? 0 : std::min(caret - chunk.start().value(), text.size());
    auto subject = subject_at(text, local);
    // A missing subject counts as a `Ref` here, so it also gets the second try. With the text
    // `{a}` and the caret at 3, `text[2]` is the brace and the lookup is repeated at 2.
    if (!std::holds_alternative<Label>(subject.value_or(Ref{})) && local > 0 && text[local - 1] == '}')
        subject = subject_at(text, local - 1);
    if (const auto* label = subject ? std::get_if<Label>(&*subject) : nullptr)
        return *label;
    return std::nullopt;
}

// Visits the editor twice, with the slow work in between. It holds the editor weakly and takes the
// label by value, because the coroutine runs on after its caller has returned.
Task<> describe_later(WeakEntity<VisualEditor> weak, Label label) {
    co_await sleep(caret_rest);
    // Copies for the background work, which must not touch the editor. The index stays null when
    // there is no navigation.
    std::shared_ptr<const latex::Index> index;
    std::string path;
    std::string source;
    const bool alive = weak.update([&](VisualEditor& self) {
        if (const auto& navigation = self.tips->navigation) {
            if (navigation->index)
                index = *navigation->index;
            if (navigation->path)
                path = *navigation->path;
        }
        source = self.source->value();
    });
    // The editor went away during the wait.
    if (!alive)
        co_return;
    Content content = co_await in_background([label = std::move(label), index = std::move(index),
                                              path = std::move(path), source = std::move(source)] {
        static const latex::Index no_index{};
        return describe(label, index ? *index : no_index, path, source);
    });
    // The tip may have been reset while the description was made; then there is nowhere to store
    // it.
    weak.update([&](VisualEditor& self) {
        if (!self.tips->caret)
            return;
        self.tips->caret->content = std::move(content);
        self.notify();
    });
}

// Both parts of the stamp are needed: the offsets alone would miss an edit that leaves the caret
// where it was, the generation alone a caret that moved without an edit.
bool made_for(const CaretTip& tip, const VisualEditor& editor) {
    const auto& active = editor.source->selections().active();
    return tip.version == editor.source->text_generation() && tip.start == active.start &&
           tip.end == active.end;
}

}  // namespace

Div card_box(ElementId id) {
    return v_flex().id(id).refine_style(tamsi::popover_style()).px(0.5_rem).py(0.25_rem).gap(0.25_rem);
}

void caret_tip_moved(VisualEditor& editor) {
    auto& tips = *editor.tips;
    const auto& selection = editor.source->selections().active();
    const Seen seen{editor.source->text_generation(), selection.start, selection.end};
    // Repeated calls with the same text and selection leave the pointer tip up; a change in either
    // takes it down.
    if (tips.seen != seen) {
        tips.seen = seen;
        drop_pointer_tip(editor);
    }
    // Keeps the running task too, so a repeated call does not start the wait again.
    if (tips.caret && made_for(*tips.caret, editor))
        return;
    // Reset before the checks below, so that each early return leaves no caret tip behind.
    tips.caret.reset();
    const auto& active = editor.source->selections().active();
    if (!editor.is_shown() || !active.empty() || editor.projection.chunks().empty())
        return;
    auto label = label_at_caret(editor, active.start);
    if (!label)
        return;
    // The tip has no content until its task fills it in, and `render_tip` passes over it until
    // then.
    tips.caret.emplace();
    tips.caret->version = editor.source->text_generation();
    tips.caret->start = active.start;
    tips.caret->end = active.end;
    tips.caret->task = describe_later(weak_from(&editor), std::move(*label));
}

void copy_tip_ref(VisualEditor& editor, const std::string& text, Context& window) {
    app().write_clipboard(ClipboardItem::from_text(text));
    // `render_tip` compares this with the card's own text: after copying `a`, a card that offers
    // `b` still says "Copy b".
    editor.tips->copied = text;
    editor.tips->copied_task = quorbin::after(copied_shown, [weak = weak_from(&editor)] {
        weak.update([](VisualEditor& self) {
            self.tips->copied.reset();
            self.notify();
        });
    });
    window.focus(editor.focus);
    editor.notify();
}

// Returns an empty element when there is nothing to show. The caret's tip also gives way to an
// open completion list.
Element render_tip(VisualEditor& editor, Context&) {
    const Content* shown = nullptr;
    bool from_pointer = false;
    Bounds beside;
    const auto& pointer = editor.tips->pointer;
    const auto& caret = editor.tips->caret;
    if (pointer.content && !pointer.content->items.empty()) {
        shown = &*pointer.content;
        from_pointer = true;
        // The anchor covers both what was found and the cursor. Its height below the pointer is 18
        // - 4 = 14, and the positioner adds the gap of 4, so the card starts at least 18 below the
        // pointer when placed underneath.
        beside = pointer.over.united(
            Bounds{pointer.at, Size{pointer_reach.width, std::max(pointer_reach.height - caret_gap, 1.0f)}});
    } else if (editor.is_shown() && caret && caret->content && !caret->content->items.empty() &&
               made_for(*caret, editor) && !completion::shown(*editor.source)) {
        const auto bounds = editor.caret_bounds();
        if (!bounds)
            return {};
        shown = &*caret->content;
        beside = *bounds;
    } else {
        return {};
    }
    const Content& content = *shown;
    const auto& colors = tamsi::theme().colors;
    Div box = card_box("visual-tip").max_w(420_px);
    for (const Item& item : content.items) {
        box.child(v_flex()
                      .child(div().text_sm().text_color(colors.popover_foreground).child(item.title))
                      .child(div().text_xs().text_color(colors.muted_foreground).child(item.note)));
    }
    // Only a pointer tip needs its card's bounds: `towards_card` uses them to keep the tip while
    // the pointer travels to the button.
    if (from_pointer) {
        box.on_prepaint(Context::listener(
            &editor, [](VisualEditor& self, Bounds bounds) { self.tips->pointer.card = bounds; }));
    }
    if (content.copy) {
        const bool done = editor.tips->copied == content.copy;
        auto button =
            tamsi::Button(ElementId("visual-tip-copy"))
                .small()
                .outline()
                .icon(tamsi::Icon().path(done ? "icons/check.svg" : "icons/copy.svg"))
                .label(SharedString(done ? std::string("Copied!") : fmt::format("Copy {}", *content.copy)))
                .on_click(
                    [weak = weak_from(&editor), text = *content.copy](const ClickEvent&, Context& context) {
                        // The text is captured by value, as the tip's content may be replaced
                        // before the click.
                        weak.update([&](VisualEditor& self) { copy_tip_ref(self, text, context); });
                    });
        // The card lets presses through to the document; its button keeps its own.
        box.child(h_flex().flex_row_dir().pt(0.125_rem).child(
            div()
                .id("visual-tip-copy-row")
                .occlude()
                .on_mouse_down(MouseButton::Left, [](Context& context) { context.stop_propagation(); })
                // Over the button the document is not hovered; leaving it may also leave the card.
                .on_hover(Context::listener(&editor,
                                            [](VisualEditor& self, bool inside, Context& context) {
                                                if (!inside)
                                                    tips::pointer_left(self, context.mouse_position());
                                            }))
                .child(std::move(button))));
    }
    // Under the caret or what the pointer rests on, or over it where the window has no room below and more
    // above: never on its line.
    return deferred(
        tamsi::base::Positioner(tamsi::base::RectangleAnchor{beside, tamsi::base::PositionerSide::Bottom})
            .gap(caret_gap)
            .margin(window_margin)
            .child(std::move(box)),
        overlay_priority);
}

}  // namespace quorbin::application::visual::tips
