#pragma once

#include "app/preferences/prefs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorbin::application {

/// Where a preferences file that could not be read is kept, beside it: only the last such file.
inline constexpr std::string_view damaged_suffix = ".damaged";

/// Keeps a file in step with a `Prefs`. A thread of its own writes it, as often as it takes to catch up, so
/// that nobody who edits waits for the disk. A write that fails is logged, and tried again after the next
/// edit.
class PrefsStore {
public:
    /// How a `Prefs` reaches its file; a test may slow it down.
    using Save = std::function<Result<>(const Prefs&, const Path&)>;

    /// Two writes of the small file, the one under way and the last change, even on a slow disk; longer, and
    /// the disk has most likely stopped answering.
    static constexpr std::chrono::milliseconds default_flush_wait{3000};

    explicit PrefsStore(
        Path path, Save save = [](const Prefs& prefs, const Path& path) { return prefs.save(path); },
        std::chrono::milliseconds flush_wait = default_flush_wait);
    PrefsStore(PrefsStore&&) noexcept;
    PrefsStore& operator=(PrefsStore&&) = delete;
    /// Flushes.
    ~PrefsStore();

    Prefs current() const;
    Prefs edit(FunctionRef<void(Prefs&)> change);
    /// Once, when the file was there but could not be read: what to tell the user, and where the old file is.
    std::optional<std::string> take_damage_notice();
    /// Has the thread write the last change, or try once more what failed, and end; later edits start it
    /// again. Waits for it at most `flush_wait`, and returns false if it still writes: then it is left to
    /// finish on its own, and a later flush does not wait for it.
    bool flush();

private:
    class Writer;

    /// The thread may outlive the store.
    std::shared_ptr<Writer> writer_;
};

}  // namespace quorbin::application
