#pragma once

#include "syntax/node.h"
#include "syntax/span.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TSTree;

namespace quorbin::syntax {

/// A syntax tree. It does not keep its text. One thread at a time may use it; give another thread a `clone`.
/// Destroying the last clone of a large tree takes long enough to drop a frame.
class Tree {
public:
    /// Bytes that the parser read otherwise than the text has them, as its shorthand wrote them apart.
    struct Apart {
        Range range;
        /// None once an edit has reached them: the stretch, over the edit, may read otherwise now.
        std::optional<std::string> bytes;

        bool operator==(const Apart&) const = default;
    };

    /// Nodes stay valid when the tree is moved.
    Node root() const;

    /// Takes constant time: the clones share their nodes.
    Tree clone() const;

    /// Shifts the nodes to match an edit of the text, ready for parsing again with this as the old tree.
    void edit(const Edit& edit);

    /// Where the structure differs between this tree, edited, and `reparsed`, which was parsed from it,
    /// also where the parse read bytes otherwise than this tree was read and no edit of it says so. Sorted.
    std::vector<Range> changed_ranges(const Tree& reparsed) const;

private:
    friend class Parser;

    explicit Tree(TSTree* raw, std::vector<Apart> apart = {}, std::vector<Edit> read_again = {});

    std::unique_ptr<TSTree, void (*)(TSTree*)> raw_;
    /// Sorted, and moved along with edits; those an edit reaches become one whose bytes are not known, over
    /// them and the edit, so that all of it is read again where the new parse writes it otherwise.
    std::vector<Apart> apart_;
    /// What the parse that made this tree marked in its old tree for reading again, beyond that tree's own
    /// edits, where the shorthand wrote bytes otherwise than before: the changes that the old tree's nodes
    /// cannot show. Let go at the first edit.
    std::vector<Edit> read_again_;
};

}  // namespace quorbin::syntax
