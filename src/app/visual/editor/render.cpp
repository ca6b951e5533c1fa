#include "app/visual/toolbar/render.h"

#include "app/common/insert_actions.h"
#include "app/languages/languages.h"
#include "app/visual/completion/completion.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/surface.h"
#include "app/visual/find/find.h"
#include "app/visual/input/spell.h"
#include "app/visual/rows/blocks.h"
#include "app/visual/rows/extensions.h"
#include "app/visual/rows/rows.h"
#include "app/visual/tips/tips.h"
#include "app/visual/toolbar/commands.h"
#include "app/visual/toolbar/math_preview.h"
#include "latex/projection/note.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/text/code_blocks.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace quorbin::application::visual::editor {

namespace {

/// Rows around the last laid-out ones whose decorations are worked out too, so that a small scroll shows
/// them.
constexpr std::size_t decorated_margin = 4;
/// Of the find bar's hits other than the current one.
constexpr float find_hit_saturation = 0.1f;
/// The rows and columns of a table from the Insert menu, as in the source editor.
constexpr std::size_t insert_table_size = 2;

using Layer = latex::projection::Projection::Layer<Hsla>;
using Ranges = std::vector<std::pair<At, At>>;
using tamsi::base::text::LeafColorRanges;

/// What a table's sideways scroll is kept by: the leaf of its first cell, which is the same wherever its row
/// draws it.
std::optional<LeafKey> first_cell_leaf(const tamsi::base::text::Table& table) {
    for (const auto& row : table.rows)
        for (const auto& cell : row)
            if (const auto leaf = cell.content.leaf_key())
                return leaf;
    return std::nullopt;
}

tamsi::base::text::LeafColorRanges
to_color_ranges(std::unordered_map<LeafKey, latex::projection::Projection::Decorations<Hsla>::Ranges> map) {
    tamsi::base::text::LeafColorRanges result;
    for (auto& [leaf, ranges] : map) {
        auto& target = result[leaf];
        target.reserve(ranges.size());
        for (const auto& [range, colour] : ranges)
            target.push_back({{range.first.value(), range.second.value()}, colour});
    }
    return result;
}

/// Whether the row of chunk `index` paints its blocks as they are, with nothing of its own behind their text.
/// Cards, tables, floats and quotes paint a background of their own over whatever lies under the row.
bool bare_row(const latex::projection::Projection& projection, std::size_t index) {
    const auto view = projection.view(index);
    return view && !view->raw && std::ranges::all_of(view->blocks, [](const latex::projection::Block& block) {
               return std::holds_alternative<latex::projection::block::Heading>(block.value) ||
                      std::holds_alternative<latex::projection::block::Paragraph>(block.value) ||
                      std::holds_alternative<latex::projection::block::List>(block.value) ||
                      std::holds_alternative<latex::projection::block::Picture>(block.value);
           });
}

/// The find bar's hits in the chunks of `span` whose rows are bare, or else in the others, as layers: every
/// hit faintly, then the current one as a selection. Those in bare rows are painted over the rows as laid
/// out, so that a letter of the query or a step lays them out no more; the others are the rows' own, painted
/// under their text by the leaves, over the row's background.
std::vector<Layer> found_layers(const VisualEditor& editor, Range span, bool bare) {
    const auto hits = find::painted(editor);
    if (!hits)
        return {};
    const auto& projection = editor.projection;
    const auto chunks = projection.chunks();
    const std::optional<Range> current =
        hits->current ? std::optional(editor.find->screen.range_of(*hits->current)) : std::nullopt;
    auto faint = std::make_shared<Ranges>();
    std::optional<Range> current_here;
    for (std::size_t index = span.start; index < std::min(span.end, chunks.size()); ++index) {
        const std::size_t start = chunks[index].start().value();
        const std::size_t end = chunks[index].end().value();
        const auto in_chunk = hits->hits.sources_between(start, end);
        const bool has_current = current && current->start >= start && current->start < end;
        if (in_chunk.empty() && !has_current)
            continue;
        if (bare_row(projection, index) != bare)
            continue;
        for (const Range range : in_chunk)
            faint->push_back({At{range.start}, At{range.end}});
        if (has_current)
            current_here = current;
    }
    if (faint->empty() && !current_here)
        return {};
    const auto& colors = tamsi::theme().colors;
    Hsla faint_color = colors.selection_background;
    faint_color.s = find_hit_saturation;
    std::vector<Layer> layers{{std::move(faint), faint_color}};
    if (current_here)
        layers.push_back(
            {std::make_shared<const Ranges>(Ranges{{At{current_here->start}, At{current_here->end}}}),
             colors.selection_background});
    return layers;
}

/// What the rows paint behind and under their text, in this order: review comments, the find hits of rows
/// that are not bare, the selection, misspellings and the text being composed. Of the lists that grow with
/// the text, only the ranges that meet the source from `from` to `to`, that of the chunks of `span`, are
/// taken.
std::vector<Layer> highlight_layers(VisualEditor& editor, Range span, std::size_t from, std::size_t to) {
    const auto& colors = tamsi::theme().colors;
    const auto& active = editor.source->selections().active();
    std::vector<Layer> layers;
    if (!editor.comment_ranges.ranges->empty())
        layers.push_back({editor.comment_ranges.ranges, editor.comment_ranges.colour});
    for (Layer& layer : found_layers(editor, span, false))
        layers.push_back(std::move(layer));
    layers.push_back({std::make_shared<const Ranges>(Ranges{{At{active.start}, At{active.end}}}),
                      colors.selection_background});
    const auto& spell = *editor.spell;
    if (spell.spelling && !spell.misspelled.empty()) {
        const RangeList& marks = spell.misspelled;
        auto between = std::make_shared<Ranges>();
        for (auto mark = marks.from(marks.first_ending_after(from));
             mark != marks.end() && (*mark).start < to; ++mark)
            between->push_back({At{(*mark).start}, At{(*mark).end}});
        layers.push_back({std::move(between), colors.danger_background, true});
    }
    const auto marked = editor.source->marked_range();
    layers.push_back(
        {std::make_shared<const Ranges>(marked ? Ranges{{At{marked->start}, At{marked->end}}} : Ranges{}),
         colors.foreground, true});
    return layers;
}

/// The find bar's hits of the bare rows among the chunks of `span`, in their leaves.
std::shared_ptr<const LeafColorRanges> found_marks(const VisualEditor& editor, Range span) {
    const auto layers = found_layers(editor, span, true);
    if (layers.empty())
        return nullptr;
    const std::size_t end = std::min(span.end, editor.projection.chunks().size());
    return std::make_shared<const LeafColorRanges>(
        to_color_ranges(editor.projection.decorate<Hsla>(layers, span.start, end).first));
}

/// Of `ranges`, sorted and not overlapping, those that meet the source from `start` to `end`, as the
/// projection's decorations take them.
Ranges meeting(const Ranges& ranges, At start, At end) {
    auto first = std::ranges::upper_bound(ranges, start, {},
                                          [](const std::pair<At, At>& range) { return range.second; });
    auto last = first;
    while (last != ranges.end() && last->first < end)
        ++last;
    return {first, last};
}

/// How many rows past those laid out last a box grown taller since the last render may lay out at either end:
/// as many as the shortest of those rows would take to fill what it grew by and the rows laid out beyond the
/// view, which the list measures again at a new size. They are decorated in the frame that lays them out
/// rather than in another after it.
std::size_t rows_coming_into_view(VisualEditor& editor, const Context& context) {
    const float height = context.root_size().height;
    const float before = std::exchange(editor.rendered_height, height);
    if (before <= 0 || height <= before)
        return 0;
    float shortest = std::numeric_limits<float>::infinity();
    for (std::size_t index = editor.visible_rows.start; index < editor.visible_rows.end; ++index)
        if (const auto bounds = editor.rows.bounds_for_item(index); bounds && bounds->size.height >= 1)
            shortest = std::min(shortest, bounds->size.height);
    if (!std::isfinite(shortest))
        return 0;
    return static_cast<std::size_t>(std::ceil((height - before + row_overdraw) / shortest));
}

/// The decorations of the rows of `span`, as what the leaves paint behind their text and what is underlined.
/// A row is decorated again only when its view, its place or a range that meets it changed; the others
/// keep what they came to in the last frame.
std::pair<LeafColorRanges, LeafColorRanges> decorate_rows(VisualEditor& editor, std::span<const Layer> layers,
                                                          Range span) {
    const auto& projection = editor.projection;
    const auto chunks = projection.chunks();
    std::unordered_map<ChunkId, DecoratedRow> kept;
    LeafColorRanges behind;
    LeafColorRanges under;
    for (std::size_t index = span.start; index < std::min(span.end, chunks.size()); ++index) {
        const latex::projection::Chunk& chunk = chunks[index];
        DecoratedRow row{
            .view = nullptr, .start = chunk.start(), .layers = {}, .backgrounds = {}, .underlines = {}};
        bool met = false;
        for (const Layer& layer : layers) {
            Ranges ranges = layer.ranges ? meeting(*layer.ranges, chunk.start(), chunk.end()) : Ranges{};
            met = met || !ranges.empty();
            row.layers.push_back({std::move(ranges), layer.color, layer.second});
        }
        if (met)
            row.view = projection.view(index);
        if (const auto found = editor.decorated_rows.find(chunk.id);
            found != editor.decorated_rows.end() && found->second.view == row.view &&
            found->second.start == row.start && found->second.layers == row.layers) {
            row = std::move(found->second);
        } else if (met) {
            ++editor.rows_decorated;
            std::vector<Layer> own;
            own.reserve(row.layers.size());
            for (const DecoratedRow::Layer& layer : row.layers)
                own.push_back({std::make_shared<const Ranges>(layer.ranges), layer.color, layer.second});
            auto decorations = projection.decorate<Hsla>(own, index, index + 1);
            row.backgrounds = to_color_ranges(std::move(decorations.first));
            row.underlines = to_color_ranges(std::move(decorations.second));
        }
        behind.insert(row.backgrounds.begin(), row.backgrounds.end());
        under.insert(row.underlines.begin(), row.underlines.end());
        kept.insert_or_assign(chunk.id, std::move(row));
    }
    editor.decorated_rows = std::move(kept);
    return {std::move(behind), std::move(under)};
}

/// The find bar's hits in the notes of the statements among the rows of `span`, by chunk, with their colours:
/// the titles show the notes, which lie in no leaf for the leaves to paint their hits.
std::unordered_map<ChunkId, rows::NoteMarks> found_in_notes(const VisualEditor& editor, Range span) {
    std::unordered_map<ChunkId, rows::NoteMarks> marks;
    const auto layers = found_layers(editor, span, false);
    if (layers.empty() || !layers.front().ranges)
        return marks;
    const auto& projection = editor.projection;
    const auto chunks = projection.chunks();
    // Every hit faintly, and the current one, which the faint layer holds too, as the selection.
    const auto current = layers.size() > 1 && layers[1].ranges && !layers[1].ranges->empty()
                             ? std::optional(layers[1].ranges->front())
                             : std::nullopt;
    for (std::size_t index = span.start; index < std::min(span.end, chunks.size()); ++index) {
        const latex::projection::Chunk& chunk = chunks[index];
        const Ranges hits = meeting(*layers.front().ranges, chunk.start(), chunk.end());
        if (hits.empty())
            continue;
        const auto view = projection.view(index);
        const auto notes = view ? latex::projection::note_sources(view->blocks, projection.text(index))
                                : std::vector<Range>{};
        for (const auto& hit : hits) {
            const Range local{projection.local(index, hit.first).value(),
                              projection.local(index, std::min(hit.second, chunk.end())).value()};
            const bool in_note = std::ranges::any_of(
                notes, [&](Range note) { return local.start < note.end && note.start < local.end; });
            if (!in_note)
                continue;
            marks[chunk.id].push_back({{latex::projection::Local{static_cast<std::uint32_t>(local.start)},
                                        latex::projection::Local{static_cast<std::uint32_t>(local.end)}},
                                       hit == current ? layers[1].color : layers.front().color});
        }
    }
    return marks;
}

/// The box of the rows, which takes the focus, the pointer and the spelling commands.
Div surface_events(VisualEditor& editor, Element surface) {
    return div()
        .id("visual-surface")
        .key_context("VisualEditor")
        .track_focus(editor.focus)
        .flex_1()
        .min_h(0_px)
        .w_full()
        .overflow_hidden()
        .cursor_text()
        .on_mouse_down(MouseButton::Left, Context::listener(&editor, &VisualEditor::mouse_down))
        .on_mouse_down(MouseButton::Right, Context::listener(&editor, &VisualEditor::context_menu))
        .on_mouse_move(Context::listener(&editor,
                                         [](VisualEditor& self, const MouseMoveEvent& event, Context&) {
                                             if (!self.is_shown() || event.pressed_button)
                                                 tips::drop_pointer_tip(self);
                                             else
                                                 tips::pointer_moved(self, event.position);
                                         }))
        .on_hover(Context::listener(&editor,
                                    [](VisualEditor& self, bool inside, Context& context) {
                                        if (!inside)
                                            tips::pointer_left(self, context.mouse_position());
                                    }))
        // The wheel moves the text from under the pointer's card, and the rows from where a switch put them;
        // the rows scroll as ever.
        .on_scroll_wheel(Context::listener(&editor,
                                           [](VisualEditor& self, const ScrollWheelEvent&, Context&) {
                                               tips::drop_pointer_tip(self);
                                               self.switched.reset();
                                           }))
        .on_action<tamsi::base::input::LearnSpelling>(
            Context::listener(&editor, [](VisualEditor& self) { self.learn_spelling(); }))
        .on_action<tamsi::base::input::CorrectSpelling>(Context::listener(
            &editor, [](VisualEditor& self, const tamsi::base::input::CorrectSpelling& action,
                        Context& window) { self.correct_spelling(action.replacement, window); }))
        .child(std::move(surface));
}

}  // namespace

void VisualEditor::place_band(std::size_t index, rows::RowSources& sources) const {
    const auto chunks = projection.chunks();
    if (chunks.empty() || std::min(projection.chunk_at(At{head()}), chunks.size() - 1) != index)
        return;
    const float page = rows.viewport_bounds().size.height;
    const ListOffset top = rows.logical_scroll_top();
    // A row above the top one shows none of itself: it is built whole.
    if (page <= 0 || index < top.item)
        return;
    // Half a page above and below what is shown of the row, and about the caret, in whole half pages, so
    // that scrolling and the caret's moves keep the same band for a while.
    const float half = page / 2;
    const auto whole = [&](float from, float to) {
        return std::pair{std::floor(from / half) * half, std::ceil(to / half) * half};
    };
    const float shown = index == top.item ? top.offset_in_item : 0;
    const auto [from, to] = whole(shown - half, shown + page + half);
    tamsi::base::text::ItemBand band{from, to};
    if (const auto position = projection.to_leaf(At{head()}, true))
        sources.caret = position->leaf;
    // Where the caret stood in the row in the last frame: after a key its place is not yet laid out, and it
    // stands about where it stood.
    std::optional<float> at;
    const auto caret = caret_bounds();
    const auto row = rows.bounds_for_item(index);
    if (caret && row)
        at = caret->top() - row->top();
    else if (caret_anchor && caret_anchor->row == index)
        at = caret_anchor->in_row;
    if (at)
        band.also = whole(*at - page / 2, *at + page / 2);
    sources.caret_unbuilt = !caret;
    sources.band = band;
}

Element VisualEditor::render_chunk(std::size_t index, Context& context) {
    if (index < projection.chunks().size()) {
        if (visible_rows.empty())
            visible_rows = {index, index + 1};
        else
            visible_rows = {std::min(visible_rows.start, index), std::max(visible_rows.end, index + 1)};
    }
    rows::RowSources sources{
        .projection = &projection,
        .assets = assets,
        .palette = palette,
        .prepared = render_context,
        .extensions = extensions,
        .text_size = text_size,
        .on_action = Context::listener(
            this, [](VisualEditor& self, const rows::ChunkAction& action, std::uint64_t clicks,
                     Context& window) { self.press_control(action, clicks, window); }),
        .backgrounds = backgrounds.get(),
        .note_marks = note_marks.get(),
        .width = rows.viewport_bounds().size.width,
    };
    place_band(index, sources);
    return row_cache->render(index, sources, context);
}

void VisualEditor::set_comment_ranges(std::vector<std::pair<At, At>> ranges, Hsla colour) {
    if (comment_ranges.set(std::move(ranges), colour))
        notify();
}

Element VisualEditor::render(Context& context) {
    if (!follows_focus) {
        // The caret shows and blinks only while focused, which the painting alone would learn too late.
        follows_focus = true;
        keep(context.on_focus(focus, context.listener(this, [](VisualEditor& self) { self.notify(); })));
        keep(context.on_blur(focus, context.listener(this, [](VisualEditor& self) { self.notify(); })));
    }
    watch_pending_key(context);
    remeasure_rows_whose_pictures_came();
    const auto& colors = tamsi::theme().colors;
    palette = rows::Palette::from_theme(text_size);
    auto nodes = tamsi::base::text::NodeContext::from_app();
    // The rows shown as source colour a formula left open before a theorem that the document declares as
    // the source editor does: it ends there.
    if (const auto& theorems = projection.declared().theorem_names; theorems != source_reading_theorems) {
        source_reading_theorems = theorems;
        source_reading = theorems.empty() ? nullptr
                                          : std::make_shared<const tamsi::CodeReading>(
                                                tamsi::CodeReading{"latex", latex_reading(theorems)});
    }
    if (source_reading)
        nodes.code_block_highlighter =
            tamsi::code_block_highlighter(tamsi::theme().highlight_theme, source_reading);
    nodes.block_direction = tamsi::base::text::BlockDirection::OwnText;
    nodes.text_size = text_size;
    nodes.extensions = extensions;
    nodes.item_block = rows::BlockDrawings::item_block;
    nodes.item_band = rows::BlockDrawings::item_band;
    nodes.kept_item = rows::BlockDrawings::kept_item;
    nodes.measured_item = rows::BlockDrawings::measured_item;
    nodes.kept_run = rows::BlockDrawings::kept_run;
    nodes.table_row = rows::BlockDrawings::table_row;
    nodes.table_band = rows::BlockDrawings::table_band;
    nodes.kept_table_row = rows::BlockDrawings::kept_table_row;
    std::erase_if(*table_scrolls, [&](const auto& kept) {
        return !projection.has_view(latex::projection::chunk_of(kept.first));
    });
    nodes.table_scroll = [scrolls = table_scrolls](const tamsi::base::text::Table& table) {
        return first_cell_leaf(table).transform([&](LeafKey leaf) { return (*scrolls)[leaf]; });
    };
    render_context = std::make_shared<const tamsi::base::text::NodeContext>(std::move(nodes));

    std::optional<Range> decorated;
    if (!visible_rows.empty()) {
        const std::size_t margin = decorated_margin + rows_coming_into_view(*this, context);
        decorated =
            Range{visible_rows.start > margin ? visible_rows.start - margin : 0, visible_rows.end + margin};
    }
    const Range span = decorated.value_or(Range{0, 0});
    const auto chunks = projection.chunks();
    const Range source = span.start < std::min(span.end, chunks.size())
                             ? Range{chunks[span.start].start().value(),
                                     chunks[std::min(span.end, chunks.size()) - 1].end().value()}
                             : Range{};
    const auto layers = highlight_layers(*this, span, source.start, source.end);
    auto [behind, underlined] = decorate_rows(*this, layers, span);
    backgrounds = std::make_shared<const tamsi::base::text::LeafColorRanges>(std::move(behind));
    found = found_marks(*this, span);
    note_marks =
        std::make_shared<const std::unordered_map<ChunkId, rows::NoteMarks>>(found_in_notes(*this, span));

    auto row_list = list(rows, this, [](VisualEditor& self, std::size_t index, Context& context) {
        return self.render_chunk(index, context);
    });
    row_list.size_full();

    surface::Surface::Decorations maps{
        .backgrounds = backgrounds,
        .underlines = std::move(underlined),
        .found = found,
        .decorated = decorated,
    };
    Element surface = surface::Surface(entity_from(this), std::move(row_list), focus, std::move(maps));

    Div surface_box = surface_events(*this, std::move(surface));
    surface_box = completion::on_completion_keys(*this, on_keys(std::move(surface_box)));

    namespace input = tamsi::base::input;
    const auto find_keys = [](bool replacing) {
        return
            [replacing](VisualEditor& self, Context& context) { find::open_find(self, replacing, context); };
    };
    Div root =
        v_flex()
            .id("visual-editor")
            .key_context("Input")
            .size_full()
            .bg(colors.background)
            .on_action<input::Search>(Context::listener(this, find_keys(false)))
            .on_action<input::Replace>(Context::listener(this, find_keys(true)))
            .on_action<insert::Table>(Context::listener(this,
                                                        [](VisualEditor& self, Context& context) {
                                                            toolbar::insert_table(self, insert_table_size,
                                                                                  insert_table_size, context);
                                                        }))
            .on_action<insert::Figure>(
                Context::listener(this,
                                  [](VisualEditor& self, Context& context) {
                                      toolbar::request_figure(self, toolbar::FigureRequest::fresh(), context);
                                  }))
            .on_action<insert::Link>(Context::listener(
                this, [](VisualEditor& self, Context& context) { toolbar::request_link(self, context); }));
    root.child(toolbar::render_toolbar(*this, context))
        .child(find::render_find(*this, context))
        .child(completion::render_completion(*this, context))
        .child(std::move(surface_box))
        .child(tips::render_tip(*this, context))
        .child(toolbar::render_math_preview(*this, context));
    return std::move(root);
}

}  // namespace quorbin::application::visual::editor
