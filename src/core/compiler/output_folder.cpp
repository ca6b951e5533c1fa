#include "core/compiler/output_folder.h"

#include "os/files.h"
#include "os/process.h"

#include <algorithm>
#include <array>

namespace quorbin::core {

namespace {

constexpr int mirrored_levels = 9;

Path aside(const Path& output) {
    return os::with_suffix(output, ".prev");
}

void mirror(const Path& source, const Path& target, const Path& skip, int levels) {
    if (levels == 0)
        return;
    for (const auto& entry : os::list_folder(source).value_or(std::vector<os::FolderEntry>())) {
        if (entry.kind != os::FileKind::Folder || entry.path == skip || entry.name.starts_with('.'))
            continue;
        if (os::create_folders(target / entry.name))
            mirror(entry.path, target / entry.name, skip, levels - 1);
    }
}

/// Whether TeX or a bibliography tool writes such a file, in whole lines, for the next run to read.
bool is_read_back(const Path& file) {
    constexpr std::array extensions{".aux", ".bbl", ".toc", ".lof", ".lot", ".out", ".nav", ".snm"};
    return std::ranges::count(extensions, file.extension().native()) > 0;
}

bool ends_inside_a_line(const Path& file) {
    auto size = os::metadata(file).value_or(os::Metadata()).size;
    return size > 0 && os::read_part(file, size - 1, 1).value_or("\n") != "\n";
}

/// What follows the end of a PDF's file: `%%EOF`, a line end and, from some writers, padding.
constexpr std::uint64_t pdf_end_room = 1024;

}  // namespace

Result<os::FileLock> lock_output_folder(const Path& folder, std::stop_token stop) {
    auto path = folder / build_lock_name;
    auto lock = TRY(with_context(os::FileLock::open(path), "cannot create {}", path));
    auto locked = lock.lock(std::move(stop));
    if (!locked && os::is_cancelled(locked.error()))
        return fail(locked.error());
    TRY(with_context(locked, "cannot lock the build folder"));
    return lock;
}

void mirror_folders(const Path& source, const Path& output) {
    mirror(source, output, output, mirrored_levels);
}

void remove_cut_off_files(const Path& output) {
    for (const auto& entry : os::list_folder(output).value_or(std::vector<os::FolderEntry>())) {
        if (entry.kind == os::FileKind::Folder)
            remove_cut_off_files(entry.path);
        else if (is_read_back(entry.path) && ends_inside_a_line(entry.path))
            std::ignore = os::remove_file(entry.path);
    }
}

bool is_complete_pdf(const Path& pdf) {
    auto size = os::metadata(pdf).value_or(os::Metadata()).size;
    auto from = size - std::min(size, pdf_end_room);
    return os::read_part(pdf, from, size - from).value_or("").contains("%%EOF");
}

void PreviousOutput::recover(const Path& pdf, const std::vector<Path>& outputs) {
    // The PDF is set aside first and settled last: while its aside is there the outputs are not settled, so a
    // recovery that is itself cut off is done again by the next, and without it there is nothing to bring
    // back.
    const bool bring_back = os::exists(aside(pdf)) && !is_complete_pdf(pdf);
    for (const auto& output : outputs)
        std::ignore = bring_back ? os::rename(aside(output), output) : os::remove_file(aside(output));
    std::ignore = bring_back ? os::rename(aside(pdf), pdf) : os::remove_file(aside(pdf));
}

PreviousOutput::PreviousOutput(std::vector<Path> outputs) : outputs_(std::move(outputs)) {
    for (const auto& output : outputs_)
        std::ignore = os::rename(output, aside(output));
}

PreviousOutput::~PreviousOutput() {
    for (const auto& output : outputs_) {
        if (!os::rename(aside(output), output))
            std::ignore = os::remove_file(output);
    }
}

void PreviousOutput::keep_new() {
    for (const auto& output : std::exchange(outputs_, {}))
        std::ignore = os::remove_file(aside(output));
}

}  // namespace quorbin::core
