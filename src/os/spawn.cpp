#include "os/spawn.h"

#include "os/files.h"
#include "os/search_path.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace quorbin::os::detail {

namespace {

/// Absolute, so that the working folder of the new process has no say in which program runs.
Result<Path> locate(const Path& program) {
    auto found = program.has_parent_path() ? program : find_in_path(program.native());
    if (!found)
        return fail(Error::from_errno(ENOENT));
    return os::absolute(*found);
}

std::vector<std::string> environment_with(const Environment& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    for (const auto& [name, value] : additions) {
        auto prefix = name + '=';
        std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
        entries.push_back(prefix + value);
    }
    return entries;
}

std::vector<char*> null_terminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size());
    for (auto& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct FileActions {
    FileActions(const Path& folder, StandardStreams streams) {
        posix_spawn_file_actions_init(&actions);
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            if (streams[stream] < 0)
                posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
            else
                posix_spawn_file_actions_adddup2(&actions, streams[stream], stream);
        }
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }

    posix_spawn_file_actions_t actions;
};

struct Attributes {
    explicit Attributes(int group) {
        posix_spawnattr_init(&attributes);
        // Ignored and blocked signals would otherwise be inherited.
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setpgroup(&attributes, group);
        // A program started from a worker, which runs as background work, would inherit the worker's
        // scheduling: it is scheduled as the main thread is instead, when that is the ordinary way.
        short scheduling = 0;
        if (sched_getscheduler(0) != SCHED_OTHER && sched_getscheduler(getpid()) == SCHED_OTHER) {
            const sched_param parameters{.sched_priority = 0};
            posix_spawnattr_setschedpolicy(&attributes, SCHED_OTHER);
            posix_spawnattr_setschedparam(&attributes, &parameters);
            scheduling = POSIX_SPAWN_SETSCHEDULER;
        }
        short placement = group == new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | placement | scheduling);
    }
    ~Attributes() { posix_spawnattr_destroy(&attributes); }

    posix_spawnattr_t attributes;
};

/// Without the code of its cause: a missing shell must not read as a missing program.
Error sentinel_error(const Path& shell, std::string_view cause) {
    return Error(fmt::format("failed to start {} to watch the process group: {}", shell, cause));
}

/// Waits for the first byte a process writes to `pipe`, for as long as a loaded machine may take to start it.
Result<> await_answer(const Descriptor& pipe) {
    pollfd event{.fd = pipe.number(), .events = POLLIN};
    auto polled = uninterrupted([&] { return poll(&event, 1, 10'000); });
    TRY(checked(polled));
    if (polled == 0)
        return fail(Error("it did not answer"));
    std::array<char, 1> byte{};
    if (TRY(pipe.read(byte)) == 0)
        return fail(Error("it ended at once"));
    return {};
}

Result<std::optional<ExitStatus>> wait_for(int process, int flags) {
    int raw = 0;
    auto ended = uninterrupted([&] { return waitpid(process, &raw, flags); });
    TRY(checked(ended));
    return ended == 0 ? std::nullopt : std::optional(ExitStatus(raw));
}

}  // namespace

Result<int> spawn_process(const Command& command, StandardStreams streams, int group) {
    auto program = TRY(locate(command.program));
    auto arguments = command.arguments;
    arguments.insert(arguments.begin(), program.string());
    auto environment = environment_with(command.environment);

    FileActions files(command.folder, streams);
    Attributes settings(group);
    pid_t process = 0;
    if (int error = posix_spawn(&process, program.c_str(), &files.actions, &settings.attributes,
                                null_terminated(arguments).data(), null_terminated(environment).data()))
        return fail(Error::from_errno(error));
    return process;
}

Result<LaunchedSentinel> launch_sentinel(const Path& shell) {
    // A fork of this process would copy the page tables of all its memory, while every other thread that
    // touches memory it has not touched before waits, and each page written afterwards would be copied
    // again. A shell is spawned without either. It waits for the end of its input, which comes when our
    // end of the pipe closes, even when we are killed. It says first that it runs and may signal its group,
    // so that a shell that cannot watch fails the start in place of leaving the group unwatched.
    auto tether = TRY(Pipe::create());
    auto ready = TRY(Pipe::create());
    FileActions files({}, {tether.reading.number(), ready.writing.number(), -1});
    Attributes settings(0);
    // It must neither run anything for a signal nor die of one meant for its group.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&settings.attributes, &all);
    std::array<const char*, 4> arguments{"sh", "-c", "kill -s 0 0 && echo && read -r line; kill -s KILL 0",
                                         nullptr};
    std::array<char*, 1> environment{nullptr};
    pid_t process = 0;
    if (int error = posix_spawn(&process, shell.c_str(), &files.actions, &settings.attributes,
                                const_cast<char* const*>(arguments.data()), environment.data()))
        return fail(sentinel_error(shell, Error::from_errno(error).message()));
    return LaunchedSentinel{Sentinel{process, std::move(tether.writing)}, std::move(ready.reading), shell};
}

Result<> LaunchedSentinel::await() const {
    if (auto answered = await_answer(ready); !answered)
        return fail(sentinel_error(shell, answered.error().message()));
    return {};
}

Result<Sentinel> start_sentinel(const Path& shell) {
    auto launched = TRY(launch_sentinel(shell));
    if (auto answered = launched.await(); !answered) {
        kill(launched.sentinel.process, SIGKILL);
        std::ignore = reap(launched.sentinel.process);
        return fail(answered.error());
    }
    return std::move(launched.sentinel);
}

Descriptor watch_exit(int process) {
    return Descriptor(static_cast<int>(syscall(SYS_pidfd_open, process, 0)));
}

Result<ExitStatus> reap(int process) {
    return *TRY(wait_for(process, 0));
}

Result<std::optional<ExitStatus>> try_reap(int process) {
    return wait_for(process, WNOHANG);
}

}  // namespace quorbin::os::detail
