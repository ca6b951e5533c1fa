#pragma once

#include "support/range.h"
#include "syntax/budget.h"
#include "syntax/tree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbin::latex {

/// The syntax tree of `text`; malformed LaTeX gives error nodes. Nothing only if `budget` runs out.
/// Any thread may call it. A tree takes some fifty times the text's size: prefer the scanner for whole files.
std::optional<syntax::Tree> parse(std::string_view text, const syntax::Budget& budget = {});

/// A copy of `text` in which the argument of each `\verb` or `\lstinline` closed on its line, as in
/// `\verb|$|`, and the name of each label and reference to one closed on its line, as in `\ref{a(b) $x$}`,
/// read as `parse` reads them: the verbatim argument's dollars, braces, percent signs, backslashes and other
/// special characters written as letters and its delimiters as full stops, and the bytes of a name that the
/// grammar takes for prose or a formula as letters, byte for byte in place; so too the body of a verbatim
/// environment that the grammar would read as LaTeX, such as `Verbatim`. None where nothing needs it.
std::optional<std::string> arguments_apart(std::string_view text);

/// Whether a text whose tree is `root` reads the same within a longer one, from a place where nothing is
/// open but the document's environment: it holds no error, or only those that the text closes itself, and
/// no `\end` that it reads as a plain command, which within an environment would end that one. The grammar
/// reads an item's label of words only, and leaves the `[` of one as `\item[(a)]` an error that the item
/// reads on past and the label's `]` ends.
bool reads_alone(syntax::Node root, std::string_view text);

/// Whether a text whose tree is `root` reads as it does within a longer one in which environments are begun
/// and never ended before it or in it, as an align left open: within the error that the grammar makes of all
/// from the first of them to the text's end, where it holds the `\begin` of the document's environment and
/// `open`, that one ended by nothing, with nothing else left open, every piece whole, and the document's end
/// read as the error reads it. Where `around` is given, the `\begin` of each environment that it takes may
/// come before that of `open`, as of a lemma, a proof or a list that holds an align, and its end after it,
/// which the grammar then reads as an error of its own within the formula.
bool reads_alone_left_open(syntax::Node root, std::string_view text, std::string_view open,
                           const std::function<bool(std::string_view)>& around = {});

/// What the tree of a text that holds the document's `\begin`, as a stretch of a body read behind it, holds
/// open at a place.
enum class OpenAt : std::uint8_t {
    /// A group, a formula, an error, a verbatim or mathematical environment; or nothing, as
    /// after an `\end` that closed the document's environment.
    Other,
    /// Environments of paragraphs alone: the document's, and others begun within it and not yet ended, as a
    /// proof whose end the document's end takes. Headings and lists' items, whose bodies run on, and runs of
    /// words may hold it too.
    Paragraphs,
    /// The same, but the document's environment is what the grammar made of it in recovering from an error
    /// before the place, its `\begin` paired with no end: an `\end` after the place, which would close it,
    /// reads as a plain command there.
    ParagraphsInError,
};

/// What the tree `root` of a text whose document's `\begin` stands at `document` holds open at `at`.
OpenAt open_at(syntax::Node root, std::size_t document, std::size_t at);

/// A tree with the bytes that it was read from, kept so that an edited text is read again from it.
struct Parsed {
    std::string bytes;
    syntax::Tree tree;
    /// Where the last reading, read from the tree before it or that tree edited, as for an equal text, a word
    /// or blanks resized, kept that tree's nodes: those that end before `kept_before` are those of the tree
    /// before, unchanged, and those that start at `kept_after` or later those after the edit, moved with the
    /// text. None when it read the text whole, or read it again into a tree that holds an error.
    std::optional<std::size_t> kept_before;
    std::size_t kept_after = 0;
};

/// The syntax tree of `text`, the same as `parse` gives, read again from `last` where it is the tree of an
/// earlier text: only what lies around the bytes that differ is parsed, and an equal text is not parsed at
/// all, nor one that only lengthens or shortens a word, as a letter typed within one does, or the blanks
/// between two tokens, as a space typed beside another: its tree is the last one's edited. `last` then holds
/// this one; nothing if `budget` runs out. Without `find_kept`, a reading parsed again leaves `kept_before`
/// empty rather than compare the two trees, for a reader that walks the tree whole.
std::optional<syntax::Tree> parse(std::string_view text, std::optional<Parsed>& last,
                                  const syntax::Budget& budget = {}, bool find_kept = true);

/// The syntax tree of `span` of `text`, as `parse` reads those bytes alone, its nodes standing where they
/// stand in `text`: a long text cut where nothing is open reads as the trees of its pieces, each read again
/// only when the piece changes. With `old`, the tree of an earlier reading of the span, edited to this text,
/// only what lies about the edit is parsed again; `old` must have been read from the bytes as they stood,
/// and is not read from where this span's bytes are not (`reads_as_written`). Nothing if `budget` runs out.
std::optional<syntax::Tree> parse_span(std::string_view text, Range span, const syntax::Tree* old = nullptr,
                                       const syntax::Budget& budget = {});

/// The tree of `span` of `text`, as `parse_span` gives it, read again from `last`, the tree of the span of
/// `last_text` that `edit` made `text` of, read from its bytes as they stood: a word lengthened or shortened,
/// or the blanks between two tokens, give `last` edited, as for a whole text, and any other edit reads again
/// only what lies about it. Nothing if `budget` runs out.
std::optional<syntax::Tree> parse_span_again(std::string_view text, Range span, const syntax::Tree& last,
                                             std::string_view last_text, const syntax::Edit& edit,
                                             const syntax::Budget& budget = {});

/// The tree of `span` of `text`, as `parse_span` gives it, read again from `last`, the tree that it gave of
/// `last_span` of `last_text`, which starts where `span` starts and differs from it only within both:
/// where either holds bytes that the grammar reads only written otherwise, as a label's name, what lies
/// about the edit between the two as they are read is read again. Nothing if `budget` runs out.
std::optional<syntax::Tree> parse_written_span_again(std::string_view text, Range span,
                                                     const syntax::Tree& last, std::string_view last_text,
                                                     Range last_span, const syntax::Budget& budget = {});

/// Whether `parse` reads `text` from its bytes as they stand, with nothing written otherwise for the grammar,
/// as a verbatim argument.
bool reads_as_written(std::string_view text);

/// The one replacement that turns `before` into `after`: the bytes between what they share at their ends.
syntax::Edit edit_between(std::string_view before, std::string_view after);

/// A turn at holding the syntax tree of a long text, for the readings that make one of a whole book in the
/// background, as the spelling's and the formulas' when the book cannot be read in parts: each tree takes
/// some seventy megabytes, and two made at once beside the editor's own would double the program's size for
/// the seconds they take. The turns are taken one at a time in the process; a short text needs none.
class LongTreeTurn {
public:
    /// At or above this size, a text's tree waits for its turn.
    static constexpr std::size_t long_text = 256 * 1024;

    /// Waits for the turn, for a text of `size` bytes. None if `stop` ends the wait.
    static std::optional<LongTreeTurn> take(std::size_t size, const std::stop_token& stop);

    LongTreeTurn(LongTreeTurn&& other) noexcept : held_(std::exchange(other.held_, false)) {}
    LongTreeTurn& operator=(LongTreeTurn&&) = delete;
    ~LongTreeTurn();

private:
    friend class WholeTree;

    explicit LongTreeTurn(bool held) : held_(held) {}

    bool held_ = false;
};

/// What a reader of the versions of one text keeps, from one reading to the next, of the rest of the text
/// from an environment begun and not yet ended on, as a proof whose end is still to be typed: the tree of the
/// last rest read, which the readers of the process share, so that the next version's rest is read again from
/// it, only about what changed, rather than made anew at every pause in typing. Only a rest shorter than
/// `LongTreeTurn::long_text` is kept: a book's would stay beside the editor's own tree for as long as the
/// environment is left open. The tree goes once no reader keeps it, or once another long tree must be made in
/// its turn. One thread at a time uses it.
class KeptRest {
public:
    /// Keeps the last rest no longer, as once the environment is ended.
    void reset() { claim_.reset(); }

private:
    friend class WholeTree;

    /// The readers' hold on the kept rest, which lets go of it once the last of them lets go.
    std::shared_ptr<const void> claim_;
};

/// The syntax tree of a whole text, as `parse` reads it, for a reading of it in the background. That of a
/// long text is made in its turn, which lasts as long as the tree, and is shared with the other readings of
/// the same version of the text (the same string) that ask for it meanwhile, rather than made again: the
/// spelling and the formula search of a book that cannot be read in parts read it after the same pause in
/// typing, and the one would otherwise wait for the other's tree to go and then make its own, doubling the
/// time until both have read it.
class WholeTree {
public:
    /// Where some bytes of a text must be written otherwise for the grammar to read them as TeX does, as two
    /// formulas side by side: `write` gives a copy of the whole text so written, byte for byte in place, or
    /// none where it reads the text as it stands. Two that write alike have the same `key`.
    struct Apart {
        std::function<std::optional<std::string>(std::string_view text)> write;
        std::string key;
    };

    /// None if `stop` ends the wait or the parse. With `apart`, the tree is read from the copy that it gives,
    /// and shared only with the readings that ask for the same.
    static std::optional<WholeTree> of(const std::shared_ptr<const std::string>& text,
                                       const std::stop_token& stop, const Apart& apart = {});
    /// The same, of the rest of `text` from `from` read behind `before`, as the part of a book from a proof
    /// begun and not yet ended on: the tree of `before` and those bytes, shared with the readings of the same
    /// rest of the same version. With `kept`, the tree of the last rest that a reader read so, of this text
    /// or of an earlier version of it, is read again about what changed since, the same tree as a fresh
    /// reading gives, and kept in turn for the next, where the rest is not long. Where either holds a syntax
    /// error, the rest is read afresh: the grammar's recovery from it is not bound to what changed.
    static std::optional<WholeTree> of_rest(const std::shared_ptr<const std::string>& text, std::size_t from,
                                            std::string_view before, const std::stop_token& stop,
                                            const Apart& apart = {}, KeptRest* kept = nullptr);

    /// Of this reading's own clone, which one thread at a time may use.
    syntax::Node root() const { return tree_.root(); }
    /// Whether the tree was read from the copy that `apart` gave.
    bool read_apart() const { return read_apart_; }

    /// Which reading of a rest kept for its readers this tree is, for a later one to tell what changed since;
    /// none for another tree.
    std::optional<std::uint64_t> reading() const;
    /// How many bytes at the start and at the end of what the tree was read from, as the grammar reads them,
    /// stand as they stood in `earlier`, a reading of the rest of an earlier version, and are read as they
    /// were: outside them the nodes are the same as in its tree, moved with the text, and within them hold
    /// all that the edits since changed. None where this tree was not read again from that one.
    std::optional<std::pair<std::size_t, std::size_t>> alike_since(std::uint64_t earlier) const;

    /// The tree and the turn that the readings of one long text share.
    struct Shared;

private:
    WholeTree(std::shared_ptr<const Shared> shared, syntax::Tree tree, bool read_apart)
        : shared_(std::move(shared)), tree_(std::move(tree)), read_apart_(read_apart) {}

    std::shared_ptr<const Shared> shared_;
    syntax::Tree tree_;
    bool read_apart_ = false;
};

/// `text` trimmed and without one pair of surrounding braces.
std::string_view braced(std::string_view text);

/// The trimmed items of a braced comma list, such as packages or files. It may span lines and hold comments.
std::vector<std::string_view> listed(syntax::Node group, std::string_view text);

/// Whether nodes of this kind hold neither prose nor live includes: comments, keys, paths, code, definitions.
bool is_skipped(std::string_view kind);

}  // namespace quorbin::latex
