#include "latex/index/index.h"

#include "core/files.h"
#include "core/text_file.h"
#include "latex/bibtex/reader.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <algorithm>
#include <set>

namespace quorbin::latex {
namespace {

void add_sites(Index& index, FileSites sites) {
    for (auto& [name, label] : sites.labels)
        index.labels[name].push_back(std::move(label));
    for (auto& [key, site] : sites.bibitems)
        index.entries.try_emplace(key, BibEntry{.site = std::move(site)});
}

void add_definitions(Index& index, const Path& root, std::string_view path) {
    const auto extension = core::files::extension(path);
    if (extension != "tex" && extension != "bib")
        return;
    const auto file = core::text_file::read(root / path);
    if (!file)
        return;
    if (extension == "tex") {
        add_sites(index, extract_sites(file->text, path));
        return;
    }
    for (auto& [key, entry] : bibtex::entries(file->text, path))
        index.entries.try_emplace(std::move(key), std::move(entry));
}

void add_written_name(Index& index, std::string_view path) {
    const std::string written = core::files::as_written(index.folder, path);
    if (written.starts_with("../"))
        return;
    if (core::files::extension(path) == "tex") {
        // TeX adds no extension to a name that has this one already.
        const std::string_view stem = without_suffix(written, ".tex");
        index.inputs.emplace_back(stem.ends_with(".tex") ? written : stem);
    } else if (core::files::is_graphic(path)) {
        index.graphics.push_back(written);
    }
}

}  // namespace

Index build_index(const Path& root, std::span<const std::string> files, std::string_view folder,
                  std::stop_token stop) {
    Index index{.folder = std::string(folder), .files = {files.begin(), files.end()}};
    for (const std::string& path : files) {
        if (stop.stop_requested())
            break;
        add_written_name(index, path);
        add_definitions(index, root, path);
    }
    return index;
}

bool Index::redefine(std::string_view path, std::string_view text) {
    return redefine(path, text, scan(text));
}

bool Index::redefine(std::string_view path, std::string_view text, TokenView tokens) {
    return redefine(path, extract_sites(text, tokens, path));
}

bool Index::defines(std::string_view path, const FileSites& sites) const {
    // Each of the file's labels in the index is one of `sites`, in the same order for one name.
    std::size_t labelled = 0;
    for (const auto& [name, definitions] : labels)
        labelled += static_cast<std::size_t>(std::ranges::count_if(
            definitions, [&](const LabelSite& label) { return label.site.file == path; }));
    if (labelled != sites.labels.size())
        return false;
    // How many of the file's definitions of each name were met so far.
    std::map<std::string_view, std::size_t> seen;
    for (const auto& [name, label] : sites.labels) {
        const auto found = labels.find(name);
        if (found == labels.end())
            return false;
        std::size_t before = seen[name]++;
        const LabelSite* same = nullptr;
        for (const LabelSite& site : found->second) {
            if (site.site.file == path && before-- == 0) {
                same = &site;
                break;
            }
        }
        if (!same || *same != label)
            return false;
    }
    // Only the first definition of a key counts, as it did when the file was read.
    std::size_t keys = 0;
    for (const auto& [key, entry] : entries)
        keys += entry.site.file == path ? 1 : 0;
    std::set<std::string_view> firsts;
    for (const auto& [key, site] : sites.bibitems) {
        if (!firsts.insert(key).second)
            continue;
        const auto found = entries.find(key);
        if (found == entries.end() || found->second != BibEntry{.site = site})
            return false;
    }
    return keys == firsts.size();
}

bool Index::redefine(std::string_view path, FileSites sites) {
    // Only the first definition of a key is kept, so a key that this file dropped may uncover one of
    // another file, and one that it took up may come before or after another file's: both need every file.
    std::set<std::string, std::less<>> kept;
    for (const auto& [key, entry] : entries) {
        if (entry.site.file == path)
            kept.insert(key);
    }
    std::set<std::string_view> found;
    for (const auto& [key, site] : sites.bibitems) {
        if (!kept.contains(key) && entries.contains(key))
            return false;
        found.insert(key);
    }
    if (!std::ranges::includes(found, kept, std::less<>()))
        return false;
    for (const std::string& key : kept)
        entries.erase(key);
    for (auto& [name, definitions] : labels)
        std::erase_if(definitions, [&](const LabelSite& label) { return label.site.file == path; });
    add_sites(*this, std::move(sites));
    std::erase_if(labels, [](const auto& label) { return label.second.empty(); });
    return true;
}

Overlay Index::overlay_names(std::string_view path, std::string_view text, TokenView tokens) const {
    Overlay overlay(*this, path);
    for (const Token& token : tokens) {
        if (const auto definition = Definition::of(token, text)) {
            auto& names = definition->kind == Definition::Kind::Label ? overlay.labels_ : overlay.cites_;
            names.push_back(slice(text, definition->name));
        }
    }
    overlay.label_environments_ = label_environments(text, tokens);
    return overlay;
}

std::optional<std::string_view> Overlay::label_environment(std::string_view name) const {
    if (const auto own = std::ranges::find(labels_, name); own != labels_.end())
        return label_environments_[static_cast<size_t>(own - labels_.begin())];
    const auto found = index_->labels.find(name);
    if (found == index_->labels.end())
        return std::nullopt;
    for (const LabelSite& label : found->second) {
        if (label.site.file != file_)
            return label.environment;
    }
    return std::nullopt;
}

std::optional<BibEntry> Overlay::entry(std::string_view key) const {
    const auto found = index_->entries.find(key);
    if (found != index_->entries.end() && found->second.site.file != file_)
        return found->second;
    return std::ranges::count(cites_, key) > 0 ? std::optional(BibEntry()) : std::nullopt;
}

std::set<std::string_view> Overlay::cite_keys() const {
    std::set<std::string_view> keys(cites_.begin(), cites_.end());
    for (const auto& [key, entry] : index_->entries) {
        if (entry.site.file != file_)
            keys.insert(key);
    }
    return keys;
}

std::set<std::string_view> Overlay::label_names() const {
    // The index's names come in order, so that each goes at the end in constant time.
    std::set<std::string_view> names;
    for (const auto& [name, definitions] : index_->labels) {
        if (std::ranges::any_of(definitions,
                                [&](const LabelSite& label) { return label.site.file != file_; }))
            names.insert(names.end(), name);
    }
    names.insert(labels_.begin(), labels_.end());
    return names;
}

}  // namespace quorbin::latex
