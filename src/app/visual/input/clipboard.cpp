/*
 * Moves text between the visual editor and the clipboard. Copying stores a LaTeX fragment and
 * remembers it, which a later paste compares with what it reads. A rich paste tries rich content
 * by converting it to LaTeX that suits the selection, and hands the item it already holds to the
 * plain paste when that yields no edit. Either way the result is one edit, built from the
 * projection and the selection and then applied.
 */
#include "app/visual/input/clipboard.h"

#include "app/visual/editor/editor.h"
#include "app/visual/paste/paste.h"
#include "app/visual/toolbar/refusal.h"
#include "latex/figures/drop.h"
#include "latex/paste/paste.h"
#include "latex/projection/projection.h"
#include "latex/rules/balance.h"
#include "latex/rules/commands.h"
#include "latex/rules/edit.h"
#include "latex/rules/gap.h"
#include "latex/rules/paste.h"
#include "latex/rules/typing.h"
#include "latex/rules/verb.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/base/input/state.h"

#include <string>

namespace quorbin::application::visual::input {

namespace {

using latex::paste::PasteTarget;
namespace rules = latex::rules;

/// Where block material replacing `start`..`end` begins: before the blanks that stand before it on a line
/// that holds text, but after one escaped by a backslash.
std::size_t widened_start(std::string_view source, std::size_t start, std::size_t first) {
    std::size_t widened = start;
    while (widened > first && (source[widened - 1] == ' ' || source[widened - 1] == '\t'))
        --widened;
    std::size_t backslashes = 0;
    while (widened > backslashes + first && source[widened - 1 - backslashes] == '\\')
        ++backslashes;
    // An odd run means that the last backslash escapes the first blank, and cutting between them
    // would change the command. After `a`, one backslash and two blanks, a start of 4 goes back to
    // 2 and then to 3. Two backslashes are an even run, so the blanks after them all go.
    if (widened < start && backslashes % 2 == 1)
        ++widened;
    return widened;
}

bool is_raw_chunk_at(const latex::projection::Projection& projection, std::size_t at) {
    const auto chunks = projection.chunks();
    if (chunks.empty())
        return false;
    const std::size_t chunk = projection.chunk_at(latex::projection::At{at});
    return chunk < chunks.size() && projection.raw_chunk() == chunks[chunk].id;
}

}  // namespace

PasteTarget target_at(const latex::figures::Places& places, std::size_t at) {
    // The span is asked first, so a place that is both in a span and in columns gets `NoFloat`.
    if (places.is_inside_span(at))
        return PasteTarget::NoFloat;
    if (places.is_in_multicols(at))
        return PasteTarget::WideFloat;
    return PasteTarget::Float;
}

std::optional<latex::editing::Edit> pasted_html(const latex::projection::Projection& projection,
                                                Range selection, std::string_view html) {
    if (rules::verb::in_verb(projection, selection))
        return std::nullopt;
    const std::string_view source = projection.source();
    const bool links = latex::paste::takes_links(source);
    const latex::figures::Places places(source);
    const PasteTarget by_position = target_at(places, selection.start);

    if (!html.empty()) {
        auto room = rules::gap::room(projection, selection);
        if (!room && !is_blank(html))
            room = rules::header::room(projection, selection);
        // Content that fills a room is converted for its position alone: the refusal of blocks
        // below is not consulted. A failed conversion ends here and does not go on to the inline
        // path.
        if (room) {
            const auto converted = latex::paste::to_latex(html, by_position, links);
            if (!converted)
                return std::nullopt;
            return rules::fill_room(projection, *room, [&](std::string_view rest) {
                return rules::pasted_into_room(converted->text, converted->block, rest);
            });
        }
    }

    PasteTarget target = by_position;
    // The target is settled before the conversion, because the converter is told what the place
    // can hold.
    if (rules::balance::commands::block_refusal(projection, selection)) {
        // Source shown as LaTeX inside a multi-column environment still takes blocks where a float could go.
        const auto place = toolbar::refused_place(projection, selection);
        const bool source_in_columns =
            by_position == PasteTarget::WideFloat && place && place->is(toolbar::Place::Kind::Source) &&
            !is_raw_chunk_at(projection, selection.start) && places.takes(selection);
        if (!source_in_columns)
            target = PasteTarget::Inline;
    }
    const auto converted = latex::paste::to_latex(html, target, links);
    if (!converted)
        return std::nullopt;

    std::string text = converted->text;
    std::size_t start = selection.start;
    // Only a side with text on its line gets a blank line. For a block at offset 3 of `ab cd`, the
    // start moves back to 2 and both sides are set apart; on a blank line nothing is added.
    if (converted->block) {
        const std::size_t first = line_start(source, selection.start);
        const bool text_before = !is_blank(source.substr(first, selection.start - first));
        // Looks at the line where the selection ends, which may be a later one than where it
        // starts.
        const bool text_after =
            !is_blank(source.substr(selection.end, line_end(source, selection.end) - selection.end));
        if (text_before) {
            text.insert(0, "\n\n");
            start = widened_start(source, selection.start, first);
        }
        if (text_after)
            text += "\n\n";
    }
    return rules::balance::replace_balanced(projection, start, selection.end, text);
}

}  // namespace quorbin::application::visual::input
namespace quorbin::application::visual::editor {

bool VisualEditor::copy() {
    const Range selection = edited_range();
    // Leaves the clipboard and `copied` as they were; `cut` relies on the false to delete nothing.
    if (selection.empty())
        return false;
    std::string fragment = latex::rules::balance::fragment(projection, selection.start, selection.end);
    app().write_clipboard(ClipboardItem::from_text(fragment));
    copied = std::move(fragment);
    return true;
}

void VisualEditor::paste(bool plain, Context& window) {
    last_key_at = now();
    hover.close();
    if (const auto item = app().read_clipboard())
        paste_item(*item, plain, window);
}

void VisualEditor::paste_item(const ClipboardItem& item, bool plain, Context& window) {
    if (on_paste && on_paste(item, window))
        return;
    if (!item.text)
        return;
    // Must come before the selection is read, since the edit is built from that selection and the
    // projection together.
    sync(SyncReason::Internal);
    const Range selection = edited_range();
    // A fragment copied here goes back in as the source it was.
    const bool as_source = plain || copied == item.text;
    // `copied` is compared by content, so equal text that came from another program also goes in
    // as source.
    apply(latex::rules::pasted_text(projection, selection, *item.text, as_source), window);
}

void VisualEditor::rich_paste(Context& window) {
    last_key_at = now();
    hover.close();
    sync(SyncReason::Internal);
    const Range selection = edited_range();
    // Its fallbacks to the plain paste take this item rather than reading the clipboard again.
    const auto item = app().read_clipboard();
    if (!item)
        return;
    if ((item->text && latex::rules::paste::is_latex(*item->text)) ||
        latex::rules::paste::takes_source(projection, selection))
        return paste_item(*item, false, window);
    auto html = visual::paste::html::clipboard_html(*item);
    // RTF is read only when the item gives no HTML, and its result takes the same path from here
    // on.
    if (!html)
        html = visual::paste::rtf::clipboard_html(*item);
    if (!html)
        return paste_item(*item, false, window);
    // `on_paste` is asked only in `paste_item`, so a paste that converts here never reaches that
    // handler.
    if (const auto edit = input::pasted_html(projection, selection, *html))
        return apply(*edit, window);
    paste_item(*item, false, window);
}

void VisualEditor::set_on_paste(PasteHandler handler) {
    // Replaces the handler set before; an empty one leaves the paste to the editor, as
    // `paste_item` tests it before calling.
    on_paste = std::move(handler);
}

}  // namespace quorbin::application::visual::editor
