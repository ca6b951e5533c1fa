/*
 * Adds to logs that are renamed aside near a size cap, both in ordinary running and while the
 * process dies. For crashes, record_crashes_in first stores what the handlers need in crash_log; a
 * fatal signal or std::terminate then leads to write_crash, which reads it. Both routes end by
 * handing over to what would have ended the process anyway.
 */
#include "os/log_file.h"

#include "os/files.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <exception>

namespace quorbin::os {

namespace {

Path moved_aside(Path path) {
    return path.replace_extension("old.log");
}

// An empty file is never moved, so an entry larger than the cap still gets written. Reaching the
// cap exactly is allowed: 1048000 + 576 stays, 1048000 + 577 moves the file.
bool would_outgrow_cap(std::uint64_t size, std::uint64_t added) {
    return size > 0 && size + added > CappedFile::cap;
}

/// Made ahead of time, for a signal handler can neither allocate nor look up the time zone.
struct CrashLog {
    Path path;
    Path old_path;
    std::chrono::seconds utc_offset{};
    std::terminate_handler next_handler = nullptr;
};

const CrashLog* crash_log = nullptr;
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

/// Safe in a signal handler.
void write_crash(std::string_view what) {
    using namespace std::chrono;
    // The backtrace's length is unknown beforehand, so this much is assumed: a file over 1048576 -
    // 32768 = 1015808 bytes is moved first.
    constexpr std::uint64_t longest_entry = 32 << 10;
    if (struct stat status{}; ::stat(crash_log->path.c_str(), &status) == 0 &&
                              would_outgrow_cap(static_cast<std::uint64_t>(status.st_size), longest_entry))
        ::rename(crash_log->path.c_str(), crash_log->old_path.c_str());
    const int file = ::open(crash_log->path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0)
        return;

    // Shifted to local time before the split, so the date also turns at local midnight.
    const auto now = floor<seconds>(system_clock::now()) + crash_log->utc_offset;
    const year_month_day date(floor<days>(now));
    const hh_mm_ss time(now - floor<days>(now));
    char thread[16] = "unnamed";
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    char heading[4096];
    const auto end =
        fmt::format_to_n(heading, sizeof heading, "{}-{:02}-{:02} {:02}:{:02}:{:02} thread '{}' {}\n",
                         int(date.year()), unsigned(date.month()), unsigned(date.day()), time.hours().count(),
                         time.minutes().count(), time.seconds().count(), thread, what)
            .out;
    void* frames[100];
    std::ignore = ::write(file, heading, static_cast<std::size_t>(end - heading));
    backtrace_symbols_fd(frames, backtrace(frames, std::size(frames)), file);
    std::ignore = ::write(file, "\n", 1);
    ::close(file);
}

void on_fatal_signal(int number) {
    char what[32];
    write_crash({what, fmt::format_to(what, "got signal {}", number)});
    // SA_RESETHAND has already restored the default action, and the signal stays blocked until
    // this handler returns; then it ends the process under its own number.
    std::raise(number);
}

void on_terminate() {
    std::string what = "panicked";
    try {
        if (const auto thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        what.append(" at ").append(error.what());
    } catch (...) {
        what.append(" with a value that is no exception");
    }
    write_crash(what);
    // The next handler usually aborts, and on_fatal_signal would then write a second entry for the
    // same crash.
    std::signal(SIGABRT, SIG_DFL);
    crash_log->next_handler();
}

}  // namespace

Result<> CappedFile::append(std::string_view bytes) {
    // Held from the size check to the append: otherwise two threads could both move the file, the
    // second replacing the old log with a nearly empty one.
    const std::lock_guard guard(lock_);
    TRY(create_folders(path_.parent_path()));
    if (const auto file = metadata(path_); file && would_outgrow_cap(file->size, bytes.size()))
        TRY(os::rename(path_, moved_aside(path_)));
    return append_file(path_, bytes);
}

void record_crashes_in(const Path& file) {
    std::ignore = create_folders(file.parent_path());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    crash_log = new CrashLog{file, moved_aside(file), std::chrono::seconds(local.tm_gmtoff),
                             std::set_terminate(on_terminate)};

    // The first backtrace loads a library, and a stack that has overflowed has no room for a handler.
    void* frame = nullptr;
    backtrace(&frame, 1);
    static char spare_stack[64 << 10];
    const stack_t stack{.ss_sp = spare_stack, .ss_size = sizeof spare_stack};
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = static_cast<int>(SA_ONSTACK | SA_RESETHAND);
    for (const int number : fatal_signals)
        sigaction(number, &action, nullptr);
}

}  // namespace quorbin::os
