/*
 * Keeps a paragraph as a list of immutable nodes, which copies share until one of them pushes,
 * beside a block of mutable states made on first use. Pushes go through own_nodes, which splits
 * off a shared list, then note the places of objects and drop the render cache. The state
 * functions rely on those places to find a state by its node's index. At the end, push_marked
 * joins neighbouring texts and puts a mark over them before it pushes.
 */
#include "tamsi/base/text/model/paragraph.h"

#include "support/strings.h"

#include <algorithm>
#include <stdexcept>

namespace quorbin::tamsi::base::text {

InlineNode::InlineNode(SharedString content, TextMark mark) : text(std::move(content)) {
    marks.push_back({{0, text.size()}, std::move(mark)});
}

InlineNode::InlineNode(ImageNode picture) : image(std::move(picture)) {}

// The text is copied before the node is moved from, because `text` is declared ahead of `custom`.
InlineNode::InlineNode(MarkdownNode node) : text(node.text), custom(std::move(node)) {}

TextMark InlineNode::merged_mark() const {
    TextMark merged;
    // Ranges are ignored but order counts: of two links the later stays, of two scripts the
    // earlier.
    for (const auto& marked : marks)
        merged.merge(marked.mark);
    return merged;
}

const InlineNode& Inlines::at(std::size_t index) const {
    if (index >= count_)
        throw std::out_of_range("inline node past the paragraph's end");
    return *first_[index];
}

bool operator==(const Inlines& a, const Inlines& b) {
    const auto same = [](const Inlines::Shared& ours, const Inlines::Shared& theirs) {
        return ours == theirs || *ours == *theirs;
    };
    return std::ranges::equal(a.first_, a.first_ + a.count_, b.first_, b.first_ + b.count_, same);
}

std::string Paragraph::text() const {
    return join(inlines(), "", [](const InlineNode& node) { return node.text.view(); });
}

Paragraph::Paragraph(const Paragraph& other)
    : span(other.span), render_cache(other.render_cache), nodes_(other.nodes_), leaf_key_(other.leaf_key_) {
    // Made before they are taken, so that both hold one block; copied while null, each would later
    // make its own.
    other.made_states();
    states_ = other.states_;
    state_ = other.state_;
}

Paragraph& Paragraph::operator=(const Paragraph& other) {
    if (this != &other)
        *this = Paragraph(other);
    return *this;
}

ParagraphStates& Paragraph::made_states() const {
    if (!states_) {
        auto states = std::make_shared<ParagraphStates>();
        states->last.leaf_key = leaf_key_;
        // This handle points at `last` but holds the whole block, so the state can outlive the
        // paragraph. It must be made before `states` is moved from.
        state_ = SharedInlineState(states, &states->last);
        states_ = std::move(states);
    }
    return *states_;
}

const SharedInlineState& Paragraph::state() const {
    made_states();
    return state_;
}

// The leaf key is not carried over, and unlike a copy this makes no states in `other`.
Paragraph Paragraph::sharing_nodes(const Paragraph& other) {
    Paragraph paragraph;
    paragraph.span = other.span;
    paragraph.render_cache = other.render_cache;
    paragraph.nodes_ = other.nodes_;
    return paragraph;
}

bool Paragraph::has_objects() const {
    return nodes_ && !nodes_->objects.empty();
}

std::optional<bidi::Direction> Paragraph::direction() const {
    if (!nodes_)
        return std::nullopt;
    // Each node of a long list's items is read at every frame that lays the list out, and most of them are
    // far apart in memory: the answer is kept with the list.
    if (const std::uint8_t known = nodes_->direction.load(std::memory_order_relaxed); known != 0)
        return known == 1 ? std::nullopt : std::optional(static_cast<bidi::Direction>(known - 2));
    std::optional<bidi::Direction> found;
    for (const InlineNode& node : inlines()) {
        if (node.is_object() || node.is_markup)
            continue;
        if ((found = bidi::first_strong_direction(node.text.view())))
            break;
    }
    // A direction of value 1 is stored as 3 and read back as 3 - 2. Relaxed order is enough: the
    // number stands alone, and threads that meet here work it out from the same nodes.
    nodes_->direction.store(found ? static_cast<std::uint8_t>(static_cast<std::uint8_t>(*found) + 2) : 1,
                            std::memory_order_relaxed);
    return found;
}

bool Paragraph::has_content() const {
    return std::ranges::any_of(inlines(),
                               [](const auto& node) { return node.is_object() || !node.text.empty(); });
}

ObjectState& Paragraph::object_state(std::size_t node) const {
    ParagraphStates& states = made_states();
    using Entry = std::pair<std::size_t, ObjectState>;
    // Filled once, with a state for each object known by now. The vector does not grow after that,
    // so pointers into it hold, and its ascending order is what find_state's search needs.
    if (!states.made) {
        states.made = true;
        if (nodes_) {
            states.objects.reserve(nodes_->objects.size());
            for (const std::uint32_t at : nodes_->objects)
                states.objects.emplace_back(at, ObjectState());
        }
    }
    if (ObjectState* found = find_state(node))
        return *found;
    // Each entry is allocated singly, so handles to it survive the vector's growth.
    return states.later.emplace_back(std::make_unique<Entry>(node, ObjectState()))->second;
}

ObjectState* Paragraph::find_state(std::size_t node) const {
    if (!states_)
        return nullptr;
    ParagraphStates& states = *states_;
    using Entry = std::pair<std::size_t, ObjectState>;
    auto& objects = states.objects;
    // A paragraph of thousands of formulas is asked for its objects' states one after the other at each
    // frame: the one asked for last, or the next, is found without a search.
    for (const std::size_t at : {states.asked, states.asked + 1}) {
        // With objects at nodes 2, 5 and 9 and `asked` at 0, a call for 5 matches at 0 + 1 and
        // moves `asked` to 1, from where 9 is the next.
        if (at < objects.size() && objects[at].first == node) {
            states.asked = at;
            return &objects[at].second;
        }
    }
    if (const auto found = std::ranges::lower_bound(objects, node, {}, &Entry::first);
        found != objects.end() && found->first == node) {
        states.asked = static_cast<std::size_t>(found - objects.begin());
        return &found->second;
    }
    for (const auto& entry : states.later) {
        if (entry->first == node)
            return &entry->second;
    }
    return nullptr;
}

const ObjectState* Paragraph::made_state(std::size_t node) const {
    return find_state(node);
}

SharedInlineState Paragraph::run_state(std::size_t node) const {
    // This comes first, since it makes `states_` if need be; the returned handle then keeps the
    // whole block alive.
    InlineState& run = object_state(node).run;
    return {states_, &run};
}

std::shared_ptr<bool> Paragraph::selected(std::size_t node) const {
    bool& selected = object_state(node).selected;
    return {states_, &selected};
}

void Paragraph::for_each_object_state(FunctionRef<void(ObjectState&)> visit) const {
    if (!states_)
        return;
    for (auto& [node, state] : states_->objects)
        visit(state);
    for (const auto& entry : states_->later)
        visit(entry->second);
}

void Paragraph::own_states() {
    if (!states_)
        return;
    // Copies and handles given out keep the old block. The objects' states are left behind, to be
    // made again from the nodes held when one is next asked for.
    auto states = std::make_shared<ParagraphStates>();
    states->last = states_->last;
    state_ = SharedInlineState(states, &states->last);
    states_ = std::move(states);
}

std::vector<Inlines::Shared>& Paragraph::own_nodes() {
    // A list that another paragraph holds too is copied before it changes.
    if (!nodes_) {
        nodes_ = std::make_shared<NodeList>();
    } else if (nodes_.use_count() > 1) {
        auto own = std::make_shared<NodeList>();
        own->nodes = nodes_->nodes;
        own->objects = nodes_->objects;
        nodes_ = std::move(own);
    } else {
        // The list is about to change in place, so a direction read earlier may no longer hold: a
        // first letter may be yet to come.
        nodes_->direction.store(0, std::memory_order_relaxed);
    }
    return nodes_->nodes;
}

void Paragraph::push(InlineNode node) {
    push_shared(std::make_shared<const InlineNode>(std::move(node)));
}

void Paragraph::push_shared(Inlines::Shared node) {
    auto& nodes = own_nodes();
    // Noted before the push, while the size is still the new node's index.
    if (node->is_object())
        nodes_->objects.push_back(static_cast<std::uint32_t>(nodes.size()));
    nodes.push_back(std::move(node));
    render_cache.reset();
}

// `end` must not pass the end of `other`'s nodes; it is not checked.
void Paragraph::push_shared(const Paragraph& other, std::size_t first, std::size_t end) {
    if (first >= end || !other.nodes_)
        return;
    // Held here, their list outlives this one's growing, should `other` be this very paragraph.
    const std::shared_ptr<const NodeList> theirs = other.nodes_;
    auto& nodes = own_nodes();
    const auto base = static_cast<std::uint32_t>(nodes.size());
    nodes.reserve(nodes.size() + (end - first));
    nodes.insert(nodes.end(), theirs->nodes.begin() + static_cast<std::ptrdiff_t>(first),
                 theirs->nodes.begin() + static_cast<std::ptrdiff_t>(end));
    const auto objects = std::ranges::lower_bound(theirs->objects, first);
    // Places are shifted to the new list: with 10 nodes here and those from 4 up to 8 taken, an
    // object at 6 lands at 10 + 6 - 4 = 12.
    for (auto object = objects; object != theirs->objects.end() && *object < end; ++object)
        nodes_->objects.push_back(base + *object - static_cast<std::uint32_t>(first));
    render_cache.reset();
}

void Paragraph::merge(Paragraph other) {
    // A view into the list that `other` holds. If that list is ours too, the second hold makes
    // own_nodes copy it before anything is added.
    const Inlines added = other.inlines();
    auto& nodes = own_nodes();
    const auto base = static_cast<std::uint32_t>(nodes.size());
    nodes.reserve(nodes.size() + added.size());
    for (auto at = added.begin(); at != added.end(); ++at)
        nodes.push_back(at.shared());
    if (other.nodes_) {
        for (const std::uint32_t object : other.nodes_->objects)
            nodes_->objects.push_back(base + object);
    }
    render_cache.reset();
}

std::vector<InlineNode> Paragraph::take_inlines() {
    render_cache.reset();
    // The nodes pushed next may stand where these did.
    if (states_ && states_->made)
        own_states();
    std::vector<InlineNode> taken;
    const auto nodes = std::exchange(nodes_, nullptr);
    if (!nodes)
        return taken;
    taken.reserve(nodes->nodes.size());
    // Copied, not moved: the nodes are const, and other paragraphs may hold them.
    for (const auto& node : nodes->nodes)
        taken.push_back(*node);
    return taken;
}

Paragraph Paragraph::with_leaf_key(LeafKey key) && {
    // Held here alone, by its own two handles, they are no copy's; others are made anew when asked for.
    leaf_key_ = key;
    // A third holder is a copy or a state handed out, which a new key written here would reach.
    // Both handles are dropped together, and made_states later starts from the `leaf_key_` set
    // above.
    if (states_ && (states_.use_count() > 2 || states_->made)) {
        states_.reset();
        state_.reset();
    }
    if (states_)
        state_->leaf_key = key;
    return std::move(*this);
}

namespace {

/// Text nodes on their way to becoming one.
class JoinedText {
public:
    void append(InlineNode node) {
        // Where this node's text begins in the joined one: after "ab", a mark over 0 to 3 moves to
        // 2 to 5. Source spans stay as they are, since they count from the document's start.
        const size_t base = text_.size();
        text_ += node.text;
        for (auto& [range, mark] : node.marks)
            node_.marks.push_back({range + base, std::move(mark)});
        for (const auto& [rendered, source, exact] : node.segments)
            node_.segments.push_back({rendered + base, source, exact});
        for (const Range soft_break : node.soft_breaks)
            node_.soft_breaks.push_back(soft_break + base);
    }

    void flush(Paragraph& paragraph, const std::optional<TextMark>& mark) {
        // Leaves an empty node for the next run. A run without text pushes nothing, so objects in
        // a row get no empty nodes between them.
        InlineNode node = std::exchange(node_, SharedString());
        node.text = std::exchange(text_, {});
        if (node.text.empty())
            return;
        const Range whole{0, node.text.size()};
        // A last mark that covers the whole text takes the new one in. If "ab" is bold and "cd"
        // italic, the last range is only 2 to 4, so a third over 0 to 4 is added.
        if (mark && !node.marks.empty() && node.marks.back().range == whole)
            node.marks.back().mark.merge(*mark);
        else if (mark)
            node.marks.push_back({whole, *mark});
        paragraph.push(std::move(node));
    }

private:
    std::string text_;
    InlineNode node_ = SharedString();
};

// The given link replaces one that the image had. A custom node that has marks takes the new one
// into its first, whatever that one's range.
void mark_object(InlineNode& node, const TextMark& mark) {
    if (node.image && mark.link)
        node.image->link = mark.link;
    if (node.custom && node.marks.empty())
        node.marks.push_back({{0, node.text.size()}, mark});
    else if (node.custom)
        node.marks.front().mark.merge(mark);
}

}  // namespace

void push_marked(Paragraph& paragraph, std::vector<InlineNode> nodes, const std::optional<TextMark>& mark,
                 bool (*stands_alone)(const InlineNode&)) {
    JoinedText run;
    for (auto& node : nodes) {
        if (!node.is_object() && !(stands_alone && stands_alone(node))) {
            run.append(std::move(node));
            continue;
        }
        // The texts gathered so far must go in ahead of this node to keep the order; the flush
        // after the loop serves those at the end.
        run.flush(paragraph, mark);
        if (mark)
            mark_object(node, *mark);
        paragraph.push(std::move(node));
    }
    run.flush(paragraph, mark);
}

}  // namespace quorbin::tamsi::base::text
