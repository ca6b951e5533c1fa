#pragma once

#include "latex/editing/list_scopes.h"
#include "latex/labels/displays.h"
#include "latex/projection/projection.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What the projection keeps of its readings of the whole document, beside its chunks: the numbers, displays,
// lists and folders it has read and when they are due to be read again.

namespace quorbin::latex::projection {

struct Projection::Caches {
    std::optional<std::vector<Numbers>> theorem_numbers;
    /// The compile that `theorem_numbers` took its numbers from.
    std::shared_ptr<const labels::Labels> theorem_labels;
    bool theorem_labels_stale = false;
    /// Outlives text changes: what numbering read of each chunk's bytes.
    NumberingEvents numbering;
    /// The chunks of `theorem_numbers` that edits changed what moves numbers in, since they were counted:
    /// they and those after them are counted again when next asked for.
    std::optional<std::pair<std::size_t, std::size_t>> numbers_due;
    std::shared_ptr<const labels::Displays> displays;
    /// `displays` was joined from the chunks' own, none of which needed the text after it.
    bool displays_of_pieces = false;
    std::unique_ptr<editing::Lists> lists;
    /// The lists of the chunks that `item_moves` last read, by where those chunks begin and end.
    std::optional<std::pair<std::pair<std::size_t, std::size_t>, editing::Lists>> near_lists;
    /// The runs of chunks, first and last, that lists join: each list that ends in a later chunk than it
    /// begins in joins the chunks from its first to its last, and runs that share a chunk are one. In order.
    std::optional<std::vector<std::pair<std::size_t, std::size_t>>> list_runs;
    std::optional<std::vector<std::string>> graphics_folders;
    struct DisplayNumbers {
        labels::Numbers made_for;
        std::shared_ptr<const std::vector<std::vector<std::optional<labels::Number>>>> list;
    };
    std::optional<DisplayNumbers> display_numbers;
    /// Of the chunks that hold the caret, which are those typed into: the trees of their last views.
    std::unordered_map<ChunkId, ChunkTrees> trees;
    /// The trees of the chunks that the caret left at the last sync, let go of once the views that the sync
    /// asked for are built: freeing one on the drop thread while the view of the chunk that the caret came
    /// into is being parsed has the two threads take turns at the parsers' heap.
    std::vector<ChunkTrees> left_trees;
    /// The chunks that the caret left at the last edit, whose trees are kept up to the next, and whether the
    /// text changed since the caret was last followed.
    std::vector<ChunkId> left_at_edit;
    bool edited = false;
    /// The pieces of the long paragraphs read lately, kept a sync longer than the trees of the chunks that
    /// read them: the chunks that Enter parts a paragraph into, and that Backspace joins, take them.
    PiecePool pieces;
    /// The preamble chunk last read for a bibliography resource, and whether it names one.
    std::optional<std::pair<ChunkSpan, bool>> own_bibliography;
};

}  // namespace quorbin::latex::projection
