#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorbin::test {

/// A new, empty folder that is removed with all it holds.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    /// Absolute and free of links.
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

    /// Writes a file, making the folders above it, and returns its full path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
    /// The bytes of a file; empty if there is none.
    std::string read(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace quorbin::test
