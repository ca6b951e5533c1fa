#pragma once

#include "os/path.h"
#include "pdf/geometry.h"
#include "support/result.h"

#include <map>
#include <optional>
#include <vector>

namespace quorbin::pdf {

struct SourceLine {
    Path path;               ///< As TeX wrote it.
    std::uint32_t line = 0;  ///< From 1.

    bool operator==(const SourceLine&) const = default;
};

/// What TeX recorded about which source line produced which part of which page.
class SyncTex {
public:
    /// How many times its size a compressed SyncTeX file may unpack to, and the bounds of that.
    static constexpr size_t max_packing = 32;
    static constexpr size_t min_unpacked_limit = 16 << 20;
    static constexpr size_t max_unpacked_limit = 1 << 30;

    /// Reads a compressed SyncTeX file. It blocks. One that unpacks to more than the bounds allow is an
    /// error.
    static Result<SyncTex> load(const Path& path);
    /// Lines that make no sense are ignored. The input files are looked up on disk, to resolve links.
    static SyncTex parse(std::string_view text);

    /// The line boxes that `line` of `file` produced on the first page it reached, from its top down, not the
    /// blocks around them that TeX tags with the same line. A line that produced nothing is answered with the
    /// next that did. A page where the line only tagged the page's own frame, as TeX does with the line it
    /// was reading when it shipped that page out, is passed over for one that holds what the line set; on
    /// the page it is answered with, the frame's boxes are left out beside what the line set.
    std::vector<PageRect> forward(const Path& file, std::uint32_t line) const;
    /// The source of what lies at, or nearest to, a point.
    std::optional<SourceLine> inverse(PagePoint point) const;

private:
    struct Input {
        Path path;
        Path canonical;
    };

    struct Record {
        enum class Kind : std::uint8_t { HorizontalBox, OtherBox, Point };
        static constexpr std::uint32_t no_parent = -1;

        Rect rect;
        std::uint32_t tag = 0;
        std::uint32_t line = 0;
        std::uint32_t parent = no_parent;  // The innermost box around it, in its page, if it is horizontal.
        Kind kind = Kind::Point;
        bool in_frame = false;  // The page's own: its outer boxes, its head and foot, its text block.
        bool sets = false;      // A word, a formula or a box, not the glue and kerns around them.

        static std::optional<Record> parse(std::string_view line);
    };

    static void mark_frame(std::vector<Record>& page, const std::vector<std::uint32_t>& enclosing);
    static std::vector<bool> ended_on(const std::vector<Record>& page, std::uint32_t line, auto is_from_file);
    void add_input(std::string_view tag_and_path);
    std::vector<std::uint32_t> tags_of(const Path& file) const;

    std::vector<std::vector<Record>> pages_;
    std::map<std::uint32_t, Input> inputs_;
};

}  // namespace quorbin::pdf
