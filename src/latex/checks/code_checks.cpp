#include "latex/checks/code_checks.h"

#include "latex/index/index.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/stations.h"
#include "support/function_ref.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

namespace quorbin::latex::codecheck {
namespace {

using Findings = std::vector<Finding>;
using Names = std::set<std::string_view>;

/// What the project defines. Where a set is absent, its names are not checked.
struct Known {
    /// Which labels are defined.
    const Overlay* labels = nullptr;
    std::optional<Names> cite_keys;
};

struct Source {
    std::string_view text;
    TokenView tokens;
    Known known;

    std::string_view name(const Token& token) const { return slice(text, token.name); }

    /// The index of the first token from `from` up to `to` that begins or ends the document, as `kind`
    /// says; `DocumentTokens::nowhere` if none does.
    std::size_t find_document(TokenKind kind, std::size_t from, std::size_t to) const {
        for (std::size_t index = from; index < to; ++index) {
            const Token token = tokens[index];
            if (token.kind == kind && name(token) == "document")
                return index;
        }
        return DocumentTokens::nowhere;
    }

    /// The same of all of the tokens, from where a check of the earlier scan found it, `before`, when the
    /// tokens were scanned from that scan's as `splice` says: only the tokens read again are looked through,
    /// unless the earlier one was among the tokens that gave way to them.
    std::size_t first_document(TokenKind kind, std::optional<std::size_t> before,
                               const std::optional<Splice>& splice) const {
        constexpr std::size_t nowhere = DocumentTokens::nowhere;
        if (!before || !splice)
            return find_document(kind, 0, tokens.size());
        // The tokens before the first one read again are the earlier scan's, and none of them was one before
        // the earlier one.
        if (*before < splice->first)
            return *before;
        if (const std::size_t read = find_document(kind, splice->first, std::min(splice->end, tokens.size()));
            read != nowhere)
            return read;
        // Those past the tokens read again are the earlier scan's past the tokens that gave way to them.
        if (*before == nowhere)
            return nowhere;
        if (*before >= splice->old_end)
            return *before - splice->old_end + splice->end;
        return find_document(kind, splice->end, tokens.size());
    }
};

Known known_to(const Overlay& overlay) {
    Known known{.labels = &overlay};
    // With no entry at all, the bibliography is probably kept outside the project.
    if (Names keys = overlay.cite_keys(); !keys.empty())
        known.cite_keys = std::move(keys);
    return known;
}

using Numbered = std::vector<std::pair<std::size_t, Finding>>;

/// Where an earlier walk's ranges lie now: those that end before the tokens read again lie where they were,
/// those that start past them lie `shift` bytes on, and those in between lie nowhere.
struct Moved {
    std::size_t kept_end = 0;
    std::size_t taken_from = std::numeric_limits<std::size_t>::max();
    std::ptrdiff_t shift = 0;

    std::optional<Range> operator()(Range range) const {
        if (range.end <= kept_end)
            return range;
        if (range.start >= taken_from)
            return range.shifted(shift);
        return std::nullopt;
    }
};

/// Whether a range of this walk is one of an earlier walk's, moved as `moved` says.
auto same_range(const Moved& moved) {
    return [&moved](Range now, Range was) { return moved(was) == now; };
}

auto same_environment(const Moved& moved) {
    return [&moved](const OpenEnvironment<Range>& now, const std::pair<std::string, Range>& was) {
        return now.name == was.first && moved(was.second) == now.value;
    };
}

/// Whether the innermost `read` entries of `now` are those of `was` (all of them, and as many, if it is
/// `Station::whole`), as `same` compares them.
template <typename Now, typename Was, typename Same>
bool reads_alike(const std::vector<Now>& now, const std::vector<Was>& was, std::size_t read, Same same) {
    if (read == Station::whole)
        return std::ranges::equal(now, was, same);
    return read <= now.size() && read <= was.size() &&
           std::equal(now.end() - static_cast<std::ptrdiff_t>(read), now.end(),
                      was.end() - static_cast<std::ptrdiff_t>(read), same);
}

/// Walks the tokens for braces, environments and math that do not pair up.
class Walk {
public:
    Walk() = default;
    /// From where an earlier walk stood; it reads the names of `station` as long as it walks.
    explicit Walk(const Station& station) : braces_(station.braces), math_(station.math) {
        environments_.reserve(station.environments.size());
        for (const auto& [name, begin] : station.environments)
            environments_.push_back({name, begin});
        count_from(station.index);
    }

    void read(const Source& source, std::size_t index, Numbered& found) {
        ++read_;
        const Token& token = source.tokens[index];
        switch (token.kind) {
        case TokenKind::Open: braces_.push_back(token.span); break;
        case TokenKind::Close:
            if (braces_.empty()) {
                found.push_back({index, {"Unmatched }", token.span}});
                braces_read_whole_ = true;
            } else {
                braces_.pop_back();
                fewest_braces_ = std::min(fewest_braces_, braces_.size());
            }
            break;
        case TokenKind::Begin: environments_.push_back({source.name(token), token.span}); break;
        case TokenKind::End: end(source.name(token), token.span, index, found); break;
        default: break;
        }
        math_.read(token, source.text);
        take_math(source.text, index, found);
    }

    /// What is left open at the end of the `index` tokens walked.
    void finish(const Source& source, std::size_t index, Numbered& found) && {
        math_.end_paragraph();
        for (const Range brace : braces_)
            found.push_back({index, {"Unclosed { has no matching }", brace}});
        for (const auto& [name, begin] : environments_) {
            if (name != "document")
                found.push_back(
                    {index, {fmt::format(R"(\begin{{{0}}} has no matching \end{{{0}}})", name), begin}});
        }
        take_math(source.text, index, found);
    }

    /// How many tokens it read.
    std::size_t tokens_read() const { return read_; }

    Station station(std::size_t index) const {
        Station made{.index = index, .braces = braces_, .math = math_.state()};
        made.environments.reserve(environments_.size());
        for (const auto& [name, begin] : environments_)
            made.environments.emplace_back(name, begin);
        return made;
    }

    /// Where it stands at the token at `index`, from which it counts afresh what the tokens read of its
    /// stacks.
    Station leave(std::size_t index) {
        Station made = station(index);
        count_from(index);
        return made;
    }

    /// Tells `station`, if it is the last one that the walk left or started from, what the tokens walked
    /// since read of its stacks.
    void close(Station& station) const {
        if (station.index != counted_from_)
            return;
        station.braces_read = braces_read_whole_ ? Station::whole : braces_at_ - fewest_braces_;
        station.environments_read =
            environments_read_whole_ ? Station::whole : environments_at_ - fewest_environments_;
    }

    /// Whether it stands where `earlier` stood, its ranges moved as `moved` says.
    bool stands_as(const Station& earlier, const Moved& moved) const {
        return reads_alike(braces_, earlier.braces, Station::whole, same_range(moved)) &&
               reads_alike(environments_, earlier.environments, Station::whole, same_environment(moved)) &&
               same_math(earlier, moved);
    }

    /// Whether the tokens from `earlier` to the next station find here what they found then: the same math,
    /// and the braces and environments that they read as they were, its ranges moved as `moved` says. What
    /// they find then is what they found, and they leave the stacks as `take` says.
    bool reads_as(const Station& earlier, const Moved& moved) const {
        return same_math(earlier, moved) &&
               reads_alike(braces_, earlier.braces, earlier.braces_read, same_range(moved)) &&
               reads_alike(environments_, earlier.environments, earlier.environments_read,
                           same_environment(moved));
    }

    /// Stands where the earlier walk's tokens from `earlier`, which it `reads_as`, leave it at `next`, of
    /// which the token now has the index `index`: the entries of its own that they did not read, then what
    /// they left above those, moved as `moved` says. It reads the names of `next` as long as it walks.
    void take(const Station& earlier, const Station& next, std::size_t index, const Moved& moved) {
        const std::size_t braces_read =
            earlier.braces_read == Station::whole ? earlier.braces.size() : earlier.braces_read;
        braces_.resize(braces_.size() - braces_read);
        for (auto brace =
                 next.braces.begin() + static_cast<std::ptrdiff_t>(earlier.braces.size() - braces_read);
             brace != next.braces.end(); ++brace)
            braces_.push_back(*moved(*brace));
        const std::size_t environments_read = earlier.environments_read == Station::whole
                                                  ? earlier.environments.size()
                                                  : earlier.environments_read;
        environments_.erase(environments_.end() - static_cast<std::ptrdiff_t>(environments_read),
                            environments_.end());
        for (auto environment = next.environments.begin() +
                                static_cast<std::ptrdiff_t>(earlier.environments.size() - environments_read);
             environment != next.environments.end(); ++environment)
            environments_.push_back({environment->first, *moved(environment->second)});
        MathReader::State math = next.math;
        if (math.open)
            math.open->range = *moved(math.open->range);
        math_ = MathReader(std::move(math));
        count_from(index);
    }

private:
    bool same_math(const Station& earlier, const Moved& moved) const {
        const MathReader::State& math = math_.state();
        return math.environments == earlier.math.environments &&
               math.open.has_value() == earlier.math.open.has_value() &&
               (!earlier.math.open || (math.open->delimiter == earlier.math.open->delimiter &&
                                       moved(earlier.math.open->range) == math.open->range));
    }

    void count_from(std::size_t index) {
        counted_from_ = index;
        braces_at_ = fewest_braces_ = braces_.size();
        environments_at_ = fewest_environments_ = environments_.size();
        braces_read_whole_ = environments_read_whole_ = false;
    }

    void end(std::string_view name, Range span, std::size_t index, Numbered& found) {
        if (const auto closed = close_environment(environments_, name)) {
            fewest_environments_ = std::min(fewest_environments_, environments_.size());
            for (const auto& [inner, begin] : closed->left_open)
                found.push_back({index,
                                 {fmt::format(R"(\begin{{{}}} is closed by \end{{{}}}, not by its own \end)",
                                              inner, name),
                                  begin}});
            return;
        }
        // Which message it gets depends on every environment open.
        environments_read_whole_ = true;
        if (environments_.empty()) {
            found.push_back({index, {fmt::format(R"(\end{{{0}}} without \begin{{{0}}})", name), span}});
        } else {
            found.push_back(
                {index,
                 {fmt::format(R"(\end{{{}}} does not match \begin{{{}}})", name, environments_.back().name),
                  span}});
        }
    }

    void take_math(std::string_view text, std::size_t index, Numbered& found) {
        std::vector<Math>& regions = math_.found();
        for (const Math& region : regions) {
            if (region.state == Math::State::Closed)
                continue;
            const std::string_view delimiter = slice(text, region.range);
            found.push_back({index,
                             {region.state == Math::State::Unclosed
                                  ? fmt::format("{} math is not closed in this paragraph", delimiter)
                                  : fmt::format("Unmatched {}", delimiter),
                              region.range}});
        }
        regions.clear();
    }

    std::vector<Range> braces_;
    std::vector<OpenEnvironment<Range>> environments_;
    MathReader math_;
    std::size_t read_ = 0;
    /// What the tokens since the station at `counted_from_` read of the stacks that it had.
    std::size_t counted_from_ = 0;
    std::size_t braces_at_ = 0;
    std::size_t fewest_braces_ = 0;
    bool braces_read_whole_ = false;
    std::size_t environments_at_ = 0;
    std::size_t fewest_environments_ = 0;
    bool environments_read_whole_ = false;
};

void document_end(const Source& source, const DocumentTokens& document, Findings& findings) {
    if (document.begin != DocumentTokens::nowhere && document.end == DocumentTokens::nowhere)
        findings.push_back({R"(Missing \end{document})", source.tokens[document.begin].span});
}

/// The names of the argument `argument` of `command` in `text`.
using NamesIn = std::vector<Range> (*)(std::string_view text, std::string_view command, Range argument);

/// The names that `token` gives, if it is a command that passes `is_name`, but for `*` and those that only
/// TeX can work out. `names_in` finds them in the command's argument.
std::vector<std::string_view> command_names(const Source& source, const Token& token,
                                            bool (*is_name)(std::string_view), NamesIn names_in) {
    std::vector<std::string_view> names;
    const std::string_view command = source.name(token);
    if (token.kind != TokenKind::Command || !is_name(command))
        return names;
    for (const Range item : names_in(source.text, command, token.argument)) {
        const std::string_view name = slice(source.text, item);
        if (name != "*" && name.find_first_of("#\\") == std::string_view::npos)
            names.push_back(name);
    }
    return names;
}

/// What one kind of command names that is not defined.
struct UnknownNames {
    bool (*is_name)(std::string_view);
    NamesIn names_in;
    fmt::format_string<const std::string_view&> message;

    /// Of the tokens from `first` up to `end`.
    void find(const Source& source, FunctionRef<bool(std::string_view)> known, std::size_t first,
              std::size_t end, Numbered& found) const {
        for (std::size_t index = first; index < end; ++index) {
            for (const std::string_view name :
                 command_names(source, source.tokens[index], is_name, names_in)) {
                if (!known(name))
                    found.push_back(
                        {index,
                         {fmt::format(message, name), range_in(source.text, name), Severity::Warning}});
            }
        }
    }
};

constexpr UnknownNames references{is_ref, label_names, "Reference `{}` is not defined in this project"};
constexpr UnknownNames citations{
    is_cite,
    [](std::string_view text, std::string_view, Range argument) { return split_args(text, argument); },
    "Citation `{}` is not in any .bib file of this project"};

/// The keys that the check knows as a list of its own: the earlier check's where they are the same.
std::shared_ptr<const std::vector<std::string>>
keys_kept(const std::optional<Names>& names, const std::shared_ptr<const std::vector<std::string>>& before) {
    if (!names)
        return nullptr;
    if (before && std::ranges::equal(*before, *names))
        return before;
    return std::make_shared<const std::vector<std::string>>(names->begin(), names->end());
}

/// Where the findings of an earlier check of the tokens that `splice` took over can be taken over: the same
/// names known, and `\end{document}` outside what was read again and still where it was.
bool takes_over(const Kept& before, const Kept& found, const std::optional<Splice>& splice) {
    if (!splice || before.labels != found.labels || before.cite_keys != found.cite_keys)
        return false;
    if (before.checked <= splice->first)
        return found.checked == before.checked;
    return before.checked >= splice->old_end &&
           found.checked == before.checked - splice->old_end + splice->end;
}

/// The earlier check's findings of the tokens taken over, with those of the tokens read again.
void carry_over(const Source& source, FunctionRef<bool(std::string_view)> known, const UnknownNames& kind,
                const Numbered& before, const Splice& splice, Numbered& found) {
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

void unknown(const Source& source, FunctionRef<bool(std::string_view)> known, const UnknownNames& kind,
             const Numbered* before, const std::optional<Splice>& splice, Numbered& found) {
    if (before)
        carry_over(source, known, kind, *before, *splice, found);
    else
        kind.find(source, known, 0, source.tokens.size(), found);
}

/// Walks all of the tokens.
void walk_whole(const Source& source, Kept& found) {
    Walk walk;
    for (std::size_t index = 0; index < source.tokens.size(); ++index) {
        if (index % station_spacing == 0) {
            if (!found.stations.empty())
                walk.close(found.stations.back());
            found.stations.push_back(walk.leave(index));
        }
        walk.read(source, index, found.unpaired);
    }
    if (!found.stations.empty())
        walk.close(found.stations.back());
    found.end = walk.station(source.tokens.size());
    found.walked = walk.tokens_read();
    std::move(walk).finish(source, source.tokens.size(), found.unpaired);
}

/// Takes over what the earlier walk found from its station `from` on, where the walk stands as it stood.
void take_rest(const Kept& before, const Splice& splice, const Moved& moved, const Station* from,
               Kept& found) {
    for (const auto& [was, finding] : before.unpaired) {
        if (was >= from->index)
            found.unpaired.push_back(
                {index_after(splice, was),
                 {finding.message, moved(finding.range).value_or(finding.range), finding.severity}});
    }
    const auto moved_station = [&](Station station) {
        station.index = index_after(splice, station.index);
        for (Range& brace : station.braces)
            brace = *moved(brace);
        for (auto& environment : station.environments)
            environment.second = *moved(environment.second);
        if (station.math.open)
            station.math.open->range = *moved(station.math.open->range);
        return station;
    };
    for (auto next = before.stations.begin() + (from - before.stations.data()); next != before.stations.end();
         ++next)
        found.stations.push_back(moved_station(*next));
    found.end = moved_station(before.end);
}

/// Walks from the last station of the earlier walk before the tokens read again to the first one past them
/// at which the walk stands as it stood then, and takes over what it found from there. Past what was read
/// again, where an open brace or environment keeps the walk from standing as it did, the tokens from each
/// earlier station that read only what stands as it did find what they found then, and are not walked again.
void walk_on(const Source& source, TokenView tokens, const Kept& before, const Splice& splice, Kept& found) {
    const Moved moved{.kept_end = splice.first > 0 ? tokens[splice.first - 1].span.end : 0,
                      .taken_from = splice.end < tokens.size()
                                        ? offset_by(tokens[splice.end].span.start, -splice.shift)
                                        : std::numeric_limits<std::size_t>::max(),
                      .shift = splice.shift};
    const std::size_t count = source.tokens.size();
    Walk walk;
    const Station* reached = walk_from_stations<Station>(
        before.stations, splice, count, found.stations,
        [&](const Station& from) {
            walk = Walk(from);
            for (const auto& numbered : before.unpaired) {
                if (numbered.first >= from.index)
                    break;
                found.unpaired.push_back(numbered);
            }
        },
        [&](std::size_t index) {
            walk.close(found.stations.back());
            return walk.leave(index);
        },
        [&](const Station& station) {
            return walk.stands_as(station, moved) || walk.reads_as(station, moved);
        },
        [&](std::size_t index) { walk.read(source, index, found.unpaired); });
    walk.close(found.stations.back());
    for (const Station* station = reached; station;) {
        if (walk.stands_as(*station, moved)) {
            found.walked = walk.tokens_read();
            return take_rest(before, splice, moved, station, found);
        }
        const Station* next =
            station + 1 == before.stations.data() + before.stations.size() ? nullptr : station + 1;
        const std::size_t from = index_after(splice, station->index);
        const std::size_t to = next ? index_after(splice, next->index) : count;
        if (walk.reads_as(*station, moved)) {
            Station taken = walk.station(from);
            taken.braces_read = station->braces_read;
            taken.environments_read = station->environments_read;
            found.stations.push_back(std::move(taken));
            const std::size_t was_to = next ? next->index : before.checked;
            for (const auto& [was, finding] : before.unpaired) {
                if (was >= station->index && was < was_to)
                    found.unpaired.push_back({index_after(splice, was),
                                              {finding.message, *moved(finding.range), finding.severity}});
            }
            walk.take(*station, next ? *next : before.end, to, moved);
        } else {
            found.stations.push_back(walk.leave(from));
            for (std::size_t index = from; index < to; ++index)
                walk.read(source, index, found.unpaired);
            walk.close(found.stations.back());
        }
        station = next;
    }
    found.end = walk.station(count);
    found.walked = walk.tokens_read();
    std::move(walk).finish(source, count, found.unpaired);
}

/// Walks for what does not pair up, from what the earlier walk found where the scan took tokens over.
void unpaired(const Source& source, TokenView tokens, const Kept* before, const std::optional<Splice>& splice,
              Kept& found) {
    const std::size_t checked = source.tokens.size();
    if (!before || !splice || before->stations.empty())
        return walk_whole(source, found);
    if (before->checked <= splice->first && checked == before->checked) {
        found.unpaired = before->unpaired;
        found.stations = before->stations;
        found.end = before->end;
        return;
    }
    if (before->checked < splice->old_end || checked != before->checked - splice->old_end + splice->end)
        return walk_whole(source, found);
    walk_on(source, tokens, *before, *splice, found);
}

}  // namespace

std::vector<Finding> check(std::string_view text, TokenView tokens, const Overlay* overlay) {
    Kept found;
    return check(text, tokens, overlay, nullptr, std::nullopt, found);
}

std::vector<Finding> check(std::string_view text, TokenView tokens, const Overlay* overlay,
                           const Kept* before, const std::optional<Splice>& splice, Kept& found) {
    Source source{text, tokens, overlay ? known_to(*overlay) : Known{}};
    const std::optional<DocumentTokens> earlier = before ? before->document : std::nullopt;
    const DocumentTokens document{
        .begin = source.first_document(
            TokenKind::Begin, earlier.transform([](const DocumentTokens& was) { return was.begin; }), splice),
        .end = source.first_document(
            TokenKind::End, earlier.transform([](const DocumentTokens& was) { return was.end; }), splice)};
    Findings findings;
    document_end(source, document, findings);
    if (document.end != DocumentTokens::nowhere)
        source.tokens = tokens.first(document.end + 1);

    found = {.labels = overlay ? std::optional(overlay->label_names_known()) : std::nullopt,
             .cite_keys = keys_kept(source.known.cite_keys, before ? before->cite_keys : nullptr),
             .document = document,
             .checked = source.tokens.size()};
    // A reference or citation is judged by its own command and the names defined, which a scan that took
    // the command over left as they were.
    const bool taken_over = before && takes_over(*before, found, splice);
    if (const Overlay* labels = source.known.labels)
        unknown(
            source, [&](std::string_view name) { return labels->defines_label(name); }, references,
            taken_over ? &before->references : nullptr, splice, found.references);
    if (const auto& keys = source.known.cite_keys)
        unknown(
            source, [&](std::string_view key) { return keys->contains(key); }, citations,
            taken_over ? &before->citations : nullptr, splice, found.citations);
    unpaired(source, tokens, before, splice, found);
    for (const Numbered* numbered : {&found.unpaired, &found.references, &found.citations}) {
        for (const auto& [index, finding] : *numbered)
            findings.push_back(finding);
    }
    std::ranges::stable_sort(findings, {}, &Finding::range);
    findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
    return findings;
}

}  // namespace quorbin::latex::codecheck
