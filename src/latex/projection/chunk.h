#pragma once

#include "latex/projection/offset.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The body of a LaTeX file cut into chunks: the preamble, one chunk per heading, paragraph, environment or
// display formula, raw LaTeX where the structure is broken, and the document's end. The chunks tile the text.
namespace quorbin::latex::projection {

enum class ChunkKind : std::uint8_t {
    /// From the start through the `\begin{document}` line, with the blank lines after it.
    Preamble,
    /// A line that starts with a sectioning command, through the line where its title closes.
    Heading,
    /// Consecutive ordinary lines, through a line of only `\par` or a vertical skip that ends the paragraph;
    /// also leading blank lines without a preamble, and the empty text.
    Paragraph,
    /// A line that starts with `\begin{name}` through the line of its `\end{name}`.
    Environment,
    /// A line that starts with `\[` or `$$` through the line that closes the formula.
    Display,
    /// Lines whose structure is broken; the visual editor shows them as source.
    Raw,
    /// The `\end{document}` line and everything after it.
    DocumentEnd,
};

/// One chunk of a chunked text. Offsets are into that text.
struct ChunkSpan {
    At start;
    /// Just past the last line's line break; the next span's `start`.
    At end;
    /// Of the bytes from `start` to `end` (`chunk_hash`).
    std::uint64_t hash = 0;
    /// From `start` to the end of the last content line, without its line break; 0 without content lines.
    /// What follows is that line break and the trailing blank lines.
    Local content_len;
    /// Zero-based index of the first line in the chunked text.
    std::uint32_t first_line = 0;
    ChunkKind kind = ChunkKind::Paragraph;
    /// An environment or a verbatim body of it is left open, or an end in it closes none: the text's
    /// environments do not close inside its chunks.
    bool crosses = false;
    /// A display formula that its first line begins, or a definition's body in it, finds no close in it and
    /// seeks one over the lines after it, up to a blank line: a key there may close it.
    bool leaves_open = false;

    /// The number of its bytes.
    std::size_t size() const { return (end - start).value(); }
    /// The span's bytes of `text`, which must be the text it was made from (or the text it was moved into).
    std::string_view text(std::string_view text) const { return text.substr(start.value(), size()); }
    /// Same kind, hash, size and content length: a chunk that only moved is the same.
    bool same_as(const ChunkSpan& other) const;
    /// Whether the chunk ends in a blank line: two line feeds after its content, or one when it has none.
    bool has_blank_tail(std::string_view text) const;

    friend bool operator==(const ChunkSpan&, const ChunkSpan&) = default;
};

struct Chunked {
    std::vector<ChunkSpan> spans;
    /// The environments of the text do not close inside the chunks, so the chunks of a part of the text
    /// cannot stand in for those of the whole.
    bool crossing = false;
    /// Of the crossings, one that the chunks of a part of the text cannot tell from their own bytes: an
    /// environment that closes in a later chunk, the document's end inside a chunk, what `\iffalse` or a
    /// definition passes over running to the text's end, or a definition's body, left open before the line
    /// that ends the document, seeking its brace past that line. Environments never closed and ends that
    /// close none leave the chunks between them as the text's own.
    bool tangled = false;
    /// Where a group that the preamble leaves open, as a definition's body, stops seeking its close in the
    /// body, at a blank line or the text's end; 0 when none reads past the preamble. A brace typed before
    /// there, or one taken away, could close it over the line that begins the document, which the body's
    /// chunks do not read.
    std::size_t preamble_reach = 0;
    /// The environments never closed, in the order they begin.
    std::vector<std::string> left_open;
    /// The names of the ends that close none.
    std::vector<std::string> stray_ends;
    /// The end tags of verbatim bodies that never find theirs: one typed anywhere after would close them.
    std::vector<std::string> unended;
    /// What TeX passes over from a line of the text, as after `\iffalse`, finds no end in it and so runs to
    /// the text's end.
    bool hidden_to_end = false;
    /// A display formula begun in the text seeks its close up to the text's end, over lines that end no
    /// formula: the text after it could close it, so that the chunks of a part of a text which ends here
    /// stand for those of the whole only where a blank line or the document's end follows.
    bool display_runs_on = false;
    /// Likewise a definition's body, which the brace that closes it ends, over headings and environments, up
    /// to a blank line.
    bool definition_runs_on = false;
    /// A line of a merge conflict's markers stands outside a whole conflict: the text before or after it
    /// may hold the rest of one, which the chunks of a part of the text do not see.
    bool lone_conflict_marker = false;

    /// Never empty: the empty text is one empty `Paragraph`.
    static Chunked of(std::string_view text);
};

/// Chunks the versions of a text as it is edited, each as `Chunked::of` does. What the chunking carries from
/// line to line, as the environments and the `$` formulas open and what its searches for braces read, is kept
/// at line starts, so that a text which begins and ends as the last one did is read token by token again only
/// from the last kept line start before where the two differ, up to the first one after it where the reading
/// carries what the last one did.
class Chunker {
public:
    Chunker();
    Chunker(Chunker&&) noexcept;
    Chunker& operator=(Chunker&&) noexcept;
    ~Chunker();

    Chunked of(std::string_view text);
    /// How many lines of its body the last call read token by token.
    std::size_t lines_read() const { return lines_read_; }

private:
    struct Reading;
    std::unique_ptr<Reading> last_;
    std::unique_ptr<Reading> spare_;
    std::size_t lines_read_ = 0;
};

/// Whether a line of `text` is one of the markers that git writes about a merge conflict's sides.
bool holds_conflict_marker(std::string_view text);

/// Whether the chunking reads `after` as it read `before`, both one line without its line break: a line with
/// content in both, of the same kind, that ends a paragraph alike, and no conflict's marker.
bool reads_line_alike(std::string_view before, std::string_view after);

/// Whether `line` begins a display formula as the first line of a chunk: with `\[` or `$$`.
bool opens_display(std::string_view line);

/// A well-mixed 64-bit hash of a chunk's bytes. Equal texts give equal hashes within one run.
std::uint64_t chunk_hash(std::string_view bytes);

}  // namespace quorbin::latex::projection
