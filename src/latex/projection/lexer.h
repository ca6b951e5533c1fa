#pragma once

#include "support/function_ref.h"
#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A small LaTeX lexer for lines and short fragments, and the balance tests on it. It knows what keeps a
// source balanced: environments, groups, math delimiters, tabs, line breaks, commands, comments and verbatim
// bodies, which it skips. It neither parses arguments nor expands anything.
namespace quorbin::latex::projection {

enum class TokenKind : std::uint8_t {
    Begin,         ///< `\begin{name}`; the name is the payload.
    End,           ///< `\end{name}`.
    Open,          ///< `{`
    Close,         ///< `}`
    DisplayOpen,   ///< `\[`
    DisplayClose,  ///< `\]`
    Paren,         ///< `\(` (opening) or `\)`.
    DoubleDollar,  ///< `$$` where no `$` formula is open.
    Dollar,        ///< `$` not followed by `$`, or the first of `$$` that ends an open `$` formula.
    Ampersand,     ///< `&`
    Newline,       ///< `\\`
    Command,       ///< A control word; for `\verb` and `\lstinline` through their verbatim argument.
    Comment,       ///< From `%` to the end of the text.
};

struct Token {
    TokenKind kind = TokenKind::Command;
    /// The environment name of `Begin` and `End`, the letters of a `Command`: a view into the lexed text.
    std::string_view name;
    /// For `Paren`: whether it opens.
    bool opening = false;
    std::size_t start = 0;
    std::size_t end = 0;

    /// Same kind, name and flag; positions do not count.
    bool same_structure(const Token& other) const {
        return kind == other.kind && name == other.name && opening == other.opening;
    }
};

/// The theorem-like environments that a document declares with `\newtheorem`, which the construct table may
/// not know: TeX begins a paragraph at each, as at the theorems it knows, and so ends a formula left open
/// before one. Cheap to copy; two are equal when they name the same environments.
class TheoremNames {
public:
    TheoremNames() = default;
    explicit TheoremNames(std::vector<std::string> names);

    bool contains(std::string_view name) const;
    bool empty() const { return !names_ || names_->empty(); }
    /// The names, sorted.
    std::span<const std::string> names() const;
    /// The names joined, which tells them from others.
    std::string key() const;

    friend bool operator==(const TheoremNames& a, const TheoremNames& b);

private:
    std::shared_ptr<const std::vector<std::string>> names_;
};

/// Which brace levels have a `$` formula open. TeX ends an open `$` formula at the first `$` of `$$`, so
/// `$a$$b$` is two formulas side by side, and `$$` opens a display only where no `$` formula is open; a
/// formula inside `\text{...}` is one of the group's own. Carried over the lines of one text.
class DollarState {
public:
    bool inline_open() const { return depth_ < levels && ((open_ >> depth_) & 1) != 0; }
    /// Ends the formulas open at every level.
    void end_formulas() { open_ = 0; }
    /// Whether a formula is open at this level or one around it.
    bool any_inline_open() const {
        const std::uint64_t around =
            depth_ + 1 < levels ? (std::uint64_t{2} << depth_) - 1 : ~std::uint64_t{0};
        return (open_ & around) != 0;
    }
    void toggle() {
        if (depth_ < levels)
            open_ ^= std::uint64_t{1} << depth_;
    }
    void open_group() {
        ++depth_;
        if (depth_ < levels)
            open_ &= ~(std::uint64_t{1} << depth_);
    }
    void close_group() { depth_ -= depth_ > 0 ? 1 : 0; }
    /// How many groups are open.
    std::uint32_t depth() const { return depth_; }

    friend bool operator==(const DollarState&, const DollarState&) = default;

private:
    /// Deeper levels are not followed: a `$$` there reads as a display.
    static constexpr std::uint32_t levels = 64;

    std::uint64_t open_ = 0;
    std::uint32_t depth_ = 0;
};

/// Lexes `text` from `start`, handing each token to `next`, which answers whether to go on. Returns where it
/// stopped: the end of the token refused, or the text's length (after a comment, whatever the answer).
/// `dollars` says which formulas are open at `start`, and is left as they are where it stopped.
std::size_t lex(std::string_view text, std::size_t start, FunctionRef<bool(const Token&)> next,
                DollarState& dollars);
/// The same from a place where no formula is open.
std::size_t lex(std::string_view text, std::size_t start, FunctionRef<bool(const Token&)> next);

/// The structural tokens (`Begin` through `Dollar`) line by line, with verbatim environments' bodies skipped.
/// A `$` formula stays open from one line to the next, up to a blank line, where TeX ends it.
std::vector<Token> tokens(std::string_view text);

struct DollarFormulas {
    /// The `$` formulas that no other formula holds, from their opening dollar through their closing one, in
    /// order.
    std::vector<Range> outermost;
    /// Whether a formula, one inside another's `\text{...}` too, ends right before a dollar, as in `$a$$b$`
    /// or `$a$$$b$$`: the syntax tree takes that pair for a display's delimiter.
    bool side_by_side = false;
    /// The outermost `$` formulas that their paragraph's end ends before any closing dollar, as TeX ends
    /// them: from their opening dollar to that end (a blank line's start, a `\par`, `\item` or heading, a
    /// `\[`, the `\begin` of a list, theorem or other environment of paragraphs, an `\end` of an environment
    /// begun outside the formula, a chunk's start or the text's end), in order.
    std::vector<Range> left_open;
};

/// The `$` formulas of `text`, read as `tokens` reads it but for the ends of paragraphs, and `\verb` and
/// `\lstinline` arguments not closed on their line, which the syntax tree reads as LaTeX. One that its
/// group's brace ends before its closing dollar is none. `theorems` end paragraphs where they begin, as the
/// theorems of the construct table do.
DollarFormulas dollar_formulas(std::string_view text, const TheoremNames& theorems = {});

/// A copy of `text` in which the syntax tree reads its `$` formulas as TeX does, byte for byte in place, or
/// none where it reads them so as the text stands. Where a formula starts right after another's closing
/// dollar, as `$b$` in `$a$$b$` or `$$b$$` in `$a$$$b$$`, the grammar takes the pair of dollars for a
/// display's delimiter, so the second formula's dollars become blanks, or `\[` and `\]` for a display. The
/// opening dollar of a formula that its paragraph ends (`DollarFormulas::left_open`) becomes a blank: the
/// grammar would read it on to the next dollar of the text, and the prose after it as mathematics. The
/// paragraphs end as `dollar_formulas` ends them, at the `\begin` of `theorems` too.
std::optional<std::string> formulas_apart(std::string_view text, const TheoremNames& theorems = {});
/// What `formulas_apart` read of a text, for it to read the next one about its edit alone.
class FormulasApart {
public:
    /// Bytes written over those of the text from `at` on.
    struct Write {
        std::size_t at = 0;
        std::string bytes;
    };

    /// `formulas_apart(text, theorems)`. Where every line of the text read last began with nothing open, no
    /// group, formula, display or verbatim body, nor a formula begun on a line before, each of its lines
    /// reads alone as it reads within the text: only the lines that the edit since then touched are read
    /// again, and while they too end with nothing open, what the others read stays as it was.
    std::optional<std::string> read(std::string_view text, const TheoremNames& theorems = {});
    /// How many bytes the last reading lexed: all of its text, or the lines about the edit.
    std::size_t bytes_read() const { return bytes_read_; }

private:
    /// Shorter texts are read whole.
    static constexpr std::size_t worth_keeping = 4 * 1024;

    std::string text_;
    TheoremNames theorems_;
    std::vector<Write> writes_;
    std::size_t bytes_read_ = 0;
    bool read_ = false;
    bool lines_alone_ = false;
};

/// The same, but for colouring: two inline formulas side by side read as one, as `$a  b$` for `$a$$b$`, with
/// the pair of dollars between them written as blanks, so that both are coloured as formulas whole. A display
/// after a formula, and a formula that its paragraph ends, are written as `formulas_apart` writes them.
std::optional<std::string> formulas_joined(std::string_view text, const TheoremNames& theorems = {});

/// Whether TeX ends the paragraph at this command, as it does at a heading or an item, and with it a formula
/// left open there.
bool ends_paragraphs(std::string_view command);

/// Whether TeX ends the paragraph where this environment begins, as a list, a theorem, a quotation, a
/// centred block or the bibliography does, and with it a formula left open there. The boxes and the arrays of
/// mathematics that a formula may hold do not. Of `theorems`, every one does.
bool begins_paragraphs(std::string_view environment, const TheoremNames& theorems = {});

/// Environments nest and close, and groups, displays, parentheses and both kinds of dollars are closed.
/// Plain brackets do not count.
bool balanced(std::string_view text);

/// Opened minus closed groups among the structural tokens.
std::int64_t open_groups(std::string_view text);

/// Whether the structural tokens of both are equal in kind, names and flags.
bool same_structure(std::string_view a, std::string_view b);

struct EnvironmentName {
    std::string_view name;
    /// Just past the closing brace.
    std::size_t end = 0;
};

/// The `{name}` that follows `\begin` or `\end` at `at`, after spaces and tabs. The name is not trimmed.
std::optional<EnvironmentName> environment_name(std::string_view text, std::size_t at);

/// Where the verbatim argument of `\verb` or `\lstinline` ends, given the offset just after the name.
std::size_t verb_end(std::string_view text, std::size_t at);

struct VerbBody {
    char32_t delimiter = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

/// The body between the delimiter at `at` and its next occurrence on the same line.
std::optional<VerbBody> verb_body(std::string_view text, std::size_t at);

}  // namespace quorbin::latex::projection
