#include "latex/syntax/parse.h"

#include "latex/scanner/lexical.h"
#include "support/strings.h"
#include "syntax/parser.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <string>

namespace quorbin::latex {
namespace {

/// The grammar cannot read a link with an empty address. Misspelling the command, at the same length, makes
/// it an ordinary one. Nothing if there is no such link.
std::optional<std::string> with_empty_links_disguised(std::string_view text) {
    std::optional<std::string> copy;
    for (const std::string_view link : {"\\href{}", "\\url{}"}) {
        const size_t last_letter = link.find('{') - 1;
        for (size_t at = text.find(link); at != std::string_view::npos; at = text.find(link, at + 1)) {
            if (is_escaped_at(text, at))
                continue;
            if (!copy)
                copy.emplace(text);
            (*copy)[at + last_letter] = 'X';
        }
    }
    return copy;
}

constexpr auto skipped_kinds =
    std::to_array<std::string_view>({"acronym_definition",     "asy_environment",
                                     "asydef_environment",     "biblatex_include",
                                     "bibstyle_include",       "bibtex_include",
                                     "block_comment",          "citation",
                                     "class_include",          "color_definition",
                                     "color_set_definition",   "comment",
                                     "comment_environment",    "counter_definition",
                                     "environment_definition", "glossary_entry_definition",
                                     "graphics_include",       "import_include",
                                     "inkscape_include",       "label_definition",
                                     "label_number",           "label_reference",
                                     "label_reference_range",  "let_command_definition",
                                     "line_comment",           "listing_environment",
                                     "luacode_environment",    "minted_environment",
                                     "new_command_definition", "old_command_definition",
                                     "package_include",        "paired_delimiter_definition",
                                     "pycode_environment",     "sageblock_environment",
                                     "sagesilent_environment", "svg_include",
                                     "theorem_definition",     "verbatim_environment",
                                     "verbatim_include"});
static_assert(std::ranges::is_sorted(skipped_kinds));

syntax::Parser& parser() {
    thread_local syntax::Parser parser(syntax::Language::latex());
    return parser;
}

/// Where a place in `text` lies as a line and a column.
TextPoint point_at(std::string_view text, size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const size_t feed = before.rfind('\n');
    return {static_cast<size_t>(std::ranges::count(before, '\n')),
            feed == std::string_view::npos ? offset : offset - feed - 1};
}

/// The one replacement that turns `before` into `after`: the bytes between what they share at their ends.
syntax::Edit edit_between(std::string_view before, std::string_view after) {
    const size_t front = common_prefix_size(before, after);
    const size_t back = common_suffix_size(before.substr(front), after.substr(front));
    return {.start = front,
            .old_end = before.size() - back,
            .new_end = after.size() - back,
            .start_point = point_at(before, front),
            .old_end_point = point_at(before, before.size() - back),
            .new_end_point = point_at(after, after.size() - back)};
}

/// Whether a long text's tree is being held, and the readers waiting for their turn.
struct LongTrees {
    std::mutex mutex;
    /// Told when a tree is let go of, or when one that readings may share is made.
    std::condition_variable_any freed;
    bool held = false;
    /// The tree being held, once it is made, while a reading still uses it.
    std::weak_ptr<const WholeTree::Shared> shared;
};

LongTrees& long_trees() {
    static LongTrees trees;
    return trees;
}

}  // namespace

std::optional<LongTreeTurn> LongTreeTurn::take(std::size_t size, const std::stop_token& stop) {
    if (size < long_text)
        return LongTreeTurn(false);
    LongTrees& trees = long_trees();
    std::unique_lock lock(trees.mutex);
    if (!trees.freed.wait(lock, stop, [&] { return !trees.held; }))
        return std::nullopt;
    trees.held = true;
    return LongTreeTurn(true);
}

LongTreeTurn::~LongTreeTurn() {
    if (!held_)
        return;
    LongTrees& trees = long_trees();
    {
        const std::scoped_lock lock(trees.mutex);
        trees.held = false;
    }
    trees.freed.notify_all();
}

struct WholeTree::Shared {
    /// Given back once the tree is gone, so that the next long tree is made only then.
    LongTreeTurn turn;
    std::weak_ptr<const std::string> text;
    syntax::Tree tree;
};

std::optional<WholeTree> WholeTree::of(const std::shared_ptr<const std::string>& text,
                                       const std::stop_token& stop) {
    if (text->size() < LongTreeTurn::long_text) {
        auto tree = parse(*text, {.stop = stop});
        if (!tree)
            return std::nullopt;
        return WholeTree(nullptr, std::move(*tree));
    }
    LongTrees& trees = long_trees();
    std::unique_lock lock(trees.mutex);
    std::shared_ptr<const Shared> shared;
    const auto free_or_shared = [&] {
        shared = trees.shared.lock();
        if (shared && shared->text.lock() != text)
            shared.reset();
        return shared || !trees.held;
    };
    if (!trees.freed.wait(lock, stop, free_or_shared))
        return std::nullopt;
    if (shared) {
        // The clone shares the nodes; the tree goes when its last reading lets go of it.
        auto tree = shared->tree.clone();
        return WholeTree(std::move(shared), std::move(tree));
    }
    trees.held = true;
    lock.unlock();
    LongTreeTurn turn(true);
    auto tree = parse(*text, {.stop = stop});
    if (!tree)
        return std::nullopt;
    auto own = tree->clone();
    shared = std::make_shared<const Shared>(std::move(turn), text, std::move(*tree));
    lock.lock();
    trees.shared = shared;
    lock.unlock();
    trees.freed.notify_all();
    return WholeTree(std::move(shared), std::move(own));
}

std::optional<syntax::Tree> parse(std::string_view text, const syntax::Budget& budget) {
    const auto disguised = with_empty_links_disguised(text);
    return parser().parse(disguised ? *disguised : text, nullptr, budget);
}

std::optional<syntax::Tree> parse(std::string_view text, std::optional<Parsed>& last,
                                  const syntax::Budget& budget) {
    const auto disguised = with_empty_links_disguised(text);
    const std::string_view bytes = disguised ? *disguised : text;
    if (last && last->bytes == bytes)
        return last->tree.clone();
    std::optional<syntax::Tree> old;
    if (last) {
        old = last->tree.clone();
        old->edit(edit_between(last->bytes, bytes));
    }
    auto tree = parser().parse(bytes, old ? &*old : nullptr, budget);
    if (tree)
        last = Parsed{std::string(bytes), tree->clone()};
    else
        last.reset();
    return tree;
}

std::string_view braced(std::string_view text) {
    text = trim(text);
    return text.starts_with('{') && text.ends_with('}') ? trim(text.substr(1, text.size() - 2)) : text;
}

std::vector<std::string_view> listed(syntax::Node group, std::string_view text) {
    // Read from the text: the grammar takes a comment inside a list of paths for part of a path.
    const std::string_view list = without_suffix(without_prefix(trim(group.text(text)), "{"), "}");
    std::vector<std::string_view> items;
    for (const std::string_view line : split(list, '\n'))
        std::ranges::copy(split_trimmed(line.substr(0, line.find('%')), ','), std::back_inserter(items));
    return items;
}

bool is_skipped(std::string_view kind) {
    return std::ranges::binary_search(skipped_kinds, kind);
}

}  // namespace quorbin::latex
