#pragma once

#include "platform/layout/length.h"
#include "support/bidi.h"
#include "support/function_ref.h"
#include "tamsi/base/text/inline/inline_state.h"
#include "tamsi/base/text/model/markdown_node.h"

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <vector>

// Nodes may be built on any thread and never change afterwards, but for their shared states and caches. Those
// belong to the main thread.
namespace quorbin::tamsi::base::text {

/// A member that takes no part when the nodes that hold it are compared.
template <typename T>
struct Uncompared : T {
    Uncompared() = default;
    Uncompared(T value) : T(std::move(value)) {}
    friend bool operator==(const Uncompared&, const Uncompared&) { return true; }
};

/// What a renderer has derived from a node. It is replaced when it is stale, never edited.
template <typename T>
using RenderCache = Uncompared<std::shared_ptr<const T>>;

struct ImageNode {
    std::optional<Span> span;
    SharedString url;
    std::optional<LinkMark> link;
    std::optional<SharedString> title;
    std::optional<SharedString> alt;
    std::optional<Length> width;
    std::optional<Length> height;
    std::optional<VerticalAlign> align;

    bool operator==(const ImageNode&) const = default;
};

/// Marked text, or an object: an image or a custom node.
struct InlineNode {
    InlineNode(SharedString content, std::vector<MarkedRange> ranges = {})
        : text(std::move(content)), marks(std::move(ranges)) {}
    /// With one mark over all of the text.
    InlineNode(SharedString content, TextMark mark);
    explicit InlineNode(ImageNode picture);
    explicit InlineNode(MarkdownNode node);

    // What a paragraph's builds and frames read of every node comes first, beside the count of its
    // holders: the text, its marks and the custom node's name, and of the two objects the custom one's
    // flag. A paragraph of thousands of nodes reads each of them a few times a key.
    /// Empty for an image; a custom node's plain text.
    SharedString text;
    std::vector<MarkedRange> marks;
    /// Markup shown for the reader, as the delimiters or the source of a construct open at the caret: its
    /// letters do not settle the paragraph's direction.
    bool is_markup = false;
    std::optional<MarkdownNode> custom;
    std::optional<ImageNode> image;
    SourceSegments segments;
    /// The parts of `text` that stand for line ends in the source.
    std::vector<Range> soft_breaks;

    bool is_object() const { return custom || image; }
    bool is_line_break() const { return !is_object() && text == "\n"; }
    /// All of the marks as one.
    TextMark merged_mark() const;

    bool operator==(const InlineNode&) const = default;
};

struct ParagraphPieces;

/// What the frames keep of an object of a paragraph. The paragraph holds it, not the node, so that
/// paragraphs that share a node keep their own.
struct ObjectState {
    /// That of the run of text that ends at the object.
    InlineState run;
    /// Of a custom node: whether the selection covers it.
    bool selected = false;
};

/// The states of a paragraph's runs of text and objects, in one allocation, on the main thread.
struct ParagraphStates {
    /// That of the last run of text, which no object ends.
    InlineState last;
    /// Of the objects, by the places of their nodes, made when the first is asked for.
    std::vector<std::pair<std::size_t, ObjectState>> objects;
    /// Of objects pushed after that.
    std::vector<std::unique_ptr<std::pair<std::size_t, ObjectState>>> later;
    /// The place in `objects` that was last asked for: a flow asks for each object twice, in order.
    std::size_t asked = 0;
    bool made = false;
};

/// The nodes of a paragraph, in order. Each is held by pointer and may be shared by other paragraphs, as a
/// paragraph built again shares the nodes that an edit did not reach with its last build.
class Inlines : public std::ranges::view_interface<Inlines> {
public:
    using Shared = std::shared_ptr<const InlineNode>;

    class iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = InlineNode;
        using difference_type = std::ptrdiff_t;
        using pointer = const InlineNode*;
        using reference = const InlineNode&;

        iterator() = default;
        explicit iterator(const Shared* at) : at_(at) {}

        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type offset) const { return *at_[offset]; }
        /// The node as it is held, to be shared.
        const Shared& shared() const { return *at_; }

        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) { return iterator(at_++); }
        iterator& operator--() {
            --at_;
            return *this;
        }
        iterator operator--(int) { return iterator(at_--); }
        iterator& operator+=(difference_type offset) {
            at_ += offset;
            return *this;
        }
        iterator& operator-=(difference_type offset) {
            at_ -= offset;
            return *this;
        }
        friend iterator operator+(iterator at, difference_type offset) { return at += offset; }
        friend iterator operator+(difference_type offset, iterator at) { return at += offset; }
        friend iterator operator-(iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(iterator a, iterator b) { return a.at_ - b.at_; }
        friend bool operator==(iterator a, iterator b) { return a.at_ == b.at_; }
        friend std::strong_ordering operator<=>(iterator a, iterator b) { return a.at_ <=> b.at_; }

    private:
        const Shared* at_ = nullptr;
    };
    using const_iterator = iterator;

    Inlines() = default;
    Inlines(const Shared* first, std::size_t count) : first_(first), count_(count) {}

    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(first_ + count_); }
    std::size_t size() const { return count_; }
    /// Throws `std::out_of_range` past the end.
    const InlineNode& at(std::size_t index) const;
    /// The node at `index` as it is held, to be shared.
    const Shared& shared(std::size_t index) const { return first_[index]; }

    friend bool operator==(const Inlines& a, const Inlines& b);

private:
    const Shared* first_ = nullptr;
    std::size_t count_ = 0;
};

/// A run of inline nodes. Copies share the selection, and the nodes, which never change once pushed: a copy
/// holds the list of them whole, as one reference, until either pushes a node, which gives it a list of its
/// own. The states of its runs are made when first asked for, on the main thread: a paragraph built again
/// at each key and never laid out, as most of a long list's items are, makes none.
class Paragraph {
public:
    Paragraph() = default;
    explicit Paragraph(SharedString text) { push(std::move(text)); }
    /// The copy shares the states, which are made first if they were not yet.
    Paragraph(const Paragraph& other);
    Paragraph& operator=(const Paragraph& other);
    Paragraph(Paragraph&&) noexcept = default;
    Paragraph& operator=(Paragraph&&) noexcept = default;
    /// One that holds the very list of nodes that `other` holds, and what was derived from them for
    /// drawing, as a copy does, but whose states and selection are its own: the same paragraph built again.
    static Paragraph sharing_nodes(const Paragraph& other);

    std::optional<Span> span;
    mutable RenderCache<ParagraphPieces> render_cache;

    Inlines inlines() const {
        return nodes_ ? Inlines(nodes_->nodes.data(), nodes_->nodes.size()) : Inlines();
    }
    /// Whether both hold the very same list of nodes, as a copy does until either pushes a node.
    bool shares_nodes(const Paragraph& other) const { return nodes_ && nodes_ == other.nodes_; }
    /// That of the last run of text, which no object ends.
    const SharedInlineState& state() const;
    std::optional<LeafKey> leaf_key() const { return leaf_key_; }
    /// Of the object at `node`: the state of the run of text that ends at it, and whether the selection
    /// covers it. Copies share them, as they share the last run's.
    SharedInlineState run_state(std::size_t node) const;
    std::shared_ptr<bool> selected(std::size_t node) const;
    /// That of the object at `node`, if a frame made it.
    const ObjectState* made_state(std::size_t node) const;
    /// Calls `visit` for each of its objects' states made so far.
    void for_each_object_state(FunctionRef<void(ObjectState&)> visit) const;
    std::string text() const;
    bool has_objects() const;
    /// That of the first letter of its text. Pictures, formulas, other objects and markup have none. Read
    /// once for the list of nodes, which its copies and the builds that take it share.
    std::optional<bidi::Direction> direction() const;
    /// Whether any node has text or is an object.
    bool has_content() const;

    void push(InlineNode node);
    /// Appends a node of another paragraph's `inlines`, which both then hold. Each keeps its own state of an
    /// object.
    void push_shared(Inlines::Shared node);
    /// Appends the nodes of `other` from `first` up to `end`, as `push_shared` each of them, but without
    /// reading them: which of them are objects, `other` knows. A paragraph built again takes runs of
    /// thousands of nodes from its last build.
    void push_shared(const Paragraph& other, std::size_t first, std::size_t end);
    /// Makes room for `count` nodes in all, so that pushing that many moves none.
    void reserve(std::size_t count) { own_nodes().reserve(count); }
    /// Appends `text` under the default mark.
    void push_str(std::string_view text) { push({text, TextMark()}); }
    void push_image(ImageNode image) { push(InlineNode(std::move(image))); }
    /// Appends the nodes of `other`.
    void merge(Paragraph other);
    /// Copies of the nodes, which it no longer holds.
    std::vector<InlineNode> take_inlines();
    /// The result no longer shares its selection with earlier copies.
    Paragraph with_leaf_key(LeafKey key) &&;

    friend bool operator==(const Paragraph& a, const Paragraph& b) {
        return a.span == b.span && a.inlines() == b.inlines();
    }

private:
    ObjectState& object_state(std::size_t node) const;
    ObjectState* find_state(std::size_t node) const;
    /// Its states, made if they were not yet.
    ParagraphStates& made_states() const;
    /// Gives it states of its own, with the last run's as they stand.
    void own_states();
    /// Its list of nodes, which no copy shares any longer.
    std::vector<Inlines::Shared>& own_nodes();

    /// The nodes, and what a frame reads of all of them, which holds while none is pushed.
    struct NodeList {
        std::vector<Inlines::Shared> nodes;
        /// The places of the objects among them, noted as they are pushed: the states of a paragraph of
        /// thousands of nodes, made again at each key, are made without a read of every node.
        std::vector<std::uint32_t> objects;
        /// Of `direction()`, once read: 0 before, 1 for none, else 2 more than the direction.
        mutable std::atomic<std::uint8_t> direction = 0;
    };
    /// Null while it has none.
    std::shared_ptr<NodeList> nodes_;
    /// Null until made; `state_` points into them.
    mutable Uncompared<std::shared_ptr<ParagraphStates>> states_;
    mutable Uncompared<SharedInlineState> state_;
    /// That of the last run's state, which it takes when made.
    std::optional<LeafKey> leaf_key_;
};

/// Appends `nodes` under `mark`. Neighbouring texts are joined into one node, except for those that
/// `stands_alone`; of all the formatting, only a link applies to an image.
void push_marked(Paragraph& paragraph, std::vector<InlineNode> nodes, const std::optional<TextMark>& mark,
                 bool (*stands_alone)(const InlineNode&) = nullptr);

}  // namespace quorbin::tamsi::base::text
