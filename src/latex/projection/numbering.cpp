#include "latex/projection/declared.h"
#include "latex/projection/lexer.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/live_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace quorbin::latex::projection {
namespace {

/// A heading or the beginning of an environment, at a chunk-local offset.
struct Event {
    Local at = 0;
    std::optional<std::uint8_t> level;  // A heading's.
    std::string environment;            // A `\begin`'s.

    /// The same heading or environment, wherever it begins.
    bool same_kind(const Event& other) const {
        return level == other.level && environment == other.environment;
    }
};

using Events = std::shared_ptr<const std::vector<Event>>;

constexpr std::uint8_t part_level = 0;
constexpr std::uint8_t chapter_level = 1;
constexpr std::uint8_t section_level_number = 2;
constexpr std::size_t level_count = 7;
/// Chunks that the numbering may remember beyond twice those of the text.
constexpr std::size_t forgotten_at_least = 64;

/// The headings and environment beginnings of one chunk, with verbatim bodies skipped.
std::vector<Event> events(std::string_view chunk) {
    std::vector<Event> found;
    std::string pending;  // The end tag of a verbatim body being skipped.
    std::size_t line_start = 0;
    while (line_start < chunk.size()) {
        const std::size_t feed = chunk.find('\n', line_start);
        const std::size_t next = feed == std::string_view::npos ? chunk.size() : feed + 1;
        const std::string_view line = chunk.substr(line_start, next - line_start);
        std::size_t at = 0;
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
                    const auto level = section_level(token.name);
                    if (level && !(token.end < line.size() && line[token.end] == '*'))
                        found.push_back({offset, level, {}});
                } else if (token.kind == TokenKind::Begin) {
                    const auto environment = verbatim(token.name);
                    if (environment && !environment->commands_active) {
                        pending = "\\end{" + std::string(token.name) + "}";
                        return false;
                    }
                    found.push_back({offset, std::nullopt, std::string(token.name)});
                }
                return true;
            });
        }
        line_start = next;
    }
    return found;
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

}  // namespace

struct NumberingEvents::Entries {
    std::unordered_map<BytesKey, Events, BytesKeyHash> by_bytes;
};

NumberingEvents::NumberingEvents() : entries_(std::make_unique<Entries>()) {}
NumberingEvents::~NumberingEvents() = default;
NumberingEvents::NumberingEvents(NumberingEvents&&) noexcept = default;
NumberingEvents& NumberingEvents::operator=(NumberingEvents&&) noexcept = default;

bool NumberingEvents::follow(std::span<const ChunkSpan> before, std::span<const ChunkSpan> after,
                             std::string_view text, std::span<Numbers> numbers) {
    if (before.size() != after.size() || numbers.size() != before.size())
        return false;
    const auto is_algorithm = [](const Event& event) {
        return event.environment == "algorithm" || event.environment == "algorithm*";
    };
    auto& known = entries_->by_bytes;
    std::vector<std::pair<Events, Events>> moved;
    moved.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].kind != after[i].kind)
            return false;
        if (!is_body(before[i].kind)) {
            moved.emplace_back();
            continue;
        }
        const auto old_events = known.find(BytesKey{before[i].hash, before[i].size()});
        if (old_events == known.end())
            return false;
        const Events old_list = old_events->second;
        const auto [entry, added] = known.try_emplace(BytesKey{after[i].hash, after[i].size()});
        if (added)
            entry->second = std::make_shared<const std::vector<Event>>(events(after[i].text(text)));
        if (!std::ranges::equal(*entry->second, *old_list, &Event::same_kind) ||
            std::ranges::any_of(*old_list, is_algorithm))
            return false;
        moved.emplace_back(old_list, entry->second);
    }
    // The same environments in the same order keep their numbers; text typed before one moves its place.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto& [old_list, new_list] = moved[i];
        if (!old_list)
            continue;
        for (auto& [at, number] : numbers[i]) {
            const auto found = std::ranges::lower_bound(*old_list, at, {}, &Event::at);
            if (found != old_list->end() && found->at == at)
                at = (*new_list)[static_cast<std::size_t>(found - old_list->begin())].at;
        }
    }
    // What the edit replaced goes, so that a long run of keys that leave the numbers alone does not pile up
    // entries; another chunk of the same bytes is read again when it is next asked for.
    for (const ChunkSpan& gone : before) {
        const BytesKey key{gone.hash, gone.size()};
        if (std::ranges::none_of(
                after, [&](const ChunkSpan& span) { return BytesKey{span.hash, span.size()} == key; }))
            known.erase(key);
    }
    return true;
}

std::vector<Numbers> Declared::numbers(std::string_view source, const std::vector<ChunkSpan>& spans) const {
    NumberingEvents events;
    return numbers(source, spans, events);
}

std::vector<Numbers> Declared::numbers(std::string_view source, const std::vector<ChunkSpan>& spans,
                                       NumberingEvents& cache) const {
    std::vector<Numbers> result(spans.size());
    const bool theorems_numbered = std::ranges::any_of(theorems, [&](const auto& entry) {
        return entry.second.counter && counters.contains(*entry.second.counter);
    });
    if (!theorems_numbered && !source.contains("\\begin{algorithm}") &&
        !source.contains("\\begin{algorithm*}"))
        return result;

    struct Placed {
        std::size_t span;
        const Event* event;
    };
    std::vector<Placed> placed;
    bool chapters = false;
    // Kept from one numbering to the next, so that after an edit only the chunks it changed are read.
    auto& known = cache.entries_->by_bytes;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!is_body(spans[i].kind))
            continue;
        const auto [entry, added] = known.try_emplace(BytesKey{spans[i].hash, spans[i].size()});
        if (added)
            entry->second = std::make_shared<const std::vector<Event>>(events(spans[i].text(source)));
        for (const Event& event : *entry->second) {
            chapters = chapters || event.level == chapter_level;
            placed.push_back({i, &event});
        }
    }
    const std::uint8_t top = chapters ? chapter_level : section_level_number;

    std::array<std::uint64_t, level_count> sections{};
    std::map<std::string_view, std::uint64_t> running;
    std::uint64_t algorithms = 0;
    for (const auto& [span, found] : placed) {
        const Event& event = *found;
        if (event.level) {
            const std::uint8_t level = *event.level;
            ++sections[level];
            // A part restarts nothing but what is numbered within parts: chapters and sections run on.
            if (level != part_level)
                std::fill(sections.begin() + level + 1, sections.end(), 0);
            for (const auto& [counter, within] : counters) {
                if (within && (level == part_level ? *within == part_level : *within >= level))
                    running.erase(counter);
            }
            continue;
        }
        const Theorem* declared = theorem(event.environment);
        if (!declared && (event.environment == "algorithm" || event.environment == "algorithm*")) {
            const std::string_view rest = spans[span].text(source).substr(event.at);
            if (captioned_algorithm(rest, event.environment))
                result[span].emplace_back(event.at, fmt::format("{}", ++algorithms));
            continue;
        }
        if (!declared || !declared->counter)
            continue;
        const auto counter = counters.find(*declared->counter);
        if (counter == counters.end())
            continue;
        const std::uint64_t value = ++running[counter->first];
        std::string number;
        if (const auto within = counter->second) {
            for (std::uint8_t level = std::min(top, *within); level <= *within; ++level)
                number += fmt::format("{}.", sections[level]);
        }
        number += fmt::format("{}", value);
        result[span].emplace_back(event.at, std::move(number));
    }
    // The chunks that edits took away are forgotten once they would outnumber those that are there.
    if (known.size() > 2 * spans.size() + forgotten_at_least) {
        decltype(cache.entries_->by_bytes) kept;
        for (const ChunkSpan& span : spans) {
            const BytesKey key{span.hash, span.size()};
            if (const auto found = known.find(key); found != known.end())
                kept.emplace(key, found->second);
        }
        known = std::move(kept);
    }
    return result;
}

}  // namespace quorbin::latex::projection
