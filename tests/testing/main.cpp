#include "testing/temporary_folder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);

    // No test may read or change the preferences, caches and trash of whoever runs it. Their home is also
    // where every temporary folder of theirs lies: the search for the project around a file ends at the home
    // folder, so that a project left in the system's temporary folder cannot take in theirs. Others may pass
    // through it, as a test run as another user must, but not list it.
    quorbin::test::TemporaryFolder home;
    chmod(home.path().c_str(), 0711);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        unsetenv(name);
    setenv("HOME", home.path().c_str(), 1);
    setenv("TMPDIR", home.path().c_str(), 1);

    return RUN_ALL_TESTS();
}
