#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "latex/rules/keys.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

// The rules that Backspace and Delete put together, each for the markup of one kind of construct, which only
// the sources of the keys see.

namespace quorbin::latex::rules::keys {

/// The construct and side of a segment's markup.
std::optional<std::pair<std::uint32_t, projection::Role>> markup(const projection::Segment& segment);

/// Formatting that Enter closes before a paragraph break and opens again after it.
bool reopened_across_breaks(const projection::Occurrence& entry);

// Inline formulas, chips, notes and formatting.

/// Deleting the whole inside of a formula between single dollars takes the formula with it: the two dollars
/// left behind would open a display, which runs on through the rest of the paragraph.
std::optional<Edit> emptying_dollar_formula(const projection::Projection& projection, std::size_t chunk,
                                            std::size_t start, std::size_t end);

/// A character key over a single dollar of a paragraph or item whose dollars do not pair, as one typed beside
/// a formula leaves, takes it away: that dollar pairs with the next formula's opening one and turns the rest
/// inside out, and without it the rest reads as before. Where the dollars pair, the other rules keep them.
std::optional<Edit> unpaired_dollar(const projection::Projection& projection, std::size_t chunk,
                                    std::uint32_t leaf_index, Range range);

/// Backspace or Delete that steps into a chip shown as its source, as it shows while the caret touches it:
/// from the chip's edge, or over a brace of its argument. The whole chip goes, as it does over the chip
/// drawn closed, where taking one of its characters would leave markup without its partner. A footnote
/// goes whole from its edge; inside a command's name or a key the source is edited as such.
std::optional<Edit> into_open_chip(const projection::Projection& projection, std::size_t chunk, Range range,
                                   bool forward);

/// A word key from the edge of an inline formula, into it: the formula is one word, taken whole as a chip is.
/// Its source shows while the caret touches it, and a word of that source would leave the formula broken or
/// changed where the user sees one formula.
std::optional<Edit> whole_formula(const projection::Projection& projection, std::size_t chunk,
                                  std::size_t caret, std::size_t target, bool forward);

/// A character removed over the closing brace, or the first character of the opening markup, of formatting
/// that opens to its source as the caret touches it (`\emph`, `\underline`, a link): the formatting goes and
/// its text stays, as it does over the markup of formatting shown as its marks. Taking the brace alone would
/// leave the command without its partner, so the removal kept it and the key did nothing.
std::optional<Edit> out_of_open_formatting(const projection::Projection& projection, std::size_t chunk,
                                           Range range, bool forward);

/// Backspace from the start of a note's text, or of formatting's text shown with its source, over the brace
/// that opens it: the brace alone would leave the command without its argument and the closing brace without
/// its partner. The braces stay where they are, as Delete at the text's end leaves them, and the caret steps
/// out before the command.
std::optional<Edit> out_of_open_text(const projection::Projection& projection, std::size_t chunk, Range range,
                                     bool forward);

/// A key that takes the backslash of the command that opens a chip, a note or formatting shown as its source,
/// every letter of its name, or a brace or bracket of the arguments before its text, as Backspace at
/// `\|cite{knuth}`, `\href{|u}{text}` or Ctrl+Backspace at `\cite|{knuth}`: the markup left would be no
/// command, its braces text or an escaped brace that the other no longer closes. A
/// chip goes whole, as over its braces; formatting goes and its text stays, as Delete takes it from before
/// its command; a note's text is too long to go with it, so the caret steps out before the command and
/// nothing is taken. Letters of the name short of all of them are edited as such.
std::optional<Edit> keeping_command(const projection::Projection& projection, std::size_t chunk, Range range,
                                    bool forward);

/// The innermost argument that a word's step from `caret` leaves through its brace, of a chip, a note,
/// formatting or a formula: the word ends at the argument's edge, where the text the user sees ends.
std::optional<std::size_t> argument_edge(const projection::Projection& projection, std::size_t chunk,
                                         std::size_t caret, std::size_t target, bool forward);

// Environments, displays and the lines of a leaf.

/// `edit`, a removal, with a line break taken too when it leaves a line of a paragraph or list item blank
/// between lines of that leaf.
Edit keeping_leaf_whole(const projection::Projection& projection, Edit edit);

/// `edit`, a removal of the last words on a statement's `\begin` line, with the blanks around them, when its
/// `\end` is on the line after: the line is then its `\begin` alone and the caret goes to the start of the
/// empty body, where the statement is typed in. Left behind the `\begin`, the caret would stand in its
/// markup, which the card then shows as LaTeX.
std::optional<Edit> emptying_title_line(const projection::Projection& projection,
                                        const projection::Owner& owner, const Edit& edit);

/// The markup that opens or closes an environment or a display formula, `\begin{name}`, `\end{name}`, `\[`,
/// `\]` or `$$`, that a character's step from the caret to `target` lands inside of, the caret standing
/// outside it. Taking that piece of it would leave the construct unopened or open, and the text around it
/// would fall out of it or into it.
std::optional<Range> into_construct_markup(const projection::Projection& projection, std::size_t caret,
                                           std::size_t target);

/// The edge of the construct markup that the blanks beside the caret on its line run up to, if any: `\[ |y`
/// or `y| \]`. A word's step from the caret stops there rather than run on over the markup.
std::optional<std::size_t> construct_markup_past_blanks(const projection::Projection& projection,
                                                        std::size_t caret, bool forward);

// Two leaves joined.

/// Whether only an item's marker and the opening markup of formatting, shown or not, lie between the start
/// `leaf_start` of the caret's leaf and the caret: the start of its text, where Enter inside formatting puts
/// the caret.
bool behind_opening_markup(const projection::Projection& projection, const CaretContext& here,
                           std::size_t leaf_start, std::size_t caret);

/// The source that Enter wrote where it split a paragraph inside formatting: the formatting's closing markup,
/// the white space of the break, and the same formatting opened again.
struct Reopened {
    Range markup;
    Range white;
};

/// Whether `range` of `source` (whose first byte is at `base`), which runs from the text of the leaf `above`
/// to that of the leaf below it, is that source, the closing markup lying at its start or just before it.
std::optional<Reopened> reopened_formatting(const projection::Projection& projection, projection::Owner above,
                                            std::string_view source, std::size_t base, Range range);

/// The join of two leaves as if the formatting closed and opened again between them were not there: the
/// formatting goes on over the joined text.
Edit join_reopened(std::string_view source, const Reopened& reopened, bool forward);

}  // namespace quorbin::latex::rules::keys
