/*
 * Follows a preview's child process on a reader thread that gathers its standard error. The thread
 * puts whole lines into Collected under its mutex, where collect_stderr reads them, and then hands
 * over the exit status through a promise that wait_for watches.
 */
#include "core/compiler/preview_process.h"

#include "support/strings.h"
#include "support/utf8.h"

#include <mutex>

namespace quorbin::core {

struct Preview::Collected {
    Result<os::ExitStatus> read_to_end(os::Child& child, std::stop_token stop) {
        std::string unfinished;
        while (!child.status()) {
            TRY(child.advance(os::no_deadline, stop));
            child.take_out();
            unfinished += child.take_err();
            // Output can arrive cut inside a line or a character, so what follows the last line
            // end waits for the next round, unless the child has ended.
            auto end = child.status() ? unfinished.size() : line_start(unfinished, unfinished.size());
            std::lock_guard lock(mutex);
            for (auto line : lines(std::string_view(unfinished).substr(0, end)))
                text += utf8::decode_lossy(line) + '\n';
            unfinished.erase(0, end);
        }
        return *child.status();
    }

    std::mutex mutex;
    std::string text;
};

Preview::Preview(os::Child child) : collected_(std::make_shared<Collected>()) {
    std::promise<Result<os::ExitStatus>> ended;
    status_ = ended.get_future();
    // The thread shares Collected and does not point at the Preview, which may be moved meanwhile.
    reader_ = std::jthread([collected = collected_, child = std::move(child),
                            ended = std::move(ended)](std::stop_token stop) mutable {
        ended.set_value(collected->read_to_end(child, stop));
    });
}

Result<std::optional<os::ExitStatus>> Preview::wait_for(std::chrono::milliseconds patience) const {
    if (status_.wait_for(patience) != std::future_status::ready)
        return std::nullopt;
    return TRY(status_.get());
}

std::string Preview::collect_stderr() const {
    std::lock_guard lock(collected_->mutex);
    return collected_->text;
}

}  // namespace quorbin::core
