#include "latex/index/sites.h"

#include "latex/outline.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <variant>

namespace quorbin::latex {
namespace {

/// Every label keeps its own copy of the texts around it, which without a limit could exhaust memory.
std::string shown(std::string_view text) {
    constexpr size_t max_bytes = 2000;
    return std::string(text.substr(0, utf8::floor_boundary(text, max_bytes)));
}

/// Finds the lines and columns of ascending offsets, reading the text only once.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : text_(text), line_range_{0, line_end(text, 0)} {}

    Site advance_to(size_t offset, std::string_view file) {
        while (line_range_.end < offset) {
            counted_ = line_range_.end + 1;
            line_range_ = {counted_, line_end(text_, counted_)};
            ++line_;
            column_ = 0;
        }
        column_ += utf8::char_count(slice(text_, {counted_, offset}));
        counted_ = offset;
        return {std::string(file), line_, column_};
    }

    std::string_view line() const { return slice(text_, line_range_); }

private:
    std::string_view text_;
    Range line_range_;
    size_t counted_ = 0;
    std::uint32_t line_ = 0;
    std::uint32_t column_ = 0;
};

bool is_float(std::string_view environment) {
    static constexpr std::string_view names[] = {"table",         "figure",        "subtable",
                                                 "subfigure",     "wraptable",     "wrapfigure",
                                                 "sidewaystable", "sidewaysfigure"};
    return std::ranges::find(names, environment) != std::end(names);
}

/// The long form of the first caption in a float's source.
std::optional<Caption> caption_of(std::string_view environment, std::string_view source) {
    auto halves = split_once(source, "\\caption");
    // Not `\captionsetup` and the like.
    while (halves && past_letters(halves->second, 0) > 0)
        halves = split_once(halves->second, "\\caption");
    if (halves && trim_start(without_prefix(halves->second, "*")).starts_with('['))
        halves = split_once(halves->second, "]");
    const auto text =
        halves ? group(trim_start(without_prefix(halves->second, "*")), Escapes::Ignored) : std::nullopt;
    if (!text)
        return std::nullopt;
    return Caption{std::string(environment), shown(collapse_whitespace(text->inner))};
}

void add_headings(FileSites& sites, std::span<const Heading> outline) {
    for (auto& [name, label] : sites.labels) {
        const auto next = std::ranges::upper_bound(outline, label.site.line, {}, &Heading::line);
        if (next != outline.begin())
            label.heading = shown(std::prev(next)->title);
    }
}

/// An inner float ends before the one around it, and so is the first to claim its labels.
void add_captions(FileSites& sites, std::string_view text, std::span<const Token> tokens) {
    // TeX itself nests no deeper, and each `\end` searches the stack.
    constexpr size_t max_open_floats = 255;
    struct Float {
        size_t start;
        size_t labels_before;
    };
    std::vector<OpenEnvironment<Float>> open;
    std::vector<LabelSite*> unclaimed;
    auto next_label = sites.labels.begin();

    for (const Token& token : tokens) {
        const std::string_view name = slice(text, token.name);
        const std::string_view unstarred = trim_end(name, "*");
        if (const auto definition = Definition::of(token, text)) {
            if (definition->kind == Definition::Kind::Label)
                unclaimed.push_back(&(next_label++)->second);
        } else if (token.kind == TokenKind::Begin && is_float(unstarred) && open.size() < max_open_floats) {
            open.push_back({name, {token.span.start, unclaimed.size()}});
        } else if (const auto closed =
                       token.kind == TokenKind::End ? close_environment(open, name) : std::nullopt) {
            const auto caption = caption_of(unstarred, slice(text, {closed->value.start, token.span.end}));
            for (; unclaimed.size() > closed->value.labels_before; unclaimed.pop_back())
                unclaimed.back()->caption = caption;
        }
    }
}

void add_environments(FileSites& sites, std::string_view text, std::span<const Token> tokens) {
    const auto environments = label_environments(text, tokens);
    auto environment = environments.begin();
    for (auto& [name, label] : sites.labels) {
        if (const auto found = *environment++)
            label.environment = std::string(*found);
    }
}

}  // namespace

std::vector<std::optional<std::string_view>> label_environments(std::string_view text,
                                                                std::span<const Token> tokens) {
    // Deeper than TeX's own input stack goes, and each `\end` searches the stack.
    constexpr size_t max_open = 255;
    std::vector<OpenEnvironment<std::monostate>> open;
    std::vector<std::optional<std::string_view>> environments;
    for (const Token& token : tokens) {
        const std::string_view name = slice(text, token.name);
        if (const auto definition = Definition::of(token, text)) {
            if (definition->kind != Definition::Kind::Label)
                continue;
            const std::string_view around =
                open.empty() ? std::string_view() : trim_end(open.back().name, "*");
            environments.push_back(around.empty() || around == "document" ? std::nullopt
                                                                          : std::optional(around));
        } else if (token.kind == TokenKind::Begin && open.size() < max_open) {
            open.push_back({name, {}});
        } else if (token.kind == TokenKind::End) {
            close_environment(open, name);
        }
    }
    return environments;
}

std::optional<Definition> Definition::of(const Token& token, std::string_view text) {
    if (token.kind != TokenKind::Command)
        return std::nullopt;
    const CommandClass command = classify(slice(text, token.name));
    const Range name = trimmed(text, token.argument);
    if (name.empty() || (command != CommandClass::Label && command != CommandClass::BibItem))
        return std::nullopt;
    return Definition{command == CommandClass::Label ? Kind::Label : Kind::BibItem, name};
}

FileSites extract_sites(std::string_view text, std::string_view path) {
    return extract_sites(text, scan(text), path);
}

FileSites extract_sites(std::string_view text, std::span<const Token> tokens, std::string_view path) {
    return extract_sites(text, tokens, path, outline_of(text, tokens).headings);
}

FileSites extract_sites(std::string_view text, std::span<const Token> tokens, std::string_view path,
                        std::span<const Heading> outline) {
    FileSites sites;
    LineCounter counter(text);
    for (const Token& token : tokens) {
        const auto definition = Definition::of(token, text);
        if (!definition)
            continue;
        const std::string_view name = slice(text, definition->name);
        Site site = counter.advance_to(definition->name.start, path);
        if (definition->kind == Definition::Kind::Label)
            sites.labels.emplace_back(
                name, LabelSite{.site = std::move(site), .text = shown(trim(counter.line()))});
        else
            sites.bibitems.emplace_back(name, std::move(site));
    }
    if (!sites.labels.empty()) {
        add_headings(sites, outline);
        add_captions(sites, text, tokens);
        add_environments(sites, text, tokens);
    }
    return sites;
}

}  // namespace quorbin::latex
