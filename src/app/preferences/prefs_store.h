#pragma once

#include "app/preferences/prefs.h"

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
/// edit. The thread ends with the store, once it has written the last change.
class PrefsStore {
public:
    /// How a `Prefs` reaches its file; a test may slow it down.
    using Save = std::function<Result<>(const Prefs&, const Path&)>;

    explicit PrefsStore(
        Path path, Save save = [](const Prefs& prefs, const Path& path) { return prefs.save(path); });
    PrefsStore(PrefsStore&&) noexcept;
    PrefsStore& operator=(PrefsStore&&) noexcept;
    ~PrefsStore();

    Prefs current() const;
    Prefs edit(FunctionRef<void(Prefs&)> change);
    /// Once, when the file was there but could not be read: what to tell the user, and where the old file is.
    std::optional<std::string> take_damage_notice();
    /// Waits for the thread to write what it has and end, and then itself writes what that could not. Later
    /// edits start the thread again.
    void flush();

private:
    class Writer;

    std::unique_ptr<Writer> writer_;
};

}  // namespace quorbin::application
