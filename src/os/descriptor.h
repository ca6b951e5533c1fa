#pragma once

#include "os/path.h"
#include "support/result.h"

#include <cerrno>
#include <span>
#include <string_view>
#include <utility>

namespace quorbin::os {

/// An open file descriptor, closed with this object. Child processes never inherit one by accident.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(number_, other.number_);
        return *this;
    }
    ~Descriptor() { close(); }

    /// Takes over what a system call returned: a descriptor, or -1 with `errno` set.
    static Result<Descriptor> adopt(int number);
    /// `flags` are those of open(2).
    static Result<Descriptor> open(const Path& path, int flags, unsigned permissions = 0666);

    int number() const { return number_; }
    explicit operator bool() const { return number_ >= 0; }
    void close();

    /// Reads at most `buffer.size()` bytes and returns their count, which is 0 at the end.
    Result<size_t> read(std::span<char> buffer) const;
    Result<> write_all(std::string_view bytes) const;
    /// Waits until the file's bytes, and what is needed to read them back, are on stable storage. Without it,
    /// a power cut can lose what was written even after the write returned.
    Result<> sync() const;
    /// For a folder: waits until its names, such as a file renamed or made in it, are on stable storage. A
    /// file system that keeps no folder entries of its own to sync refuses to with EINVAL, which is no
    /// failure: a save there is stored all the same.
    Result<> sync_names() const;

private:
    int number_ = -1;
};

struct Pipe {
    static Result<Pipe> create();

    Descriptor reading;
    Descriptor writing;
};

/// A descriptor that one thread makes readable in order to end another thread's `poll`.
class Wakeup {
public:
    static Result<Wakeup> create();

    void signal() const;
    void clear() const;
    int number() const { return event_.number(); }

private:
    explicit Wakeup(Descriptor event) : event_(std::move(event)) {}

    Descriptor event_;
};

/// The failure of the system call that has just set `errno`.
std::unexpected<Error> last_error();

/// Success, unless a system call returned -1.
Result<> checked(long returned);

/// Repeats a system call for as long as signals interrupt it.
auto uninterrupted(auto call) {
    auto returned = call();
    while (returned < 0 && errno == EINTR)
        returned = call();
    return returned;
}

}  // namespace quorbin::os
