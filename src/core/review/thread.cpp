/*
 * Builds review threads out of the events in their files, and makes and checks the ids that name
 * them. `fold` parses the text, seeds a thread from its first opening event and then runs the
 * whole list through `apply_event`, where later events add to or overwrite what earlier ones left.
 * No state is kept between calls.
 */
#include "core/review/thread.h"

#include "os/system.h"
#include "support/ascii.h"
#include "support/overloaded.h"
#include "support/random.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quorbin::core::review {

namespace {

constexpr size_t shortest_id = 8;
constexpr size_t longest_id = 32;
constexpr uint64_t six_digits = 36ull * 36 * 36 * 36 * 36 * 36;

// A 64-bit number has at most 13 digits in base 36, so the buffer cannot run out and the error
// code of `to_chars` needs no check.
std::string base36(uint64_t number) {
    std::array<char, 16> digits;
    return {digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), number, 36).ptr};
}

void apply_event(Thread& thread, const Event& event) {
    match(
        event.action, [](const Event::Open&) {},
        [&](const Event::Reply& reply) { thread.messages.push_back({reply.by, reply.body, event.at}); },
        [&](const Event::Resolve& resolve) { thread.resolved = {resolve.by, event.at}; },
        [&](const Event::Reopen&) { thread.resolved.reset(); },
        [&](const Event::Delete& deletion) {
            // A `Reopen` that follows clears `resolved` but not `deleted`, so `is_open()` alone
            // does not tell that a thread is gone. A second deletion leaves the first one's author
            // and time in `deleted`.
            thread.resolved = {deletion.by, event.at};
            if (!thread.deleted)
                thread.deleted = thread.resolved;
        },
        [&](const Event::Suggest& suggest) { thread.suggestion = {suggest.text, suggest.by, std::nullopt}; },
        [&](const Event::Applied& applied) {
            // Without a suggestion the event has no effect. A later `Suggest` starts afresh, with
            // nobody in `applied`.
            if (thread.suggestion)
                thread.suggestion->applied = applied.by;
        },
        [&](const Event::Anchor& change) { thread.anchor = change.anchor; },
        [&](const Event::Moved& moved) { thread.file = moved.file; });
}

}  // namespace

ThreadId ThreadId::generate() {
    // The time is padded for a clock that was never set, whose ids would be too short to be read back.
    return ThreadId(fmt::format("{:0>2}{:0>6}", base36(os::milliseconds_since_epoch()),
                                base36(random_u64() % six_digits)));
}

std::optional<ThreadId> ThreadId::parse(std::string_view text) {
    auto is_digit = [](char32_t c) { return ascii::is_digit(c) || ascii::is_lower(c); };
    if (text.size() < shortest_id || text.size() > longest_id || !utf8::all_of(text, is_digit))
        return std::nullopt;
    return ThreadId(std::string(text));
}

std::optional<Thread> fold(ThreadId id, std::string_view text) {
    auto events = events_in(text);
    auto opens = [](const Event& event) { return std::holds_alternative<Event::Open>(event.action); };
    auto first = std::ranges::find_if(events, opens);
    if (first == events.end())
        return std::nullopt;
    const auto& open = std::get<Event::Open>(first->action);
    Thread thread{std::move(id), open.file, open.anchor, {{open.by, open.body, first->at}}, {}, {}, {}};
    if (open.suggestion)
        thread.suggestion = {*open.suggestion, open.by, std::nullopt};
    // This begins at the first event, not at the opening: a reply that stands above the opening
    // still counts, though it lands after the opening comment in `messages`. Further openings
    // change nothing.
    for (const Event& event : events)
        apply_event(thread, event);
    return thread;
}

bool is_commentable(std::string_view path) {
    // Only the ending counts, in either case: MAIN.TEX passes and notes.txt does not.
    return std::ranges::any_of(std::array{".tex", ".sty", ".cls", ".ltx"},
                               [&](auto ending) { return ascii::ends_with_ignoring_case(path, ending); });
}

}  // namespace quorbin::core::review
