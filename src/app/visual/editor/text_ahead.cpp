#include "app/visual/editor/editor.h"
#include "app/visual/rows/rows.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/text/render/ahead.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorbin::application::visual::editor {

namespace {

/// The rows about the caret, nearest first, whose text is drawn ahead: about those that a switch's first
/// frame shows. Those farther are in reach of the frames after it.
constexpr std::size_t text_rows_ahead = 16;
/// Past this many words remembered as drawn, all are forgotten and drawn again when asked: the window's
/// caches may have let go of the glyphs of those drawn long ago.
constexpr std::size_t words_remembered = 50'000;

/// The blocks of `built` that show text in the rich text's own looks.
void add_blocks(const rows::Built& built, std::vector<const tamsi::base::text::BlockNode*>& blocks) {
    const auto add_figure = [&](const rows::FigurePart& part) { blocks.push_back(&part.node); };
    for (const rows::RenderItem& item : built.items) {
        if (const auto* block = std::get_if<rows::item::Block>(&item)) {
            blocks.push_back(&block->node);
        } else if (const auto* title = std::get_if<rows::item::TitleBlock>(&item)) {
            blocks.push_back(&title->node);
        } else if (const auto* callout = std::get_if<rows::item::Callout>(&item)) {
            if (callout->header)
                blocks.push_back(&*callout->header);
            for (const auto& node : callout->body)
                blocks.push_back(&node);
        } else if (const auto* figure = std::get_if<rows::item::Figure>(&item)) {
            for (const rows::FigureItem& line : figure->items) {
                if (const auto* part = std::get_if<rows::FigurePart>(&line)) {
                    add_figure(*part);
                    continue;
                }
                for (const rows::Panel& panel : std::get<std::vector<rows::Panel>>(line))
                    std::ranges::for_each(panel.parts, add_figure);
            }
        }
    }
}

}  // namespace

void VisualEditor::draw_text_ahead(std::span<const std::size_t> order) {
    if (!window || shown)
        return;
    // As the rows will lie in the window: in its font and colour.
    const tamsi::Theme& look = tamsi::theme();
    TextStyle around;
    around.font_family = look.font_family;
    around.color = look.colors.foreground;
    if (words_ahead.size() > words_remembered)
        words_ahead.clear();
    RowsDrawnAhead& drawn = rows_drawn_ahead;
    if (words_ahead.size() == 0 || drawn.font_family != around.font_family || drawn.color != around.color ||
        drawn.text_size != text_size)
        drawn = {.font_family = around.font_family, .color = around.color, .text_size = text_size};
    // A row is never changed once built: one drawn before, still built as it was, has no word to draw.
    const auto drawn_before = [&](const std::shared_ptr<const rows::Built>& built) {
        return std::ranges::any_of(drawn.rows, [&](const auto& row) { return row.lock() == built; });
    };
    const auto chunks = projection.chunks();
    std::vector<std::weak_ptr<const rows::Built>> kept;
    // Holds the rows whose blocks are read.
    std::vector<std::shared_ptr<const rows::Built>> looked_through;
    std::vector<const tamsi::base::text::BlockNode*> blocks;
    for (const std::size_t index : order.first(std::min(order.size(), text_rows_ahead))) {
        const rows::Cached* cached = row_cache->find(chunks[index].id);
        if (!cached)
            continue;
        kept.push_back(cached->built);
        if (!drawn_before(cached->built)) {
            looked_through.push_back(cached->built);
            add_blocks(*cached->built, blocks);
        }
    }
    tamsi::base::text::NodeContext nodes = tamsi::base::text::NodeContext::from_app();
    nodes.block_direction = tamsi::base::text::BlockDirection::OwnText;
    nodes.text_size = text_size;
    std::vector<TextAhead> texts;
    if (!blocks.empty())
        window.update([&](Context& context) {
            texts = tamsi::base::text::text_ahead(blocks, nodes, around, context, words_ahead);
        });
    if (texts.empty()) {
        drawn.rows = std::move(kept);
        return;
    }
    const std::uint64_t version = source->text_generation();
    text_ahead = spawn([editor = weak_from(this), window = window, version, texts = std::move(texts),
                        kept = std::move(kept)]() mutable -> Task<> {
        // Each text in a turn of its own, after the input that came meanwhile; a key typed, or the switch,
        // ends it.
        for (const TextAhead& text : texts) {
            co_await input_handled();
            bool going = false;
            editor.update([&](VisualEditor& self) {
                going = !self.shown && self.source->text_generation() == version;
            });
            if (!going || !window.update([&](Context& context) { draw_ahead(context, text); }))
                co_return;
            editor.update([&](VisualEditor& self) { self.words_ahead.add(text); });
        }
        // Every word of these rows is drawn now, in the look that the record is of: a later look starts a
        // record of its own.
        editor.update([&](VisualEditor& self) { self.rows_drawn_ahead.rows = std::move(kept); });
    });
}

}  // namespace quorbin::application::visual::editor
