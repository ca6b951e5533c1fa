/*
 * Lays out inline tokens as chips for one frame and turns presses on them into selection and
 * activation. In each frame `measure` comes first: it stores chip widths in the layout cache of
 * the input and hands them to the wrapping. `prepaint` then places chips at the caret positions of
 * the finished layout and records their bounds, which hover and click handling rely on, and
 * `paint` comes last. The mouse handlers outlive a single event through `pending_press`, which a
 * press sets, too much movement clears and a release consumes.
 */
#include "tamsi/base/input/view/token_chips.h"

#include "platform/element/div.h"
#include "platform/text/text_system.h"
#include "platform/window/context.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"

#include <cmath>
#include <set>

namespace quorbin::tamsi::base::input {

namespace {

/// How far the pointer may move, along both axes together, between the press and the release of a click.
constexpr float click_tolerance = 4;

// Does nothing if no token starts at `start` any more, since the text may have changed after the
// chip was built.
void select_token(InputBaseState& state, size_t start) {
    if (const auto* span = token_starting_at(state, start))
        set_selected_range_with_direction(state, span->range);
}

void press_chip(InputBaseState& state, size_t start, const MouseDownEvent& event, Context& context) {
    // Every left press drops the one before it, even if it turns out to be no candidate itself, so
    // a stale press can't be completed by a later release.
    auto& pending = state.interaction().tokens.pending_press;
    pending.reset();
    if (context.default_prevented())
        return;
    // A plain press is only remembered here, and the token gets selected on release. With shift or
    // alt held, a first press is neither remembered nor prevented, which leaves it to the input.
    if (event.click_count == 1 && !event.modifiers.shift && !event.modifiers.alt) {
        pending = PendingTokenPress{start, state.text_generation(), event.position};
    } else if (event.click_count == 2 && token_starting_at(state, start)) {
        select_token(state, start);
        state.focus();
        context.prevent_default();  // Or the input would go on to select a word.
    }
}

void move_over_chip(InputBaseState& state, const MouseMoveEvent& event) {
    auto& pending = state.interaction().tokens.pending_press;
    // Measured from the press, not from the previous move, so slow drift adds up. A move of 3
    // across and 2 down makes 5 and cancels the click, while 2 and 2 makes 4 and keeps it. Without
    // a pending press the distance is zero.
    const Point moved = pending ? event.position - pending->position : Point{};
    if (std::abs(moved.x) + std::abs(moved.y) > click_tolerance)
        pending.reset();
}

/// Selects the token and returns true if a plain press on it has led to this.
bool release_chip(InputBaseState& state, size_t start) {
    // Taking the press out of the state means that it can lead to one click at most, whether or
    // not this release matches it.
    const auto press = std::exchange(state.interaction().tokens.pending_press, std::nullopt);
    // The start alone would not do: after an edit, another token could begin at the same offset.
    // An unchanged text generation rules that out.
    const bool clicked = press && press->start == start && press->text_generation == state.text_generation();
    if (clicked)
        select_token(state, start);
    return clicked;
}

void swallow(Context& context) {
    context.prevent_default();
    context.stop_propagation();
}

Element token_element(const Entity<InputBaseState>& input, const InlineTokenContext& token,
                      Context& context) {
    // A copy, so a `render` that updates the input can't replace the presentation while it is
    // being used here.
    const auto presentation = input->interaction().tokens.presentation;
    const InlineTokenSpan span{token.token, token.range};
    const size_t start = token.range.start;
    // A chip that becomes hoverable under the pointer is a new one, and so is entered.
    const auto id = ElementId("inline-token", start)
                        .child(span.token.kind)
                        .child(span.token.id)
                        .child(span.token.label)
                        .child(presentation.on_hover && !token.disabled ? "hover-enabled" : "hover-disabled");

    auto chip = h_flex()
                    .id(id)
                    .h(token.height)
                    .max_w(token.max_width)
                    .overflow_hidden()
                    .cursor(CursorStyle::Arrow)
                    .child(presentation.render ? presentation.render(token, context)
                                               : Element(div().child(span.token.label)));
    // Returning here keeps a disabled chip free of the click, hover and accessibility handlers
    // below. The capturing handlers also stop its mouse events from reaching the input as caret
    // moves.
    if (token.disabled)
        return std::move(chip.capture_any_mouse_down(swallow).capture_any_mouse_up(swallow).capture_key_down(
            [](Context& window) { window.stop_propagation(); }));

    if (presentation.on_click) {
        chip.role(Role::Button)
            .aria_label(span.token.label)
            .on_accessibility_action(AccessibilityAction::Click, [input, start](Context& window) {
                // Without a click event, activation reports one made for the keyboard.
                activate_token(input, start, std::nullopt, window);
            });
    }
    return std::move(chip.on_mouse_down(MouseButton::Left,
                                        [input, start](const MouseDownEvent& event, Context& window) {
                                            input.update(press_chip, start, event, window);
                                        })
                         .on_mouse_move(context.listener(input, move_over_chip))
                         .on_click([input, start](const ClickEvent& click, Context& window) {
                             // The update has to be over before `activate_token` runs, because
                             // that calls the owner's handler, which may update the input. The
                             // token is therefore already selected when the handler hears of the
                             // click.
                             if (input.update(release_chip, start))
                                 activate_token(input, start, click, window);
                         })
                         .on_hover([input, span](bool hovered, Context& window) {
                             token_hover(input, span, hovered, window);
                         }));
}

float line_width(const InputBaseState& state, size_t row) {
    const auto& cache = state.interaction().tokens.layout;
    const auto text_width = [&](Range range) {
        return text_system()
            .layout_uncached(state.text().slice(range), cache.key.font_size, cache.key.font)
            .width;
    };
    Range rest = state.text().line_range(row);
    float width = 0;
    for (const auto& [token, range] : state.buffer().tokens().spans_after(rest.start)) {
        if (range.start >= rest.end)
            break;
        width += text_width({rest.start, range.start}) + cache.widths.at(token);
        rest.start = range.end;
    }
    return width + text_width(rest);
}

/// Hands the wrapping the widths in the cache, which must have one for every token.
void reserve_room(InputBaseState& state) {
    auto& cache = state.interaction().tokens.layout;
    auto& map = state.display().display_map;
    // Rebuilt from the tokens now in the text, so widths of deleted tokens don't pile up. Equal
    // tokens share one entry.
    std::map<InlineToken, float> in_use;
    std::vector<InlineMetric> metrics;
    // Chips can make a short line the widest, so each row with a token competes with the row that
    // the wrapping takes for the longest. The set has a row with several tokens measured once.
    std::set<size_t> rows{map.wrapper().longest_line()};
    for (const auto& [token, range] : state.buffer().tokens().spans()) {
        metrics.push_back({range, in_use[token] = cache.widths.at(token)});
        rows.insert(state.text().offset_to_row(range.start));
    }
    map.set_inline_metrics(std::move(metrics));
    // Must come before the calls of `line_width` below, which look widths up in this map.
    cache.widths = std::move(in_use);
    cache.text_generation = state.text_generation();
    cache.widest_line = 0;
    for (const size_t row : rows)
        cache.widest_line = std::max(cache.widest_line, line_width(state, row));
}

}  // namespace

// Builds a chip on first use and returns the same one for the rest of the frame, so `prepaint`
// reuses what `measure` laid out. `max_width_` must have been set by then.
TokenChips::Chip& TokenChips::laid_out_chip(const InlineTokenSpan& span, Context& context) {
    auto& chip = chips_[span.range.start];
    if (!chip.element) {
        chip.element =
            token_element(input_, token_context(*input_, span, context.line_height(), max_width_), context);
        chip.size = chip.element.layout_as_root(AvailableSize::max_content(), context);
    }
    return chip;
}

std::optional<float> TokenChips::measure(Range visible, float max_width, Context& context) {
    const auto& cache = input_->interaction().tokens.layout;
    if (!shows_chips(*input_)) {
        input_.update([](InputBaseState& state) {
            // The generation doubles as a mark that the wrapping has metrics, so they are cleared
            // once and not in every frame without chips. Its absence also makes the next frame
            // with chips reserve room again.
            if (std::exchange(state.interaction().tokens.layout.text_generation, std::nullopt))
                state.display().display_map.set_inline_metrics({});
        });
        return std::nullopt;
    }

    // The floor keeps the bounds of `std::clamp` below in order. A `max_width` of -8 becomes 1,
    // and each chip is then 1 wide.
    max_width_ = std::max(max_width, 1.0F);
    const auto& style = context.text_style();
    const TokenLayoutCache::Key key{style.font(), style.font_size_in_pixels(context.rem_size()), max_width_,
                                    context.line_height(), !input_->settings.soft_wrap};
    std::map<InlineToken, float> measured;
    for (const auto& span : input_->buffer().tokens().spans()) {
        // Chips in view are laid out each frame, as their look may have changed. The others are
        // laid out only if their width is unknown or the key differs, so scrolling through a long
        // text stays cheap.
        if (span.range.touches(visible) || key != cache.key || !cache.widths.contains(span.token))
            measured[span.token] = std::clamp(laid_out_chip(span, context).size.width, 1.0F, max_width_);
    }

    input_.update([&](InputBaseState& state) {
        auto& stored = state.interaction().tokens.layout;
        // The exchange stands on the left so that the new key is stored even when the generation
        // differs too.
        bool changed =
            std::exchange(stored.key, key) != key || stored.text_generation != state.text_generation();
        // `|=` doesn't short-circuit, so each width gets stored even after a change was found. A
        // new entry starts at 0 and so counts as a change, since measured widths are at least 1.
        for (const auto& [token, width] : measured)
            changed |= std::exchange(stored.widths[token], width) != width;
        if (changed)
            reserve_room(state);
    });
    return cache.widest_line;
}

void TokenChips::prepaint(Context& context) {
    const auto& display = input_->display();
    std::map<size_t, Bounds> placed;
    if (shows_chips(*input_) && display.last_layout) {
        const Range visible = display.last_layout->visible_byte_range();
        for (const auto& span : input_->buffer().tokens().spans_after(visible.start)) {
            // Spans come in text order, so the rest are further down. A token that starts exactly
            // at the end of the visible range is still included.
            if (span.range.start > visible.end)
                break;
            const auto caret = laid_out_bounds(*input_, Range::at(span.range.start));
            auto& chip = laid_out_chip(span, context);
            if (!caret)
                continue;
            chip.element.prepaint_at(caret->origin, context);
            placed[span.range.start] = {caret->origin, chip.size};
        }
    }

    // Replaces the whole map even if it is empty, so chips that are no longer drawn stop counting
    // as live.
    input_.update([&](InputBaseState& state) { state.interaction().tokens.bounds = std::move(placed); });
    // Runs after the new bounds are in, as it compares against them. It is deferred because it
    // calls the owner's handlers, and it holds the input itself, not `this`.
    if (!input_->interaction().tokens.hovered.empty())
        context.defer([input = input_](Context& window) { reconcile_token_hover(input, window); });
}

void TokenChips::paint(Context& context) {
    for (auto& [start, chip] : chips_)
        chip.element.paint(context);
}

}  // namespace quorbin::tamsi::base::input
