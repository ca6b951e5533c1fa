#include "latex/index/sites.h"

#include "latex/outline.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"
#include "latex/scanner/stations.h"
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
    explicit LineCounter(std::string_view text, std::size_t line_start = 0, std::uint32_t line = 0)
        : text_(text),
          line_range_{line_start, line_end(text, line_start)},
          counted_(line_start),
          line_(line) {}

    Site advance_to(size_t offset, std::string_view file) {
        to_line_of(offset);
        column_ += utf8::char_count(slice(text_, {counted_, offset}));
        counted_ = offset;
        return {std::string(file), line_, column_};
    }

    /// Moves on to the line that holds `offset`.
    void to_line_of(size_t offset) {
        while (line_range_.end < offset) {
            counted_ = line_range_.end + 1;
            line_range_ = {counted_, line_end(text_, counted_)};
            ++line_;
            column_ = 0;
        }
    }

    std::string_view line() const { return slice(text_, line_range_); }
    std::uint32_t line_number() const { return line_; }
    std::size_t line_start() const { return line_range_.start; }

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

/// The lines of a heading whose title is wrapped over them, from its command's line through the label's, each
/// without its comment, on one line as a heading on one line reads.
std::string joined_lines(std::string_view lines) {
    std::string joined;
    for (std::string_view line : split(lines, '\n')) {
        for (size_t at = 0; at < line.size(); ++at) {
            if (line[at] == '\\')
                ++at;
            else if (line[at] == '%') {
                line = line.substr(0, at);
                break;
            }
        }
        line = trim(line);
        if (line.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += line;
    }
    return joined;
}

void add_headings(FileSites& sites, std::span<const Heading> outline) {
    for (auto& [name, label] : sites.labels) {
        const auto next = std::ranges::upper_bound(outline, label.site.line, {}, &Heading::line);
        label.heading = next == outline.begin() ? std::nullopt : std::optional(shown(std::prev(next)->title));
    }
}

/// Walks the tokens for the labels and bibliography items, with each label's caption and environment.
class SitesWalk {
public:
    SitesWalk(std::string_view text, TokenView tokens, std::string_view path, FileSites& sites)
        : text_(text), tokens_(tokens), path_(path), sites_(sites), counter_(text) {}

    /// From where an earlier walk stood; it reads the names of `station` as long as it walks.
    void start(const SitesStation& station) {
        counter_ = LineCounter(text_, station.line_start, station.line);
        environments_.clear();
        for (const std::string& name : station.environments)
            environments_.push_back({name, {}});
        floats_.clear();
        for (const auto& open : station.floats)
            floats_.push_back({open.name, {open.start, open.claims_from}});
        unclaimed_ = station.unclaimed;
    }

    SitesStation station(std::size_t index) {
        counter_.to_line_of(read_to(index));
        SitesStation made{.index = index,
                          .line = counter_.line_number(),
                          .line_start = counter_.line_start(),
                          .labels = sites_.labels.size(),
                          .bibitems = sites_.bibitems.size(),
                          .unclaimed = unclaimed_};
        made.environments.reserve(environments_.size());
        for (const auto& open : environments_)
            made.environments.emplace_back(open.name);
        made.floats.reserve(floats_.size());
        for (const auto& open : floats_)
            made.floats.push_back({std::string(open.name), open.value.start, open.value.claims_from});
        return made;
    }

    /// Whether it stands at the token `index` as it stood at `earlier`, a station of the text that now lies
    /// `shift` bytes on: what follows then reads as it read. A float open at either could take its caption
    /// from what was edited.
    bool stands_as(const SitesStation& earlier, std::size_t index, std::ptrdiff_t shift) {
        if (!floats_.empty() || !earlier.floats.empty())
            return false;
        counter_.to_line_of(read_to(index));
        return counter_.line_start() == offset_by(earlier.line_start, shift) &&
               std::ranges::equal(environments_, earlier.environments,
                                  [](const auto& now, const std::string& was) { return now.name == was; });
    }

    void read(std::size_t index) {
        const Token& token = tokens_[index];
        if (const auto definition = Definition::of(token, text_))
            return define(*definition, wrapped_heading_before(index));
        if (token.kind != TokenKind::Begin && token.kind != TokenKind::End)
            return;
        const std::string_view name = slice(text_, token.name);
        const std::string_view unstarred = trim_end(name, "*");
        if (token.kind == TokenKind::Begin) {
            if (environments_.size() < max_open)
                environments_.push_back({name, {}});
            if (is_float(unstarred) && floats_.size() < max_open)
                floats_.push_back({name, {token.span.start, unclaimed_.size()}});
            return;
        }
        close_environment(environments_, name);
        // An inner float ends before the one around it, and so is the first to claim its labels.
        if (const auto closed = close_environment(floats_, name)) {
            const auto caption = caption_of(unstarred, slice(text_, {closed->value.start, token.span.end}));
            for (; unclaimed_.size() > closed->value.claims_from; unclaimed_.pop_back())
                sites_.labels[unclaimed_.back()].second.caption = caption;
        }
    }

private:
    struct Float {
        std::size_t start;
        std::size_t claims_from;
    };

    /// How many tokens a title wrapped over lines is looked for in before a label.
    static constexpr std::size_t max_title_tokens = 64;
    // Deeper than TeX's own input stack goes, and each `\end` searches the stack.
    static constexpr std::size_t max_open = 255;

    /// Where the tokens before the one at `index` end: the text up to there is as it was wherever the scan
    /// took that one over, or read it again first.
    std::size_t read_to(std::size_t index) const { return index == 0 ? 0 : tokens_[index - 1].span.end; }

    /// Where the line starts of a heading just before the label at token `index` whose title, wrapped over
    /// lines, closes on the label's line with only blanks between: the label stands at that heading.
    std::optional<size_t> wrapped_heading_before(std::size_t index) const {
        // The title's own tokens come between, up to its closing brace.
        if (index == 0 || tokens_[index - 1].kind != TokenKind::Close)
            return std::nullopt;
        const size_t close = tokens_[index - 1].span.start;
        const std::string_view between = slice(text_, {close + 1, tokens_[index].span.start});
        if (!is_blank(between) || between.contains('\n'))
            return std::nullopt;
        std::size_t k = index - 1;
        for (std::size_t looked = 0;
             k > 0 && tokens_[k].kind != TokenKind::Sectioning && looked < max_title_tokens; ++looked)
            --k;
        const Token& heading = tokens_[k];
        if (heading.kind != TokenKind::Sectioning || heading.argument.end != close)
            return std::nullopt;
        const size_t feed = text_.rfind('\n', heading.span.start);
        const size_t start = feed == std::string_view::npos ? 0 : feed + 1;
        if (!slice(text_, {start, close}).contains('\n'))
            return std::nullopt;
        return start;
    }

    void define(const Definition& definition, std::optional<size_t> heading_start) {
        const std::string_view name = slice(text_, definition.name);
        Site site = counter_.advance_to(definition.name.start, path_);
        if (definition.kind == Definition::Kind::BibItem) {
            sites_.bibitems.emplace_back(name, std::move(site));
            return;
        }
        const std::string_view line = counter_.line();
        const std::string text =
            heading_start
                ? joined_lines(slice(
                      text_, {*heading_start, static_cast<size_t>(line.data() - text_.data()) + line.size()}))
                : std::string(trim(line));
        const auto around =
            innermost_environment(environments_.empty() ? std::string_view() : environments_.back().name);
        sites_.labels.emplace_back(
            name, LabelSite{.site = std::move(site),
                            .text = shown(text),
                            .environment = around ? std::optional<std::string>(*around) : std::nullopt});
        // Past the floats, no float can claim it.
        if (!floats_.empty())
            unclaimed_.push_back(sites_.labels.size() - 1);
    }

    std::string_view text_;
    TokenView tokens_;
    std::string_view path_;
    FileSites& sites_;
    LineCounter counter_;
    std::vector<OpenEnvironment<std::monostate>> environments_;
    std::vector<OpenEnvironment<Float>> floats_;
    std::vector<std::size_t> unclaimed_;
};

/// What `before` found from its `station` on, for a walk that stands there as it stood then, at `now`.
void take_over(const SitesKept& before, const SitesStation& station, const SitesStation& now,
               const Splice& splice, SitesKept& found) {
    const auto lines = std::int64_t{now.line} - std::int64_t{station.line};
    const auto moved_line = [&](std::uint32_t line) { return static_cast<std::uint32_t>(line + lines); };
    const std::size_t labels = found.sites.labels.size();
    const std::size_t bibitems = found.sites.bibitems.size();
    for (auto label = before.sites.labels.begin() + std::ptrdiff_t(station.labels);
         label != before.sites.labels.end(); ++label) {
        found.sites.labels.push_back(*label);
        found.sites.labels.back().second.site.line = moved_line(label->second.site.line);
    }
    for (auto item = before.sites.bibitems.begin() + std::ptrdiff_t(station.bibitems);
         item != before.sites.bibitems.end(); ++item) {
        found.sites.bibitems.push_back(*item);
        found.sites.bibitems.back().second.line = moved_line(item->second.line);
    }
    for (auto kept = before.stations.begin() + (&station - before.stations.data());
         kept != before.stations.end(); ++kept) {
        SitesStation moved = *kept;
        moved.index = index_after(splice, moved.index);
        moved.line = moved_line(moved.line);
        moved.line_start = offset_by(moved.line_start, splice.shift);
        moved.labels = moved.labels - station.labels + labels;
        moved.bibitems = moved.bibitems - station.bibitems + bibitems;
        for (auto& open : moved.floats)
            open.start = offset_by(open.start, splice.shift);
        for (std::size_t& label : moved.unclaimed)
            label = label - station.labels + labels;
        found.stations.push_back(std::move(moved));
    }
}

/// Walks every token, leaving stations.
void walk_whole(std::string_view text, TokenView tokens, SitesKept& found) {
    SitesWalk walk(text, tokens, found.path, found.sites);
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (index % station_spacing == 0)
            found.stations.push_back(walk.station(index));
        walk.read(index);
    }
}

/// Walks from the earlier reading's stations, and takes over what it found past the tokens read again.
void walk_on(std::string_view text, TokenView tokens, const SitesKept& before, const Splice& splice,
             SitesKept& found) {
    SitesWalk walk(text, tokens, found.path, found.sites);
    const SitesStation* reached = walk_from_stations<SitesStation>(
        before.stations, splice, tokens.size(), found.stations,
        [&](const SitesStation& station) {
            walk.start(station);
            found.sites.labels.assign(before.sites.labels.begin(),
                                      before.sites.labels.begin() + std::ptrdiff_t(station.labels));
            found.sites.bibitems.assign(before.sites.bibitems.begin(),
                                        before.sites.bibitems.begin() + std::ptrdiff_t(station.bibitems));
            // The earlier walk gave these the caption of a float that it found ending past the station.
            for (const std::size_t label : station.unclaimed)
                found.sites.labels[label].second.caption.reset();
        },
        [&](std::size_t index) { return walk.station(index); },
        [&](const SitesStation& station) {
            return walk.stands_as(station, index_after(splice, station.index), splice.shift);
        },
        [&](std::size_t index) { walk.read(index); });
    if (reached) {
        const SitesStation now = walk.station(index_after(splice, reached->index));
        take_over(before, *reached, now, splice, found);
    }
}

}  // namespace

std::optional<std::string_view> innermost_environment(std::string_view name) {
    const std::string_view around = trim_end(name, "*");
    return around.empty() || around == "document" ? std::nullopt : std::optional(around);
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

std::string shown_title(std::string_view title) {
    return shown(title);
}

FileSites extract_sites(std::string_view text, std::string_view path) {
    return extract_sites(text, scan(text), path);
}

FileSites extract_sites(std::string_view text, TokenView tokens, std::string_view path) {
    return extract_sites(text, tokens, path, outline_of(text, tokens).headings);
}

FileSites extract_sites(std::string_view text, TokenView tokens, std::string_view path,
                        std::span<const Heading> outline) {
    SitesKept found;
    (void)extract_sites(text, tokens, path, outline, nullptr, std::nullopt, found);
    return std::move(found.sites);
}

const FileSites& extract_sites(std::string_view text, TokenView tokens, std::string_view path,
                               std::span<const Heading> outline, const SitesKept* before,
                               const std::optional<Splice>& splice, SitesKept& found) {
    found = {.path = std::string(path)};
    if (before && splice && before->path == path && !before->stations.empty() && splice->end <= tokens.size())
        walk_on(text, tokens, *before, *splice, found);
    else
        walk_whole(text, tokens, found);
    add_headings(found.sites, outline);
    return found.sites;
}

}  // namespace quorbin::latex
