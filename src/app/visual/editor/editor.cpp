#include "app/visual/editor/editor.h"

#include "app/visual/assets.h"
#include "app/visual/editor/following.h"
#include "app/visual/editor/math_tip.h"
#include "app/visual/editor/motion.h"
#include "app/visual/find/find.h"
#include "app/visual/input/spell.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/extensions.h"
#include "app/visual/rows/rows.h"
#include "app/visual/tips/tips.h"
#include "app/visual/toolbar/toolbar.h"
#include "latex/projection/project/tabular.h"
#include "math/equation.h"
#include "platform/window/context.h"
#include "support/ascii.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"

#include <algorithm>
#include <cstdint>

namespace quorbin::application::visual::editor {

using latex::projection::ChunkKind;
using latex::projection::Local;
using tamsi::base::input::InputBaseState;

namespace {

/// How long the formula preview waits after the last change to a formula before typesetting it.
constexpr auto math_tip_pause = std::chrono::milliseconds(150);
/// Chunks from the top of the body whose views are built with the projection of a file being opened: about
/// a screen of them, since the text shows once they are made, and the rest are built as the view scrolls.
constexpr std::size_t views_opened = 16;
std::string without_crlf(std::string text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n')
            continue;
        result += text[index];
    }
    return result;
}

/// Whether a caret at `caret` would stand just before the opening of a construct at the head of its heading
/// chunk, where nothing of it shows yet.
bool before_opening(const latex::projection::Projection& projection, std::size_t caret) {
    const auto chunks = projection.chunks();
    const std::size_t index = projection.chunk_at(At{caret});
    const auto& chunk = chunks[index];
    if (chunk.span.kind != ChunkKind::Heading)
        return false;
    const std::size_t start = chunk.start().value();
    if (caret < start)
        return false;
    const std::string_view text = projection.text(index);
    for (std::size_t at = 0; at < caret - start; ++at) {
        if (!ascii::is_whitespace(static_cast<unsigned char>(text[at])))
            return false;
    }
    const auto view = projection.view(index);
    if (view->leaves.empty())
        return false;
    const Local local = static_cast<Local>(std::min<std::size_t>(caret - start, chunk.span.size()));
    for (const auto& segment : view->leaves.front().segments) {
        const auto* atom = segment.atom();
        const auto* hidden = segment.hidden();
        const bool opening = (atom && atom->role == latex::projection::Role::Begin) ||
                             (hidden && hidden->side && hidden->side->role == latex::projection::Role::Begin);
        if (opening && segment.source.start == local)
            return true;
    }
    return false;
}

/// Whether `caret` stands where a list item's text begins, past its marker, with no text there to be a caret
/// stop: a blank line after the marker, as Enter at the end of an item's first paragraph leaves above the
/// paragraphs that follow, moves the text the item shows down to them. Typing there writes the new item's own
/// text, and the caret shows at the item's start.
bool at_empty_item_start(const latex::projection::Projection& projection, std::size_t caret) {
    const auto owner = projection.owner(projection.stop(At{caret}, true));
    if (!owner)
        return false;
    const auto& leaf = projection.view(owner->chunk)->leaves[owner->leaf];
    const auto* item = std::get_if<latex::projection::leaf_role::Item>(&leaf.role);
    return item && projection.chunks()[owner->chunk].start().value() + item->text.value() == caret;
}

/// The stop just past the one space that TeX sets for a run of blanks, when `caret` lies further in the run,
/// among the blanks and the line break folded into that space. The caret shows after the space there, on the
/// space's line, and what is typed goes where it shows: the stop past the run would put it against the word
/// after the run, or on the next line.
std::optional<std::size_t> past_shown_space(const latex::projection::Projection& projection,
                                            std::size_t caret) {
    const auto before = projection.scan(At{caret}, false);
    if (!before || before->value() == 0 || before->value() >= caret)
        return std::nullopt;
    const std::size_t stop = before->value();
    const auto excerpt = projection.excerpt(At{stop - 1}, At{caret}, 0);
    if (!excerpt.holds(stop - 1) || !excerpt.holds(caret))
        return std::nullopt;
    const std::string_view run = excerpt.text().substr(stop - 1 - excerpt.base(), caret - stop + 1);
    if (!ascii::is_blank(run.front()) ||
        !std::ranges::all_of(
            run, [](char c) { return ascii::is_blank_or_break(static_cast<unsigned char>(c)); }) ||
        std::ranges::count(run, '\n') > 1)
        return std::nullopt;
    return stop;
}

/// Where the projection shows the selection from `start` to `end`: at caret stops, and for a file just opened
/// past the preamble and any opening that shows nothing yet.
std::pair<std::size_t, std::size_t> shown_selection(const latex::projection::Projection& projection,
                                                    std::size_t start, std::size_t end, bool marked,
                                                    SyncReason reason) {
    if (marked || projection.chunks().empty())
        return {start, end};
    if (start < end) {
        const auto [from, to] = projection.shown_selection(At{start}, At{end});
        // An end kept where an item's text begins stays there, as the caret does: a selection back from it
        // to the item above holds the item's break.
        const bool kept = !projection.owner(At{end}) && at_empty_item_start(projection, end);
        return {from.value(), kept ? std::max(from.value(), end) : to.value()};
    }
    std::size_t caret = start;
    const bool has_preamble = projection.chunks().front().span.kind == ChunkKind::Preamble;
    if (reason == SyncReason::Fresh && has_preamble && caret == 0)
        caret = projection.body_start().value();
    if (!projection.owner(At{caret})) {
        if (at_empty_item_start(projection, caret))
            return {caret, caret};
        const auto space = past_shown_space(projection, caret);
        caret = space ? *space : projection.stop(At{caret}, true).value();
    }
    if (reason != SyncReason::Internal && before_opening(projection, caret))
        caret = motion::horizontal(projection, caret, true, false);
    return {caret, caret};
}

}  // namespace

latex::projection::SourceEdit source_edit(const InputBaseState& state,
                                          const latex::projection::Projection& projection) {
    const Rope& text = state.text();
    const std::size_t seen_size = projection.size();
    const auto synced = projection.synced();
    if (const auto change = synced ? state.buffer().changed_since(*synced) : std::nullopt) {
        const Range replaced = change->range;
        if (replaced.end <= seen_size && seen_size - replaced.size() + change->new_length == text.size())
            return {At{replaced.start}, At{replaced.end},
                    text.slice(Range::sized(replaced.start, change->new_length))};
    }
    return state.value();
}

void prepare_first_rows(const latex::projection::Projection& built, const latex::labels::Numbers* numbers,
                        At caret, std::size_t around) {
    built.theorem_numbers(numbers);
    built.displays();
    if (numbers)
        built.display_numbers(*numbers);
    if (const std::size_t count = built.chunks().size(); count > 0) {
        const std::size_t at = built.chunk_at(caret);
        for (std::size_t i = at - std::min(at, around); i < std::min(count, at + around); ++i)
            built.view(i);
    }
}

latex::projection::Projection project_opened(latex::projection::Projection built, std::string text) {
    // The version is the editor's to give, once the text is in the source.
    built.sync(0, [&] { return latex::projection::SourceEdit(std::move(text)); }, At{0}, At{0}, false);
    // A file just opened shows from the top of its body.
    prepare_first_rows(built, nullptr, built.body_start(), views_opened);
    return built;
}

void splice_rows(const ListState& rows, const latex::projection::SyncResult& result) {
    if (result.count == result.end - result.start) {
        if (result.count > 0)
            rows.remeasure_items({result.start, result.end});
    } else {
        const ListOffset top = rows.logical_scroll_top();
        rows.splice({result.start, result.end}, result.count);
        if (result.count > 0 && result.start <= top.item && top.item < result.end)
            rows.scroll_to({std::min(top.item, result.start + result.count - 1), top.offset_in_item});
    }
    for (const std::size_t row : result.remeasure) {
        if (row < rows.item_count())
            rows.remeasure_items({row, row + 1});
    }
}

VisualEditor::VisualEditor(Entity<InputBaseState> source_state, Entity<Assets> picture_entity)
    : source(std::move(source_state)),
      rows(0, row_overdraw),
      assets(std::move(picture_entity)),
      row_cache(std::make_unique<rows::RowCache>()),
      extensions(rows::extensions()),
      tips(std::make_unique<tips::Tips>()),
      blink_epoch(now()),
      spell(std::make_unique<spell::SpellState>()),
      toolbar(std::make_unique<toolbar::Toolbar>()) {
    subscriptions.push_back(observe(source, [this] {
        if (shown)
            sync(SyncReason::Outside);
        else
            follow_hidden();
    }));
    subscriptions.push_back(observe(assets, [this] { notify(); }));
    focus = source->focus_handle();
}

VisualEditor::~VisualEditor() = default;

void VisualEditor::restart_blink() {
    blink_epoch = now();
}

std::size_t VisualEditor::head() const {
    return source->selections().active().head();
}

Range VisualEditor::selection() const {
    return source->selections().active_range();
}

void VisualEditor::write_selection(std::size_t start, std::size_t end, bool reversed) {
    syncing = true;
    source.update([&](InputBaseState& state) {
        tamsi::base::input::set_selected_range_with_direction(state, {start, end}, reversed);
    });
    syncing = false;
}

void VisualEditor::sync(SyncReason reason) {
    if (!shown || syncing)
        return;
    const InputBaseState& state = *source;
    const std::uint64_t version = state.text_generation();
    const auto& active = state.selections().active();
    const std::size_t start = active.start;
    const std::size_t end = active.end;
    const bool reversed = !active.empty() && active.reversed;
    const bool marked = state.marked_range().has_value();
    const bool keep_raw = marked || drag.has_value();
    const bool text_changed = projection.synced() != version;
    const SyncReason effective = synced == Synced{version, start, end} ? SyncReason::Internal : reason;
    if (effective != SyncReason::Internal) {
        hover.close();
        restart_blink();
        after = true;
        goal = {};
        reveal = reveal_steps;
        reveal_near_top = std::exchange(land_next_near_top, false);
    }

    // The projection shows the selection where it can, and settles it there; the source is told the
    // outcome once. As the source will hold it: on whole characters, and not between CR and LF. What a file
    // just opened or a jump asks for holds for where the selection was, and not for where it then went.
    SyncReason asked = effective;
    const auto place = [&](At from, At to) {
        const auto [shown_from, shown_to] = shown_selection(projection, from.value(), to.value(), marked,
                                                            std::exchange(asked, SyncReason::Internal));
        const Range range = state.buffer().normalize_token_range({shown_from, shown_to});
        return std::pair{At{state.buffer().cursor_boundary(range.start)},
                         At{state.buffer().cursor_boundary(range.end)}};
    };
    const latex::projection::Settled settled = projection.settle(
        version, [&] { return source_edit(state, projection); }, At{start}, At{end}, keep_raw, place);
    splice_rows(rows, settled.rows);
    if (text_changed)
        geometry.clear();
    const std::size_t shown_start = settled.from.value();
    const std::size_t shown_end = settled.to.value();
    const std::size_t body = projection.body_start().value();
    const bool to_top = (effective == SyncReason::Targeted || effective == SyncReason::Fresh) &&
                        start < body && shown_start >= body;
    synced = Synced{version, shown_start, shown_end};
    if (shown_start != start || shown_end != end)
        write_selection(shown_start, shown_end, reversed);
    if (to_top) {
        reveal = 0;
        rows.scroll_to({0, 0});
    }

    const bool reqno = projection.declared().numbers_right;
    if (reqno != assets->reqno) {
        assets.update([&](Assets& pictures) {
            pictures.reqno = reqno;
            pictures.retypeset();
        });
    }
    if (text_changed || reason != SyncReason::Internal)
        sync_misspelled();
    sync_math_tip();
    tips::caret_tip_moved(*this);
    find::follow_sync(*this);
    notify();
}

std::optional<Picture> math_tip::Tip::last_in(const Ink& ink, Assets& pictures) {
    if (!last)
        return std::nullopt;
    if (last->colour != ink.colour || last->text_size != ink.text_size) {
        const Glance again = pictures.glance(last->formula, ink, chunk);
        if (again.state != Glance::State::Ready || !again.picture)
            return std::nullopt;
        last->picture = *again.picture;
        last->colour = ink.colour;
        last->text_size = ink.text_size;
    }
    return last->picture;
}

void VisualEditor::sync_math_tip() {
    const auto& active = source->selections().active();
    const auto chunks = projection.chunks();
    if (!active.empty() || !shown || chunks.empty()) {
        math_tip = std::monostate{};
        return;
    }
    const std::size_t caret = active.start;
    const std::size_t index = projection.chunk_at(At{caret});
    const auto& chunk = chunks[index];
    const std::size_t chunk_start = chunk.start().value();
    const Local local =
        caret < chunk_start
            ? Local{}
            : static_cast<Local>(std::min<std::size_t>(caret - chunk_start, chunk.span.size()));
    const auto view = projection.view(index);
    const std::string_view text = projection.text(index);
    for (const auto& occurrence : view->constructs) {
        if (!occurrence.construct ||
            occurrence.construct->role != latex::projection::ConstructRole::InlineMath)
            continue;
        if (!(occurrence.start < local && local < occurrence.end))
            continue;
        const auto formula_text = latex::projection::local_slice(text, {occurrence.start, occurrence.end});
        const auto formula_source = latex::projection::project::formula_source(occurrence, formula_text);
        std::string formula = without_crlf(formula_source ? *formula_source : std::string(formula_text));
        if (math::inline_is_blank(formula)) {
            math_tip = std::monostate{};
            return;
        }
        const std::size_t key = chunk.at(occurrence.start).value();
        if (const auto* dismissed = std::get_if<math_tip::Dismissed>(&math_tip);
            dismissed && dismissed->anchor == key)
            return;
        auto* shown_tip = std::get_if<std::unique_ptr<math_tip::Tip>>(&math_tip);
        if (!shown_tip || !*shown_tip || (*shown_tip)->key != key) {
            auto tip = std::make_unique<math_tip::Tip>();
            tip->key = key;
            tip->chunk = chunk.id;
            tip->formula = std::move(formula);
            // A new tip is typeset at once; later changes wait for the typing to pause.
            tip->source = tip->formula;
            tip->changed = now();
            math_tip = std::move(tip);
            return;
        }
        math_tip::Tip& tip = **shown_tip;
        if (tip.chunk != chunk.id || tip.formula != formula) {
            tip.chunk = chunk.id;
            tip.formula = std::move(formula);
            tip.changed = now();
            tip.refresh = quorbin::after(math_tip_pause, [editor = weak_from(this), key] {
                editor.update([&](VisualEditor& self) {
                    auto* held = std::get_if<std::unique_ptr<math_tip::Tip>>(&self.math_tip);
                    if (!held || !*held || (*held)->key != key)
                        return;
                    math_tip::Tip& paused = **held;
                    paused.source = paused.formula;
                    // A picture still to be typeset leaves the preview as it stands until it comes, and its
                    // coming draws the editor: a frame now would lay out the rows for the same screen.
                    if (self.focused && self.palette && self.assets.update([&](Assets& pictures) {
                            const Ink ink{self.palette->ink, self.palette->text_size};
                            if (pictures.glance(*paused.source, ink, paused.chunk).state !=
                                Glance::State::Pending)
                                return false;
                            pictures.flush();
                            return true;
                        }))
                        return;
                    self.notify();
                });
            });
        }
        return;
    }
    math_tip = std::monostate{};
}

void VisualEditor::activate(bool show, SyncReason reason) {
    shown = show;
    synced.reset();
    drag.reset();
    last_press.reset();
    page_move.reset();
    switched.reset();
    // A key awaited from before the switch is kept as typed: Escape in the other view cannot take it back.
    pending_key.reset();
    projection.set_raw_chunk(std::nullopt);
    auto_scroll.stop();
    collapse_cursors_and_end_typing_run();
    // The caret here blinks by itself; the source's, which nobody sees meanwhile, would draw a frame of the
    // whole window at each of its blinks, and on a key that came just then. So would the source's colours and
    // the code checks' marks, which come after each pause in typing and show nowhere here.
    source.update([&](InputBaseState& state) { tamsi::base::input::set_drawn_elsewhere(state, shown); });
    if (shown) {
        // A projection still being built is outdone by the sync here.
        ahead = {};
        ahead_version.reset();
        ahead_building = false;
        numbers_behind = false;
        hurried = false;
        sync(reason);
    } else {
        focused = false;
        math_tip = std::monostate{};
        follow_hidden();
    }
}

void VisualEditor::file_opened(bool show, SyncReason reason,
                               std::optional<latex::projection::Projection> built) {
    // A projection made as the file was read is of the text the source now holds; what was being made
    // ahead of the file before is of no use.
    if (built && source->text() == std::string_view(built->source())) {
        ahead = {};
        ahead_version.reset();
        ahead_building = false;
        const std::size_t before = rows.item_count();
        projection.take_as(std::move(*built), source->text_generation());
        rows.splice({0, before}, projection.chunks().size());
        synced.reset();
    }
    geometry.clear();
    assets.update([](Assets& pictures) { pictures.chunk_masks.clear(); });
    math_tip = std::monostate{};
    find::forget_waiting(*this);
    rows.scroll_to({0, 0});
    pending_reason = show ? std::nullopt : std::optional(reason);
    activate(show, reason);
}

void VisualEditor::set_latex(bool holds_latex) {
    if (latex == holds_latex)
        return;
    latex = holds_latex;
    if (shown)
        return;
    if (latex) {
        follow_hidden();
        return;
    }
    // What was made of the LaTeX file before is of no use for this one; another is made when one comes back.
    ahead = {};
    ahead_version.reset();
    ahead_building = false;
    numbers_behind = false;
    made_ahead();
    const std::size_t before = rows.item_count();
    projection.take(projection.unsynced_copy());
    rows.splice({0, before}, 0);
    geometry.clear();
    synced.reset();
}

void VisualEditor::set_numbers(std::optional<latex::labels::Numbers> numbers) {
    assets.update([&](Assets& pictures) {
        pictures.set_numbers(std::move(numbers));
        pictures.notify();
    });
    // A compile's numbers, which the rows' first build would count theorems and displays with, are counted
    // ahead as the text is.
    if (!shown && (projection.synced() || ahead_building)) {
        numbers_behind = true;
        if (!ahead_building)
            ahead_version.reset();
        follow_hidden();
    }
}

void VisualEditor::set_preamble(math::Preamble preamble, std::string main_preamble,
                                std::optional<std::string> from_head) {
    projection.set_main_preamble(std::move(main_preamble), std::move(from_head));
    assets.update([&](Assets& pictures) { pictures.set_preamble(std::move(preamble)); });
    // The formulas asked for ahead were keyed by the preamble before.
    ask_pictures_ahead();
    if (auto* tip = std::get_if<std::unique_ptr<math_tip::Tip>>(&math_tip); tip && *tip)
        (*tip)->last.reset();
    sync(SyncReason::Internal);
    notify();
}

void VisualEditor::set_cite_keys(std::shared_ptr<const std::set<std::string>> keys) {
    assets.update([&](Assets& pictures) {
        const std::uint64_t before = pictures.generation;
        pictures.set_cite_keys(std::move(keys));
        // The keys come again after every reading of the text, mostly the same, which draw nothing new.
        if (pictures.generation != before)
            pictures.notify();
    });
}

void VisualEditor::set_image_chapters(std::vector<std::string> chapters) {
    if (projection.set_image_chapters(std::move(chapters)))
        assets.update([](Assets& pictures) { ++pictures.generation; });
    notify();
}

void VisualEditor::set_numbering_prelude(std::shared_ptr<const latex::projection::NumberingPrelude> prelude) {
    if (projection.set_numbering_prelude(std::move(prelude)))
        notify();
}

void VisualEditor::numbers_stale() {
    assets.update([](Assets& pictures) {
        if (pictures.numbers && !pictures.numbers->stale) {
            pictures.numbers->stale = true;
            ++pictures.generation;
        }
        pictures.notify();
    });
}

void VisualEditor::set_text_size(float size) {
    if (size == text_size)
        return;
    text_size = size;
    if (auto* tip = std::get_if<std::unique_ptr<math_tip::Tip>>(&math_tip); tip && *tip)
        (*tip)->last.reset();
    rows.remeasure();
    // While hidden, the rows about the caret and the glyphs drawn ahead of them are of the old size: the
    // switch's frame would build and draw them all again. They are made again in the new one.
    if (!shown) {
        text_ahead = {};
        ask_pictures_ahead();
    }
    notify();
}

}  // namespace quorbin::application::visual::editor
