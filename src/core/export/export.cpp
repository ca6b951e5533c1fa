/*
 * Packs a project into a ZIP archive and empties its build folder. `Plan::make` first walks the
 * whole project and decides what goes in, then `export_project` feeds the entries to a
 * `ZipWriter`, and the plan's summary is returned once the archive is finished. Clearing is
 * separate from exporting, and takes the build lock so as not to remove files under a running
 * compile.
 */
#include "core/export/export.h"

#include "core/compiler/output_folder.h"
#include "core/export/zip_writer.h"
#include "core/files.h"
#include "core/project/project.h"
#include "os/files.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::core {

namespace {

struct Entry {
    Path path;
    std::string name;  ///< A project path.
    bool is_folder = false;
};

// Only the last extension is replaced, and the folder stays: `paper/main.tex` with `pdf` gives
// `paper/main.pdf`.
std::string with_extension(const std::string& name, const char* extension) {
    return Path(name).replace_extension(extension);
}

// Only the main document's own PDF counts as output, since other PDFs may be figures that the
// document includes.
bool is_build_output(const std::string& name, const std::string& main) {
    return name == with_extension(main, "pdf") || files::is_build_output(name);
}

/// What macOS leaves beside files on other systems' disks and in archives.
bool is_resource_fork(std::string_view name) {
    return name == "__MACOSX" || name.starts_with("._");
}

/// What an export writes, and what it has to say about the rest.
class Plan {
public:
    static Result<Plan> make(const Path& root, const std::optional<std::string>& arxiv_main,
                             const Path& archive) {
        Plan plan;
        plan.arxiv_main_ = arxiv_main;
        // Resolved like the root below, because `walk` compares paths as they are spelled. If the
        // archive's path cannot be resolved, the empty path matches no item.
        plan.archive_ = os::canonical(archive).value_or(Path());
        // An unreadable root fails the export, while an unreadable folder further down is only
        // skipped.
        auto folder = TRY(os::canonical(root));
        plan.walk("", TRY(os::list_folder(folder)));
        if (arxiv_main)
            plan.add_bbl(root);
        // Sorting comes after `add_bbl`, so that the .bbl takes its place in the order too. A
        // folder's name is a prefix of the names in it, so it precedes its contents.
        std::ranges::sort(plan.entries_, {}, &Entry::name);
        return plan;
    }

    const std::vector<Entry>& entries() const { return entries_; }

    std::string summary() const {
        auto count = std::ranges::count(entries_, false, &Entry::is_folder);
        auto text = counted(static_cast<std::uint64_t>(count), "file");
        if (bbl_)
            text += ", including " + *bbl_;
        if (missing_bbl_)
            text += ". No .bbl yet: compile first, arXiv needs it for the bibliography";
        if (!left_out_.empty())
            text += "; left out " + join(left_out_, ", ");
        if (!skipped_.empty())
            text += "; skipped " + join(skipped_, ", ");
        return os::display(text);
    }

private:
    // Ignored names and resource forks are dropped without a word; links and unreadable items are
    // reported as skipped. Build outputs are left out for arXiv only, and a plain export packs
    // them.
    void walk(const std::string& folder, const std::vector<os::FolderEntry>& items) {
        for (const auto& item : items) {
            auto name = files::join(folder, item.name);
            if (!files::is_project_path(name) || is_resource_fork(item.name))
                continue;
            if (item.kind == os::FileKind::Link)
                skip(name, "a link");
            else if (item.kind == os::FileKind::Folder)
                add_folder(item.path, name);
            else if (arxiv_main_ && is_build_output(name, *arxiv_main_))
                left_out_.push_back(name);
            else if (item.path != archive_)
                add_file(item.path, name);
        }
    }

    void add_folder(const Path& path, const std::string& name) {
        auto items = os::list_folder(path);
        // Listed before the entry is made, so an unreadable folder does not appear in the archive
        // as an empty one.
        if (!items)
            return skip(name, items.error().chain());
        entries_.push_back({.path = path, .name = name, .is_folder = true});
        walk(name, *items);
    }

    bool add_file(const Path& path, const std::string& name) {
        // Asks for no bytes, only whether the file can be read. The archive reads its sources as
        // late as `finish`, where one unreadable file would fail the whole export.
        auto readable = os::read_part(path, 0, 0);
        if (readable)
            entries_.push_back({.path = path, .name = name});
        else
            skip(name, readable.error().chain());
        return readable.has_value();
    }

    // A .bbl among the project's own files wins. Otherwise `paper/main.tex` looks for `main.bbl`
    // directly in the build folder and stores it as `paper/main.bbl`. Its absence is mentioned
    // only if the project has a .bib file.
    void add_bbl(const Path& root) {
        auto name = with_extension(*arxiv_main_, "bbl");
        if (std::ranges::count(entries_, name, &Entry::name) > 0)
            return;
        auto built = root / build_folder / files::name(name);
        if (os::link_metadata(built).value_or(os::Metadata()).is_file() && add_file(built, name))
            bbl_ = name;
        else
            missing_bbl_ = std::ranges::any_of(
                entries_, [](const Entry& entry) { return entry.name.ends_with(".bib"); });
    }

    void skip(const std::string& name, std::string_view reason) {
        skipped_.push_back(fmt::format("{} ({})", name, reason));
    }

    std::optional<std::string> arxiv_main_;
    Path archive_;  // An earlier archive in the project must not go into the next.
    std::vector<Entry> entries_;
    std::vector<std::string> left_out_;
    std::vector<std::string> skipped_;
    std::optional<std::string> bbl_;
    bool missing_bbl_ = false;
};

}  // namespace

Result<std::string> export_project(const Path& root, const std::string& top,
                                   const std::optional<std::string>& arxiv_main, const Path& archive) {
    auto plan = TRY(Plan::make(root, arxiv_main, archive));
    auto zip = TRY(ZipWriter::create(archive));
    TRY(zip.add_folder(top));
    for (const auto& entry : plan.entries()) {
        auto name = top + '/' + entry.name;
        // Any failure returns here and destroys `zip` unfinished, which discards the archive.
        TRY(entry.is_folder ? zip.add_folder(name, entry.path) : zip.add_file(name, entry.path));
    }
    TRY(std::move(zip).finish());
    return plan.summary();
}

Result<bool> clear_build_folder(const Path& root) {
    // A project from elsewhere could point these at anything the user owns.
    for (auto part : {state_folder, build_folder}) {
        if (os::is_link(root / part))
            return fail("{} is a symbolic link, so nothing was removed", part);
    }
    auto folder = root / build_folder;
    if (!os::exists(folder))
        return true;
    // A missing lock file is no error: the folder is then emptied without a lock. Other failures
    // to open it stop the removal.
    auto lock = os::FileLock::open(folder / build_lock_name, os::FileLock::IfMissing::Fail);
    if (!lock && !lock.error().is_not_found())
        return fail(lock.error());
    if (lock && !TRY(lock->try_lock()))
        return false;
    auto items = TRY(os::list_folder(folder));
    for (const auto& item : items) {
        // The lock file stays, since this function still holds it: were it removed, a compile
        // could create and lock a new one of that name in the meantime.
        if (item.name != build_lock_name)
            TRY(os::remove_all(item.path));
    }
    return true;
}

}  // namespace quorbin::core
