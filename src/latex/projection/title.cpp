/*
 * Turns the `\title` and `\author` arguments of a preamble into runs of shown text that remember
 * which preamble bytes they stand for. An argument is cut into text, command and symbol pieces;
 * macros among them are then expanded, white space is normalised, and authors are split at `\and`.
 * Pieces hold views into the preamble, which must stay unchanged while they are in use, whereas
 * runs own their text. A literal run's text matches its source byte for byte, and offsets inside
 * it are worked out from that.
 */
#include "latex/projection/declared.h"
#include "latex/scanner/live_text.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace quorbin::latex::projection {
namespace {

/// One item of a title or author argument, as a range of the preamble.
struct Piece {
    enum class Kind : std::uint8_t { Text, Command, Symbol };

    Kind kind = Kind::Text;
    std::size_t start = 0;
    std::size_t end = 0;
    /// A command's letters; a symbol's backslash and character; a text's characters.
    std::string_view payload;
};

/// Past the group that opens at `open` in `text`, or the end of `text` if it does not close.
std::size_t group_end(std::string_view text, std::size_t open) {
    int depth = 0;
    // The character after a backslash is skipped, so `\{` and `\}` do not count: in `{a\}b}` the
    // group that opens at 0 ends at 6.
    for (std::size_t at = open; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && --depth == 0)
            return at + 1;
    }
    return text.size();
}

/// The pieces of `preamble`'s bytes in `range`.
std::vector<Piece> pieces(std::string_view preamble, Range range) {
    std::vector<Piece> found;
    std::size_t at = range.start;
    while (at < range.end) {
        if (preamble[at] != '\\') {
            // The view is cut at its end but not at its start, which keeps the offsets those of
            // the preamble. Without a further backslash `find` gives `npos`, and the minimum makes
            // that the end of the range.
            const std::size_t next = std::min(preamble.substr(0, range.end).find('\\', at), range.end);
            found.push_back({Piece::Kind::Text, at, next, preamble.substr(at, next - at)});
            at = next;
            continue;
        }
        std::size_t end = at + 1;
        while (end < range.end && ascii::is_alpha(preamble[end]))
            ++end;
        if (end > at + 1) {
            const std::string_view name = preamble.substr(at + 1, end - at - 1);
            // A footnote to the title or to an author is set at the foot of the page, not among them.
            if (name == "thanks" && end < range.end && preamble[end] == '{') {
                // No piece is made for the note, and the text on its two sides becomes separate
                // pieces. A group left open takes the rest of the argument with it.
                at = group_end(preamble.substr(0, range.end), end);
                continue;
            }
            found.push_back({Piece::Kind::Command, at, end, name});
        } else {
            // Takes the whole UTF-8 character after the backslash, so that no piece cuts one in
            // two; the minimum keeps a backslash that ends the argument from reaching past it.
            end = std::min(at + 1 + utf8::decode(preamble.substr(0, range.end), at + 1).size, range.end);
            found.push_back({Piece::Kind::Symbol, at, end, preamble.substr(at, end - at)});
        }
        at = end;
    }
    return found;
}

/// Cuts a literal run into its maximal parts of white space and of other characters.
void split_literal(const TitleRun& run, std::vector<TitleRun>& into) {
    std::size_t at = 0;
    while (at < run.text.size()) {
        const bool white = unicode::is_whitespace(utf8::decode(run.text, at).value);
        std::size_t end = at;
        while (end < run.text.size()) {
            const utf8::Char c = utf8::decode(run.text, end);
            if (unicode::is_whitespace(c.value) != white)
                break;
            // Moves on by at least one byte, whatever size the decoder reports, so the loop must
            // end.
            end = std::max(c.end(), end + 1);
        }
        // The offsets hold because literal text is as long as its source: "a  b" at 10 gives "a"
        // at 10 to 11, the blanks at 11 to 13 and "b" at 13 to 14.
        into.push_back({run.text.substr(at, end - at), run.start + at, run.start + end, true});
        at = end;
    }
}

// Works in two passes: the first turns pieces into runs, expanding declared macros, and the second
// merges neighbouring blank runs and drops those at either end.
std::vector<TitleRun> prose(const Declared& declared, const std::vector<Piece>& pieces) {
    std::vector<TitleRun> runs;
    bool after_macro = false;
    for (const Piece& piece : pieces) {
        TitleRun run{std::string(piece.payload), piece.start, piece.end, true};
        const bool was_macro = after_macro;
        after_macro = false;
        switch (piece.kind) {
        case Piece::Kind::Text:
            // An empty group right after an expanded macro only ends its name, so it is not shown.
            // The start moves with the erased bytes to keep text and source the same length.
            if (was_macro && run.text.starts_with("{}")) {
                run.text.erase(0, 2);
                run.start += 2;
            }
            break;
        case Piece::Kind::Command:
            if (const Expansion* macro = declared.macro(piece.payload)) {
                std::string text = collapse_whitespace(macro->text);
                if (std::ranges::find(macro->styles, MacroStyle::SmallCaps) != macro->styles.end())
                    text = unicode::to_upper(text);
                // The expansion stands for the command as a whole and differs from it in length,
                // so it is not literal and is never split.
                run = {std::move(text), piece.start, piece.end, false};
                after_macro = true;
            } else {
                // Puts back the backslash that the payload lacks, so an undeclared command shows
                // as written and still matches its source range.
                run.text = "\\" + run.text;
            }
            break;
        case Piece::Kind::Symbol:
            if (piece.payload == "\\\\")
                run = {" ", piece.start, piece.end, false};
            break;
        }
        if (run.literal)
            split_literal(run, runs);
        else
            runs.push_back(std::move(run));
    }

    std::vector<TitleRun> shown;
    std::optional<TitleRun> gap;
    for (TitleRun& run : runs) {
        if (is_blank(run.text)) {
            if (!gap)
                gap = TitleRun{" ", run.start, run.end, false};
            gap->end = run.end;
            continue;
        }
        // A gap is written only once something follows it and something stands before it, which
        // trims both ends.
        if (gap && !shown.empty())
            shown.push_back(*gap);
        gap.reset();
        shown.push_back(std::move(run));
    }
    return shown;
}

}  // namespace

TitleRuns Declared::title_runs(std::string_view preamble) const {
    TitleRuns runs;
    if (const auto title = argument_range(preamble, "title"))
        runs.title = prose(*this, pieces(preamble, *title));
    if (const auto author = argument_range(preamble, "author")) {
        std::vector<Piece> part;
        const auto flush = [&] {
            auto shown = prose(*this, part);
            // An author with nothing to show is left out, so two `\and` in a row add no empty
            // entry.
            if (!shown.empty())
                runs.authors.push_back(std::move(shown));
            part.clear();
        };
        for (const Piece& piece : pieces(preamble, *author)) {
            if (piece.kind == Piece::Kind::Command &&
                (piece.payload == "and" || piece.payload == "And" || piece.payload == "AND"))
                flush();
            else
                part.push_back(piece);
        }
        // The last author has no `\and` after it and would be lost without this.
        flush();
    }
    return runs;
}

std::pair<std::string, std::vector<std::string>> Declared::title(std::string_view preamble) const {
    const TitleRuns runs = title_runs(preamble);
    // Gaps are runs of their own, so plain joining keeps the spaces between words.
    const auto joined = [](const std::vector<TitleRun>& pieces) {
        std::string text;
        for (const TitleRun& run : pieces)
            text += run.text;
        return text;
    };
    std::vector<std::string> authors;
    authors.reserve(runs.authors.size());
    for (const auto& author : runs.authors)
        authors.push_back(joined(author));
    return {joined(runs.title), std::move(authors)};
}

}  // namespace quorbin::latex::projection
