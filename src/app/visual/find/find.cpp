#include "app/visual/find/find.h"

#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "latex/rules/replace.h"
#include "os/system.h"
#include "os/worker_pool.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/label.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/input/search_panel.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

#include <iterator>

namespace quorbin::application::visual::find {
namespace {

using editor::CaretIntent;
using editor::VisualEditor;
using tamsi::Button;
using tamsi::IconName;
using tamsi::base::input::InputBaseState;
namespace input = tamsi::base::input;
namespace replace = latex::rules::replace;

/// The reason given for a match that touches a formula, a chip, a file name or part of a symbol.
constexpr replace::Reason kept_reason = 0;
constexpr float faded_saturation = 0.1f;

/// The first hit that starts at or after `offset`, else the last; none without hits. Starting, not ending,
/// there: a replacement that ends with the query must not make the replaced text the current hit again.
std::optional<std::size_t> hit_starting_from(const ScreenSearch& screen, std::size_t offset) {
    if (screen.hits.empty())
        return std::nullopt;
    return std::min(screen.hits.first_source_starting_at_or_after(offset), screen.hits.size() - 1);
}

/// Whether the preamble is shown open, as source, so that the title block is not where the title is.
bool preamble_open(const VisualEditor& editor) {
    const auto chunks = editor.projection.chunks();
    if (chunks.empty() || chunks[0].span.kind != latex::projection::ChunkKind::Preamble)
        return false;
    const auto view = editor.projection.view(0);
    return !view->blocks.empty() &&
           std::holds_alternative<latex::projection::block::Source>(view->blocks.front().value);
}

void focus_field(const Entity<InputBaseState>& field) {
    field.update(&InputBaseState::focus);
}

template <typename F>
Handler<> on_editor(const VisualEditor& editor, F f) {
    return [weak = weak_from(&editor), f = std::move(f)](Context& context) mutable {
        weak.update([&](VisualEditor& self) { f(self, context); });
    };
}

void show_left(const std::vector<replace::Reason>& left, Context& context) {
    if (const auto message = replace::left_message(left))
        tamsi::push_notification(context, tamsi::Notification(*message));
}

/// Where the shown text stands after `catch_up`.
enum class Shown : std::uint8_t {
    /// Still being built over the coming frames.
    Building,
    UpToDate,
    /// Up to date now, where it was being built: the query waits to be searched.
    Built,
    /// Being put together from its parts on a worker.
    Assembling,
};

/// Brings the shown text up to date with the projection: at once when few chunks changed, and else over
/// the coming frames.
Shown catch_up(VisualEditor& editor, std::size_t budget);

/// Where the caret and the text stand now.
Find::Held standing(const VisualEditor& editor) {
    return {editor.source->text_generation(), editor.selection()};
}

/// Keeps where the caret and the text stood when the first thing began to wait for the shown text.
void hold(VisualEditor& editor) {
    if (!editor.find->held)
        editor.find->held = standing(editor);
}

/// Once the shown text is there, the bar searches it as if the query had been typed now; unless the caret
/// was moved or the document edited meanwhile, when the caret stays where the user left it.
void finish_building(VisualEditor& editor, Context& context, bool moved) {
    Find& find = *editor.find;
    const auto seed = std::exchange(find.seed, std::nullopt);
    const bool typed = std::exchange(find.typed, false);
    if (!find.open) {
        editor.notify();
        return;
    }
    const auto text = seed && !typed ? find.screen.shown_text(*seed) : std::nullopt;
    if (text) {
        find.query.update([&](InputBaseState& field) {
            field.change_text(input::TextReplacement::whole(*text), input::ChangeOptions::start_over());
            input::select_all(field);
        });
    }
    if ((text || typed) && !moved)
        find_query_changed(editor, context);
    else
        refind(editor, context);
}

void finish_waiting(VisualEditor& editor, Context& context);

/// Builds the shown text a step at a time, with a pause between the steps in which the main thread waits for
/// input and frames: with no pause it would go from one step to the next without ever waiting.
Task<> build_shown(WeakEntity<VisualEditor> editor, WindowHandle window) {
    for (bool done = false; !done;) {
        co_await sleep(shown_step_pause);
        const bool alive = window.update(editor, [&](VisualEditor& self, Context& context) {
            done = !self.find || !self.find->pending;
            if (done)
                return;
            const Shown shown = catch_up(self, shown_step_bytes);
            done = shown != Shown::Building;
            if (shown == Shown::Built)
                finish_waiting(self, context);
        });
        if (!alive)
            co_return;
    }
}

/// Goes on building the shown text over the coming frames.
void build_later(VisualEditor& editor) {
    Find& find = *editor.find;
    if (std::exchange(find.pending, true))
        return;
    find.building = build_shown(weak_from(&editor), find.window);
    editor.notify();
}

/// Whether what was pressed must wait for the shown text, still built over the frames or put together on a
/// worker; it is then kept, with the query it was pressed for, until the text is there. Finishing the build
/// here would hold up the frames for as long as the whole text takes to build and put together.
bool wait_for_shown(VisualEditor& editor, Waiting pressed) {
    Find& find = *editor.find;
    if (!find.pending)
        return false;
    hold(editor);
    pressed.asked = find.asked;
    pressed.query = find.query->value();
    pressed.match_case = find.match_case;
    find.waiting.push_back(std::move(pressed));
    return true;
}

void replace_current_with(VisualEditor& editor, const std::string& text, Context& context);
void replace_all_with(VisualEditor& editor, const std::string& text, Context& context);

/// Takes one thing that waited for the shown text. The search of its query put the caret on the hit chosen
/// for it, and the `first` step lands there, as a step while the text is built does; later ones move on.
void take_waiting(VisualEditor& editor, const Waiting& pressed, bool first, Context& context) {
    switch (pressed.kind) {
    case Waiting::Kind::Step:
        if (!first || !editor.find->landed)
            find_step(editor, pressed.backward, context);
        break;
    case Waiting::Kind::Replace: replace_current_with(editor, pressed.replacement, context); break;
    case Waiting::Kind::ReplaceAll: replace_all_with(editor, pressed.replacement, context); break;
    }
}

void search_as_typed(VisualEditor& editor, std::string_view query, bool match_case, Context& context);

/// Searches the shown text, which is there now, as the bar does once it is built, and takes what waited
/// for it in the order it was pressed, as if the text had been there then. What was pressed before the query
/// last changed acts on the hits of its own query, searched as when typed; the query of now is searched
/// from where that left the caret. One taken may change so much that the shown text is built again: what
/// follows it waits for that in turn, each for the query it was pressed for, as the hits are those of before
/// the change until then.
void finish_waiting(VisualEditor& editor, Context& context) {
    const auto held = std::exchange(editor.find->held, std::nullopt);
    if (held && *held != standing(editor)) {
        editor.find->waiting.clear();
        finish_building(editor, context, true);
        return;
    }
    std::vector<Waiting> waiting = std::exchange(editor.find->waiting, {});
    const std::uint64_t now = editor.find->asked;
    std::optional<std::uint64_t> searched;
    for (std::size_t index = 0; index < waiting.size(); ++index) {
        if (!editor.find)
            break;
        if (editor.find->pending) {
            auto& later = editor.find->waiting;
            later.insert(later.begin(), std::make_move_iterator(waiting.begin() + index),
                         std::make_move_iterator(waiting.end()));
            hold(editor);
            return;
        }
        const Waiting& pressed = waiting[index];
        // The bar closed since, as Escape pressed at once after Replace all closes it: what was pressed is
        // done all the same, for the query it was pressed for.
        if (searched != pressed.asked) {
            if (pressed.asked == now && editor.find->open)
                finish_building(editor, context, false);
            else
                search_as_typed(editor, pressed.query, pressed.match_case, context);
            searched = pressed.asked;
        }
        take_waiting(editor, pressed, index == 0, context);
    }
    if (editor.find && !editor.find->pending && (searched != now || !editor.find->open))
        finish_building(editor, context, false);
}

/// Puts the shown text together from its parts on a worker, and takes it unless the document changed
/// meanwhile; then the build goes on from what changed. Until then the bar is as while the parts are built.
void assemble_later(VisualEditor& editor, Assembly assembly) {
    Find& find = *editor.find;
    find.pending = true;
    find.assembling = spawn([editor = weak_from(&editor), window = find.window,
                             assembly = std::make_shared<Assembly>(std::move(assembly))]() -> Task<> {
        Assembly::Made made = co_await in_background([assembly] { return assembly->run(); });
        window.update(editor, [&](VisualEditor& self, Context& context) {
            take_assembly(self, *assembly, std::move(made), context);
        });
        os::drop_in_background(std::move(made), std::move(assembly));
    });
}

Shown catch_up(VisualEditor& editor, std::size_t budget) {
    Find& find = *editor.find;
    if (find.screen.is_assembling())
        return Shown::Assembling;
    if (!find.screen.prepare(editor.projection, budget)) {
        build_later(editor);
        return Shown::Building;
    }
    // A text built over frames is megabytes to put together.
    if (find.pending)
        if (auto assembly = find.screen.assembly(editor.projection)) {
            assemble_later(editor, std::move(*assembly));
            return Shown::Assembling;
        }
    find.screen.refresh(editor.projection);
    return std::exchange(find.pending, false) ? Shown::Built : Shown::UpToDate;
}

/// The index of `hit` among the hits, if it is one of them.
std::optional<std::size_t> found_again(const FindHits& hits, const std::optional<FindHit>& hit) {
    if (!hit)
        return std::nullopt;
    const std::size_t index = hits.first_shown_starting_at_or_after(hit->shown.start);
    return index < hits.size() && hits[index] == *hit ? std::optional(index) : std::nullopt;
}

/// Takes the hits of the whole shown text that `rest` found, if it still is the text and the query it
/// searched; the current hit and the one landed on stay the hits they were. Returns whether it went to a hit.
bool take_rest(VisualEditor& editor, const RestSearch& rest, RestSearch::Found found, Context& context) {
    Find& find = *editor.find;
    ScreenSearch& screen = find.screen;
    const auto landed = find.landed && *find.landed < screen.hits.size()
                            ? std::optional(screen.hits[*find.landed])
                            : std::nullopt;
    if (!screen.finish(rest, std::move(found)))
        return false;
    find.landed = found_again(screen.hits, landed);
    editor.notify();
    const auto anchor = std::exchange(find.anchor, std::nullopt);
    const bool reveal = std::exchange(find.reveal, false);
    // A hit around the anchor that ends after it is the first after it in the whole text too; any other may
    // have one nearer beyond them.
    if (screen.current && (!anchor || screen.range_of(*screen.current).end >= *anchor))
        return false;
    const auto next = screen.hit_from(anchor.value_or(editor.selection().start));
    if (next == screen.current)
        return false;
    screen.current = next;
    if (!reveal || !next)
        return false;
    go_to_hit(editor, screen.range_of(*next), context);
    return true;
}

/// Searches on a worker the rest of a shown text whose hits are those around the caret, from a copy that
/// edits leave alone, and takes its hits unless the text or the query changed meanwhile.
void search_rest(VisualEditor& editor) {
    Find& find = *editor.find;
    auto rest = find.screen.rest();
    if (!rest) {
        find.rest = {};
        find.rest_of.reset();
        return;
    }
    if (find.rest_of == rest->generation)
        return;
    find.rest_of = rest->generation;
    find.rest = spawn(
        [editor = weak_from(&editor), window = find.window, rest = std::move(*rest)]() mutable -> Task<> {
            RestSearch::Found found = co_await in_background([rest] { return rest.run(); });
            // An edit of the shown text from now on need not copy it.
            rest.screen.reset();
            window.update(editor, [&](VisualEditor& self, Context& context) {
                if (!self.find || self.find->rest_of != rest.generation)
                    return;
                self.find->rest_of.reset();
                take_rest(self, rest, std::move(found), context);
            });
            // The hits of a query typed over meanwhile.
            os::drop_in_background(std::move(found));
        });
}

/// Steps and replacements act on every hit: the rest of the shown text is searched at once. Returns whether
/// that went to a hit.
bool complete_now(VisualEditor& editor, Context& context) {
    if (!editor.find)
        return false;
    const auto rest = editor.find->screen.rest();
    if (!rest)
        return false;
    editor.find->rest = {};
    editor.find->rest_of.reset();
    return take_rest(editor, *rest, rest->run(), context);
}

}  // namespace

void open_find(VisualEditor& editor, bool replacing, Context& context) {
    if (!editor.find) {
        editor.find = std::make_unique<Find>(Find{
            .query = input::make_input(context, {.placeholder = "Find"}),
            .replacement = input::make_input(context, {.placeholder = "Replace with"}),
        });
        Find& made = *editor.find;
        made.match_case = !editor.source->search.matcher.case_insensitive();
        const std::string last = editor.source->search.query();
        made.query.update([&](InputBaseState& field) {
            field.change_text(input::TextReplacement::whole(last), input::ChangeOptions::start_over());
        });
        made.subscriptions.push_back(editor.subscribe_in<input::InputEvent>(
            context.handle(), made.query,
            [](VisualEditor& self, const input::InputEvent& event, Context& context) {
                if (event.kind == input::InputEvent::Change)
                    find_query_changed(self, context);
            }));
    }
    Find& find = *editor.find;
    find.window = context.handle();
    const Range selection = editor.selection();
    find.open = true;
    const Shown shown = catch_up(editor, shown_step_bytes);
    if (shown == Shown::Built)
        finish_waiting(editor, context);
    const bool ready = shown == Shown::UpToDate || shown == Shown::Built;
    const auto seed = ready ? find.screen.shown_text(selection) : std::nullopt;
    if (!ready) {
        find.seed = selection;
        find.typed = false;
        hold(editor);
    }
    if (replacing)
        find.replacing = true;
    // With nothing to find yet, what is typed first is the query, in replace mode too; a selection within a
    // line seeds the query once the shown text is there, and one over several lines never does.
    const auto& text = editor.source->text();
    const bool seeds_later = !ready && !selection.empty() &&
                             text.offset_to_row(selection.start) == text.offset_to_row(selection.end);
    const bool has_query = seed ? !seed->empty() : !find.query->value().empty() || seeds_later;
    focus_field(replacing && has_query ? find.replacement : find.query);
    find.query.update([&](InputBaseState& field) {
        if (seed)
            field.change_text(input::TextReplacement::whole(*seed), input::ChangeOptions::start_over());
        field.buffer().history().break_transaction_coalescing();
        field.buffer().selections().remove_all_but_active();
        input::select_all(field);
    });
    if (seed)
        find_query_changed(editor, context);
    else
        refind(editor, context);
}

void take_assembly(VisualEditor& editor, Assembly& assembly, Assembly::Made made, Context& context) {
    if (!editor.find)
        return;
    switch (editor.find->screen.take(assembly, std::move(made), editor.projection)) {
    case ScreenSearch::Taken::Whole:
        editor.find->pending = false;
        finish_waiting(editor, context);
        break;
    case ScreenSearch::Taken::Changed:
        // The build goes on over the coming frames from the chunks that changed, and what waits waits for it.
        editor.find->pending = false;
        build_later(editor);
        break;
    case ScreenSearch::Taken::Dropped:
        // What waits waits for the assembly that took its place, if one did; else for a build from what the
        // parts are now, or, when the shown text was put together here meanwhile, for nothing.
        if (editor.find->screen.is_assembling() || editor.find->waiting.empty())
            break;
        if (editor.find->pending) {
            editor.find->pending = false;
            build_later(editor);
        } else {
            finish_waiting(editor, context);
        }
        break;
    }
}

namespace {

/// Searches for `query` from the caret, and takes the hit there as the current one.
void search_from_caret(VisualEditor& editor, std::string_view query, bool match_case) {
    Find& find = *editor.find;
    find.landed.reset();
    // The query is searched once the shown text is built.
    if (find.pending) {
        editor.notify();
        return;
    }
    if (const Shown shown = catch_up(editor, shown_step_bytes);
        shown == Shown::Building || shown == Shown::Assembling)
        return;
    const std::size_t caret = editor.selection().start;
    ScreenSearch& screen = find.screen;
    if (screen.search(query, !match_case, caret)) {
        find.anchor = screen.is_partial() ? std::optional(caret) : std::nullopt;
        find.reveal = false;
    }
    screen.current = screen.hit_from(caret);
    search_rest(editor);
    editor.notify();
}

/// Searches for `query` as when it is typed: the caret goes to the hit chosen for it, and a selection of the
/// hit of before goes when there is none.
void search_as_typed(VisualEditor& editor, std::string_view query, bool match_case, Context& context) {
    const Range selection = editor.selection();
    const auto& screen = editor.find->screen;
    const auto before = screen.current ? std::optional(screen.range_of(*screen.current)) : std::nullopt;
    search_from_caret(editor, query, match_case);
    editor.find->reveal = editor.find->anchor.has_value();
    if (editor.find->screen.current)
        return go_to_hit(editor, editor.find->screen.range_of(*editor.find->screen.current), context);
    if (!before)
        return;
    const auto [start, end] = editor.projection.shown_selection(latex::projection::At{before->start},
                                                                latex::projection::At{before->end});
    if (start.value() == selection.start && end.value() == selection.end)
        editor.select(selection.start, selection.start, CaretIntent::keep());
}

}  // namespace

void refind(VisualEditor& editor, Context&) {
    if (!editor.find)
        return;
    search_from_caret(editor, editor.find->query->value(), editor.find->match_case);
}

void find_query_changed(VisualEditor& editor, Context& context) {
    if (!editor.find)
        return;
    Find& find = *editor.find;
    ++find.asked;
    if (find.pending) {
        find.typed = true;
        hold(editor);
        return refind(editor, context);
    }
    search_as_typed(editor, find.query->value(), find.match_case, context);
}

void find_step(VisualEditor& editor, bool backward, Context& context) {
    if (!editor.find)
        return;
    // A step while the shown text is built or put together waits for it, and then lands on the hit chosen
    // for the caret.
    if (wait_for_shown(editor, {.kind = Waiting::Kind::Step, .backward = backward}))
        return;
    // So does one while the rest of the text is searched, when the first hit after the caret lay in the rest.
    if (complete_now(editor, context))
        return;
    Find& find = *editor.find;
    ScreenSearch& screen = find.screen;
    const std::size_t count = screen.hits.size();
    if (!screen.current) {
        if (count == 0)
            return;
        screen.current = 0;
    } else if (find.landed == screen.current) {
        screen.current = backward ? (*screen.current + count - 1) % count : (*screen.current + 1) % count;
    }
    go_to_hit(editor, screen.range_of(*screen.current), context);
}

void go_to_hit(VisualEditor& editor, Range source, Context&) {
    if (!editor.find)
        return;
    Find& find = *editor.find;
    const auto title = title_chunk(editor.projection);
    if (find.screen.title_hit() && !preamble_open(editor) && title) {
        editor.rows.scroll_to({*title, 0});
        editor.notify();
    } else {
        editor.select(source.start, source.end, CaretIntent::reset());
    }
    if (editor.find)
        editor.find->landed = editor.find->screen.current;
}

void cycle_find_focus(VisualEditor& editor, Context&) {
    if (!editor.find || !editor.find->replacing)
        return;
    Find& find = *editor.find;
    focus_field(find.query->is_focused() ? find.replacement : find.query);
}

void toggle_replacing(VisualEditor& editor, Context&) {
    if (!editor.find)
        return;
    Find& find = *editor.find;
    const bool was = std::exchange(find.replacing, !find.replacing);
    focus_field(was ? find.query : find.replacement);
    editor.notify();
}

void close_find(VisualEditor& editor, Context& context) {
    if (!editor.find)
        return;
    editor.find->open = false;
    context.focus(editor.focus);
    editor.notify();
}

void forget_waiting(VisualEditor& editor) {
    if (!editor.find)
        return;
    editor.find->waiting.clear();
    editor.find->held.reset();
}

void replace_current(VisualEditor& editor, Context& context) {
    if (!editor.find)
        return;
    // A replacement while the shown text is built or put together waits for it, as a step does.
    const std::string text = editor.find->replacement->value();
    if (!wait_for_shown(editor, {.kind = Waiting::Kind::Replace, .replacement = text}))
        replace_current_with(editor, text, context);
}

void replace_all(VisualEditor& editor, Context& context) {
    if (!editor.find)
        return;
    const std::string text = editor.find->replacement->value();
    if (!wait_for_shown(editor, {.kind = Waiting::Kind::ReplaceAll, .replacement = text}))
        replace_all_with(editor, text, context);
}

namespace {

void replace_current_with(VisualEditor& editor, const std::string& text, Context& context) {
    complete_now(editor, context);
    if (!editor.find || !editor.find->screen.current)
        return;
    ScreenSearch& screen = editor.find->screen;
    const Range target = screen.range_of(*screen.current);
    std::vector<replace::Reason> left;
    if (screen.keeps(*screen.current)) {
        left.push_back(kept_reason);
    } else {
        auto replaced = replace::replace_each(editor.projection, std::span(&target, 1), text);
        left = std::move(replaced.left);
        if (replaced.edit) {
            editor.apply(*replaced.edit, context);
            if (!editor.find)
                return;
            ScreenSearch& after = editor.find->screen;
            if (const Shown shown = catch_up(editor, shown_step_bytes);
                shown == Shown::Building || shown == Shown::Assembling)
                return;
            after.current = hit_starting_from(after, replaced.edit->selection.end);
            if (after.current)
                go_to_hit(editor, after.range_of(*after.current), context);
            return;
        }
    }
    show_left(left, context);
    if (const auto next = screen.step_past())
        go_to_hit(editor, *next, context);
}

void replace_all_with(VisualEditor& editor, const std::string& text, Context& context) {
    complete_now(editor, context);
    if (!editor.find)
        return;
    const ScreenSearch& screen = editor.find->screen;
    std::vector<Range> targets;
    std::vector<replace::Reason> left;
    for (const auto& [range, keep] : screen.hits.sources()) {
        if (keep)
            left.push_back(kept_reason);
        else
            targets.push_back(range);
    }
    auto replaced = replace::replace_each(editor.projection, targets, text);
    left.insert(left.end(), replaced.left.begin(), replaced.left.end());
    if (replaced.edit)
        editor.apply(*replaced.edit, context);
    show_left(left, context);
}

}  // namespace

std::optional<Handover> active_find(const VisualEditor& editor) {
    if (!editor.find || !editor.find->open)
        return std::nullopt;
    const Find& find = *editor.find;
    Handover handover{find.query->value(), find.match_case, find.replacing};
    if (handover.query.empty())
        return std::nullopt;
    if (find.screen.current) {
        const Range range = find.screen.range_of(*find.screen.current);
        const std::string source = editor.source->text().slice(range);
        input::SearchMatcher matcher;
        matcher.update_query(handover.query, !find.match_case);
        matcher.update(editor.source->text());
        if (matcher.matches().empty()) {
            std::string_view rest = source;
            while (!rest.empty()) {
                const std::size_t cut = std::min(rest.find_first_of("\r\n"), rest.size());
                if (!trim(rest.substr(0, cut)).empty()) {
                    handover.query = std::string(rest.substr(0, cut));
                    break;
                }
                rest.remove_prefix(std::min(cut + 1, rest.size()));
            }
        }
    }
    return handover;
}

void follow_sync(VisualEditor& editor) {
    if (!editor.find || !editor.find->open || editor.find->pending)
        return;
    ScreenSearch& screen = editor.find->screen;
    if (!screen.prepare(editor.projection, shown_step_bytes))
        return build_later(editor);
    if (screen.refresh(editor.projection)) {
        screen.current = screen.hit_from(editor.selection().start);
        editor.find->anchor.reset();
        editor.find->reveal = false;
    }
    // The hits around the caret have followed the edits, and the rest is searched again.
    search_rest(editor);
}

void mark_title(VisualEditor& editor) {
    TitleHits hits;
    if (editor.find && editor.find->open) {
        const Find& find = *editor.find;
        const Hsla selection = tamsi::theme().colors.selection_background;
        hits.query = find.query->value();
        hits.match_case = find.match_case;
        hits.current_color = selection;
        hits.hit_color = {selection.h, faded_saturation, selection.l, selection.a};
        if (!preamble_open(editor))
            hits.current = find.screen.title_hit();
    }
    if (editor.assets->title_hits() != hits)
        editor.assets.update([&](Assets& assets) { assets.set_title_hits(std::move(hits)); });
}

std::optional<Painted> painted(const VisualEditor& editor) {
    if (!editor.find || !editor.find->open || editor.find->pending)
        return std::nullopt;
    return Painted{editor.find->screen.hits, editor.find->screen.current};
}

namespace {

/// A field of the bar: small, and without a focus border.
auto field(const Entity<InputBaseState>& state) {
    return tamsi::Input(state).small().focus_border(false);
}

/// The query with its case toggle, the switch to replacing, the steps, the count and the close button.
Div find_row(VisualEditor& editor, const Find& find) {
    const auto& colors = tamsi::theme().colors;
    const ScreenSearch& screen = find.screen;
    auto case_toggle = tamsi::find_bar_tool("visual-find-case", IconName::CaseSensitive)
                           .plain()
                           .tooltip("Match case")
                           .selected(find.match_case)
                           .on_click(on_editor(editor, [](VisualEditor& self, Context& context) {
                               self.find->match_case = !self.find->match_case;
                               find_query_changed(self, context);
                           }));
    // Until every hit is there, the count reads as the source editor's find panel has it then.
    const bool counting = find.pending || screen.is_partial();
    const std::string count = counting         ? std::string("…")
                              : screen.current ? fmt::format("{}/{}", *screen.current + 1, screen.hits.size())
                                               : "0/0";
    tamsi::Label counter = tamsi::Label(SharedString(count)).min_w(4_rem).text_start();
    if (screen.hits.empty() || counting)
        counter.text_color(colors.muted_foreground);
    const bool mac = os::is_macos;
    return h_flex()
        .flex_row_dir()
        .w_full()
        .gap(0.5_rem)
        .items_center()
        .child(div().flex().flex_1().min_w(0_px).child(field(find.query).suffix(std::move(case_toggle))))
        .child(tamsi::find_bar_tool("visual-find-replace-mode", IconName::Replace)
                   .tooltip("Replace")
                   .selected(find.replacing)
                   .on_click(on_editor(editor, [](VisualEditor& self,
                                                  Context& context) { toggle_replacing(self, context); })))
        .child(tamsi::find_bar_tool("visual-find-prev", IconName::ChevronUp)
                   .tooltip(mac ? "Previous match (⇧↩)" : "Previous match (Shift+Enter)")
                   .on_click(on_editor(
                       editor, [](VisualEditor& self, Context& context) { find_step(self, true, context); })))
        .child(tamsi::find_bar_tool("visual-find-next", IconName::ChevronDown)
                   .tooltip(mac ? "Next match (↩)" : "Next match (Enter)")
                   .on_click(on_editor(editor, [](VisualEditor& self,
                                                  Context& context) { find_step(self, false, context); })))
        .child(std::move(counter))
        .child(tamsi::find_bar_tool("visual-find-close", IconName::Close)
                   .tooltip("Close (Esc)")
                   .on_click(on_editor(
                       editor, [](VisualEditor& self, Context& context) { close_find(self, context); })));
}

/// The replacement with its two buttons, which do nothing while there is no hit.
Div replace_row(VisualEditor& editor, const Find& find) {
    const bool any = find.pending || find.screen.is_partial() || !find.screen.hits.empty();
    return h_flex()
        .flex_row_dir()
        .w_full()
        .gap(0.5_rem)
        .items_center()
        .child(div().flex().flex_1().min_w(0_px).child(field(find.replacement)))
        .child(Button("visual-find-replace-one")
                   .small()
                   .label("Replace")
                   .disabled(!any)
                   .on_click(on_editor(
                       editor, [](VisualEditor& self, Context& context) { replace_current(self, context); })))
        .child(Button("visual-find-replace-all")
                   .small()
                   .label("Replace all")
                   .disabled(!any)
                   .on_click(on_editor(
                       editor, [](VisualEditor& self, Context& context) { replace_all(self, context); })));
}

}  // namespace

Element render_find(VisualEditor& editor, Context&) {
    mark_title(editor);
    if (!editor.find || !editor.find->open)
        return {};
    const Find& find = *editor.find;
    const auto& colors = tamsi::theme().colors;
    Div bar = v_flex()
                  .id("visual-find")
                  .key_context("VisualFind")
                  .on_action<input::Enter>(Context::listener(
                      &editor, [](VisualEditor& self, const input::Enter& enter,
                                  Context& context) { find_step(self, enter.shift, context); }))
                  .on_action<input::Escape>(Context::listener(&editor, &close_find))
                  .on_action<input::IndentInline>(Context::listener(&editor, &cycle_find_focus))
                  .on_action<input::OutdentInline>(Context::listener(&editor, &cycle_find_focus))
                  .w_full()
                  .flex_none()
                  .py(0.5_rem)
                  .px(0.75_rem)
                  .gap(0.25_rem)
                  .bg(colors.background)
                  .border_b(1_px)
                  .border_color(colors.border)
                  .child(find_row(editor, find));
    if (find.replacing)
        bar.child(replace_row(editor, find));
    return bar;
}

}  // namespace quorbin::application::visual::find
