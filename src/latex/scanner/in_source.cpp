/*
 * Decides whether the end of a prefix stands in prose, source, literal text or a comment.
 * place_at_end reads the prefix from its start, jumps over `\verb` arguments, verbatim bodies,
 * comments and control sequences, and feeds the other bytes to a GroupStack, whose innermost open
 * group settles the answer if nothing skipped runs to the end. The public functions each repeat
 * that scan and reduce the place to a yes or no.
 */
#include "latex/scanner/in_source.h"

#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

namespace quorbin::latex {
namespace {

/// A command that may still take arguments. Without a name, no command.
struct Command {
    std::string_view name;
    size_t closed_braces = 0;

    bool wants_address() const { return name == "href" && closed_braces == 0; }

    // After the first braced argument a `[` is ordinary text, except for defining commands, as in
    // `\newcommand{\a}[2]`.
    bool takes_options() const { return !name.empty() && (closed_braces == 0 || is_defining(name)); }

    // The opener matters for two commands: `\hyperref[a]{b}` has source in its brackets and prose
    // in its braces, and `\href{a}{b}` has source only in its first braces.
    bool takes_source(char opener) const {
        if (name == "hyperref")
            return opener == '[';
        if (name == "href")
            return opener == '{' && wants_address();
        switch (classify(name)) {
        case CommandClass::Other:
            return name == "usepackage" || name == "documentclass" || name == "bibliographystyle";
        case CommandClass::IfFalse:
        case CommandClass::Sectioning: return false;
        default: return true;
        }
    }
};

class GroupStack {
public:
    bool in_source() const { return !groups_.empty() && groups_.back().source; }

    bool in_literal() const {
        return !groups_.empty() &&
               (is_literal(groups_.back().command.name) || groups_.back().command.wants_address());
    }

    void start_command(std::string_view name) { current_ = {name}; }

    /// Takes any byte but a backslash or the start of a comment.
    void read(char c) {
        // White space matches no branch and so keeps the command waiting, as in `\cite {a}`. Any
        // other ordinary byte ends its run of arguments.
        if (c == '{' || (c == '[' && current_.takes_options()))
            open(c);
        else if (!groups_.empty() && c == groups_.back().closer)
            close();
        else if (!ascii::is_whitespace(c))
            current_ = {};
    }

private:
    struct Group {
        Command command;
        char closer;
        bool source;
    };

    void open(char opener) {
        // Must come before the exchange, which empties `current_`. Source passes down, so a
        // `\textbf{` group inside `\cite{` is source too.
        const bool source = in_source() || current_.takes_source(opener);
        groups_.push_back({std::exchange(current_, {}), opener == '{' ? '}' : ']', source});
    }

    void close() {
        // The command comes back so that a further group can still belong to it: after `\href{a}`
        // it returns with one brace closed, and the next group opens as prose. It is copied before
        // the pop destroys it.
        current_ = groups_.back().command;
        if (groups_.back().closer == '}')
            ++current_.closed_braces;
        groups_.pop_back();
    }

    std::vector<Group> groups_;
    Command current_;
};

/// Past the argument of the `\verb` whose name ends at `position`, if the argument ends.
std::optional<size_t> past_verb(std::string_view text, size_t position) {
    if (byte_at(text, position) == '*')
        ++position;
    const size_t body = past_character(text, position);
    const std::string_view delimiter = slice(text, {position, body});
    const size_t end = text.find(delimiter, body);
    // At the end of the text the delimiter is empty, and a search for an empty string succeeds at
    // once, so the result of the search alone is not enough.
    if (delimiter.empty() || end == std::string_view::npos)
        return std::nullopt;
    return end + delimiter.size();
}

/// Past the end of the verbatim environment whose `\begin` ends at `position`, or its start when it is
/// none: nothing if its body runs on to the end of the text.
std::optional<size_t> past_verbatim(std::string_view text, size_t position) {
    const auto name = group(text.substr(position), Escapes::Ignored);
    if (!name || !verbatim(name->inner))
        return position;
    const size_t end = text.find(fmt::format("\\end{{{}}}", name->inner), position);
    if (end == std::string_view::npos)
        return std::nullopt;
    // `\end{` and `}` around the name make 5 + 1 = 6 bytes.
    return end + name->inner.size() + 6;
}

/// Where the end of a text stands.
enum class Place { Prose, Source, Literal, Comment };

Place place_at_end(std::string_view prefix) {
    GroupStack groups;
    for (size_t i = 0; i < prefix.size();) {
        if (prefix[i] == '%' && !groups.in_literal()) {
            // Stops at the line break, not past it. The break is then read as white space, so a
            // `\cite%` still finds its `{` on the next line.
            i = line_end(prefix, i);
            if (i == prefix.size())
                return Place::Comment;
        } else if (prefix[i] != '\\') {
            groups.read(prefix[i++]);
        } else if (const std::string_view name = leading_control_word(prefix.substr(i)); name == "verb") {
            const auto end = past_verb(prefix, range_in(prefix, name).end);
            if (!end)
                return Place::Literal;
            groups.start_command({});
            i = *end;
        } else if (name == "begin") {
            const size_t after = range_in(prefix, name).end;
            const auto end = past_verbatim(prefix, after);
            if (!end)
                return Place::Literal;
            // An unchanged position means no verbatim body, so `begin` stays to take its `{name}`
            // as source. After a skipped body no command waits.
            groups.start_command(*end == after ? name : std::string_view{});
            i = *end;
        } else {
            groups.start_command(name);
            // A control symbol has an empty name but still takes the byte after the backslash, so
            // `\{` and `\%` advance by 2 and open neither a group nor a comment.
            i += 1 + std::max<size_t>(name.size(), 1);
        }
    }
    if (groups.in_literal())
        return Place::Literal;
    return groups.in_source() ? Place::Source : Place::Prose;
}

}  // namespace

bool in_source(std::string_view prefix) {
    return place_at_end(prefix) != Place::Prose;
}

// False in a comment, where a further `%` starts nothing new, and in literal text, where it is an
// ordinary character.
bool reads_comment_after(std::string_view prefix) {
    const Place place = place_at_end(prefix);
    return place == Place::Prose || place == Place::Source;
}

// `a%b` gives true; with a line break after it the comment is over, and the answer is false.
bool ends_in_comment(std::string_view text) {
    return place_at_end(text) == Place::Comment;
}

}  // namespace quorbin::latex
