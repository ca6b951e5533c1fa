#pragma once

#include "latex/bibtex/entry.h"
#include "latex/index/sites.h"
#include "latex/scanner/tokens.h"
#include "os/path.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {

class Overlay;

/// The labels, bibliography entries and files of a project, as they are on disk.
struct Index {
    /// The project folder from which `inputs` and `graphics` are written.
    std::string folder;
    /// The LaTeX files in and below `folder`, as `\input` takes them.
    std::vector<std::string> inputs;
    /// The graphics in and below `folder`, as `\includegraphics` takes them.
    std::vector<std::string> graphics;
    /// Every definition of every label.
    std::map<std::string, std::vector<LabelSite>, std::less<>> labels;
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
    /// Whether the labels and `\bibitem`s of the file at `path` are `sites` already, where they stand and
    /// as they read: most writes of a text change none.
    bool defines(std::string_view path, const FileSites& sites) const;

    /// This index with the file at `path` reading `text`, of which `tokens` are the tokens. The overlay
    /// borrows the index, `path` and `text`.
    Overlay overlay_names(std::string_view path, std::string_view text, TokenView tokens) const;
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

    /// In text order, repeats included.
    std::span<const std::string_view> open_file_labels() const { return labels_; }
    /// The innermost environment that the label called `name` stands in: in the open file where it defines
    /// the label, else at the first of its other definitions.
    std::optional<std::string_view> label_environment(std::string_view name) const;
    /// The keys of its `\bibitem`s in text order, repeats included.
    std::span<const std::string_view> open_file_keys() const { return cites_; }

private:
    friend struct Index;

    Overlay(const Index& index, std::string_view file) : index_(&index), file_(file) {}

    const Index* index_;
    std::string_view file_;
    std::vector<std::string_view> labels_;
    /// Of each of `labels_`.
    std::vector<std::optional<std::string_view>> label_environments_;
    std::vector<std::string_view> cites_;
};

}  // namespace quorbin::latex
