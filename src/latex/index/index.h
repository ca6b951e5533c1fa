#pragma once

#include "latex/bibtex/entry.h"
#include "latex/index/sites.h"
#include "latex/scanner/scanner.h"
#include "latex/scanner/tokens.h"
#include "os/path.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {

class Overlay;

/// The labels and `\bibitem`s that one version of a text defines, in text order, with the innermost
/// environment around each label.
class TextNames {
public:
    TextNames() = default;

    /// Of `text`, scanned into `tokens`. Borrows the text. With `earlier`, the names of an earlier version
    /// whose text is still there, whose order of the names they share where the names are the same.
    static TextNames of(std::string_view text, TokenView tokens, const TextNames* earlier = nullptr);
    /// Those that a reading of the text's sites found, which they keep.
    static TextNames of(std::shared_ptr<const SitesKept> read, const TextNames* earlier = nullptr);

    /// Repeats included.
    std::span<const std::string_view> labels() const { return labels_; }
    /// Of each of `labels()`, without a star; none in the document's body or outside every environment.
    std::span<const std::optional<std::string_view>> label_environments() const { return environments_; }
    /// Those of `\bibitem`s, repeats included.
    std::span<const std::string_view> keys() const { return keys_; }

    /// Of the first label called `name` in `labels()`.
    std::optional<std::size_t> label(std::string_view name) const;
    bool has_key(std::string_view key) const;

    /// The indices of `labels()` and of `keys()` in the order of their names: shared with the names of
    /// another version only where it has the same names, in the same order.
    const std::shared_ptr<const std::vector<std::uint32_t>>& label_order() const { return label_order_; }
    const std::shared_ptr<const std::vector<std::uint32_t>>& key_order() const { return key_order_; }

private:
    void order(const TextNames* earlier);

    std::vector<std::string_view> labels_;
    std::vector<std::optional<std::string_view>> environments_;
    std::vector<std::string_view> keys_;
    std::shared_ptr<const std::vector<std::uint32_t>> label_order_;
    std::shared_ptr<const std::vector<std::uint32_t>> key_order_;
    /// What the names view, when they come from a reading of the sites.
    std::shared_ptr<const SitesKept> read_;
};

/// The labels of one file.
struct FileLabels {
    /// In text order.
    std::vector<std::pair<std::string, LabelSite>> labels;
    /// Of `labels`, in the order of their names, and in text order for one name.
    std::vector<std::uint32_t> by_name;

    /// Of `labels`, in text order; with `earlier`, a file's labels before an edit, whose names' order is
    /// kept when the edit left every name as it was.
    static std::shared_ptr<const FileLabels> of(std::vector<std::pair<std::string, LabelSite>> labels,
                                                const FileLabels* earlier = nullptr);
    /// The definitions of `name`, in text order.
    std::span<const std::uint32_t> named(std::string_view name) const;
};

/// The labels, bibliography entries and files of a project, as they are on disk.
struct Index {
    /// The project folder from which `inputs` and `graphics` are written.
    std::string folder;
    /// The LaTeX files in and below `folder`, as `\input` takes them.
    std::vector<std::string> inputs;
    /// The graphics in and below `folder`, as `\includegraphics` takes them.
    std::vector<std::string> graphics;
    /// The labels of each file that has any. A file that another version of the index also holds as it
    /// was is shared with it, so that learning one file's labels copies no other's.
    std::map<std::string, std::shared_ptr<const FileLabels>, std::less<>> file_labels;
    /// The first definition of every citation key.
    BibEntries entries;
    std::set<std::string, std::less<>> files;

    /// Replaces the labels and `\bibitem`s of the file at `path` by those of its new `text`. False, with
    /// nothing changed, if that could change which file's entry a key has, as when a key is dropped or
    /// one that another file has is taken up: the index must then be rebuilt.
    [[nodiscard]] bool redefine(std::string_view path, std::string_view text);
    /// The same, of `text` already scanned into `tokens`.
    [[nodiscard]] bool redefine(std::string_view path, std::string_view text, TokenView tokens);
    /// The same, of the `sites` found in the file's new text.
    [[nodiscard]] bool redefine(std::string_view path, FileSites sites);
    /// The first definition of the label called `name` outside the file at `except`, in the order of the
    /// files' paths and then in text order.
    const LabelSite* label(std::string_view name, std::string_view except = {}) const;
    /// The names that files other than the one at `except` give labels, in order and each once.
    std::vector<std::string_view> label_names(std::string_view except = {}) const;

    /// Whether the labels and `\bibitem`s of the file at `path` are `sites` already, where they stand and
    /// as they read: most writes of a text change none.
    bool defines(std::string_view path, const FileSites& sites) const;

    /// This index with the file at `path` reading `text`, of which `tokens` are the tokens. The overlay
    /// borrows the index, `path` and `text`.
    Overlay overlay_names(std::string_view path, std::string_view text, TokenView tokens) const;
    /// The same, with the names already found in the file's text, which the overlay keeps.
    Overlay overlay_names(std::string_view path, std::shared_ptr<const TextNames> names) const;

    /// The same files, labels and entries.
    bool operator==(const Index& other) const;
};

/// Indexes `files`, project paths below `root`, skipping those that cannot be read. Blocks; once `stop` is
/// requested the result is partial.
Index build_index(const Path& root, std::span<const std::string> files, std::string_view folder,
                  std::stop_token stop = {});

/// An index in which the open file's current names replace its saved ones. Reads no files.
class Overlay {
public:
    const Index& index() const { return *index_; }
    std::string_view file() const { return file_; }

    /// An entry of the open file has no fields and an empty site.
    std::optional<BibEntry> entry(std::string_view key) const;
    std::set<std::string_view> cite_keys() const;
    std::set<std::string_view> label_names() const;

    /// Whether a file defines the label called `name`.
    bool defines_label(std::string_view name) const;
    /// Which label names it knows: of another overlay that knows the same, equal where each file's names
    /// are those of the same reading, or another that found the same names.
    std::vector<std::shared_ptr<const void>> label_names_known() const;

    /// In text order, repeats included.
    std::span<const std::string_view> open_file_labels() const { return names_->labels(); }
    /// The innermost environment that the label called `name` stands in: in the open file where it defines
    /// the label, else at the first of its other definitions.
    std::optional<std::string_view> label_environment(std::string_view name) const;
    /// The keys of its `\bibitem`s in text order, repeats included.
    std::span<const std::string_view> open_file_keys() const { return names_->keys(); }

private:
    friend struct Index;

    Overlay(const Index& index, std::string_view file, std::shared_ptr<const TextNames> names)
        : index_(&index), file_(file), names_(std::move(names)) {}

    const Index* index_;
    std::string_view file_;
    std::shared_ptr<const TextNames> names_;
};

}  // namespace quorbin::latex
