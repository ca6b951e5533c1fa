#include "latex/labels/displays.h"
#include "latex/labels/labels.h"
#include "latex/projection/counting.h"
#include "latex/projection/declared.h"
#include "latex/projection/lexer.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/live_text.h"
#include "latex/scanner/lookahead.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quorbin::latex::projection {

namespace {

using Event = NumberingEvent;

using Events = std::shared_ptr<const std::vector<Event>>;

/// Chunks that the numbering may remember beyond twice those of the text.
constexpr std::size_t forgotten_at_least = 64;
/// Events that it may remember beyond twice those it kept when it last forgot. Each key typed into a long
/// list gives its chunk new bytes, whose events are read and kept anew: in a list of two thousand items,
/// about a hundred kilobytes a key, never forgotten while the versions numbered fewer than the chunks.
constexpr std::size_t forgotten_events_at_least = 4096;
/// Chunks between two of the counters' checkpoints: what an edit that moves numbers counts beyond itself.
constexpr std::size_t checkpoint_every = 16;

/// The counter and the body of a definition of `\thename`, whose name, parameters and body are `text`; none
/// for any other definition, and for one with parameters, which no counter's form has.
std::optional<std::pair<std::string_view, std::string_view>> counter_form(std::string_view text) {
    std::size_t at = 0;
    const auto blanks = [&] {
        while (at < text.size() && ascii::is_blank_or_break(text[at]))
            ++at;
    };
    const auto take = [&](char c) {
        blanks();
        const bool taken = at < text.size() && text[at] == c;
        at += taken;
        return taken;
    };
    const bool braced = take('{');
    if (!take('\\'))
        return std::nullopt;
    const std::size_t name = at;
    while (at < text.size() && ascii::is_alpha(text[at]))
        ++at;
    const std::string_view command = text.substr(name, at - name);
    if (command.size() <= 3 || !command.starts_with("the") || (braced && !take('}')))
        return std::nullopt;
    blanks();
    const auto body = braced_argument(text, at);
    if (!body)
        return std::nullopt;
    return std::pair(command.substr(3), body->first);
}

/// The equation numbers that the display whose body and what follows it is `rest` takes: one for each of its
/// rows that no `\nonumber`, `\notag` or `\tag` stands in, cut as the labels cut them.
std::uint32_t equations_in(std::string_view rest, labels::Rows rows, std::string_view end_command) {
    const auto lines = labels::lines_from(rest, 0, rows, end_command);
    return static_cast<std::uint32_t>(std::ranges::count_if(lines, &labels::Line::is_numbered));
}

using Markers = decltype(Declared::environment_markers);

/// The command of `markers` that ends `environment`, if any.
std::string_view end_marker(const Markers& markers, std::string_view environment) {
    const auto found = std::ranges::find_if(markers, [&](const auto& entry) {
        return !entry.second.begins && entry.second.environment == environment;
    });
    return found == markers.end() ? std::string_view() : std::string_view(found->first);
}

/// The headings, environment beginnings and counter settings of one chunk, with verbatim bodies skipped,
/// and the label of each environment. A display formula begun by a command of `markers`, as `\\be` for
/// `\\begin{equation}`, takes its equation numbers too, and one of them ends a display however it began.
std::vector<Event> events(std::string_view chunk, const Markers& markers = {}) {
    std::vector<Event> found;
    // The environments open at this point of the chunk, by their beginning's place in `found`.
    std::vector<std::size_t> open;
    std::string pending;  // The end tag of a verbatim body being skipped.
    std::optional<Lookahead> definitions;
    // Past what TeX reads nothing of, as the chunks pass over it: the text that `\iffalse` skips, when its
    // `\fi` is in the chunk, and a definition's name, parameters and body.
    const auto passed_over = [&](const Token& token, std::size_t line_start) -> std::optional<std::size_t> {
        const CommandClass command_class = latex::classify(token.name);
        const std::size_t end = line_start + token.end;
        switch (command_class) {
        case CommandClass::IfFalse: return past_fi(chunk, end);
        case CommandClass::MacroDefinition:
        case CommandClass::CommandDefinition:
        case CommandClass::EnvironmentDefinition: {
            if (!definitions)
                definitions.emplace(chunk);
            const std::size_t from = byte_at(chunk, end) == '*' ? end + 1 : end;
            const std::size_t past = definitions->past_definition(from, command_class);
            // A counter's form defined in the body prints the counter from here on, as the preamble's would.
            if (token.name != "providecommand" && token.name != "edef" && token.name != "xdef" &&
                command_class != CommandClass::EnvironmentDefinition && past > from) {
                if (const auto form = counter_form(chunk.substr(from, past - from)))
                    found.push_back({.at = static_cast<Local>(line_start + token.start),
                                     .name = std::string(form->first),
                                     .form = std::string(form->second)});
            }
            return past;
        }
        default: return std::nullopt;
        }
    };
    // A stray `\end` closes nothing; one of an environment further out closes those within.
    const auto close = [&](std::string_view name) {
        const auto match = std::ranges::find_if(open.rbegin(), open.rend(),
                                                [&](std::size_t index) { return found[index].name == name; });
        if (match != open.rend())
            open.erase(std::prev(match.base()), open.end());
    };
    std::size_t line_start = 0;
    std::size_t first = 0;  // Where the line at `line_start` is read from, past what was passed over.
    while (line_start < chunk.size()) {
        const std::size_t feed = chunk.find('\n', line_start);
        const std::size_t next = feed == std::string_view::npos ? chunk.size() : feed + 1;
        const std::string_view line = chunk.substr(line_start, next - line_start);
        std::size_t at = std::exchange(first, 0);
        std::optional<std::size_t> past;
        while (at < line.size()) {
            if (!pending.empty()) {
                const std::size_t end = line.find(pending, at);
                if (end == std::string_view::npos)
                    break;
                at = end + pending.size();
                pending.clear();
            }
            at = lex(line, at, [&](const Token& token) {
                const Local offset = static_cast<Local>(line_start + token.start);
                if (token.kind == TokenKind::Command) {
                    if ((past = passed_over(token, line_start)))
                        return false;
                    if (const auto level = section_level(token.name)) {
                        if (!(token.end < line.size() && line[token.end] == '*'))
                            found.push_back({.at = offset, .level = level});
                    } else if (token.name == "label" && !open.empty() && found[open.back()].label.empty() &&
                               found[open.back()].equations == 0) {
                        // A label in a display is an equation's, which no theorem's number is taken from.
                        if (const auto name = braced_argument(line, token.end))
                            found[open.back()].label = std::string(name->first);
                    } else if (const auto marker = markers.find(token.name);
                               marker != markers.end() && marker->second.begins) {
                        const std::string_view environment = marker->second.environment;
                        const bool shared = std::ranges::any_of(
                            open, [&](std::size_t index) { return found[index].name == "subequations"; });
                        if (const auto rows = labels::rows_of(environment); rows && !shared) {
                            // Open as the environment itself would be, so that a label in it is the
                            // display's.
                            open.push_back(found.size());
                            found.push_back(
                                {.at = offset,
                                 .name = std::string(environment),
                                 .equations = equations_in(slice_from(chunk, line_start + token.end), *rows,
                                                           end_marker(markers, environment))});
                        }
                    } else if (marker != markers.end()) {
                        close(marker->second.environment);
                    } else if (token.name == "appendix") {
                        found.push_back({.at = offset, .appendix = true});
                    } else if (token.name == "stepcounter" || token.name == "refstepcounter") {
                        if (const auto counter = braced_argument(line, token.end);
                            counter && !counter->first.empty())
                            found.push_back({.at = offset,
                                             .name = std::string(counter->first),
                                             .value = 1,
                                             .add = true,
                                             .step = true});
                    } else if (token.name == "setcounter" || token.name == "addtocounter") {
                        const auto counter = braced_argument(line, token.end);
                        const auto value = counter ? braced_argument(line, counter->second) : std::nullopt;
                        const auto number = value ? parse_integer<std::int64_t>(value->first) : std::nullopt;
                        if (number && !counter->first.empty())
                            found.push_back({.at = offset,
                                             .name = std::string(counter->first),
                                             .value = number,
                                             .add = token.name == "addtocounter"});
                    }
                } else if (token.kind == TokenKind::Begin) {
                    const auto environment = verbatim(token.name);
                    if (environment && !environment->commands_active) {
                        pending = "\\end{" + std::string(token.name) + "}";
                        return false;
                    }
                    // Equations within `subequations` share its one number.
                    const bool shared = std::ranges::any_of(
                        open, [&](std::size_t index) { return found[index].name == "subequations"; });
                    std::uint32_t equations = 0;
                    if (token.name == "subequations") {
                        equations = !shared;
                    } else if (const auto rows = labels::rows_of(token.name); rows && !shared) {
                        equations = equations_in(slice_from(chunk, line_start + token.end), *rows,
                                                 end_marker(markers, token.name));
                    }
                    open.push_back(found.size());
                    found.push_back({.at = offset, .name = std::string(token.name), .equations = equations});
                } else if (token.kind == TokenKind::End) {
                    close(token.name);
                }
                return true;
            });
            if (past && *past < next) {
                at = *past - line_start;
                past.reset();
            } else if (past) {
                break;
            }
        }
        if (past) {
            line_start = chunk.rfind('\n', *past - 1) + 1;
            first = *past - line_start;
            continue;
        }
        line_start = next;
    }
    return found;
}

/// A chapter heading, or a setting or step of the chapter counter, which only classes with chapters have.
bool names_chapter(const Event& event) {
    return event.level == chapter_level || (event.value && event.name == "chapter");
}

/// Whether the class, or a chapter counter set in the preambles, which only such a class has, numbers
/// sections within chapters before any chapter begins.
bool chapters_declared(const Declared& declared) {
    return declared.class_has_chapters() ||
           std::ranges::any_of(declared.counter_settings,
                               [](const CounterSetting& setting) { return setting.counter == "chapter"; });
}

bool is_body(ChunkKind kind) {
    return kind != ChunkKind::Preamble && kind != ChunkKind::DocumentEnd;
}

/// Whether the algorithm float at the start of `rest` has an uncommented caption before its end.
bool captioned_algorithm(std::string_view rest, std::string_view name) {
    const std::size_t end = rest.find("\\end{" + std::string(name) + "}");
    if (end == std::string_view::npos)
        return false;
    return caption_at(rest.substr(0, end)).has_value();
}

/// Whether `bytes` begin an algorithm, which is numbered whatever the preambles declare. An environment's
/// name lies on one line, so in one span.
bool begins_algorithm(std::string_view bytes) {
    return bytes.contains("\\begin{algorithm}") || bytes.contains("\\begin{algorithm*}");
}

/// Whether `declared` numbers any theorem: without, only algorithms take a number.
bool numbers_theorems(const Declared& declared) {
    return std::ranges::any_of(declared.theorems, [&](const auto& entry) {
        return entry.second.counter && declared.counters.contains(*entry.second.counter);
    });
}

/// A chunk's bytes, by their hash and length.
struct BytesKey {
    std::uint64_t hash = 0;
    std::size_t size = 0;

    bool operator==(const BytesKey&) const = default;
};

struct BytesKeyHash {
    std::size_t operator()(const BytesKey& key) const {
        return key.hash ^ (key.size * 0x9E3779B97F4A7C15ULL);
    }
};

/// The counters where a chunk begins, and the chapters before it.
struct Checkpoint {
    std::size_t chunk = 0;
    std::size_t chapters = 0;
    Counting counting;
};

}  // namespace

struct NumberingEvents::Entries {
    std::unordered_map<BytesKey, Events, BytesKeyHash> by_bytes;
    /// Of the last numbering, every few chunks from the first, in chunk order: an edit that moves numbers
    /// counts again from the one before it.
    std::vector<Checkpoint> checkpoints;
    /// The chapters that the last numbering counted, and whether it numbered within chapters.
    std::size_t chapters = 0;
    bool by_chapters = false;
    /// The commands that begin and end environments, which the events were read with.
    Markers markers;
    /// The last numbering found neither a numbered theorem nor an algorithm, and read no chunk.
    bool none_numbered = false;
    /// The events that `by_bytes` holds, and those it held when what no chunk holds was last forgotten.
    std::size_t events_held = 0;
    std::size_t events_kept = 0;

    /// Keeps `read`, the events of bytes not known before.
    const Events& add(Events& entry, std::vector<Event> read) {
        events_held += read.size();
        entry = std::make_shared<const std::vector<Event>>(std::move(read));
        return entry;
    }

    /// Whether the events were read with `declared`'s commands for environments; when not, they are
    /// forgotten, to be read again with them.
    bool read_with(const Declared& declared) {
        if (markers == declared.environment_markers)
            return true;
        by_bytes.clear();
        events_held = 0;
        events_kept = 0;
        markers = declared.environment_markers;
        return false;
    }
};

NumberingEvents::NumberingEvents() : entries_(std::make_unique<Entries>()) {}
NumberingEvents::~NumberingEvents() = default;
NumberingEvents::NumberingEvents(NumberingEvents&&) noexcept = default;
NumberingEvents& NumberingEvents::operator=(NumberingEvents&&) noexcept = default;

std::size_t NumberingEvents::held() const {
    return entries_->events_held;
}

namespace {

/// Whether an event can move a number: a heading, a counter's setting, the start of the appendices, and the
/// beginning of a numbered theorem or of an algorithm. Lists, displays, proofs and other environments without
/// a counter of their own number nothing.
bool moves_numbers(const Event& event, const Declared& declared) {
    if (!event.begins() || event.is_algorithm())
        return true;
    if (event.equations > 0)
        return declared.counters.contains("equation");
    const Theorem* theorem = declared.theorem(event.name);
    return theorem && theorem->counter && declared.counters.contains(*theorem->counter);
}

/// An event that moves numbers, and the chunk of the run it stands in.
struct RunEvent {
    std::size_t chunk = 0;
    const Event* event = nullptr;
};

}  // namespace

std::optional<std::vector<Numbers>> NumberingEvents::follow(
    const Declared& declared, std::span<const ChunkSpan> before, std::span<const ChunkSpan> after,
    FunctionRef<std::string_view(const ChunkSpan&)> text, std::span<const Numbers> numbers) {
    if (numbers.size() != before.size())
        return std::nullopt;
    // Where nothing was numbered, no chunk was read: an edit that begins no algorithm keeps every chunk
    // without a number.
    if (entries_->none_numbered && !numbers_theorems(declared) &&
        std::ranges::none_of(after, [&](const ChunkSpan& span) { return begins_algorithm(text(span)); }))
        return std::vector<Numbers>(after.size());
    if (!entries_->read_with(declared))
        return std::nullopt;
    auto& known = entries_->by_bytes;
    // What the run held, and holds now, of what moves numbers, chunk boundaries aside: a key may break a
    // paragraph in two or join two, and a list begun or ended between theorems renumbers none of them.
    std::vector<RunEvent> old_run;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!is_body(before[i].kind))
            continue;
        const auto found = known.find(BytesKey{before[i].hash, before[i].size()});
        if (found == known.end())
            return std::nullopt;
        for (const Event& event : *found->second) {
            if (moves_numbers(event, declared))
                old_run.push_back({i, &event});
        }
    }
    std::vector<RunEvent> new_run;
    new_run.reserve(old_run.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!is_body(after[i].kind))
            continue;
        const auto [entry, added] = known.try_emplace(BytesKey{after[i].hash, after[i].size()});
        if (added)
            entries_->add(entry->second, events(text(after[i]), declared.environment_markers));
        for (const Event& event : *entry->second) {
            if (moves_numbers(event, declared))
                new_run.push_back({i, &event});
        }
    }
    // An algorithm's number hangs on its caption, which its event does not hold.
    const bool same =
        std::ranges::equal(
            old_run, new_run,
            [](const RunEvent& a, const RunEvent& b) { return a.event->same_kind(*b.event); }) &&
        std::ranges::none_of(old_run, [](const RunEvent& run) { return run.event->is_algorithm(); });
    std::optional<std::vector<Numbers>> moved;
    if (same) {
        // Each number goes with its environment's beginning, to the chunk and the place it now has.
        moved.emplace(after.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            for (const Numbered& number : numbers[i]) {
                while (next < old_run.size() &&
                       (old_run[next].chunk != i || old_run[next].event->at != number.at))
                    ++next;
                if (next == old_run.size()) {
                    moved.reset();
                    break;
                }
                Numbered placed = number;
                placed.at = new_run[next].event->at;
                (*moved)[new_run[next].chunk].push_back(std::move(placed));
                ++next;
            }
            if (!moved)
                break;
        }
    }
    return moved;
}

void NumberingEvents::forget_gone(std::size_t count, FunctionRef<ChunkSpan(std::size_t)> span) {
    Entries& entries = *entries_;
    auto& known = entries.by_bytes;
    if (known.size() <= 2 * count + forgotten_at_least &&
        entries.events_held <= 2 * entries.events_kept + forgotten_events_at_least)
        return;
    decltype(entries.by_bytes) kept;
    std::size_t events = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ChunkSpan chunk = span(i);
        const BytesKey key{chunk.hash, chunk.size()};
        if (const auto found = known.find(key);
            found != known.end() && kept.emplace(key, found->second).second)
            events += found->second->size();
    }
    known = std::move(kept);
    entries.events_held = events;
    entries.events_kept = events;
}

void NumberingEvents::replaced(std::size_t first, std::size_t end, std::size_t count) {
    auto& points = entries_->checkpoints;
    // Those inside the run begin no chunk now; those after it move with their chunks, except one that would
    // land where the run began, whose counters are the ones before it.
    std::erase_if(points, [&](const Checkpoint& point) {
        return (point.chunk > first && point.chunk < end) ||
               (count == 0 && point.chunk == end && end > first);
    });
    for (Checkpoint& point : points) {
        if (point.chunk >= end)
            point.chunk = point.chunk - end + first + count;
    }
}

NumberingPrelude::NumberingPrelude() = default;
NumberingPrelude::~NumberingPrelude() = default;

std::shared_ptr<const NumberingPrelude> NumberingPrelude::of(std::string_view text) {
    auto prelude = std::make_shared<NumberingPrelude>();
    for (Event& event : events(text)) {
        // What the text before holds counts only as far as it moves counters: an algorithm without a
        // caption moves none, and labels are read where they are shown.
        if (event.is_algorithm() && !captioned_algorithm(slice_from(text, event.at.value()), event.name))
            continue;
        event.label.clear();
        prelude->events_.push_back(std::move(event));
    }
    return prelude;
}

namespace {

/// A numbered theorem as the text counts it, and what the last compile says of it.
struct Counted {
    std::size_t span = 0;
    std::size_t entry = 0;
    std::pair<std::string_view, std::uint64_t> stretch;
    /// The compiled number split at its last digits, as "4." and 35 of "4.35".
    std::optional<std::pair<std::string_view, std::uint64_t>> compiled;
};

std::optional<std::pair<std::string_view, std::uint64_t>> split_number(std::string_view number) {
    const std::string_view prefix = trim_end(number, "0123456789");
    const auto value = parse_integer<std::uint64_t>(number.substr(prefix.size()));
    return value ? std::optional(std::pair(prefix, *value)) : std::nullopt;
}

/// Gives each theorem the number of the last compile: a labelled one its label's, and one between them the
/// number counted on from the nearest labelled one before it in the same stretch of its counter, or back
/// from the nearest after it. What no compiled number reaches keeps the number counted in the text.
void take_compiled(std::vector<Numbers>& result, std::vector<Counted>& counted,
                   const labels::Numbers& compiled, const std::vector<const Event*>& sources) {
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const std::string& label = sources[i]->label;
        if (label.empty())
            continue;
        if (const labels::Label* found = compiled.labels->get(label)) {
            Numbered& number = result[counted[i].span][counted[i].entry];
            number.text = found->number;
            number.stale = compiled.stale;
            counted[i].compiled = split_number(number.text);
        }
    }
    for (std::size_t i = 0; i < counted.size(); ++i) {
        if (counted[i].compiled || (!sources[i]->label.empty() && compiled.labels->get(sources[i]->label)))
            continue;
        std::optional<std::string> text;
        for (std::size_t distance = 1; distance <= i; ++distance) {
            const Counted& before = counted[i - distance];
            if (before.stretch != counted[i].stretch)
                break;
            if (before.compiled) {
                text = fmt::format("{}{}", before.compiled->first, before.compiled->second + distance);
                break;
            }
        }
        for (std::size_t after = i + 1;
             !text && after < counted.size() && counted[after].stretch == counted[i].stretch; ++after) {
            if (const auto& known = counted[after].compiled) {
                if (known->second > after - i)
                    text = fmt::format("{}{}", known->first, known->second - (after - i));
                break;
            }
        }
        if (text) {
            Numbered& number = result[counted[i].span][counted[i].entry];
            number.text = std::move(*text);
            number.stale = compiled.stale;
        }
    }
}

}  // namespace

std::vector<Numbers> Declared::numbers(std::string_view source, const std::vector<ChunkSpan>& spans,
                                       const NumberingPrelude* prelude,
                                       const labels::Numbers* compiled) const {
    NumberingEvents events;
    return numbers(source, spans, events, prelude, compiled);
}

std::vector<Numbers> Declared::numbers(std::string_view source, const std::vector<ChunkSpan>& spans,
                                       NumberingEvents& cache, const NumberingPrelude* prelude,
                                       const labels::Numbers* compiled) const {
    return numbers([&](const ChunkSpan& span) { return span.text(source); }, spans, cache, prelude, compiled);
}

namespace {

/// The events of a chunk, read once for its bytes and kept in `entries` for the next numbering.
template <typename Entries>
const std::vector<Event>& events_of(Entries& entries, const ChunkSpan& span,
                                    FunctionRef<std::string_view(const ChunkSpan&)> text,
                                    const Markers& markers) {
    const auto [entry, added] = entries.by_bytes.try_emplace(BytesKey{span.hash, span.size()});
    if (added)
        entries.add(entry->second, events(text(span), markers));
    return *entry->second;
}

bool prelude_chapters(const std::vector<Event>* prelude) {
    return prelude && std::ranges::any_of(*prelude, names_chapter);
}

/// Whether `event`, an algorithm, has its caption in the chunk `bytes`.
bool captioned_in(const Event& event, std::string_view bytes) {
    return event.is_algorithm() && captioned_algorithm(slice_from(bytes, event.at.value()), event.name);
}

}  // namespace

std::vector<Numbers> Declared::numbers(FunctionRef<std::string_view(const ChunkSpan&)> text,
                                       const std::vector<ChunkSpan>& spans, NumberingEvents& cache,
                                       const NumberingPrelude* prelude,
                                       const labels::Numbers* compiled) const {
    std::vector<Numbers> result(spans.size());
    auto& entries = *cache.entries_;
    entries.checkpoints.clear();
    entries.none_numbered =
        !numbers_theorems(*this) &&
        std::ranges::none_of(spans, [&](const ChunkSpan& span) { return begins_algorithm(text(span)); });
    if (entries.none_numbered)
        return result;

    // Kept from one numbering to the next, so that after an edit only the chunks it changed are read.
    (void)entries.read_with(*this);
    std::vector<const std::vector<Event>*> read(spans.size(), nullptr);
    std::size_t chapters = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!is_body(spans[i].kind))
            continue;
        read[i] = &events_of(entries, spans[i], text, environment_markers);
        chapters += static_cast<std::size_t>(std::ranges::count_if(*read[i], names_chapter));
    }
    const bool by_chapters =
        chapters_declared(*this) || prelude_chapters(prelude ? &prelude->events_ : nullptr) || chapters > 0;
    entries.chapters = chapters;
    entries.by_chapters = by_chapters;

    Counting counting(*this, by_chapters);
    if (prelude) {
        for (const Event& event : prelude->events_)
            (void)counting.take(event, true);
    }
    std::vector<Counted> counted;
    std::vector<const Event*> sources;
    std::size_t chapters_before = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i % checkpoint_every == 0)
            entries.checkpoints.push_back({i, chapters_before, counting});
        if (!read[i])
            continue;
        for (const Event& event : *read[i]) {
            chapters_before += names_chapter(event);
            auto number = counting.take(event, captioned_in(event, text(spans[i])));
            if (!number)
                continue;
            if (!event.is_algorithm() || theorem(event.name)) {
                counted.push_back({i, result[i].size(), counting.stretch(event), std::nullopt});
                sources.push_back(&event);
            }
            result[i].push_back({event.at, std::move(*number)});
        }
    }
    if (compiled && compiled->labels)
        take_compiled(result, counted, *compiled, sources);
    cache.forget_gone(spans.size(), [&](std::size_t i) { return spans[i]; });
    return result;
}

bool Declared::renumber(FunctionRef<std::string_view(const ChunkSpan&)> text, std::size_t count,
                        FunctionRef<ChunkSpan(std::size_t)> span_of, NumberingEvents& cache,
                        const NumberingPrelude* prelude, std::size_t from, std::size_t to,
                        std::vector<Numbers>& numbers) const {
    auto& entries = *cache.entries_;
    auto& points = entries.checkpoints;
    if (numbers.size() != count || !entries.read_with(*this))
        return false;
    // From the counters where the last checkpoint at or before the edits left them.
    auto start = std::ranges::upper_bound(points, from, {}, &Checkpoint::chunk);
    if (start == points.begin())
        return false;
    --start;
    std::vector<Checkpoint> later(std::make_move_iterator(std::next(start)),
                                  std::make_move_iterator(points.end()));
    points.erase(std::next(start), points.end());
    Counting counting = start->counting;
    std::size_t chapters = start->chapters;
    std::size_t last_point = start->chunk;
    auto known_at = later.begin();
    const auto chapters_kept = [&](std::size_t total) {
        return (chapters_declared(*this) || prelude_chapters(prelude ? &prelude->events_ : nullptr) ||
                total > 0) == entries.by_chapters;
    };
    for (std::size_t i = start->chunk; i < count; ++i) {
        // Past the edits, where the counters stand as they did at the same chunk, every number after is
        // what it was.
        if (i >= to && i > from) {
            while (known_at != later.end() && known_at->chunk < i)
                ++known_at;
            if (known_at != later.end() && known_at->chunk == i && known_at->counting.same_counts(counting)) {
                const std::size_t then = known_at->chapters;
                for (; known_at != later.end(); ++known_at) {
                    known_at->chapters = known_at->chapters - then + chapters;
                    points.push_back(std::move(*known_at));
                }
                entries.chapters = entries.chapters - then + chapters;
                return chapters_kept(entries.chapters);
            }
        }
        if (i - last_point >= checkpoint_every) {
            points.push_back({i, chapters, counting});
            last_point = i;
        }
        numbers[i].clear();
        const ChunkSpan span = span_of(i);
        if (!is_body(span.kind))
            continue;
        for (const Event& event : events_of(entries, span, text, environment_markers)) {
            chapters += names_chapter(event);
            if (auto number = counting.take(event, captioned_in(event, text(span))))
                numbers[i].push_back({event.at, std::move(*number)});
        }
    }
    entries.chapters = chapters;
    cache.forget_gone(count, span_of);
    return chapters_kept(chapters);
}

}  // namespace quorbin::latex::projection
