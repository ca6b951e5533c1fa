#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/built.h"
#include "app/visual/rows/comment_ranges.h"
#include "latex/labels/numbers.h"
#include "latex/projection/projection.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"
#include "platform/entity/handler.h"
#include "platform/task/task.h"
#include "tamsi/base/text/inline/leaf_geometry.h"
#include "tamsi/base/text/model/extensions.h"
#include "tamsi/base/text/render/node_context.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The rows of the visual editor's list, one per chunk: each chunk's `Built` is kept, keyed by the chunk's id,
// for as long as nothing that it shows has changed.
namespace quorbin::application::visual::rows {

/// Called with what a press on a row's chrome asks for and the press's click count.
using ActionHandler = Handler<ChunkAction, std::uint64_t>;

using DisplayNumbers = std::vector<std::vector<std::optional<latex::labels::Number>>>;

/// A row's last drawing, which the next frame takes again when nothing that the row shows has changed.
struct RowDrawing;

/// One entry of the row cache, with everything the row was built from.
struct Cached {
    std::optional<std::uint64_t> preamble_hash;
    latex::projection::Numbers environment_numbers;
    DisplayNumbers equation_numbers;
    /// None when the view holds no bibliography; else the bibliography style then.
    std::optional<std::optional<std::string>> bibliography_key;
    /// Compared by identity.
    std::shared_ptr<const latex::projection::ChunkView> view;
    std::shared_ptr<const Built> built;
    std::uint64_t generation = 0;
    /// The typesetting runs that had ended.
    std::uint64_t runs = 0;
    /// Of the title block's find matches.
    std::uint64_t title_generation = 0;
    Palette palette;
    std::shared_ptr<RowDrawing> drawn;
};

/// What the rows read of their editor in one frame.
struct RowSources {
    const latex::projection::Projection* projection = nullptr;
    Entity<Assets> assets;
    /// No row is built before the editor has set one.
    std::optional<Palette> palette;
    /// Prepared once a frame by the editor, if it does; shared by the rows without colours of their own.
    std::shared_ptr<const tamsi::base::text::NodeContext> prepared;
    /// Of `extensions()`, made once by the editor.
    tamsi::base::text::SharedExtensions extensions;
    /// The body text size, in pixels.
    float text_size = 16;
    ActionHandler on_action;
    /// What the leaves paint behind their text, if they paint anything.
    const tamsi::base::text::LeafColorRanges* backgrounds = nullptr;
    /// The find bar's hits in the notes that the rows' statement titles show, by chunk, if any.
    const std::unordered_map<ChunkId, NoteMarks>* note_marks = nullptr;
    /// The width of the list that lays the rows out in the present pass. While it is 0, no row takes its
    /// last drawing again.
    float width = 0;
    /// Of the row that holds the caret: the parts of a long list in it to build, in pixels from the row's
    /// top, the caret's leaf, whose item is built wherever it lies, and whether the row's last drawing left
    /// the caret out. Nothing builds every item.
    std::optional<tamsi::base::text::ItemBand> band;
    std::optional<LeafKey> caret;
    bool caret_unbuilt = false;
};

/// How many rows on each side of those laid out keep their views.
inline constexpr std::size_t kept_margin = 64;

/// The row cache, and the range of rows laid out in the present pass.
class RowCache {
public:
    /// The element of list row `index`; an empty box past the chunks or without a palette.
    Element render(std::size_t index, const RowSources& sources, Context& context);

    /// The rich text of row `index`: the last build while nothing that it shows has changed, else a new one,
    /// kept for the row to show. A new build asks `assets` for the pictures that the row shows and queues
    /// those it lacks.
    std::shared_ptr<const Built> built(const latex::projection::Projection& projection, std::size_t index,
                                       const Entity<Assets>& assets, const Palette& palette);

    /// At the start of a layout pass, before the list asks for rows.
    void begin_pass() { rendered_.reset(); }
    /// The rows asked for since `begin_pass`, as [first, end).
    std::optional<std::pair<std::size_t, std::size_t>> rendered() const { return rendered_; }

    /// After the rows of a pass are laid out: drops the rows of the chunks that are gone; with more than 160
    /// rows or views, also the views of the chunks more than 64 rows away from those laid out (but the
    /// preamble's and those that hold the caret), and the rows of every chunk that has no view.
    void evict(latex::projection::Projection& projection);

    /// While the list lays nothing out: drops the rows of the chunks before `first` and from `end` on, and
    /// the views as `evict` does, with the rows between for those laid out.
    void evict_outside_of(latex::projection::Projection& projection, std::size_t first, std::size_t end);
    /// When another file is opened.
    void clear() {
        entries_.clear();
        replaced_.clear();
    }
    std::size_t size() const { return entries_.size(); }
    /// How many times a row has been laid out afresh, over the cache's life; the rows that hold the caret,
    /// laid out in every frame, are not counted.
    std::size_t laid_out() const { return laid_out_; }
    const Cached* find(ChunkId id) const;
    /// Of the row that holds the caret, how many blocks it has laid out and painted anew since the caret
    /// came into it; none for a row drawn as a whole.
    std::optional<std::size_t> blocks_drawn(ChunkId id) const;
    /// Of the same row, how many of its blocks' nodes it has compared with their last drawing's since then.
    std::optional<std::size_t> blocks_compared(ChunkId id) const;
    /// Of the same row, how many blocks of its lists' items it has laid out and painted anew since then.
    std::optional<std::size_t> item_blocks_drawn(ChunkId id) const;
    /// How many times the views of those blocks made their elements, to be laid out and painted.
    std::optional<std::size_t> item_blocks_rendered(ChunkId id) const;
    /// How many builds and views that rows showed wait to be freed.
    std::size_t retired() const { return retired_.size(); }

private:
    void evict_outside(latex::projection::Projection& projection, std::pair<std::size_t, std::size_t> kept);
    /// Keeps `old`, a build that a row showed until a new one replaced it, or the view it was built from,
    /// until the frame is drawn, and then frees it on the drop thread: freeing the nodes of a long
    /// paragraph's build, or the leaves of a long list's view, was a share of each key typed into it. Nothing
    /// in a build belongs to the main thread but what its nodes share with the builds after it.
    void retire(std::shared_ptr<const void> old);
    /// Keeps `replaced`, the entry of chunk `id` that a new build replaced, in `replaced_`, and its build
    /// with what is retired.
    void keep_replaced(ChunkId id, Cached replaced);
    /// Has what is retired, and what `replaced_` holds, freed once input and drawing have had their turn.
    void release_later();
    void release_retired();

    std::unordered_map<ChunkId, Cached> entries_;
    /// Of the builds that new ones replaced and that wait to be freed, the latest few, last last: an Enter in
    /// a long paragraph builds its first half, which keeps the chunk, before or after its second half, a new
    /// chunk that takes the nodes of the paragraph's last build.
    std::vector<std::pair<ChunkId, Cached>> replaced_;
    std::optional<std::pair<std::size_t, std::size_t>> rendered_;
    std::size_t laid_out_ = 0;
    std::vector<std::shared_ptr<const void>> retired_;
    /// The frame that rendered a row last, and the one that replaced what `retired_` holds: none is drawn
    /// from a row outside of one.
    std::uint64_t frame_ = 0;
    std::uint64_t retired_frame_ = 0;
    /// Hands `retired_` to the drop thread once input and drawing have had their turn.
    Task<> release_;
};

}  // namespace quorbin::application::visual::rows
