#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Reading what tlmgr and mpm print.
namespace quorbin::core::packages {

struct PackageInfo {
    std::string name;
    std::string description;        ///< Empty with MiKTeX.
    std::optional<bool> installed;  ///< None if the manager does not tell.

    bool operator==(const PackageInfo&) const = default;
};

/// Whether `name` is safe on a command line: it can be taken for neither an option nor a path.
bool is_plain_name(std::string_view name);
/// Whether `name` is plain, and neither a collection, a scheme nor one platform's binaries.
bool is_single_package(std::string_view name);

/// What precedes the last dot.
std::string_view file_stem(std::string_view file);

/// Both give each single package once, in the order of the output.
std::vector<PackageInfo> parse_tlmgr_search(std::string_view output);
std::vector<PackageInfo> parse_mpm_list(std::string_view output, std::string_view query);

/// The package that ships `file`, from the output of `tlmgr search --file`. One named after it is preferred.
std::optional<std::string> package_for_file(std::string_view output, std::string_view file);

/// The packages of `mpm --list-package-names` that are worth asking whether they ship a file called `stem`,
/// likeliest first. None if one is called exactly that.
std::vector<std::string> related_packages(std::string_view output, std::string_view stem);
/// Whether the output of `mpm --print-package-info` names `file` among the run-time files.
bool info_lists_file(std::string_view output, std::string_view file);

/// The last line that is not blank, as the reason for a failure.
std::string last_line(std::string_view output);

}  // namespace quorbin::core::packages
