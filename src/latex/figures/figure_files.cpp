/*
 * Handles the names of figure files: it learns the folder for new images from the sources, turns
 * an `\includegraphics` name into candidate paths, and makes file names and labels for imports.
 * `resolve` checks the candidates of `tries` on disk, and `tries` gets its folders from
 * `ImageFolders::folders`. Only `resolve` touches the disk; the rest works on strings alone.
 */
#include "latex/figures/figure_files.h"

#include "core/files.h"
#include "latex/scanner/scanner.h"
#include "os/files.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::figures {

namespace files = core::files;

namespace {

constexpr std::string_view default_image_folder = "figures";
/// Pictures that we show although LaTeX can't include them.
constexpr std::array<std::string_view, 3> shown_extensions{"svg", "webp", "gif"};

/// The folder of an `\includegraphics` name, "./" aside.
std::string_view folder_of(std::string_view written) {
    auto name = trim(written);
    // Repeated prefixes go as well, so that `./img/a`, `././img/a` and `img/a` count for the same
    // folder.
    while (consume_prefix(name, "./")) {
    }
    return files::parent(name);
}

struct NameParts {
    std::string_view stem;
    std::string_view extension;
};

// Splits at the last dot: "plot.v2.png" gives "plot.v2" and "png". A name without a dot has an
// empty extension.
NameParts split_extension(std::string_view name) {
    if (const auto halves = rsplit_once(name, "."))
        return {halves->first, halves->second};
    return {name, ""};
}

}  // namespace

std::string image_folder(ImageFolder choice, std::span<const std::string_view> texts) {
    if (choice == ImageFolder::Default)
        return std::string(default_image_folder);
    // A list and not a map, because the order in which folders are met decides a tie. The names
    // are views into `texts`.
    std::vector<std::pair<std::string_view, size_t>> counts;
    for (const auto text : texts) {
        Scanner scanner(text);
        while (const auto token = scanner.next()) {
            if (token->kind != TokenKind::Command || slice(text, token->name) != "includegraphics")
                continue;
            const auto folder = folder_of(slice(text, token->argument));
            auto counted = std::ranges::find(counts, folder, &std::pair<std::string_view, size_t>::first);
            if (counted == counts.end())
                counts.emplace_back(folder, 1);
            else
                ++counted->second;
        }
    }
    if (counts.empty())
        return std::string(default_image_folder);
    // `max_element` keeps the first of equal counts, which is the folder met first.
    return std::string(
        std::ranges::max_element(counts, {}, &std::pair<std::string_view, size_t>::second)->first);
}

std::vector<std::string> ImageFolders::folders(std::string_view folder) const {
    std::vector<std::string> found(given);
    found.emplace_back(folder);
    // Absolute entries and those in a home folder are passed over, since the results are project
    // paths. An entry that can't be normalized against the document's folder is dropped.
    for (const auto& entry : graphics_path) {
        if (entry.starts_with('/') || entry.starts_with('~'))
            continue;
        if (folder.empty())
            found.push_back(entry);
        else if (auto joined = files::normalize(files::join(folder, entry)))
            found.push_back(std::move(*joined));
    }
    return found;
}

std::vector<std::string> tries(std::string_view folder, const ImageFolders& image_folders,
                               std::string_view written, std::span<const std::string_view> extra_extensions) {
    // An empty or absolute name has no candidates, so `resolve` finds nothing for it.
    const auto name = trim(written);
    if (name.empty() || name.starts_with('/'))
        return {};
    auto names = files::graphics_candidates(name);
    for (const auto extension : extra_extensions)
        names.push_back(fmt::format("{}.{}", name, extension));

    std::vector<std::string> candidates;
    for (const auto& searched : image_folders.folders(folder))
        for (const auto& candidate : names)
            if (auto path = files::normalize(searched.empty() ? candidate : files::join(searched, candidate)))
                candidates.push_back(std::move(*path));
    return candidates;
}

std::optional<Path> resolve(const Path& root, std::string_view folder, const ImageFolders& image_folders,
                            std::string_view written) {
    // The extra extensions come last within each folder, but the folder counts first: `a.svg` in
    // the first folder wins over `a.pdf` in the second.
    for (const auto& candidate : tries(folder, image_folders, written, shown_extensions)) {
        auto path = root / candidate;
        if (os::is_file(path))
            return path;
    }
    return std::nullopt;
}

FileKind kind(std::string_view name) {
    if (ascii::ends_with_ignoring_case(name, ".tex"))
        return FileKind::Tex;
    return files::is_graphic(name) ? FileKind::Graphic : FileKind::Other;
}

std::string clean_stem(std::string_view stem) {
    std::string cleaned;
    // A "-" in the stem takes the same path as other symbols, so runs shrink to one: "Plot (v2)!"
    // becomes "Plot-v2-" and, once trimmed, "Plot-v2". A stem with no usable character becomes
    // "image".
    for (const auto [c, offset, size] : utf8::chars(stem)) {
        if (unicode::is_alphanumeric(c) || c == '_')
            cleaned += stem.substr(offset, size);
        else if (!cleaned.ends_with('-'))
            cleaned += '-';
    }
    const auto trimmed = trim(cleaned, "-");
    return trimmed.empty() ? "image" : std::string(trimmed);
}

std::string imported_name(std::string_view name, size_t number) {
    // The number goes between stem and extension, and only the extension is put in lower case:
    // "Scan 1.JPEG" with number 2 gives "Scan-1-2.jpeg".
    const auto [stem, extension] = split_extension(name);
    const auto suffix = number > 1 ? fmt::format("-{}", number) : "";
    return fmt::format("{}{}.{}", clean_stem(stem), suffix, ascii::to_lower(extension));
}

std::string free_label(std::string_view file, const std::set<std::string, std::less<>>& taken) {
    const auto name = files::name(file);
    // The folder and the extension don't count: "img/My Plot.png" gives "fig:my-plot". If that is
    // taken, numbers from 2 are tried until one is free, which must happen because `taken` is
    // finite.
    auto base = "fig:" + unicode::to_lower(clean_stem(split_extension(name).stem));
    if (!taken.contains(base))
        return base;
    for (size_t number = 2;; ++number)
        if (auto label = fmt::format("{}-{}", base, number); !taken.contains(label))
            return label;
}

}  // namespace quorbin::latex::figures
