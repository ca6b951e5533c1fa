/*
 * Collects the labels, bibliography keys and file names of a project, and answers lookups that
 * combine them with the current text of one file. `build_index` reads the files in the order
 * given, and the first definition of a key wins. `Index::redefine` swaps in one file's new
 * definitions, or returns false where the answer would depend on the other files. An `Overlay`
 * puts the `TextNames` of a text over the index and ignores what the index recorded for that same
 * file. Names stay in text order, and lookups go through a separate list of positions sorted by
 * name, which is reused while the names stay the same.
 */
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
    // `try_emplace` leaves a key that is there already, so the first definition wins, within a
    // file and across files.
    for (auto& [key, site] : bibitems)
        index.entries.try_emplace(key, BibEntry{.site = std::move(site)});
}

void add_sites(Index& index, std::string_view path, FileSites sites) {
    // A file without labels gets no entry at all; `defines` and `redefine` take a missing entry to
    // mean that there are none.
    if (!sites.labels.empty())
        index.file_labels.insert_or_assign(std::string(path), FileLabels::of(std::move(sites.labels)));
    add_bibitems(index, std::move(sites.bibitems));
}

void add_definitions(Index& index, const Path& root, std::string_view path) {
    const auto extension = core::files::extension(path);
    if (extension != "tex" && extension != "bib")
        return;
    // A file that can't be read adds no definitions, and the build goes on with the next one.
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
    // A file outside the index's folder is left out of the names to offer, but `build_index` still
    // takes its labels and keys.
    if (written.starts_with("../"))
        return;
    if (core::files::extension(path) == "tex") {
        // TeX adds no extension to a name that has this one already.
        const std::string_view stem = without_suffix(written, ".tex");
        // `notes.tex` is offered as `notes`, but `a.tex.tex` stays whole: cut to `a.tex`, it would
        // name a different file.
        index.inputs.emplace_back(stem.ends_with(".tex") ? written : stem);
    } else if (core::files::is_graphic(path)) {
        index.graphics.push_back(written);
    }
}

/// Deeper than TeX's own input stack goes, and each `\end` searches the stack.
constexpr std::size_t max_open_environments = 255;

}  // namespace

// The names are slices of `text`, which must outlive the result.
TextNames TextNames::of(std::string_view text, TokenView tokens, const TextNames* earlier) {
    TextNames names;
    std::vector<OpenEnvironment<std::monostate>> open;
    for (const Token& token : tokens) {
        if (const auto definition = Definition::of(token, text)) {
            const std::string_view name = slice(text, definition->name);
            if (definition->kind != Definition::Kind::Label) {
                names.keys_.push_back(name);
                continue;
            }
            names.labels_.push_back(name);
            // Pushed in step with `labels_`: the position that `label` returns also picks the
            // environment. A label outside any open environment passes an empty name.
            names.environments_.push_back(
                innermost_environment(open.empty() ? std::string_view() : open.back().name));
        } else if (token.kind == TokenKind::Begin && open.size() < max_open_environments) {
            open.push_back({slice(text, token.name), {}});
        } else if (token.kind == TokenKind::End) {
            close_environment(open, slice(text, token.name));
        }
    }
    names.order(earlier);
    return names;
}

TextNames TextNames::of(std::shared_ptr<const SitesKept> read, const TextNames* earlier) {
    TextNames names;
    const FileSites& sites = read->sites;
    names.labels_.reserve(sites.labels.size());
    names.environments_.reserve(sites.labels.size());
    for (const auto& [name, site] : sites.labels) {
        names.labels_.push_back(name);
        names.environments_.push_back(site.environment);
    }
    names.keys_.reserve(sites.bibitems.size());
    for (const auto& [key, site] : sites.bibitems)
        names.keys_.push_back(key);
    // The names are views into the strings of `read`, so the result keeps it alive. Moving the
    // pointer leaves the sites where they are, and the views stay valid.
    names.read_ = std::move(read);
    names.order(earlier);
    return names;
}

namespace {

/// The indices of `names` in the order of the names, and in text order for one name; `earlier`'s where it is
/// of the same names.
std::shared_ptr<const std::vector<std::uint32_t>>
order_of(std::span<const std::string_view> names, std::span<const std::string_view> earlier_names,
         const std::shared_ptr<const std::vector<std::uint32_t>>& earlier) {
    if (names.empty())
        return nullptr;
    // The positions fit only if the same names stand in the same places. Handing back the same
    // pointer also lets `label_names_known` show that nothing changed.
    if (earlier && std::ranges::equal(names, earlier_names))
        return earlier;
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The names b, a, b give the order 1, 0, 2. Stability keeps the first b ahead of the second,
    // and `first_named` relies on that.
    std::ranges::stable_sort(order, {}, [&](std::uint32_t i) { return names[i]; });
    return std::make_shared<const std::vector<std::uint32_t>>(std::move(order));
}

const std::uint32_t* first_named(std::span<const std::string_view> names,
                                 const std::vector<std::uint32_t>* order, std::string_view name) {
    if (!order)
        return nullptr;
    const auto found = std::ranges::lower_bound(*order, name, {}, [&](std::uint32_t i) { return names[i]; });
    // `lower_bound` gives the place where the name would go, so the name found there must still be
    // compared.
    return found != order->end() && names[*found] == name ? &*found : nullptr;
}

}  // namespace

void TextNames::order(const TextNames* earlier) {
    // Labels and keys are settled apart, so a changed label does not cost a new sort of the keys.
    label_order_ = order_of(labels_, earlier ? earlier->labels_ : std::span<const std::string_view>(),
                            earlier ? earlier->label_order_ : nullptr);
    key_order_ = order_of(keys_, earlier ? earlier->keys_ : std::span<const std::string_view>(),
                          earlier ? earlier->key_order_ : nullptr);
}

std::optional<std::size_t> TextNames::label(std::string_view name) const {
    const std::uint32_t* found = first_named(labels_, label_order_.get(), name);
    return found ? std::optional<std::size_t>(*found) : std::nullopt;
}

bool TextNames::has_key(std::string_view key) const {
    return first_named(keys_, key_order_.get(), key) != nullptr;
}

std::shared_ptr<const FileLabels> FileLabels::of(std::vector<std::pair<std::string, LabelSite>> labels,
                                                 const FileLabels* earlier) {
    auto made = std::make_shared<FileLabels>();
    made->labels = std::move(labels);
    const auto& kept = made->labels;
    // Only the names are compared. A label that merely moved keeps its sorted position, while its
    // new site is already in `labels`.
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
    // Covers each definition of the name in text order, so the front one is the first in the file;
    // empty if there is none.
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
            // Equal names are neighbours in `by_name`, so comparing with the last one added drops
            // the repeats within a file.
            if (names.empty() || names.back() != file->labels[i].first)
                names.push_back(file->labels[i].first);
        }
    }
    // Each file's names come in order already.
    if (files > 1) {
        // Files giving a, c and b, c make a, c, b, c, which has to become a, b, c.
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
               // Compares the labels themselves, since equal indexes may hold different pointers.
               // `by_name` follows from the labels and needs no check.
               return a.first == b.first && a.second->labels == b.second->labels;
           });
}

Index build_index(const Path& root, std::span<const std::string> files, std::string_view folder,
                  std::stop_token stop) {
    Index index{.folder = std::string(folder), .files = {files.begin(), files.end()}};
    for (const std::string& path : files) {
        // A stop leaves a partial index: `files` already lists every path, but the definitions
        // cover only the files reached.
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
    // Labels must match in order and site, not just in name.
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
    // Each key of `sites` has matched by now, so a differing count means that the index still
    // holds one that the file dropped: two kept against one found gives false.
    return keys == firsts.size();
}

// Both refusals come before the first change, so false leaves the index as it was. If the file had
// keys a and b, then a, b and a new c pass unless another file defines c, while a alone is
// refused.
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
    // The old entries must go first, because `add_bibitems` would otherwise keep them with their
    // outdated sites.
    for (const std::string& key : kept)
        entries.erase(key);
    add_bibitems(*this, std::move(sites.bibitems));
    // The other files' labels stay shared with the index that this one was copied from.
    const auto file = file_labels.find(path);
    if (sites.labels.empty()) {
        if (file != file_labels.end())
            file_labels.erase(file);
    } else if (file != file_labels.end()) {
        // The old object serves as `earlier` and is then replaced, not altered, so other holders
        // of it still see the old labels.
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
    if (const auto own = names_->label(name))
        return names_->label_environments()[*own];
    // Leaving out `file_` matters: a label just deleted from the text may still be in the index,
    // and must not be found there.
    if (const LabelSite* label = index_->label(name, file_))
        return label->environment;
    return std::nullopt;
}

bool Overlay::defines_label(std::string_view name) const {
    return names_->label(name) || index_->label(name, file_);
}

// If two results hold the same pointers, the label names are the same; different pointers may
// still stand for equal names. Holding the objects keeps their addresses from being reused. The
// first pointer is null when the text has no labels.
std::vector<std::shared_ptr<const void>> Overlay::label_names_known() const {
    std::vector<std::shared_ptr<const void>> known{names_->label_order()};
    for (const auto& [path, file] : index_->file_labels) {
        if (path != file_)
            known.push_back(file);
    }
    return known;
}

std::optional<BibEntry> Overlay::entry(std::string_view key) const {
    const auto found = index_->entries.find(key);
    // Another file's entry comes before the text's own key. A key known only from the text gives
    // an empty entry, as `TextNames` keeps no more than its name.
    if (found != index_->entries.end() && found->second.site.file != file_)
        return found->second;
    return names_->has_key(key) ? std::optional(BibEntry()) : std::nullopt;
}

// The views point into the text's names and the index's entries, so the set must not outlive
// either.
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
