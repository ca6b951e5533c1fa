#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorbin::test {

/// Sets or unsets an environment variable until the end of a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    const char* name_;
    std::optional<std::string> before_;
};

/// Writes an executable shell script, to stand in for a program.
std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body);

/// Waits for a script to write a process id and a line feed to `file`.
int process_id_in(const std::filesystem::path& file);

/// Waits for a process to end. One that nobody has reaped yet counts as ended.
bool process_ends(int id);

}  // namespace quorbin::test
