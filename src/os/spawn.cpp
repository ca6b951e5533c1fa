#include "os/spawn.h"

#include "os/files.h"
#include "os/search_path.h"

#include <fcntl.h>
#include <poll.h>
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
        short placement = group == new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | placement);
    }
    ~Attributes() { posix_spawnattr_destroy(&attributes); }

    posix_spawnattr_t attributes;
};

/// The whole life of the sentinel. It is a fork of a process with threads, so it may only make system calls.
[[noreturn]] void watch(int application) {
    if (setpgid(0, 0) != 0)
        _exit(0);
    if (close_range(0, ~0u, 0) != 0) {
        for (int number = getdtablesize(); number-- > 0;)
            close(number);
    }
    auto exited = watch_exit(application);
    pollfd event{.fd = exited.number(), .events = POLLIN};
    // An orphan's new parent need not be process 1, so only a change of parent tells that the application is
    // gone.
    while (getppid() == application && poll(&event, 1, exited ? -1 : exit_poll_milliseconds) <= 0) {
    }
    kill(0, SIGKILL);
    _exit(0);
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

Result<int> start_sentinel() {
    // The sentinel must neither run our signal handlers nor die of a signal meant for its group.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    int application = getpid();
    int sentinel = fork();
    if (sentinel == 0)
        watch(application);
    auto forked = checked(sentinel);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    TRY(forked);
    // Both sides make the group, so that it exists whichever of them runs first.
    setpgid(sentinel, sentinel);
    return sentinel;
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
