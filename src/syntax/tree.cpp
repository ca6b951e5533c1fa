#include "syntax/tree.h"

#include "syntax/raw.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace quorbin::syntax {

Tree::Tree(TSTree* raw, std::vector<Apart> apart, std::vector<Edit> read_again)
    : raw_(raw, ts_tree_delete), apart_(std::move(apart)), read_again_(std::move(read_again)) {}

Node Tree::root() const {
    return from_raw(ts_tree_root_node(raw_.get()));
}

Tree Tree::clone() const {
    return Tree(ts_tree_copy(raw_.get()), apart_, read_again_);
}

namespace {

void edit_raw(TSTree* tree, const Edit& edit) {
    const TSInputEdit raw{narrow(edit.start),       narrow(edit.old_end),       narrow(edit.new_end),
                          to_raw(edit.start_point), to_raw(edit.old_end_point), to_raw(edit.new_end_point)};
    ts_tree_edit(tree, &raw);
}

}  // namespace

void Tree::edit(const Edit& edit) {
    edit_raw(raw_.get(), edit);
    read_again_.clear();
    // Bytes written apart before the edit and after it may read as the text has them now, far from it.
    const auto reached = [&](const Apart& apart) {
        return apart.range.end >= edit.start && apart.range.start <= edit.old_end;
    };
    const auto first = std::ranges::find_if(apart_, reached);
    const auto last = std::find_if_not(first, apart_.end(), reached);
    if (first != last) {
        const size_t end = std::prev(last)->range.end;
        *first = {{std::min(first->range.start, edit.start),
                   end > edit.old_end ? end - edit.old_end + edit.new_end : edit.new_end},
                  std::nullopt};
        apart_.erase(std::next(first), last);
    }
    for (Apart& apart : apart_) {
        if (apart.range.start > edit.old_end) {
            apart.range.start = apart.range.start - edit.old_end + edit.new_end;
            apart.range.end = apart.range.end - edit.old_end + edit.new_end;
        }
    }
}

std::vector<Range> Tree::changed_ranges(const Tree& reparsed) const {
    // Nodes left unmarked where the parse read otherwise, and of the same extent after it, count as
    // unchanged, whatever they now hold: the runtime compares the new tree with the old one as it was given.
    std::unique_ptr<TSTree, void (*)(TSTree*)> as_read(nullptr, ts_tree_delete);
    if (!reparsed.read_again_.empty()) {
        as_read.reset(ts_tree_copy(raw_.get()));
        for (const Edit& touched : reparsed.read_again_)
            edit_raw(as_read.get(), touched);
    }
    std::uint32_t count = 0;
    const auto changed =
        adopt(ts_tree_get_changed_ranges(as_read ? as_read.get() : raw_.get(), reparsed.raw_.get(), &count));
    std::vector<Range> ranges;
    for (const TSRange& range : std::span(changed.get(), count))
        ranges.push_back({range.start_byte, range.end_byte});
    return ranges;
}

}  // namespace quorbin::syntax
