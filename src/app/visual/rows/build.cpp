/*
 * Converts one chunk of a projection into the `Built` that a row is drawn from, taking over from
 * earlier builds what still shows the same. `build` runs a `Builder` over the view's top-level
 * blocks, and the conversions call each other down through nested blocks while adding list items,
 * markers, colours and flags to the one `built_`. Stamps tell the drawing side what stayed as it
 * was: a body block or list item taken over keeps its stamp, one converted anew gets the next.
 * Formulas waited for pass through `assets.waiting`, set only while the builder runs.
 */
#include "app/visual/rows/build.h"

#include "app/visual/rows/builder.h"
#include "latex/projection/note.h"
#include "support/overloaded.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;
using projection::Block;
using projection::ConstructRole;

namespace {

/// The stamp of the next block converted, counted over every row.
std::uint64_t last_stamp = 0;

// The increment comes first, so the first stamp is 1 and 0 stays free for a node without one. The
// counter is a plain integer, so two builds must not run at once on different threads.
std::uint64_t next_stamp() {
    return ++last_stamp;
}

bool is_source(const Block& block) {
    return std::holds_alternative<projection::block::Source>(block.value);
}

template <typename T>
bool holds(const Block& block) {
    return std::holds_alternative<T>(block.value);
}

text::Container container(text::Blocks children, bool indent = false,
                          std::optional<TextAlign> align = std::nullopt) {
    return text::Container{std::move(children), indent, align, std::nullopt};
}

// The switch has no default: a value that none of its cases names falls through to `None`.
text::ColumnAlign column_align(projection::table::Align align) {
    switch (align) {
    case projection::table::Align::Left: return text::ColumnAlign::Left;
    case projection::table::Align::Center: return text::ColumnAlign::Center;
    case projection::table::Align::Right: return text::ColumnAlign::Right;
    }
    return text::ColumnAlign::None;
}

/// The first leaf of `block` and one past its last, which the view numbers in source order; an empty run
/// where it has none.
std::pair<std::uint32_t, std::uint32_t> leaf_span(const Block& block) {
    // Optional because leaf 0 is a real leaf and could not stand for none found.
    std::optional<std::uint32_t> first;
    std::uint32_t end = 0;
    const auto add = [&](std::uint32_t leaf) {
        // The least and the greatest are taken, so the order of the walk does not matter. A
        // callout with header leaf 4 and body leaves 5 and 7 gives {4, 8}, a run that also spans
        // leaf 6.
        first = first ? std::min(*first, leaf) : leaf;
        end = std::max(end, leaf + 1);
    };
    // A lambda has no name to call itself by, so it is handed to itself as `self` to go down into
    // nested blocks.
    const auto visit = [&](const auto& self, const Block& each) -> void {
        const auto all = [&](const std::vector<Block>& blocks) {
            for (const Block& child : blocks)
                self(self, child);
        };
        std::visit(Overloaded{
                       [&](const projection::block::Callout& callout) {
                           if (callout.header)
                               add(*callout.header);
                           all(callout.body);
                       },
                       [&](const projection::block::List& list) {
                           for (const auto& item : list.items)
                               all(item);
                       },
                       [&](const projection::block::Quote& quote) { all(quote.body); },
                       [&](const projection::block::Float& group) { all(group.body); },
                       [&](const projection::block::Subfloat& sub) { all(sub.body); },
                       [&](const projection::block::Table& table) {
                           for (const auto& row : table.rows) {
                               for (const std::uint32_t leaf : row)
                                   add(leaf);
                           }
                       },
                       [&](const auto& single) { add(single.leaf); },
                   },
                   each.value);
    };
    visit(visit, block);
    // With no leaf found `end` is still 0 and the result is {0, 0}, so callers must compare the
    // two ends rather than read the first as a leaf.
    return first ? std::pair{*first, end} : std::pair{end, end};
}

}  // namespace

Builder::Builder(const projection::Projection& projection, std::size_t chunk, Assets& assets,
                 const Palette& palette, Before before)
    : projection_(projection),
      chunk_(projection.chunks()[chunk]),
      index_(chunk),
      view_(projection.view(chunk)),
      text_(projection.text(chunk)),
      assets_(assets),
      palette_(palette),
      numbers_(assets.numbers),
      before_(std::move(before)) {
    built_.pictures = pictures();
    if (before_.last)
        last_builds_.push_back({chunk_.id, before_.last, std::nullopt});
    for (const Before::Other& other : before_.others)
        last_builds_.push_back({other.chunk, other.built, std::nullopt});
    // Where the list is shorter than the chunks, `environment_numbers_` stays as constructed and
    // `callout_title` finds no number to give.
    const auto& theorem_numbers = projection.theorem_numbers(numbers_ ? &*numbers_ : nullptr);
    if (chunk < theorem_numbers.size())
        environment_numbers_ = theorem_numbers[chunk];
}

// Uses the builder up: `built_` is moved out at the end, so this can be called once. Other
// members, such as the flag behind `took`, stay readable afterwards.
Built Builder::build() && {
    const auto& blocks = view_->blocks;
    const bool starts_with_source = !blocks.empty() && is_source(blocks.front());
    // Only a preamble that is the first chunk gets a preamble mode; one at any other index is
    // shown raw or plain as its view says.
    if (chunk_.span.kind == projection::ChunkKind::Preamble && index_ == 0)
        built_.mode = starts_with_source ? Mode::PreambleSource : Mode::FoldedPreamble;
    else
        built_.mode = view_->raw ? Mode::Raw : Mode::Plain;
    const bool preview = starts_with_source && view_->sole && view_->sole->is_display();
    built_.leaves = static_cast<std::uint32_t>(view_->leaves.size());

    // One place more than there are blocks, for the live preview that may follow the first.
    built_.items.reserve(blocks.size() + 1);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        built_.items.push_back(item(blocks[i]));
        // The preview stands directly below the source it shows, before the items of any later
        // blocks.
        if (i == 0 && preview) {
            const std::string source =
                diagram_source(projection::Local{}, slice_to(text_, chunk_.span.content_len.value()));
            built_.items.push_back(item::Block{live_preview(source)});
        }
    }
    // `Built::list_item` finds ids by binary search and needs this order. It can be made only now:
    // while items are being converted, `InItem::entry` holds places in this vector, which sorting
    // would change.
    std::ranges::sort(built_.list_items, {}, &Built::ListItem::id);
    // Entries already in order cost one pass and no sort.
    if (!std::ranges::is_sorted(built_.taken_paragraphs, {}, &Built::TakenParagraph::key))
        std::ranges::sort(built_.taken_paragraphs, {}, &Built::TakenParagraph::key);
    return std::move(built_);
}

BlockNode Builder::live_preview(std::string_view source) {
    built_.uses_assets = true;
    LiveMath live = assets_.live_math(chunk_.id, source, ink());
    return text::CustomBlock{text::MarkdownNode(preview_kind, std::move(live))};
}

RenderItem Builder::item(const Block& block) {
    return std::visit(
        Overloaded{
            [&](const projection::block::Title& each) -> RenderItem {
                return item::TitleBlock{this->block(block), view_->leaves[each.leaf].source.start};
            },
            [&](const projection::block::Source& source) -> RenderItem {
                // The source alone, without the preview that `source_block` adds: at the top level
                // `Builder::build` adds it as an item of its own.
                return item::Block{code(source.leaf)};
            },
            [&](const projection::block::Callout& callout) -> RenderItem { return this->callout(callout); },
            [&](const projection::block::Float& group) -> RenderItem {
                // A figure counts as one conversion, whatever it holds. A callout is not counted
                // here, since `callout` counts the body blocks that it converts and leaves out
                // those it takes.
                ++built_.converted;
                return figure(group);
            },
            [&](const auto&) -> RenderItem {
                ++built_.converted;
                return item::Block{this->block(block)};
            },
        },
        block.value);
}

// Finds the number by where the callout stands in the chunk, the first entry with the same `at`
// winning. Without an entry the title is made with no number and `stale` keeps its default.
CalloutTitle Builder::callout_title(const projection::block::Callout& callout) const {
    CalloutTitle title;
    title.italic = callout.kind == projection::CalloutKind::Proof;
    std::optional<std::string_view> number;
    for (const auto& numbered : environment_numbers_) {
        if (numbered.at == callout.at) {
            number = numbered.text;
            title.stale = numbered.stale;
            break;
        }
    }
    title.text = projection::callout_title(callout.kind, callout.title, callout.note, number);
    return title;
}

// Works in three steps: it finds the last build's callout, gathers the runs of blocks that can be
// taken from it, then walks the body, taking a run where one starts and converting block by block
// elsewhere. `body`, `stamps`, `waits` and `runs_on` come out with one entry for each body block,
// at the same index.
item::Callout Builder::callout(const projection::block::Callout& callout) {
    item::Callout result;
    if (callout.header)
        result.header = BlockNode(paragraph(*callout.header));
    CalloutTitle title = callout_title(callout);
    result.title = std::move(title.text);
    result.stale = title.stale;
    if (const auto note = projection::note_source(callout, text_)) {
        // A statement's title ends with its note and ").", a proof's is its note and ".".
        const std::size_t tail = callout.kind == projection::CalloutKind::Theorem ? 2 : 1;
        // The size test keeps the unsigned subtraction below from wrapping round. For the theorem
        // title "Theorem 2 (Name)." of 17 bytes and a note of 4, the note starts at 17 - 2 - 4 =
        // 11, the "N"; for a proof's title, which is its note and a full stop, it starts at 0.
        if ((callout.kind == projection::CalloutKind::Theorem ||
             callout.kind == projection::CalloutKind::Proof) &&
            result.title.size() >= note->size() + tail) {
            const projection::Local start{static_cast<std::uint32_t>(note->start)};
            const projection::Local end{static_cast<std::uint32_t>(note->end)};
            result.note = item::Callout::Note{result.title.size() - tail - note->size(), {start, end}};
        }
    }
    result.kind = callout.kind;
    result.at = callout.at;

    // The blocks of the chunk's own callout, the first at the top level, that the view took from the one
    // before stand where they stood in the last build's callout; built from the same view, all of them do. A
    // block that waits for a formula typeset since is built again, with its picture.
    const item::Callout* before = nullptr;
    // The exchange stands first so that the flag drops at the first callout reached, even when
    // there is nothing to take from; a later callout can then never be matched with the first
    // one's blocks.
    if (std::exchange(own_callout_, false) && before_.built && (before_.same_view || !view_->taken.empty())) {
        for (const RenderItem& each : before_.built->items) {
            if (const auto* found = std::get_if<item::Callout>(&each)) {
                // The three vectors are read by one index from here on, so a callout where they
                // differ in length is not used. With the same view the bodies must match in length
                // too, as blocks are then paired by place alone.
                if (found->body.size() == found->stamps.size() && found->body.size() == found->waits.size() &&
                    (!before_.same_view || found->body.size() == callout.body.size()))
                    before = found;
                // The search ends at the first callout whether or not it could be used.
                break;
            }
        }
    }
    const auto& body = callout.body;
    result.body.reserve(body.size());
    result.stamps.reserve(body.size());
    result.waits.reserve(body.size());
    std::vector<projection::TakenBlocks> runs;
    // The same view names no taken runs for this case, so they are made here from the blocks whose
    // formulas have not finished since.
    if (before && before_.same_view) {
        for (std::uint32_t j = 0; j < body.size(); ++j) {
            if (!still_drawn(*before, j))
                continue;
            const auto [first, end] = leaf_span(body[j]);
            auto* run = runs.empty() ? nullptr : &runs.back();
            // A block joins the run before it when it comes right after it and its leaves do not
            // start before the run's end, or either has none. Blocks 0, 1 and 3 with leaves {0,
            // 2}, {2, 3} and {5, 6} give two runs: blocks 0 and 1 with leaves 0 to 2, then block 3
            // with leaf 5.
            if (run && run->first_block + run->blocks == j &&
                (first == end || run->leaves == 0 || run->first_leaf + run->leaves <= first)) {
                run->blocks += 1;
                if (first != end) {
                    // A run that began with a block without leaves has no true first leaf yet; the
                    // first block that has some sets it.
                    if (run->leaves == 0)
                        run->first_leaf = first;
                    run->leaves = end - run->first_leaf;
                }
            } else {
                runs.push_back({j, 1, first, end - first, 0});
            }
        }
    } else if (before) {
        for (const auto& taken : view_->taken) {
            // A taken run goes on only while none of its blocks waits for a formula typeset since.
            bool drawn = true;
            // One block with a finished formula drops the whole run. The bound is tested first
            // because `still_drawn` reads `waits` at `j` unchecked.
            for (auto j = taken.first_block; j < taken.first_block + taken.blocks && drawn; ++j)
                drawn = j < before->body.size() && still_drawn(*before, j);
            if (drawn)
                runs.push_back(taken);
        }
    }
    // A formula between two stretches of prose with no blank line stands in one paragraph of TeX's.
    const auto leaf_of = [](const Block& each) -> std::optional<std::pair<std::uint32_t, bool>> {
        if (const auto* prose = std::get_if<projection::block::Paragraph>(&each.value))
            return std::pair{prose->leaf, false};
        if (const auto* picture = std::get_if<projection::block::Picture>(&each.value))
            return std::pair{picture->leaf, true};
        return std::nullopt;
    };
    std::optional<std::pair<std::uint32_t, bool>> previous;
    // The header counts as prose before the first block, so a formula that opens the body can run
    // on from it.
    if (callout.header)
        previous = std::pair{*callout.header, false};
    result.runs_on.reserve(body.size());
    for (const Block& each : body) {
        const auto current = leaf_of(each);
        // Two neighbours run on only if at least one is a picture; two paragraphs side by side
        // never do. Any other kind of block leaves `previous` empty and so parts what stands on
        // its two sides. This is worked out for taken blocks as well, as it depends on the text
        // between them.
        result.runs_on.push_back(previous && current && (previous->second || current->second) &&
                                 one_paragraph(previous->first, current->first));
        previous = current;
    }
    // The iterator only moves forward, so the runs must be in the order of their first blocks.
    auto taken = runs.begin();
    for (std::size_t j = 0; j < body.size();) {
        while (taken != runs.end() && taken->first_block + taken->blocks <= j)
            ++taken;
        // A run that would reach past either body is not taken, and its blocks are converted one
        // by one. `before` is not null here, since runs are gathered only when it is set.
        if (taken != runs.end() && taken->first_block == j &&
            j + taken->blocks <= std::min(body.size(), before->body.size())) {
            take(*before, result, *taken);
            j += taken->blocks;
            continue;
        }
        // Conversion appends to the shared list, so what lies past this mark afterwards is what
        // this block waits for: with 3 entries before and 5 after, the block's are the entries at
        // 3 and 4.
        const std::size_t from = assets_.waiting ? assets_.waiting->size() : 0;
        result.body.push_back(block(body[j]));
        result.stamps.push_back(next_stamp());
        // Added even when nothing is being gathered, so that `waits` stays as long as `body`.
        result.waits.emplace_back();
        if (assets_.waiting)
            result.waits.back().assign(assets_.waiting->begin() + static_cast<std::ptrdiff_t>(from),
                                       assets_.waiting->end());
        ++built_.converted;
        ++j;
    }
    return result;
}

// Starting from the second leaf's first byte, widens a gap back and forth over blanks and comment
// lines, then looks for a blank line in it. With the lines "a", "% note" and "b" the two words
// share a paragraph; with an empty line after the comment they do not. A leaf that is not found,
// or leaves out of source order, give false.
bool Builder::one_paragraph(std::uint32_t first, std::uint32_t second) const {
    const projection::Leaf* before = view_->leaf(first);
    const projection::Leaf* after = view_->leaf(second);
    if (!before || !after || before->source.end > after->source.start ||
        after->source.start.value() > text_.size())
        return false;
    // What lies between the two leaves' words is blanks and comments, which either leaf may hold: a line
    // of blanks among them ends the paragraph, and a line holding only a comment does not hide it.
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t at = after->source.start.value();
    std::size_t from = at;
    while (from > 0) {
        const std::size_t last = text_.find_last_not_of(blanks, from - 1);
        if (last == std::string_view::npos) {
            from = 0;
            break;
        }
        // On the first line `rfind` finds nothing, and `npos` + 1 wraps to 0, the start of the
        // text. The search for `lead` then always succeeds, as the line holds at least the
        // character at `last`.
        const std::size_t line = text_.rfind('\n', last) + 1;
        const std::size_t lead = text_.find_first_not_of(" \t", line);
        if (text_[lead] != '%') {
            from = last + 1;
            break;
        }
        // A line that is all comment is stepped over whole, and the search goes on from its start.
        // `line` is always less than `from`, so the loop ends.
        from = line;
    }
    std::size_t to = at;
    while (to < text_.size()) {
        // The minimum turns a failed search into the end of the text.
        to = std::min(text_.find_first_not_of(blanks, to), text_.size());
        if (to == text_.size() || text_[to] != '%')
            break;
        // Stops at the line feed, not after it, so that it stays inside the gap and is counted
        // below.
        to = std::min(text_.find('\n', to), text_.size());
    }
    const std::string_view between = text_.substr(from, to - from);
    // Only what lies between two line feeds can be a blank line, so a gap with one or none leaves
    // the paragraph whole. The last feed ends the loop, as the text after it belongs to the second
    // leaf's own line.
    for (std::size_t feed = between.find('\n'); feed != std::string_view::npos;) {
        const std::size_t next = between.find('\n', feed + 1);
        if (next == std::string_view::npos)
            break;
        if (between.substr(feed + 1, next - feed - 1).find_first_not_of(" \t\r") == std::string_view::npos)
            return false;
        feed = next;
    }
    return true;
}

// `index` must lie within `from.waits`, which is read unchecked.
bool Builder::still_drawn(const item::Callout& from, std::size_t index) const {
    return !assets_.finished_since(before_.runs, from.waits[index]);
}

// Appends a run of the last callout's blocks to `to` with all that goes along with them. Their
// stamps are copied unchanged, which lets the drawings take the nodes as those drawn before
// without comparing them.
void Builder::take(const item::Callout& from, item::Callout& to, const projection::TakenBlocks& taken) {
    const auto first = static_cast<std::ptrdiff_t>(taken.first_block);
    const auto end = first + static_cast<std::ptrdiff_t>(taken.blocks);
    to.body.insert(to.body.end(), from.body.begin() + first, from.body.begin() + end);
    to.stamps.insert(to.stamps.end(), from.stamps.begin() + first, from.stamps.begin() + end);
    to.waits.insert(to.waits.end(), from.waits.begin() + first, from.waits.begin() + end);
    if (assets_.waiting) {
        // Still waited for: what a run finishes next builds the block again.
        for (auto each = from.waits.begin() + first; each != from.waits.begin() + end; ++each)
            assets_.waiting->insert(assets_.waiting->end(), each->begin(), each->end());
    }
    // Tells the free function `build` to carry over the flags of the last build that are not known
    // block by block.
    took_ = true;
    // The subtraction follows the test that keeps it from wrapping, and no sum is formed that
    // could overflow. With a first leaf of 4 and 3 leaves, 4, 5 and 6 are the run's.
    const auto ours = [&](std::uint32_t leaf) {
        return leaf >= taken.first_leaf && leaf - taken.first_leaf < taken.leaves;
    };
    // The taken paragraphs are not converted again, so their colours must be copied from the last
    // build. The keys can stay as they are because a taken block keeps its leaf numbers.
    for (const auto& [key, colours] : before_.built->foreground) {
        if (ours(projection::leaf_of(key)))
            built_.foreground.emplace_back(key, colours);
    }
    // Its cells are drawn as a table, as the conversion would have noted.
    const auto leaves =
        std::span(view_->leaves)
            .subspan(std::min<std::size_t>(taken.first_leaf, view_->leaves.size()),
                     std::min<std::size_t>(
                         taken.leaves, view_->leaves.size() -
                                           std::min<std::size_t>(taken.first_leaf, view_->leaves.size())));
    if (std::ranges::any_of(leaves, [](const projection::Leaf& leaf) {
            return std::holds_alternative<projection::leaf_role::Cell>(leaf.role);
        }))
        built_.has_table = true;
}

// Converts a block at any depth, calling itself for children. Top-level callouts and floats do not
// come through here: `item` sends them to `callout` and `figure`, so the cases below serve the
// nested ones, which become plain containers.
BlockNode Builder::block(const Block& block) {
    return std::visit(
        Overloaded{
            [&](const projection::block::Heading& heading) -> BlockNode {
                // Levels outside 1 to 6 are drawn as the nearest one: 0 as 1, 8 as 6.
                return text::Heading{paragraph(heading.leaf), std::clamp<int>(heading.level, 1, 6),
                                     std::nullopt};
            },
            [&](const projection::block::Paragraph& each) -> BlockNode { return paragraph(each.leaf); },
            [&](const projection::block::Caption& each) -> BlockNode { return paragraph(each.leaf); },
            [&](const projection::block::List& each) -> BlockNode { return list(each); },
            [&](const projection::block::Quote& quote) -> BlockNode {
                text::Blockquote result;
                for (const Block& child : quote.body)
                    result.children.push_back(this->block(child));
                return result;
            },
            [&](const projection::block::Callout& callout) -> BlockNode {
                // Below the top level a callout has no card of its own: its title, with its number, stands on
                // a line above its paragraphs.
                text::Blocks children;
                CalloutTitle title = callout_title(callout);
                // The title is handed to the node before its text is moved out below; the other
                // way round the payload would get a title without its text.
                text::MarkdownNode line(callout_title_kind, title);
                // Nodes compare by their text, not by their payload: a new number draws the line again.
                line.text = SharedString(std::move(title.text));
                children.push_back(text::CustomBlock{std::move(line)});
                if (callout.header)
                    children.push_back(paragraph(*callout.header));
                for (const Block& child : callout.body)
                    children.push_back(this->block(child));
                return container(std::move(children));
            },
            [&](const projection::block::Float& group) -> BlockNode {
                text::Blocks children;
                for (const Block& child : group.body)
                    children.push_back(this->block(child));
                return container(std::move(children));
            },
            [&](const projection::block::Subfloat& group) -> BlockNode {
                text::Blocks children;
                for (const Block& child : group.body)
                    children.push_back(this->block(child));
                return container(std::move(children));
            },
            [&](const projection::block::Table& each) -> BlockNode { return table(each); },
            [&](const projection::block::Picture& each) -> BlockNode {
                return container({paragraph(each.leaf)}, false, TextAlign::Center);
            },
            [&](const projection::block::Title& each) -> BlockNode {
                return container({paragraph(each.leaf)}, false, TextAlign::Center);
            },
            [&](const projection::block::Source& each) -> BlockNode { return source_block(each.leaf); },
            [&](const projection::block::Unsupported& each) -> BlockNode {
                return container({text::CustomBlock{text::MarkdownNode(banner_kind, each.reason.message())},
                                  code(each.leaf)});
            },
        },
        block.value);
}

// Shows source inside another block. The first display that starts within the leaf gives the
// preview and ends the search, so there is at most one.
BlockNode Builder::source_block(std::uint32_t leaf) {
    text::CodeBlock block = code(leaf);
    const projection::Leaf* shown = view_->leaf(leaf);
    if (!shown)
        return block;
    // A display or diagram that starts in the source gets its live preview below it.
    for (const projection::Occurrence& occurrence : view_->constructs) {
        if (!occurrence.construct || !occurrence.construct->is_display())
            continue;
        // The leaf's end is exclusive: a display that starts just where the leaf ends belongs to
        // what follows.
        if (occurrence.start < shown->source.start || occurrence.start >= shown->source.end)
            continue;
        // Cut by the display's own ends, not the leaf's, so the preview gets the whole construct
        // even if the leaf stops short of it.
        const std::string_view source = projection::local_slice(text_, {occurrence.start, occurrence.end});
        return container({std::move(block), live_preview(diagram_source(occurrence.start, source))});
    }
    return block;
}

// Starts the state that the item's blocks are converted under and returns that of the item around
// it, which the caller must give back to `end_item`. Nested lists work because each level holds
// its outer state in a local.
Builder::InItem Builder::begin_item(const std::vector<Block>& item, std::uint64_t id) {
    InItem outer = std::exchange(item_, InItem{});
    std::optional<std::uint32_t> first;
    for (const Block& block : item) {
        if (const auto [start, end] = leaf_span(block); start != end) {
            first = start;
            break;
        }
    }
    // Without a leaf or an id the item cannot be matched with the last build: `item_` stays blank,
    // and `end_item` counts it as built and gives it a new stamp.
    if (!first || id == 0)
        return outer;
    // An index rather than a pointer, as items nested in this one grow the vector and may move it.
    // The stamp pushed as 0 is filled in by `end_item`.
    item_.entry = built_.list_items.size();
    built_.list_items.push_back({id, *first, 0});
    // The view gives an item its id again only where it shows as it did, so its paragraphs are the last
    // build's, a whole number of leaves away when an edit before it made or took leaves.
    if (const Built::ListItem* last = last_list_item(id)) {
        // Signed, since leaves may have gone as well as come: an item whose first leaf was 15 and
        // is now 12 has a shift of -3.
        item_.shift = static_cast<std::int64_t>(*first) - static_cast<std::int64_t>(last->first_leaf);
        item_.stamp = last->stamp;
        // Both flags start true and are judged in `end_item`, once the item's blocks have been
        // converted.
        item_.taken = true;
        item_.unchanged = true;
    }
    return outer;
}

const Built::ListItem* Builder::last_list_item(std::uint64_t id) {
    if (!before_.last)
        return nullptr;
    // The items come in the order of their ids, most of them each the one after the item found before.
    const std::vector<Built::ListItem>& items = before_.last->list_items;
    const std::size_t next = next_last_item_;
    // The entry before must have another id, so that the shortcut gives the first of several equal
    // ids, as the binary search does. With ids 3, 5 and 9, finding 5 sets the cursor to 9's place,
    // so 9 is a direct hit; asking for 3 then falls back to the search and sets the cursor to 5's.
    const bool next_is_it =
        next < items.size() && items[next].id == id && (next == 0 || items[next - 1].id != id);
    const Built::ListItem* found = next_is_it ? &items[next] : before_.last->list_item(id);
    if (found)
        next_last_item_ = static_cast<std::size_t>(found - items.data()) + 1;
    return found;
}

// Compares each marker with the one that had the same place in the last build and hands back that
// string when the text is equal, so no new one is made. Every marker must be added, matched or
// not, or the places of the later ones would no longer line up.
SharedString Builder::shown_marker(std::string marker) {
    const std::size_t at = built_.markers.size();
    const std::vector<SharedString>* last = before_.last ? &before_.last->markers : nullptr;
    if (at == 0 && last)
        built_.markers.reserve(last->size());
    built_.markers.push_back(
        last && at < last->size() && (*last)[at] == marker ? (*last)[at] : SharedString(std::move(marker)));
    return built_.markers.back();
}

// Closes what `begin_item` opened, after the item's blocks are converted. The old stamp is kept
// only if the item was taken and nothing in it changed; a nested item with a new stamp clears the
// outer item's `unchanged`, so the change reaches every list item around it.
std::uint64_t Builder::end_item(InItem outer) {
    const bool taken = item_.shift && item_.taken;
    ++(taken ? built_.items_taken : built_.items_built);
    const bool unchanged = taken && item_.unchanged;
    const std::uint64_t stamp = unchanged ? item_.stamp : next_stamp();
    if (item_.entry)
        built_.list_items[*item_.entry].stamp = stamp;
    // An item inside another is one of its blocks.
    if (!unchanged)
        outer.unchanged = false;
    item_ = outer;
    return stamp;
}

BlockNode Builder::list(const projection::block::List& list) {
    // An item past the end of `ids` gets 0, which `begin_item` reads as having no id.
    const auto id_of = [&](std::size_t item) { return item < list.ids.size() ? list.ids[item] : 0; };
    // This kind is laid out as indented containers, not as a `ListBlock`: the first block of an
    // item stands at the item's own indent and the rest one step further in.
    if (list.kind == 2) {
        text::Blocks items;
        for (std::size_t k = 0; k < list.items.size(); ++k) {
            const auto& entry = list.items[k];
            const InItem outer = begin_item(entry, id_of(k));
            text::Blocks parts;
            if (!entry.empty())
                parts.push_back(block(entry.front()));
            if (entry.size() > 1) {
                text::Blocks rest;
                for (std::size_t i = 1; i < entry.size(); ++i)
                    rest.push_back(block(entry[i]));
                parts.push_back(container(std::move(rest), true));
            }
            // The stamp returned has no place on a container and is dropped, but the call is still
            // needed to record it in `list_items` and to restore `item_`.
            end_item(outer);
            items.push_back(container(std::move(parts)));
        }
        return container(std::move(items), true);
    }
    text::ListBlock result;
    result.ordered = list.kind == 1;
    result.children.reserve(list.items.size());
    std::uint32_t counter = 0;
    for (std::size_t k = 0; k < list.items.size(); ++k) {
        const auto& entry = list.items[k];
        text::ListItem item;
        if (auto marker = item_marker(entry, counter)) {
            item.marker = shown_marker(std::move(*marker));
            item.marker_is_label = item_labelled(entry);
        }
        item.label_nodes = own_label_nodes(entry);
        const InItem outer = begin_item(entry, id_of(k));
        // An item of a nested list holds its paragraph and the list after it.
        item.children.reserve(entry.size());
        for (std::size_t i = 0; i < entry.size();) {
            std::size_t run = i;
            // Two or more paragraphs in a row share one container; any other block stands alone as
            // a child. Paragraph, paragraph, list, paragraph gives three children: a container of
            // two, the list, and the last paragraph. For a block that is no paragraph `run` stays
            // at `i`, and the branch below steps past it.
            while (run < entry.size() && holds<projection::block::Paragraph>(entry[run]))
                ++run;
            if (run - i >= 2) {
                text::Blocks paragraphs;
                for (; i < run; ++i)
                    paragraphs.push_back(block(entry[i]));
                item.children.push_back(container(std::move(paragraphs)));
            } else {
                item.children.push_back(block(entry[i]));
                ++i;
            }
        }
        item.stamp.value = end_item(outer);
        result.children.push_back(std::move(item));
    }
    return result;
}

BlockNode Builder::table(const projection::block::Table& table) {
    built_.has_table = true;
    text::Table result;
    result.rows.reserve(table.rows.size());
    // The rows that the view took from the one that the build before was made from show as they did there,
    // in the same leaves: their paragraphs are that build's.
    const projection::TableView* grid_view = nullptr;
    // The block holds only leaf numbers, so the view's table is found through the role of its
    // first cell.
    if (!table.rows.empty() && !table.rows.front().empty()) {
        const projection::Leaf* first = view_->leaf(table.rows.front().front());
        const auto* role = first ? std::get_if<projection::leaf_role::Cell>(&first->role) : nullptr;
        if (role && role->table < view_->tables.size())
            grid_view = &view_->tables[role->table];
    }
    const bool takes_rows = before_.built && !before_.same_view && grid_view && grid_view->built_row;
    // The state of a list item around the table is put aside, because the shift is set row by row
    // here.
    const InItem outer = takes_rows ? std::exchange(item_, InItem{}) : InItem{};
    for (std::uint32_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        // The row that was built anew gets no shift and so has nothing to take from; the others
        // are 0 leaves away from where they stood.
        if (takes_rows)
            item_.shift = r == *grid_view->built_row ? std::nullopt : std::optional<std::int64_t>(0);
        text::TableRow cells;
        cells.reserve(row.size());
        for (std::uint32_t leaf : row) {
            text::TableCell cell{paragraph(leaf), 1, std::nullopt};
            // A `\multicolumn` brings a column of its own: its span and its alignment.
            const projection::Leaf* shown = view_->leaf(leaf);
            const auto* role = shown ? std::get_if<projection::leaf_role::Cell>(&shown->role) : nullptr;
            if (role && role->table < view_->tables.size()) {
                const auto& grid = view_->tables[role->table].table;
                // The role's row and cell are tested against the grid before use; a cell that
                // falls outside it keeps a span of 1 and its column's alignment.
                if (role->row < grid.rows.size() && role->cell < grid.rows[role->row].cells.size()) {
                    if (const auto& merged = grid.rows[role->row].cells[role->cell].multicolumn) {
                        cell.colspan = merged->span;
                        cell.align = column_align(merged->column.align);
                    }
                }
            }
            cells.push_back(std::move(cell));
        }
        result.rows.push_back(std::move(cells));
    }
    // Must come before the `end_item` of the item around the table, which reads its entry and
    // stamp from here.
    if (takes_rows)
        item_ = outer;
    for (const auto align : table.columns)
        result.aligns.push_back(column_align(align));
    return result;
}

item::Figure Builder::figure(const projection::block::Float& group) {
    item::Figure result;
    const bool has_table = std::ranges::any_of(group.body, holds<projection::block::Table>);
    result.label = has_table ? "Table" : "Figure";
    // Stays true only if the float holds no table and no subfloat directly and each picture
    // directly in it has an image among its constructs.
    bool editable = !has_table;
    for (const Block& block : group.body) {
        if (holds<projection::block::Subfloat>(block)) {
            editable = false;
        } else if (const auto* picture = std::get_if<projection::block::Picture>(&block.value)) {
            const projection::Leaf* leaf = view_->leaf(picture->leaf);
            const bool image =
                leaf && std::ranges::any_of(leaf->segments, [&](const projection::Segment& segment) {
                    const auto* atom = segment.atom();
                    return atom && atom->construct < view_->constructs.size() &&
                           view_->constructs[atom->construct].construct->role == ConstructRole::Image;
                });
            editable = editable && image;
        }
    }
    result.editable = editable;

    for (const Block& block : group.body) {
        const auto* sub = std::get_if<projection::block::Subfloat>(&block.value);
        if (!sub) {
            result.items.push_back(figure_part(block));
            continue;
        }
        Panel panel;
        // The width is given in thousandths: 480 becomes 0.48.
        if (sub->width)
            panel.width = static_cast<float>(*sub->width) / 1000;
        // The panel's width holds while its parts are converted and is then put back, so that
        // parts after the panel do not see it.
        const auto outer = std::exchange(panel_width_, panel.width);
        for (const Block& each : sub->body)
            panel.parts.push_back(figure_part(each));
        panel_width_ = outer;
        if (sub->command) {
            // Moves captions below the other parts and keeps the order within both groups: a
            // caption followed by a picture becomes the picture, then the caption.
            std::ranges::stable_partition(
                panel.parts, [](const FigurePart& part) { return part.kind != FigurePartKind::Caption; });
        }
        // Neighbouring subfloats share a row as long as the last item is one. A part of another
        // kind between them, or a row break, starts a new row. `row` points into `result.items`
        // and must not be used after the push below.
        auto* row = result.items.empty() ? nullptr : std::get_if<std::vector<Panel>>(&result.items.back());
        if (row && !sub->row_break)
            row->push_back(std::move(panel));
        else
            result.items.push_back(std::vector<Panel>{std::move(panel)});
    }
    return result;
}

// A caption is centred here rather than passed to `block`, which would give a bare paragraph.
FigurePart Builder::figure_part(const Block& block) {
    if (const auto* caption = std::get_if<projection::block::Caption>(&block.value))
        return {FigurePartKind::Caption, container({paragraph(caption->leaf)}, false, TextAlign::Center)};
    FigurePartKind kind = FigurePartKind::Other;
    if (holds<projection::block::Picture>(block))
        kind = FigurePartKind::Picture;
    else if (holds<projection::block::Table>(block))
        kind = FigurePartKind::Table;
    return {kind, this->block(block)};
}

// A binary search, right only once `Builder::build` has sorted `list_items`. Gives the first entry
// of that id, or null; the pointer holds until the vector changes.
const Built::ListItem* Built::list_item(std::uint64_t id) const {
    const auto found = std::ranges::lower_bound(list_items, id, {}, &ListItem::id);
    return found != list_items.end() && found->id == id ? &*found : nullptr;
}

Built build(const projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, Before before) {
    // A typesetting run rebuilds only the rows that wait for one of its formulas: on a book, each key in a
    // display formula ended a run that built every formula row on screen again.
    std::vector<std::uint64_t> waiting;
    // Points at a local, so it must be cleared again before this function returns.
    assets.waiting = &waiting;
    // `before` is passed as a copy because its last build is read again below.
    Builder builder(projection, chunk, assets, palette, before);
    Built built = std::move(builder).build();
    assets.waiting = nullptr;
    built.waiting = std::move(waiting);
    if (before.built && builder.took()) {
        // The taken blocks go on waiting for what they waited for, which `built.waiting` holds already; what
        // else they read of the assets and the title is not known block by block.
        built.uses_assets = built.uses_assets || before.built->uses_assets;
        built.shows_title = built.shows_title || before.built->shows_title;
    }
    // Done only here because `callout` cuts the list by position to learn what each block waits
    // for, which sorting earlier would upset. Several blocks may wait for one formula: 7, 3, 7
    // becomes 3, 7.
    std::ranges::sort(built.waiting);
    const auto [last, end] = std::ranges::unique(built.waiting);
    built.waiting.erase(last, end);
    return built;
}

}  // namespace quorbin::application::visual::rows
