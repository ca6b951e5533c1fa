/*
 * Writes pasted blocks as LaTeX source. A block is dispatched on its type, and lists call back
 * into the same dispatch for their contents with a deeper indent. Text of paragraphs, headings and
 * table cells ends up in one inline writer, which keeps a stack of open commands and changes only
 * what differs between pieces. A table becomes a tabular when its cells allow it and otherwise
 * plain paragraphs, and at the top level the target decides whether the tabular gets a float
 * around it.
 */
#include "latex/paste/write_latex.h"

#include "latex/editing/float.h"
#include "latex/scanner/lexical.h"
#include "support/overloaded.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::paste {

namespace {

/// An inline command that is open while text is written. They nest in this order.
struct Wrap {
    enum class Kind : std::uint8_t { Href, PlainLink, Bold, Italic, Underline, Code } kind;
    SharedString link;

    bool operator==(const Wrap&) const = default;
};

// The fixed order from outside to inside lets inline_text() keep the commands that two
// neighbouring pieces share. Pieces with different addresses share nothing, as the link comes
// first and is compared too.
std::vector<Wrap> wraps_of(const Style& style, bool links) {
    std::vector<Wrap> wanted;
    if (style.link)
        wanted.push_back({links ? Wrap::Kind::Href : Wrap::Kind::PlainLink, *style.link});
    if (style.bold)
        wanted.push_back({Wrap::Kind::Bold, {}});
    if (style.italic)
        wanted.push_back({Wrap::Kind::Italic, {}});
    if (style.underline && !style.link)
        wanted.push_back({Wrap::Kind::Underline, {}});
    if (style.code)
        wanted.push_back({Wrap::Kind::Code, {}});
    return wanted;
}

std::string opening(const Wrap& wrap) {
    switch (wrap.kind) {
    case Wrap::Kind::Href: return "\\href{" + escape_url(wrap.link.view()) + "}{";
    case Wrap::Kind::PlainLink: return "";
    case Wrap::Kind::Bold: return "\\textbf{";
    case Wrap::Kind::Italic: return "\\textit{";
    case Wrap::Kind::Underline: return "\\underline{";
    case Wrap::Kind::Code: return "\\texttt{";
    }
    return "";
}

// A plain link opens with nothing, so its address is written here, after the link's text.
std::string closing(const Wrap& wrap) {
    return wrap.kind == Wrap::Kind::PlainLink ? " (" + escape(wrap.link.view()) + ")" : "}";
}

/// TeX would read a "[" or "*" after `\\` as an argument of the line break.
bool starts_argument(std::string_view text) {
    return text.starts_with('[') || text.starts_with('*');
}

std::string_view heading_command(int level) {
    switch (level) {
    case 1: return "section";
    case 2: return "subsection";
    case 3: return "subsubsection";
    default: return "paragraph";
    }
}

std::string verbatim(const Pre& pre, std::string_view indent) {
    // The environment ends at the first such text, so a block that contains it has to be written
    // line by line instead. In the verbatim form the indent is left out, because its spaces would
    // be printed.
    if (!pre.text.contains("\\end{verbatim}"))
        return "\\begin{verbatim}\n" + pre.text + "\n\\end{verbatim}";
    std::vector<std::string> lines;
    // An empty line gets an empty box, which gives the line break after it a line to end.
    for (const std::string_view line : split(pre.text, '\n'))
        lines.push_back(line.empty() ? "\\mbox{}" : "\\texttt{" + escape(line) + "}");
    return join(lines, "\\\\\n" + std::string(indent));
}

}  // namespace

// Braces and backslashes are percent-encoded, and the percent sign is itself escaped because it
// would start a TeX comment: "a{b" becomes "a\%7Bb". Line ends are dropped.
std::string escape_url(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '#': escaped += "\\#"; break;
        case '%': escaped += "\\%"; break;
        case '\\': escaped += "\\%5C"; break;
        case '{': escaped += "\\%7B"; break;
        case '}': escaped += "\\%7D"; break;
        // TeX reads "^^" and two hexadecimal digits as the character they name, a brace or backslash too.
        case '^': escaped += "\\%5E"; break;
        case '\r':
        case '\n': break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A look goes only if all visible text has it. Blank texts and breaks have no say, and a heading
// with a single bold word keeps that word bold.
Pieces unmarked(Pieces pieces) {
    auto visible = [&](auto flag) {
        return std::ranges::all_of(pieces, [&](const Piece& piece) {
            const auto* text = std::get_if<Text>(&piece);
            return !text || is_blank(text->text) || text->style.*flag;
        });
    };
    const bool all_bold = visible(&Style::bold);
    const bool all_italic = visible(&Style::italic);
    for (Piece& piece : pieces) {
        if (auto* text = std::get_if<Text>(&piece)) {
            text->style.bold = text->style.bold && !all_bold;
            text->style.italic = text->style.italic && !all_italic;
        }
    }
    return pieces;
}

std::string Writer::inline_text(const Pieces& pieces, bool breaks) const {
    std::string out;
    std::vector<Wrap> open;
    bool at_line_start = false;
    auto close_down_to = [&](size_t size) {
        while (open.size() > size) {
            out += closing(open.back());
            open.pop_back();
        }
    };
    for (const Piece& piece : pieces) {
        const auto* text = std::get_if<Text>(&piece);
        if (!text) {
            if (breaks) {
                // Commands are closed before the line break and opened again by the next text that
                // wants them.
                close_down_to(0);
                out += "\\\\\n";
                at_line_start = true;
            } else if (!out.ends_with(' ')) {
                out += ' ';
            }
            continue;
        }
        const std::vector<Wrap> wanted = wraps_of(text->style, links_);
        // Counts the outer commands both pieces have in common. Going from bold italic to bold
        // code keeps 1: the italic is closed, the bold stays open and the code is opened inside
        // it.
        const size_t kept = std::ranges::mismatch(open, wanted).in1 - open.begin();
        close_down_to(kept);
        for (size_t i = kept; i < wanted.size(); ++i) {
            out += opening(wanted[i]);
            open.push_back(wanted[i]);
        }
        if (at_line_start && open.empty() && starts_argument(text->text))
            out += "{}";
        out += escape(text->text);
        at_line_start = false;
    }
    close_down_to(0);
    return out;
}

std::string Writer::block(const Block& block, std::string_view indent) const {
    return match(
        block.value, [&](const Paragraph& paragraph) { return inline_text(paragraph.pieces, true); },
        [&](const Heading& heading) {
            // Bold or italic over the whole heading is removed first, and a break in it becomes a
            // space.
            return "\\" + std::string(heading_command(heading.level)) + "{" +
                   inline_text(unmarked(heading.pieces), false) + "}";
        },
        [&](const List& list) { return this->list(list, indent); },
        [&](const Table& table) { return tabular(table, indent).value_or(paragraphs(table, indent)); },
        [&](const Pre& pre) { return verbatim(pre, indent); });
}

std::string Writer::list(const List& list, std::string_view indent) const {
    // LaTeX reports an error for a list environment without an item.
    if (list.items.empty())
        return "";
    const std::string_view environment = list.ordered ? "enumerate" : "itemize";
    const std::string inner = std::string(indent) + "  ";
    std::string out = "\\begin{" + std::string(environment) + "}\n";
    for (const Blocks& item : list.items) {
        out += inner + "\\item";
        bool first = true;
        for (const Block& block : item) {
            // The inner indent goes to the block's later lines; its first line is placed below.
            std::string written = this->block(block, inner);
            if (written.empty())
                continue;
            // A paragraph that comes first stands on the item's own line, and a later one needs a
            // blank line to be a paragraph of its own. Other blocks start on a new line. Blocks
            // that wrote nothing were passed over, so they do not use up the first place.
            const bool paragraph = std::holds_alternative<Paragraph>(block.value);
            if (first)
                out += paragraph ? " " : "\n" + inner;
            else
                out += paragraph ? "\n\n" + inner : "\n" + inner;
            out += written;
            first = false;
        }
        out += '\n';
    }
    return out + std::string(indent) + "\\end{" + std::string(environment) + "}";
}

std::string Writer::cell(const Blocks& cell) const {
    Pieces pieces;
    flatten(cell, pieces);
    // Breaks become spaces, since a LaTeX line break in a cell would end the table row.
    return inline_text(tidy(std::move(pieces)), false);
}

std::optional<std::string> Writer::tabular(const Table& table, std::string_view indent) const {
    if (table.spans)
        return std::nullopt;
    size_t columns = 0;
    for (const auto& row : table.rows) {
        columns = std::max(columns, row.size());
        for (const Blocks& cell : row) {
            // A cell may hold several paragraphs or headings, or nothing at all; a list, table or
            // preformatted block rules out the grid.
            const bool lines = std::ranges::all_of(cell, [](const Block& block) {
                return std::holds_alternative<Paragraph>(block.value) ||
                       std::holds_alternative<Heading>(block.value);
            });
            if (!lines)
                return std::nullopt;
        }
    }
    // Past this point there is at least one column, which the access to the first cell below
    // relies on.
    if (columns == 0)
        return std::nullopt;
    const std::string inner = std::string(indent) + "  ";
    std::string out = "\\begin{tabular}{" + repeat("l", columns) + "}\n" + inner + "\\hline\n";
    for (const auto& row : table.rows) {
        std::vector<std::string> texts;
        texts.reserve(row.size());
        for (const Blocks& cell : row)
            texts.push_back(this->cell(cell));
        // Short rows are filled with empty cells up to the widest row: in a table of 3 columns, a
        // row with only "a" is written as "a &  & ".
        texts.resize(columns);
        // The row before ends in a line break, and LaTeX looks past the newline and spaces for its
        // argument. The empty group stops it at this cell.
        if (starts_argument(texts.front()))
            texts.front().insert(0, "{}");
        out += inner + join(texts, " & ") + " \\\\\n";
    }
    return out + inner + "\\hline\n" + std::string(indent) + "\\end{tabular}";
}

std::string Writer::paragraphs(const Table& table, std::string_view indent) const {
    std::vector<std::string> rows;
    for (const auto& row : table.rows) {
        std::vector<std::string> texts;
        for (const Blocks& cell : row) {
            // Empty cells and rows without text leave no stray spaces or blank paragraphs.
            if (std::string text = this->cell(cell); !text.empty())
                texts.push_back(std::move(text));
        }
        if (!texts.empty())
            rows.push_back(join(texts, " "));
    }
    return join(rows, "\n\n" + std::string(indent));
}

std::string Writer::top_block(const Block& block) const {
    const auto* table = std::get_if<Table>(&block.value);
    if (!table || target_ == PasteTarget::NoFloat)
        return this->block(block, "");
    // Indented by two spaces because the grid stands inside the float. Without a grid, block()
    // writes the table as paragraphs, with no float.
    const auto grid = tabular(*table, "  ");
    if (!grid)
        return this->block(block, "");
    const editing::FloatEnv environment{.wide = target_ == PasteTarget::WideFloat};
    return join(std::vector<std::string>{environment.begin(editing::FloatKind::Table), "  \\centering",
                                         "  " + *grid, environment.end(editing::FloatKind::Table)},
                "\n");
}

}  // namespace quorbin::latex::paste
