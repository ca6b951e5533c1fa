#include "latex/index/index.h"

#include "core/files.h"
#include "core/text_file.h"
#include "latex/bibtex/reader.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <variant>

namespace quorbin::latex {
namespace {

void add_bibitems(Index& index, std::vector<std::pair<std::string, Site>> bibitems) {
    for (auto& [key, site] : bibitems)
        index.entries.try_emplace(key, BibEntry{.site = std::move(site)});
}

void add_sites(Index& index, std::string_view path, FileSites sites) {
    if (!sites.labels.empty())
        index.file_labels.insert_or_assign(std::string(path), FileLabels::of(std::move(sites.labels)));
    add_bibitems(index, std::move(sites.bibitems));
}

void add_definitions(Index& index, const Path& root, std::string_view path) {
    const auto extension = core::files::extension(path);
    if (extension != "tex" && extension != "bib")
        return;
    const auto file = core::text_file::read(root / path);
    if (!file)
        return;
    if (extension == "tex") {
        add_sites(index, path, extract_sites(file->text, path));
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

/// Deeper than TeX's own input stack goes, and each `\end` searches the stack.
constexpr std::size_t max_open_environments = 255;
/// Tokens between the stations from which a walk after an edit may start, or at which it may stop.
constexpr std::size_t station_spacing = 512;

}  // namespace

void TextNames::Found::add(std::size_t token, std::size_t start, std::string_view name) {
    names.push_back(name);
    tokens.push_back(token);
    starts.push_back(start);
}

std::string_view TextNames::interned(std::string_view name) {
    if (const auto found = pool_.find(name); found != pool_.end())
        return *found;
    return *pool_.emplace(name).first;
}

std::optional<std::string_view> TextNames::interned(std::optional<std::string_view> name) {
    return name ? std::optional(interned(*name)) : std::nullopt;
}

std::vector<std::string_view> TextNames::interned(std::span<const std::string_view> names) {
    std::vector<std::string_view> kept;
    kept.reserve(names.size());
    for (const std::string_view name : names)
        kept.push_back(interned(name));
    return kept;
}

TextNames TextNames::of(std::string_view text, TokenView tokens) {
    TextNames names;
    names.walk(text, tokens, 0, {}, nullptr, nullptr);
    return names;
}

TextNames TextNames::of(std::string_view text, TokenView tokens, const TextNames& earlier,
                        const Splice& splice) {
    TextNames names;
    // The tokens before the splice are the earlier ones, and so is what stood open at each station there.
    const auto after = std::ranges::upper_bound(earlier.stations_, splice.first, {}, &Station::token);
    if (after == earlier.stations_.begin() || splice.first > tokens.size()) {
        names.walk(text, tokens, 0, {}, nullptr, nullptr);
        return names;
    }
    const Station& from = *std::prev(after);
    for (auto station = earlier.stations_.begin(); station != std::prev(after); ++station)
        names.stations_.push_back({station->token, names.interned(station->open)});
    const auto copy_before = [&](const Found& kept, Found& found) {
        const auto count =
            static_cast<std::size_t>(std::ranges::lower_bound(kept.tokens, from.token) - kept.tokens.begin());
        for (std::size_t i = 0; i < count; ++i)
            found.add(kept.tokens[i], kept.starts[i], text.substr(kept.starts[i], kept.names[i].size()));
        return count;
    };
    const std::size_t labels = copy_before(earlier.labels_, names.labels_);
    for (std::size_t i = 0; i < labels; ++i)
        names.environments_.push_back(names.interned(earlier.environments_[i]));
    copy_before(earlier.keys_, names.keys_);
    names.walk(text, tokens, from.token, names.interned(from.open), &earlier, &splice);
    return names;
}

void TextNames::walk(std::string_view text, TokenView tokens, std::size_t at,
                     std::span<const std::string_view> open_before, const TextNames* earlier,
                     const Splice* splice) {
    std::vector<OpenEnvironment<std::monostate>> open;
    for (const std::string_view name : open_before)
        open.push_back({name, {}});
    // The earlier stations at which the walk may stop: those past the tokens that the splice replaced.
    auto next = earlier ? std::ranges::lower_bound(earlier->stations_, splice->old_end, {}, &Station::token)
                        : std::vector<Station>::const_iterator();
    const auto moved = [&](std::size_t token) { return token - splice->old_end + splice->end; };
    for (; at < tokens.size(); ++at) {
        if (earlier && at >= splice->end) {
            while (next != earlier->stations_.end() && moved(next->token) < at)
                ++next;
            // From a station where the same environments stand open, the tokens are the earlier ones and
            // find what they found.
            if (next != earlier->stations_.end() && moved(next->token) == at &&
                std::ranges::equal(open, next->open, {}, &OpenEnvironment<std::monostate>::name))
                return take_over(text, *earlier, *splice, next);
        }
        if (stations_.empty() || at >= stations_.back().token + station_spacing) {
            Station& station = stations_.emplace_back(Station{.token = at});
            for (const auto& environment : open)
                station.open.push_back(interned(environment.name));
        }
        const Token token = tokens[at];
        if (const auto definition = Definition::of(token, text)) {
            const std::string_view name = slice(text, definition->name);
            if (definition->kind != Definition::Kind::Label) {
                keys_.add(at, definition->name.start, name);
                continue;
            }
            labels_.add(at, definition->name.start, name);
            const std::string_view around =
                open.empty() ? std::string_view() : trim_end(open.back().name, "*");
            environments_.push_back(around.empty() || around == "document" ? std::nullopt
                                                                           : std::optional(interned(around)));
        } else if (token.kind == TokenKind::Begin && open.size() < max_open_environments) {
            open.push_back({slice(text, token.name), {}});
        } else if (token.kind == TokenKind::End) {
            close_environment(open, slice(text, token.name));
        }
    }
}

void TextNames::take_over(std::string_view text, const TextNames& earlier, const Splice& splice,
                          std::vector<Station>::const_iterator from) {
    const auto moved = [&](std::size_t token) { return token - splice.old_end + splice.end; };
    for (auto station = from; station != earlier.stations_.end(); ++station)
        stations_.push_back({moved(station->token), interned(station->open)});
    const auto copy_from = [&](const Found& kept, Found& found) {
        const auto first = static_cast<std::size_t>(std::ranges::lower_bound(kept.tokens, from->token) -
                                                    kept.tokens.begin());
        for (std::size_t i = first; i < kept.tokens.size(); ++i) {
            const auto start =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kept.starts[i]) + splice.shift);
            found.add(moved(kept.tokens[i]), start, text.substr(start, kept.names[i].size()));
        }
        return first;
    };
    const std::size_t first_label = copy_from(earlier.labels_, labels_);
    for (std::size_t i = first_label; i < earlier.environments_.size(); ++i)
        environments_.push_back(interned(earlier.environments_[i]));
    copy_from(earlier.keys_, keys_);
}

std::shared_ptr<const FileLabels> FileLabels::of(std::vector<std::pair<std::string, LabelSite>> labels,
                                                 const FileLabels* earlier) {
    auto made = std::make_shared<FileLabels>();
    made->labels = std::move(labels);
    const auto& kept = made->labels;
    if (earlier && std::ranges::equal(kept, earlier->labels, {}, &std::pair<std::string, LabelSite>::first,
                                      &std::pair<std::string, LabelSite>::first)) {
        made->by_name = earlier->by_name;
        return made;
    }
    made->by_name.resize(kept.size());
    for (std::uint32_t i = 0; i < made->by_name.size(); ++i)
        made->by_name[i] = i;
    std::ranges::stable_sort(made->by_name, {},
                             [&](std::uint32_t i) -> std::string_view { return kept[i].first; });
    return made;
}

std::span<const std::uint32_t> FileLabels::named(std::string_view name) const {
    const auto [first, last] = std::ranges::equal_range(
        by_name, name, {}, [&](std::uint32_t i) -> std::string_view { return labels[i].first; });
    return {first, last};
}

const LabelSite* Index::label(std::string_view name, std::string_view except) const {
    for (const auto& [path, file] : file_labels) {
        if (path == except)
            continue;
        if (const auto named = file->named(name); !named.empty())
            return &file->labels[named.front()].second;
    }
    return nullptr;
}

std::vector<std::string_view> Index::label_names(std::string_view except) const {
    std::vector<std::string_view> names;
    std::size_t files = 0;
    for (const auto& [path, file] : file_labels) {
        if (path == except)
            continue;
        ++files;
        for (const std::uint32_t i : file->by_name) {
            if (names.empty() || names.back() != file->labels[i].first)
                names.push_back(file->labels[i].first);
        }
    }
    // Each file's names come in order already.
    if (files > 1) {
        std::ranges::sort(names);
        const auto repeats = std::ranges::unique(names);
        names.erase(repeats.begin(), repeats.end());
    }
    return names;
}

bool Index::operator==(const Index& other) const {
    return folder == other.folder && inputs == other.inputs && graphics == other.graphics &&
           entries == other.entries && files == other.files &&
           std::ranges::equal(file_labels, other.file_labels, [](const auto& a, const auto& b) {
               return a.first == b.first && a.second->labels == b.second->labels;
           });
}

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
    const auto file = file_labels.find(path);
    if (file == file_labels.end() ? !sites.labels.empty() : file->second->labels != sites.labels)
        return false;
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
    add_bibitems(*this, std::move(sites.bibitems));
    // The other files' labels stay shared with the index that this one was copied from.
    const auto file = file_labels.find(path);
    if (sites.labels.empty()) {
        if (file != file_labels.end())
            file_labels.erase(file);
    } else if (file != file_labels.end()) {
        file->second = FileLabels::of(std::move(sites.labels), file->second.get());
    } else {
        file_labels.emplace(std::string(path), FileLabels::of(std::move(sites.labels)));
    }
    return true;
}

Overlay Index::overlay_names(std::string_view path, std::string_view text, TokenView tokens) const {
    return overlay_names(path, std::make_shared<const TextNames>(TextNames::of(text, tokens)));
}

Overlay Index::overlay_names(std::string_view path, std::shared_ptr<const TextNames> names) const {
    return Overlay(*this, path, std::move(names));
}

std::optional<std::string_view> Overlay::label_environment(std::string_view name) const {
    const auto labels = names_->labels();
    if (const auto own = std::ranges::find(labels, name); own != labels.end())
        return names_->label_environments()[static_cast<size_t>(own - labels.begin())];
    if (const LabelSite* label = index_->label(name, file_))
        return label->environment;
    return std::nullopt;
}

std::optional<BibEntry> Overlay::entry(std::string_view key) const {
    const auto found = index_->entries.find(key);
    if (found != index_->entries.end() && found->second.site.file != file_)
        return found->second;
    return std::ranges::count(names_->keys(), key) > 0 ? std::optional(BibEntry()) : std::nullopt;
}

std::set<std::string_view> Overlay::cite_keys() const {
    std::set<std::string_view> keys(names_->keys().begin(), names_->keys().end());
    for (const auto& [key, entry] : index_->entries) {
        if (entry.site.file != file_)
            keys.insert(key);
    }
    return keys;
}

std::set<std::string_view> Overlay::label_names() const {
    // The index's names come in order, so that each goes at the end in constant time.
    std::set<std::string_view> names;
    for (const std::string_view name : index_->label_names(file_))
        names.insert(names.end(), name);
    names.insert(names_->labels().begin(), names_->labels().end());
    return names;
}

}  // namespace quorbin::latex
