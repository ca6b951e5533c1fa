#include "math/failure.h"

#include "os/files.h"
#include "support/numbers.h"

#include <fmt/format.h>

#include <mutex>

namespace quorbin::math::failure {
namespace {

/// The first line of every such file; a later form of them takes another.
constexpr std::string_view signature = "quorbin formula error 1";
constexpr std::string_view suffix = ".failed";
/// Far more than any message of TeX's: a larger file is not one of ours.
constexpr size_t largest_file = 64 * 1024;

/// Splits off the text up to the next line feed, without it; none when there is no line feed.
std::optional<std::string_view> take_line(std::string_view& rest) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    const auto line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

/// Held while an error is stored and while an install is counted, so that an error is either stored before
/// the count, and deleted by the `forget_all` that follows it, or not at all.
std::mutex installs_mutex;
std::uint64_t installs = 0;

}  // namespace

std::uint64_t installs_seen() {
    const std::lock_guard lock(installs_mutex);
    return installs;
}

void count_install() {
    const std::lock_guard lock(installs_mutex);
    ++installs;
}

std::string file_name(std::uint64_t key) {
    return fmt::format("{:016x}{}", key, suffix);
}

void store(const Path& folder, std::uint64_t key, std::string_view program, const PageError& error,
           os::FileTime now, std::uint64_t began_at) {
    // A program whose path holds a line feed could not be told from the lines after it.
    if (program.contains('\n'))
        return;
    const auto written = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    const std::string line = error.line ? std::to_string(*error.line) : "-";
    const std::lock_guard lock(installs_mutex);
    if (installs != began_at)
        return;
    std::ignore =
        os::write_atomic(folder / file_name(key),
                         fmt::format("{}\n{}\n{}\n{}\n{}", signature, program, written, line, error.message));
}

std::optional<PageError> parse(std::string_view bytes, std::string_view program, os::FileTime now) {
    std::string_view rest = bytes;
    const auto first = take_line(rest);
    const auto written_for = take_line(rest);
    const auto written_at = take_line(rest);
    const auto line = take_line(rest);
    if (!first || *first != signature || !written_for || *written_for != program || !written_at || !line)
        return std::nullopt;
    // In whole seconds, as written, which no number in the file can make overflow.
    const auto written = parse_integer<std::int64_t>(*written_at);
    const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    if (!written || *written > seconds ||
        *written <= seconds - std::chrono::duration_cast<std::chrono::seconds>(kept_for).count())
        return std::nullopt;
    PageError error{std::string(rest), std::nullopt};
    if (*line != "-") {
        const auto number = parse_integer<size_t>(*line);
        if (!number)
            return std::nullopt;
        error.line = *number;
    }
    return error;
}

std::optional<PageError> load(const Path& folder, std::uint64_t key, std::string_view program,
                              os::FileTime now) {
    const auto read = os::read_file(folder / file_name(key), largest_file);
    if (!read)
        return std::nullopt;
    return parse(*read, program, now);
}

void forget_all(const Path& root) {
    for (const os::FolderEntry& entry : os::list_folder(root).value_or(std::vector<os::FolderEntry>())) {
        if (entry.kind == os::FileKind::Folder)
            forget_all(entry.path);
        else if (entry.kind == os::FileKind::File && entry.path.native().ends_with(suffix))
            std::ignore = os::remove_file(entry.path);
    }
}

}  // namespace quorbin::math::failure
