/*
 * Brings dropped and pasted sources into the project and gives the paths that the text will use
 * for them. `import` takes the sources in order, links a file that the project already holds, and
 * hands the bytes of the others to `place`, which finds them a name. Images go to the folder from
 * `choose_image_folder`, LaTeX files beside the main document. It works on the copies held in
 * `Layout` and on the disk, not on the workspace.
 */
#include "app/workspace/attach/layout.h"

#include "core/files.h"
#include "core/text_file.h"
#include "os/files.h"
#include "platform/paint/image_codec.h"
#include "support/ascii.h"
#include "support/utf8.h"

namespace quorbin::application::attach {

namespace files = core::files;
namespace figures = latex::figures;

namespace {

constexpr std::string_view figures_folder = "figures";
constexpr std::string_view pasted_name = "pasted-image.png";

/// How the folder spells `name` on disk, where that differs only in the case of ASCII letters.
std::string on_disk(const Path& folder, std::string_view name) {
    // On a disk that ignores case, `Plot.png` may be found as `plot.png`; the text must use the
    // disk's spelling to compile where case counts. If the folder can't be listed, `name` serves
    // as it is.
    auto entries = os::list_folder(folder);
    if (!entries)
        return std::string(name);
    for (const auto& entry : *entries) {
        if (ascii::equals_ignoring_case(entry.name, name))
            return entry.name;
    }
    return std::string(name);
}

bool holds(const Path& file, std::string_view bytes) {
    auto about = os::metadata(file);
    // Comparing sizes first spares reading a file that can't be identical.
    if (!about || !about->is_file() || about->size != bytes.size())
        return false;
    auto content = os::read_file(file, bytes.size());
    return content && *content == bytes;
}

}  // namespace

std::string Layout::choose_image_folder() const {
    std::string chosen(figures_folder);
    // A folder "figures" settles the choice without reading any LaTeX file.
    if (!has_figures_folder) {
        std::vector<std::string> saved;
        for (const auto& file : tex_files) {
            auto path = project.resolve(file);
            auto read = path ? core::text_file::read(*path) : fail(path.error());
            // A file that can't be read is left out and does not fail the import.
            if (read)
                saved.push_back(std::move(read->text));
        }
        // The views are taken once `saved` is complete, as its growth could move the strings they
        // point into.
        std::vector<std::string_view> texts(saved.begin(), saved.end());
        texts.push_back(text);
        chosen = figures::image_folder(figures::ImageFolder::Learned, texts);
    }
    // A learned folder that gives no project path falls back to "figures" in the main document's
    // folder.
    return files::as_project(main_folder, chosen).value_or(files::join(main_folder, figures_folder));
}

Result<std::string> Layout::place(std::string_view folder, std::string_view name,
                                  std::string_view bytes) const {
    auto where = TRY(project.resolve(folder));
    TRY(os::create_folders(where));
    for (size_t number = 1;; ++number) {
        auto candidate = figures::imported_name(name, number);
        // Creating the file is itself the test for a free name, so no other program can take the
        // name between a check and the write.
        auto written = os::write_new_file(where / candidate, bytes);
        if (written)
            return files::join(folder, candidate);
        // Only a taken name leads on to the next number; any other error would come back for each
        // name and the loop would not end.
        if (written.error().code() != std::errc::file_exists)
            return fail(written.error());
        // Dropping the same image twice thus gives one file, used by both insertions.
        if (holds(where / candidate, bytes))
            return files::join(folder, on_disk(where, candidate));
    }
}

Result<std::vector<Insertion>> Layout::import(std::span<const Source> sources) const {
    std::vector<Insertion> insertions;
    std::optional<std::string> images;
    // The folder is chosen when the first image needs copying and kept for the rest, so an import
    // without such images reads no LaTeX files for it.
    auto image_folder = [&]() -> const std::string& {
        if (!images)
            images = choose_image_folder();
        return *images;
    };
    for (const auto& source : sources) {
        if (const auto* pasted = std::get_if<Pasted>(&source)) {
            auto png = TRY(to_png(pasted->bytes));
            auto placed = TRY(place(image_folder(), pasted_name, png));
            insertions.push_back({Kind::Graphic, files::as_written(main_folder, placed)});
            continue;
        }
        const auto& path = std::get<Path>(source);
        const auto& native = path.native();
        auto kind = figures::kind(native);
        if (!utf8::is_valid(native) || kind == Kind::Other)
            continue;
        // A file of the project is linked where it stands, and its bytes are not read.
        if (auto inside = project.resolve(native); inside && os::is_file(*inside)) {
            insertions.push_back({kind, files::as_written(main_folder, project.relative(*inside))});
            continue;
        }
        auto name = os::file_name(path);
        if (!name || !utf8::is_valid(*name))
            continue;
        auto bytes = TRY(os::read_file(path));
        // For a LaTeX file `image_folder` is not called, so no folder is chosen in vain.
        auto placed = TRY(place(kind == Kind::Tex ? main_folder : image_folder(), *name, bytes));
        insertions.push_back({kind, files::as_written(main_folder, placed)});
    }
    return insertions;
}

}  // namespace quorbin::application::attach
