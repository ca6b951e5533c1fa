#include "core/files.h"
#include "core/history/index.h"
#include "core/history/store.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/process.h"
#include "os/system.h"
#include "support/hash.h"
#include "support/saturating.h"
#include "support/strings.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace quorbin::core::history {
namespace {

constexpr size_t max_files = 2000;
constexpr uint64_t megabyte = 1 << 20;
constexpr uint64_t compile_coalescing_ms = 5 * 60 * 1000;
constexpr int read_attempts = 3;
constexpr std::chrono::milliseconds pause_between_reads{50};

/// A file's bytes from a moment when nobody was writing it; none if it is gone or never holds still.
Result<std::optional<std::string>> read_stable(const Path& path) {
    for (int attempt = 0; attempt < read_attempts; ++attempt) {
        const auto first = os::metadata(path);
        if (!first)
            break;
        auto read = os::read_file(path);
        if (!read && read.error().is_not_found())
            break;
        auto bytes = TRY(with_context(std::move(read), "reading {}", one_line(os::display(path))));
        const auto second = os::metadata(path);
        if (second && second->size == first->size && second->modified == first->modified &&
            bytes.size() == first->size)
            return bytes;
        std::this_thread::sleep_for(pause_between_reads);
    }
    return std::nullopt;
}

/// Whether `before` describes the project just before a change from outside.
bool is_outside_change(const Before& before) {
    return !before.changed.empty();
}

/// The bytes to record for `path`; none if what the last version has for it must do. Just before a change
/// from outside, the disk is read only for files that the last version lacks: a program that writes one file
/// after another, such as a script over every chapter, has changed more of them by the time the snapshot
/// reads them than the change it is taken for names, and a version with their new text beside the old text
/// of those it names would be a project that the disk never held.
Result<std::optional<std::string>> contents(const Path& root, const std::string& path, const Before& before,
                                            const Files& last) {
    if (auto saved = before.saved.find(path); saved != before.saved.end())
        return saved->second;
    if (before.changed.contains(path) || (is_outside_change(before) && last.contains(path)))
        return std::nullopt;
    return read_stable(root / path);
}

/// Whether a version may hold the file at the project path `path`.
bool is_candidate(const Path& root, const std::string& path) {
    if (!files::is_project_path(path))
        return false;
    const auto about = os::link_metadata(root / path);
    return about && about->is_file() && about->size <= text_file::size_limit;
}

/// Whether `path` is what a compile in the project's own folder wrote for itself: its log, table of contents
/// and the like beside the main document, which is what it compiles, and the aux file beside each document
/// that the main one includes. They are no work of the user's and every compile rewrites them, where a log
/// beside a document that is only input may well be the user's own.
bool is_compile_output(const std::string& path, const std::optional<std::string>& main,
                       const std::set<std::string>& documents) {
    if (!files::is_build_output(path))
        return false;
    auto stem = Path(path).replace_extension();
    // SyncTeX's data has two extensions.
    if (stem.extension() == ".synctex")
        stem.replace_extension();
    if (main && Path(*main).replace_extension() == stem)
        return true;
    return files::extension(path) == "aux" && documents.contains(stem.string());
}

/// The paths to record, in order, each with whether it is to be recorded whatever it is on disk. A project
/// that cannot be listed is an error: as an empty version it could displace a good one. Just before a change
/// from outside, each file of the last version stays, even one that the change has already removed.
Result<std::map<std::string, bool>> paths_to_record(const Path& root, const Before& before,
                                                    const Files& last) {
    const auto project = TRY(Project::open(root));
    const auto listed = file_paths(TRY(project.tree()));
    std::set<std::string> documents;
    for (const auto& path : listed) {
        if (files::is_tex(path))
            documents.insert(Path(path).replace_extension().string());
    }
    const auto main = project.main_document();
    std::map<std::string, bool> paths;
    for (const auto& path : listed) {
        if (!is_compile_output(path, main, documents))
            paths.emplace(path, false);
    }
    if (is_outside_change(before)) {
        for (const auto& [path, blob] : last)
            paths.insert_or_assign(path, true);
    }
    for (const auto& path : before.changed)
        paths.insert_or_assign(path, true);
    for (const auto& [path, bytes] : before.saved)
        paths.insert_or_assign(path, true);
    return paths;
}

bool is_recent_compile(const Version& version, uint64_t now) {
    return version.why == Reason::Compiled && version.labels.empty() &&
           saturating_sub(now, version.id) < compile_coalescing_ms;
}

}  // namespace

Result<Files> Store::store_files(const Files& last, const Before& before, std::stop_token stop) const {
    Files files;
    // Blobs are written only once the whole snapshot is known to fit: a project over the limits, such as a
    // busy folder that a lone file was opened in, then costs reads alone on every change, not a synced write
    // of each of its files before it fails.
    std::map<std::string, std::string> unstored;
    uint64_t total = 0;
    // Files are looked at one by one as they come: a folder over the limits then ends the snapshot after as
    // many as it may hold, not after a look at each of its files.
    for (const auto& [path, recorded] : TRY(paths_to_record(root_, before, last))) {
        if (stop.stop_requested())
            return fail(os::cancelled());
        if (!recorded && !is_candidate(root_, path))
            continue;
        auto bytes = TRY(contents(root_, path, before, last));
        if (!bytes) {
            if (auto earlier = last.find(path); earlier != last.end())
                files.insert(*earlier);
            continue;
        }
        if (!text_file::decode(*bytes))
            continue;

        total += bytes->size();
        if (files.size() >= max_files || total > limits_.snapshot_bytes())
            return fail("the project has more text than history keeps ({} files or {} MB)", max_files,
                        limits_.snapshot_bytes() / megabyte);
        auto blob = sha256_hex(*bytes);
        if (!unstored.contains(blob) && !os::exists(blob_path(blob)))
            unstored.emplace(blob, std::move(*bytes));
        files.emplace(path, std::move(blob));
    }
    for (const auto& [blob, bytes] : unstored) {
        if (stop.stop_requested())
            return fail(os::cancelled());
        TRY(write_blob(blob, bytes));
    }
    return files;
}

Result<Version> Store::record(std::vector<Version> versions, Reason why, Files files) const {
    const auto now = os::milliseconds_since_epoch();
    if (why == Reason::Compiled && !versions.empty() && is_recent_compile(versions.back(), now)) {
        versions.back().files = std::move(files);
        TRY(rewrite(versions, blob_sizes()));
        return std::move(versions.back());
    }
    const VersionId id =
        versions.empty() ? now : std::max<VersionId>(now, saturating_add(versions.back().id, 1));
    Version version{.id = id, .why = why, .files = std::move(files)};
    TRY(append(index::version_line(version)));
    versions.push_back(version);
    TRY(prune(std::move(versions), blob_sizes()));
    return version;
}

Result<std::optional<Version>> Store::take(Reason why, const Before& before, std::stop_token stop) const {
    const auto held = TRY(lock(stop));
    const auto index_text = TRY(read_index());
    const auto last = index::last_files(index_text);
    auto files = TRY(store_files(last.value_or(Files()), before, stop));
    if (files == last)
        return std::nullopt;
    return TRY(record(index::read(index_text), why, std::move(files)));
}

}  // namespace quorbin::core::history
