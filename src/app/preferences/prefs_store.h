#pragma once

#include "app/preferences/prefs.h"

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
    explicit PrefsStore(Path path);

    Prefs current() const;
    Prefs edit(FunctionRef<void(Prefs&)> change);
    /// Once, when the file was there but could not be read: what to tell the user, and where the old file is.
    std::optional<std::string> take_damage_notice();
    /// Waits up to a second for the thread, and then itself writes what that could not.
    void flush();

private:
    class Writer;

    /// The thread may outlive the store.
    std::shared_ptr<Writer> writer_;
};

}  // namespace quorbin::application
