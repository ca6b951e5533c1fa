#pragma once

#include "tamsi/base/text/markdown/syntax.h"

// What a line starts with. The functions take it from its first byte that is not blank, without its line end.
namespace quorbin::tamsi::base::text::markdown {

/// The indentation that makes a line code.
inline constexpr size_t code_indent = 4;

/// A place in one line of the source. Indentation is counted in columns, so a tab may be used up in part.
class LineCursor {
public:
    LineCursor() = default;
    LineCursor(std::string_view source, Range line) : source_(source), rest_(line) { find_content(); }

    size_t offset() const { return rest_.start; }
    /// The columns between here and the content.
    size_t indent() const { return content_column_ - column_; }
    /// From the next byte that is not blank to the end of the line.
    Range content_range() const { return {content_, rest_.end}; }
    std::string_view content() const { return slice(source_, content_range()); }
    bool is_blank() const { return content_ == rest_.end; }
    /// All from here on, with spaces for what is left of a tab.
    std::string rest() const;

    /// Passes at most `columns` of the indentation.
    void skip_indent(size_t columns);
    /// Passes the indentation and `size` bytes of the content.
    void skip_marker(size_t size);

private:
    void find_content();

    std::string_view source_;
    Range rest_;
    size_t column_ = 0;
    bool inside_tab_ = false;
    size_t content_ = 0;
    size_t content_column_ = 0;
};

bool is_thematic_break(std::string_view line);
/// The level of the heading that the line underlines.
std::optional<std::uint32_t> setext_level(std::string_view line);

struct AtxHeading {
    std::uint32_t level;
    std::string_view text;
};
std::optional<AtxHeading> scan_atx_heading(std::string_view line);

struct Fence {
    char mark = 0;
    size_t length = 0;

    bool is_closed_by(std::string_view line) const;
};
/// Of backquotes or tildes for code, of dollars for math.
std::optional<Fence> scan_fence(std::string_view line);

struct ListMarker {
    /// The bullet, or what follows the number. Items of one list have the same.
    char mark = 0;
    std::optional<std::uint32_t> number;
    size_t size = 0;
};
std::optional<ListMarker> scan_list_marker(std::string_view line);

struct HtmlBlockStart {
    /// The block ends with the line that holds one of these; if there are none, before a blank line.
    std::vector<std::string_view> terminators;
    bool interrupts_paragraph = true;
};
std::optional<HtmlBlockStart> scan_html_block_start(std::string_view line);

/// The cells of a table row, without the blanks around them, as views into `line`.
std::vector<std::string_view> split_table_row(std::string_view line);
/// The alignments of a row such as "|:-|-:|"; none if the line is no such row.
std::vector<ColumnAlign> scan_delimiter_row(std::string_view line);

}  // namespace quorbin::tamsi::base::text::markdown
