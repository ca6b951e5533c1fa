/*
 * Works out where in a document a block command was refused and words the refusal. The lookup goes
 * from a selection to the chunk and leaf that own its start, then to the innermost construct
 * around that point, and settles on one place from the two. That place supplies the end of the
 * sentence, as in "can't go in a table cell". The finished sentence is shown in a single
 * notification that a detached task takes down after a delay.
 */
#include "app/visual/toolbar/refusal.h"

#include "latex/projection/projection.h"
#include "latex/rules/commands.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"
#include "platform/window/context.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

#include <chrono>

namespace quorbin::application::visual::toolbar {
namespace {

using latex::projection::ConstructRole;
using latex::projection::Occurrence;
namespace role = latex::projection::leaf_role;

// The notification's own hiding is turned off in `say_refused`, so this delay alone sets how long
// it stays.
constexpr auto refusal_shown = std::chrono::seconds(3);

/// The shortest construct that strictly surrounds `offset`, the first of equals.
const Occurrence* innermost(const latex::projection::ChunkView& view, latex::projection::Local offset) {
    // Points into `view.constructs`, so the result is good only while the view is.
    const Occurrence* found = nullptr;
    for (const auto& occurrence : view.constructs) {
        // Constructs that hold whole paragraphs are passed over: they would name a wide
        // surrounding environment and not what the caret is in.
        if (!occurrence.construct || holds_paragraphs(occurrence.construct->role))
            continue;
        // Both ends are excluded: for a construct from 10 to 20, offsets 11 to 19 are inside,
        // while 10 and 20 are beside it.
        if (!(occurrence.start < offset && offset < occurrence.end))
            continue;
        if (!found || occurrence.end - occurrence.start < found->end - found->start)
            found = &occurrence;
    }
    return found;
}

// The order of the tests decides the answer where several hold. Math comes first, so a formula in
// a heading reads "in math"; a cell comes before the float, so a table inside a float reads "in a
// table cell". Raw source is tested last, and "here" is left for what nothing else names.
Place decide(const Occurrence* construct, const latex::projection::Leaf& leaf) {
    using Kind = Place::Kind;
    // Stays empty without a construct; the role comparisons then all fail and the leaf alone
    // decides.
    const auto role_of = construct ? std::optional(construct->construct->role) : std::nullopt;
    if (role_of == ConstructRole::InlineMath || role_of == ConstructRole::DisplayMath)
        return Place::of(Kind::Math);
    if (role_of == ConstructRole::Note)
        return Place::of(Kind::Footnote);
    if (role_of == ConstructRole::Caption || leaf.is<role::Caption>())
        return Place::of(Kind::Caption);
    if (leaf.is<role::Heading>())
        return Place::of(Kind::Heading);
    if (const auto* header = std::get_if<role::Header>(&leaf.role))
        return Place::card_header(header->flag);
    if (leaf.is<role::Cell>())
        return Place::of(Kind::TableCell);
    if (construct && construct->construct->is_float())
        return Place::of(Kind::Float);
    if (role_of == ConstructRole::Heading)
        return Place::of(Kind::Heading);
    if (leaf.is<role::Source>())
        return Place::of(Kind::Source);
    return Place::of(Kind::Here);
}

}  // namespace

std::string_view Place::text() const {
    switch (kind) {
    case Kind::Preamble: return "in the preamble";
    case Kind::Math: return "in math";
    case Kind::Footnote: return "in a footnote";
    case Kind::Caption: return "in a caption";
    case Kind::CardHeader: return "in a card header";
    case Kind::TableCell: return "in a table cell";
    case Kind::Heading: return "in a heading";
    case Kind::Float: return "in a float";
    case Kind::Source: return "in LaTeX source";
    case Kind::Here: return "here";
    }
    // Reached only by a value outside the enum, since each case above returns.
    return "here";
}

// `place` counts for `Reason::At` alone; the other reasons have complete sentences of their own.
std::string FootnoteRefusal::text() const {
    switch (reason) {
    case Reason::At: return fmt::format("A footnote can't end {}.", place.text());
    case Reason::Pieces:
        return "A footnote can only take in whole pieces: select all of each command or environment, "
               "or none of it.";
    case Reason::ListItems: return "A footnote can't take in more than one list item.";
    case Reason::Blocks: return "A footnote can't hold a heading, a figure or a table.";
    }
    return {};
}

std::string block_refused_text(const Place& place) {
    return fmt::format("A figure, table or equation can't go {}.", place.text());
}

std::optional<Place> refused_place(const latex::projection::Projection& projection, Range selection) {
    // The command rules decide whether a block is refused; the rest only finds a name for the
    // place. Each lookup that fails below must therefore give `Here` and not none, which would
    // tell the caller that a block may go there.
    if (!latex::rules::balance::commands::block_refusal(projection, selection))
        return std::nullopt;
    if (projection.chunks().empty())
        return Place::of(Place::Kind::Here);
    // Only the start of the selection is looked up, so a selection running from a paragraph into a
    // table is named after the paragraph.
    const auto offset = projection.stop(latex::projection::At{selection.start}, true);
    const auto owner = projection.owner(offset);
    if (!owner)
        return Place::of(Place::Kind::Here);
    const auto& chunk = projection.chunks()[owner->chunk];
    // Settled before any leaf is looked at, since the preamble is refused as a whole chunk.
    if (chunk.span.kind == latex::projection::ChunkKind::Preamble)
        return Place::of(Place::Kind::Preamble);
    const auto view = projection.view(owner->chunk);
    const auto* leaf = view->leaf(owner->leaf);
    if (!leaf)
        return Place::of(Place::Kind::Here);
    // Constructs are stored in the chunk's own offsets, so the document offset is converted before
    // it is compared with them.
    return decide(innermost(*view, projection.local(owner->chunk, offset)), *leaf);
}

void say_refused(std::string message, Context& context) {
    // The type serves as the notification's identity, by which the timer below finds it again.
    tamsi::push_notification(context, tamsi::Notification(std::move(message)).id<Refused>().autohide(false));
    // The task outlives this call, so it holds the window's handle and not the `Context`
    // reference. Timers are not cancelled: with refusals at 0 and 2 seconds, the first timer
    // removes the second refusal at 3.
    spawn([window = context.handle()]() -> Task<> {
        co_await sleep(refusal_shown);
        window.update([](Context& context) { tamsi::remove_notification<Refused>(context); });
    }).detach();
}

}  // namespace quorbin::application::visual::toolbar
