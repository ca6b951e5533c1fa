#include "latex/prose/prose_words.h"

#include "latex/projection/chunk.h"
#include "latex/projection/lexer.h"
#include "latex/projection/rechunk.h"
#include "latex/scanner/lexical.h"
#include "latex/syntax/parse.h"
#include "support/saturating.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <unordered_set>

namespace quorbin::latex::spelling {
namespace {

using syntax::Node;
/// The spelling workers read these tables, and may still be reading them while the program exits: each is
/// made once and never destroyed, so that the exit cannot free it under them.
using Names = std::unordered_set<std::string_view>;

bool holds_no_prose(std::string_view kind) {
    static const Names& kinds = *new Names{
        "begin",
        "end",
        "command_name",
        "todo_command_name",
        "inline_formula",
        "displayed_equation",
        "math_environment",
        "source_code",
        "acronym_reference",
        "glossary_entry_reference",
        "author_declaration",
        "counter_declaration",
        "counter_within_declaration",
        "counter_without_declaration",
        "counter_addition",
        "counter_increment",
        "counter_typesetting",
        "counter_value",
        "latex_include",
        "tikz_library_import",
        "brack_group",
        "brack_group_argc",
        "brack_group_word",
        "brack_group_key_value",
        "curly_group_uri",
        "curly_group_path",
        "curly_group_path_list",
        "curly_group_spec",
        "curly_group_impl",
        "curly_group_label",
        "curly_group_label_list",
        "curly_group_value",
        "curly_group_key_value",
        "curly_group_text_list",
        "curly_group_author_list",
        "curly_group_command_name",
        "curly_group_glob_pattern",
        "path",
        "uri",
        "glob_pattern",
        "placeholder",
    };
    return kinds.contains(kind) || is_skipped(kind);
}

bool takes_no_prose(std::string_view command) {
    static const Names& commands = *new Names{
        "Cref",
        "DeclareMathOperator",
        "addbibresource",
        "addcontentsline",
        "addtocounter",
        "addtolength",
        "autoref",
        // Read as commands only where the grammar could not pair them: their names are environments'.
        "begin",
        "bibitem",
        "bibliography",
        "bibliographystyle",
        "captionsetup",
        "color",
        "cref",
        "def",
        "definecolor",
        "end",
        "eqref",
        "fontsize",
        "geometry",
        "hskip",
        "hspace",
        "hypersetup",
        "hyphenation",
        "includeonly",
        "includepdf",
        "lstinline",
        "lstset",
        "mintinline",
        "nameref",
        "newcounter",
        "newenvironment",
        "newif",
        "newlength",
        "newtheorem",
        "nocite",
        "numberwithin",
        "pagenumbering",
        "pageref",
        "pagestyle",
        "path",
        "pgfplotsset",
        "providecommand",
        "raisebox",
        "renewcommand",
        "renewenvironment",
        "rule",
        "selectfont",
        "setcounter",
        "setlength",
        "setmainfont",
        "setmonofont",
        "setsansfont",
        "texttt",
        "thispagestyle",
        "tikzset",
        "url",
        "usetikzlibrary",
        "verb",
        "vref",
        "vskip",
        "vspace",
    };
    return commands.contains(command);
}

void drop_first(std::vector<Node>& nodes, std::string_view kind) {
    if (const auto found = std::ranges::find(nodes, kind, &Node::kind); found != nodes.end())
        nodes.erase(found);
}

bool is_argument(Node node) {
    const std::string_view kind = node.kind();
    return kind == "curly_group" || kind == "brack_group" || kind == "brack_group_text";
}

/// The children of `node` without the arguments that are colours, column specifications and the like.
std::vector<Node> prose_children(Node node, std::string_view text) {
    std::vector<Node> children = node.children();
    if (children.empty())
        return children;
    const std::string_view kind = node.kind();
    if (kind == "generic_command" && children.front().kind() == "command_name") {
        const std::string_view command = without_prefix(children.front().text(text), "\\");
        // The grammar takes a star for part of the name, as in `\vspace*`.
        if (takes_no_prose(without_suffix(command, "*")))
            return {};
        if (command == "colorbox" || command == "hyperref" || command == "textcolor")
            drop_first(children, "curly_group");
    } else if (kind == "color_reference") {
        drop_first(children, "curly_group_text");
    } else if (kind == "generic_environment" && children.front().kind() == "begin") {
        children.erase(children.begin(), std::find_if_not(children.begin() + 1, children.end(), is_argument));
    }
    return children;
}

/// The grammar cuts words at hyphens and punctuation; this is the run of characters around such a piece.
Range whole_token(std::string_view text, Range word) {
    const auto belongs = [](char32_t c) {
        return !unicode::is_whitespace(c) && !std::u32string_view(U"\\{}$%&#~^[]()|<>=/@*").contains(c);
    };
    return {utf8::skip_back_while(text, word.start, belongs), utf8::skip_while(text, word.end, belongs)};
}

/// Where the argument of a `\verb` or `\lstinline` command ends, closed on its line, which the grammar reads
/// as words after the command, as it does the options of `\lstinline` in brackets before it.
std::optional<std::size_t> verbatim_argument_end(Node command, std::string_view text) {
    const std::optional<Node> name = command.child(0);
    if (!name || name->kind() != "command_name")
        return std::nullopt;
    const std::string_view written = without_suffix(name->text(text), "*");
    if (written != "\\verb" && written != "\\lstinline")
        return std::nullopt;
    std::size_t open = name->range().end;
    if (written == "\\lstinline" && open < text.size() && text[open] == '[') {
        const std::size_t options_end = text.find_first_of("]\r\n", open);
        if (options_end == std::string_view::npos || text[options_end] != ']')
            return std::nullopt;
        open = options_end + 1;
    }
    const auto body = projection::verb_body(text, open);
    if (!body)
        return std::nullopt;
    return body->end + utf8::encoded_size(body->delimiter);
}

/// The tokens of the words of prose that the tree `root` of `text` holds within `within`, whole lines: the
/// reading of a word looks no further than its line.
std::vector<Range> collect(Node root, std::string_view text, Range within = {0, std::string_view::npos}) {
    std::vector<Range> tokens;
    // The end of the last verbatim argument read: the words that begin before it are the argument's.
    std::size_t verbatim_end = 0;
    std::vector<Node> pending = {root};
    while (!pending.empty()) {
        const Node node = pending.back();
        pending.pop_back();
        if (node.end() <= within.start || node.start() >= within.end)
            continue;
        if (node.kind() == "word") {
            if (node.range().start >= verbatim_end &&
                (tokens.empty() || !tokens.back().contains(node.range())))
                tokens.push_back(whole_token(text, node.range()));
        } else if (const auto argument_end =
                       node.kind() == "generic_command" ? verbatim_argument_end(node, text) : std::nullopt) {
            verbatim_end = *argument_end;
        } else if (!holds_no_prose(node.kind())) {
            const std::vector<Node> children = prose_children(node, text);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    return tokens;
}

bool is_accent_command(std::string_view text, size_t offset) {
    return byte_at(text, offset) == '\\' && std::string_view("\"'.=^`~").contains(byte_at(text, offset + 1));
}

/// The token without the punctuation around it, if that is a word that a dictionary could have.
std::optional<Range> checkable(std::string_view text, Range token) {
    const auto surrounds = [](char32_t c) { return !unicode::is_alphanumeric(c); };
    std::string_view word = slice(text, token);
    word.remove_prefix(utf8::skip_while(word, 0, surrounds));
    word = word.substr(0, utf8::skip_back_while(word, word.size(), surrounds));

    size_t letters = 0;
    for (const auto [c, offset, size] : utf8::chars(word)) {
        if (offset > 0 && unicode::is_uppercase(c))
            return std::nullopt;
        if (unicode::is_alphabetic(c))
            ++letters;
        else if (c != '\'' && c != U'’' && c != '-')
            return std::nullopt;
    }
    const Range core = range_in(text, word);
    const bool follows_accent = core.start >= 2 && is_accent_command(text, core.start - 2);
    if (letters < 2 || follows_accent || is_accent_command(text, core.end))
        return std::nullopt;
    return core;
}

/// The `$` formulas of `text` that a tree read with formulas apart (`projection::formulas_apart`) reads as
/// text, among others: where two stand side by side, as in `$a$$b$`, the grammar takes the pair of dollars
/// between them for a display's, and the copy that it reads has the second one's dollars blanked; and a
/// formula left open up to its paragraph's end has its opening dollar blanked. In order. A tree read from the
/// text as it stands reads its formulas as text only where the grammar breaks in one, as on an environment
/// begun in it: those letters are no prose either, whether or not another formula of the text is read apart.
std::vector<Range> formulas_read_as_text(std::string_view text, bool read_apart,
                                         const projection::TheoremNames& theorems) {
    auto formulas = projection::dollar_formulas(text, theorems);
    if (!read_apart)
        return std::move(formulas.outermost);
    if (formulas.left_open.empty())
        return std::move(formulas.outermost);
    std::vector<Range> all;
    all.reserve(formulas.outermost.size() + formulas.left_open.size());
    std::ranges::merge(formulas.outermost, formulas.left_open, std::back_inserter(all), {}, &Range::start,
                       &Range::start);
    return all;
}

/// The checkable words of the prose that the tree `root` of `text` holds within `within`, whole lines, none
/// of which lies in `formulas`, those that it reads as text.
std::vector<Range> words_of(Node root, std::string_view text, std::span<const Range> formulas,
                            Range within = {0, std::string_view::npos}) {
    std::vector<Range> words;
    auto formula = formulas.begin();
    for (const Range token : collect(root, text, within)) {
        while (formula != formulas.end() && formula->end <= token.start)
            ++formula;
        if (formula != formulas.end() && formula->start < token.end)
            continue;
        if (const auto core = checkable(text, token))
            words.push_back(*core);
    }
    return words;
}

/// `changed`, a range of a text, widened over the formulas of the text, in order and apart, that differ from
/// `last`, those of the text before its edits: the same where they stand before the range, moved by `moved`
/// after it.
Range formulas_changed(std::span<const Range> last, std::span<const Range> now, std::ptrdiff_t moved,
                       Range changed) {
    const std::size_t same_front =
        static_cast<std::size_t>(std::ranges::mismatch(last, now).in1 - last.begin());
    std::size_t same_back = 0;
    while (same_back < last.size() && same_back < now.size() &&
           last[last.size() - 1 - same_back].shifted(moved) == now[now.size() - 1 - same_back])
        ++same_back;
    // What differs lies between the first formula that differs from the front and the last from the back.
    if (same_front < now.size())
        changed.start = std::min(changed.start, now[same_front].start);
    if (same_front < last.size())
        changed.start = std::min(changed.start, last[same_front].start);
    if (same_back < now.size())
        changed.end = std::max(changed.end, now[now.size() - 1 - same_back].end);
    if (same_back < last.size()) {
        const auto end = static_cast<std::ptrdiff_t>(last[last.size() - 1 - same_back].end) + moved;
        changed.end = std::max(changed.end, static_cast<std::size_t>(std::max<std::ptrdiff_t>(end, 0)));
    }
    return changed;
}

/// A tree of a text as TeX reads it, with two formulas side by side read as two.
struct Reading {
    syntax::Tree tree;
    /// Those formulas of the text that the tree reads as text, whose words are no prose.
    std::vector<Range> formulas;

    syntax::Node root() const { return tree.root(); }
    std::vector<Range> words(std::string_view text) const { return words_of(root(), text, formulas); }
};

/// None if `stop` ends the parse.
std::optional<Reading> read_as_tex(std::string_view text, const std::stop_token& stop,
                                   const projection::TheoremNames& theorems) {
    const std::optional<std::string> apart = projection::formulas_apart(text, theorems);
    auto tree = parse(apart ? std::string_view(*apart) : text, {.stop = stop});
    if (!tree)
        return std::nullopt;
    return Reading{std::move(*tree), formulas_read_as_text(text, apart.has_value(), theorems)};
}

/// How a whole tree of a text is read with formulas apart, the paragraphs ending at `theorems` too.
WholeTree::Apart apart_with(const projection::TheoremNames& theorems) {
    return {[theorems](std::string_view text) { return projection::formulas_apart(text, theorems); },
            theorems.key()};
}

}  // namespace

std::vector<Range> prose_words(std::string_view text, std::stop_token stop,
                               const projection::TheoremNames& theorems) {
    const auto turn = LongTreeTurn::take(text.size(), stop);
    if (!turn)
        return {};
    const auto reading = read_as_tex(text, stop, theorems);
    return reading ? reading->words(text) : std::vector<Range>{};
}

void ProseReader::words_between(Range range, std::ptrdiff_t to, std::vector<Range>& words) const {
    if (range.empty())
        return;
    projection::each_part_within(std::span<const Placed>(kept_.placed), range, kept_.parts,
                                 [&](const Part& part, std::size_t start) {
                                     for (const Range word : *part.words) {
                                         const Range at = word.shifted(static_cast<std::ptrdiff_t>(start));
                                         if (at.start >= range.start && at.end <= range.end)
                                             words.push_back(at.shifted(-to));
                                     }
                                 });
}

std::optional<std::vector<Range>> ProseReader::words_around_edit(std::string_view text, Range range,
                                                                 std::size_t& read,
                                                                 const std::stop_token& stop) const {
    return kept_.around_edit<Range>(
        text, range, read,
        [&](Range within, std::ptrdiff_t to, std::vector<Range>& words) { words_between(within, to, words); },
        [&](std::string_view bytes, std::ptrdiff_t by, std::vector<Range>& words) {
            const auto reading = read_as_tex(bytes, stop, kept_.theorems);
            if (!reading || !reads_alone(reading->root(), bytes))
                return false;
            for (const Range word : reading->words(bytes))
                words.push_back(word.shifted(by));
            return true;
        });
}

std::vector<Range> ProseReader::rest_words(const WholeTree& tree, std::string read_as, std::size_t frame,
                                           std::size_t& read) {
    const std::vector<Range> formulas = formulas_read_as_text(read_as, tree.read_apart(), kept_.theorems);
    const std::optional<std::uint64_t> reading = tree.reading();
    const auto alike = reading && last_rest_ && last_rest_->theorems == kept_.theorems
                           ? tree.alike_since(last_rest_->reading)
                           : std::nullopt;
    std::vector<Range> words;
    if (alike) {
        // Outside what the edits since the last rest changed, its words stand as they stood, moved with the
        // text; within it, the whole lines about it are read again.
        const std::string_view before = last_rest_->read_as;
        const std::string_view after = read_as;
        const auto [front, back] = shared_ends(before, after, alike->first, alike->second);
        const auto moved =
            static_cast<std::ptrdiff_t>(after.size()) - static_cast<std::ptrdiff_t>(before.size());
        // The formulas that the words are told apart from are read from the whole rest: where one differs
        // from the last rest's, even far from the edits, the words about it are read again too.
        const Range changed =
            formulas_changed(last_rest_->formulas, formulas, moved, {front, after.size() - back});
        const std::size_t start = line_start(after, std::min(changed.start, after.size()));
        const std::size_t end =
            std::min(line_end(after, std::min(changed.end, after.size())) + 1, after.size());
        const std::size_t old_end = end + before.size() - after.size();
        const std::vector<Range>& last = last_rest_->words;
        const auto kept_before = std::ranges::lower_bound(last, start, {}, &Range::end);
        words.assign(last.begin(), kept_before);
        std::ranges::copy(words_of(tree.root(), after, formulas, {start, end}), std::back_inserter(words));
        for (auto word = std::ranges::lower_bound(last, old_end, {}, &Range::start); word != last.end();
             ++word)
            words.push_back(word->shifted(moved));
        read += end - start;
    } else {
        words = words_of(tree.root(), read_as, formulas);
        read += read_as.size() - std::min(frame, read_as.size());
    }
    if (reading)
        last_rest_ = RestWords{*reading, kept_.theorems, std::move(read_as), words, formulas};
    else
        last_rest_.reset();
    return words;
}

std::vector<Range> ProseParts::words() const {
    std::size_t count = 0;
    for (const Placed& part : parts)
        count += part.words->size();
    std::vector<Range> words;
    words.reserve(count);
    for (const Placed& part : parts) {
        for (const Range word : *part.words)
            words.push_back(word.shifted(static_cast<std::ptrdiff_t>(part.start)));
    }
    return words;
}

std::vector<Range> ProseReader::words(std::shared_ptr<const std::string> text, std::stop_token stop,
                                      const projection::TheoremNames& theorems) {
    return parts(std::move(text), std::move(stop), theorems).words();
}

ProseParts ProseReader::parts(std::shared_ptr<const std::string> shared, std::stop_token stop,
                              const projection::TheoremNames& theorems) {
    const std::scoped_lock lock(mutex_);
    const std::string_view text = *shared;
    // The parts of this call, which stand in for those of the last one only once it has read them all.
    std::vector<Placed> placed;
    bool read_in_parts = false;
    const ScopeExit replace_placed(
        [&] { kept_.placed = read_in_parts ? std::move(placed) : std::vector<Placed>{}; });
    const std::vector<projection::Cut> cuts = kept_.start(shared, theorems);
    // The tree of a rest read in one piece is kept only while the text has one.
    bool has_rest = !cuts.empty() && cuts.back().rest;
    const ScopeExit keep_rest([&] {
        if (!has_rest && !stop.stop_requested()) {
            rest_.reset();
            last_rest_.reset();
        }
    });
    // Keeps what this call read beside what was read before, for when the text reads in parts again: a text
    // that cannot be cut at all, as one with an environment left open while its end is being typed, counts
    // as many parts as the last that could.
    const auto keep_read = [&] { kept_.parts.keep_beside(std::max(cuts.size(), kept_.last_count)); };
    const auto read_whole = [&](std::size_t read) {
        keep_read();
        last_looked_at_ = 0;
        const auto tree = WholeTree::of(shared, stop, apart_with(kept_.theorems));
        // A reading cancelled while it waited for its turn, or while it parsed, made no tree of the text.
        last_read_ = read + (tree ? text.size() : 0);
        std::vector<Range> words =
            tree ? words_of(tree->root(), text,
                            formulas_read_as_text(text, tree->read_apart(), kept_.theorems))
                 : std::vector<Range>{};
        if (stop.stop_requested())
            return ProseParts{};
        return ProseParts{{{0, std::make_shared<const std::vector<Range>>(std::move(words))}}, false};
    };
    if (cuts.empty())
        return read_whole(0);
    // All before `from` reads alone, and so as it reads in the whole text: the rest is read in one piece from
    // there, behind `before`, as the whole text reads it, rather than with all before it, which would make a
    // tree of the whole book for a brace typed near its end. Kept as after a whole reading.
    // Without `kept`, the rest is read afresh and not kept for the next reading: one read within a formula's
    // environment left open reads otherwise than one behind the document's beginning alone, from which a
    // later one would be read again about what changed.
    const auto read_rest = [&](std::size_t from, std::string_view before, std::size_t read, ProseParts result,
                               bool kept = true) {
        keep_read();
        has_rest = true;
        const auto tree = WholeTree::of_rest(shared, from, before, stop, apart_with(kept_.theorems),
                                             kept ? &rest_ : nullptr);
        last_read_ = read;
        if (!tree || stop.stop_requested())
            return ProseParts{};
        std::vector<Range> words;
        for (const Range word :
             rest_words(*tree, std::string(before).append(text.substr(from)), before.size(), last_read_)) {
            if (word.start >= before.size())
                words.push_back(word.shifted(-static_cast<std::ptrdiff_t>(before.size())));
        }
        result.parts.push_back({from, std::make_shared<const std::vector<Range>>(std::move(words))});
        return result;
    };

    ProseParts result{.cut = true};
    result.parts.reserve(kept_.last_count);
    std::size_t read = 0;
    std::size_t looked_at = 0;
    const ScopeExit count_looked_at([&] { last_looked_at_ = looked_at; });
    using Missed = projection::KeptParts<Part>::Missed;
    Missed missed = Missed::No;
    // The key of the part of `cut` from `start`: taken over, found among those read before, or read now.
    // None if `stop` ends it, or where two parts have one hash, as `missed` tells.
    const auto part_at = [&](const projection::Cut& cut, std::size_t start) -> std::optional<std::uint64_t> {
        const std::string_view bytes = text.substr(start, cut.end - start);
        const Range range = Range::sized(start, bytes.size());
        const std::uint64_t framed = projection::frame_key(cut);
        std::uint64_t key = 0;
        if (const auto known = kept_.known_part(shared, range, framed, key, looked_at, missed);
            known || missed != Missed::No)
            return known;
        // Where the cuts were carried over, the chunks that an edit touched may not read alone as they do in
        // the part.
        if (!kept_.placed.empty() && !framed && !kept_.text.carried() && !kept_.read_left_open) {
            std::optional<std::vector<Range>> words = words_around_edit(text, range, read, stop);
            if (words)
                return kept_.parts.add(key,
                                       Part{{shared, range, framed},
                                            std::make_shared<const std::vector<Range>>(std::move(*words))});
            if (stop.stop_requested()) {
                missed = Missed::Stopped;
                return std::nullopt;
            }
        }
        const std::string read_as = std::string(cut.before).append(bytes).append(cut.after);
        // The rest of a book from a proof left open is long: the other readings of this version share its
        // tree.
        std::optional<WholeTree> rest;
        std::optional<Reading> alone;
        if (cut.rest) {
            rest = WholeTree::of_rest(shared, start, cut.before, stop, apart_with(kept_.theorems), &rest_);
        } else if (const auto turn = LongTreeTurn::take(read_as.size(), stop)) {
            // Cuts carried over an edit may join many parts into one.
            alone = read_as_tex(read_as, stop, kept_.theorems);
        }
        if (!rest && !alone) {
            missed = Missed::Stopped;
            return std::nullopt;
        }
        const syntax::Node root = rest ? rest->root() : alone->root();
        std::vector<Range> words;
        for (const Range word :
             rest ? rest_words(*rest, read_as, cut.before.size(), read) : alone->words(read_as)) {
            if (word.start >= cut.before.size() && word.end <= cut.before.size() + bytes.size())
                words.push_back(word.shifted(-static_cast<std::ptrdiff_t>(cut.before.size())));
        }
        if (!rest)
            read += bytes.size();
        const bool whole = cut.rest || reads_as_in_text(root, read_as, cut);
        std::string left_open =
            whole || !cut.open.empty() || cut.before.size() + cut.after.size() > 0
                ? std::string()
                : projection::formula_left_open(root, read_as, kept_.theorems).value_or(std::string());
        return kept_.parts.add(key, Part{{shared, range, framed, whole, cut.rest, std::move(left_open)},
                                         std::make_shared<const std::vector<Range>>(std::move(words))});
    };
    // The words of the body from the part at `broken`, which starts at `from` and reads with an error alone,
    // read with the parts after it up to where that reading falls back in step with theirs, relative to
    // `from`, and the part from which they stand for it. None where it does not within a window of a few
    // dozen parts, or where `missed` tells why.
    struct Window {
        std::size_t resume = 0;
        PartWords words;
        /// Whether the parts from `resume` on lie within the error that the grammar made of the document's
        /// environment.
        bool in_error = false;
    };
    std::vector<projection::KeptWindow<PartWords>> windows;
    const ScopeExit keep_windows([&] {
        if (!stop.stop_requested())
            kept_.windows = std::move(windows);
    });
    const auto read_window = [&](std::size_t broken, std::size_t from) -> std::optional<Window> {
        if (const auto earlier = std::ranges::find_if(
                kept_.windows, [&](const auto& window) { return window.holds(text, cuts, broken, from); });
            earlier != kept_.windows.end()) {
            windows.push_back(*earlier);
            return Window{broken + earlier->stood_for, earlier->result, earlier->in_error};
        }
        // A window reaches neither the document's end, a part of its own, nor the rest from a part left open.
        for (std::size_t count = projection::window_parts;
             count <= 8 * projection::window_parts && broken + count + 1 < cuts.size() &&
             !cuts[broken + count].rest;
             count *= 2) {
            const std::size_t last = broken + count;
            const std::size_t end = cuts[last].end;
            const std::string read_as = std::string(projection::rest_frame)
                                            .append(text.substr(from, end - from))
                                            .append(projection::body_end_frame);
            std::optional<Reading> reading;
            if (const auto turn = LongTreeTurn::take(read_as.size(), stop))
                reading = read_as_tex(read_as, stop, kept_.theorems);
            if (!reading) {
                missed = Missed::Stopped;
                return std::nullopt;
            }
            read += end - from;
            const std::size_t framed = projection::rest_frame.size();
            std::vector<Range> words;
            // The document's end, read alone, holds no words.
            bool ends_alike = true;
            for (const Range word : reading->words(read_as)) {
                if (word.start >= framed && word.end <= framed + end - from)
                    words.push_back(word.shifted(static_cast<std::ptrdiff_t>(from) -
                                                 static_cast<std::ptrdiff_t>(framed)));
                ends_alike = ends_alike && word.end <= framed + end - from;
            }
            const auto first_from = [&](std::size_t at) {
                return std::ranges::lower_bound(words, at, {}, &Range::start);
            };
            const auto alike = [&](std::size_t index) {
                const std::size_t start = cuts[index - 1].end;
                const std::optional<std::uint64_t> key =
                    missed == Missed::No ? part_at(cuts[index], start) : std::nullopt;
                if (!key || !kept_.parts.at(*key).whole)
                    return false;
                const std::vector<Range>& alone = *kept_.parts.at(*key).words;
                const auto in_window = std::ranges::subrange(first_from(start), first_from(cuts[index].end));
                return std::ranges::equal(in_window, alone, {}, [&](const Range& word) {
                    return word.shifted(-static_cast<std::ptrdiff_t>(start));
                });
            };
            const std::optional<std::size_t> resume = projection::back_in_step(
                reading->root(), broken, last, ends_alike,
                [&](std::size_t index) { return framed + cuts[index - 1].end - from; }, alike);
            if (missed != Missed::No)
                return std::nullopt;
            if (resume) {
                const bool in_error =
                    open_at(reading->root(), projection::document_in_frame,
                            framed + cuts[*resume - 1].end - from) == OpenAt::ParagraphsInError;
                words.erase(first_from(cuts[*resume - 1].end), words.end());
                for (Range& word : words)
                    word = word.shifted(-static_cast<std::ptrdiff_t>(from));
                projection::KeptWindow<PartWords> window{
                    std::string(text.substr(from, end - from)),
                    {},
                    *resume - broken,
                    std::make_shared<const std::vector<Range>>(std::move(words)),
                    in_error};
                for (std::size_t index = broken; index <= last; ++index)
                    window.ends.push_back(cuts[index].end - from);
                windows.push_back(window);
                return Window{*resume, std::move(window.result), in_error};
            }
            // What reads otherwise at the window's end, as the pairs of environments that the broken part
            // shifted, mostly does so to the text's end: a wider window would be read for nothing.
            if (!ends_alike)
                break;
        }
        return std::nullopt;
    };
    const auto stopped = [&] {
        keep_read();
        last_read_ = read;
        return ProseParts{};
    };

    // Whether a window stood for some parts, which the next call then finds by their bytes.
    bool windowed = false;
    // Where the first window that fell back in step within the error that the grammar made of the document's
    // environment was read from, and how many parts came before it. A part after it that reads with an error
    // alone is read with that one: behind a frame of its own, an `\end` in it may close the document's
    // environment, which in the whole text the error has left unpaired, so that it reads as a plain command.
    std::optional<std::pair<std::size_t, std::size_t>> in_error;
    // Where the part that begins a formula's environment left open to the text's end starts, and how many
    // parts came before it: a part within it that does not read there as alone has the rest read from there,
    // or from itself on within the environment.
    std::optional<std::pair<std::size_t, std::size_t>> left_open;
    // Where a part that the cuts did not tell leaves such an environment open, what the parts after it are
    // read behind, and its `\begin`.
    std::string open_frame;
    std::string_view open_within;
    bool read_left_open = false;
    std::size_t start = 0;
    for (std::size_t index = 0; index < cuts.size();) {
        // A book has thousands of parts: a call that was cancelled while it went through those it read
        // before ends there too.
        if (stop.stop_requested())
            return stopped();
        projection::Cut cut = cuts[index];
        if (!open_within.empty())
            cut = {cut.end, open_frame, {}, false, open_within};
        const std::optional<std::uint64_t> key = part_at(cut, start);
        if (!key)
            return missed == Missed::SharedHash ? read_whole(read) : stopped();
        const Part& found = kept_.parts.at(*key);
        if (!found.whole && left_open) {
            // Where the chunks find that environment still left open alone, this part ends nothing begun
            // before it: those before it read within the environment as they do in the whole text, and so
            // does all from this one on, read within it. Else all from the part that begins it is the rest.
            if (!kept_.text.carried() && kept_.text.cuts_within_formula())
                return read_rest(start, open_frame, read, std::move(result), false);
            result.parts.resize(left_open->second);
            return read_rest(left_open->first, projection::rest_frame, read, std::move(result));
        }
        if (!found.whole && !found.left_open.empty() && !left_open) {
            // It begins a formula's environment that runs on to the text's end: read as it stands, it reads
            // as in the whole text, and the parts after it are read within that environment.
            left_open.emplace(start, result.parts.size());
            open_frame = std::string(projection::rest_frame).append(found.left_open).append("\n");
            open_within =
                std::string_view(open_frame).substr(projection::rest_frame.size(), found.left_open.size());
            read_left_open = true;
            result.parts.push_back({start, found.words});
            start = cut.end;
            ++index;
            continue;
        }
        if (!found.whole) {
            // Read alone it is broken, and so the reading of what follows it may depend on what it holds. It
            // is kept, so that a pause without an edit knows it again without reading it.
            if (in_error) {
                result.parts.resize(in_error->second);
                return read_rest(in_error->first, projection::rest_frame, read, std::move(result));
            }
            if (start > 0 && projection::windows_end_as_text(cuts)) {
                if (std::optional<Window> window = read_window(index, start)) {
                    if (window->in_error)
                        in_error.emplace(start, result.parts.size());
                    result.parts.push_back({start, std::move(window->words)});
                    windowed = true;
                    index = window->resume;
                    start = cuts[index - 1].end;
                    continue;
                }
                if (missed == Missed::SharedHash)
                    return read_whole(read);
                if (missed == Missed::Stopped)
                    return stopped();
            }
            return read_rest(start, start == 0 ? cut.before : projection::rest_frame, read,
                             std::move(result));
        }
        result.parts.push_back({start, found.words});
        placed.push_back({Range::sized(start, cut.end - start), *key});
        start = cut.end;
        ++index;
    }
    read_in_parts = !windowed;
    kept_.read_left_open = read_left_open;
    last_read_ = read;
    if (cuts.back().rest) {
        // The rest stands for many parts of the text once the environment is ended: those read before are
        // kept for then, as while the text is read whole. The rests of other versions are not: each holds
        // its version of the text, and a key typed in the rest makes a new one at every pause.
        kept_.parts.drop_rests();
        keep_read();
        return result;
    }
    // A window stands for some parts.
    kept_.last_count = windowed ? cuts.size() : result.parts.size();
    // Carried over an edit, the cuts may join parts into one, and a window stands for the parts it read:
    // those read before are kept for when the text is cut by its own chunks again, or mended.
    if (kept_.text.carried() || windowed)
        keep_read();
    else
        kept_.parts.keep_found();
    return result;
}

std::size_t ProseReader::last_read() const {
    const std::scoped_lock lock(mutex_);
    return last_read_;
}

std::size_t ProseReader::last_looked_at() const {
    const std::scoped_lock lock(mutex_);
    return last_looked_at_;
}

}  // namespace quorbin::latex::spelling
