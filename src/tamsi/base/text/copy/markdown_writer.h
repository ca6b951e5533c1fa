#pragma once

#include "tamsi/base/text/model/block.h"

namespace quorbin::tamsi::base::text {

/// Writes marked text as Markdown. Each mark opens once, around the longest stretch that it covers. Nothing
/// is escaped.
class MarkdownSource {
public:
    void push_marked(std::string_view text, const TextMark& mark);
    /// The part `range` of the text of `node`, with its marks.
    void push_text(const InlineNode& node, Range range);
    /// An image or a custom node.
    void push_object(const InlineNode& node);

    bool empty() const { return pieces_.empty(); }
    /// Whether all is text of one formatting.
    bool is_uniform() const;
    std::string finish() &&;

private:
    struct Piece {
        std::string text;
        /// One attribute each, the outermost first.
        std::vector<TextMark> marks;
    };

    static std::string write(std::span<Piece> pieces);

    std::vector<Piece> pieces_;
    bool has_object_ = false;
};

/// With the link around it, if it has one.
std::string image_markdown(const ImageNode& image);
/// Ends in a blank line.
std::string to_markdown(const Paragraph& paragraph);
/// Without a final line end.
std::string to_markdown(const Table& table);
/// The grid of `table`, with `cell_markdown` for the content of each cell.
std::string table_markdown(const Table& table, FunctionRef<std::string(const Paragraph&)> cell_markdown);

/// A table as texts, for the actions that a view offers on it.
struct TableData {
    std::optional<Span> span;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::string markdown;
};

TableData table_data(const Table& table);

}  // namespace quorbin::tamsi::base::text
