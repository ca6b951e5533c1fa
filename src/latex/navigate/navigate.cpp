/*
 * Finds the name under the caret of a LaTeX text, what it stands for, and the Markdown that shows
 * it. `target_at` gives a `Hit`, with `look` as the cheaper way in that tests the caret's line
 * first. `resolve` turns the hit into a `Resolved`, and `card` takes both, as a missing partner is
 * worded by which end the caret was on. Ranges are byte offsets, so `resolve` needs the same text
 * that the hit was found in. Project paths become file URLs through `path_uri` and come back
 * through `uri_path`.
 */
#include "latex/navigate/navigate.h"

#include "core/files.h"
#include "latex/figures/figure_files.h"
#include "latex/index/index.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/scanner.h"
#include "os/path.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::latex::navigate {
namespace {

using Kind = Hit::Kind;

/// `piece` of `text` without white space around it, as a range of `text`.
Range trimmed_range(std::string_view text, Range piece) {
    const std::string_view inner = trim(text.substr(piece.start, piece.size()));
    // Relies on `trim` giving a view into `text`, so that the distance between the two pointers is
    // the offset. In `{ a }`, the piece 1 to 4 becomes 2 to 3. A blank piece gives an empty range
    // at its start.
    const std::size_t start =
        inner.empty() ? piece.start : static_cast<std::size_t>(inner.data() - text.data());
    return {start, start + inner.size()};
}

std::optional<Kind> path_kind(std::string_view name) {
    if (name == "input" || name == "include" || name == "subfile")
        return Kind::File;
    if (name == "includegraphics")
        return Kind::Image;
    return std::nullopt;
}

/// The hit of `kind` on the name that `piece` holds, trimmed, if the caret is on it.
std::optional<Hit> name_hit(std::string_view text, Kind kind, Range piece, std::size_t caret) {
    const Range name = trimmed_range(text, piece);
    // A caret right behind the last character still counts, but a blank name is never hit.
    if (name.empty() || caret < name.start || name.end < caret)
        return std::nullopt;
    return Hit{kind, std::string(text.substr(name.start, name.size())), name};
}

std::optional<Hit> command_hit(std::string_view text, const Token& token, std::size_t caret) {
    const std::string_view name = text.substr(token.name.start, token.name.size());
    if (const auto kind = path_kind(name))
        return name_hit(text, *kind, token.argument, caret);
    const bool reference = is_ref(name);
    if (!reference && !is_cite(name))
        return std::nullopt;
    // Citations and the references that list labels are split at commas below; in any other
    // reference a comma belongs to the name.
    if (reference && !lists_labels(name))
        return name_hit(text, Kind::Label, token.argument, caret);
    std::size_t piece_start = token.argument.start;
    // In `\cite{a,b}` the argument is 6 to 9, so the pieces are 6 to 7 and 8 to 9, and the next
    // start, 10, ends the loop. Cutting the text at the argument's end keeps commas further on
    // from being found.
    while (piece_start <= token.argument.end) {
        const auto comma = text.substr(0, token.argument.end).find(',', piece_start);
        const std::size_t piece_end = comma == std::string_view::npos ? token.argument.end : comma;
        if (auto hit =
                name_hit(text, reference ? Kind::Label : Kind::Citation, {piece_start, piece_end}, caret))
            return hit;
        piece_start = piece_end + 1;
    }
    return std::nullopt;
}

// `label_card` puts this text between backquotes, where one of its own could end the code early.
std::string quoted_away(std::string_view text) {
    std::string result(text);
    std::ranges::replace(result, '`', '\'');
    return result;
}

std::optional<std::string> label_card(const LabelSite& label) {
    const std::string text = quoted_away(label.text);
    if (label.heading)
        return fmt::format("`{}`\n\nSection **{}** ({})", text, markdown_escape(*label.heading),
                           label.site.location());
    return fmt::format("`{}`\n\n{}", text, label.site.location());
}

std::optional<std::string> entry_card(const BibEntry& entry) {
    std::vector<std::string> byline;
    // Empty parts are left out, so a missing author leaves no stray comma before the year.
    for (const std::string* part : {&entry.authors, &entry.year}) {
        if (!part->empty())
            byline.push_back(markdown_escape(*part));
    }
    return fmt::format("**{}**\n\n{}", entry.title.empty() ? "(no title)" : markdown_escape(entry.title),
                       join(byline, ", "));
}

std::optional<std::string> missing_card(const Hit& hit, const Missing& missing) {
    // In these formats `{{` and `}}` stand for single braces, so `{{{}}}` with `fig:a` gives
    // `{fig:a}`.
    switch (missing.kind) {
    case Kind::Label: return fmt::format("No `\\label{{{}}}` in the project", missing.name);
    case Kind::Citation: return fmt::format("No entry `{}` in the bibliography", missing.name);
    case Kind::File:
    case Kind::Image: return fmt::format("No file `{}` in the project", missing.name);
    case Kind::Environment:
        if (hit.begins)
            return fmt::format("No `\\end{{{}}}` for this `\\begin`", missing.name);
        return fmt::format("No `\\begin{{{}}}` for this `\\end`", missing.name);
    }
    return std::nullopt;
}

std::optional<std::string> first_listed(const Index& index, const std::vector<std::string>& candidates) {
    // When several candidates exist, the earliest in the list wins, so callers pass them in order
    // of preference.
    const auto found =
        std::ranges::find_if(candidates, [&](const std::string& path) { return index.files.contains(path); });
    return found == candidates.end() ? std::nullopt : std::optional(*found);
}

Resolved resolve_label(const Hit& hit, std::string_view text, const Overlay& overlay) {
    // The open text is read afresh and comes first, so a key it holds wins over the same key in
    // the index.
    for (auto& [name, site] : extract_sites(text, overlay.file()).labels) {
        if (name == hit.text)
            return std::move(site);
    }
    if (const LabelSite* site = overlay.index().label(hit.text, overlay.file()))
        return *site;
    return Missing{Kind::Label, hit.text};
}

Resolved resolve_path(const Hit& hit, const Overlay& overlay, const figures::ImageFolders& image_folders) {
    const Index& index = overlay.index();
    Missing missing{Kind::File, hit.text};
    std::vector<std::string> candidates;
    if (hit.kind == Kind::File) {
        const auto path = core::files::as_project(index.folder, hit.text);
        if (!path)
            return missing;
        candidates = core::files::tex_candidates(*path);
    } else {
        candidates = figures::tries(index.folder, image_folders, hit.text);
    }
    if (auto found = first_listed(index, candidates))
        return FoundFile{std::move(*found)};
    return missing;
}

}  // namespace

std::optional<Hit> target_at(std::string_view text, std::size_t caret) {
    caret = std::min(caret, text.size());
    Scanner scanner(text);
    while (const auto token = scanner.next()) {
        if (token->kind == TokenKind::Command) {
            if (auto hit = command_hit(text, *token, caret))
                return hit;
        } else if (token->kind == TokenKind::Begin || token->kind == TokenKind::End) {
            // Both ends count, so in `\begin{a}\end{a}` a caret at 9 touches both tokens and the
            // first, `\begin`, is the hit. The range is the whole token, because
            // `environment_partner` looks it up by its start.
            if (token->span.start <= caret && caret <= token->span.end)
                return Hit{Kind::Environment, std::string(text.substr(token->name.start, token->name.size())),
                           token->span, token->kind == TokenKind::Begin};
        }
    }
    return std::nullopt;
}

std::optional<Hit> look(std::string_view text, std::size_t caret) {
    caret = std::min(caret, text.size());
    const std::size_t start = line_start(text, caret);
    const std::string_view line = text.substr(start, line_end(text, caret) - start);
    if (!line.contains('\\'))
        return std::nullopt;
    // A target on the line alone only shows that the full scan is worth it, as its offsets count
    // from the line's start. Failing that, more `{` than `}` can mean an argument that goes on
    // below, as in `\cite{a,`.
    if (!target_at(line, caret - start)) {
        const auto opened = std::ranges::count(line, '{') - std::ranges::count(line, '}');
        if (opened < 1)
            return std::nullopt;
    }
    return target_at(text, caret);
}

Resolved resolve(const Hit& hit, std::string_view text, const Overlay& overlay,
                 const figures::ImageFolders& image_folders) {
    switch (hit.kind) {
    case Kind::Label: return resolve_label(hit, text, overlay);
    case Kind::Citation:
        if (auto entry = overlay.entry(hit.text))
            return std::move(*entry);
        return Missing{Kind::Citation, hit.text};
    case Kind::File:
    case Kind::Image: return resolve_path(hit, overlay, image_folders);
    case Kind::Environment:
        if (const auto partner = environment_partner(text, hit.range.start))
            return Partner{*partner};
        return Missing{Kind::Environment, hit.text};
    }
    return Missing{hit.kind, hit.text};
}

std::optional<Range> environment_partner(std::string_view text, std::size_t start) {
    std::vector<Token> environments;
    Scanner scanner(text);
    while (const auto token = scanner.next()) {
        if (token->kind == TokenKind::Begin || token->kind == TokenKind::End)
            environments.push_back(*token);
    }
    // `start` must be exactly where a `\begin` or `\end` token starts; an offset inside one gives
    // none.
    const auto at =
        std::ranges::find(environments, start, [](const Token& token) { return token.span.start; });
    if (at == environments.end())
        return std::nullopt;
    const auto name_of = [&](const Token& token) { return text.substr(token.name.start, token.name.size()); };
    const std::string_view name = name_of(*at);
    const TokenKind same = at->kind;
    const auto pair_in = [&](auto first, auto last) -> std::optional<Range> {
        // Only environments of the same name count: tokens of the starting kind go one deeper, the
        // others one back. From the outer of two nested `\begin{a}`, the depth runs 2, 1, 0 and
        // ends at the outer `\end{a}`.
        int depth = 1;
        for (auto token = first; token != last; ++token) {
            if (name_of(*token) != name)
                continue;
            depth += token->kind == same ? 1 : -1;
            if (depth == 0)
                return token->span;
        }
        return std::nullopt;
    };
    if (same == TokenKind::Begin)
        return pair_in(std::next(at), environments.end());
    // A reverse iterator made from `at` refers to the token before it, so the walk back doesn't
    // count the starting `\end` itself.
    return pair_in(std::make_reverse_iterator(at), environments.rend());
}

std::optional<std::string> card(const Hit& hit, const Resolved& resolved) {
    return match(
        resolved, [](const LabelSite& label) { return label_card(label); },
        [](const BibEntry& entry) { return entry_card(entry); },
        [](const FoundFile& file) { return std::optional(fmt::format("`{}`", file.path)); },
        [](const Partner&) -> std::optional<std::string> { return std::nullopt; },
        [&](const Missing& missing) { return missing_card(hit, missing); });
}

std::string markdown_escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // `*` and `_` get a backslash, while a backquote is replaced by an apostrophe.
        if (c == '*' || c == '_')
            escaped += '\\';
        escaped += c == '`' ? '\'' : c;
    }
    return escaped;
}

std::string path_uri(std::string_view path) {
    // The leading slash makes the project path absolute, as a file URL needs: `a/b.tex` goes in as
    // `/a/b.tex`, and `uri_path` takes the slash off again.
    return os::file_url(Path("/") / Path(std::string(path)));
}

std::optional<std::string> uri_path(std::string_view uri) {
    const auto path = os::path_of_file_url(uri);
    if (!path)
        return std::nullopt;
    const std::string text = path->string();
    if (!text.starts_with('/') || !utf8::is_valid(text))
        return std::nullopt;
    return text.substr(1);
}

std::size_t offset_of(std::string_view text, std::uint32_t line, std::uint32_t column) {
    std::size_t start = 0;
    for (std::uint32_t row = 0; row < line; ++row) {
        const auto feed = text.find('\n', start);
        if (feed == std::string_view::npos)
            return text.size();
        start = feed + 1;
    }
    const std::size_t end = line_end(text, start);
    // Steps by whole UTF-8 characters, since `column` doesn't count bytes.
    std::size_t offset = start;
    for (std::uint32_t count = 0; count < column && offset < end; ++count)
        offset = utf8::next_boundary(text, offset);
    return offset;
}

}  // namespace quorbin::latex::navigate
