/*
 * Counts the words, characters, headings and formulas of a LaTeX document and of the files that it
 * includes. `count` starts a `Counter` at the main file; for each file it reads, `tally_of` parses
 * the text and a `ProseWalk` gathers its prose into three strings, for body, captions and notes,
 * along with its include links. `prose_of` measures these strings once the walk is done, and the
 * counter then follows the links, depth first. The main file is counted from its document
 * environment, an included file as a whole. `words_in_body` uses the same walk on a lone text and
 * follows no links.
 */
#include "latex/prose/word_count.h"

#include "core/files.h"
#include "latex/document/place.h"
#include "latex/document/repair.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/lexical.h"
#include "latex/syntax/parse.h"
#include "support/string_map.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "syntax/cursor.h"

#include <algorithm>
#include <optional>

namespace quorbin::latex::word_count {
namespace {

using includes::Link;
using includes::Place;
using syntax::Node;
using syntax::Visit;

/// Links between folders can give one file endless names.
constexpr int max_include_depth = 100;
constexpr size_t max_files = 10'000;

struct Prose {
    std::string body;
    std::string captions;
    std::string notes;
};

using Target = std::string Prose::*;

/// A command that sets its last brace argument apart from the body.
struct Aside {
    // The string of `Prose` that receives the argument, as a pointer to member, so that one walk
    // can switch between the three.
    Target target;
    // How many brace arguments belong to the command. Those before the last are taken but counted
    // nowhere: `\captionof{figure}{A cat}` adds "A cat" to the captions and "figure" to nothing.
    int arguments;
};

std::optional<Aside> aside(Node node, std::string_view text) {
    const auto command = node.kind() == "generic_command" ? node.field("command") : std::nullopt;
    const std::string_view name = command ? trim_start(command->text(text), "\\") : "";
    if (name == "footnote" || name == "footnotetext" || name == "endnote")
        return Aside{&Prose::notes, 1};
    if (name == "captionof" || name == "captionof*")
        return Aside{&Prose::captions, 2};
    return std::nullopt;
}

/// Past the `]` that closes the `[` at `open`.
std::optional<size_t> past_brackets(std::string_view text, size_t open) {
    // `open` must be at a `[`, which raises the depth to 1. A backslash hides the character after
    // it, so in `[a\]b]` the last bracket closes. Gives nothing if the text ends first.
    size_t depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '[')
            ++depth;
        else if (text[at] == ']' && --depth == 0)
            return at + 1;
    }
    return std::nullopt;
}

// Trailing stars are cut from the name, so `figure*` is treated as `figure`. An environment
// without a readable name is walked like any other.
bool counts_only_captions(Node environment, std::string_view text) {
    const auto begin = environment.field("begin");
    const auto group = begin ? begin->field("name") : std::nullopt;
    const std::string_view name = group ? trim_end(trim(braced(group->text(text))), "*") : "";
    return name == "table" || name == "figure" || name == "algorithm" || name == "lstlisting" ||
           name == "tikzpicture";
}

// Descends only into nodes that span the position of `begin`, so the search follows one path down
// instead of the whole tree. Without a result the main file counts as zero.
std::optional<Node> document_environment(Node root, std::string_view text) {
    const auto begin = begin_document(text);
    if (!begin)
        return std::nullopt;
    std::optional<Node> found;
    syntax::walk(root, [&](Node node) {
        if (node.start() == begin->start && node.kind() == "generic_environment") {
            found = node;
            return Visit::Stop;
        }
        return node.range().contains(begin->start) ? Visit::Descend : Visit::Skip;
    });
    return found;
}

// What one file gives by itself; the counts of its includes are added by `Counter`.
struct Tally {
    Counts counts;
    /// The includes, in order.
    std::vector<Link> links;
};

/// Gathers the prose of one file. It keeps its own stack, since a document decides how deep the tree is.
class ProseWalk {
public:
    ProseWalk(Node root, std::string_view text) : root_(root), text_(text) {}

    // Takes steps from the end of `pending_`. A visit pushes what comes next in reading order, and
    // the reversal afterwards puts the first of these on top, ahead of all that waited before.
    // Callable on an rvalue, since it moves the tally out.
    Tally run(Node start) && {
        pending_.push_back({start, {}, target_});
        while (!pending_.empty()) {
            // Copied before the pop, as the visit pushes onto the same vector. For the same reason
            // `waiting` is an index: an iterator would not survive a reallocation.
            const Step step = pending_.back();
            pending_.pop_back();
            const auto waiting = std::ssize(pending_);
            target_ = step.target;
            prose_.*target_ += step.literal;
            // Skips a node that a note or caption has already taken, wherever in the tree it turns
            // up. A node that reaches past `consumed_` is still entered, and its children are
            // tested one by one.
            if (step.node && step.node->end() > consumed_)
                visit(*step.node);
            consumed_ = std::max(consumed_, step.consumes);
            std::reverse(pending_.begin() + waiting, pending_.end());
        }
        // Measured on the joined strings, not piece by piece, because one word may come from
        // several tokens.
        tally_.counts.body = prose_of(prose_.body);
        tally_.counts.captions = prose_of(prose_.captions);
        tally_.counts.notes = prose_of(prose_.notes);
        return std::move(tally_);
    }

private:
    // Takes effect in this order: the literal is appended to `target`, the node is visited, then
    // `consumed_` is raised to `consumes`. The default 0 leaves it as it is.
    struct Step {
        std::optional<Node> node;
        std::string_view literal;
        Target target;
        size_t consumes = 0;
    };

    void then(Node node) { pending_.push_back({node, {}, target_}); }
    void then(std::string_view literal) { pending_.push_back({std::nullopt, literal, target_}); }

    void children(Node node) {
        for (const Node child : node.children())
            then(child);
    }

    // The spaces on both sides keep one note or caption from running into the next: `{one}` and
    // `{two}` would otherwise count as the single word "onetwo". What lies inside inherits
    // `target`, as each visit pushes with the current one.
    void within(Node node, Target target) {
        pending_.push_back({node, " ", target});
        pending_.push_back({std::nullopt, " ", target});
    }

    void visit(Node node) {
        const std::string_view kind = node.kind();
        if (!node.is_named()) {
            punctuation(node);
        } else if (kind == "latex_include" || kind == "import_include") {
            // The link is kept for later and the node is not entered, so the path adds no words.
            if (auto link = Link::of(node, text_))
                tally_.links.push_back(std::move(*link));
        } else if (kind == "text") {
            running_text(node);
        } else if (kind == "generic_command") {
            command(node);
        } else if (kind == "caption") {
            if (const auto full = node.field("long"))
                within(*full, &Prose::captions);
        } else if (kind == "inline_formula") {
            // Formulas are counted but not entered, so their contents add no words or characters.
            ++tally_.counts.inline_formulas;
        } else if (kind == "math_environment" || kind == "displayed_equation") {
            ++tally_.counts.display_formulas;
        } else if (kind == "generic_environment" && counts_only_captions(node, text_)) {
            captions(node);
        } else if (kind != "begin" && kind != "end" && !is_skipped(kind)) {
            // The grammar names a sectioning unit after its command.
            if (sectioning_level(kind))
                ++tally_.counts.headings;
            children(node);
        }
    }

    // Joins a mark to the prose as it stands in the source. After "word " a comma that touches the
    // word in the source gives "word,", while an opening parenthesis with a space before it keeps
    // that space. The size test is needed because `contains` looks for a substring, and would also
    // accept an empty kind or a run such as "+,".
    void punctuation(Node token) {
        const std::string_view mark = token.kind();
        if (mark.size() != 1 || !std::string_view("!\"'()*+,-./:;<=>?|@").contains(mark) ||
            token.is_missing())
            return;
        std::string& prose = prose_.*target_;
        if (!unicode::is_whitespace(utf8::decode_before(text_, token.start()).value))
            prose.resize(trim_end(prose).size());
        prose += mark;
        if (unicode::is_whitespace(utf8::decode(text_, token.end()).value))
            prose += ' ';
    }

    // Puts a space where the source has a gap between children, and one at the end, so that
    // neighbouring words stay apart while touching pieces stay joined.
    void running_text(Node node) {
        size_t previous_end = node.start();
        for (const Node child : node.children()) {
            if (child.start() > previous_end)
                then(" ");
            previous_end = child.end();
            if (child.kind() == "word" || child.kind() == "operator") {
                then(child.text(text_));
                continue;
            }
            // A note or caption command gets no space before it, since its argument goes
            // elsewhere: `a\footnote{b}c` within one text node leaves "ac" in the body. Before
            // other children a space is added, so `a\emph{b}` gives "a b".
            if (!aside(child, text_))
                then(" ");
            then(child);
        }
        then(" ");
    }

    void command(Node node) {
        const auto name = node.field("command");
        if (!name || name->text(text_) == "\\begin" || name->text(text_) == "\\end")
            return;
        const auto apart = aside(node, text_);
        if (!apart)
            return children(node);
        // Must come before the children are pushed: the arguments are then read into their own
        // target and marked consumed first, and the children that repeat them are skipped.
        take_arguments(name->end(), *apart);
        // The grammar also gives a note the groups that merely follow it, which are body text.
        for (const Node child : node.children()) {
            if (child.start() > name->end())
                then(" ");
            then(child);
        }
    }

    /// Reads the source, because after an optional argument the tree no longer ties groups to their command.
    void take_arguments(size_t end, Aside apart) {
        // For `\footnote[3]{Hi}` the first round steps over `[3]` and the second takes `{Hi}`.
        // Optional arguments do not count towards `taken`. Stops early at anything that is not a
        // group starting right at `open`, so text after a command without arguments stays in the
        // body.
        for (int taken = 0; taken < apart.arguments;) {
            const size_t open = utf8::skip_while(text_, end, unicode::is_whitespace);
            if (byte_at(text_, open) == '[') {
                const auto past = past_brackets(text_, open);
                if (!past)
                    break;
                end = *past;
                continue;
            }
            const Node group = root_.named_descendant_for(Range::sized(open, 1));
            if (group.kind() != "curly_group" || group.start() != open)
                break;
            end = group.end();
            if (++taken == apart.arguments)
                within(group, apart.target);
        }
        // Pushed after the argument so that it runs after it; set sooner, `consumed_` would make
        // the walk skip the argument itself. After an early stop it still covers the arguments
        // that were taken.
        pending_.push_back({.target = target_, .consumes = end});
    }

    // Whatever else the environment holds, such as formulas, headings or includes outside its
    // captions, is left out of the tally.
    void captions(Node environment) {
        syntax::walk(environment, [&](Node node) {
            if (node.kind() != "caption")
                return Visit::Descend;
            then(node);
            return Visit::Skip;
        });
    }

    Node root_;
    std::string_view text_;
    std::vector<Step> pending_;
    Prose prose_;
    Target target_ = &Prose::body;
    /// Nodes that end here or earlier were the arguments of a note or caption.
    size_t consumed_ = 0;
    Tally tally_;
};

enum class Scope { DocumentEnvironment, WholeText };

Tally tally_of(std::string text, Scope scope, std::stop_token stop) {
    const auto parsed = includes::parse(std::move(text), std::move(stop));
    if (!parsed)
        return {};
    const Node root = parsed->tree.root();
    const auto start = scope == Scope::WholeText ? root : document_environment(root, parsed->text);
    // The root goes along with the start because `take_arguments` looks groups up by position in
    // the whole tree.
    return start ? ProseWalk(root, parsed->text).run(*start) : Tally{};
}

/// Follows a document's includes, with one tree alive at a time.
struct Counter {
    const FileReader& reader;
    std::string root;
    std::stop_token stop;
    StringSet visited;
    WordCount total;

    /// False if there is no such file, so that the caller may try another name.
    bool file(const std::string& name, const Place& place, int depth) {
        // These cases answer true though nothing is read, so that `follow` does not go on to
        // another name. The `visited` test counts a file once however often it is included, and
        // ends include cycles.
        if (visited.contains(name) || depth > max_include_depth || visited.size() >= max_files ||
            stop.stop_requested())
            return true;
        auto text = reader(name);
        if (!text)
            return false;
        // Entered only after a successful read, so names that do not exist do not use up
        // `max_files`, and before the links are followed, so that a file including itself is not
        // read again.
        visited.insert(name);
        const Tally tally =
            tally_of(std::move(*text), depth == 0 ? Scope::DocumentEnvironment : Scope::WholeText, stop);
        total += tally.counts;
        // Each entry holds the file's own counts, and stands before those of its includes.
        total.files.push_back({tally.counts, name});
        for (const Link& link : tally.links)
            follow(link, place, depth + 1);
        return true;
    }

    // Tries the candidate paths in order and stops at the first that `file` accepts. A link that
    // leads to no file adds nothing and is not reported.
    void follow(const Link& link, const Place& place, int depth) {
        const auto reach = place.reach(link, root);
        if (!reach)
            return;
        for (const std::string& path : includes::tex_paths(reach->base, reach->name)) {
            if (file(path, reach->place_of(path), depth))
                return;
        }
    }
};

}  // namespace

Measure& Measure::operator+=(const Measure& other) {
    words += other.words;
    characters += other.characters;
    return *this;
}

// A field added to `Counts` has to be added here too, or the total would lack it while the entries
// of the single files have it.
Counts& Counts::operator+=(const Counts& other) {
    body += other.body;
    captions += other.captions;
    notes += other.notes;
    headings += other.headings;
    inline_formulas += other.inline_formulas;
    display_formulas += other.display_formulas;
    return *this;
}

WordCount count(std::string_view main, const FileReader& reader, std::stop_token stop) {
    Counter counter{
        .reader = reader, .root = std::string(core::files::parent(main)), .stop = std::move(stop)};
    // The result is not looked at: if the reader has no main file, the total stays empty, with no
    // files.
    counter.file(std::string(main), Place{.folder = counter.root}, 0);
    return std::move(counter.total);
}

std::uint64_t words_in_body(std::string_view text) {
    return tally_of(std::string(text), Scope::WholeText, {}).counts.body.words;
}

// A word starts at a letter or digit. Apostrophes and hyphens neither start nor end one, so
// "don't" and "well-known" are one word each and a dash between spaces is none. Other characters
// end it: "3.14" counts as two.
std::uint64_t words_in(std::string_view text) {
    std::uint64_t words = 0;
    bool in_word = false;
    for (const auto [c, offset, size] : utf8::chars(text)) {
        if (unicode::is_alphanumeric(c)) {
            if (!std::exchange(in_word, true))
                ++words;
        } else if (c != '\'' && c != U'’' && c != '-') {
            in_word = false;
        }
    }
    return words;
}

// Whitespace is collapsed before the characters are counted, so the runs of spaces that the walk
// leaves between pieces do not swell the number.
Measure prose_of(std::string_view text) {
    return {words_in(text), utf8::char_count(collapse_whitespace(text))};
}

}  // namespace quorbin::latex::word_count
