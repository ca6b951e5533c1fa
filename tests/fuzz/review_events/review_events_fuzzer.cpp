// A comment thread's file as it comes from a shared folder or a damaged disk: its events, read as the
// store reads them, and the thread that they add up to.

#include "core/review/event.h"
#include "core/review/thread.h"
#include "fuzz/require.h"
#include "support/saturating.h"
#include "support/utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quorbin;
using fuzz::require;
using namespace quorbin::core::review;

namespace {

std::string written(const std::vector<Event>& events) {
    std::string text;
    for (const auto& event : events) {
        auto one = line(event);
        require(one.ends_with('\n') && one.find('\n') == one.size() - 1);
        text += one;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = utf8::decode_lossy(bytes);

    // What was read writes back to lines that read as the same events, in the same order.
    const auto events = events_in(text);
    for (size_t i = 1; i < events.size(); ++i)
        require(events[i - 1].at <= events[i].at);
    const std::string again = written(events);
    require(written(events_in(again)) == again);

    static const auto id = ThreadId::parse("fuzzthread01");
    const auto thread = fold(*id, text);
    require(thread == fold(*id, again));
    if (thread) {
        require(!thread->messages.empty());
        require(utf8::is_valid(thread->file) && utf8::is_valid(thread->messages.front().body));

        // What the store appends after the last event is the last word, whatever the file held before, and
        // changes nothing else.
        const Author by{AuthorKind::Agent, "fuzz"};
        const Timestamp after = saturating_add(events.back().at, 1);
        auto resolved = fold(*id, again + line({after, Event::Resolve{by}}));
        require(resolved && resolved->resolved == Resolution{by, after});
        resolved->resolved = thread->resolved;
        require(*resolved == *thread);
    }
    return 0;
}
