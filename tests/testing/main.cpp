#include "testing/temporary_folder.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace {

/// Removes `home` once this program has ended, however it ends: a crash, a sanitizer's report or a kill at a
/// time limit skips the destructors that remove it when the tests end. A process of its own waits for the
/// end of a pipe that only this program holds open; it is no child of this one, which a test that waits for
/// its children would wait for, and holds none of its files, which a reader of its output would wait on.
/// Call it before any thread starts.
void remove_once_ended(const std::filesystem::path& home) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            setsid();
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                ::signal(signal, SIG_IGN);
            close_range(0, ends[0] - 1, 0);
            close_range(ends[0] + 1, ~0U, 0);
            char byte = 0;
            while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
            }
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
        }
        _exit(0);
    }
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);

    // No test may read or change the preferences, caches and trash of whoever runs it. Their home is also
    // where every temporary folder of theirs lies: the search for the project around a file ends at the home
    // folder, so that a project left in the system's temporary folder cannot take in theirs. Others may pass
    // through it, as a test run as another user must, but not list it.
    quorbin::test::TemporaryFolder home;
    chmod(home.path().c_str(), 0711);
    remove_once_ended(home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        unsetenv(name);
    setenv("HOME", home.path().c_str(), 1);
    setenv("TMPDIR", home.path().c_str(), 1);

    return RUN_ALL_TESTS();
}
