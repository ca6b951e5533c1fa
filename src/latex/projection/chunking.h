#pragma once

#include "latex/projection/chunk.h"
#include "latex/projection/lexer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What cutting a text into chunks shares between its steps: the record of each line, the scan of the body
// that fills it in and the reading it keeps for the next version of the text, and the grouping of the lines
// into chunks.
namespace quorbin::latex::projection::chunking {

/// How a line starts.
enum class LineKind : std::uint8_t { Begin, DisplayBracket, DisplayDollars, Heading, Other };

/// The working record of one line.
struct Line {
    std::size_t start = 0;
    /// The end of the content, before the line feed and the carriage returns before it.
    std::size_t end = 0;
    /// Past the line feed.
    std::size_t next = 0;
    /// The line of the `\end` that matches an environment this line begins; its own index until found.
    std::size_t close = 0;
    /// The line where what the scan passes over from this line on (`\iffalse` up to its `\fi`, a
    /// definition's body) ends; its own index when that ends on this line or nothing is passed over.
    std::size_t hidden_through = 0;
    std::int32_t depth = 0;
    std::uint32_t dollars = 0;
    /// Where an `\end{document}` on this line starts.
    std::size_t doc_end_at = 0;
    LineKind kind = LineKind::Other;
    bool blank = true;
    bool unclosed = false;
    /// What `\iffalse` or a definition on it passes over finds no end: one typed anywhere after ends it.
    bool hides_to_end = false;
    /// A definition's body on it finds no close.
    bool definition_open = false;
    bool stray_end = false;
    bool display_close = false;
    bool doc_begin = false;
    bool doc_end = false;
    /// It holds only commands that end the paragraph before it, as `\par` or `\medskip`, with at most a
    /// `\noindent` for the next one and a comment: the paragraph's chunk ends with it.
    bool ends_paragraph = false;
    /// A `$` formula begun on a line before it is still open where its text starts, as TeX reads it: the
    /// line goes on the formula, and a chunk that ends before it would read its closing dollar as an opening.
    bool in_formula = false;
    /// It lies in a merge conflict, from its `<<<<<<<` line through its `>>>>>>>` line.
    bool in_conflict = false;
    /// On a conflict's first line, the conflict's last line; the line's own index otherwise.
    std::size_t conflict_through = 0;
};

LineKind classify(std::string_view content);

/// Whether `content` is a run of control words that TeX ends a paragraph at, as `\par`, `\medskip` or
/// `\smallskip\noindent`, and nothing else but blanks and a comment. A vertical skip in a paragraph ends it;
/// `\noindent` and `\indent` start the next one and end none, so a line of them alone ends nothing.
bool ends_tex_paragraph(std::string_view content);

/// An environment open at a line's start: where its name lies in the text, and the line that begins it.
struct OpenAt {
    std::size_t name_at = 0;
    std::size_t name_size = 0;
    std::size_t line = 0;
};

/// What the reading of the body carries over the start of a line that it reads from the line's start.
struct Mark {
    std::size_t line = 0;
    /// How far the reading before the line read ahead: text changed from there on leaves all that it read
    /// before the line as it was. `read_to_end` where it read to the text's end, which text put after would
    /// change.
    std::size_t read_to = 0;
    std::vector<OpenAt> open;
    DollarState dollars;
    std::size_t formula_environments = 0;
    /// Of the searches for the ends of definitions (`Lookahead`): how much they read, whether one read to
    /// the text's end, and how far those that found no close read.
    std::size_t spent = 0;
    bool ran_out = false;
    std::size_t open_reach = 0;
    /// How many verbatim bodies without an end, and ends that close none, came before the line, and whether
    /// what `\iffalse` passes over ran to the text's end.
    std::size_t unended = 0;
    std::size_t stray_ends = 0;
    bool hidden_to_end = false;
};

constexpr std::size_t read_to_end = std::numeric_limits<std::size_t>::max();

/// How many lines apart the marks are kept: a key reads again at most about twice as many.
constexpr std::size_t mark_every = 8;

/// A reading of a text's body, kept to read the next version of the text from.
struct Kept {
    std::string text;
    std::vector<Line> lines;
    std::optional<std::size_t> doc_begin;
    /// A merge conflict's lines are passed over whole, which lines far apart decide.
    bool conflicts = false;
    std::vector<Mark> marks;
    /// The environments open at the end.
    std::vector<OpenAt> left_open;
    std::vector<std::string> unended;
    std::vector<std::string> stray_ends;
    bool hidden_to_end = false;
    std::size_t spent = 0;
    bool ran_out = false;
    std::size_t open_reach = 0;
    bool ended = false;
    std::size_t end_at = 0;
};

/// A version of a kept reading's text: its first `prefix` bytes and its last from the old `old_end` on are
/// the kept text's, moved by `shift` bytes and `lines` lines.
struct Edited {
    const Kept& old;
    std::size_t prefix = 0;
    std::size_t old_end = 0;
    std::ptrdiff_t shift = 0;
    std::ptrdiff_t lines = 0;

    std::size_t moved(std::size_t offset) const {
        return offset >= old_end && offset != read_to_end
                   ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shift)
                   : offset;
    }
    std::size_t moved_line(std::size_t line) const {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line) + lines);
    }
};

/// Reads the body's lines token by token: their depths, their environments and where the body ends. What TeX
/// passes over it passes over as the scanner does: verbatim bodies, what `\iffalse` skips, and definitions.
/// It may keep marks of what it carries at line starts, and read a version of a kept reading's text from the
/// last mark before the edit up to the first line after it where it carries what the kept reading did.
class BodyScan {
public:
    BodyScan(std::string_view text, std::vector<Line>& lines, Chunked& chunked,
             std::vector<Mark>* marks = nullptr);
    ~BodyScan();

    void run(std::size_t first);

    enum class Resumed : std::uint8_t {
        Yes,
        /// No mark of the kept reading serves; nothing was read.
        NoMark,
        /// What the searches read would have run out of their allowance in a whole reading, which the text
        /// must then have, from the start.
        OutOfAllowance,
    };

    /// Reads the text as `edited` tells it from the kept reading, which must have read the body from the same
    /// line.
    Resumed resume(const Edited& edited);

    /// How many lines it read token by token.
    std::size_t lines_read() const;

    /// What it carried at the end, for the next reading.
    void keep(Kept& kept) const;

private:
    /// The scan lies in its source file alone, where the compiler may fold its steps into one another, as it
    /// must to read a token quickly.
    struct State;
    std::unique_ptr<State> state_;
};

/// The lines of `text`, with the line that begins its document and how far a group that the preamble leaves
/// open reads on, as `document_begin` finds them.
struct CutText {
    std::vector<Line> lines;
    std::optional<std::size_t> doc_begin;
    std::size_t preamble_reach = 0;

    std::size_t body() const { return doc_begin ? *doc_begin + 1 : 0; }
};

/// The chunks of the lines of `text` that the body's scan has read.
void group_lines(std::string_view text, const CutText& cut, Chunked& chunked);

}  // namespace quorbin::latex::projection::chunking
