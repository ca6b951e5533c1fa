/*
 * Walks a LaTeX document from its main file and gathers the project paths it asks for, each with a
 * hash of its content. visit reads a file, takes its links from the cache or a fresh parse, and
 * hands them to follow, which sends LaTeX files and packages back to visit and other resources to
 * record. The map of files is both the result and the mark of what was visited. With a target, the
 * same walk ends there and keeps the target's place.
 */
#include "latex/document/document_files.h"

#include "core/files.h"
#include "core/text_file.h"
#include "latex/document/link.h"
#include "latex/document/place.h"
#include "os/path.h"
#include "support/hash.h"
#include "support/unicode.h"

#include <algorithm>

namespace quorbin::latex {
namespace {

using includes::Link;
using includes::Place;

// Links between folders can give one file endless names. Both limits are far beyond any real document.
constexpr size_t max_depth = 100;
constexpr size_t max_files = 10'000;

/// Nothing for a missing file.
Result<std::optional<ContentHash>> content_hash(const Result<std::string>& bytes) {
    // Callers must keep a missing file and an unreadable one apart: in a walk, the first is a
    // known fact and the second leaves the document incomplete.
    if (bytes)
        return sip_hash(*bytes);
    if (bytes.error().is_not_found())
        return std::nullopt;
    return fail(bytes.error());
}

/// One traversal of a document. With a target, it follows only LaTeX files, and only until it meets that one.
class Walk {
public:
    Walk(const FileReader& reader, FileLinks& cache, std::stop_token stop,
         std::optional<std::string_view> target = {})
        : reader_(reader), cache_(cache), stop_(std::move(stop)), target_(target) {}

    void run(std::string_view main) {
        root_ = core::files::parent(main);
        visit(main, {root_}, 0);
    }

    DocumentFiles& document() { return document_; }
    std::vector<std::string> target_chapters() const {
        return target_place_ ? target_place_->chapters : std::vector<std::string>();
    }

private:
    /// False if there is no such file, so that TeX would try its next name.
    bool visit(std::string_view path, const Place& place, size_t depth) {
        // An empty target_ equals no path, so a walk without a target never stops here. The test
        // precedes any reading, so the target need not exist.
        if (!target_place_ && path == target_)
            target_place_ = place;
        // Once the target is met, true unwinds the walk: include tries no further name, and the
        // remaining links end here.
        if (target_place_)
            return true;
        // A file is walked once, from the place that reached it first; later visits just report
        // whether it exists.
        if (const auto known = document_.files.find(path); known != document_.files.end())
            return known->second.has_value();
        if (depth > max_depth || document_.files.size() >= max_files || stop_.stop_requested())
            return give_up();

        const auto bytes = reader_(path);
        const auto hash = content_hash(bytes);
        if (!hash)
            return give_up();
        // Recorded before its links are followed, so a file that includes itself, directly or
        // through others, is not walked again. Missing names are recorded too, which lets changed
        // notice when such a file appears.
        document_.files.emplace(path, *hash);
        if (!*hash)
            return false;
        const auto links = links_of(path, **hash, *bytes);
        if (!links)
            return give_up();
        for (const Link& link : *links) {
            if (!follow(link, place, depth + 1))
                document_.complete = false;
        }
        return true;
    }

    /// What cannot be read may well exist, and may include anything.
    bool give_up() {
        document_.complete = false;
        // True stops include at this name, since TeX may read this file and never try the next
        // candidate.
        return true;
    }

    std::shared_ptr<const std::vector<Link>> links_of(std::string_view path, ContentHash hash,
                                                      std::string_view bytes) {
        if (const auto cached = cache_.files.find(path);
            cached != cache_.files.end() && cached->second.hash == hash)
            return cached->second.links;
        const auto file = core::text_file::decode(bytes);
        auto found = file ? includes::links_of(file->text, stop_) : std::nullopt;
        if (!found)
            return nullptr;
        auto links = std::make_shared<const std::vector<Link>>(std::move(*found));
        cache_.files.insert_or_assign(std::string(path), FileLinks::Entry{hash, links});
        return links;
    }

    /// False if the link cannot be worked out.
    bool follow(const Link& link, const Place& place, size_t depth) {
        if (const auto reach = place.reach(link, root_))
            return include(*reach, depth);
        // A walk for a target needs LaTeX files alone, and nobody reads its complete flag, so
        // other links end here.
        if (target_)
            return true;
        if (const auto* package = std::get_if<Link::Package>(&link.target)) {
            load(*package, depth);
            return true;
        }
        const auto* resource = std::get_if<Link::Resource>(&link.target);
        return resource && std::ranges::all_of(resource->paths, [&](std::string_view name) {
                   return record(name, resource->extension, place);
               });
    }

    bool include(const includes::Reach& reach, size_t depth) {
        const auto candidates = includes::tex_paths(reach.base, reach.name);
        // If the first candidate is missing and the second exists, both are recorded, the first
        // without a hash. Even if none exists the link counts as worked out; it fails only when
        // there is no name to try.
        for (const std::string& path : candidates) {
            if (visit(path, reach.place_of(path), depth))
                break;
        }
        return !candidates.empty();
    }

    /// Those of the TeX installation are recorded as missing: a file of that name would take their place.
    void load(const Link::Package& package, size_t depth) {
        for (const std::string& name : package.names) {
            if (const auto path =
                    core::files::as_project(root_, fmt::format("{}.{}", name, package.extension)))
                visit(*path, {root_}, depth);
        }
    }

    bool record(std::string_view name, std::string_view extension, const Place& place) {
        if (includes::is_computed(name) || name.find_first_of("*?[") != std::string_view::npos)
            return false;
        Path written = name;
        // With the extension bib, refs becomes refs.bib, while refs.bib stays as it is.
        if (!written.has_extension())
            written.replace_extension(extension);
        const auto path = core::files::as_project(place.folder, written.native());
        if (!path)
            return false;
        if (document_.files.contains(*path))
            return true;
        // Such files are hashed but not searched for links. A missing one is recorded and gives
        // true; an unreadable one is left out and gives false.
        const auto hash = content_hash(reader_(*path));
        if (hash)
            document_.files.emplace(*path, *hash);
        return hash.has_value();
    }

    const FileReader& reader_;
    FileLinks& cache_;
    std::stop_token stop_;
    std::optional<std::string_view> target_;
    std::optional<Place> target_place_;
    std::string root_;
    DocumentFiles document_;
};

}  // namespace

DocumentFiles document_files(std::string_view main, const FileReader& reader, FileLinks& links,
                             std::stop_token stop) {
    Walk walk(reader, links, stop);
    walk.run(main);
    // A stopped walk saw only part of the document, so pruning by it would throw away parsed links
    // that the next walk can use.
    if (!stop.stop_requested())
        std::erase_if(links.files,
                      [&](const auto& cached) { return !walk.document().files.contains(cached.first); });
    return std::move(walk.document());
}

std::vector<std::string> image_chapters(std::string_view main, std::string_view target,
                                        const FileReader& reader, FileLinks& links, std::stop_token stop) {
    Walk walk(reader, links, std::move(stop), target);
    walk.run(main);
    return walk.target_chapters();
}

std::optional<std::vector<std::string_view>> DocumentFiles::held(std::span<const std::string> paths) const {
    // With a slash after each, one test finds both a file and the files of a folder.
    const auto comparable = [](std::string_view path) { return unicode::to_lower(path) + '/'; };
    std::vector<std::pair<std::string, std::string_view>> known;
    known.reserve(files.size());
    for (const auto& [path, hash] : files)
        known.emplace_back(comparable(path), path);

    std::vector<std::string_view> matches;
    for (const std::string& path : paths) {
        // Chapters becomes chapters/, which begins chapters/intro.tex/ but not chapters2.tex/. A
        // path passed with its own trailing slash would get a second one and miss the folder's
        // files.
        const std::string wanted = comparable(path);
        const size_t before = matches.size();
        for (const auto& [lowered, key] : known) {
            if (lowered.starts_with(wanted))
                matches.push_back(key);
        }
        if (matches.size() == before && !complete)
            return std::nullopt;
    }
    // The views point at keys of files and last as long as those entries. Overlapping paths give
    // the same key more than once.
    return matches;
}

bool DocumentFiles::changed(std::span<const std::string> paths, const FileReader& reader) const {
    return std::ranges::any_of(paths, [&](const std::string& path) {
        const auto known = files.find(path);
        if (known == files.end())
            return true;
        const auto hash = content_hash(reader(path));
        // Two empty hashes are equal, so a file that was missing and still is counts as unchanged.
        return !hash || *hash != known->second;
    });
}

}  // namespace quorbin::latex
