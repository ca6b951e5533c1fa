/*
 * Turns paragraphs, images and tables into Markdown by way of a flat list of marked pieces.
 * `push_text` and `push_object` hand stretches of text to `push_marked`, which splits a mark into
 * single attributes in a fixed order; `finish` then has `write` nest these around the pieces that
 * share them. `finish` uses up the pieces, so questions such as `is_uniform` must come before it.
 * Tables leave the writing of a cell to a callback, so that a partly selected cell can go through
 * the same grid.
 */
#include "tamsi/base/text/copy/markdown_writer.h"

#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>

namespace quorbin::tamsi::base::text {

namespace {

std::string destination(std::string_view url, const std::optional<SharedString>& title) {
    return title ? fmt::format("({} \"{}\")", url, title->view()) : fmt::format("({})", url);
}

/// `mark` has one attribute.
std::string wrap_with_mark(const std::string& text, const TextMark& mark) {
    if (mark.link && mark.link->reference)
        return fmt::format("[{}][{}]", text, mark.link->reference->view());
    if (mark.link)
        return fmt::format("[{}]{}", text, destination(mark.link->url, mark.link->title));
    if (mark.underline || mark.script) {
        const auto tag = mark.underline ? "u" : mark.script == Script::Superscript ? "sup" : "sub";
        return fmt::format("<{0}>{1}</{0}>", tag, text);
    }
    // Code is what remains when no other attribute is set, so a mark without attributes would come
    // out in backticks too. `push_marked` drops such marks beforehand.
    const auto delimiter = mark.highlight       ? "=="
                           : mark.strikethrough ? "~~"
                           : mark.bold          ? "**"
                           : mark.italic        ? "*"
                                                : "`";
    return delimiter + text + delimiter;
}

std::string_view column_delimiter(ColumnAlign align) {
    return align == ColumnAlign::Center ? ":-:" : align == ColumnAlign::Right ? "--:" : ":--";
}

}  // namespace

void MarkdownSource::push_marked(std::string_view text, const TextMark& mark) {
    if (text.empty())
        return;
    // The order decides which mark goes outside when two run equally far: a bold link becomes
    // `[**text**](url)`.
    std::vector<TextMark> marks = {
        {.link = mark.link},
        {.highlight = mark.highlight},
        {.underline = mark.underline},
        {.script = mark.script},
        {.strikethrough = mark.strikethrough},
        {.bold = mark.bold},
        {.italic = mark.italic},
        {.code = mark.code},
    };
    std::erase(marks, TextMark());
    pieces_.push_back({std::string(text), std::move(marks)});
}

void MarkdownSource::push_text(const InlineNode& node, Range range) {
    range = range.clamped_to({0, node.text.size()});
    std::vector<size_t> edges{range.start, range.end};
    for (const auto& marked : node.marks)
        edges.insert(edges.end(), {range.clamp(marked.range.start), range.clamp(marked.range.end)});
    // With bold on 0..3 and italic on 2..4 of a text of four bytes, the sorted edges are 0 0 2 3 4
    // 4. They give the pieces 0..2, 2..3 and 3..4, and the repeated edges give empty pieces, which
    // are skipped.
    std::ranges::sort(edges);
    for (size_t i = 1; i < edges.size(); ++i) {
        const Range piece{edges[i - 1], edges[i]};
        if (piece.empty())
            continue;
        TextMark combined;
        for (const auto& marked : node.marks) {
            // No mark begins or ends inside a piece, so a mark covers it whole or not at all.
            if (marked.range.contains(piece))
                combined.merge(marked.mark);
        }
        push_marked(slice(node.text, piece), combined);
    }
}

void MarkdownSource::push_object(const InlineNode& node) {
    has_object_ = true;
    if (node.custom)
        return push_marked(node.custom->to_markdown(), node.merged_mark());
    // The marks of the node are not passed on, so an image ends a run: bold text on both sides of
    // it is wrapped in two parts.
    push_marked(image_markdown(*node.image), {});
}

std::string image_markdown(const ImageNode& image) {
    std::string written =
        fmt::format("![{}]{}", image.alt.value_or("").view(), destination(image.url, image.title));
    // The link around a picture lives in the picture, where no mark of the text can carry it.
    return image.link ? wrap_with_mark(written, {.link = image.link}) : written;
}

bool MarkdownSource::is_uniform() const {
    // Marks compare equal piece by piece because `push_marked` lists them in one order. A source
    // without pieces counts as uniform too, so test `empty` first.
    return !has_object_ &&
           std::ranges::adjacent_find(pieces_, std::not_equal_to(), &Piece::marks) == pieces_.end();
}

std::string MarkdownSource::finish() && {
    return write(pieces_);
}

// Takes the mark of the first piece that runs on through the most pieces, erases it from them and
// writes them again inside it. For "a" in bold and "b" in bold and italic, bold runs over both,
// then italic over "b" alone: `**a*b***`. The recursion ends because the inner call has one mark
// fewer on each of its pieces.
std::string MarkdownSource::write(std::span<Piece> pieces) {
    std::string written;
    while (!pieces.empty()) {
        TextMark widest;
        size_t width = 0;
        for (const auto& mark : pieces.front().marks) {
            const auto end = std::ranges::find_if(
                pieces, [&](const Piece& p) { return std::ranges::count(p.marks, mark) == 0; });
            if (const auto run = static_cast<size_t>(end - pieces.begin()); run > width) {
                // A copy, because the loop below erases this mark from the vector that `mark`
                // refers to.
                widest = mark;
                width = run;
            }
        }
        for (auto& piece : pieces.first(width))
            std::erase(piece.marks, widest);
        written += width == 0 ? pieces.front().text : wrap_with_mark(write(pieces.first(width)), widest);
        pieces = pieces.subspan(std::max<size_t>(width, 1));
    }
    return written;
}

std::string to_markdown(const Paragraph& paragraph) {
    MarkdownSource source;
    for (const auto& node : paragraph.inlines()) {
        if (node.is_object())
            source.push_object(node);
        else
            source.push_text(node, {0, node.text.size()});
    }
    return std::move(source).finish() + "\n\n";
}

std::string to_markdown(const Table& table) {
    return table_markdown(table, [](const Paragraph& cell) { return to_markdown(cell); });
}

std::string table_markdown(const Table& table, FunctionRef<std::string(const Paragraph&)> cell_markdown) {
    const auto cell_text = [&](const TableCell& cell) {
        // A line end or a bare pipe would break the row. The trim comes first, so that the blank
        // line after a paragraph does not turn into spaces.
        return replace_all(replace_all(trim(cell_markdown(cell.content)), "\n", " "), "|", "\\|");
    };
    std::vector<std::string> rows;
    for (const auto& row : table.rows) {
        rows.push_back(join(row, " | ", cell_text));
        // The delimiter row follows the first row, which thereby becomes the header and sets the
        // number of columns.
        if (rows.size() == 1)
            rows.push_back(join(std::views::iota(size_t{0}, row.size()), " | ",
                                [&](size_t column) { return column_delimiter(table.align(column)); }));
    }
    return join(rows, "\n", [](const std::string& row) { return "| " + row + " |"; });
}

TableData table_data(const Table& table) {
    TableData data{.span = table.span, .markdown = to_markdown(table)};
    for (const auto& row : table.rows) {
        // Compared by address, so a later row with the same texts as the first is not taken for
        // the header.
        auto& texts = &row == &table.rows.front() ? data.header : data.rows.emplace_back();
        for (const auto& cell : row)
            texts.emplace_back(trim(cell.content.text()));
    }
    return data;
}

}  // namespace quorbin::tamsi::base::text
