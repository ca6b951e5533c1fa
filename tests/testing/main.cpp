#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);

    // No test may read or change the preferences, caches and trash of whoever runs it.
    quorbin::test::TemporaryFolder home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        unsetenv(name);
    setenv("HOME", home.path().c_str(), 1);

    return RUN_ALL_TESTS();
}
