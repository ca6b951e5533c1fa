#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/following.h"
#include "app/visual/rows/rows.h"
#include "app/visual/toolbar/render.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_set>

// While the visual editor is hidden, its projection follows the source at each rest, and the rows and the
// formulas about the caret are made ahead, so that a switch shows them at once.
namespace quorbin::application::visual::editor {

using latex::projection::ChunkKind;
using tamsi::base::input::InputBaseState;

namespace {

/// How long the source rests before the hidden view catches up with it.
constexpr auto ahead_pause = std::chrono::milliseconds(400);
/// A change of the source wider than this, since the projection's text, is projected anew on a worker rather
/// than followed on the main thread.
constexpr std::size_t widest_followed = 64 * 1024;
/// Chunks on each side of the caret's whose views are built with a projection made ahead.
constexpr std::size_t views_ahead = 48;
/// Chunks before and after the caret's whose formulas are typeset while the view is hidden: about the rows
/// that a switch shows first, wherever on the screen the caret stands.
constexpr std::size_t pictures_before = 8;
constexpr std::size_t pictures_after = 16;
/// The longest that the rows about the caret are built for ahead in one turn of the main thread.
constexpr auto ahead_turn = std::chrono::milliseconds(2);
/// How long a caret moved in the source alone rests before the rows about it are built ahead: longer than a
/// held key's repeat, so that those built go between keys, never in the frame of one that moves it on.
constexpr auto caret_rest = std::chrono::milliseconds(150);

/// How many bytes the source's changes since the projection's text span, when the source can tell.
std::optional<std::size_t> change_width(const InputBaseState& state,
                                        const latex::projection::Projection& projection) {
    const auto synced = projection.synced();
    if (!synced)
        return std::nullopt;
    const auto change = state.buffer().changed_since(*synced);
    if (!change)
        return std::nullopt;
    return std::max(change->range.size(), change->new_length);
}

}  // namespace

void VisualEditor::follow_hidden() {
    // A projection on its way is taken, and what changed meanwhile is followed from there: the wait must
    // not be dropped while it is built, even when the text is the projection's own again. One that a switch
    // waits for starts without a rest, from the text as it then is.
    if (shown || ahead_building || hurried || !latex)
        return;
    const InputBaseState& state = *source;
    const std::uint64_t version = state.text_generation();
    if (projection.synced() == version && !numbers_behind) {
        ahead = {};
        ahead_version.reset();
        // A caret moved with no edit: the rows about where it went are built once it rests there. What was
        // being built about where it stood gives way.
        if (pictures_ahead && pictures_ahead->version == version) {
            const std::size_t caret = caret_ahead();
            const bool resting = caret_resting.is_pending() && resting_caret == caret;
            if (pictures_ahead->caret != caret && !resting) {
                resting_caret = caret;
                rows_ahead = {};
                caret_resting = spawn([editor = weak_from(this)]() -> Task<> {
                    co_await sleep(caret_rest);
                    editor.update([](VisualEditor& self) { self.made_ahead(); });
                });
            }
            if (caret_resting.is_pending())
                return;
        }
        made_ahead();
        return;
    }
    // What was being built ahead is of a text that is gone.
    rows_ahead = {};
    caret_resting = {};
    // A caret moved or a blink: the wait for this version goes on.
    if (ahead_version == version)
        return;
    ahead_version = version;
    build_ahead(true);
}

void VisualEditor::build_ahead(bool rest_first) {
    ahead = spawn([editor = weak_from(this), rest_first]() -> Task<> {
        for (bool rest = rest_first, again = true; again; rest = true) {
            // Without a rest, the build starts at the main thread's next turn, outside the caller's update.
            co_await sleep(rest ? ahead_pause : std::chrono::milliseconds(0));
            std::optional<Task<latex::projection::Projection>> built;
            std::uint64_t version = 0;
            editor.update([&](VisualEditor& self) {
                version = self.source->text_generation();
                built = self.catch_up();
                if (!built)
                    self.made_ahead();
            });
            if (!built)
                co_return;
            latex::projection::Projection projection = co_await std::move(*built);
            again = false;
            editor.update([&](VisualEditor& self) {
                again = self.take_ahead(std::move(projection), version);
                self.made_ahead();
            });
        }
    });
}

void VisualEditor::made_ahead() {
    if (std::exchange(hurried, false))
        emit(ProjectionMade{});
    // Resting and ready for a switch: the toolbar's icons are the rest of what its first frame would draw
    // cold.
    if (!shown && latex && projection.synced()) {
        toolbar::draw_icons_ahead(*this);
        ask_pictures_ahead();
    }
}

std::size_t VisualEditor::caret_ahead() const {
    // A file just opened shows from the top of its body.
    const std::size_t caret = head();
    const auto chunks = projection.chunks();
    if (caret == 0 && !chunks.empty() && chunks.front().span.kind == ChunkKind::Preamble)
        return projection.body_start().value();
    return caret;
}

void VisualEditor::ask_pictures_ahead() {
    const auto chunks = projection.chunks();
    const auto version = projection.synced();
    // New numbers are counted ahead first, which the rows' build reads.
    if (shown || !latex || !version || numbers_behind || chunks.empty() ||
        *version != source->text_generation())
        return;
    const std::size_t caret = caret_ahead();
    const std::size_t at = projection.chunk_at(At{caret});
    const PicturesAhead asked{*version, at, caret, assets->math_preamble.hash(), text_size};
    // Rows that gave way before all were built are built again from where they stand, the built ones taken
    // back from the cache.
    if (pictures_ahead == asked && (rows_ahead_built || rows_ahead.is_pending()))
        return;
    // A view shows the construct that holds the caret as source, and the views were made for the caret as it
    // stood then. One moved since in the source alone is followed here, as a switch follows it, so that the
    // rows built ahead show the chunks it left or came to as the switch will: a list that the caret had
    // stood in kept its formulas as source, none was typeset ahead, and the first key in its chunk, which
    // makes the view again, had them typeset then.
    if (*version == source->text_generation()) {
        const InputBaseState& state = *source;
        const auto& active = state.selections().active();
        const latex::projection::SyncResult moved = projection.sync(
            *version, [&] { return source_edit(state, projection); }, At{active.start}, At{active.end},
            false);
        if (moved.start != moved.end || moved.count > 0 || !moved.remeasure.empty()) {
            splice_rows(rows, moved);
            geometry.clear();
        }
    }
    // Only the text changed since, as at a rest in typing: what was asked for still stands.
    const bool elsewhere = !pictures_ahead || pictures_ahead->chunk != at ||
                           pictures_ahead->preamble != asked.preamble ||
                           pictures_ahead->text_size != text_size;
    pictures_ahead = asked;
    // The rows nearest the caret first, those below it before those above at the same distance.
    std::vector<std::size_t> order;
    const std::size_t first = at - std::min(at, pictures_before);
    const std::size_t end = std::min(chunks.size(), at + pictures_after);
    for (std::size_t distance = 0; at + distance < end || distance <= at - first; ++distance) {
        if (at + distance < end)
            order.push_back(at + distance);
        if (distance > 0 && distance <= at - first)
            order.push_back(at - distance);
    }
    // Nothing but this asks while the view is hidden: what was asked for about a place that the caret has
    // left, or under another preamble, and has not started gives way, so that the pictures about the new one
    // do not wait for it. A run that has started ends, as one for the rows last shown may be. What the rows
    // about the new place that were built for the last wait for stays: they come back from the cache and ask
    // for nothing again.
    if (elsewhere) {
        std::unordered_set<std::uint64_t> waited;
        for (const std::size_t i : order)
            if (const rows::Cached* cached = row_cache->find(chunks[i].id))
                waited.insert(cached->built->waiting.begin(), cached->built->waiting.end());
        assets.update([&](Assets& pictures) {
            std::vector<std::uint64_t> left;
            std::erase_if(pictures.requests, [&](const Request& request) {
                if (waited.contains(request.key))
                    return false;
                left.push_back(request.key);
                return true;
            });
            pictures.forget_pending(left);
        });
    }
    rows_ahead_built = false;
    rows_ahead = spawn([editor = weak_from(this), asked, order = std::move(order)]() -> Task<> {
        // Outside the caller's update, and a turn of the main thread at a time.
        for (std::size_t next = 0; next < order.size();) {
            co_await sleep(std::chrono::milliseconds(0));
            bool going = false;
            editor.update([&](VisualEditor& self) {
                // A compile's numbers that came meanwhile are counted on a worker, and asked with anew.
                if (self.shown || self.numbers_behind || self.pictures_ahead != asked ||
                    self.projection.synced() != asked.version ||
                    self.source->text_generation() != asked.version)
                    return;
                going = true;
                next = self.build_rows_ahead(order, next);
            });
            if (!going)
                co_return;
        }
    });
}

std::size_t VisualEditor::build_rows_ahead(std::span<const std::size_t> order, std::size_t next) {
    const Instant started = now();
    const rows::Palette palette = rows::Palette::from_theme(text_size);
    // The rows' own build asks for their pictures, under the keys that the switch's frame asks with, since it
    // takes these builds as they stand. A view not made yet is made here, in turns short enough for a key
    // typed meanwhile not to wait.
    while (next < order.size()) {
        (void)row_cache->built(projection, order[next++], assets, palette);
        if (now() - started >= ahead_turn)
            break;
    }
    if (next == order.size()) {
        rows_ahead_built = true;
        assets.update([](Assets& pictures) { pictures.flush(); });
        // While hidden, nothing else lets go of the rows and views of places that the caret has left. The
        // switch takes only the rows about the caret, which were just built: those are all that is kept, and
        // the views within the margin of them that the list keeps when shown.
        const auto [first, last] = std::ranges::minmax(order);
        row_cache->evict_outside_of(projection, first, last + 1);
        draw_text_ahead(order);
    }
    return next;
}

bool VisualEditor::hurry() {
    if (shown || !latex)
        return false;
    const InputBaseState& state = *source;
    // A small text, or a change the switch follows chunk by chunk, costs its frame little.
    if (state.text().size() <= widest_followed || projection.synced() == state.text_generation())
        return false;
    if (const auto width = change_width(state, projection); width && *width <= widest_followed)
        return false;
    hurried = true;
    if (!ahead_building) {
        ahead_version = state.text_generation();
        build_ahead(false);
    }
    return true;
}

std::optional<Task<latex::projection::Projection>> VisualEditor::catch_up() {
    if (shown || !latex)
        return std::nullopt;
    const InputBaseState& state = *source;
    if (projection.synced() == state.text_generation() && !numbers_behind) {
        ahead_version.reset();
        return std::nullopt;
    }
    if (const auto width = change_width(state, projection);
        width && *width <= widest_followed && !numbers_behind) {
        sync_hidden();
        ahead_version.reset();
        return std::nullopt;
    }
    // New numbers of a compile are counted in there too, off the main thread.
    numbers_behind = false;
    ahead_building = true;
    const auto& active = state.selections().active();
    std::optional<latex::labels::Numbers> numbers = assets->numbers;
    // The rows' first build asks for the theorems' numbers and, after a compile, the displays' numbers, each
    // a pass over the whole text: they are made here too, and kept.
    return in_background([built = projection.unsynced_copy(), text = state.text(),
                          version = state.text_generation(), from = At{active.start}, to = At{active.end},
                          numbers = std::move(numbers)]() mutable {
        built.sync(version, [&] { return latex::projection::SourceEdit(text.to_string()); }, from, to, false);
        // The switch lands where the source editor shows, which mostly holds the caret: the rows around it
        // are the first that it builds.
        prepare_first_rows(built, numbers ? &*numbers : nullptr, from, views_ahead);
        return std::move(built);
    });
}

bool VisualEditor::take_ahead(latex::projection::Projection built, std::uint64_t version) {
    ahead_building = false;
    ahead_version.reset();
    if (shown)
        return false;
    const InputBaseState& state = *source;
    const std::uint64_t now_at = state.text_generation();
    // The source must still tell what changed since the built text, for the switch to follow it.
    if (version == now_at || state.buffer().changed_since(version)) {
        const std::size_t before = rows.item_count();
        projection.take(std::move(built));
        rows.splice({0, before}, projection.chunks().size());
        geometry.clear();
        synced.reset();
    }
    // Keys typed or numbers given while it was built wait for the next rest, as they would have.
    if (projection.synced() == now_at && !numbers_behind)
        return false;
    ahead_version = now_at;
    return true;
}

void VisualEditor::sync_hidden() {
    const InputBaseState& state = *source;
    const auto& active = state.selections().active();
    const latex::projection::SyncResult result = projection.sync(
        state.text_generation(), [&] { return source_edit(state, projection); }, At{active.start},
        At{active.end}, false);
    splice_rows(rows, result);
    geometry.clear();
}

}  // namespace quorbin::application::visual::editor
