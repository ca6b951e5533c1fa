#pragma once

#include "os/path.h"

#include <optional>
#include <string>

/// Who runs the program, and where their files belong. The folders need not exist, and are none only for a
/// user without a home. The environment is read on every call.
namespace quorbin::os {

std::optional<Path> home_folder();

/// The folders shared by all programs; ours are the ones called `application_folder_name` inside them.
std::optional<Path> config_folder();
std::optional<Path> cache_folder();
std::optional<Path> logs_folder();
std::optional<Path> data_folder();

inline constexpr const char* application_folder_name = "Quorbin";

/// The folder that the desktop makes for this user's session alone, for sockets and the like. It is not made
/// here, and may be missing even when it is named.
std::optional<Path> runtime_folder();

/// Where the desktop puts downloads, if it names such a folder.
std::optional<Path> downloads_folder();

Path temporary_folder();

/// The file that this process was started from.
std::optional<Path> executable_path();

/// The account's real name, such as "Ada Lovelace", if it has one.
std::optional<std::string> full_user_name();

}  // namespace quorbin::os
