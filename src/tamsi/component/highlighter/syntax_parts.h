#pragma once

#include "support/rope.h"
#include "syntax/parser.h"
#include "syntax/query.h"
#include "tamsi/component/highlighter/capture_list.h"
#include "tamsi/component/highlighter/folds.h"
#include "tamsi/component/highlighter/text_cutter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorbin::tamsi::highlighter {

/// The syntax of a long text as the parts that a `TextCutter` cuts it into, each read alone: for each its
/// captures as compact runs, its folds and headings and whether it reads with an error. Trees are kept only
/// for the parts shown or edited last, so that the text's syntax takes a small part of what one tree of the
/// whole would.
///
/// A part that reads with an error is read together with the parts after it until what it left open closes
/// or the part after reads as it does alone: the error then stays within the parts read together, which are
/// kept as one part, and the rest of the text reads as it did. Whether an error stays is found once, and kept
/// while the part's errors stay the same through edits, so that a key in a part with an error, like any
/// other, reads one part again. Only a text that cannot be cut, or whose error runs on past a bound, is read
/// whole, with its tree kept to read it again until its parts read alone once more. The rest of a text in
/// which an environment is begun and never ended is one part that keeps its tree, and is asked for its
/// colours and folds as the whole reading is: the error it reads with runs to the text's end.
class SyntaxParts {
public:
    struct Reading {
        syntax::Parser& parser;
        const syntax::Query& highlight;
        const syntax::Query* folds;
        /// How far the parser's shorthand reads around a byte.
        size_t reach;
        /// Asked which headings a heading of a later part ends.
        syntax::Language grammar;
    };

    /// Whether any part reads with an error or a missing node.
    bool has_errors() const;
    /// The range of the part, or of the parts read together, that holds `offset`, or of the text when it is
    /// read whole.
    std::optional<Range> part_at(size_t offset) const;
    bool empty() const { return parts_.empty() && !whole_; }
    /// Whether the text is read whole for now, its parts not reading alone.
    bool is_read_whole() const { return whole_.has_value(); }
    /// While the text is read whole, the tree of that reading, which the colours and folds are asked of as
    /// of one tree of the text: the parts give none then.
    const syntax::Tree* whole_tree() const { return whole_ && whole_->tree ? &*whole_->tree : nullptr; }
    /// A copy that shares the parts' syntax and the nodes of their trees.
    SyntaxParts clone() const;
    /// How many parts keep a tree.
    size_t trees_kept() const;

    /// Moves the parts along with an edit of the text, which `text` is the result of; the captures of the
    /// parts that it touches move as a tree's would, until `parse`. Without `text`, as when more edits
    /// follow, the trees of those parts are dropped.
    void edit(const syntax::Edit& edit, const Rope* text);
    /// The same for edits made one after another, without the text, as the many edits of a Replace All: a
    /// part that several of them touch has its captures moved through them all in place.
    void edit(std::span<const syntax::Edit> edits);

    /// Brings the parts up to `text`, reading again those that the edits since the last call touched or that
    /// the cut moved. `edited` is what those edits wrote. The ranges that were read again, or none when the
    /// budget ran out, in which case nothing changed.
    std::optional<std::vector<Range>> parse(const Rope& text, TextCutter& cutter, const Reading& reading,
                                            std::span<const Range> edited, const syntax::Budget& budget);

    /// Appends the captures of `highlight` that lie in `range` of `text`, part after part, and marks those
    /// parts as shown.
    void captures_in(const Rope& text, Range range, const syntax::Query& highlight,
                     std::vector<FoundCapture>& out);

    /// What folds over any of the rows from `first_row` to `last_row`, or ends on the row before them, as the
    /// whole text's tree would give it, unsorted. Only the parts about those rows are read, with the folds
    /// across parts put together at the last parse, so that the rows of a screen cost what they hold.
    std::vector<FoldRange> fold_ranges(const Rope& text, size_t first_row, size_t last_row,
                                       const syntax::Query* fold_query) const;

private:
    struct Run {
        std::uint32_t start;
        std::uint32_t length;
        std::uint32_t name;
    };

    /// A heading, or the end of an environment begun in an earlier part, which ends the headings still open.
    struct Boundary {
        std::uint32_t at;
        /// Where the content before it in this part ends, if any lies there.
        std::optional<std::uint32_t> content_before;
        /// Of the heading; none for an environment's end, which ends every heading.
        std::optional<int> level;
        /// The heading's command, as `\\section*`.
        std::string command;
        /// Whether a heading runs on past this part's content, into the parts after it.
        bool runs_on = false;

        bool operator==(const Boundary&) const = default;
    };

    /// What a part's reading gives, offsets from the part's start. Shared between copies.
    struct Syntax {
        std::vector<Run> runs;
        /// Of what folds within the part, the lines, from the part's first.
        std::vector<FoldRange> folds;
        std::vector<Boundary> boundaries;
        /// Environments that open here and close in a later part.
        std::vector<std::uint32_t> opens;
        /// Of the environments that opened in an earlier part, where they close here.
        std::vector<std::uint32_t> closes;
        std::optional<std::uint32_t> content_end;
        bool has_error = false;
        /// The outermost errors and missing nodes, from the part's start, moved along with edits: an edit
        /// that leaves them as they were leaves what they reach as it was.
        std::vector<Range> errors;
        /// Whether its errors were found to stay within it: the part after it reads as it does alone when
        /// read together with it.
        bool error_stays = false;

        /// Whether its headings, environments and content are placed as those of `other` may be, which ends
        /// the headings and environments of other parts alike.
        bool shaped_as(const Syntax& other) const {
            return std::ranges::equal(boundaries, other.boundaries,
                                      [](const Boundary& a, const Boundary& b) {
                                          return a.content_before.has_value() ==
                                                     b.content_before.has_value() &&
                                                 a.level == b.level && a.command == b.command &&
                                                 a.runs_on == b.runs_on;
                                      }) &&
                   opens.size() == other.opens.size() && closes.size() == other.closes.size() &&
                   content_end.has_value() == other.content_end.has_value();
        }
        /// Whether it folds as `other` does, and ends the headings and environments of other parts alike.
        bool folds_as(const Syntax& other) const {
            return folds == other.folds && boundaries == other.boundaries && opens == other.opens &&
                   closes == other.closes && content_end == other.content_end;
        }
    };

    struct Part {
        /// Of its reading: a part read again is given another.
        std::uint64_t id = 0;
        Range range;
        std::string before;
        std::string after;
        /// Never made const: an edit changes in place one that no copy shares.
        std::shared_ptr<const Syntax> syntax;
        /// Of `before`, the part and `after`, edited along with the text when it is kept.
        std::optional<syntax::Tree> tree;
        /// Since the last parse.
        bool edited = false;
        /// When the part was last shown.
        std::uint64_t shown = 0;
        /// Whether it holds several of the cutter's parts, read together for an error that does not stay
        /// within the first.
        bool joined = false;
        /// Whether it is the text's rest after an environment never ended, which keeps its tree and has
        /// no captures or folds of its own summarised.
        bool rest = false;
        /// Of the rest, where it begins in the text, moved along with edits before it: an edit of several
        /// replacements then moves its tree too.
        TextPoint start_point;
    };

    /// An edit within a part, from the part's start: `start` to `old_end` became `start` to `new_end`.
    struct PartEdit {
        size_t start;
        size_t old_end;
        size_t new_end;
    };
    /// The syntax that the edits of a batch gave the parts they touched, with the edits that its runs are yet
    /// to follow, in turn: a part that many of them touch moves its runs through them all at once.
    using Edited = std::unordered_map<const Syntax*, std::vector<PartEdit>>;
    void follow_edit(Part& part, const syntax::Edit& edit, const Rope* text, Edited& edited);
    /// Moves the runs of each syntax along with its edits.
    static void move_runs(Edited& edited);

    /// Without syntax if the budget ran out. From `old`'s tree, when it was edited along with the text.
    Part read_part(Range range, const TextCut& cut, const Rope& text, const Reading& reading,
                   TextCutter& cutter, std::span<const Range> edited, Part* old,
                   const syntax::Budget& budget);
    /// Of the part of `text` at `range`, whose bytes begin at `offset` of `source`, read as `tree`.
    Syntax summarise(const syntax::Tree& tree, syntax::Source source, size_t offset, Range range,
                     const Rope& text, const Reading& reading, TextCutter& cutter) const;
    /// The hull of the runs that differ between two readings of a part, the first moved along with the edits
    /// between them; none if they are the same.
    static std::optional<Range> changed_runs(std::span<const Run> before, std::span<const Run> after);
    /// Reads each part that reads with an error not known to stay within it together with the parts after
    /// it, until what it left open closes or the part after reads as it does alone. False if that runs past
    /// a bound and the text must be read whole; none if the budget ran out.
    std::optional<bool> join_broken(std::vector<Part>& parts, const Rope& text, const Reading& reading,
                                    TextCutter& cutter, std::span<const Range> edited,
                                    const syntax::Budget& budget, std::vector<Range>& read_again);
    /// Appends the captures of `highlight` in `range` of `text` that the tree of `rest`, the part that is the
    /// text's rest, gives.
    static void rest_captures_in(const Part& rest, const Rope& text, Range range,
                                 const syntax::Query& highlight, std::vector<FoundCapture>& out);
    /// Of the rest of the text read again as `part`, where its syntax changed since `old`, read before it,
    /// in the text: all of it without `old`'s tree.
    static std::vector<Range> rest_changes(const Part& part, const Part* old);
    /// Drops the trees of all parts but the rest and those shown or edited last.
    void keep_trees();
    /// Reads `text` whole in place of its parts: where its syntax changed since the last whole reading, all
    /// of it without one; none if the budget ran out.
    std::optional<std::vector<Range>> read_whole(const Rope& text, const Reading& reading,
                                                 std::span<const Range> edited, const syntax::Budget& budget);
    std::span<const Part> shown_parts() const;

    /// Where a fold across parts begins or ends: a place that a part's reading found, told by which it is, so
    /// that it moves with the part and with edits within it that leave the part's shape as it was.
    struct Anchor {
        enum class Kind : std::uint8_t {
            /// A boundary's place.
            At,
            /// Where the content before a boundary ends.
            ContentBefore,
            ContentEnd,
            Open,
            Close,
        };
        std::uint64_t part = 0;
        Kind kind = Kind::At;
        std::uint32_t index = 0;

        bool operator==(const Anchor&) const = default;
    };
    struct Fold {
        Anchor start;
        Anchor end;
    };
    struct OpenHeading {
        Anchor start;
        std::string command;
        /// Those that end within their part have their folds among the part's; they stand here only for
        /// which headings the next ones end.
        bool runs_on = false;

        bool operator==(const OpenHeading&) const = default;
    };
    /// What the folds across parts leave open where a part begins.
    struct Carry {
        std::vector<OpenHeading> headings;
        std::vector<Anchor> environments;
        std::optional<Anchor> content_end;

        bool operator==(const Carry&) const = default;
    };
    /// Of one part, what was open where it begins and the folds across parts that end in it.
    struct Step {
        Carry before;
        std::vector<Fold> ends;
    };
    /// The folds across parts, put together once and, after each parse, again only from the first part that
    /// changed until what is open after a part is what it was.
    struct Assembly {
        /// Of the parts, in order.
        std::vector<std::uint64_t> ids;
        std::vector<std::shared_ptr<const Step>> steps;
        /// The headings still open at the text's end, which it ends.
        std::vector<Fold> last;
        /// The parts' places by their ids, sorted by id.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> places;
    };
    /// Of how many of the headings open, outermost first, a heading is held, by the commands of those and its
    /// own.
    using Holding = std::map<std::string, size_t>;

    /// Puts the folds across parts together again from the first part that differs from the last time.
    void assemble(const Rope& text, const Reading& reading, const TextCutter& cutter);
    /// Where `anchor` stands in the text now; none if its part is gone.
    std::optional<size_t> offset_of(const Anchor& anchor) const;

    std::vector<Part> parts_;
    /// While the text reads whole: its one part, with its tree.
    std::optional<Part> whole_;
    std::uint64_t clock_ = 0;
    std::shared_ptr<const Assembly> assembly_;
    std::shared_ptr<const Holding> holding_ = std::make_shared<const Holding>();
};

}  // namespace quorbin::tamsi::highlighter
