#pragma once

#include "support/rope.h"
#include "syntax/parser.h"
#include "tamsi/component/highlighter/capture_list.h"
#include "tamsi/component/highlighter/injection/layers.h"
#include "tamsi/component/highlighter/syntax_parts.h"

#include <mutex>
#include <stop_token>

namespace quorbin::tamsi::highlighter {

/// Highlights one text in one language, and follows its edits. One thread at a time may use it. Its trees are
/// freed on a thread of their own, so dropping it never stalls a frame.
class SyntaxHighlighter {
public:
    /// A language that is unknown or has a faulty query is logged, and treated as "text".
    explicit SyntaxHighlighter(std::string_view language);
    SyntaxHighlighter(const SyntaxHighlighter&) = delete;
    ~SyntaxHighlighter();

    /// A copy that shares the nodes of its trees, for another thread to `parse`.
    std::unique_ptr<SyntaxHighlighter> clone() const;
    /// The same, with the captures that this one keeps, which its parse brings up to its tree.
    std::unique_ptr<SyntaxHighlighter> clone_to_parse() const;

    const std::string& language() const { return config_->name; }
    const Rope& text() const { return text_; }
    /// Whether a parse left a tree or, for a long text, its parts.
    bool has_tree() const { return tree_.has_value() || has_parts(); }
    /// Whether the text is long enough to be read in parts, and reads in them.
    bool is_read_in_parts() const { return parts_ && !parts_->empty() && !parts_->is_read_whole(); }
    /// Of a long text read in parts, how many parts keep their trees; none otherwise.
    size_t part_trees_kept() const { return parts_ ? parts_->trees_kept() : 0; }
    /// Of a long text read in parts, the range of the part, or of the parts read together for an error, that
    /// holds `offset`.
    std::optional<Range> part_at(size_t offset) const {
        return parts_ ? parts_->part_at(offset) : std::nullopt;
    }
    /// Whether the tree of the last parse holds an error or a missing node.
    bool has_syntax_errors() const;
    const InjectionSet& injections() const { return injections_; }

    /// Takes `text`, to which `edits` led, without parsing it. Until `parse`, the old colours move along with
    /// the edits; with no edits given they are forgotten.
    void edit_tree(std::span<const syntax::Edit> edits, const Rope& text);
    /// Catches up with the text. False if `budget` runs out; a later call can still finish the work.
    bool parse(const syntax::Budget& budget = {});
    /// `edit_tree`, then `parse`.
    bool update_edits(std::span<const syntax::Edit> edits, const Rope& text,
                      const syntax::Budget& budget = {});
    /// Parses `text` from scratch, unless it is the current one.
    void replace_text(const Rope& text);
    /// Has the grammar read the text as `apart` writes it, in place of its language's own reading, as a
    /// LaTeX chapter reads with the theorems that its main file declares; none for the language's own. Until
    /// `parse`, the colours stay those of the reading before; the parse reads again only what the two
    /// readings write otherwise, and for a text read in parts, every part.
    void read_as(syntax::Shorthand::Apart apart);

    /// Pieces that tile `range`. Asking again for the same range runs no query.
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver& resolver);
    /// Whether the last parse left the colours of every range asked for since the parse before as they
    /// were, moved along with the edits: a view that drew those ranges then shows what it would draw again.
    /// False when nothing was asked, or when the parse started from scratch.
    bool kept_colours() const { return kept_colours_; }
    /// Whether this one was asked, since its last parse, for colours of a range that `parsed`, a copy of it
    /// parsed since (`clone_to_parse`), did not bring up to its tree.
    bool asked_beyond(const SyntaxHighlighter& parsed) const;

    /// What can be folded around the rows from `first_row` to `last_row`, in order.
    std::vector<FoldRange> fold_ranges(size_t first_row = 0, size_t last_row = SIZE_MAX) const;
    /// The same as `fold_ranges()`, from `before`, those of the text that the last parse started from moved
    /// along with the edits since (`shift_fold_ranges`), and the ranges that those edits wrote
    /// (`note_edited_range`). Only the rows where the text or its syntax changed are searched again, unless
    /// the last parse started from scratch.
    std::vector<FoldRange> refresh_fold_ranges(std::vector<FoldRange> before,
                                               std::span<const Range> edited) const;

private:
    enum class Progress { Edited, TreeParsed, Complete };

    struct KeptCaptures {
        CaptureList captures;
        /// Since the last parse.
        bool asked = true;
    };

    /// One cutter for a highlighter and its copies, which parse one after another: it cuts a text again only
    /// around what changed since the text it cut last.
    struct SharedCutter {
        std::mutex mutex;
        std::unique_ptr<TextCutter> cutter;
    };

    SyntaxHighlighter() = default;
    /// Whether the syntax is that of a reading in parts; until the first one is complete, a text that has
    /// just grown long keeps its tree.
    bool has_parts() const { return parts_ && !parts_->empty(); }
    bool reads_in_parts() const;
    bool parse_parts(const syntax::Budget& budget);
    Result<void> load(std::string_view language);
    bool parse_tree(const syntax::Budget& budget);
    void forget_syntax();
    /// What the highlight query finds in `range`; what it found before `stop` was requested, once it is.
    std::vector<FoundCapture> captures_in(Range range, const std::stop_token& stop = {});
    void remember_captures(CaptureList captures);
    /// Brings the captures kept to a tree just parsed. False, with none kept, if `stop` was requested
    /// meanwhile.
    bool refresh_captures(const std::stop_token& stop);

    std::shared_ptr<const LanguageConfig> config_;
    /// Null without a grammar.
    std::shared_ptr<const LanguageQueries> queries_;
    std::optional<syntax::Parser> parser_;
    syntax::QueryCursor cursor_;

    Rope text_;
    std::optional<syntax::Tree> tree_;
    /// In place of `tree_`, for a long text of a language with a cutter. A text that grows long, or one read
    /// in parts that grows short, keeps the syntax it had until the other reading is complete, so that its
    /// colours and folds do not go while a parse on a budget gives up on reading it afresh.
    std::optional<SyntaxParts> parts_;
    std::shared_ptr<SharedCutter> cutter_;
    InjectionSet injections_;
    Progress progress_ = Progress::Edited;
    /// Whether the last parse had a limit, in which case those of deferred injections have one too.
    bool is_time_limited_ = false;
    /// Since the last parse, the grammar reads the text otherwise (`read_as`).
    bool read_otherwise_ = false;
    /// Where the last parse changed the syntax, in the present text; none if it started from scratch.
    std::optional<std::vector<Range>> syntax_changes_;
    /// Those of the ranges asked for last, the latest last: a frame that highlights the lines around folds
    /// apart asks for several. A parse keeps those asked for since the one before, and queries them again
    /// only where the text or its syntax changed.
    std::vector<KeptCaptures> recent_captures_;
    /// What the edits since the last parse wrote, in the present text.
    std::vector<Range> edited_since_parse_;
    /// Since the last parse, colours were asked for a range with too many captures to keep.
    bool asked_unkept_ = false;
    bool kept_colours_ = false;
};

/// How many parses of a tree the highlighters of this process have begun, whether or not they finished: it
/// tells whether an edit had its text parsed again. Any thread.
size_t syntax_trees_parsed();

}  // namespace quorbin::tamsi::highlighter
