#pragma once

#include "core/toolchain/package_listing.h"
#include "core/toolchain/runner.h"

#include <string>
#include <string_view>
#include <vector>

/// Driving the package manager of the user's TeX distribution. Every call blocks until it has finished, and
/// no name that is not plain ever reaches its command line.
namespace quorbin::core::packages {

struct Manager {
    enum Kind { TexLive, MiKTeX };

    Kind kind;
    Path program;

    bool operator==(const Manager&) const = default;
};

struct Progress {
    enum Kind {
        Searching,   ///< For the package that provides a file.
        Installing,  ///< `text` is the package.
        Line,        ///< `text` is a line of the manager's output.
    };

    Kind kind;
    std::string text;

    bool operator==(const Progress&) const = default;
};

struct InstallOutcome {
    enum Kind {
        Installed,
        NeedsAdmin,  ///< `text` is the command that the user can run.
        Failed,      ///< `text` says why.
        Cancelled,
    };

    Kind kind;
    std::string package;  ///< For the first two kinds.
    std::string text;

    bool operator==(const InstallOutcome&) const = default;
};

using ProgressHandler = FunctionRef<void(Progress)>;

/// The packages of the catalogue that match `query`. The error is a sentence.
Result<std::vector<PackageInfo>> search_packages(Runner& runner, const Manager& manager,
                                                 std::string_view query);

InstallOutcome install_package(Runner& runner, const Manager& manager, std::string_view package,
                               ProgressHandler report);

/// Finds the package that provides a file such as "siunitx.sty", and installs it.
InstallOutcome install(Runner& runner, const Manager& manager, std::string_view file, ProgressHandler report);

}  // namespace quorbin::core::packages
