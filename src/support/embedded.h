#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quorbin {

/// A file that the build compiled into the program. Both views live as long as the process.
struct EmbeddedFile {
    std::string_view path;
    std::string_view bytes;
};

/// The files of one `quorbin_embed` call, sorted by path.
class EmbeddedFiles {
public:
    constexpr explicit EmbeddedFiles(std::span<const EmbeddedFile> files) : files_(files) {}

    std::optional<std::string_view> find(std::string_view path) const;

    auto begin() const { return files_.begin(); }
    auto end() const { return files_.end(); }

private:
    std::span<const EmbeddedFile> files_;
};

}  // namespace quorbin
