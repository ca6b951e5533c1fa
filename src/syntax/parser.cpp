#include "syntax/parser.h"

#include "support/verify.h"
#include "syntax/raw.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::syntax {
namespace {

const char* read_source(void* source, std::uint32_t offset, TSPoint, std::uint32_t* size) {
    const std::string_view bytes = static_cast<Source*>(source)->read(offset);
    *size = narrow(bytes.size());
    return bytes.data();
}

/// A text as its shorthand has it, read a piece at a time.
struct ShortenedSource {
    /// As much as one read gives: about a page of text, so that a lexer that jumps about copies little.
    static constexpr size_t piece = 4096;

    const char* read(size_t offset, std::uint32_t* size) {
        const std::string_view bytes = slice_to(text.read(offset), piece);
        *size = narrow(bytes.size());
        if (bytes.empty())
            return bytes.data();
        const size_t from = offset - std::min(offset, shorthand.reach);
        context.clear();
        context.append(text.read({from, offset}, scratch));
        const size_t end = offset + bytes.size();
        context.append(bytes);
        // The bytes after may lie in several chunks, and the text ends where a read gives none.
        while (context.size() < end - from + shorthand.reach) {
            const std::string_view after = text.read(from + context.size());
            if (after.empty())
                break;
            context.append(slice_to(after, end - from + shorthand.reach - context.size()));
        }
        shortened.resize(bytes.size());
        shorthand.write(context, Range{offset - from, end - from}, shortened.data());
        return shortened.data();
    }

    Source& text;
    const Shorthand& shorthand;
    std::string scratch;
    std::string context;
    std::string shortened;
};

const char* read_shortened(void* source, std::uint32_t offset, TSPoint, std::uint32_t* size) {
    return static_cast<ShortenedSource*>(source)->read(offset, size);
}

/// Whether `marker` lies in `text`, also across the pieces it is read in.
bool holds(Source& text, std::string_view marker) {
    std::string tail;
    for (size_t offset = 0; offset < text.size();) {
        const std::string_view bytes = text.read(offset);
        if (bytes.empty())
            break;
        if (bytes.find(marker) != std::string_view::npos)
            return true;
        if (!tail.empty()) {
            tail.append(slice_to(bytes, marker.size() - 1));
            if (tail.find(marker) != std::string::npos)
                return true;
        }
        tail.assign(bytes.substr(bytes.size() - std::min(bytes.size(), marker.size() - 1)));
        offset += bytes.size();
    }
    return false;
}

/// Where `apart`, a copy of `text` with some bytes written otherwise in place, differs from it.
std::vector<Tree::Apart> differences(Source& text, std::string_view apart) {
    std::vector<Tree::Apart> found;
    for (size_t offset = 0; offset < text.size();) {
        const std::string_view bytes = text.read(offset);
        if (bytes.empty())
            break;
        for (size_t at = 0; at < bytes.size();) {
            const auto [ours, theirs] =
                std::mismatch(bytes.begin() + at, bytes.end(), apart.begin() + offset + at);
            at = static_cast<size_t>(ours - bytes.begin());
            if (at == bytes.size())
                break;
            const size_t start = offset + at;
            while (at < bytes.size() && bytes[at] != apart[offset + at])
                ++at;
            if (!found.empty() && found.back().range.end == start) {
                found.back().range.end = offset + at;
                found.back().bytes->append(apart.substr(start, offset + at - start));
            } else {
                found.push_back(
                    {{start, offset + at}, std::string(apart.substr(start, offset + at - start))});
            }
        }
        offset += bytes.size();
    }
    return found;
}

/// Marks for reading again, in `tree`, what lies within `reach` of each stretch read otherwise now than when
/// it was parsed: written apart then or now, but not both alike. `apart` is the text as read now.
/// Gives the edits that mark them.
std::vector<Edit> touch_changed(Tree& tree, const std::vector<Tree::Apart>& before,
                                const std::vector<Tree::Apart>& now, std::string_view apart, size_t reach) {
    std::vector<Range> changed;
    auto one = before.begin();
    auto other = now.begin();
    while (one != before.end() || other != now.end()) {
        if (other == now.end() || (one != before.end() && one->range.start < other->range.start)) {
            changed.push_back((one++)->range);
        } else if (one == before.end() || other->range.start < one->range.start) {
            changed.push_back((other++)->range);
        } else {
            if (*one != *other)
                changed.push_back({one->range.start, std::max(one->range.end, other->range.end)});
            ++one;
            ++other;
        }
    }
    std::ranges::sort(changed, {}, &Range::start);
    TextPoint point;
    size_t counted = 0;
    const auto point_at = [&](size_t offset) {
        for (; counted < offset; ++counted) {
            if (apart[counted] == '\n') {
                ++point.row;
                point.column = 0;
            } else {
                ++point.column;
            }
        }
        return point;
    };
    std::vector<Edit> touches;
    size_t done = 0;
    for (const Range range : changed) {
        const size_t start = std::max(done, range.start - std::min(range.start, reach));
        const size_t end = std::min(apart.size(), range.end + reach);
        if (start >= end)
            continue;
        const TextPoint start_point = point_at(start);
        const TextPoint end_point = point_at(end);
        touches.push_back({.start = start,
                           .old_end = end,
                           .new_end = end,
                           .start_point = start_point,
                           .old_end_point = end_point,
                           .new_end_point = end_point});
        tree.edit(touches.back());
        done = end;
    }
    return touches;
}

/// The smallest span that holds both.
Span hull(const Span& one, const Span& other) {
    Span both = one;
    if (other.range.start < both.range.start) {
        both.range.start = other.range.start;
        both.start_point = other.start_point;
    }
    if (other.range.end > both.range.end) {
        both.range.end = other.range.end;
        both.end_point = other.end_point;
    }
    return both;
}

/// Where a tree holds errors and where it has changed since it was parsed, among the children of the
/// smallest node that holds them all, each as one stretch from the first such child to the last.
struct Stretches {
    std::optional<Span> errors;
    std::optional<Span> changed;
};

Stretches stretches(TSNode root) {
    if (!ts_node_has_error(root))
        return {};
    for (TSNode within = root;;) {
        const Span whole = from_raw(within).span();
        if (ts_node_is_error(within))
            return {whole, whole};
        Stretches found;
        std::optional<TSNode> only;
        size_t holding = 0;
        TSTreeCursor cursor = ts_tree_cursor_new(within);
        for (bool more = ts_tree_cursor_goto_first_child(&cursor); more;
             more = ts_tree_cursor_goto_next_sibling(&cursor)) {
            const TSNode child = ts_tree_cursor_current_node(&cursor);
            const bool has_error = ts_node_has_error(child);
            if (!has_error && !ts_node_has_changes(child))
                continue;
            const Span span = from_raw(child).span();
            std::optional<Span>& stretch = has_error ? found.errors : found.changed;
            stretch = stretch ? hull(*stretch, span) : span;
            only = child;
            ++holding;
        }
        ts_tree_cursor_delete(&cursor);
        // An error that is the node's own, as a missing token, lies in no child.
        if (!found.errors)
            return {whole, found.changed};
        if (holding > 1)
            return found;
        within = *only;
    }
}

/// Marks `span` of `tree` for reading again.
Edit touch(Tree& tree, const Span& span) {
    const Edit edit{.start = span.range.start,
                    .old_end = span.range.end,
                    .new_end = span.range.end,
                    .start_point = span.start_point,
                    .old_end_point = span.end_point,
                    .new_end_point = span.end_point};
    tree.edit(edit);
    return edit;
}

/// How far about its edits a parse reads again for an error: enough for the errors that a key leaves or
/// meets nearby to be recovered from as a fresh parse does, and no more, so that a key costs the same in
/// a long text whose error lies far from it.
constexpr size_t error_reach = 4 * 1024;

/// The child of `node` with changes since it was parsed: the first of them, or the last.
std::optional<TSNode> changed_child(TSNode node, bool last) {
    std::optional<TSNode> found;
    TSTreeCursor cursor = ts_tree_cursor_new(node);
    for (bool more = ts_tree_cursor_goto_first_child(&cursor); more;
         more = ts_tree_cursor_goto_next_sibling(&cursor)) {
        const TSNode child = ts_tree_cursor_current_node(&cursor);
        if (!ts_node_has_changes(child))
            continue;
        found = child;
        if (!last)
            break;
    }
    ts_tree_cursor_delete(&cursor);
    return found;
}

/// Where `root` has changed since it was parsed: from the first token with changes to the last.
std::optional<Span> changes(TSNode root) {
    if (!ts_node_has_changes(root))
        return std::nullopt;
    TSNode first = root;
    while (const auto child = changed_child(first, false))
        first = *child;
    TSNode last = root;
    while (const auto child = changed_child(last, true))
        last = *child;
    return Span{{ts_node_start_byte(first), ts_node_end_byte(last)},
                from_raw(ts_node_start_point(first)),
                from_raw(ts_node_end_point(last))};
}

/// The token of `root` at `offset`, or the first after it; the node that holds `offset` past its last child.
TSNode token_at(TSNode root, size_t offset) {
    for (TSNode node = root;;) {
        const TSNode child = ts_node_first_child_for_byte(node, narrow(offset));
        if (ts_node_is_null(child))
            return node;
        node = child;
    }
}

/// `span` cut to within `reach` of `around`, at tokens of `root`, a tree of the same text.
Span near(Span span, const Span& around, size_t reach, TSNode root) {
    if (around.range.start > span.range.start + reach) {
        const TSNode token = token_at(root, around.range.start - reach);
        if (const size_t start = ts_node_start_byte(token);
            start > span.range.start && start <= around.range.start) {
            span.range.start = start;
            span.start_point = from_raw(ts_node_start_point(token));
        }
    }
    if (span.range.end > around.range.end + reach) {
        const TSNode token = token_at(root, around.range.end + reach);
        if (const size_t end = ts_node_end_byte(token); end < span.range.end && end >= around.range.end) {
            span.range.end = end;
            span.end_point = from_raw(ts_node_end_point(token));
        }
    }
    return span;
}

bool should_stop(TSParseState* state) {
    return static_cast<const Budget*>(state->payload)->is_spent();
}

}  // namespace

Parser::Parser(Language language, std::optional<Shorthand> shorthand)
    : raw_((use_node_heap(), ts_parser_new()), ts_parser_delete), shorthand_(shorthand) {
    if (!ts_parser_set_language(raw_.get(), language.raw()))
        panic("a grammar was generated for another version of the parser runtime");
}

std::optional<Tree> Parser::parse(Source text, const Tree* old_tree, const Budget& budget) {
    std::optional<std::string> apart;
    if (shorthand_ && shorthand_->apart &&
        std::ranges::any_of(shorthand_->apart_markers, [&](std::string_view marker) {
            return !marker.empty() && holds(text, marker);
        })) {
        std::string scratch;
        apart = shorthand_->apart(text.read(Range{0, text.size()}, scratch));
    }
    std::vector<Tree::Apart> written = apart ? differences(text, *apart) : std::vector<Tree::Apart>();
    // How bytes read may have changed far from any edit: the old tree is read again about each that did.
    std::optional<Tree> touched;
    std::vector<Edit> read_again;
    if (shorthand_ && old_tree && (!old_tree->apart_.empty() || !written.empty())) {
        touched = old_tree->clone();
        std::string scratch;
        const std::string_view now =
            apart ? std::string_view(*apart) : text.read(Range{0, text.size()}, scratch);
        read_again = touch_changed(*touched, old_tree->apart_, written, now, shorthand_->reach);
        // Its own list of stretches no longer applies: those it had are compared with the new ones above.
        old_tree = &*touched;
    }
    // A parse that reuses nodes about an error may recover from it otherwise than a fresh parse, which
    // takes apart what the runtime would reuse, as an opening brace typed above a formula left open below
    // it shows. So what lies between the edits and the old tree's errors is read again; and if the new tree
    // has errors beyond that, what lies between the edits and those is read again once more, and that parse
    // stands. Only so far about the edits, though: in a long text, every key would otherwise cost all that
    // lies between it and an error far away.
    std::optional<Span> edited;
    std::optional<Span> changed;
    std::optional<Span> marked;
    const auto mark = [&](const std::optional<Span>& errors, TSNode root) {
        if (!errors || (marked && marked->range.contains(errors->range)))
            return false;
        // Before the first mark, the old tree's changes are the edits alone.
        if (!marked)
            edited = changes(ts_tree_root_node(old_tree->raw_.get()));
        if (!edited)
            return false;
        Span reach = near(hull(*errors, changed ? *changed : *edited), *edited, error_reach, root);
        if (marked)
            reach = hull(*marked, reach);
        if (reach == marked)
            return false;
        marked = reach;
        if (!touched)
            touched = old_tree->clone();
        read_again.push_back(touch(*touched, reach));
        old_tree = &*touched;
        return true;
    };
    if (old_tree) {
        const TSNode root = ts_tree_root_node(old_tree->raw_.get());
        const Stretches before = stretches(root);
        changed = before.changed;
        mark(before.errors, root);
    }
    if (apart)
        text = Source(*apart);
    std::optional<ShortenedSource> shortened;
    if (shorthand_)
        shortened.emplace(text, *shorthand_);
    const TSInput input{.payload = shortened ? static_cast<void*>(&*shortened) : &text,
                        .read = shortened ? read_shortened : read_source,
                        .encoding = TSInputEncodingUTF8};
    const TSParseOptions options{.payload = const_cast<Budget*>(&budget), .progress_callback = should_stop};
    for (bool again = old_tree != nullptr;; again = false) {
        TSTree* tree = ts_parser_parse_with_options(raw_.get(), old_tree ? old_tree->raw_.get() : nullptr,
                                                    input, options);
        if (!tree) {
            // Left alone, the runtime would resume this parse on whatever text comes next.
            ts_parser_reset(raw_.get());
            return std::nullopt;
        }
        const TSNode root = ts_tree_root_node(tree);
        if (!again || !mark(stretches(root).errors, root))
            return Tree(tree, std::move(written), std::move(read_again));
        ts_tree_delete(tree);
    }
}

bool Parser::restrict_to(std::span<const Span> spans) {
    std::vector<TSRange> ranges;
    for (const Span& span : spans)
        ranges.push_back({to_raw(span.start_point), to_raw(span.end_point), narrow(span.range.start),
                          narrow(span.range.end)});
    return ts_parser_set_included_ranges(raw_.get(), ranges.data(), narrow(ranges.size()));
}

}  // namespace quorbin::syntax
