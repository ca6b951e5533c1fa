#include "latex/checks/code_checks.h"

#include "latex/index/index.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/math_regions.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>

namespace quorbin::latex::codecheck {
namespace {

using Findings = std::vector<Finding>;
using Names = std::set<std::string_view>;

/// What the project defines. Where a set is absent, its names are not checked.
struct Known {
    std::optional<Names> labels;
    std::optional<Names> cite_keys;
};

struct Source {
    std::string_view text;
    std::span<const Token> tokens;
    Known known;

    std::string_view name(const Token& token) const { return slice(text, token.name); }

    auto find_document(TokenKind kind) const {
        return std::ranges::find_if(
            tokens, [&](const Token& token) { return token.kind == kind && name(token) == "document"; });
    }
};

Known known_to(const Overlay& overlay) {
    Known known{.labels = overlay.label_names()};
    // With no entry at all, the bibliography is probably kept outside the project.
    if (Names keys = overlay.cite_keys(); !keys.empty())
        known.cite_keys = std::move(keys);
    return known;
}

void braces(const Source& source, Findings& findings) {
    std::vector<Range> open;
    for (const Token& token : source.tokens) {
        if (token.kind == TokenKind::Open)
            open.push_back(token.span);
        else if (token.kind == TokenKind::Close && open.empty())
            findings.push_back({"Unmatched }", token.span});
        else if (token.kind == TokenKind::Close)
            open.pop_back();
    }
    for (const Range brace : open)
        findings.push_back({"Unclosed { has no matching }", brace});
}

void environments(const Source& source, Findings& findings) {
    std::vector<OpenEnvironment<Range>> open;
    for (const Token& token : source.tokens) {
        const std::string_view name = source.name(token);
        if (token.kind == TokenKind::Begin)
            open.push_back({name, token.span});
        if (token.kind != TokenKind::End)
            continue;
        if (const auto closed = close_environment(open, name)) {
            for (const auto& [inner, begin] : closed->left_open)
                findings.push_back(
                    {fmt::format(R"(\begin{{{}}} is closed by \end{{{}}}, not by its own \end)", inner, name),
                     begin});
        } else if (open.empty()) {
            findings.push_back({fmt::format(R"(\end{{{0}}} without \begin{{{0}}})", name), token.span});
        } else {
            findings.push_back(
                {fmt::format(R"(\end{{{}}} does not match \begin{{{}}})", name, open.back().name),
                 token.span});
        }
    }
    for (const auto& [name, begin] : open) {
        if (name != "document")
            findings.push_back({fmt::format(R"(\begin{{{0}}} has no matching \end{{{0}}})", name), begin});
    }
}

void document_end(const Source& source, Findings& findings) {
    const auto begin = source.find_document(TokenKind::Begin);
    if (begin != source.tokens.end() && source.find_document(TokenKind::End) == source.tokens.end())
        findings.push_back({R"(Missing \end{document})", begin->span});
}

void math(const Source& source, Findings& findings) {
    for (const Math& region : math_of(source.text, source.tokens)) {
        const std::string_view delimiter = slice(source.text, region.range);
        if (region.state == Math::State::Unclosed)
            findings.push_back(
                {fmt::format("{} math is not closed in this paragraph", delimiter), region.range});
        else if (region.state == Math::State::Unmatched)
            findings.push_back({fmt::format("Unmatched {}", delimiter), region.range});
    }
}

/// The names that `token` lists, if it is a command that passes `is_name`, but for `*` and those that only
/// TeX can work out.
std::vector<std::string_view> command_names(const Source& source, const Token& token,
                                            bool (*is_name)(std::string_view)) {
    std::vector<std::string_view> names;
    if (token.kind != TokenKind::Command || !is_name(source.name(token)))
        return names;
    for (const std::string_view item : split_trimmed(slice(source.text, token.argument), ',')) {
        if (item != "*" && item.find_first_of("#\\") == std::string_view::npos)
            names.push_back(item);
    }
    return names;
}

using Numbered = std::vector<std::pair<std::size_t, Finding>>;

/// What one kind of command names that is not defined.
struct UnknownNames {
    bool (*is_name)(std::string_view);
    fmt::format_string<const std::string_view&> message;

    /// Of the tokens from `first` up to `end`.
    void find(const Source& source, const Names& known, std::size_t first, std::size_t end,
              Numbered& found) const {
        for (std::size_t index = first; index < end; ++index) {
            for (const std::string_view name : command_names(source, source.tokens[index], is_name)) {
                if (!known.contains(name))
                    found.push_back(
                        {index,
                         {fmt::format(message, name), range_in(source.text, name), Severity::Warning}});
            }
        }
    }
};

constexpr UnknownNames references{is_ref, "Reference `{}` is not defined in this project"};
constexpr UnknownNames citations{is_cite, "Citation `{}` is not in any .bib file of this project"};

/// The names that the check knows as a list of its own: the earlier check's where they are the same.
std::shared_ptr<const std::vector<std::string>>
names_kept(const std::optional<Names>& names, const std::shared_ptr<const std::vector<std::string>>& before) {
    if (!names)
        return nullptr;
    if (before && std::ranges::equal(*before, *names))
        return before;
    return std::make_shared<const std::vector<std::string>>(names->begin(), names->end());
}

/// Where the findings of an earlier check of the tokens that `splice` took over can be taken over: the same
/// names known, and `\end{document}` outside what was read again and still where it was.
bool takes_over(const Unknowns& before, const Unknowns& found, const std::optional<Splice>& splice) {
    if (!splice || before.labels != found.labels || before.cite_keys != found.cite_keys)
        return false;
    if (before.checked <= splice->first)
        return found.checked == before.checked;
    return before.checked >= splice->old_end &&
           found.checked == before.checked - splice->old_end + splice->end;
}

/// The earlier check's findings of the tokens taken over, with those of the tokens read again.
void carry_over(const Source& source, const Names& known, const UnknownNames& kind, const Numbered& before,
                const Splice& splice, Numbered& found) {
    for (const auto& numbered : before) {
        if (numbered.first < splice.first)
            found.push_back(numbered);
    }
    kind.find(source, known, splice.first, std::min(splice.end, source.tokens.size()), found);
    for (const auto& [index, finding] : before) {
        if (index >= splice.old_end) {
            Finding moved = finding;
            moved.range = moved.range.shifted(splice.shift);
            found.push_back({index - splice.old_end + splice.end, std::move(moved)});
        }
    }
}

void unknown(const Source& source, const std::optional<Names>& known, const UnknownNames& kind,
             const Numbered* before, const std::optional<Splice>& splice, Numbered& found) {
    if (!known)
        return;
    if (before)
        carry_over(source, *known, kind, *before, *splice, found);
    else
        kind.find(source, *known, 0, source.tokens.size(), found);
}

}  // namespace

std::vector<Finding> check(std::string_view text, std::span<const Token> tokens, const Overlay* overlay) {
    Unknowns found;
    return check(text, tokens, overlay, nullptr, std::nullopt, found);
}

std::vector<Finding> check(std::string_view text, std::span<const Token> tokens, const Overlay* overlay,
                           const Unknowns* before, const std::optional<Splice>& splice, Unknowns& found) {
    Source source{text, tokens, overlay ? known_to(*overlay) : Known{}};
    if (const auto end = source.find_document(TokenKind::End); end != tokens.end())
        source.tokens = {tokens.begin(), std::next(end)};

    Findings findings;
    for (const auto run : {braces, environments, document_end, math})
        run(source, findings);
    found = {.labels = names_kept(source.known.labels, before ? before->labels : nullptr),
             .cite_keys = names_kept(source.known.cite_keys, before ? before->cite_keys : nullptr),
             .checked = source.tokens.size()};
    // A reference or citation is judged by its own command and the names defined, which a scan that took
    // the command over left as they were.
    const bool taken_over = before && takes_over(*before, found, splice);
    unknown(source, source.known.labels, references, taken_over ? &before->references : nullptr, splice,
            found.references);
    unknown(source, source.known.cite_keys, citations, taken_over ? &before->citations : nullptr, splice,
            found.citations);
    for (const Numbered* numbered : {&found.references, &found.citations}) {
        for (const auto& [index, finding] : *numbered)
            findings.push_back(finding);
    }
    std::ranges::stable_sort(findings, {}, &Finding::range);
    findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
    return findings;
}

}  // namespace quorbin::latex::codecheck
