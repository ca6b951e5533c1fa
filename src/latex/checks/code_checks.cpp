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

/// The names listed by the commands that pass `is_name`, but for `*` and those that only TeX can work out.
std::vector<std::string_view> command_names(const Source& source, bool (*is_name)(std::string_view)) {
    std::vector<std::string_view> names;
    for (const Token& token : source.tokens) {
        if (token.kind != TokenKind::Command || !is_name(source.name(token)))
            continue;
        for (const std::string_view item : split_trimmed(slice(source.text, token.argument), ',')) {
            if (item != "*" && item.find_first_of("#\\") == std::string_view::npos)
                names.push_back(item);
        }
    }
    return names;
}

void warn_of_unknown(const Source& source, bool (*is_name)(std::string_view),
                     const std::optional<Names>& known, fmt::format_string<const std::string_view&> message,
                     Findings& findings) {
    if (!known)
        return;
    for (const std::string_view name : command_names(source, is_name)) {
        if (!known->contains(name))
            findings.push_back({fmt::format(message, name), range_in(source.text, name), Severity::Warning});
    }
}

void references(const Source& source, Findings& findings) {
    warn_of_unknown(source, is_ref, source.known.labels, "Reference `{}` is not defined in this project",
                    findings);
}

void citations(const Source& source, Findings& findings) {
    warn_of_unknown(source, is_cite, source.known.cite_keys,
                    "Citation `{}` is not in any .bib file of this project", findings);
}

}  // namespace

std::vector<Finding> check(std::string_view text, std::span<const Token> tokens, const Overlay* overlay) {
    Source source{text, tokens, overlay ? known_to(*overlay) : Known{}};
    if (const auto end = source.find_document(TokenKind::End); end != tokens.end())
        source.tokens = {tokens.begin(), std::next(end)};

    Findings findings;
    for (const auto run : {braces, environments, document_end, math, references, citations})
        run(source, findings);
    std::ranges::stable_sort(findings, {}, &Finding::range);
    findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
    return findings;
}

}  // namespace quorbin::latex::codecheck
