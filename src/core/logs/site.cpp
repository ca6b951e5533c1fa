#include "core/logs/site.h"

#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace quorbin::core::logs {

namespace {

constexpr size_t wrap_column = 79;
constexpr size_t farthest_message_line = 3;

struct PackageCommands {
    std::string_view package;
    std::string_view commands;
};

constexpr PackageCommands known_packages[] = {
    {"natbib", "citep citet citealp citealt citeauthor citeyear citeyearpar Citep Citet"},
    {"graphicx", "includegraphics graphicspath rotatebox scalebox resizebox"},
    {"booktabs", "toprule midrule bottomrule cmidrule addlinespace"},
    {"amsmath", "text dfrac tfrac eqref binom operatorname boldsymbol intertext"},
    {"amssymb", "mathbb checkmark square blacksquare"},
    {"hyperref", "href autoref hyperref nolinkurl"},
    {"url", "url"},
    {"xcolor", "textcolor color colorbox definecolor"},
    {"siunitx", "SI si num qty unit SIrange"},
    {"cleveref", "cref Cref crefrange"},
    {"multirow", "multirow"},
    {"subcaption", "subcaption subfloat"},
    {"mhchem", "ce cee"},
    {"todonotes", "todo missingfigure"},
    {"listings", "lstinline lstlisting lstset"},
    {"tikz", "tikz tikzset draw"},
    {"soul", "hl ul st"},
    {"xspace", "xspace"},
};

std::optional<std::string_view> package_of(std::string_view command) {
    for (auto [package, commands] : known_packages)
        if (std::ranges::count(split(commands, ' '), command) > 0)
            return package;
    return std::nullopt;
}

/// Where an error's message and its context of the source line stand in the log.
struct Found {
    size_t message;
    size_t context;
};

/// The first context of source line `number` closely below a line that holds `needle`, where `belongs` takes
/// that line for the error's own. TeX writes "l.12" alone where it had read nothing of the line.
std::optional<Found> find_context(std::span<const std::string> lines, uint32_t number,
                                  std::string_view needle,
                                  const std::function<bool(std::string_view)>& belongs) {
    const auto context = fmt::format("l.{}", number);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = trim_end(lines[index]);
        if (!line.starts_with(context) || (line.size() > context.size() && line[context.size()] != ' '))
            continue;
        // The nearest of them, should two lines above hold the needle.
        for (size_t above = index; above > 0 && index - above < farthest_message_line; --above) {
            const std::string_view text = lines[above - 1];
            if (text.contains(needle) && belongs(text))
                return Found{above - 1, index};
        }
    }
    return std::nullopt;
}

/// TeX indents the rest of the source line so that it starts below the end of `context`.
std::string_view rest_of_line(std::string_view context, std::string_view next) {
    next = trim_end(next);
    auto indent = utf8::first_chars(next, utf8::char_count(context));
    return is_blank(indent) ? next.substr(indent.size()) : trim_start(next);
}

}  // namespace

std::optional<ErrorSite> ErrorSite::find(std::span<const std::string> lines, std::string_view message,
                                         uint32_t line, std::string_view file) {
    auto needle = trim_end(trim(message), ".");
    auto prefix = fmt::format("l.{} ", line);
    std::optional<Found> found;
    // With file names in its messages, a log tells apart the errors of several files on the same line; one
    // that names another file is never this error's.
    const auto own = fmt::format("{}:{}: {}", file, line, needle);
    const auto named = fmt::format(":{}: {}", line, needle);
    if (!file.empty())
        found = find_context(lines, line, needle, [&](std::string_view text) { return text.contains(own); });
    if (!found) {
        found = find_context(lines, line, needle,
                             [&](std::string_view text) { return file.empty() || !text.contains(named); });
    }
    if (!found || trim_end(lines[found->context]).size() < prefix.size())
        return std::nullopt;

    auto context = trim_end(lines[found->context]);
    ErrorSite site;
    site.before = context.substr(prefix.size());
    if (found->context + 1 < lines.size())
        site.after = rest_of_line(context, lines[found->context + 1]);
    // The control sequence that TeX did not know ends the top line of its context, which is the source line's
    // only where TeX met it there: met in the argument of a macro, as a class option is, it ends a line such
    // as "<argument> \OPTfontsize" above, and the source line ends in the command that took it.
    if (needle.starts_with("Undefined control sequence")) {
        const size_t top = found->message + 1;
        const bool in_macro = top < found->context && !is_blank(lines[top]) && !lines[top].starts_with("l.");
        site.name = undefined(in_macro ? lines[top] : site.before);
    }
    return site;
}

std::optional<size_t> ErrorSite::command_start(std::string_view source_line) const {
    auto context = trim_end(before);
    bool is_shortened = consume_prefix(context, "...");
    auto start = source_line.find(context);
    if (!name || start == source_line.npos || (start > 0 && !is_shortened))
        return std::nullopt;
    auto read = slice_to(source_line, start + context.size());
    if (!read.ends_with(*name))
        return std::nullopt;
    return read.size() - name->size();
}

std::optional<std::string> undefined(std::string_view text) {
    auto rest = rsplit_once(trim_end(text), "\\").value_or(StringHalves()).second;
    bool is_word =
        !rest.empty() && utf8::all_of(rest, [](char32_t c) { return ascii::is_alpha(c) || c == '@'; });
    if (!is_word && !utf8::only_char(rest))
        return std::nullopt;
    return fmt::format("\\{}", rest);
}

UnwrappedLog::UnwrappedLog(std::string_view log) {
    text_.reserve(log.size());
    for (auto piece : lines_with_ends(log)) {
        auto content = trim_end(piece, "\r\n");
        text_ += utf8::char_count(content) == wrap_column ? content : piece;
    }
}

bool UnwrappedLog::has_loaded(std::string_view package) const {
    auto file = fmt::format("{}.sty", package);
    for (auto at = text_.find(file); at != text_.npos; at = text_.find(file, at + 1))
        if (at == 0 || std::string_view("(/\\").contains(text_[at - 1]))
            return true;
    return false;
}

std::optional<std::string> missing_package_hint(std::string_view name, const UnwrappedLog& log) {
    auto package = name.starts_with('\\') ? package_of(name.substr(1)) : std::nullopt;
    if (!package || log.has_loaded(*package))
        return std::nullopt;
    return fmt::format("{0} comes from the {1} package. Add \\usepackage{{{1}}} to the preamble.", name,
                       *package);
}

std::optional<SourcePlace> selection(std::optional<uint32_t> line, const std::optional<ErrorSite>& site) {
    if (!line)
        return std::nullopt;
    return SourcePlace{*line, site && site->name ? site : std::nullopt};
}

}  // namespace quorbin::core::logs
