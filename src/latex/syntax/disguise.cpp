#include "latex/syntax/disguise.h"

#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "latex/syntax/parse.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

// What the grammar cannot read as TeX does, and the copy of a text that it reads so: commands misspelled at
// the same length, and the bytes of a verbatim argument or of a label's name written as letters.

namespace quorbin::latex {
namespace {

/// What the grammar cannot read of a few commands, misspelled at the same length so that it reads them as
/// ordinary ones, in one pass over the control words: a long text holds thousands, and a search for each
/// command's name compares at every one of them.
/// - A link with an empty address, `\href{}` or `\url{}`.
/// - `\text`, `\intertext` or `\shortintertext` before anything but a brace group: the grammar reads them
///   only before one, and recovers from one before anything else otherwise when it reads the text again from
///   its last tree than when it reads it afresh, as for `\text€bf{b}` or `\text...{b}`, where TeX takes the
///   one token after it for its argument.
void disguise_commands(std::string_view text, std::optional<std::string>& copy) {
    for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
        const size_t end = past_letters(text, at + 1);
        const std::string_view name = text.substr(at + 1, end - at - 1);
        bool misread = false;
        if (name == "href" || name == "url") {
            misread = text.substr(end).starts_with("{}");
        } else if (name == "text" || name == "intertext" || name == "shortintertext") {
            const size_t next = text.find_first_not_of(" \t\r\n", end);
            misread = next == std::string_view::npos || (text[next] != '{' && text[next] != '%');
        }
        if (!misread || is_escaped_at(text, at))
            continue;
        if (!copy)
            copy.emplace(text);
        (*copy)[end - 1] = 'X';
    }
}

/// Reads the definitions of a text, as `\newcommand`, `\def` and `\newenvironment`, up to their bodies.
class Definitions {
public:
    explicit Definitions(std::string_view text) : text_(text) {}

    /// Calls `body` with the range of each braced body of a definition, in order, and `fallback` with that
    /// of each environment's default argument, brackets included.
    template <typename Body, typename Fallback>
    void each_body(Body&& body, Fallback&& fallback) {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '%') {
                at_ = std::min(text_.find('\n', at_), text_.size());
            } else if (c != '\\') {
                ++at_;
            } else {
                ++at_;
                const std::string_view command = letters();
                if (command.empty())
                    ++at_;
                else
                    definition(command, body, fallback);
            }
        }
    }

private:
    std::string_view letters() {
        const size_t from = at_;
        while (at_ < text_.size() && ascii::is_alpha(text_[at_]))
            ++at_;
        return text_.substr(from, at_ - from);
    }

    /// Past blanks and comments, which TeX passes over between a definition's parts, as in
    /// `\newenvironment{x}%` with its bodies on the lines below.
    void blanks() {
        while (at_ < text_.size()) {
            if (text_[at_] == '%')
                at_ = std::min(text_.find('\n', at_), text_.size());
            else if (ascii::is_whitespace(text_[at_]))
                ++at_;
            else
                return;
        }
    }

    bool next_is(char c) {
        blanks();
        return at_ < text_.size() && text_[at_] == c;
    }

    /// Past a group that opens here, or a command's name; false if neither is here or the group never ends.
    bool name() {
        if (next_is('{')) {
            const auto end = group_end(text_, at_);
            at_ = end.value_or(text_.size());
            return end.has_value();
        }
        if (!next_is('\\'))
            return false;
        ++at_;
        if (letters().empty() && at_ < text_.size())
            ++at_;
        return true;
    }

    /// Past up to two optional arguments, as a definition's count of parameters and its default; the range
    /// of the default, if there is one.
    std::optional<Range> options() {
        std::optional<Range> fallback;
        for (int i = 0; i < 2 && next_is('['); ++i) {
            const auto end = bracket_end(at_);
            if (!end)
                return std::nullopt;
            if (i == 1)
                fallback = Range{at_, *end};
            at_ = *end;
        }
        return fallback;
    }

    /// Past the `]` that closes the bracket at `open`: one within a group, as in a default of `{[0,1]}`,
    /// closes nothing.
    std::optional<size_t> bracket_end(size_t open) const {
        for (size_t at = open + 1; at < text_.size(); ++at) {
            if (text_[at] == ']')
                return at + 1;
            if (text_[at] == '%') {
                at = std::min(text_.find('\n', at), text_.size());
            } else if (text_[at] == '{') {
                const auto end = group_end(text_, at);
                if (!end)
                    return std::nullopt;
                at = *end - 1;
            } else if (text_[at] == '\\') {
                ++at;
            }
        }
        return std::nullopt;
    }

    template <typename Body>
    bool braced_body(Body& body) {
        if (!next_is('{'))
            return false;
        const auto end = group_end(text_, at_);
        if (!end)
            return false;
        body(Range{at_, *end});
        at_ = *end;
        return true;
    }

    template <typename Body, typename Fallback>
    void definition(std::string_view command, Body& body, Fallback& fallback) {
        static constexpr auto macros = std::to_array<std::string_view>(
            {"DeclareRobustCommand", "newcommand", "providecommand", "renewcommand"});
        static constexpr auto primitives = std::to_array<std::string_view>({"def", "edef", "gdef", "xdef"});
        static constexpr auto environments =
            std::to_array<std::string_view>({"newenvironment", "renewenvironment"});
        // These take a braced list of their arguments' kinds where the others take a count of them.
        static constexpr auto documents =
            std::to_array<std::string_view>({"DeclareDocumentCommand", "NewDocumentCommand",
                                             "ProvideDocumentCommand", "RenewDocumentCommand"});
        static constexpr auto document_environments =
            std::to_array<std::string_view>({"DeclareDocumentEnvironment", "NewDocumentEnvironment",
                                             "ProvideDocumentEnvironment", "RenewDocumentEnvironment"});
        if (std::ranges::binary_search(primitives, command)) {
            if (!name())
                return;
            // The body may open on the line after the parameter text, as the scanner reads it too.
            at_ = past_blanks(text_, past_line_break(text_, parameter_text_end(text_, at_)));
            if (byte_at(text_, at_) == '{')
                braced_body(body);
            return;
        }
        const bool document_environment = std::ranges::binary_search(document_environments, command);
        const bool document = document_environment || std::ranges::binary_search(documents, command);
        const bool environment = document_environment || std::ranges::binary_search(environments, command);
        if (!document && !environment && !std::ranges::binary_search(macros, command))
            return;
        if (at_ < text_.size() && text_[at_] == '*')
            ++at_;
        if (!name())
            return;
        if (!document) {
            const auto default_argument = options();
            if (default_argument && environment)
                fallback(*default_argument);
        } else if (!next_is('{') || !name())
            return;
        if (braced_body(body) && environment)
            braced_body(body);
    }

    std::string_view text_;
    size_t at_ = 0;
};

/// The places of the `\begin`s and `\end`s within `range`, if they do not pair there, as the body of
/// `\newcommand{\be}{\begin{equation}}` and each of those of `\newenvironment{x}{\begin{a}}{\end{a}}`.
/// An environment pairs within one group only, as the grammar reads it: not the two of
/// `{\def\be{\begin{a}}\def\ee{\end{a}}}`.
std::vector<size_t> unpaired_environment_commands(std::string_view text, Range range) {
    std::vector<size_t> places;
    // The environments begun and the groups opened, innermost last; a group is none.
    std::vector<std::optional<std::string_view>> open;
    bool paired = true;
    for (size_t at = range.start; at < range.end; ++at) {
        if (text[at] == '%') {
            at = std::min(text.find('\n', at), range.end);
            continue;
        }
        if (text[at] == '{') {
            open.emplace_back();
            continue;
        }
        if (text[at] == '}') {
            while (!open.empty() && open.back()) {
                paired = false;
                open.pop_back();
            }
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (text[at] != '\\')
            continue;
        size_t end = at + 1;
        while (end < range.end && ascii::is_alpha(text[end]))
            ++end;
        const std::string_view command = text.substr(at + 1, end - at - 1);
        if (command != "begin" && command != "end") {
            at = std::max(at + 1, end - 1);
            continue;
        }
        places.push_back(at);
        size_t name = end;
        while (name < range.end && ascii::is_whitespace(text[name]))
            ++name;
        const auto name_end = name < range.end && text[name] == '{' ? group_end(text, name) : std::nullopt;
        const std::string_view environment =
            name_end && *name_end <= range.end ? text.substr(name, *name_end - name) : std::string_view();
        if (command == "begin") {
            open.push_back(environment);
        } else if (open.empty() || !open.back() || *open.back() != environment) {
            paired = false;
        } else {
            open.pop_back();
        }
        at = end - 1;
    }
    if (paired && open.empty())
        places.clear();
    return places;
}

/// The places of the `\label`s within `range` that the grammar cannot read as labels: one whose name holds
/// a parameter, as the body of `\newcommand{\thmlabel}[1]{\label{thm:#1}}`, or that has no name there.
/// Such a `\label` names a label only where the definition is used.
std::vector<size_t> unreadable_labels(std::string_view text, Range range) {
    std::vector<size_t> places;
    const std::string_view within = text.substr(0, range.end);
    for (size_t at = within.find("\\label", range.start); at != std::string_view::npos;
         at = within.find("\\label", at + 1)) {
        const size_t end = at + 6;
        if (is_escaped_at(text, at) || (end < range.end && ascii::is_alpha(text[end])))
            continue;
        size_t name = end;
        while (name < range.end && ascii::is_whitespace(text[name]))
            ++name;
        const auto name_end = name < range.end && text[name] == '{' ? group_end(text, name) : std::nullopt;
        if (!name_end || *name_end > range.end ||
            text.substr(name, *name_end - name).find('#') != std::string_view::npos)
            places.push_back(at);
    }
    return places;
}

/// Whether a control word of `text` ends as those of the definitions that `Definitions` reads do: `\def` and
/// its kin, the commands that end in "command" or "Command" and those that end in "environment" or
/// "Environment". Only then is all of it read for their bodies.
bool may_define(std::string_view text) {
    for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
        const size_t end = past_letters(text, at + 1);
        if (end == at + 1)
            continue;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        const char last = name.back();
        if ((last == 'f' && name.ends_with("def")) || (last == 'd' && name.ends_with("ommand")) ||
            (last == 't' && name.ends_with("nvironment")))
            return true;
    }
    return false;
}

/// The grammar cannot read a definition whose body begins an environment that it does not end, as a book's
/// `\newcommand{\be}{\begin{equation}}`: it takes the `\begin` for an environment that runs on past the
/// definition, and with another definition after it reads all the rest of the text as one error.
/// Misspelling such a body's `\begin`s and `\end`s, at the same length, makes them ordinary commands; what
/// learns those shorthands, as the numbering of displays, reads them from the text itself.
void disguise_unpaired_definitions(std::string_view text, std::optional<std::string>& copy) {
    // Most parts of a text, its paragraphs, define nothing, though they may refer to a definition's label.
    if (!may_define(text))
        return;
    const auto edit = [&]() -> std::string& {
        if (!copy)
            copy.emplace(text);
        return *copy;
    };
    Definitions(text).each_body(
        [&](Range body) {
            for (const size_t at : unpaired_environment_commands(text, body))
                edit()[at + (text[at + 1] == 'b' ? 5 : 3)] = 'X';
            for (const size_t at : unreadable_labels(text, body))
                edit()[at + 5] = 'X';
        },
        [&](Range fallback) {
            // The grammar reads no default for an environment's first argument; blanks in its place keep
            // the lines where they are.
            for (size_t at = fallback.start; at < fallback.end; ++at) {
                if (text[at] != '\n' && text[at] != '\r')
                    edit()[at] = ' ';
            }
        });
}

/// A control word that TeX reads in `text` from `at` on, left to right: a comment holds none, and a backslash
/// that begins no word, as in `\\` or `\%`, takes the byte after it along. `at` is moved past the word.
struct ControlWord {
    std::string_view name;
    size_t end = 0;
};

std::optional<ControlWord> next_control_word(std::string_view text, size_t& at) {
    while ((at = text.find_first_of("\\%", at)) != std::string_view::npos) {
        if (text[at] == '%') {
            at = text.find_first_of("\r\n", at);
            continue;
        }
        size_t end = at + 1;
        while (end < text.size() && ascii::is_alpha(text[end]))
            ++end;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        at = name.empty() ? end + 1 : end;
        if (!name.empty())
            return ControlWord{name, end};
    }
    return std::nullopt;
}

/// The verbatim environments whose bodies the grammar itself takes as they stand.
constexpr auto grammar_verbatim =
    std::to_array<std::string_view>({"comment", "lstlisting", "minted", "verbatim"});

/// Whether TeX takes the body of the environment `name` as it stands up to its end tag. The body of `alltt`
/// holds commands that still work.
bool body_as_it_stands(std::string_view name) {
    const auto environment = verbatim(name);
    return environment && !environment->commands_active;
}

/// Whether the grammar reads such a body as LaTeX: that of a verbatim environment the grammar does not know,
/// such as `Verbatim`, `verbatim*` or `filecontents`.
bool body_misread(std::string_view name) {
    return std::ranges::find(grammar_verbatim, name) == grammar_verbatim.end();
}

/// The grammar does not know that `\verb` and `\lstinline` take their argument as it stands, between two like
/// characters on one line: a dollar, brace, percent sign or backslash there, as in `\verb|$|`, opens a
/// formula, a group, a comment or a command that runs on past the argument, and the prose after it is read as
/// mathematics or not at all. Such a byte reads as a letter inside the argument, as a full stop in place of a
/// delimiter, so that the name stays the command's own. `\lstinline` may take its options in brackets first,
/// and its argument in braces, which stay as they are.
/// Nor does it know most verbatim environments: a brace left open in the code of a `Verbatim` inside a
/// theorem would leave the theorem unread. Their bodies, up to the end tag or the text's end, read as letters
/// too, brackets included. A name that begins with one the grammar knows, as `verbatim*`, it reads as that
/// one and then stumbles on the rest: its first letter is misspelled in both tags.
void disguise_verbatim_arguments(std::string_view text, std::optional<std::string>& copy) {
    static constexpr std::string_view special = "\\{}$%&#^_~";
    const auto set = [&](size_t at, char byte) {
        if (!copy)
            copy.emplace(text);
        (*copy)[at] = byte;
    };
    const auto write = [&](size_t at, char byte) {
        if (special.contains(text[at]))
            set(at, byte);
    };
    // The bodies of the text's definitions, once asked for: a `\begin` in one begins no environment
    // until the definition is used.
    std::optional<std::vector<Range>> definitions;
    const auto in_definition = [&](size_t at) {
        if (!definitions) {
            definitions.emplace();
            if (may_define(text))
                Definitions(text).each_body([&](Range body) { definitions->push_back(body); }, [](Range) {});
        }
        return std::ranges::any_of(*definitions, [&](Range body) { return body.contains(at); });
    };
    // Past the body of a verbatim environment whose `\begin` ends at `from`, and its end tag; `from` where
    // it is none.
    const auto past_body = [&](size_t from) {
        const auto name = group(text.substr(from), Escapes::Ignored);
        if (!name || !body_as_it_stands(name->inner) || in_definition(from))
            return from;
        const size_t start = text.size() - name->rest.size();
        const std::string end_tag = "\\end{" + std::string(name->inner) + "}";
        const size_t end = std::min(text.find(end_tag, start), text.size());
        // The grammar takes the body of one it knows as it stands too; a `\begin` written in it, as in a
        // listing that shows how to begin a `Verbatim`, begins nothing.
        if (!body_misread(name->inner))
            return std::min(end + end_tag.size(), text.size());
        for (size_t i = start; i < end; ++i) {
            if (text[i] == '[' || text[i] == ']')
                set(i, 'x');
            else
                write(i, 'x');
        }
        if (std::ranges::any_of(grammar_verbatim,
                                [&](std::string_view known) { return name->inner.starts_with(known); })) {
            set(from + 1, 'X');
            if (end < text.size())
                set(end + 5, 'X');
        }
        return std::min(end + end_tag.size(), text.size());
    };
    // The offset of `mark` after `from` on the same line.
    const auto on_line = [&](std::string_view mark, size_t from) {
        const size_t line_end = std::min(text.find_first_of("\r\n", from), text.size());
        return text.substr(0, line_end).find(mark, from);
    };
    // One pass from left to right, as TeX reads: a comment holds no command, and an argument read is passed
    // over whole, so that a `\verb` written inside another is not taken for one.
    size_t at = 0;
    while (const std::optional<ControlWord> word = next_control_word(text, at)) {
        const std::string_view name = word->name;
        size_t open = word->end;
        if (name == "begin") {
            at = past_body(open);
            continue;
        }
        const bool verb = name == "verb";
        if (!verb && name != "lstinline")
            continue;
        if (verb && open < text.size() && text[open] == '*')
            ++open;
        else if (!verb && open < text.size() && text[open] == '[') {
            const size_t options_end = on_line("]", open);
            open = options_end == std::string_view::npos ? options_end : options_end + 1;
        }
        if (open >= text.size())
            continue;
        // A blank or a line's end is no delimiter; nor is a brace after `\verb`.
        const char delimiter = text[open];
        if (std::string_view(" \t\r\n").contains(delimiter) || (verb && delimiter == '{'))
            continue;
        const std::string_view mark =
            delimiter == '{' ? std::string_view("}") : text.substr(open, utf8::decode(text, open).size);
        const size_t start = delimiter == '{' ? open + 1 : open + mark.size();
        const size_t close = on_line(mark, start);
        if (close == std::string_view::npos)
            continue;
        if (delimiter != '{') {
            write(open, '.');
            write(close, '.');
        }
        for (size_t i = start; i < close; ++i)
            write(i, 'x');
        at = close + mark.size();
    }
}

/// The grammar reads the name of a label, in `\label` and in the references to one, as a run of bytes without
/// blanks, dollars, underscores, carets, tildes, parentheses, brackets, equals signs or ampersands, where TeX
/// takes any of them: `\label{eq_energy}` or `\label{cor:so $x$ 1482}` ends the name early, reads the rest
/// as prose or a formula and its brace as closing nothing, and what holds the label reads with an error. Such
/// a byte of a name that closes on its line reads as a letter, so that the grammar reads the name whole. A
/// name that holds a group, a command, a comment or a parameter stays as it is: TeX does not read it as
/// written either. A comma parts the names of the commands that take a list of them, as `\cref{a,b}`, and
/// is a byte of the one name of the others, as `\label{a,b}` or `\ref{a,b}`.
void disguise_label_names(std::string_view text, std::optional<std::string>& copy) {
    static constexpr auto commands = std::to_array<std::string_view>(
        {"Cpageref",  "Cpagerefrange", "Cref",          "Crefrange",  "Vref",        "autopageref",
         "autoref",   "cpageref",      "cpagerefrange", "cref",       "crefrange",   "eqref",
         "label",     "labelcpageref", "labelcref",     "lcnamecref", "lcnamecrefs", "nameCref",
         "nameCrefs", "namecref",      "namecrefs",     "pageref",    "ref",         "vref"});
    static_assert(std::ranges::is_sorted(commands));
    static constexpr std::string_view unread = " \t$()=&_^~[]";
    static constexpr std::string_view unread_in_one = " \t$()=&_^~[],";
    if (!text.contains("ref") && !text.contains("\\label"))
        return;
    // The name, from its brace, if it closes on its line and holds only bytes that TeX takes as they stand.
    const auto name_at = [&](size_t open) -> std::optional<Range> {
        if (open >= text.size() || text[open] != '{')
            return std::nullopt;
        const size_t close = text.find_first_of("}{\\%#\r\n", open + 1);
        if (close == std::string_view::npos || text[close] != '}')
            return std::nullopt;
        return Range{open + 1, close};
    };
    // Past what TeX passes over before an argument: blanks, comments, and a line break on the command's own
    // line. A line break at a line's start, after another or after a comment, makes a blank line, which ends
    // the paragraph before any argument.
    const auto past_gap = [&](size_t from) {
        bool line_broken = false;
        for (;;) {
            from = past_blanks(text, from);
            if (byte_at(text, from) == '%') {
                const size_t line_end = text.find('\n', from);
                if (line_end == std::string_view::npos)
                    return text.size();
                from = line_end + 1;
                line_broken = true;
            } else if (const size_t next = past_line_break(text, from); next != from && !line_broken) {
                line_broken = true;
                from = next;
            } else {
                return from;
            }
        }
    };
    size_t at = 0;
    while (const std::optional<ControlWord> word = next_control_word(text, at)) {
        const std::string_view name = word->name;
        size_t end = word->end;
        if (!std::ranges::binary_search(commands, name))
            continue;
        if (end < text.size() && text[end] == '*')
            ++end;
        const std::string_view as_letters = lists_labels(name) ? unread : unread_in_one;
        // A range names two labels.
        for (int argument = 0; argument < (name.ends_with("range") ? 2 : 1); ++argument) {
            const std::optional<Range> label = name_at(past_gap(end));
            if (!label)
                break;
            // The blanks around the name are the grammar's to pass over.
            const Range name_bytes = range_in(text, trim(slice(text, *label), " \t"));
            for (size_t i = name_bytes.start; i < name_bytes.end; ++i) {
                if (!as_letters.contains(text[i]))
                    continue;
                if (!copy)
                    copy.emplace(text);
                (*copy)[i] = 'x';
            }
            end = label->end + 1;
        }
        at = end;
    }
}

}  // namespace

std::optional<std::string> disguised(std::string_view text) {
    std::optional<std::string> copy;
    disguise_commands(text, copy);
    disguise_unpaired_definitions(text, copy);
    disguise_verbatim_arguments(text, copy);
    // A verbatim argument, written as letters already, holds no label. Only bytes passed over are written.
    disguise_label_names(copy ? std::string_view(*copy) : text, copy);
    return copy;
}

std::optional<std::string> arguments_apart(std::string_view text) {
    std::optional<std::string> copy;
    disguise_verbatim_arguments(text, copy);
    disguise_label_names(copy ? std::string_view(*copy) : text, copy);
    return copy;
}

bool reads_as_written(std::string_view text) {
    return !disguised(text);
}

}  // namespace quorbin::latex
