/*
 * Exercises both ends of a Unix-domain socket against real files in a temporary folder: who may
 * use the socket, what becomes of a file that already stands at its path, and what a listener
 * leaves when it goes. Listener and client share one thread. That works because the kernel
 * completes a connection once it is queued, before anyone accepts it, and because accepting with
 * nobody queued returns an empty optional instead of waiting.
 */
#include "os/files.h"
#include "os/local_socket.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorbin::os {
namespace {

using test::must;

/// A socket file that nothing listens at any more, as a program that was killed leaves it.
void leave_dead_socket(const Path& path) {
    sockaddr_un address{.sun_family = AF_UNIX};
    // The copy adds no terminator. Stopping one byte short keeps the last zero of the initialised
    // address.
    path.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
    // The socket is bound but never listens. Binding creates the file and closing does not remove
    // it, so a later connection finds the file and is refused.
    const Descriptor socket = must(Descriptor::adopt(::socket(AF_UNIX, SOCK_STREAM, 0)));
    ASSERT_EQ(::bind(socket.number(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
}

unsigned rights_of(const Path& path) {
    struct stat status{};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    // Keeps the permission bits and drops the file type: a socket's 0140600 becomes 0600.
    return status.st_mode & 07777;
}

TEST(LocalSocket, ListensForItsUserAlone) {
    const test::TemporaryFolder folder;
    const Path path = folder / "app.socket";
    EXPECT_FALSE(connect_local(path));
    {
        const LocalListener listener = must(LocalListener::listen(path));
        EXPECT_EQ(rights_of(path), 0600U);
        EXPECT_EQ(must(listener.accept()), std::nullopt);

        const Descriptor client = must(connect_local(path));
        const auto server = must(listener.accept());
        ASSERT_TRUE(server);
        EXPECT_EQ(must(peer_user(*server)), getuid());
        EXPECT_EQ(must(peer_user(client)), getuid());
        must(client.write_all("hello"));
        std::array<char, 8> read{};
        EXPECT_EQ(must(server->read(read)), 5U);

        // A second program does not take the place of one that listens.
        EXPECT_EQ(LocalListener::listen(path).error().code(), std::errc::address_in_use);
        // The refused attempt must not have removed or replaced the file of the live listener.
        EXPECT_TRUE(connect_local(path));
    }
    EXPECT_FALSE(os::exists(path)) << "the listener leaves its socket behind";
    // Nothing of the staging is left beside it either.
    EXPECT_TRUE(must(list_folder(folder.path())).empty());
}

TEST(LocalSocket, TakesOverWhatADeadProgramLeft) {
    const test::TemporaryFolder folder;
    const Path path = folder / "app.socket";
    for (const bool socket : {true, false}) {
        if (socket)
            leave_dead_socket(path);
        else
            folder.write("app.socket", "");
        const LocalListener listener = must(LocalListener::listen(path));
        const Descriptor client = must(connect_local(path));
        EXPECT_TRUE(must(listener.accept()));
    }
}

TEST(LocalSocket, LeavesTheSocketOfTheProgramThatTookItsPlace) {
    const test::TemporaryFolder folder;
    const Path path = folder / "app.socket";
    std::optional<LocalListener> first(must(LocalListener::listen(path)));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const LocalListener second = must(LocalListener::listen(path));
    // The path now names the second listener's file. Removing whatever stands at the path would
    // cut that one off.
    first.reset();
    const Descriptor client = must(connect_local(path));
    EXPECT_TRUE(must(second.accept()));
}

TEST(LocalSocket, WritingToAPeerThatHasGoneFailsWithoutASignal) {
    const test::TemporaryFolder folder;
    const LocalListener listener = must(LocalListener::listen(folder / "app.socket"));
    const Descriptor client = must(connect_local(folder / "app.socket"));
    must(send_all(client, "hello"));
    // Resetting the accepted descriptor closes the server's end while the client's stays open.
    must(listener.accept()).reset();
    EXPECT_EQ(send_all(client, "anyone?").error().code(), std::errc::broken_pipe);
}

TEST(LocalSocket, RefusesAPathTooLongForASocket) {
    const test::TemporaryFolder folder;
    // The name is within the 255 bytes a file name may have but beyond the 108 of a socket address
    // on Linux, so it is the address that refuses it.
    const Path path = folder / std::string(120, 'a');
    EXPECT_EQ(LocalListener::listen(path).error().code(), std::errc::filename_too_long);
    EXPECT_EQ(connect_local(path).error().code(), std::errc::filename_too_long);
}

}  // namespace
}  // namespace quorbin::os
