/*
 * Lets a test set up and watch child processes: environment variables that return to their former
 * state, shell scripts in place of programs, and waits that poll files and /proc through
 * `eventually`.
 */
#include "testing/processes.h"

#include "support/verify.h"
#include "testing/eventually.h"

#include <cstdlib>
#include <fstream>

namespace quorbin::test {

namespace fs = std::filesystem;

namespace {

void assign(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* before = std::getenv(name))
        before_ = before;
    assign(name, value);
}

ScopedVariable::~ScopedVariable() {
    assign(name_, before_);
}

fs::path write_script(const fs::path& path, std::string_view body) {
    fs::create_directories(path.parent_path());
    VERIFY(std::ofstream(path) << "#!/bin/sh\n" << body << '\n' << std::flush);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

int process_id_in(const fs::path& file) {
    int id = 0;
    // The line feed after the number counts: a read that stops at the end of the file is not
    // `good`, so a half-written 12 of 1234 is read again.
    VERIFY(eventually([&] { return (std::ifstream(file) >> id).good(); }));
    return id;
}

bool process_ends(int id) {
    return eventually([&] {
        std::string status;
        std::getline(std::ifstream("/proc/" + std::to_string(id) + "/stat"), status);
        // A line such as `12 (sh) Z 1` is a process not yet reaped; no line means that it is gone.
        return status.empty() || status.contains(") Z ");
    });
}

}  // namespace quorbin::test
