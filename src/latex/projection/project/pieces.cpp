#include "latex/projection/lexer.h"
#include "latex/projection/project/nodes.h"
#include "latex/syntax/parse.h"
#include "os/worker_pool.h"
#include "support/function_ref.h"

#include <algorithm>
#include <span>

// Reading a long paragraph in pieces: where it may be cut, each piece read as a whole text is, and the pool
// of pieces kept for the texts that share them.

namespace quorbin::latex::projection::project {

namespace {

/// Whether a piece may end with this line. By its bytes alone, so that the texts that share a stretch of
/// lines, as the two chunks that Enter parts a paragraph into, cut it alike: the pieces that one of them
/// read are those of the other. About one line in `piece_size / 48` may, for lines of some fifty bytes.
bool ends_piece(std::string_view line) {
    std::uint32_t hash = 2166136261U;
    for (const char c : line) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return (hash >> 8) % (piece_size / 48) == 0;
}

/// Pieces are this long at least, however the lines fall.
constexpr std::size_t least_piece_size = 256;

/// Hands each place at which `text` may be cut after `from` to `cut`, until it answers not to go on.
/// Nothing is open at `from`, which starts a piece: a place so cut depends on the text after it alone.
void scan_cuts(std::string_view text, std::size_t from, FunctionRef<bool(std::size_t)> cut) {
    DollarState dollars;
    // What else a line can leave open: environments, `\[` and `\(` formulas, a `$$` display, and the
    // options of a command, as `\cite[see` read on to the `]` on a later line.
    std::size_t environments = 0;
    std::size_t formulas = 0;
    bool display = false;
    bool options = false;
    std::size_t piece_start = from;
    for (std::size_t start = from; start < text.size();) {
        const auto feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            return;
        }
        const auto line = text.substr(0, feed);
        bool comment = false;
        if (options && line.find(']', start) != std::string_view::npos) {
            options = false;
        }
        lex(
            line, start,
            [&](const Token& token) {
                switch (token.kind) {
                case TokenKind::Begin: ++environments; break;
                // An `\end` that closes nothing leaves the rest as it stands: nothing is cut after it.
                case TokenKind::End: environments = environments > 0 ? environments - 1 : 1; break;
                case TokenKind::DisplayOpen: ++formulas; break;
                case TokenKind::DisplayClose: formulas = formulas > 0 ? formulas - 1 : 1; break;
                case TokenKind::Paren:
                    formulas = token.opening ? formulas + 1 : (formulas > 0 ? formulas - 1 : 1);
                    break;
                case TokenKind::DoubleDollar: display = !display; break;
                case TokenKind::Comment: comment = true; break;
                case TokenKind::Command:
                case TokenKind::Newline: {
                    const auto bracket = line.find_first_not_of(" \t", token.end);
                    if (bracket != std::string_view::npos && line[bracket] == '[' &&
                        line.find(']', bracket) == std::string_view::npos) {
                        options = true;
                    }
                    break;
                }
                default: break;
                }
                return true;
            },
            dollars);
        const auto line_start = start;
        start = feed + 1;
        if (start - piece_start < least_piece_size || start >= text.size() || comment || options || display ||
            environments > 0 || formulas > 0 || dollars.depth() > 0 || dollars.inline_open() ||
            !ends_piece(text.substr(line_start, start - line_start))) {
            continue;
        }
        const auto first = text.find_first_not_of(" \t", start);
        if (first == std::string_view::npos || text[first] == '{' || text[first] == '[') {
            continue;
        }
        if (!cut(start)) {
            return;
        }
        piece_start = start;
    }
}

}  // namespace

std::vector<std::size_t> piece_cuts(std::string_view text) {
    std::vector<std::size_t> cuts;
    if (text.size() >= pieces_from) {
        scan_cuts(text, 0, [&](std::size_t at) {
            cuts.push_back(at);
            return true;
        });
    }
    return cuts;
}

std::vector<std::size_t> piece_cuts(std::string_view text, std::span<const std::size_t> last,
                                    const syntax::Edit& edit) {
    std::vector<std::size_t> cuts;
    if (text.size() < pieces_from) {
        return cuts;
    }
    // A cut is made of the lines of its piece and the blanks that start the next: where they all lie before
    // the edit, it stands where it stood.
    for (const auto at : last) {
        const auto first = text.find_first_not_of(" \t", at);
        if (first == std::string_view::npos || first >= edit.start) {
            break;
        }
        cuts.push_back(at);
    }
    const auto from = cuts.empty() ? 0 : cuts.back();
    scan_cuts(text, from, [&](std::size_t at) {
        cuts.push_back(at);
        if (at < edit.new_end) {
            return true;
        }
        // Past the edit, a cut where the last text had one, moved, reads on as that text did from there.
        const auto before = at - edit.new_end + edit.old_end;
        const auto same = std::ranges::lower_bound(last, before);
        if (same == last.end() || *same != before) {
            return true;
        }
        for (auto next = std::next(same); next != last.end(); ++next) {
            cuts.push_back(*next - edit.old_end + edit.new_end);
        }
        return false;
    });
    return cuts;
}

namespace {

/// The piece of an earlier text that an edit changed, to read the piece that it made of it from.
struct EditedPiece {
    const ChunkTrees::Piece& piece;
    std::string_view text;
    const syntax::Edit& edit;
};

/// The piece `range` of `text`, read as `parse` reads a text: with two formulas side by side apart. From
/// `edited`, where both were read from the text as it stands, only what lies about the edit is read again,
/// and `read_again` is set. None where it holds an error.
std::optional<ChunkTrees::Piece> read_piece(std::string_view text, Range range,
                                            std::optional<EditedPiece> edited, const TheoremNames& theorems,
                                            bool& read_again) {
    const auto own = text.substr(range.start, range.size());
    // The cuts follow the dollars as they pair, and a formula that something ends before its closing dollar,
    // as a chunk of raw lines begun inside it, leaves the dollars after it paired otherwise: one left open
    // at a piece's end may close in the next within the whole. Only the paragraph's end ends it there.
    if (range.end < text.size() &&
        std::ranges::any_of(
            dollar_formulas(own, theorems).left_open, [&](Range open) { return open.end >= own.size(); })) {
        return std::nullopt;
    }
    // The copies are of the whole text, as the piece's nodes stand where they stand in it.
    std::string written;
    if (const auto apart = formulas_apart(own, theorems)) {
        written.assign(text);
        written.replace(range.start, range.size(), *apart);
    }
    const bool as_written = written.empty() && reads_as_written(own);
    std::optional<syntax::Tree> tree;
    read_again = edited && written.empty() && (edited->piece.as_written || edited->piece.read_alone);
    if (!read_again) {
        tree = parse_span(written.empty() ? text : std::string_view(written), range);
    } else if (as_written && edited->piece.as_written) {
        tree = parse_span_again(text, range, edited->piece.tree, edited->text, edited->edit);
    } else {
        // A label's name written otherwise, in the piece now or before.
        tree = parse_written_span_again(text, range, edited->piece.tree, edited->text, edited->piece.range);
    }
    if (!tree || tree->root().has_error()) {
        return std::nullopt;
    }
    return ChunkTrees::Piece{range, std::move(*tree), as_written, written.empty()};
}

}  // namespace

std::vector<syntax::Tree> parse_in_pieces(std::string_view text, ChunkTrees* trees, PiecePool* pool,
                                          const TheoremNames& theorems) {
    const bool after_pieces = trees && std::exchange(trees->read_in_pieces, false);
    // Pieces read for other theorems may read a formula on where these end it.
    if (trees && trees->pieces_theorems != theorems) {
        trees->pieces.clear();
        trees->pieces_text.clear();
        trees->pieces_theorems = theorems;
    }
    if (pool) {
        pool->read_for(theorems);
    }
    // The pieces before the edit are the last ones, and so are those after it, moved with the text, and the
    // text is cut again only about the edit.
    std::optional<syntax::Edit> edit;
    std::vector<std::size_t> last_cuts;
    if (trees && !trees->pieces.empty()) {
        edit = edit_between(trees->pieces_text, text);
        last_cuts.reserve(trees->pieces.size());
        for (const auto& piece : std::span(trees->pieces).subspan(1)) {
            last_cuts.push_back(piece.range.start);
        }
    }
    const auto cuts = edit ? piece_cuts(text, last_cuts, *edit) : piece_cuts(text);
    if (cuts.empty()) {
        if (trees) {
            trees->pieces.clear();
            trees->pieces_text.clear();
        }
        return {};
    }
    if (pool) {
        pool->reading(text.size());
    }
    const auto last_piece = [&](Range range) -> const ChunkTrees::Piece* {
        const auto found = std::ranges::lower_bound(
            trees->pieces, range.start, {}, [](const ChunkTrees::Piece& piece) { return piece.range.start; });
        return found != trees->pieces.end() && found->range == range ? &*found : nullptr;
    };
    const auto back = [&](std::size_t at) { return at - edit->new_end + edit->old_end; };
    std::vector<ChunkTrees::Piece> pieces;
    pieces.reserve(cuts.size() + 1);
    std::size_t pieces_kept = 0;
    std::size_t pieces_read_again = 0;
    // Where the nodes of the last reading were kept as they were, or moved with the text.
    std::optional<std::size_t> read_from;
    std::size_t read_to = 0;
    TextPoint point;
    std::size_t pointed = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const Range range{i == 0 ? 0 : cuts[i - 1], i < cuts.size() ? cuts[i] : text.size()};
        const auto bytes = text.substr(range.start, range.size());
        // Each piece starts a line.
        point.row += static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(pointed),
                       text.begin() + static_cast<std::ptrdiff_t>(range.start), '\n'));
        pointed = range.start;
        const ChunkTrees::Piece* kept = nullptr;
        bool moved = false;
        if (edit && range.end <= edit->start) {
            kept = last_piece(range);
        } else if (edit && range.start >= edit->new_end) {
            kept = last_piece({back(range.start), back(range.end)});
            moved = true;
        }
        if (kept) {
            // A clone, so that the last pieces stay as they are if this reading gives up.
            pieces.push_back({range, kept->tree.clone(), kept->as_written, kept->read_alone});
            ++pieces_kept;
            if (moved) {
                pieces.back().tree.edit(*edit);
            }
        } else if (auto taken = pool ? pool->take(bytes, range.start, point) : std::nullopt) {
            pieces.push_back(std::move(*taken));
            read_from = read_from.value_or(range.start);
            read_to = range.end;
        } else {
            // A stretch this long holds something left open, which the whole reads otherwise than a piece.
            if (range.size() > 8 * piece_size) {
                return {};
            }
            // The piece that the edit changed, where it starts and ends as it did, is read again from its
            // tree.
            std::optional<EditedPiece> edited;
            if (edit && range.start <= edit->start && range.end >= edit->new_end) {
                if (const auto* changed = last_piece({range.start, back(range.end)})) {
                    edited.emplace(*changed, trees->pieces_text, *edit);
                }
            }
            bool read_again = false;
            auto piece = read_piece(text, range, edited, theorems, read_again);
            pieces_read_again += read_again;
            if (!piece) {
                // The text is read whole. The pieces stay, to be read from once the error is mended.
                return {};
            }
            pieces.push_back(std::move(*piece));
            read_from = read_from.value_or(range.start);
            read_to = range.end;
        }
        if (pool) {
            pool->keep(bytes, pieces.back(), point);
        }
    }
    std::vector<syntax::Tree> read;
    read.reserve(pieces.size());
    for (const auto& piece : pieces) {
        read.push_back(piece.tree.clone());
    }
    if (!trees) {
        return read;
    }
    trees->pieces = std::move(pieces);
    trees->pieces_text.assign(text);
    trees->read_in_pieces = true;
    trees->pieces_kept = pieces_kept;
    trees->pieces_read_again = pieces_read_again;
    // The whole readings are read again from when a formula left open makes the paragraph one again, as a
    // dollar typed and taken back does at each other key; once the pieces have read it for a while, they go.
    constexpr std::size_t whole_kept_for = 8;
    if (!trees->readings.empty() && ++trees->pieces_since_whole > whole_kept_for) {
        os::drop_in_background(std::exchange(trees->readings, {}));
    }
    // Whatever each piece was read from, the nodes of those kept are the last ones. Only a build after one
    // from the pieces takes them for those that it walked.
    trees->first_reading = true;
    if (!after_pieces) {
        trees->kept_before.reset();
        trees->kept_after = 0;
    } else {
        trees->kept_before = read_from.value_or(text.size());
        trees->kept_after = read_from ? read_to : 0;
    }
    return read;
}

}  // namespace quorbin::latex::projection::project

namespace quorbin::latex::projection {

std::optional<ChunkTrees::Piece> PiecePool::take(std::string_view bytes, std::size_t start, TextPoint point) {
    const auto found = entries_.find(bytes);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    Entry& entry = found->second;
    entry.used = ++uses_;
    ++taken;
    ChunkTrees::Piece piece{
        {start, start + bytes.size()}, entry.tree.clone(), entry.as_written, entry.read_alone};
    if (entry.start != start || entry.point != point) {
        // All that stood before the piece is replaced by what stands before it now.
        piece.tree.edit({.start = 0,
                         .old_end = entry.start,
                         .new_end = start,
                         .start_point = {},
                         .old_end_point = entry.point,
                         .new_end_point = point});
    }
    return piece;
}

void PiecePool::keep(std::string_view bytes, const ChunkTrees::Piece& piece, TextPoint point) {
    auto found = entries_.find(bytes);
    if (found == entries_.end()) {
        found = entries_.emplace(std::string(bytes), Entry{piece.tree.clone()}).first;
    } else {
        found->second.tree = piece.tree.clone();
    }
    found->second.as_written = piece.as_written;
    found->second.read_alone = piece.read_alone;
    found->second.start = piece.range.start;
    found->second.point = point;
    found->second.used = ++uses_;
}

void PiecePool::read_for(const TheoremNames& theorems) {
    if (theorems_ == theorems) {
        return;
    }
    theorems_ = theorems;
    std::vector<syntax::Tree> dropped;
    dropped.reserve(entries_.size());
    for (auto& [piece, entry] : entries_) {
        dropped.push_back(std::move(entry.tree));
    }
    entries_.clear();
    os::drop_in_background(std::move(dropped));
}

void PiecePool::trim() {
    // So long after the last reading, the caret has left the long paragraphs.
    constexpr std::size_t idle_limit = 64;
    if (longest_ > 0) {
        budget_ = 2 * longest_;
        longest_ = 0;
        idle_trims_ = 0;
    } else if (++idle_trims_ >= idle_limit) {
        budget_ = 0;
    }
    std::size_t bytes = 0;
    for (const auto& [piece, entry] : entries_) {
        bytes += piece.size();
    }
    if (bytes <= budget_) {
        return;
    }
    // The least lately used first.
    std::vector<std::pair<std::uint64_t, std::string_view>> order;
    order.reserve(entries_.size());
    for (const auto& [piece, entry] : entries_) {
        order.emplace_back(entry.used, piece);
    }
    std::ranges::sort(order);
    std::vector<syntax::Tree> dropped;
    std::vector<std::string> gone;
    for (const auto& [used, piece] : order) {
        if (bytes <= budget_) {
            break;
        }
        bytes -= piece.size();
        gone.emplace_back(piece);
    }
    for (const auto& piece : gone) {
        const auto found = entries_.find(piece);
        dropped.push_back(std::move(found->second.tree));
        entries_.erase(found);
    }
    if (!dropped.empty()) {
        os::drop_in_background(std::move(dropped));
    }
}

}  // namespace quorbin::latex::projection
