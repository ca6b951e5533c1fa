#pragma once

#include "core/toolchain/packages.h"
#include "os/path.h"

#include <chrono>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

/// Which TeX programs the user has.
namespace quorbin::core::tex_install {

struct ToolStatus {
    std::string_view name;
    std::string_view description;
    std::optional<Path> path;  ///< None if it is not in PATH.
    std::optional<std::string> version;
};

/// One record for each tool we know, installed or not, engines first. Blocks for up to two seconds a tool.
std::vector<ToolStatus> probe_engines(std::stop_token stop = {});

/// What `program --version` says; none if it fails to say anything in time. It leaves no process behind.
std::optional<std::string> read_version(const Path& program, std::chrono::milliseconds limit,
                                        std::stop_token stop = {});

/// The first line of `output` that is not blank, shortened to fit a table.
std::optional<std::string> parse_version(std::string_view output);

/// TeX Live's if there are two.
std::optional<packages::Manager> package_manager_from_probe(std::span<const ToolStatus> tools);

}  // namespace quorbin::core::tex_install
