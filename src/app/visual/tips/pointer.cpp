/*
 * Finds what lies under the pointer and either shows a tip for it after a short rest or opens it
 * on a command click. Both ways go through `locate`, which turns a point into a source offset, and
 * `chip_content`, which describes the subject at that offset. The pointer state in `editor.tips`
 * holds a key for the place found, so that moves within the same place do not restart the wait.
 * Once the card is drawn, its bounds keep the tip alive while the pointer moves to it. Comment
 * notes add their own items and can give a tip where `locate` finds nothing.
 */
#include "app/visual/editor/editor.h"
#include "app/visual/editor/motion.h"
#include "app/visual/tips/tips.h"
#include "latex/index/index.h"
#include "latex/projection/projection.h"
#include "latex/projection/view.h"
#include "platform/window/app.h"
#include "platform/window/context.h"
#include "support/log.h"
#include "support/overloaded.h"

#include <algorithm>
#include <chrono>

namespace quorbin::application::visual::tips {
namespace {

using editor::VisualEditor;
using latex::projection::ConstructRole;
using latex::projection::Occurrence;
using latex::projection::Segment;
using latex::projection::Shown;
using namespace std::chrono_literals;

constexpr auto pointer_rest = 400ms;

// Null unless the segment is an atom whose construct is in the view and has the chip role. The
// result points into `view.constructs` and must not outlive them.
const Occurrence* chip_of(const latex::projection::ChunkView& view, const Segment& segment) {
    const auto* atom = segment.atom();
    if (!atom || atom->construct >= view.constructs.size())
        return nullptr;
    const Occurrence& occurrence = view.constructs[atom->construct];
    return occurrence.construct && occurrence.construct->role == ConstructRole::Chip ? &occurrence : nullptr;
}

/// The source offset that a shown offset of the leaf stands for, looking into chips and links.
std::optional<std::size_t> probe(const latex::projection::Leaf& leaf,
                                 const latex::projection::ChunkView& view, std::size_t chunk_start,
                                 Shown shown) {
    for (const Segment& segment : leaf.segments) {
        // Ranges are half-open: with segments 0 to 3 and 3 to 5, offset 3 belongs to the second.
        if (shown < segment.shown.start || shown >= segment.shown.end)
            continue;
        // One past the start, so the offset falls inside the construct, not on its edge: a chip at
        // 10 in a chunk at 100 gives 111.
        if (const auto* chip = chip_of(view, segment))
            return chunk_start + chip->start.value() + 1;
        if (!segment.is_text())
            continue;
        // Looks for a link or chip that encloses the whole segment; the first in the list decides,
        // and constructs of other roles are passed over.
        for (const Occurrence& occurrence : view.constructs) {
            if (!occurrence.construct || occurrence.start > segment.source.start ||
                segment.source.end > occurrence.end)
                continue;
            if (occurrence.construct->role == ConstructRole::Link)
                return chunk_start + occurrence.end.value() - 1;
            if (occurrence.construct->role == ConstructRole::Chip)
                return chunk_start + occurrence.start.value() + 1;
        }
        // Plain text keeps its distance from the segment's start: shown offset 8 in a segment
        // shown from 5 and written from 20 gives 23, plus the chunk's start.
        return chunk_start + segment.source.start.value() + (shown - segment.shown.start).value();
    }
    return std::nullopt;
}

/// Whether the pointer is on the shown card or on its way there from where the card was found, so that
/// its button can be reached.
bool towards_card(const PointerTip& pointer, Point point) {
    // The card's bounds are known only after it has been laid out, so until then no move counts as
    // heading for it.
    if (!pointer.content || !pointer.card)
        return false;
    // With the tip found at (100, 50) and a card from (100, 68) to (300, 120), the point (200, 60)
    // counts although it is on neither.
    return pointer.card->united(Bounds{pointer.at, {1, 1}}).contains(point);
}

}  // namespace

// Needs at least one chunk, since `size() - 1` would wrap around. With chunks ending at 10 and 20,
// offset 10 gives the second, and so does 25, past the end. An offset between two chunks gives the
// later one, so callers must allow for a start beyond their offset.
std::size_t chunk_holding(const latex::projection::Projection& projection, std::size_t offset) {
    // The first that ends past the offset: the chunks are in text order, and a book has thousands.
    const auto chunks = projection.chunks();
    const auto found = std::ranges::partition_point(
        chunks, [&](const latex::projection::Chunk& chunk) { return chunk.end().value() <= offset; });
    return std::min(static_cast<std::size_t>(found - chunks.begin()), chunks.size() - 1);
}

// The offset is counted from the start of the whole source. `over` may be written even when the
// result is empty, so use it only together with an offset.
std::optional<std::size_t> locate(const VisualEditor& editor, Point point, Bounds* over) {
    const auto& geometry = editor.geometry;
    const auto key = geometry.nearest(point);
    if (!key)
        return std::nullopt;
    const auto box = geometry.bounds(*key);
    const auto caret = geometry.caret_at(*key, point);
    const auto index = editor.projection.index_of(latex::projection::chunk_of(*key));
    // The nearest leaf may still be away from the pointer, so its box has to contain the point.
    if (!box || !box->contains(point) || !caret || !index)
        return std::nullopt;
    const auto view = editor.projection.view(*index);
    const auto* leaf = view ? view->leaf(latex::projection::leaf_of(*key)) : nullptr;
    if (!leaf)
        return std::nullopt;
    const std::size_t chunk_start = editor.projection.chunks()[*index].start().value();

    // A chip under the pointer wins, whichever side of it the caret would go.
    const float line = geometry.line_height(*key).value_or(0);
    for (const Segment& segment : leaf->segments) {
        const auto* chip = chip_of(*view, segment);
        // A caret placed by a point on the chip can land on either end, so both are accepted; the
        // box check below then decides.
        if (!chip || (caret->first != segment.shown.start && caret->first != segment.shown.end))
            continue;
        const auto from = geometry.point(*key, segment.shown.start, true);
        const auto to = geometry.point(*key, segment.shown.end, false);
        if (from && to && point.x >= from->x && point.x <= to->x && point.y >= from->y &&
            point.y <= from->y + line) {
            if (over)
                *over = Bounds{*from, Size{to->x - from->x, line}};
            return chunk_start + chip->start.value() + 1;
        }
    }

    Shown shown = caret->first;
    const auto at = geometry.point(*key, shown, caret->second);
    // The caret stands between characters. If it is at 5 and the pointer is to its left, the
    // character under the pointer is 4. The test against zero keeps the offset from going below
    // the start.
    if (at && point.x < at->x && shown > Shown{})
        --shown;
    // An atom that is not a chip has no offset to offer here.
    for (const Segment& segment : leaf->segments) {
        if (segment.atom() && !chip_of(*view, segment) && segment.shown.start <= shown &&
            shown < segment.shown.end)
            return std::nullopt;
    }
    // For text, a strip one unit wide and a line high, so the card is placed against the line and
    // not only the pointer.
    if (over)
        *over = Bounds{Point{point.x, at ? at->y : point.y}, Size{1, line}};
    return probe(*leaf, *view, chunk_start, shown);
}

std::optional<Content> chip_content(const VisualEditor& editor, std::size_t offset) {
    const auto& projection = editor.projection;
    // `chunk_holding` must not be called without chunks.
    if (projection.chunks().empty())
        return std::nullopt;
    const std::size_t held = chunk_holding(projection, offset);
    const std::size_t start = projection.chunks()[held].start().value();
    const std::string_view text = projection.text(held);
    const std::size_t local = offset < start ? 0 : std::min(offset - start, text.size());
    const auto subject = subject_at(text, local);
    if (!subject)
        return std::nullopt;
    static const latex::Index no_index{};
    const latex::Index* index = &no_index;
    std::string_view path;
    if (const auto& navigation = editor.tips->navigation) {
        // Either the index holder or the index in it may be absent; the empty index then stands
        // in.
        if (navigation->index && *navigation->index)
            index = navigation->index->get();
        if (navigation->path)
            path = *navigation->path;
    }
    // The two lookups capture locals by reference, so they are good only for the duration of the
    // `describe` call below.
    auto& sites = editor.tips->sites;
    const auto label = [&](std::string_view key) { return sites.label(projection, path, key); };
    const auto bibitem = [&](std::string_view key) { return sites.bibitem(projection, path, key); };
    return describe(*subject, *index, path, OpenSites{label, bibitem});
}

// Returns true when there is something to describe at the point, even if it has nothing to open.
bool command_click(VisualEditor& editor, Point point, Context& window) {
    const auto offset = locate(editor, point);
    const auto content = offset ? chip_content(editor, *offset) : std::nullopt;
    if (!content)
        return false;
    // `content` is a separate object, so dropping the tip does not affect what is opened next.
    drop_pointer_tip(editor);
    match(
        content->open, [](const OpenLink& link) { log::if_failed(app().desktop().open_url(link.address)); },
        [&](const OpenFile& file) {
            if (!editor.tips->open_file)
                return;
            // The workspace opens the file into this editor: not from inside this editor's own update.
            window.defer(
                [open = editor.tips->open_file, path = file.path](Context& context) { open(path, context); });
        },
        [](std::monostate) {});
    return true;
}

// Keeps the tip if the point is on the card or on the way to it. The card's button row calls this
// too when the pointer leaves it.
void pointer_left(VisualEditor& editor, Point point) {
    if (!towards_card(editor.tips->pointer, point))
        drop_pointer_tip(editor);
}

void drop_pointer_tip(VisualEditor& editor) {
    auto& pointer = editor.tips->pointer;
    // Without the key, a lookup still waiting no longer matches and stores nothing.
    pointer.key.reset();
    pointer.task = {};
    pointer.card.reset();
    // Asks for a redraw only if content was there, because this runs on many moves that had no tip
    // showing.
    if (std::exchange(pointer.content, std::nullopt))
        editor.notify();
}

void set_comment_notes(VisualEditor& editor, std::vector<CommentNote> notes) {
    auto& stored = editor.tips->comment_notes;
    // Nothing to do when the list is the same, or when it is empty and none was stored.
    if (stored ? *stored == notes : notes.empty())
        return;
    // A new list replaces the old one instead of changing it, so a holder of the old pointer can
    // go on reading it.
    stored = std::make_shared<const std::vector<CommentNote>>(std::move(notes));
    // The next move looks again, even one on the card or on its way there.
    editor.tips->pointer.key.reset();
    // Content already showing stays up until that move.
    editor.tips->pointer.card.reset();
}

void pointer_moved(VisualEditor& editor, Point point) {
    auto& pointer = editor.tips->pointer;
    if (towards_card(pointer, point))
        return;
    const auto notes = editor.tips->comment_notes;
    // A note from 10 to 20 covers 19 but not 20.
    const auto covers = [&](std::size_t offset) {
        return notes && std::ranges::any_of(*notes, [&](const CommentNote& note) {
                   return note.start <= offset && offset < note.end;
               });
    };
    std::optional<PointerKey> key;
    Bounds over{point, Size{1, 1}};
    if (const auto offset = locate(editor, point, &over)) {
        key = PointerKey{false, *offset};
    } else if (notes && !notes->empty()) {
        // Reached where `locate` finds no offset, such as on an atom that is not a chip. Only a
        // place covered by a note gets a key here, marked as a comment so that the chip lookup is
        // skipped later.
        const auto leaf = editor.geometry.nearest(point);
        const auto box = leaf ? editor.geometry.bounds(*leaf) : std::nullopt;
        const auto place = box && box->contains(point)
                               ? motion::hit(editor.projection, editor.geometry, point)
                               : std::nullopt;
        if (const auto* caret = place ? std::get_if<motion::Caret>(&*place) : nullptr;
            caret && covers(caret->offset)) {
            key = PointerKey{true, caret->offset};
            const auto& geometry = editor.geometry;
            const auto near = geometry.caret_at(*leaf, point);
            const auto top = near ? geometry.point(*leaf, near->first, near->second) : std::nullopt;
            over = Bounds{Point{point.x, top ? top->y : point.y},
                          Size{1, geometry.line_height(*leaf).value_or(1)}};
        }
    }
    // All points on one chip give the same offset, so moving across it keeps the wait or the tip;
    // in plain text each character is a new place.
    if (key && key == pointer.key)
        return;
    drop_pointer_tip(editor);
    if (!key)
        return;
    pointer.key = key;
    pointer.at = point;
    pointer.over = over;
    pointer.task = quorbin::after(pointer_rest, [weak = weak_from(&editor), found = *key] {
        weak.update([&](VisualEditor& self) {
            auto& tip = self.tips->pointer;
            // The pointer may have moved on during the wait.
            if (tip.key != found)
                return;
            Content content;
            if (!found.comment)
                content = chip_content(self, found.offset).value_or(Content{});
            // Reads the notes as they are now, not as they were when the wait began. Their items
            // follow those of the chip.
            if (const auto& all = self.tips->comment_notes) {
                for (const CommentNote& note : *all) {
                    if (note.start <= found.offset && found.offset < note.end)
                        content.items.push_back({note.title, note.body});
                }
            }
            // The key stays set, so resting on the same place does not repeat a lookup that found
            // nothing.
            if (content.items.empty())
                return;
            tip.content = std::move(content);
            self.notify();
        });
    });
}

}  // namespace quorbin::application::visual::tips
