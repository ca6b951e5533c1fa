#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {
struct DocumentFiles;
}

namespace quorbin::latex::labels {

class Labels;
struct Displays;

/// What a reference or a row of display math shows.
struct Number {
    enum class State {
        Current,
        Stale,    ///< From a compile that is older than the sources.
        Missing,  ///< The last compile knew no such label.
    };

    State state;
    std::string text;

    bool operator==(const Number&) const = default;
};

/// What is kept of the last compile. Cheap to copy.
struct Numbers {
    /// Never null.
    std::shared_ptr<const Labels> labels;
    /// The document's files when the labels were loaded, if known.
    std::shared_ptr<const DocumentFiles> files;
    bool stale = false;

    /// What a reference prints. `command` is as in the source, such as `\cref*`.
    Number reference(std::string_view command, std::string_view argument) const;

    /// For each display, for each of its rows, the number beside it.
    std::vector<std::vector<std::optional<Number>>> displays(const Displays& displays) const;
};

}  // namespace quorbin::latex::labels
