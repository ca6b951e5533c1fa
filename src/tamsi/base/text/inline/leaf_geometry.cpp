#include "tamsi/base/text/inline/leaf_geometry.h"

#include "platform/window/context.h"
#include "support/vector_room.h"
#include "tamsi/base/text/inline/placed_text.h"

namespace quorbin::tamsi::base::text {

namespace {

using enum LeafPiece::Kind;

/// Of the line height, where there is no text to take a font from.
constexpr float default_caret_height = 0.85F;

/// The memory of the pieces of the last long leaf that went: a paragraph of thousands of lines tells of its
/// pieces again at every key, in a list of megabytes. Never destroyed, as the geometry of a frame may go
/// while the program exits.
VectorRoom<LeafPiece>& piece_room() {
    static auto* room = new VectorRoom<LeafPiece>();
    return *room;
}

void give_back(std::vector<LeafPiece> pieces) {
    piece_room().keep(std::move(pieces));
}

class Collector final : public EditorSink {
public:
    Collector(const LeafColorRanges& backgrounds, const Context* context, const LeafGeometries* earlier)
        : backgrounds_(backgrounds), context_(context), earlier_(earlier) {}

    LeafGeometries take() {
        for (auto& [leaf, pieces] : told_)
            leaves_[leaf].pieces = LeafPieces(std::move(pieces), give_back);
        std::erase_if(leaves_, [](const auto& leaf) { return leaf.second.pieces.empty(); });
        return std::move(leaves_);
    }

private:
    void report(LeafKey leaf, const LaidOutText& text) override {
        told(leaf) = {{Whole,
                       {0, text.text.size()},
                       text.bounds,
                       text.bounds,
                       std::make_shared<const LaidOutText>(text)}};
        told_[leaf].back().mask = mask();
    }
    void begin_pieces(LeafKey leaf, size_t count) override { told(leaf, count).clear(); }
    void begin_line(Bounds line) override { line_ = line; }
    void report_text_piece(LeafKey leaf, Range range, std::shared_ptr<const LaidOutText> text, Point at,
                           bidi::Direction direction, std::optional<Bounds> fragment) override {
        const Bounds bounds = text->bounds + at;
        pieces_of(leaf).push_back(
            {Text, range, bounds, line_, std::move(text), at, direction, false, fragment, mask()});
    }
    void report_box_piece(LeafKey leaf, Range range, Bounds bounds, bool right_to_left) override {
        pieces_of(leaf).push_back(
            {Box, range, bounds, line_, nullptr, {}, std::nullopt, right_to_left, std::nullopt, mask()});
    }
    void report_empty_piece(LeafKey leaf, size_t offset, Bounds bounds) override {
        pieces_of(leaf).push_back({Empty, Range::at(offset), bounds, line_});
    }
    void report_cell(LeafKey leaf, Bounds bounds, const std::optional<SidewaysScroll>& scroll) override {
        LeafGeometry& geometry = leaves_[leaf];
        geometry.cell = bounds;
        geometry.cell_mask = mask();
        geometry.cell_scroll = scroll;
    }
    void report_again(LeafKey leaf, const LeafGeometry& geometry) override {
        told_.erase(leaf);
        LeafGeometry& kept = leaves_[leaf];
        kept.pieces = geometry.pieces;
        if (geometry.cell) {
            kept.cell = geometry.cell;
            kept.cell_mask = geometry.cell_mask;
            kept.cell_scroll = geometry.cell_scroll;
        }
    }

    /// The pieces told of in this prepaint, which replace those told again, with room for `count` or as many
    /// as the leaf had before.
    std::vector<LeafPiece>& told(LeafKey leaf, size_t count = 0) {
        leaves_[leaf].pieces = {};
        const auto [found, added] = told_.try_emplace(leaf);
        if (added && earlier_) {
            if (const auto before = earlier_->find(leaf); before != earlier_->end())
                count = std::max(count, before->second.pieces.size());
        }
        // A long paragraph told of at each key, or the new ones that an Enter makes of it, would otherwise
        // grow its pieces many times over.
        if (added && count > 0) {
            found->second = piece_room().take(count);
            found->second.reserve(count);
        }
        return found->second;
    }
    /// Pieces that follow those told again are added to them, as to any others.
    std::vector<LeafPiece>& pieces_of(LeafKey leaf) {
        const auto found = told_.find(leaf);
        if (found != told_.end())
            return found->second;
        const auto kept = leaves_.find(leaf);
        if (kept == leaves_.end() || kept->second.pieces.empty())
            return told(leaf);
        const LeafPieces again = kept->second.pieces;
        std::vector<LeafPiece>& pieces = told(leaf);
        pieces.assign(again.begin(), again.end());
        return pieces;
    }

    std::optional<Bounds> mask() const {
        return context_ ? std::optional(context_->content_mask()) : std::nullopt;
    }

    std::span<const Ranged<Hsla>> backgrounds(LeafKey leaf) const override {
        const auto found = backgrounds_.find(leaf);
        return found == backgrounds_.end() ? std::span<const Ranged<Hsla>>() : found->second;
    }

    const LeafColorRanges& backgrounds_;
    const Context* context_;
    const LeafGeometries* earlier_;
    LeafGeometries leaves_;
    std::unordered_map<LeafKey, std::vector<LeafPiece>> told_;
    Bounds line_;
};

/// The piece on the nearest line that is nearest along it; the earliest of equals.
const LeafPiece& hit_piece(std::span<const LeafPiece> pieces, Point position) {
    return *std::ranges::min_element(pieces, {}, [position](const LeafPiece& piece) {
        const bool is_below = position.y >= piece.line.bottom();  // The edge belongs to the next line.
        return std::tuple(std::abs(position.y - piece.line.clamp(position).y), is_below,
                          std::abs(position.x - piece.bounds.clamp(position).x));
    });
}

/// The pieces that stand on one line with `pieces[at]`: a flow reports a line's pieces one after another, all
/// with the same line.
std::span<const LeafPiece> line_around(std::span<const LeafPiece> pieces, size_t at) {
    const Bounds line = pieces[at].line;
    size_t first = at;
    while (first > 0 && pieces[first - 1].line == line)
        --first;
    size_t last = at + 1;
    while (last < pieces.size() && pieces[last].line == line)
        ++last;
    return pieces.subspan(first, last - first);
}

/// The lines whose pieces may hold `offset` or end at it. A leaf's lines follow one another in its offsets,
/// though the pieces within a line of both directions stand in their order on screen: so the lines before
/// the first piece that does not end before `offset` hold nothing of it, and a search finds that piece in a
/// paragraph of thousands of lines without a walk over it.
std::span<const LeafPiece> lines_at(std::span<const LeafPiece> pieces, size_t offset) {
    size_t low = 0;
    size_t high = pieces.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (pieces[middle].range.end < offset)
            low = middle + 1;
        else
            high = middle;
    }
    std::span<const LeafPiece> lines = line_around(pieces, std::min(low, pieces.size() - 1));
    const auto reaches = [offset](const LeafPiece& piece) { return piece.range.end >= offset; };
    const auto starts_by = [offset](const LeafPiece& piece) { return piece.range.start <= offset; };
    size_t first = static_cast<size_t>(lines.data() - pieces.data());
    size_t last = first + lines.size();
    while (first > 0) {
        const std::span<const LeafPiece> before = line_around(pieces, first - 1);
        if (!std::ranges::any_of(before, reaches))
            break;
        first -= before.size();
    }
    while (last < pieces.size()) {
        const std::span<const LeafPiece> after = line_around(pieces, last);
        if (!std::ranges::any_of(after, starts_by))
            break;
        last += after.size();
    }
    return pieces.subspan(first, last - first);
}

const LeafPiece& piece_of(std::span<const LeafPiece> all, LeafCaret caret) {
    // Only the lines at the caret can hold a piece that it falls in or that ends at it.
    const std::span<const LeafPiece> pieces = lines_at(all, caret.offset);
    const auto ends_at_caret = [&](const LeafPiece& piece) { return piece.range.end == caret.offset; };
    if (caret.affinity == Affinity::Upstream) {
        for (const LeafPiece& piece : pieces) {
            if (!piece.range.empty() && ends_at_caret(piece))
                return piece;
        }
    }
    for (const LeafPiece& piece : pieces) {
        if (piece.range.contains(caret.offset))
            return piece;
    }
    const auto last = std::find_if(pieces.rbegin(), pieces.rend(), ends_at_caret);
    return last == pieces.rend() ? all.back() : *last;
}

/// Adds `box` to `boxes` as far as it lies within `mask`.
void clipped(std::vector<Bounds>& boxes, Bounds box, const std::optional<Bounds>& mask) {
    if (!mask)
        return boxes.push_back(box);
    if (const Bounds inside = box.intersect(*mask); !inside.is_empty())
        boxes.push_back(inside);
}

}  // namespace

std::optional<LaidOutText> LeafPiece::text() const {
    if (!laid_out)
        return std::nullopt;
    LaidOutText placed = *laid_out;
    placed.bounds.origin += laid_out_at;
    placed.direction = direction.has_value() ? direction : placed.direction;
    return placed;
}

BackgroundBoxes LeafGeometry::background_boxes(Range range, float top, float bottom) const {
    BackgroundBoxes boxes;
    for (const LeafPiece& piece : pieces) {
        const Range part = range.clamped_to(piece.range);
        if (part.empty())
            continue;
        switch (piece.kind) {
        case Whole:
        case Text: {
            // A flow's fragment takes the band of its line; all of an inline text paints its boxes as they
            // are.
            const auto place = piece.fragment
                                   ? std::optional(PlacedText::FlowPlace{
                                         .line = piece.line, .paragraph = {}, .fragment = *piece.fragment})
                                   : std::nullopt;
            for (const Bounds box :
                 text::background_boxes(*piece.text(), part - piece.range.start, top, bottom, place))
                clipped(boxes.behind, box, piece.mask);
            break;
        }
        case Box: clipped(boxes.over, piece.bounds, piece.mask); break;
        case Empty: break;
        }
    }
    return boxes;
}

Bounds LeafGeometry::bounds() const {
    Bounds all = pieces.empty() ? Bounds() : pieces.front().bounds;
    for (const LeafPiece& piece : pieces)
        all = all.united(piece.bounds);
    return all;
}

float LeafGeometry::line_height() const {
    for (const LeafPiece& piece : pieces) {
        if (piece.kind != Box)
            return piece.laid_out ? piece.laid_out->line_height : piece.bounds.height();
    }
    return bounds().height();
}

float LeafGeometry::caret_height() const {
    for (const LeafPiece& piece : pieces) {
        if (!piece.laid_out)
            continue;
        const GlyphLayout& line = *piece.laid_out->lines->front().layout->unwrapped;
        if (line.ascent + line.descent > 0)
            return std::min(line.ascent + line.descent, line_height());
    }
    return line_height() * default_caret_height;
}

LeafCaret LeafGeometry::caret_for_position(Point position) const {
    if (pieces.empty())
        return {};
    const LeafPiece& piece = hit_piece(pieces, position);
    const bool is_left = position.x < piece.bounds.center().x;
    size_t offset = is_left != piece.right_to_left ? piece.range.start : piece.range.end;
    const std::optional<LaidOutText> text = piece.text();
    if (text)
        offset = piece.range.start + text->closest_index_for_position(position);

    bool is_upstream = !piece.range.empty() && offset == piece.range.end;
    if (piece.kind == Whole) {
        const TextRow row = text->row_at(position.y);
        is_upstream = !row.ends_line() && offset == row.bytes().end;
    }
    return {offset, is_upstream ? Affinity::Upstream : Affinity::Downstream};
}

std::pair<LeafCaret, LeafCaret> LeafGeometry::line_ends(Point position) const {
    if (pieces.empty())
        return {};
    const LeafPiece& hit = hit_piece(pieces, position);
    Range line = hit.range;
    bool ends_line = false;
    if (hit.kind == Whole) {
        const TextRow row = hit.text()->row_at(position.y);
        line = row.bytes() + hit.range.start;
        ends_line = row.ends_line();
    } else {
        for (const LeafPiece& piece : pieces) {
            if (piece.kind != Whole && piece.line == hit.line)
                line = {std::min(line.start, piece.range.start), std::max(line.end, piece.range.end)};
        }
    }
    // The end of a line that wraps is also where the next begins: the caret keeps to the line it ends, as a
    // click past the line's end gives.
    const bool upstream = hit.kind == Whole ? !ends_line : !line.empty();
    return {{line.start, Affinity::Downstream},
            {line.end, upstream ? Affinity::Upstream : Affinity::Downstream}};
}

Point LeafGeometry::position_for_caret(LeafCaret caret) const {
    if (pieces.empty())
        return {};
    const LeafPiece& piece = piece_of(pieces, caret);
    if (const std::optional<LaidOutText> text = piece.text()) {
        return text->position_for_index(saturating_sub(caret.offset, piece.range.start),
                                        caret.affinity == Affinity::Downstream ? RowAffinity::StartOfRow
                                                                               : RowAffinity::EndOfRow);
    }
    if (piece.kind == Empty)
        return piece.bounds.origin;
    // Beside a low box, the caret must not hang out of the line.
    const float top = std::min(std::max(piece.bounds.top(), piece.bounds.bottom() - line_height()),
                               std::max(piece.line.top(), piece.line.bottom() - line_height()));
    const bool is_before = caret.offset < piece.range.end;
    return {is_before != piece.right_to_left ? piece.bounds.left() : piece.bounds.right(), top};
}

LeafGeometries collect_leaf_geometry(const LeafColorRanges& backgrounds, FunctionRef<void()> prepaint,
                                     const Context* context, const LeafGeometries* earlier) {
    Collector collector(backgrounds, context, earlier);
    with_sink(collector, prepaint);
    return collector.take();
}

void move_leaf_geometry(LeafGeometries& leaves, Point offset, Bounds mask) {
    const auto moved = [&](Bounds bounds) { return bounds + offset; };
    const auto masked = [&](Bounds bounds) { return moved(bounds).intersect(mask); };
    for (auto& [key, leaf] : leaves) {
        std::vector<LeafPiece> pieces(leaf.pieces.begin(), leaf.pieces.end());
        for (LeafPiece& piece : pieces) {
            piece.bounds = moved(piece.bounds);
            piece.line = moved(piece.line);
            if (piece.laid_out)
                piece.laid_out_at += offset;
            if (piece.fragment)
                piece.fragment = moved(*piece.fragment);
            if (piece.mask)
                piece.mask = masked(*piece.mask);
        }
        leaf.pieces = LeafPieces(std::move(pieces));
        if (leaf.cell)
            leaf.cell = moved(*leaf.cell);
        if (leaf.cell_mask)
            leaf.cell_mask = masked(*leaf.cell_mask);
    }
}

void report_leaf_geometry(const LeafGeometries& leaves, EditorSink& sink) {
    for (const auto& [key, leaf] : leaves)
        sink.report_again(key, leaf);
}

}  // namespace quorbin::tamsi::base::text
