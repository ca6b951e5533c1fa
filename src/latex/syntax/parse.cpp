#include "latex/syntax/parse.h"

#include "latex/syntax/disguise.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "support/verify.h"
#include "syntax/cursor.h"
#include "syntax/parser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace quorbin::latex {
namespace {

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

/// Whether `c` may stand in a word of prose or of a formula as the grammar reads one: anything but an ASCII
/// space, a line's end and the characters that begin or end another token. Other control characters are
/// taken for ends too, and bytes that are not UTF-8.
bool is_word_character(char32_t c) {
    if (c >= 0x80)
        return c != utf8::replacement_character;
    return c > ' ' && c != 0x7F && !std::string_view("#$%&()*+,-/=[\\]^_{}").contains(static_cast<char>(c));
}

/// Whether a token that starts at `start` lies past every error of the tree `root` and past the token read
/// just after the last one. Up to an error the parser reads a text alike whatever the length of a word or of
/// the blanks between two tokens. At an error its recovery weighs the bytes that it passes over, going back
/// over what it read or on past the error, so the length of a word before an error, between two or within
/// one can change which recovery wins, as a short chunk that reads as one error from its start once a word
/// in it grows. Past them, and past the token that the last recovery went on with, the parser reads on from
/// where that recovery left it.
bool lies_past_every_error(syntax::Node root, size_t start) {
    size_t errors_end = 0;
    syntax::walk(root, [&](syntax::Node node) {
        if (!node.has_error())
            return syntax::Visit::Skip;
        if (node.is_error() || node.is_missing()) {
            errors_end = std::max(errors_end, node.end());
            return syntax::Visit::Skip;
        }
        return syntax::Visit::Descend;
    });
    // The token that the last recovery read on with, whose length its choice may weigh, comes first after it.
    syntax::Cursor cursor(root);
    while (cursor.to_first_child_ending_after(errors_end)) {
    }
    return cursor.node().end() <= start;
}

bool reads_alone_within(syntax::Node node, std::string_view text, int depth);

/// Whether `edit` of a text `before` whose tree is `root` into `after` only lengthens or shortens one word
/// of prose or of a formula, keeping its first character: typing a letter inside a word or at its end, or
/// deleting one that leaves the word's start. The word then reads as one word still, in the same state of the
/// parser, so that the edited tree is the new text's: the same nodes, only the word and what holds it longer
/// or shorter. Not where the word lies before an error of the text or among its errors, unless each of them
/// is the lone `[` of an item's label that the grammar cannot read, as one in parentheses, which the parser
/// passes over at once whatever follows; nor in the name of an environment, some of which the grammar reads
/// as keywords.
bool only_resizes_a_word(syntax::Node root, std::string_view before, std::string_view after,
                         const syntax::Edit& edit) {
    if (edit.start == 0)
        return false;
    const syntax::Node word = root.descendant_for({edit.start - 1, edit.start});
    if (word.kind() != "word" || word.child_count() != 0 || edit.old_end > word.end())
        return false;
    const auto text = word.parent();
    if (!text || text->kind() != "text")
        return false;
    const auto holder = text->parent();
    if (!holder || holder->kind() == "curly_group_text" || holder->kind() == "curly_group_text_list" ||
        holder->kind() == "key_value_pair")
        return false;
    const size_t end = word.end() - edit.old_end + edit.new_end;
    const std::string_view resized = after.substr(word.start(), end - word.start());
    // One of these alone is an operator.
    if (resized.size() == 1 && std::string_view("!':<>|").contains(resized[0]))
        return false;
    return std::ranges::all_of(utf8::chars(resized),
                               [](const utf8::Char& c) { return is_word_character(c.value); }) &&
           (!root.has_error() || reads_alone_within(root, before, 0) ||
            lies_past_every_error(root, word.start()));
}

/// Whether `edit` of a text `before` whose tree is `root` into `after` only lengthens or shortens a run of
/// blanks between two tokens, as a space typed beside another or one of two deleted: it adds and removes
/// spaces and tabs only, after a blank that it keeps. The parser passes over blanks between tokens whatever
/// their length, so the edited tree is the new text's, the run longer or shorter. Not in a token that holds
/// blanks, as a comment, a control space or code read as it stands, and not where the run lies before an
/// error of the text or among its errors, as for a word.
bool only_resizes_blanks(syntax::Node root, std::string_view before, std::string_view after,
                         const syntax::Edit& edit) {
    const auto spaces = [](std::string_view bytes) {
        return std::ranges::all_of(bytes, [](char c) { return c == ' ' || c == '\t'; });
    };
    if (edit.start == 0 || !ascii::is_whitespace(before[edit.start - 1]) ||
        !spaces(before.substr(edit.start, edit.old_end - edit.start)) ||
        !spaces(after.substr(edit.start, edit.new_end - edit.start)))
        return false;
    // The blank kept before the edit and the last one removed lie outside every token: the smallest node
    // that holds each holds other nodes.
    for (const size_t at : {edit.start - 1, edit.old_end - 1})
        if (root.descendant_for({at, at + 1}).child_count() == 0)
            return false;
    return !root.has_error() || reads_alone_within(root, before, 0) ||
           lies_past_every_error(root, edit.start);
}

/// The syntax tree of `bytes`, already written as the grammar reads them, read again from `last` where it
/// is the tree of an earlier text, as `parse` of a text and the last reading gives it.
std::optional<syntax::Tree> parse_written(std::string_view bytes, std::optional<Parsed>& last,
                                          const syntax::Budget& budget, bool find_kept,
                                          std::optional<syntax::Tree>* edited = nullptr);

/// A rest read again from the one before it: how many bytes at the start and at the end of what each was read
/// from read alike in both.
struct ReadAgain {
    /// The reading that it was read again from.
    std::uint64_t from = 0;
    std::size_t front = 0;
    std::size_t back = 0;
};

/// As many of the steps that led to a rest as a reader that read one of them a few pauses ago may ask about.
constexpr std::size_t steps_kept = 32;

/// Tells the readings of rests apart.
std::atomic<std::uint64_t> rest_readings = 0;

/// Whether a long text's tree is being held, and the readers waiting for their turn.
struct LongTrees {
    std::mutex mutex;
    /// Told when a tree is let go of, or when one that readings may share is made.
    std::condition_variable_any freed;
    bool held = false;
    /// The tree being held, once it is made, while a reading still uses it.
    std::weak_ptr<const WholeTree::Shared> shared;
    /// The text that it was read from, where its reading began and how its bytes were written apart.
    std::weak_ptr<const std::string> shared_text;
    std::size_t shared_from = 0;
    std::string shared_before;
    /// The key of the way its bytes were written apart; none where they were read as they stand.
    std::optional<std::string> shared_apart;
    /// The last rest read for the readers that keep it, while one does, and the key of the way its bytes
    /// were written apart. A long one holds its turn, and goes when another long tree waits for it.
    std::shared_ptr<const WholeTree::Shared> rest;
    std::optional<std::string> rest_apart;
    /// The claim of those readers, and the one that lets go of the rest at its end.
    std::weak_ptr<const void> claim;
    const void* claim_owner = nullptr;
};

LongTrees& long_trees() {
    // Never destroyed: the exit waits for no worker, and a reading that ends meanwhile gives its turn back.
    static auto* const trees = new LongTrees;
    return *trees;
}

/// Held by each reader that keeps the last rest: the last to let go of it lets go of the rest.
struct RestClaim {
    RestClaim() = default;
    RestClaim(const RestClaim&) = delete;
    RestClaim& operator=(const RestClaim&) = delete;
    ~RestClaim();
};

/// Waits until no long tree is held, and then holds one; false if `stop` ends the wait. A rest kept for its
/// readers goes meanwhile, and is let go of outside the lock: were it the last hold of its tree, its turn
/// would be given back under it.
bool hold_turn(std::unique_lock<std::mutex>& lock, const std::stop_token& stop) {
    LongTrees& trees = long_trees();
    while (trees.held) {
        if (trees.rest) {
            std::shared_ptr<const WholeTree::Shared> kept = std::move(trees.rest);
            lock.unlock();
            kept.reset();
            lock.lock();
            continue;
        }
        if (!trees.freed.wait(lock, stop, [&] { return !trees.held || trees.rest; }))
            return false;
    }
    trees.held = true;
    return true;
}

}  // namespace

std::optional<LongTreeTurn> LongTreeTurn::take(std::size_t size, const std::stop_token& stop) {
    if (size < long_text)
        return LongTreeTurn(false);
    std::unique_lock lock(long_trees().mutex);
    if (!hold_turn(lock, stop))
        return std::nullopt;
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
    /// Given back once the tree is gone, so that the next long tree is made only then; the trees read again
    /// one from another, which share most of their nodes, hold one turn.
    std::shared_ptr<const LongTreeTurn> turn;
    std::weak_ptr<const std::string> text;
    syntax::Tree tree;
    bool read_apart = false;
    /// Of a rest kept for its readers, the bytes that the tree was read from, as the grammar reads them.
    std::string bytes;
    /// Of such a rest, which reading it is, and the readings again that led to it from those before, last
    /// the one that made it.
    std::uint64_t reading = 0;
    std::vector<ReadAgain> steps;
};

namespace {

RestClaim::~RestClaim() {
    LongTrees& trees = long_trees();
    std::shared_ptr<const WholeTree::Shared> kept;
    const std::scoped_lock lock(trees.mutex);
    // A claim made since, as when a reader keeps a rest again while this one ends, holds the rest now.
    if (trees.claim_owner == this) {
        kept = std::move(trees.rest);
        trees.claim_owner = nullptr;
    }
    // The lock is given back before `kept` is let go of.
}

/// The bytes that the grammar reads for the rest of `text` from `from` behind `before`, and whether `apart`
/// wrote them otherwise.
std::pair<std::string, bool> rest_bytes(std::string_view text, std::size_t from, std::string_view before,
                                        const WholeTree::Apart& apart) {
    std::string bytes = std::string(before).append(text.substr(std::min(from, text.size())));
    std::optional<std::string> written = apart.write ? apart.write(bytes) : std::nullopt;
    const bool read_apart = written.has_value();
    if (written)
        bytes = std::move(*written);
    if (std::optional<std::string> copy = disguised(bytes))
        bytes = std::move(*copy);
    return {std::move(bytes), read_apart};
}

/// Whether a text's tree read again from the tree of `before` shares enough of its nodes with it not to count
/// as another long tree: the bytes that differ are no more than half of the text.
bool mostly_alike(std::string_view before, std::string_view after) {
    const std::size_t front = common_prefix_size(before, after);
    const std::size_t back = common_suffix_size(before.substr(front), after.substr(front));
    return 2 * (after.size() - front - back) <= after.size();
}

/// The step from the rest read from `before`, whose tree edited to the text read from `after` is `edited`,
/// to the one read again from it as `reread`.
ReadAgain read_again(const syntax::Tree& edited, const syntax::Tree& reread, std::string_view before,
                     std::string_view after, std::uint64_t from) {
    std::size_t front = common_prefix_size(before, after);
    const std::size_t same_back = common_suffix_size(before.substr(front), after.substr(front));
    std::size_t end = after.size() - same_back;
    for (const Range changed : edited.changed_ranges(reread)) {
        front = std::min(front, changed.start);
        end = std::max(end, changed.end);
    }
    return {.from = from, .front = front, .back = after.size() - std::max(end, front)};
}

}  // namespace

std::optional<std::uint64_t> WholeTree::reading() const {
    if (!shared_ || shared_->reading == 0)
        return std::nullopt;
    return shared_->reading;
}

std::optional<std::pair<std::size_t, std::size_t>> WholeTree::alike_since(std::uint64_t earlier) const {
    if (!shared_ || shared_->reading == 0)
        return std::nullopt;
    if (earlier == shared_->reading)
        return std::pair(shared_->bytes.size(), std::size_t{0});
    std::pair<std::size_t, std::size_t> alike{shared_->bytes.size(), shared_->bytes.size()};
    for (auto step = shared_->steps.rbegin(); step != shared_->steps.rend(); ++step) {
        alike = {std::min(alike.first, step->front), std::min(alike.second, step->back)};
        if (step->from == earlier)
            return alike;
    }
    return std::nullopt;
}

std::optional<WholeTree> WholeTree::of(const std::shared_ptr<const std::string>& text,
                                       const std::stop_token& stop, const Apart& apart) {
    return of_rest(text, 0, {}, stop, apart);
}

std::optional<WholeTree> WholeTree::of_rest(const std::shared_ptr<const std::string>& text, std::size_t from,
                                            std::string_view before, const std::stop_token& stop,
                                            const Apart& apart, KeptRest* kept) {
    const std::string_view rest = std::string_view(*text).substr(std::min(from, text->size()));
    bool read_apart = false;
    // Only a rest read behind its frame, or written apart, is copied.
    const auto read = [&] {
        std::string framed;
        std::string_view bytes = rest;
        if (!before.empty()) {
            framed = std::string(before).append(rest);
            bytes = framed;
        }
        const std::optional<std::string> written = apart.write ? apart.write(bytes) : std::nullopt;
        read_apart = written.has_value();
        return parse(written ? std::string_view(*written) : bytes, {.stop = stop});
    };
    const bool long_rest = before.size() + rest.size() >= LongTreeTurn::long_text;
    // A long rest is not kept: its tree would stay beside the editor's own for as long as the environment is
    // left open, some seventy megabytes for a book.
    if (long_rest)
        kept = nullptr;
    if (!long_rest && !kept) {
        auto tree = read();
        if (!tree)
            return std::nullopt;
        return WholeTree(nullptr, std::move(*tree), read_apart);
    }
    const auto apart_key = apart.write ? std::optional(apart.key) : std::nullopt;
    LongTrees& trees = long_trees();
    // Declared before the lock, so that each is let go of only once it is given back: were one the last hold
    // of a long tree, its turn would be given back under it.
    std::shared_ptr<const Shared> shared;
    std::shared_ptr<const Shared> base;
    std::shared_ptr<const LongTreeTurn> turn;
    std::shared_ptr<const void> claim;
    std::shared_ptr<const Shared> replaced;
    // What the grammar reads, for a reading that keeps its rest; and whether the kept one is too far from it.
    std::optional<std::pair<std::string, bool>> bytes;
    bool unlike_kept = false;
    std::vector<ReadAgain> steps;
    std::unique_lock lock(trees.mutex);
    const auto same_text = [&] {
        if (!trees.shared_text.owner_before(text) && !text.owner_before(trees.shared_text) &&
            trees.shared_from == from && trees.shared_before == before && trees.shared_apart == apart_key)
            shared = trees.shared.lock();
        return shared != nullptr;
    };
    // Claims the kept rest for `kept`, which takes the claim once the lock is given back.
    const auto claim_rest = [&] {
        claim = trees.claim.lock();
        if (!claim) {
            auto made = std::make_shared<const RestClaim>();
            trees.claim = made;
            trees.claim_owner = made.get();
            claim = std::move(made);
        }
    };
    // A tree of another text is not even held for a moment: were it the last hold, its turn would be given
    // back under the lock.
    for (;;) {
        if (long_rest && same_text())
            break;
        if (kept && !bytes) {
            lock.unlock();
            bytes = rest_bytes(*text, from, before, apart);
            lock.lock();
            continue;
        }
        if (kept && !unlike_kept && trees.rest && trees.rest_apart == apart_key &&
            (trees.rest->turn || !long_rest)) {
            base = trees.rest;
            lock.unlock();
            if (mostly_alike(base->bytes, bytes->first))
                break;
            unlike_kept = true;
            base.reset();
            lock.lock();
            continue;
        }
        if (!long_rest)
            break;
        if (!trees.held) {
            trees.held = true;
            turn = std::make_shared<const LongTreeTurn>(LongTreeTurn(true));
            break;
        }
        if (trees.rest) {
            // Another long tree waits for it, or this reading makes one of its own.
            replaced = std::move(trees.rest);
            lock.unlock();
            replaced.reset();
            lock.lock();
            continue;
        }
        if (!trees.freed.wait(lock, stop, [&] { return !trees.held || trees.rest || same_text(); }))
            return std::nullopt;
    }
    if (shared) {
        // The clone shares the nodes; the tree goes when its last reading lets go of it.
        auto tree = shared->tree.clone();
        const bool shared_apart = shared->read_apart;
        if (kept && shared == trees.rest)
            claim_rest();
        lock.unlock();
        if (claim)
            kept->claim_ = std::move(claim);
        return WholeTree(std::move(shared), std::move(tree), shared_apart);
    }
    if (lock.owns_lock())
        lock.unlock();
    std::optional<syntax::Tree> tree;
    std::string read_bytes;
    if (base && base->bytes == bytes->first) {
        shared = base;
        read_apart = bytes->second;
    } else if (base && !base->tree.root().has_error()) {
        // Read again from a clone of the kept tree, which others may be reading meanwhile.
        std::optional<Parsed> last = Parsed{base->bytes, base->tree.clone()};
        std::optional<syntax::Tree> edited;
        if (!parse_written(bytes->first, last, {.stop = stop}, false, &edited))
            return std::nullopt;
        // Where either tree holds a syntax error, the grammar may recover from it otherwise when it reads
        // again from the kept tree than when it reads afresh, even far from the edit, as where a stray `\end`
        // typed near the top pairs the document's `\begin` with another end: such a rest is read afresh.
        if (!last->tree.root().has_error()) {
            turn = base->turn;
            tree = std::move(last->tree);
            read_bytes = std::move(last->bytes);
            read_apart = bytes->second;
            if (edited) {
                steps = base->steps;
                if (steps.size() == steps_kept)
                    steps.erase(steps.begin());
                steps.push_back(read_again(*edited, *tree, base->bytes, read_bytes, base->reading));
            }
        }
    }
    if (!shared && !tree && bytes) {
        tree = parser().parse(bytes->first, nullptr, {.stop = stop});
        if (!tree)
            return std::nullopt;
        read_bytes = std::move(bytes->first);
        read_apart = bytes->second;
    } else if (!shared && !tree) {
        tree = read();
        if (!tree)
            return std::nullopt;
    }
    if (!shared) {
        const std::uint64_t reading = kept ? ++rest_readings : 0;
        shared = std::make_shared<const Shared>(std::move(turn), text, std::move(*tree), read_apart,
                                                std::move(read_bytes), reading, std::move(steps));
    }
    auto own = shared->tree.clone();
    lock.lock();
    if (long_rest) {
        trees.shared = shared;
        trees.shared_text = text;
        trees.shared_from = from;
        trees.shared_before = before;
        trees.shared_apart = apart_key;
    }
    if (kept) {
        if (trees.rest != shared) {
            replaced = std::move(trees.rest);
            trees.rest = shared;
            trees.rest_apart = apart_key;
        }
        claim_rest();
    }
    lock.unlock();
    trees.freed.notify_all();
    if (kept)
        kept->claim_ = std::move(claim);
    return WholeTree(std::move(shared), std::move(own), read_apart);
}

std::optional<syntax::Tree> parse(std::string_view text, const syntax::Budget& budget) {
    const auto copy = disguised(text);
    return parser().parse(copy ? *copy : text, nullptr, budget);
}

namespace {

/// `text` with its span `span` as `parse` would write that span alone, and whether it is so written.
std::pair<std::string_view, bool> span_written(std::string_view text, Range span, std::string& copy) {
    const auto piece = disguised(text.substr(span.start, span.size()));
    if (!piece)
        return {text, false};
    copy.assign(text);
    copy.replace(span.start, span.size(), *piece);
    return {copy, true};
}

/// The tree of `span` of `text`, read from `old` where given, with nothing written otherwise.
std::optional<syntax::Tree> read_span(std::string_view text, Range span, const syntax::Tree* old,
                                      const syntax::Budget& budget) {
    syntax::Parser& reader = parser();
    const syntax::Span spans[] = {{span, point_at(text, span.start), point_at(text, span.end)}};
    if (!reader.restrict_to(spans))
        return std::nullopt;
    auto tree = reader.parse(text, old, budget);
    // The parser is the thread's own, and the next reading reads its text whole.
    const bool whole = reader.restrict_to({});
    VERIFY(whole && "a parser reads its text whole again");
    return tree;
}

}  // namespace

std::optional<syntax::Tree> parse_span(std::string_view text, Range span, const syntax::Tree* old,
                                       const syntax::Budget& budget) {
    // What `parse` writes otherwise it writes in place, so the piece alone is written so within the text.
    std::string copy;
    const auto [read, written] = span_written(text, span, copy);
    // The old tree's bytes were the text's own, and the edit says nothing of those written otherwise.
    return read_span(read, span, written ? nullptr : old, budget);
}

std::optional<syntax::Tree> parse_written_span_again(std::string_view text, Range span,
                                                     const syntax::Tree& last, std::string_view last_text,
                                                     Range last_span, const syntax::Budget& budget) {
    // The bytes that each tree is read from, and the edit between them.
    std::string last_copy;
    std::string copy;
    const std::string_view before = span_written(last_text, last_span, last_copy).first;
    const std::string_view after = span_written(text, span, copy).first;
    auto edited = last.clone();
    edited.edit(edit_between(before, after));
    return read_span(after, span, &edited, budget);
}

std::optional<syntax::Tree> parse_span_again(std::string_view text, Range span, const syntax::Tree& last,
                                             std::string_view last_text, const syntax::Edit& edit,
                                             const syntax::Budget& budget) {
    auto edited = last.clone();
    edited.edit(edit);
    const syntax::Node root = last.root();
    if (only_resizes_a_word(root, last_text, text, edit) || only_resizes_blanks(root, last_text, text, edit))
        return edited;
    return parse_span(text, span, &edited, budget);
}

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

namespace {

std::optional<syntax::Tree> parse_written(std::string_view bytes, std::optional<Parsed>& last,
                                          const syntax::Budget& budget, bool find_kept,
                                          std::optional<syntax::Tree>* edited) {
    if (last && last->bytes == bytes) {
        last->kept_before = bytes.size();
        last->kept_after = 0;
        return last->tree.clone();
    }
    std::optional<syntax::Tree> old;
    std::optional<syntax::Edit> edit;
    if (last) {
        edit = edit_between(last->bytes, bytes);
        const syntax::Node root = last->tree.root();
        const bool resized = only_resizes_a_word(root, last->bytes, bytes, *edit) ||
                             only_resizes_blanks(root, last->bytes, bytes, *edit);
        old = last->tree.clone();
        old->edit(*edit);
        if (edited)
            *edited = old->clone();
        if (resized) {
            // The edited tree stands for the reading; its nodes about the word stay marked as changed, so
            // that the next reading from it reads them again.
            last->bytes.replace(edit->start, edit->old_end - edit->start,
                                bytes.substr(edit->start, edit->new_end - edit->start));
            last->tree = old->clone();
            last->kept_before = edit->start;
            last->kept_after = edit->new_end;
            return old;
        }
    }
    auto tree = parser().parse(bytes, old ? &*old : nullptr, budget);
    if (!tree) {
        last.reset();
    } else if (last) {
        // The nodes stand as they stood, or moved with the text, outside the bytes whose structure changed.
        // Only a tree without errors is read by where its nodes stand: one with errors is read whole, and
        // comparing it with the last one would take a good part of what the reading itself took, for a
        // paragraph of many lines in which a brace or a dollar was just typed.
        std::optional<std::size_t> before;
        std::size_t after = 0;
        if (find_kept && !tree->root().has_error()) {
            before = edit->start;
            after = edit->new_end;
            for (const auto changed : old->changed_ranges(*tree)) {
                before = std::min(*before, changed.start);
                after = std::max(after, changed.end);
            }
        }
        // In place, rather than a new copy of the whole text at every key.
        last->bytes.replace(edit->start, edit->old_end - edit->start,
                            bytes.substr(edit->start, edit->new_end - edit->start));
        last->tree = tree->clone();
        last->kept_before = before;
        last->kept_after = after;
    } else {
        last = Parsed{std::string(bytes), tree->clone()};
    }
    return tree;
}

}  // namespace

std::optional<syntax::Tree> parse(std::string_view text, std::optional<Parsed>& last,
                                  const syntax::Budget& budget, bool find_kept) {
    const auto copy = disguised(text);
    return parse_written(copy ? std::string_view(*copy) : text, last, budget, find_kept);
}

namespace {

/// Whether `error` is the lone `[` of an item's label, which a `]` of the same item closes.
bool is_item_label_bracket(syntax::Node error, std::string_view text) {
    const auto item = error.parent();
    if (!error.is_error() || error.text(text) != "[" || !item || item->kind() != "enum_item" ||
        item->child(1) != error)
        return false;
    const std::vector<syntax::Node> children = item->children();
    return std::ranges::any_of(children.begin() + 2, children.end(), [](const syntax::Node& child) {
        return child.kind() == "]" && !child.is_missing() && child.start() < child.end();
    });
}

bool reads_alone_within(syntax::Node node, std::string_view text, int depth) {
    if (!node.has_error())
        return true;
    if (node.is_error() || node.is_missing())
        return is_item_label_bracket(node, text);
    // A tree too deep to walk is not trusted.
    if (depth > 400)
        return false;
    return std::ranges::all_of(node.children(), [&](const syntax::Node& child) {
        return reads_alone_within(child, text, depth + 1);
    });
}

/// Whether the tree `root` of `text` reads an `\end` as a plain command outside every group, definition and
/// environment, as one whose name runs on past its line: with nothing open it ends nothing, but within an
/// environment the grammar takes it for that environment's end. In a group or an environment it reads as a
/// command there too.
bool holds_unpaired_end(syntax::Node root, std::string_view text) {
    constexpr std::string_view end = "\\end";
    const auto pairs_nothing = [](syntax::Node command) {
        for (auto holder = command.parent(); holder; holder = holder->parent()) {
            const std::string_view kind = holder->kind();
            if (kind.contains("group") || kind.ends_with("_definition") || kind.ends_with("environment"))
                return false;
        }
        return true;
    };
    for (std::size_t at = text.find(end); at != std::string_view::npos;
         at = text.find(end, at + end.size())) {
        const syntax::Node name = root.descendant_for(Range::sized(at, end.size()));
        if (name.kind() != "command_name" || name.text(text) != end)
            continue;
        const auto command = name.parent();
        if (command && command->kind() == "generic_command" && pairs_nothing(*command))
            return true;
    }
    return false;
}

}  // namespace

bool reads_alone(syntax::Node root, std::string_view text) {
    return reads_alone_within(root, text, 0) && !holds_unpaired_end(root, text);
}

namespace {

/// Whether a child of `node` is the `\begin` at `document`.
bool holds_begin_at(syntax::Node node, std::size_t document) {
    syntax::Cursor cursor(node);
    return cursor.to_first_child_ending_after(document) && cursor.node().start() == document &&
           cursor.node().kind() == "begin";
}

/// What a reading within an environment left open to the text's end has met so far in the error that it
/// makes.
struct LeftOpenSeen {
    /// Whether it met the `\begin` of the environment, and whether that one runs on to the text's end.
    bool begun = false;
    bool holds_open = false;
    /// The environments of paragraphs around it, begun before it and not yet ended, innermost last.
    std::vector<std::string_view> around;
};

/// Whether a piece of the error that an environment left open to the text's end makes holds only what a text
/// read within it holds there: whole pieces, the `\begin` of the document's environment or of `open`, and
/// the tokens of the document's end, which the error takes one by one. Where `around` is given, environments
/// of paragraphs that it takes begun before `open`, and their ends after it, which the grammar reads within
/// the formula as errors of their own, are read so too.
bool reads_within_left_open(syntax::Node node, std::string_view text, std::string_view open, int depth,
                            std::size_t content_end, const std::function<bool(std::string_view)>& around,
                            LeftOpenSeen& seen) {
    // The error runs on to the text's end, but for comments after it: one that the grammar ended before,
    // where it gave the environment up, leaves what follows read as it reads alone.
    const bool to_end = node.end() >= content_end;
    if (!node.is_error())
        return reads_alone_within(node, text, depth);
    if (depth > 400)
        return false;
    constexpr std::string_view document_end = "\\end{document}";
    return std::ranges::all_of(node.children(), [&](const syntax::Node& child) {
        if (child.is_missing())
            return false;
        if (child.kind() == "begin") {
            const std::string_view begun = child.text(text);
            if (child.has_error())
                return false;
            if (begun == open) {
                seen.holds_open = seen.holds_open || to_end;
                seen.begun = true;
                return true;
            }
            if (begun == "\\begin{document}")
                return true;
            constexpr std::string_view begin = "\\begin{";
            if (!around || seen.begun || !begun.starts_with(begin) || !begun.ends_with('}'))
                return false;
            const std::string_view name = begun.substr(begin.size(), begun.size() - begin.size() - 1);
            if (name.empty() || name.contains('}') || !around(name))
                return false;
            seen.around.push_back(name);
            return true;
        }
        if (child.is_error()) {
            const std::string_view ended = child.text(text);
            if (seen.begun && !seen.around.empty() && ended.starts_with("\\end{") && ended.ends_with('}') &&
                ended.substr(5, ended.size() - 6) == seen.around.back()) {
                seen.around.pop_back();
                return true;
            }
            return reads_within_left_open(child, text, open, depth + 1, content_end, around, seen);
        }
        if (child.is_named())
            return !child.has_error() && child.kind() != "end";
        // A lone token: the punctuation of a run of words, or one of the document's end.
        static constexpr std::array<std::string_view, 12> opening = {
            "{", "}", "[", "]", "$", "$$", "\\[", "\\]", "\\(", "\\)", "\\begin", "\\end"};
        if (std::ranges::find(opening, child.kind()) == opening.end())
            return true;
        const std::size_t end = text.rfind(document_end, child.start());
        return end != std::string_view::npos && child.end() <= end + document_end.size();
    });
}

}  // namespace

bool reads_alone_left_open(syntax::Node root, std::string_view text, std::string_view open,
                           const std::function<bool(std::string_view)>& around) {
    // The environment's `\begin` stands alone in the error, ended by nothing: the end of another formula's
    // environment, which the grammar takes for its end too, would end it within the text.
    LeftOpenSeen seen;
    const std::vector<syntax::Node> children = root.children();
    const auto content = std::ranges::find_if(children.rbegin(), children.rend(),
                                              [](const syntax::Node& child) { return !child.is_extra(); });
    const std::size_t content_end = content == children.rend() ? root.end() : content->end();
    const auto whole = [&](const syntax::Node& child) {
        return child.is_error() ? reads_within_left_open(child, text, open, 1, content_end, around, seen)
                                : reads_alone_within(child, text, 1);
    };
    const bool alone = root.is_error()
                           ? reads_within_left_open(root, text, open, 0, content_end, around, seen)
                           : std::ranges::all_of(children, whole);
    return alone && seen.holds_open && !holds_unpaired_end(root, text);
}

OpenAt open_at(syntax::Node root, std::size_t document, std::size_t at) {
    static constexpr std::array<std::string_view, 11> running_on = {
        "chapter",     "enum_item",    "generic_environment", "paragraph",     "part", "section",
        "source_file", "subparagraph", "subsection",          "subsubsection", "text"};
    std::optional<OpenAt> within;
    syntax::Cursor cursor(root);
    while (true) {
        const syntax::Node node = cursor.node();
        // In recovering from an error, the grammar may leave the document's `\begin` within the error that it
        // makes of what follows, after what came before it.
        if (node.is_error() && holds_begin_at(node, document))
            within = OpenAt::ParagraphsInError;
        else if (node.kind() == "generic_environment" && holds_begin_at(node, document))
            within = OpenAt::Paragraphs;
        else if (std::ranges::find(running_on, node.kind()) == running_on.end())
            return OpenAt::Other;
        if (!cursor.to_first_child_ending_after(at) || cursor.node().start() >= at)
            return within.value_or(OpenAt::Other);
    }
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
