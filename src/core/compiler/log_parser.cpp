/*
 * Turns a TeX log into lists of errors and warnings, with a file and line where these can be
 * found. The log is first joined back into unbroken lines. LogParser then walks them once and
 * tries each as one kind of message after another. Lines that are no message go to FileTracker,
 * whose stack of parentheses tells which file a message without a place of its own belongs to.
 * message_end_ keeps the tracker away from the lines that a message covers, as a stray parenthesis
 * there would upset that stack.
 */
#include "core/compiler/log_parser.h"

#include "os/files.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/regex.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <set>
#include <span>

namespace quorbin::core {

namespace {

// The length at which TeX breaks the lines of its log by default.
constexpr size_t wrap_column = 79;
constexpr size_t most_error_continuations = 10;
constexpr size_t most_warning_continuations = 8;
constexpr size_t farthest_context_line = 12;

struct Patterns {
    Regex context_line{R"(^l\.(\d+))"};
    // The path is matched lazily, so it ends at the first known extension that a line number
    // follows.
    Regex file_line{
        R"(^(?:(error|warning): )?(.+?\.(?:tex|sty|cls|bib|ltx|dtx|bbl|def|cfg|clo)):(\d+): (.+)$)"};
    Regex input_line{R"(on input line (\d+))"};
    Regex box_lines{R"(at lines? (\d+))"};
    // The group is empty for `LaTeX Warning:`, `hyperref` for `Package hyperref Warning:` and
    // `Font` for `LaTeX Font Warning:`.
    Regex warning{R"(^(?:LaTeX|Package|Class) ?(\S*) Warning: (.+)$)"};
    Regex package_error{R"((?:Package|Class) (\S+) Error:)"};
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

/// Undoes TeX's line breaking. pdfTeX counts bytes, and the other engines count characters.
std::vector<std::string> unwrapped_lines(std::string_view log) {
    // A line of 200 bytes arrives as pieces of 79, 79 and 42: the first two are full, so what
    // follows each is appended, and the third ends the line.
    std::vector<std::string> result;
    bool continues = false;
    for (auto piece : lines(log)) {
        (continues ? result.back() : result.emplace_back()) += piece;
        continues = piece.size() == wrap_column || utf8::char_count(piece) == wrap_column;
    }
    // Decoded only once joined, since a break can fall inside a character, and neither half would
    // be valid alone.
    for (auto& line : result)
        line = utf8::decode_lossy(line);
    return result;
}

std::optional<uint32_t> number_in(std::string_view text, const Regex& pattern) {
    auto match = pattern.find(text);
    return match ? parse_integer<uint32_t>((*match)[1]) : std::nullopt;
}

/// Follows which file TeX is reading: it writes "(name" as it opens one, and ")" as it closes it.
class FileTracker {
public:
    using File = std::optional<std::string>;

    explicit FileTracker(const Path& folder) : folder_(folder) {}

    File current() const { return files_.empty() ? File() : files_.back(); }
    /// A file's last paragraph is only set, and its bad boxes reported, just after the file was closed.
    File of_bad_box() const { return just_closed_ ? just_closed_ : current(); }
    void forget_closed() { just_closed_.reset(); }

    // A file counts as just closed only until other text or another parenthesis comes: after
    // `(./a.tex (./b.tex)` it is b.tex, and a `[1]` behind that clears it.
    void scan(std::string_view text) {
        while (true) {
            auto at = text.find_first_of("()");
            if (!is_blank(text.substr(0, at)))
                forget_closed();
            if (at == text.npos)
                return;
            bool opens = text[at] == '(';
            text.remove_prefix(at + 1);
            forget_closed();
            if (opens)
                open(take_name(text));
            else
                close();
        }
    }

private:
    // Cuts the name off the front of `text`, so that the scan goes on behind it. Quotes allow
    // spaces and parentheses in a name.
    static std::string_view take_name(std::string_view& text) {
        if (text.starts_with('"')) {
            auto [name, rest] = split_once(text.substr(1), "\"").value_or(StringHalves(text, ""));
            text = rest;
            return name;
        }
        auto end = utf8::skip_while(
            text, 0, [](char32_t c) { return c != '(' && c != ')' && !unicode::is_whitespace(c); });
        return std::exchange(text, text.substr(end)).substr(0, end);
    }

    // Tells `a.tex` from ordinary text: `3.14` fails because its extension starts with a digit,
    // `e.g.` because nothing follows its last dot, and `./a` because nothing precedes it.
    static bool has_extension(std::string_view name) {
        auto [stem, extension] = rsplit_once(name, ".").value_or(StringHalves());
        return !stem.empty() && !extension.empty() && ascii::is_alpha(extension.front()) &&
               std::ranges::all_of(extension, ascii::is_alphanumeric);
    }

    void open(std::string_view name) {
        auto file = std::string(name).append(has_extension(name) ? "" : ".tex");
        // A name without an extension, such as `see` in `(see above)`, counts as a file only if
        // the folder holds it with .tex added.
        bool is_file = has_extension(name) || (!name.empty() && os::is_file(folder_ / file));
        opens_file_.push_back(is_file);
        if (is_file)
            files_.push_back(std::move(file));
    }

    void close() {
        if (opens_file_.empty())
            return;
        // files_ has one entry for each true in opens_file_, so only a parenthesis that opened a
        // file may take one off.
        if (opens_file_.back()) {
            just_closed_ = std::move(files_.back());
            files_.pop_back();
        }
        opens_file_.pop_back();
    }

    const Path& folder_;
    std::vector<bool> opens_file_;  // For each open parenthesis: many belong to ordinary text.
    std::vector<std::string> files_;
    File just_closed_;
};

class LogParser {
public:
    LogParser(std::string_view log, const Path& folder) : lines_(unwrapped_lines(log)), files_(folder) {}

    // Can run only once on a parser, as it moves the result out.
    LogDiagnostics parse() && {
        for (; index_ < lines_.size(); ++index_) {
            auto text = trim_end(lines_[index_]);
            // Blank lines and bad box reports keep the just closed file, so that several reports
            // in a row all go to it.
            if (index_ >= message_end_ && !text.empty() && !is_bad_box(text))
                files_.forget_closed();
            // The order matters: `error: main.tex:3: ...` must be read with its place before
            // tool_error can take it without one. Lines inside an earlier message are tried too,
            // so a message that begins there is not lost.
            bool is_message = located_message(text) || tex_error(text) || tool_error(text) || warning(text) ||
                              bad_box(text);
            if (!is_message && index_ >= message_end_)
                files_.scan(text);
        }
        return std::move(found_);
    }

private:
    /// TeX shows where an error happened in two lines, the first of which begins like "l.12".
    struct Context {
        // One past the last line of the context, as an index into lines_.
        size_t end;
        std::optional<uint32_t> line;
    };

    // Each of these five reads one kind of message, and says whether `text` begins one.

    bool located_message(std::string_view text) {
        auto match = patterns().file_line.find(text);
        if (!match)
            return false;
        auto message = (*match)[4];
        TeXError diagnostic{.file = std::string((*match)[2]), .line = parse_integer<uint32_t>((*match)[3])};
        if ((*match)[1] == "warning") {
            diagnostic.kind = is_bad_box(message) ? DiagnosticKind::BadBox : DiagnosticKind::Warning;
            diagnostic.message = trim(message);
        } else {
            diagnostic.message = whole_error(message);
        }
        add(std::move(diagnostic));
        message_end_ = find_context().end;
        return true;
    }

    bool tex_error(std::string_view text) {
        if (!consume_prefix(text, "! "))
            return false;
        auto context = find_context();
        message_end_ = context.end;
        add({DiagnosticKind::Error, whole_error(text), files_.current(), context.line});
        return true;
    }

    bool tool_error(std::string_view text) {
        if (!consume_prefix(text, "error: ") && !consume_engine_prefix(text))
            return false;
        add({DiagnosticKind::Error, whole_error(text), std::nullopt, find_context().line});
        return true;
    }

    /// The engine's own failures, which end the run and name no place, such as a disk that is full:
    /// "!pdfTeX error: pdflatex: fflush() failed (No space left on device)".
    static bool consume_engine_prefix(std::string_view& text) {
        // In the example the marker is found at 7, which leaves `pdfTeX` as the name, and 15
        // characters are removed. A name that is empty or holds a space is refused.
        constexpr std::string_view marker = " error: ";
        auto end = text.find(marker);
        if (!text.starts_with('!') || end == std::string_view::npos || end < 2 ||
            text.substr(1, end - 1).find(' ') != std::string_view::npos)
            return false;
        text.remove_prefix(end + marker.size());
        return true;
    }

    bool warning(std::string_view text) {
        auto match = patterns().warning.find(text);
        if (!match)
            return false;
        auto package = (*match)[1];
        std::string message(trim((*match)[2]));
        if (auto count =
                package.empty() ? 0 : append_continuations(message, package, most_warning_continuations))
            message_end_ = index_ + 1 + count;
        // The line number is looked for in the joined message, as it can stand in a continuation.
        add({DiagnosticKind::Warning, message, files_.current(), number_in(message, patterns().input_line)});
        return true;
    }

    bool bad_box(std::string_view text) {
        if (!is_bad_box(text))
            return false;
        add({DiagnosticKind::BadBox, std::string(text), files_.of_bad_box(),
             number_in(text, patterns().box_lines)});
        return true;
    }

    std::string whole_error(std::string_view start) const {
        std::string message(trim(start));
        if (auto package = patterns().package_error.find(start))
            append_continuations(message, (*package)[1], most_error_continuations);
        return message;
    }

    /// A package goes on with its message in lines that begin "(package)". Returns their count.
    size_t append_continuations(std::string& message, std::string_view package, size_t most) const {
        auto prefix = fmt::format("({})", package);
        size_t count = 0;
        for (std::string_view line : following(most)) {
            if (!consume_prefix(line, prefix))
                break;
            message.append(" ").append(trim(line));
            ++count;
        }
        return count;
    }

    Context find_context() const {
        auto at = index_;
        for (const auto& line : following(farthest_context_line)) {
            ++at;
            // Another error begins here, and a context after it belongs to that one.
            if (line.starts_with("! ") || patterns().file_line.is_match(line))
                break;
            // From index 10, with `l.12` at 13, the end is 15, so that the second context line, at
            // 14, is covered too.
            if (auto number = number_in(line, patterns().context_line))
                return {at + 2, number};
        }
        return {index_ + 1, std::nullopt};
    }

    // Clipped at the log's end. During parse index_ is a valid line, so the subspan stays in range
    // even at the last one.
    std::span<const std::string> following(size_t most) const {
        auto rest = std::span(lines_).subspan(index_ + 1);
        return rest.first(std::min(most, rest.size()));
    }

    void add(TeXError diagnostic) {
        // The set gets a copy, so the diagnostic can still be moved into its list.
        if (seen_.insert(diagnostic).second)
            (diagnostic.kind == DiagnosticKind::Error ? found_.errors : found_.warnings)
                .push_back(std::move(diagnostic));
    }

    const std::vector<std::string> lines_;
    size_t index_ = 0;
    size_t message_end_ = 0;  // Lines before this belong to a message, so their parentheses open no files.
    FileTracker files_;
    std::set<TeXError> seen_;
    LogDiagnostics found_;
};

}  // namespace

bool is_bad_box(std::string_view text) {
    // The backslash limits this to reports such as `Overfull \hbox` and leaves out prose that
    // starts with the same word.
    return text.starts_with("Overfull \\") || text.starts_with("Underfull \\");
}

LogDiagnostics parse_tex_log(std::string_view log, const Path& folder) {
    return LogParser(log, folder).parse();
}

}  // namespace quorbin::core
