/*
 * Words the messages around an upload, copies its files, and tells whether the copy writes over a
 * given project file.
 */
#include "app/workspace/transfer/copy_in.h"

#include "os/files.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace quorbin::application::transfer {

std::string replace_message(std::span<const std::string> existing) {
    if (existing.size() == 1)
        return fmt::format("{} already exists. Its contents are replaced.", existing.front());
    return fmt::format("{} already exist ({}). Their contents are replaced.", existing.size(),
                       fmt::join(existing, ", "));
}

std::string uploaded_message(std::span<const std::string> targets) {
    if (targets.size() == 1)
        return fmt::format("Uploaded {}.", targets.front());
    return fmt::format("Uploaded {} items.", targets.size());
}

Result<> copy_all(std::span<const Copy> copies) {
    // Copies made before a failure stay in place; nothing is rolled back.
    for (const auto& [source, destination] : copies)
        TRY(core::files::copy_recursive(source, destination));
    return {};
}

bool replaces(std::span<const Copy> copies, std::span<const std::string> targets, std::string_view path) {
    for (size_t index = 0; index < copies.size() && index < targets.size(); ++index) {
        if (!core::files::is_under(path, targets[index]))
            continue;
        // For target "figs/a", the path "figs/a/b.png" leaves "b.png", looked up below the source.
        // The path "figs/a" itself leaves nothing, the cap keeping `substr` within range, and the
        // source is looked up directly.
        auto rest = path.substr(std::min(path.size(), targets[index].size() + 1));
        auto source = rest.empty() ? copies[index].first : copies[index].first / Path(rest);
        auto about = os::link_metadata(source);
        if (about && about->is_file())
            return true;
    }
    return false;
}

}  // namespace quorbin::application::transfer
