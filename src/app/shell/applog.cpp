/*
 * Filters log records, formats each as one line with its local time, and writes it to standard
 * error and a size-capped file. start() installs this sink and show() reveals its file; both find
 * the folder through log_folder() and do nothing if there is none.
 */
#include "app/shell/applog.h"

#include "app/common/reveal.h"
#include "core/projects/old_folders.h"
#include "os/files.h"
#include "os/log_file.h"
#include "platform/window/app.h"
#include "support/log.h"

#include <fmt/chrono.h>

#include <cstdio>

namespace quorbin::application::applog {

namespace {

constexpr std::string_view log_name = "Quorbin.log";

std::optional<Path> log_folder() {
    return core::old_folders::Folder::logs().transform([](const auto& folder) { return folder.in_use(); });
}

}  // namespace

bool is_logged(const log::Record& record) {
    if (record.level == log::Level::Error)
        return true;
    return record.level == log::Level::Warn && !record.target.starts_with("platform/") &&
           !record.target.starts_with("tamsi/");
}

log::Sink sink_into(const Path& file) {
    // The shared pointer lets copies of the sink append through one CappedFile.
    return [file = std::make_shared<os::CappedFile>(file)](const log::Record& record) {
        // Tested here as well as by the level set in start(), since a level cannot tell targets
        // apart.
        if (!is_logged(record))
            return;
        const std::string line = fmt::format("{:%F %T} {} {}: {}\n", fmt::localtime(std::time(nullptr)),
                                             log::name(record.level), record.target, record.message);
        std::fwrite(line.data(), 1, line.size(), stderr);
        // A failed append is dropped: logging it would lead back into this sink.
        std::ignore = file->append(line);
    };
}

void start() {
    const auto folder = log_folder();
    if (!folder)
        return;
    log::set_level(log::Level::Warn);
    log::set_sink(sink_into(*folder / log_name));
    os::record_crashes_in(*folder / "panic.log");
}

void show(Context& context) {
    const auto folder = log_folder();
    if (!folder)
        return;
    // The folder may not exist yet; a failure is logged, and the reveal is still tried.
    log::if_failed(with_context(os::create_folders(*folder), "making {}", *folder));
    const Path file = *folder / log_name;
    reveal(os::exists(file) ? file : *folder, context);
}

}  // namespace quorbin::application::applog
