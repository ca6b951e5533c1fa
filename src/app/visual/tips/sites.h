#pragma once

#include "latex/index/sites.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorbin::latex::projection {
class Projection;
}

namespace quorbin::application::visual::tips {

/// The labels and `\bibitem`s of the open text as its cards look them up, read chunk by chunk and kept by
/// each chunk's bytes: a card after an edit reads only the chunks that the edit made, where reading the
/// whole text took tens of milliseconds of a book's hover. While an environment runs on past its chunk, the
/// chunks read alone could read otherwise, and the whole text is read.
class ChunkSites {
public:
    /// The first `\label` called `key`, as the sites of the whole text give it.
    std::optional<latex::LabelSite> label(const latex::projection::Projection& projection,
                                          std::string_view path, std::string_view key);
    /// The site of the first `\bibitem` with `key`.
    std::optional<latex::Site> bibitem(const latex::projection::Projection& projection, std::string_view path,
                                       std::string_view key);

    /// How many chunks have been read since it was made, to tell what a card cost.
    std::size_t chunks_read() const { return chunks_read_; }

private:
    /// What one chunk's text defines, read alone, its lines counted from the chunk's first.
    struct Read {
        std::size_t size = 0;
        latex::FileSites sites;
        /// The title of its last heading, as a label's site gives it.
        std::optional<std::string> last_heading;
        /// A heading of it reads on past it, so that its headings read from it alone are cut short or
        /// missing.
        bool title_cut = false;
    };

    /// The last heading before a chunk, which its labels before a heading of their own stand under.
    struct Heading {
        std::optional<std::string> title;
        bool title_cut = false;
    };

    /// Calls `found` with each chunk in order, its first line and its reading, and the last heading before
    /// it, until `found` says it has what it looked for.
    template <typename Found>
    void walk(const latex::projection::Projection& projection, Found&& found);
    const Read& read(const latex::projection::Projection& projection, std::size_t chunk);

    std::unordered_map<std::uint64_t, Read> kept_;
    std::size_t chunks_read_ = 0;
};

}  // namespace quorbin::application::visual::tips
