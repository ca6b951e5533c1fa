#include "app/visual/rows/rows.h"

#include "app/visual/rows/build.h"
#include "app/visual/rows/chrome.h"
#include "app/visual/rows/drawing.h"
#include "latex/labels/displays.h"
#include "os/worker_pool.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;

namespace {

/// The widest a row's text runs, in pixels.
constexpr float row_width = 820;
/// Above this many rows or views, those far from the screen go.
constexpr std::size_t kept_rows = 160;
/// The most builds that `RowCache` keeps of those that new ones replaced.
constexpr std::size_t most_replaced = 4;

/// What a row was built from, as it stands now.
struct Key {
    std::optional<std::uint64_t> preamble_hash;
    projection::Numbers environment_numbers;
    DisplayNumbers equation_numbers;
    std::optional<std::optional<std::string>> bibliography_key;
};

bool holds_bibliography(const projection::ChunkView& view) {
    return std::ranges::any_of(view.constructs, [](const projection::Occurrence& occurrence) {
        return occurrence.construct && occurrence.construct->role == projection::ConstructRole::Chip &&
               occurrence.construct->chip() == projection::Chip::Bibliography;
    });
}

bool shows_title(const projection::ChunkView& view) {
    return std::ranges::any_of(view.constructs, [](const projection::Occurrence& occurrence) {
        return occurrence.construct && occurrence.construct->role == projection::ConstructRole::Title;
    });
}

Key key_of(const projection::Projection& projection, std::size_t index, const projection::ChunkView& view,
           const Assets& assets) {
    Key key;
    const auto chunks = projection.chunks();
    const bool preamble = chunks.front().span.kind == projection::ChunkKind::Preamble;
    if (preamble)
        key.preamble_hash = chunks.front().span.hash;
    if (shows_title(view)) {
        // Its title may be set in the body above it.
        std::uint64_t above = key.preamble_hash.value_or(0);
        for (std::size_t before = preamble ? 1 : 0; before < index; ++before)
            above = (above ^ chunks[before].span.hash) * 0x100000001b3ULL;
        key.preamble_hash = above;
    }
    if (const auto& all = projection.theorem_numbers(assets.numbers ? &*assets.numbers : nullptr);
        index < all.size())
        key.environment_numbers = all[index];
    if (assets.numbers) {
        const auto& displays = projection.displays().entries;
        const auto below = [&](std::size_t offset) {
            return static_cast<std::size_t>(
                std::ranges::lower_bound(displays, offset, {}, &latex::labels::Display::offset) -
                displays.begin());
        };
        const std::size_t lo = below(chunks[index].start().value());
        const std::size_t hi = below(chunks[index].end().value());
        if (const auto all = projection.display_numbers(*assets.numbers); all && lo < hi) {
            const std::size_t end = std::min(hi, all->size());
            if (lo < end)
                key.equation_numbers.assign(all->begin() + static_cast<std::ptrdiff_t>(lo),
                                            all->begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    if (holds_bibliography(view))
        key.bibliography_key = projection.bibliography_style();
    return key;
}

/// Whether all that `cached` was built from but its view stands as it did; but for the formulas typeset
/// since, unless `pictures`.
bool same_sources(const Cached& cached, const Key& key, const Assets& assets, const Palette& palette,
                  bool pictures = true) {
    return cached.preamble_hash == key.preamble_hash &&
           cached.environment_numbers == key.environment_numbers &&
           cached.equation_numbers == key.equation_numbers &&
           cached.bibliography_key == key.bibliography_key &&
           (!cached.built->uses_assets ||
            (cached.generation == assets.generation &&
             (!pictures || !assets.finished_since(cached.runs, cached.built->waiting)))) &&
           (!cached.built->shows_title || cached.title_generation == assets.title_generation) &&
           cached.palette == palette;
}

bool reusable(const Cached& cached, const Key& key, const projection::ChunkView* view, const Assets& assets,
              const Palette& palette) {
    return cached.view.get() == view && same_sources(cached, key, assets, palette);
}

/// What a new build may take of `cached`: when the view is the one it was built from, and a run has typeset
/// formulas that it waited for, the blocks that wait for none of them; when the view, built again, took
/// blocks from the one that it was built from, those blocks; and from any view, the unchanged pieces of its
/// paragraphs. Either way nothing else that it shows may have changed.
Before taken_from(const Cached& cached, const Key& key, const projection::ChunkView& view,
                  const Assets& assets, const Palette& palette) {
    if (!cached.view || !same_sources(cached, key, assets, palette, false))
        return {};
    const bool same_view = cached.view.get() == &view;
    const bool took = !view.taken.empty() || std::ranges::any_of(view.tables, [](const auto& table) {
        return table.built_row.has_value();
    });
    if (!same_view && (!took || view.taken_from != cached.view->build))
        return {.last = cached.built.get(), .last_runs = cached.runs, .last_generation = cached.generation};
    return {.built = cached.built.get(),
            .runs = cached.runs,
            .same_view = same_view,
            .last = cached.built.get(),
            .last_runs = cached.runs,
            .last_generation = cached.generation};
}

/// The builds of other chunks than `id`, of list row `index`, that its build may take paragraph nodes from,
/// made with the same sources as `key`: those of the rows about it, of rows whose chunks edits replaced since
/// the last pass, and those that builds of the pass replaced. The chunk that an Enter cut off a long
/// paragraph takes the paragraph's last nodes, and the paragraph that a Backspace joined takes those of the
/// half joined to it.
std::vector<Before::Other> others_of(const projection::Projection& projection, std::size_t index, ChunkId id,
                                     const Key& key, const std::unordered_map<ChunkId, Cached>& entries,
                                     std::span<const std::pair<ChunkId, Cached>> replaced,
                                     const Assets& assets, const Palette& palette) {
    std::vector<Before::Other> others;
    const auto add = [&](ChunkId chunk, const Cached& cached) {
        if (chunk == id || !cached.built || !same_sources(cached, key, assets, palette, false) ||
            std::ranges::any_of(
                others, [&](const Before::Other& other) { return other.built == cached.built.get(); }))
            return;
        others.push_back({chunk, cached.built.get()});
    };
    for (const auto& [chunk, cached] : replaced)
        add(chunk, cached);
    const auto chunks = projection.chunks();
    for (const std::size_t near : {index - 1, index + 1}) {
        if (near >= chunks.size())
            continue;
        const ChunkId chunk = chunks[near].id;
        if (const auto found = entries.find(chunk); found != entries.end())
            add(chunk, found->second);
    }
    for (const auto& [chunk, cached] : entries) {
        if (!projection.index_of(chunk))
            add(chunk, cached);
    }
    return others;
}

/// Everything that a row's elements are made from, compared between frames.
struct Look {
    std::shared_ptr<const Built> built;
    ChunkId id = 0;
    /// The space above the row.
    float top = 0;
    /// What the row's blocks are drawn with; its style is held, so that another cannot take the place of one
    /// that is compared.
    BlockSurroundings around;
    /// Of the row's own leaves.
    tamsi::base::text::LeafColorRanges backgrounds;
    /// In the notes of the row's statements.
    NoteMarks note_marks;
    /// Of the row that holds the caret, as `RowSources` gives it: a row drawn with another band is drawn
    /// again.
    std::optional<tamsi::base::text::ItemBand> band;

    bool operator==(const Look&) const = default;
};

struct RowInputs {
    Look look;
    std::shared_ptr<const tamsi::base::text::NodeContext> nodes;
    ActionHandler on_action;
    /// Of a row whose blocks are drawn one by one.
    std::shared_ptr<BlockDrawings> blocks;
};

Element row_element(const RowInputs& inputs, Context& context) {
    const Look& look = inputs.look;
    const float size = look.around.text_size;
    Div inner = div().w_full().max_w(px(row_width)).px(2.5_rem).pb(px(0.8f * size)).text_size(px(size));
    if (look.top > 0)
        inner.pt(px(look.top));
    FlowingBlocks flowing;
    flowing.notes = &look.note_marks;
    if (inputs.blocks) {
        flowing.drawings = inputs.blocks.get();
        flowing.built = look.built;
        flowing.backgrounds = &look.backgrounds;
        flowing.around = look.around;
    }
    for (Element& element :
         render_built(size, look.id, *look.built, inputs.nodes, inputs.on_action, flowing, context))
        inner.child(std::move(element));
    return h_flex().w_full().justify_center().child(std::move(inner)).into_element();
}

std::shared_ptr<const tamsi::base::text::NodeContext> row_nodes(const Built& built,
                                                                const RowSources& sources) {
    if (sources.prepared && built.foreground.empty())
        return sources.prepared;
    tamsi::base::text::NodeContext nodes;
    if (sources.prepared) {
        nodes = *sources.prepared;
    } else {
        nodes = tamsi::base::text::NodeContext::from_app();
        nodes.block_direction = tamsi::base::text::BlockDirection::OwnText;
        nodes.text_size = sources.text_size;
        if (sources.extensions)
            nodes.extensions = sources.extensions;
    }
    for (const auto& [leaf, ranges] : built.foreground)
        nodes.host_foreground_highlights[leaf] = ranges;
    return std::make_shared<const tamsi::base::text::NodeContext>(std::move(nodes));
}

/// The row, in a box that takes whatever height it is given, while the row itself takes its own and writes it
/// to `height`.
Element row_body(const RowInputs& inputs, const std::shared_ptr<float>& height, Context& context) {
    return div().w_full().child(measured(row_element(inputs, context), height)).into_element();
}

/// A row drawn in a view of its own, so that a frame that changes nothing in it can take its last drawing.
class RowView final : public View {
public:
    Element render(Context& context) override {
        drawing.rendered = context.frame_number();
        return row_body(inputs, drawing.content_height, context);
    }

    RowInputs inputs;
    ViewDrawing drawing;
};

}  // namespace

struct RowDrawing {
    Entity<RowView> view;
    /// What `view` shows.
    Look look;
    /// Its last frame, with `look`.
    LastDrawing last;
    /// While it holds the caret, and is built again at every key, its blocks' last drawings.
    std::shared_ptr<BlockDrawings> blocks;
};

Palette Palette::from_theme(float text_size) {
    const auto& colors = tamsi::theme().colors;
    return {colors.muted_foreground.opacity(0.7f), colors.muted_foreground, colors.link,
            colors.foreground.to_rgba(), text_size};
}

const Cached* RowCache::find(ChunkId id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

namespace {

/// The last drawings of the cached row's blocks, kept while it holds the caret.
const BlockDrawings* caret_blocks(const Cached* cached) {
    return cached && cached->drawn ? cached->drawn->blocks.get() : nullptr;
}

}  // namespace

std::optional<std::size_t> RowCache::blocks_drawn(ChunkId id) const {
    const BlockDrawings* blocks = caret_blocks(find(id));
    return blocks ? std::optional(blocks->drawn()) : std::nullopt;
}

std::optional<std::size_t> RowCache::blocks_compared(ChunkId id) const {
    const BlockDrawings* blocks = caret_blocks(find(id));
    return blocks ? std::optional(blocks->compared()) : std::nullopt;
}

std::optional<std::size_t> RowCache::item_blocks_drawn(ChunkId id) const {
    const BlockDrawings* blocks = caret_blocks(find(id));
    return blocks ? std::optional(blocks->item_blocks_drawn()) : std::nullopt;
}

std::optional<std::size_t> RowCache::item_blocks_rendered(ChunkId id) const {
    const BlockDrawings* blocks = caret_blocks(find(id));
    return blocks ? std::optional(blocks->item_blocks_rendered()) : std::nullopt;
}

std::shared_ptr<const Built> RowCache::built(const projection::Projection& projection, std::size_t index,
                                             const Entity<Assets>& assets, const Palette& palette) {
    const ChunkId id = projection.chunks()[index].id;
    std::shared_ptr<const projection::ChunkView> view = projection.view(index);
    Key key = key_of(projection, index, *view, *assets);
    const auto found = entries_.find(id);
    if (found != entries_.end() && reusable(found->second, key, view.get(), *assets, palette))
        return found->second.built;
    Before before =
        found != entries_.end() ? taken_from(found->second, key, *view, *assets, palette) : Before{};
    before.others = others_of(projection, index, id, key, entries_, replaced_, *assets, palette);
    const std::uint64_t generation = assets->generation;
    const std::uint64_t runs = assets->runs;
    auto built = std::make_shared<const Built>(
        assets.update([&](Assets& pictures) { return build(projection, index, pictures, palette, before); }));
    // The row's view stays, to show what was built now. The view the last build was made from goes with
    // that build.
    std::shared_ptr<RowDrawing> drawn = nullptr;
    if (found != entries_.end()) {
        drawn = std::move(found->second.drawn);
        if (found->second.view != view)
            retire(std::move(found->second.view));
        keep_replaced(id, std::move(found->second));
    }
    entries_.insert_or_assign(id, Cached{key.preamble_hash, std::move(key.environment_numbers),
                                         std::move(key.equation_numbers), std::move(key.bibliography_key),
                                         view, built, generation, runs, assets->title_generation, palette,
                                         std::move(drawn)});
    return built;
}

Element RowCache::render(std::size_t index, const RowSources& sources, Context& context) {
    const projection::Projection* projection = sources.projection;
    if (!sources.palette || !projection || index >= projection->chunks().size() || !sources.assets)
        return div().into_element();
    frame_ = context.frame_number();
    rendered_ = rendered_
                    ? std::pair{std::min(rendered_->first, index), std::max(rendered_->second, index + 1)}
                    : std::pair{index, index + 1};

    const projection::Chunk& chunk = projection->chunks()[index];
    const ChunkId id = chunk.id;
    const std::shared_ptr<const Built> built =
        this->built(*projection, index, sources.assets, *sources.palette);

    Look look{.built = built,
              .id = id,
              .top = index == 0                                          ? 0.8f * sources.text_size
                     : chunk.span.kind == projection::ChunkKind::Heading ? 0.4f * sources.text_size
                                                                         : 0.0f,
              .around = {.text_size = sources.text_size,
                         .width = sources.width,
                         .rem = context.rem_size(),
                         .scale = context.scale_factor(),
                         .text_style = context.text_style(),
                         .style = sources.prepared ? sources.prepared->style : nullptr,
                         .highlighter = sources.prepared ? sources.prepared->code_block_highlighter : nullptr,
                         .extensions = sources.extensions},
              .backgrounds = {}};
    if (sources.backgrounds) {
        for (const auto& [leaf, ranges] : *sources.backgrounds) {
            if (projection::chunk_of(leaf) == id)
                look.backgrounds.emplace(leaf, ranges);
        }
    }
    if (sources.note_marks) {
        if (const auto found = sources.note_marks->find(id); found != sources.note_marks->end())
            look.note_marks = found->second;
    }

    Cached& entry = entries_.at(id);
    if (!entry.drawn)
        entry.drawn = std::make_shared<RowDrawing>();
    const std::shared_ptr<RowDrawing> drawn = entry.drawn;
    // The row that holds the caret draws its blocks each in a view of its own, so that a key that changes one
    // of them draws that one alone. A frame that changes nothing in the row, such as one that a formula's
    // preview asks for, takes its last drawing again, blocks and all, once they have been drawn so; the next
    // key still finds each block as it was drawn.
    const bool holds_caret =
        std::ranges::find(projection->caret_chunks(), id) != projection->caret_chunks().end();
    if (holds_caret && sources.band) {
        // The row's blocks start below the room above it.
        tamsi::base::text::ItemBand band = *sources.band;
        band.from -= look.top;
        band.to -= look.top;
        if (band.also) {
            band.also->first -= look.top;
            band.also->second -= look.top;
        }
        look.band = band;
    }
    // A caret that the last drawing left out, as one that a search put in an item far from those built, is
    // drawn with its item.
    const bool caret_left_out =
        holds_caret && sources.caret_unbuilt && drawn->blocks && drawn->blocks->caret() != sources.caret;
    const std::shared_ptr<LastDrawing> last(drawn, &drawn->last);
    if ((!holds_caret || drawn->blocks) && drawn->view && drawn->last.height && look.around.width > 0 &&
        drawn->look == look && drawn->last.frame + 1 == context.frame_number() && !caret_left_out) {
        if (holds_caret)
            drawn->blocks->taken_whole(context.frame_number(), context);
        return drawn_again(last, drawn->view->drawing, drawn->look.backgrounds, AnyView(drawn->view));
    }

    // Laid out here, so that the list learns its height, in the scope of the view's drawing, which the next
    // frame takes again if nothing changes.
    if (!holds_caret) {
        drawn->blocks.reset();
        ++laid_out_;
    } else {
        if (!drawn->blocks)
            drawn->blocks = std::make_shared<BlockDrawings>();
        drawn->blocks->set_band(look.band, sources.caret, last, look.top);
    }
    RowInputs inputs{.look = std::move(look),
                     .nodes = row_nodes(*built, sources),
                     .on_action = sources.on_action,
                     .blocks = drawn->blocks};
    if (!drawn->view)
        drawn->view = make_entity<RowView>();
    if (drawn->look.built != built)
        retire(std::move(drawn->look.built));
    drawn->look = inputs.look;
    drawn->last.height.reset();
    drawn->view.update([&](RowView& view) { view.inputs = std::move(inputs); });
    return drawn_anew(last, drawn->view->drawing, drawn->look.backgrounds, AnyView(drawn->view));
}

void RowCache::retire(std::shared_ptr<const void> old) {
    if (!old)
        return;
    // Input that never stops, such as a held undo, leaves the turn no room: what earlier frames replaced
    // goes to the drop thread as soon as a later frame replaces more, so that a build of a long list does not
    // wait for the end of the run with every other.
    if (!retired_.empty() && retired_frame_ != frame_)
        release_retired();
    release_later();
    retired_.push_back(std::move(old));
}

void RowCache::keep_replaced(ChunkId id, Cached replaced) {
    if ((!retired_.empty() || !replaced_.empty()) && retired_frame_ != frame_)
        release_retired();
    release_later();
    if (replaced_.size() == most_replaced) {
        retired_.push_back(std::move(replaced_.front().second.built));
        replaced_.erase(replaced_.begin());
    }
    replaced_.emplace_back(id, std::move(replaced));
}

void RowCache::release_later() {
    if (retired_.empty() && replaced_.empty())
        release_ = quorbin::after(Duration{}, [this] { release_retired(); });
    retired_frame_ = frame_;
}

void RowCache::release_retired() {
    for (auto& [id, cached] : std::exchange(replaced_, {}))
        retired_.push_back(std::move(cached.built));
    os::drop_in_background(std::exchange(retired_, {}));
}

void RowCache::evict(projection::Projection& projection) {
    // The rows of chunks that edits replaced go, however few rows there are: their ids never come back, and
    // Enter and Backspace in a long paragraph, which part it and join it again, leave one such row of
    // hundreds of lines at each pair of keys.
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (projection.index_of(entry->first)) {
            ++entry;
            continue;
        }
        retire(std::move(entry->second.built));
        retire(std::move(entry->second.view));
        if (entry->second.drawn)
            retire(std::move(entry->second.drawn->look.built));
        entry = entries_.erase(entry);
    }
    if (rendered_ && rendered_->first < rendered_->second)
        evict_outside(projection, *rendered_);
}

void RowCache::evict_outside_of(projection::Projection& projection, std::size_t first, std::size_t end) {
    std::erase_if(entries_, [&](const auto& entry) {
        const auto index = projection.index_of(entry.first);
        return !index || *index < first || *index >= end;
    });
    evict_outside(projection, {first, end});
}

void RowCache::evict_outside(projection::Projection& projection, std::pair<std::size_t, std::size_t> kept) {
    if (entries_.size() <= kept_rows && projection.kept_views() <= kept_rows)
        return;
    const std::size_t from = kept.first > kept_margin ? kept.first - kept_margin : 0;
    const std::size_t to = kept.second + kept_margin;
    const auto chunks = projection.chunks();
    const auto caret_chunks = projection.caret_chunks();
    projection.drop_views([&](std::size_t i) {
        if (i >= from && i < to)
            return false;
        if (i == 0 && chunks[0].span.kind == projection::ChunkKind::Preamble)
            return false;
        return std::ranges::find(caret_chunks, chunks[i].id) == caret_chunks.end();
    });
    std::erase_if(entries_, [&](const auto& entry) { return !projection.has_view(entry.first); });
}

bool CommentRanges::set(std::vector<std::pair<projection::At, projection::At>> given, Hsla given_colour) {
    const auto same_bits = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    const bool same_colour = same_bits(colour.h, given_colour.h) && same_bits(colour.s, given_colour.s) &&
                             same_bits(colour.l, given_colour.l) && same_bits(colour.a, given_colour.a);
    if (same_colour && ranges && *ranges == given)
        return false;
    ranges = std::make_shared<const std::vector<std::pair<projection::At, projection::At>>>(std::move(given));
    colour = given_colour;
    return true;
}

}  // namespace quorbin::application::visual::rows
