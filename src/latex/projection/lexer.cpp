#include "latex/projection/lexer.h"

#include "latex/projection/chunk.h"
#include "latex/projection/construct.h"
#include "latex/scanner/commands.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <functional>

namespace quorbin::latex::projection {
namespace {

constexpr std::array<bool, 256> token_starts = [] {
    std::array<bool, 256> starts{};
    for (const unsigned char c : std::string_view("$%&\\{}"))
        starts[c] = true;
    return starts;
}();

bool is_white(std::string_view text, std::size_t at) {
    return unicode::is_whitespace(utf8::decode(text, at).value);
}

bool is_structural(TokenKind kind) {
    return kind <= TokenKind::Dollar;
}

/// Whether a `Begin` opens an environment whose body the lexer skips. `alltt` keeps its commands.
bool skips_body(const Token& token) {
    if (token.kind != TokenKind::Begin)
        return false;
    const auto environment = verbatim(token.name);
    return environment && !environment->commands_active;
}

}  // namespace

std::optional<EnvironmentName> environment_name(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        switch (text[i]) {
        case '}': return EnvironmentName{text.substr(at + 1, i - at - 1), i + 1};
        case '\\':
        case '{':
        case '%': return std::nullopt;
        default: break;
        }
    }
    return std::nullopt;
}

std::optional<VerbBody> verb_body(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return std::nullopt;
    const utf8::Char delimiter = utf8::decode(text, at);
    if (unicode::is_whitespace(delimiter.value) || delimiter.value == '*' || delimiter.value == '{')
        return std::nullopt;
    const std::string_view mark = text.substr(at, delimiter.size);
    const std::size_t start = delimiter.end();
    // The body ends on its line: look no further than the line's end.
    const std::string_view line = text.substr(0, std::min(text.find_first_of("\r\n", start), text.size()));
    const std::size_t close = line.find(mark, start);
    if (close == std::string_view::npos)
        return std::nullopt;
    return VerbBody{delimiter.value, start, close};
}

std::size_t verb_end(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '*')
        ++at;
    if (const auto body = verb_body(text, at))
        return body->end + utf8::decode(text, body->end).size;
    if (at >= text.size() || text[at] == '{' || is_white(text, at))
        return at;
    return text.size();
}

std::size_t lex(std::string_view text, std::size_t start, FunctionRef<bool(const Token&)> next) {
    DollarState dollars;
    return lex(text, start, next, dollars);
}

std::size_t lex(std::string_view text, std::size_t start, FunctionRef<bool(const Token&)> next,
                DollarState& dollars) {
    std::size_t at = start;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!token_starts[c]) {
            ++at;
            continue;
        }
        Token token;
        token.start = at;
        switch (c) {
        case '{':
            token.kind = TokenKind::Open, token.end = at + 1;
            dollars.open_group();
            break;
        case '}':
            token.kind = TokenKind::Close, token.end = at + 1;
            dollars.close_group();
            break;
        case '&': token.kind = TokenKind::Ampersand, token.end = at + 1; break;
        case '$':
            if (at + 1 < text.size() && text[at + 1] == '$' && !dollars.inline_open()) {
                token.kind = TokenKind::DoubleDollar, token.end = at + 2;
            } else {
                token.kind = TokenKind::Dollar, token.end = at + 1;
                dollars.toggle();
            }
            break;
        case '%':
            token.kind = TokenKind::Comment, token.end = text.size();
            next(token);
            return text.size();
        default: {
            std::size_t letters = at + 1;
            while (letters < text.size() && ascii::is_alpha(text[letters]))
                ++letters;
            if (letters == at + 1) {
                const char after = at + 1 < text.size() ? text[at + 1] : '\0';
                token.end = at + 2;
                switch (after) {
                case '[': token.kind = TokenKind::DisplayOpen; break;
                case ']': token.kind = TokenKind::DisplayClose; break;
                case '(': token.kind = TokenKind::Paren, token.opening = true; break;
                case ')': token.kind = TokenKind::Paren; break;
                case '\\': token.kind = TokenKind::Newline; break;
                default:
                    // An escaped character, whole, or a backslash at the end.
                    at = at + 1 >= text.size() ? text.size() : at + 1 + utf8::decode(text, at + 1).size;
                    continue;
                }
                break;
            }
            const std::string_view name = text.substr(at + 1, letters - at - 1);
            token.kind = TokenKind::Command;
            token.name = name;
            token.end = letters;
            if (name == "begin" || name == "end") {
                if (const auto environment = environment_name(text, letters)) {
                    token.kind = name == "begin" ? TokenKind::Begin : TokenKind::End;
                    token.name = environment->name;
                    token.end = environment->end;
                }
            } else if (name == "verb" || name == "lstinline") {
                token.end = verb_end(text, letters);
            }
            break;
        }
        }
        if (!next(token))
            return token.end;
        at = token.end;
    }
    return text.size();
}

namespace {

/// Where the argument of the `\verb` or `\lstinline` whose name ends at `name_end` ends as the syntax tree
/// reads it: closed on its line, after a star or options in brackets, between two like characters or, for
/// `\lstinline`, in braces. None where it is no verbatim argument there, and what follows is read as LaTeX.
std::optional<std::size_t> argument_end_as_read(std::string_view line, std::size_t name_end, bool verb) {
    std::size_t open = name_end;
    if (verb && open < line.size() && line[open] == '*') {
        ++open;
    } else if (!verb && open < line.size() && line[open] == '[') {
        const std::size_t options_end = line.find(']', open);
        if (options_end == std::string_view::npos)
            return std::nullopt;
        open = options_end + 1;
    }
    if (open >= line.size() || line[open] == ' ' || line[open] == '\t' || (verb && line[open] == '{'))
        return std::nullopt;
    const std::string_view mark =
        line[open] == '{' ? std::string_view("}") : line.substr(open, utf8::decode(line, open).size);
    const std::size_t close = line.find(mark, open + (line[open] == '{' ? 1 : mark.size()));
    if (close == std::string_view::npos)
        return std::nullopt;
    return close + mark.size();
}

}  // namespace

bool ends_paragraphs(std::string_view command) {
    static constexpr auto commands =
        std::to_array<std::string_view>({"chapter", "item", "par", "paragraph", "part", "section",
                                         "subparagraph", "subsection", "subsubsection"});
    static_assert(std::ranges::is_sorted(commands));
    return std::ranges::binary_search(commands, command);
}

TheoremNames::TheoremNames(std::vector<std::string> names) {
    std::ranges::sort(names);
    const auto [first, last] = std::ranges::unique(names);
    names.erase(first, last);
    if (!names.empty())
        names_ = std::make_shared<const std::vector<std::string>>(std::move(names));
}

bool TheoremNames::contains(std::string_view name) const {
    return names_ && std::ranges::binary_search(*names_, name, std::less<>{});
}

std::span<const std::string> TheoremNames::names() const {
    return names_ ? std::span<const std::string>(*names_) : std::span<const std::string>{};
}

std::string TheoremNames::key() const {
    std::string key;
    for (const std::string& name : names())
        key.append(name).push_back('\n');
    return key;
}

bool operator==(const TheoremNames& a, const TheoremNames& b) {
    return a.names_ == b.names_ || std::ranges::equal(a.names(), b.names());
}

bool begins_paragraphs(std::string_view environment, const TheoremNames& theorems) {
    if (theorems.contains(environment))
        return true;
    static constexpr auto others = std::to_array<std::string_view>(
        {"center", "flushleft", "flushright", "list", "thebibliography", "trivlist", "verse"});
    if (std::ranges::count(others, environment) > 0)
        return true;
    const Construct* construct = construct::environment(environment);
    return construct && holds_paragraphs(construct->role);
}

namespace {

/// How `lex_lines` reads a text.
enum class Reading : std::uint8_t {
    /// As `lex` does, line by line: a `\verb` or `\lstinline` argument not closed runs to its line's end, and
    /// a blank line ends the formulas open.
    Lexed,
    /// As the syntax tree reads the formulas, read apart where it must be: such an argument not closed on its
    /// line is none, and a paragraph's end ends the formulas left open in it, as TeX ends them with
    /// "Missing $ inserted": a blank line, a `\par`, an `\item` or a heading, a `\[`, the `\begin` of an
    /// environment of paragraphs, an `\end` but that of an environment begun inside the formula, and the
    /// start of a chunk (`Chunked`), where the parts
    /// that the text is read in begin, so that a part reads alone as it reads within the text.
    AsTeX,
};

/// Lexes `text` line by line, handing `next` each token with the formulas open after it, read as `reading`
/// says. A verbatim environment's body is passed over, up to its end tag. `ended` learns where formulas
/// left open were ended, and from which level of groups on; `display_ended`, read as TeX, where a `$$`
/// display left open was, from its opening dollars to its paragraph's end, which ends it as it ends a `$`
/// formula ("Display math should end with $$"), before the formulas opened in it. `line_begins` learns, at
/// the start of each line and at the text's end, whether nothing is open there: no group, formula, display
/// or verbatim body.
void lex_lines(
    std::string_view text, FunctionRef<void(const Token&, const DollarState&)> next,
    Reading reading = Reading::Lexed,
    FunctionRef<void(std::size_t at, std::uint32_t depth)> ended = [](std::size_t, std::uint32_t) {},
    FunctionRef<void(Range left_open)> display_ended = [](Range) {}, const TheoremNames& theorems = {},
    FunctionRef<void(bool closed)> line_begins = [](bool) {}) {
    const bool as_tex = reading == Reading::AsTeX;
    // A chunk's start matters only to a formula or display open there, which a text whose formulas close on
    // their lines never has: the chunks are found when one first is.
    std::optional<std::vector<ChunkSpan>> chunks;
    const auto chunk_starts_at = [&](std::size_t line_start) {
        if (!chunks)
            chunks = Chunked::of(text).spans;
        const auto found = std::ranges::lower_bound(*chunks, line_start, {},
                                                    [](const ChunkSpan& span) { return span.start.value(); });
        return found != chunks->end() && found->start.value() == line_start;
    };
    std::string pending;  // The end tag of a verbatim environment whose body is being skipped.
    DollarState dollars;
    // Counts the formulas opened, naming the one open.
    std::uint64_t formulas = 0;
    std::uint64_t formula = 0;
    struct Begun {
        std::string_view name;
        /// The formula open where it began, or 0.
        std::uint64_t formula = 0;
    };
    std::vector<Begun> begun;
    struct Display {
        std::size_t start = 0;
        std::uint64_t formula = 0;
    };
    std::optional<Display> display;  // The `$$` display open.
    const auto end_display = [&](std::size_t at) {
        if (display)
            display_ended({display->start, at});
        display.reset();
    };
    const auto end_formula = [&](std::size_t at) {
        dollars.toggle();
        ended(at, dollars.depth());
    };
    // Where to go on after a verbatim argument read otherwise than `lex` reads it.
    std::optional<std::size_t> resume;
    const auto all_closed = [&] {
        return pending.empty() && !display && !dollars.any_inline_open() && dollars.depth() == 0;
    };
    std::size_t line_start = 0;
    while (line_start <= text.size()) {
        line_begins(all_closed());
        const std::size_t feed = text.find('\n', line_start);
        std::size_t line_end = feed == std::string_view::npos ? text.size() : feed;
        if (line_end > line_start && text[line_end - 1] == '\r')
            --line_end;
        const std::string_view line = text.substr(0, line_end);
        if (pending.empty() && is_blank(line.substr(line_start))) {
            end_display(line_start);
            if (dollars.any_inline_open())
                ended(line_start, 0);
            dollars = {};
            begun.clear();
        } else if (as_tex && (display || dollars.any_inline_open()) && chunk_starts_at(line_start)) {
            end_display(line_start);
            if (dollars.any_inline_open())
                ended(line_start, 0);
            dollars.end_formulas();
            begun.clear();
        }
        std::size_t at = line_start;
        while (at < line_end) {
            if (!pending.empty()) {
                const std::size_t found_end = line.find(pending, at);
                if (found_end == std::string_view::npos)
                    break;
                at = found_end;
                pending.clear();
            }
            at = lex(
                line, at,
                [&](const Token& token) {
                    if (as_tex) {
                        // The formula that the environment ended began in, or 0.
                        std::uint64_t began_in = 0;
                        if (token.kind == TokenKind::End && !begun.empty() &&
                            begun.back().name == token.name) {
                            began_in = begun.back().formula;
                            begun.pop_back();
                        }
                        const bool ends_paragraph =
                            token.kind == TokenKind::End || token.kind == TokenKind::DisplayOpen ||
                            (token.kind == TokenKind::Begin && begins_paragraphs(token.name, theorems)) ||
                            (token.kind == TokenKind::Command && ends_paragraphs(token.name));
                        if (ends_paragraph && display && (began_in == 0 || began_in != display->formula))
                            end_display(token.start);
                        if (ends_paragraph && dollars.inline_open() && (began_in == 0 || began_in != formula))
                            end_formula(token.start);
                    }
                    if (as_tex && token.kind == TokenKind::Command &&
                        (token.name == "verb" || token.name == "lstinline")) {
                        const std::size_t name_end = token.start + 1 + token.name.size();
                        Token command = token;
                        command.end =
                            argument_end_as_read(line, name_end, token.name == "verb").value_or(name_end);
                        next(command, dollars);
                        if (command.end != token.end) {
                            resume = command.end;
                            return false;
                        }
                        return true;
                    }
                    if (token.kind == TokenKind::Dollar && dollars.inline_open())
                        formula = ++formulas;
                    if (token.kind == TokenKind::DoubleDollar) {
                        if (display)
                            display.reset();
                        else
                            display = Display{token.start, formula = ++formulas};
                    }
                    next(token, dollars);
                    if (token.kind == TokenKind::Begin)
                        begun.push_back({token.name, dollars.inline_open() ? formula
                                                     : display             ? display->formula
                                                                           : 0});
                    if (skips_body(token)) {
                        pending = "\\end{" + std::string(token.name) + "}";
                        return false;
                    }
                    return true;
                },
                dollars);
            if (resume)
                at = *std::exchange(resume, std::nullopt);
        }
        if (feed == std::string_view::npos)
            break;
        line_start = feed + 1;
    }
    line_begins(all_closed());
    end_display(text.size());
    if (dollars.any_inline_open())
        ended(text.size(), 0);
}

}  // namespace

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> found;
    lex_lines(text, [&](const Token& token, const DollarState&) {
        if (is_structural(token.kind))
            found.push_back(token);
    });
    return found;
}

DollarFormulas dollar_formulas(std::string_view text, const TheoremNames& theorems) {
    DollarFormulas formulas;
    struct Opened {
        std::size_t start = 0;
        std::uint32_t depth = 0;
    };
    // The formula open at the outermost level; those inside its groups come in pairs of their own.
    std::optional<Opened> outer;
    lex_lines(
        text,
        [&](const Token& token, const DollarState& dollars) {
            if (token.kind == TokenKind::Close && outer && dollars.depth() < outer->depth) {
                outer.reset();
            } else if (token.kind == TokenKind::Dollar) {
                const bool opens = dollars.inline_open();
                if (!opens && token.end < text.size() && text[token.end] == '$')
                    formulas.side_by_side = true;
                if (opens && (!outer || outer->depth >= dollars.depth())) {
                    outer = Opened{token.start, dollars.depth()};
                } else if (!opens && outer && outer->depth == dollars.depth()) {
                    formulas.outermost.push_back({outer->start, token.end});
                    outer.reset();
                }
            }
        },
        Reading::AsTeX,
        [&](std::size_t at, std::uint32_t depth) {
            if (outer && outer->depth >= depth) {
                formulas.left_open.push_back({outer->start, at});
                outer.reset();
            }
        },
        [&](Range display) { formulas.left_open.push_back(display); }, theorems);
    return formulas;
}

namespace {

/// How `side_by_side_written` writes an inline formula that starts right after another's closing dollar, and
/// the formula before it.
enum class Pair : std::uint8_t {
    Apart,   ///< Its dollars as blanks: the grammar reads it as text.
    Joined,  ///< The pair of dollars between the two as blanks: the grammar reads the two as one formula.
};

/// The bytes that `side_by_side_written` writes over, in order, and whether every line of the text begins
/// with nothing open, nor with a formula begun on a line before.
struct Writes {
    std::vector<FormulasApart::Write> writes;
    bool lines_alone = true;
};

Writes side_by_side_writes(std::string_view text, Pair inline_pair, const TheoremNames& theorems) {
    Writes found;
    const auto write = [&](std::size_t at, std::string_view bytes) {
        found.writes.push_back({at, std::string(bytes)});
    };
    struct Opened {
        std::size_t start = 0;
        std::uint32_t depth = 0;
        bool display = false;
    };
    // The formulas begun right after a closing dollar that are still open, innermost last.
    std::vector<Opened> followers;
    // Every `$` formula still open, innermost last.
    std::vector<Opened> open;
    std::optional<std::size_t> closed_at;  // Just past the last closing dollar.
    bool in_display = false;
    const auto close_deeper = [](std::vector<Opened>& formulas, std::uint32_t depth) {
        std::erase_if(formulas, [&](const Opened& formula) { return formula.depth > depth; });
    };
    lex_lines(
        text,
        [&](const Token& token, const DollarState& dollars) {
            const std::uint32_t depth = dollars.depth();
            if (token.kind == TokenKind::Close) {
                // The group's brace ended them: the grammar reads them alike.
                close_deeper(followers, depth);
                close_deeper(open, depth);
                return;
            }
            if (token.kind != TokenKind::Dollar && token.kind != TokenKind::DoubleDollar)
                return;
            const bool display = token.kind == TokenKind::DoubleDollar;
            const bool opens = display ? !std::exchange(in_display, !in_display) : dollars.inline_open();
            if (!display) {
                if (opens)
                    open.push_back({token.start, depth});
                else if (!open.empty() && open.back().depth == depth)
                    open.pop_back();
            }
            if (opens) {
                // One still open at the same level was ended by a blank line.
                std::erase_if(followers, [&](const Opened& follower) { return follower.depth >= depth; });
                if (closed_at == token.start)
                    followers.push_back({token.start, depth, display});
            } else if (!followers.empty() && followers.back().depth == depth &&
                       followers.back().display == display) {
                if (display) {
                    write(followers.back().start, "\\[");
                    write(token.start, "\\]");
                } else if (inline_pair == Pair::Joined) {
                    // The closing dollar of the formula before stands right before the opening one.
                    write(followers.back().start - 1, "  ");
                } else {
                    write(followers.back().start, " ");
                    write(token.start, " ");
                }
                followers.pop_back();
            }
            closed_at = !opens && !display ? std::optional(token.end) : std::nullopt;
        },
        Reading::AsTeX,
        [&](std::size_t, std::uint32_t depth) {
            // The grammar would read such a formula on past its paragraph, to the next dollar anywhere: its
            // opening dollar reads as a blank, and what follows it as text.
            while (!open.empty() && open.back().depth >= depth) {
                write(open.back().start, " ");
                open.pop_back();
            }
            std::erase_if(followers, [&](const Opened& follower) {
                return !follower.display && follower.depth >= depth;
            });
            closed_at.reset();
        },
        [&](Range display) {
            // Its dollars read as blanks, as those of a `$` formula left open do.
            write(display.start, "  ");
            in_display = false;
            std::erase_if(followers, [](const Opened& follower) { return follower.display; });
            closed_at.reset();
        },
        theorems,
        [&](bool closed) {
            found.lines_alone &= closed && followers.empty() && open.empty() && !in_display;
        });
    return found;
}

std::optional<std::string> written(std::string_view text, std::span<const FormulasApart::Write> writes) {
    if (writes.empty())
        return std::nullopt;
    std::string copy(text);
    for (const auto& [at, bytes] : writes)
        copy.replace(at, bytes.size(), bytes);
    return copy;
}

std::optional<std::string> side_by_side_written(std::string_view text, Pair inline_pair,
                                                const TheoremNames& theorems) {
    if (text.find('$') == std::string_view::npos)
        return std::nullopt;
    return written(text, side_by_side_writes(text, inline_pair, theorems).writes);
}

}  // namespace

std::optional<std::string> formulas_apart(std::string_view text, const TheoremNames& theorems) {
    return side_by_side_written(text, Pair::Apart, theorems);
}

std::optional<std::string> FormulasApart::read(std::string_view text, const TheoremNames& theorems) {
    bytes_read_ = 0;
    if (read_ && lines_alone_ && theorems == theorems_) {
        const std::size_t shared = common_prefix_size(text_, text);
        const std::size_t kept_after =
            common_suffix_size(std::string_view(text_).substr(shared), text.substr(shared));
        // The whole lines that hold the edit, through the line feed that ends the last one.
        const std::size_t begin = line_start(text, shared);
        const std::size_t feed = text.find('\n', text.size() - kept_after);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        const std::size_t old_end = end + text_.size() - text.size();
        Writes lines = side_by_side_writes(text.substr(begin, end - begin), Pair::Apart, theorems);
        bytes_read_ = end - begin;
        if (lines.lines_alone) {
            const auto grown =
                static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(text_.size());
            std::vector<Write> writes;
            for (auto& write : writes_) {
                if (write.at < begin)
                    writes.push_back(std::move(write));
            }
            for (auto& write : lines.writes)
                writes.push_back({write.at + begin, std::move(write.bytes)});
            for (auto& write : writes_) {
                if (write.at >= old_end)
                    writes.push_back({static_cast<std::size_t>(static_cast<std::ptrdiff_t>(write.at) + grown),
                                      std::move(write.bytes)});
            }
            writes_ = std::move(writes);
            text_.assign(text);
            return written(text, writes_);
        }
    }
    // A short text, or one without a dollar, is read whole at little cost.
    if (text.size() < worth_keeping || text.find('$') == std::string_view::npos) {
        *this = {};
        bytes_read_ = text.size();
        return side_by_side_written(text, Pair::Apart, theorems);
    }
    Writes whole = side_by_side_writes(text, Pair::Apart, theorems);
    bytes_read_ += text.size();
    text_.assign(text);
    theorems_ = theorems;
    writes_ = std::move(whole.writes);
    lines_alone_ = whole.lines_alone;
    read_ = true;
    return written(text, writes_);
}

std::optional<std::string> formulas_joined(std::string_view text, const TheoremNames& theorems) {
    return side_by_side_written(text, Pair::Joined, theorems);
}

bool balanced(std::string_view text) {
    std::vector<std::string_view> environments;
    std::int64_t groups = 0;
    std::int64_t displays = 0;
    std::int64_t parens = 0;
    bool double_dollar = false;
    bool dollar = false;
    for (const Token& token : tokens(text)) {
        switch (token.kind) {
        case TokenKind::Begin: environments.push_back(token.name); break;
        case TokenKind::End:
            if (environments.empty() || environments.back() != token.name)
                return false;
            environments.pop_back();
            break;
        case TokenKind::Open: ++groups; break;
        case TokenKind::Close: --groups; break;
        case TokenKind::DisplayOpen: ++displays; break;
        case TokenKind::DisplayClose: --displays; break;
        case TokenKind::Paren: parens += token.opening ? 1 : -1; break;
        case TokenKind::DoubleDollar: double_dollar = !double_dollar; break;
        case TokenKind::Dollar: dollar = !dollar; break;
        default: break;
        }
        if (groups < 0 || displays < 0 || parens < 0)
            return false;
    }
    return environments.empty() && groups == 0 && displays == 0 && parens == 0 && !double_dollar && !dollar;
}

std::int64_t open_groups(std::string_view text) {
    std::int64_t depth = 0;
    for (const Token& token : tokens(text))
        depth += token.kind == TokenKind::Open ? 1 : token.kind == TokenKind::Close ? -1 : 0;
    return depth;
}

bool same_structure(std::string_view a, std::string_view b) {
    const auto first = tokens(a);
    const auto second = tokens(b);
    return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                      [](const Token& x, const Token& y) { return x.same_structure(y); });
}

}  // namespace quorbin::latex::projection
