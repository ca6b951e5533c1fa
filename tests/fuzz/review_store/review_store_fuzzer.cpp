// A comment thread's file as another copy of the project sent it, read and added to as the store does. The
// first byte repeats the rest, so that short inputs also make files past the store's bounds.

#include "core/review/store.h"
#include "fuzz/require.h"
#include "os/files.h"
#include "os/temporary.h"
#include "support/strings.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quorbin;
using fuzz::require;
using namespace quorbin::core::review;

namespace {

const Path& project() {
    static const os::TemporaryFolder folder = [] {
        auto made = os::TemporaryFolder::create("review-store-fuzz").value();
        require(os::create_folders(made.path() / ".quorbin/comments").has_value());
        return made;
    }();
    return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view piece(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t most = 2 * Store::thread_file_limit / std::max<size_t>(piece.size(), 1) + 1;
    const size_t copies = std::min<size_t>(size_t{1} << (data[0] % 16), most);
    std::string file;
    file.reserve(piece.size() * copies);
    for (size_t n = 0; n < copies; ++n)
        file += piece;

    static const auto id = ThreadId::parse("fuzzthread01");
    const Store store(project());
    require(os::write_file(store.log(*id), file).has_value());
    const auto all = store.threads();
    require(all && all->threads.size() + all->unreadable.size() <= 1);
    const bool past_bounds = file.size() > Store::thread_file_limit ||
                             static_cast<size_t>(std::ranges::count(file, '\n')) > Store::thread_event_limit;
    const Author by{AuthorKind::Agent, "fuzz"};
    if (past_bounds) {
        // What is past the bounds is neither read nor written to.
        require(all->threads.empty() && all->unreadable.size() == 1);
        require(!store.reply(*id, by, "hello"));
        return 0;
    }

    const auto thread = store.thread(*id);
    require(thread.has_value() == !all->threads.empty());
    if (!thread)
        return 0;
    require(*thread == all->threads.front());
    require(!thread->messages.empty() && !thread->deleted);

    // A reply adds a message and changes nothing else; a deletion, for which room is kept, ends the thread.
    const auto mine = [&](const Thread& read) {
        return std::ranges::count_if(read.messages, [&](const Message& message) {
            return message.by == by && message.body == "hello";
        });
    };
    if (store.reply(*id, by, "hello")) {
        auto replied = store.thread(*id);
        require(replied && replied->messages.size() == thread->messages.size() + 1);
        require(mine(*replied) == mine(*thread) + 1);
        replied->messages = thread->messages;
        require(*replied == *thread);
    }
    const std::string now = os::read_file(store.log(*id)).value();
    const bool roomy = now.size() + 1024 <= Store::thread_file_limit &&
                       static_cast<size_t>(std::ranges::count(now, '\n')) + 2 <= Store::thread_event_limit;
    if (store.remove(*id, by) || roomy) {
        require(!store.thread(*id));
        const auto after = store.threads();
        require(after && after->threads.empty() && after->unreadable.empty());
    }
    return 0;
}
