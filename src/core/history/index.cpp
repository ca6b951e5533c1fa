/*
 * Turns versions and labels into lines of JSON and back, so that a snapshot can append one record
 * to the index. Reading goes from top to bottom and attaches a label only to a version already
 * read, so a version must come before its labels. The reason names are part of the stored format:
 * once one is renamed, records with the old name no longer read as versions.
 */
#include "core/history/index.h"

#include "support/json.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorbin::core::history::index {
namespace {

/// In the order of `Reason`.
constexpr std::array<std::string_view, 6> reason_names{"opened",   "compiled", "edited",
                                                       "labelled", "restore",  "restored"};

/// Null for a line that is not JSON, which includes one that is not UTF-8.
Json parse_record(std::string_view line) {
    auto record = Json::parse(line);
    return record ? std::move(*record) : Json();
}

std::optional<Version> as_version(const Json& record) {
    const auto id = record["id"].as_integer<VersionId>();
    // The position found is the enum's value, and `version_line` indexes the table unchecked, so a
    // new reason needs its name at the matching place.
    const auto why = std::ranges::find(reason_names, record["why"].as_string().value_or(""));
    if (!id || why == reason_names.end() || !record["files"].is_object())
        return std::nullopt;
    Version version{.id = *id, .why = static_cast<Reason>(why - reason_names.begin())};
    for (const auto& [path, value] : record["files"].members()) {
        const auto blob = value.as_string();
        if (!blob)
            return std::nullopt;
        // The hint affects speed only.
        version.files.emplace_hint(version.files.end(), path, *blob);
    }
    return version;
}

void apply_label(const Json& record, std::vector<Version>& versions) {
    const auto label = record["label"].as_string();
    const auto on = record["on"].as_integer<VersionId>();
    if (!label || !on)
        return;
    // A label whose id matches no version read so far is dropped.
    if (auto version = std::ranges::find(versions, *on, &Version::id); version != versions.end())
        version->labels.emplace_back(*label);
}

}  // namespace

std::string version_line(const Version& version) {
    Json::Object files;
    files.reserve(version.files.size());
    for (const auto& [path, blob] : version.files)
        files.push_back({path, blob});
    auto record = Json::object({{"id", version.id}, {"why", reason_names[std::to_underlying(version.why)]}});
    return record.set("files", std::move(files)).to_compact() + '\n';
}

std::string label_line(std::string_view label, VersionId on) {
    return Json::object({{"label", label}, {"on", on}}).to_compact() + '\n';
}

std::string write(std::span<const Version> versions) {
    std::string text;
    for (const auto& version : versions) {
        text += version_line(version);
        for (const auto& label : version.labels)
            text += label_line(label, version.id);
    }
    return text;
}

std::vector<Version> read(std::string_view text) {
    std::vector<Version> versions;
    for (auto line : lines(text)) {
        const auto record = parse_record(line);
        // A label record has no files object, so it is refused here and falls through to
        // `apply_label`.
        if (auto version = as_version(record))
            versions.push_back(std::move(*version));
        else
            apply_label(record, versions);
    }
    return versions;
}

std::optional<Files> last_files(std::string_view text) {
    // With two labels after the last version, three lines are parsed: both labels are refused,
    // then the version gives its files.
    for (auto unread = lines(text); !unread.empty(); unread.pop_back()) {
        if (auto version = as_version(parse_record(unread.back())))
            return std::move(version->files);
    }
    return std::nullopt;
}

}  // namespace quorbin::core::history::index
