#include "../../latex/rules/shown_as_source.h"
#include "latex/editing/float.h"
#include "latex/projection/lexer.h"
#include "latex/projection/projection.h"
#include "latex/rules/balance.h"
#include "latex/rules/cell.h"
#include "latex/rules/commands.h"
#include "latex/rules/edit.h"
#include "latex/rules/keys.h"
#include "latex/rules/paste.h"
#include "latex/rules/replace.h"
#include "latex/rules/special.h"
#include "latex/rules/table.h"
#include "latex/rules/typing.h"
#include "support/utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Random documents, selections and actions of the visual editor: an edit a rule gives stays inside the text
// and the chunks the action stands in, leaves balanced LaTeX balanced, and following it incrementally gives
// the model that reading the new text afresh gives. A refusal carries a sentence and no edit, so it changes
// nothing. Where the view shows LaTeX or a comment as it is, or the edit takes out characters special to TeX
// that the view shows, the user edits source, and balance is theirs to keep.
namespace {

using namespace quorbin::latex;
using projection::Projection;
using quorbin::Range;
using quorbin::utf8::floor_boundary;
using rules::Edit;
using rules::RuleOutcome;
using rules::testing::shown_as_source;

constexpr int most_pieces = 10;
constexpr int most_actions = 6;

/// Balanced pieces of the constructs the visual editor renders; raw bytes from the input go between them.
constexpr std::string_view pieces[] = {
    "Plain words here. ",
    "Some \\textbf{bold text} and \\emph{emphasis}. ",
    "A formula $x + y$ inline and \\(a_b\\). ",
    "Code \\verb|a+b| and \\verb+c|d+ here. ",
    "\\textit{nested \\textbf{deep} words} end. ",
    "50\\% of \\LaTeX{} and ``quoted'' text~\\ref{x}. ",
    "\n\n",
    "\r\n\r\n",
    "\n\n\\section{A heading}\\label{s}\n\n",
    "\n\n\\subsection*{Starred \\emph{title}}\n\n",
    "\n\n\\begin{itemize}\n\\item first one\n\\item second \\textbf{two}\n\\end{itemize}\n\n",
    // A piece over two lines is one piece, as are those below it.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "\n\n\\begin{enumerate}\n\\item outer\n\\begin{enumerate}\n\\item inner\n\\item \n\\end{enumerate}\n"
    "\\end{enumerate}\n\n",
    "\n\n\\begin{description}\n\\item[Term] meaning\n\\end{description}\n\n",
    "\n\n\\begin{tabular}{cc}\na & b \\\\\nc & \\textbf{d} \\\\\n\\end{tabular}\n\n",
    "\n\n\\begin{tabular}{|l|c|r|}\\hline\na & b & c \\\\ \\cline{1-1} \\cline{3-3}\n"
    "\\multicolumn{2}{c}{wide} & e \\\\\n\\hline\n\\end{tabular}\n\n",
    "\n\n\\begin{table}\n\\centering\n\\caption{A table}\n\\label{t}\n\\begin{tabular}{ll}\n\\toprule\n"
    "x & y \\\\\n\\midrule\n$z$ & \\verb|w| \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n\n",
    "\n\n\\begin{figure}\n\\centering\n\\includegraphics[width=0.5\\textwidth]{a.png}\n\\caption{An image}"
    "\\label{f}\n\\end{figure}\n\n",
    "\n\n\\begin{quote}\nQuoted text.\n\\end{quote}\n\n",
    "\n\n\\begin{equation}\nx = y \\label{e}\n\\end{equation}\n\n",
    "\n\n\\[ a + b \\]\n\n",
    "\n\n\\begin{theorem}[Zorn]\nEvery chain.\n\\end{theorem}\n\n",
    "\n\n% a comment line\n\n",
};

constexpr std::string_view typings[] = {"x", "word", "",   "a b", "50% of a_b", "y\nz",       "\n\n",
                                        "$", "&",    "\"", "|",   "{",          "}",          "\\",
                                        "#", "~",    "[",  "é",   "\t",         "\\textbf{b}"};

/// Random UTF-8 without NUL bytes: the grammar ends a `%` comment at one, where TeX goes on to the line's
/// end.
std::string random_text(FuzzedDataProvider& input, std::size_t most) {
    std::string text = quorbin::utf8::decode_lossy(input.ConsumeRandomLengthString(most));
    std::ranges::replace(text, '\0', ' ');
    return text;
}

[[noreturn]] void fault(const char* what, std::string_view text, Range selection, std::string_view detail) {
    std::fprintf(stderr, "%s at %zu..%zu of\n", what, selection.start, selection.end);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputs("\n---\n", stderr);
    std::fwrite(detail.data(), 1, detail.size(), stderr);
    std::fputs("\n", stderr);
    std::abort();
}

/// Whether the selection touches text the view shows with characters special to TeX in it, such as the
/// braces of an unknown command's argument or the name of an environment written inside a paragraph: the
/// user edits that text as it stands, and may unbalance the LaTeX. A caret counts where it stands inside
/// such text.
bool shows_markup(const Projection& projection, Range selection) {
    const auto chunks = projection.chunks();
    for (std::size_t chunk = projection.chunk_at(projection::At{selection.start});
         chunk < chunks.size() &&
         chunks[chunk].start().value() < std::max(selection.end, selection.start + 1);
         ++chunk) {
        for (const auto& leaf : projection.view(chunk)->leaves)
            for (const auto& segment : leaf.segments) {
                const std::size_t start = chunks[chunk].at(segment.source.start).value();
                const std::size_t end = chunks[chunk].at(segment.source.end).value();
                const bool touched = selection.empty() ? start < selection.start && selection.start < end
                                                       : start < selection.end && selection.start < end;
                if (segment.is_text() && touched &&
                    projection.source().substr(start, end - start).find_first_of("{}\\$&%#[]") !=
                        std::string::npos)
                    return true;
            }
    }
    return false;
}

/// Whether the range reaches into an atom. The find bar leaves such matches (a formula, a chip) itself,
/// before it asks the rule.
bool in_atom(const Projection& projection, Range range) {
    const auto chunks = projection.chunks();
    for (std::size_t chunk = projection.chunk_at(projection::At{range.start});
         chunk < chunks.size() && chunks[chunk].start().value() < range.end; ++chunk) {
        for (const auto& leaf : projection.view(chunk)->leaves)
            for (const auto& segment : leaf.segments)
                if (segment.atom() && chunks[chunk].at(segment.source.start).value() < range.end &&
                    range.start < chunks[chunk].at(segment.source.end).value())
                    return true;
    }
    return false;
}

/// Whether the text is balanced LaTeX that leaves what follows it alone: no comment or escape runs on.
bool stands_alone(std::string_view text) {
    return projection::balanced(text) && !projection::balanced(std::string(text) + "}");
}

/// The model after following an edit must be the one a fresh reading gives.
void expect_fresh(const Projection& followed, Range selection, const char* after_action) {
    const std::string& text = followed.source();
    Projection fresh;
    fresh.sync(
        1, [&] { return text; }, projection::At{selection.start}, projection::At{selection.end}, false);
    if (followed.chunks().size() != fresh.chunks().size())
        fault("chunk count differs from a fresh reading", text, selection, "");
    for (std::size_t i = 0; i < fresh.chunks().size(); ++i) {
        if (followed.chunks()[i].span != fresh.chunks()[i].span)
            fault("chunk differs from a fresh reading", text, selection, std::to_string(i));
        const auto& mine = followed.view(i)->leaves;
        const auto& theirs = fresh.view(i)->leaves;
        if (mine.size() != theirs.size()) {
            std::string leaves = "chunk " + std::to_string(i) + "\nfollowed:";
            for (const auto& leaf : mine)
                leaves += "\n  [" + leaf.text + "]";
            leaves += "\nfresh:";
            for (const auto& leaf : theirs)
                leaves += "\n  [" + leaf.text + "]";
            fault(after_action, text, selection, "leaf count differs from a fresh reading in " + leaves);
        }
        for (std::size_t leaf = 0; leaf < mine.size(); ++leaf)
            if (mine[leaf].text != theirs[leaf].text || mine[leaf].source != theirs[leaf].source)
                fault("leaf differs from a fresh reading", text, selection, mine[leaf].text);
    }
}

struct Round {
    std::string& text;
    Projection& projection;
    std::uint64_t& version;
    Range selection;
    bool was_balanced = false;
    bool in_source = false;

    /// Where the action stands: the selection, or the matches of a Replace All.
    std::optional<Range> scope;

    /// The source from the start of the chunk before the scope's to the end of the chunk after it.
    Range neighbourhood() const {
        const Range place = scope.value_or(selection);
        const auto chunks = projection.chunks();
        if (chunks.empty())
            return {0, text.size()};
        const std::size_t first = projection.chunk_at(projection::At{place.start});
        const std::size_t last = projection.chunk_at(projection::At{place.end});
        const std::size_t start = first == 0 ? 0 : chunks[first - 1].start().value();
        const std::size_t end = last + 1 >= chunks.size() ? text.size() : chunks[last + 1].end().value();
        return {start, end};
    }

    /// Checks an accepted edit and applies it as the editor does.
    void accept(const char* what, const Edit& given, bool must_balance = true) {
        const Edit edit = given.with_line_ends_of(text);
        if (edit.range.start > edit.range.end || edit.range.end > text.size())
            fault(what, text, selection, "edit outside the text");
        if (floor_boundary(text, edit.range.start) != edit.range.start ||
            floor_boundary(text, edit.range.end) != edit.range.end || !quorbin::utf8::is_valid(edit.text))
            fault(what, text, selection, "edit splits a character");
        const Range around = neighbourhood();
        // An edit that only moves the caret may move it anywhere.
        const bool changes = !edit.range.empty() || !edit.text.empty();
        if (changes && (edit.range.start < around.start || edit.range.end > around.end))
            fault(what, text, selection,
                  "edit over " + std::to_string(edit.range.start) + ".." + std::to_string(edit.range.end) +
                      " reaches beyond the chunks it acts in: " + edit.text);
        std::string changed = rules::after(text, edit);
        if (edit.selection.start > edit.selection.end || edit.selection.end > changed.size())
            fault(what, text, selection, "selection outside the changed text");
        if (must_balance && was_balanced && !in_source && !shows_markup(projection, edit.range) &&
            !projection::balanced(changed))
            fault(what, text, selection,
                  "unbalanced by " + edit.text + " over " + std::to_string(edit.range.start) + ".." +
                      std::to_string(edit.range.end) + ":\n" + changed);
        text = std::move(changed);
        selection = edit.selection;
        projection.sync(
            ++version, [&] { return text; }, projection::At{selection.start}, projection::At{selection.end},
            false);
        expect_fresh(projection, selection, what);
    }

    void accept(const char* what, const std::optional<Edit>& edit, bool must_balance = true) {
        if (edit)
            accept(what, *edit, must_balance);
    }

    void accept(const char* what, const RuleOutcome& outcome) {
        if (const Edit* edit = outcome.as_edit())
            accept(what, *edit);
        else if (const std::string* refusal = outcome.refusal(); refusal && refusal->empty())
            fault(what, text, selection, "a refusal without a sentence");
    }
};

rules::table::TableCommand table_command(FuzzedDataProvider& input) {
    using namespace rules::table;
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: return {static_cast<Shape>(input.ConsumeIntegralInRange(0, 5))};
    case 1: return {static_cast<projection::table::Align>(input.ConsumeIntegralInRange(0, 2))};
    case 2: return {static_cast<BorderStyle>(input.ConsumeIntegralInRange(0, 3))};
    case 3: return {static_cast<CaptionPlace>(input.ConsumeIntegralInRange(0, 1))};
    default: return {TableCommand::DeleteTable{}};
    }
}

void act(Round& round, FuzzedDataProvider& input) {
    const Projection& projection = round.projection;
    const Range selection = round.selection;
    const std::string typing =
        input.ConsumeBool()
            ? std::string(typings[input.ConsumeIntegralInRange<std::size_t>(0, std::size(typings) - 1)])
            : random_text(input, 12);
    // Text that is not balanced LaTeX by itself may leave the document unbalanced wherever it goes.
    const bool whole = stands_alone(typing);
    switch (input.ConsumeIntegralInRange(0, 12)) {
    case 0:
        round.accept("replace",
                     rules::balance::replace_balanced(projection, selection.start, selection.end, typing),
                     whole);
        break;
    case 1: {
        // As the editor types: the prose form of the text, through the typing rules.
        const std::string prose = rules::special::in_prose(projection, selection, typing).value_or(typing);
        round.accept("typing", rules::typed(projection, selection, prose), stands_alone(prose));
        break;
    }
    case 2: {
        const Edit deletion = rules::balance::cell::char_in_cell(projection, selection.start, selection.end);
        if (deletion.range == selection && !deletion.text.empty())
            round.accept("deletion in a cell", deletion);
        break;
    }
    case 3:
        if (rules::balance::unpaired(projection, selection.start, selection.end).empty())
            round.accept("enter",
                         rules::keys::enter(projection, selection.start, selection.end, input.ConsumeBool()));
        break;
    case 4: {
        const bool forward = input.ConsumeBool();
        round.accept(
            forward ? "delete" : "backspace",
            rules::keys::delete_at(projection, selection.start, selection.end, forward, input.ConsumeBool()));
        break;
    }
    case 5:
        round.accept("tab",
                     rules::keys::tab(projection, selection.start, selection.end, input.ConsumeBool()));
        break;
    case 6:
        round.accept("paste", rules::pasted_text(projection, selection, typing, input.ConsumeBool()), whole);
        break;
    case 7:
        round.accept("table command", rules::table::command(projection, selection.end, table_command(input)));
        break;
    case 8: {
        std::vector<Range> matches;
        const std::size_t count = input.ConsumeIntegralInRange(1, 4);
        std::size_t at = 0;
        for (std::size_t i = 0; i < count && at < round.text.size(); ++i) {
            const std::size_t start =
                floor_boundary(round.text, at + input.ConsumeIntegralInRange<std::size_t>(0, 40));
            const std::size_t end =
                floor_boundary(round.text, start + input.ConsumeIntegralInRange<std::size_t>(1, 6));
            if (end > start && !in_atom(projection, {start, end}))
                matches.push_back({start, end});
            at = end;
        }
        if (matches.empty())
            break;
        round.scope = Range{matches.front().start, matches.back().end};
        const auto replaced = rules::replace::replace_each(projection, matches, typing);
        if (replaced.left.size() > matches.size())
            fault("replace all", round.text, selection, "more matches left than given");
        // A match in text shown as LaTeX source is the user's own source edit, whose balance is theirs.
        const bool in_shown_source = std::ranges::any_of(matches, [&](Range match) {
            return shown_as_source(projection, match.start) || shown_as_source(projection, match.end);
        });
        round.accept("replace all", replaced.edit, whole && !in_shown_source);
        break;
    }
    case 9: {
        using rules::balance::commands::CommandKind;
        const auto kind = static_cast<CommandKind>(input.ConsumeIntegralInRange(0, 6));
        // A command of each kind, as the editor's commands of that kind would write it.
        const auto run = [kind](std::string_view text, Range range) -> quorbin::Result<Edit> {
            const std::string_view selected = text.substr(range.start, range.size());
            switch (kind) {
            case CommandKind::FigureBlock: {
                // A block goes on lines of its own.
                const bool line_start = range.start == 0 || text[range.start - 1] == '\n';
                const bool line_end =
                    range.end == text.size() || text[range.end] == '\n' || text[range.end] == '\r';
                return rules::insert(
                    range.start, range.end,
                    std::string(line_start ? "" : "\n") +
                        "\\begin{figure}\n\\centering\n\\includegraphics{a.png}\n\\end{figure}" +
                        (line_end ? "" : "\n"));
            }
            case CommandKind::Insert: return rules::insert(range.start, range.end, "\\ref{x}");
            case CommandKind::WrapBlock:
            case CommandKind::LineCommand: {
                const auto [first, last] = rules::balance::commands::lines(text, range);
                return Edit::around({first, last}, "\\begin{center}\n", text.substr(first, last - first),
                                    "\n\\end{center}");
            }
            default: return Edit::around(range, "\\textbf{", selected, "}");
            }
        };
        static constexpr const char* names[] = {"figure block", "wrap block",   "insert",  "inline wrap",
                                                "key command",  "line command", "emphasis"};
        round.accept(
            names[static_cast<int>(kind)],
            rules::balance::commands::command(projection, selection.start, selection.end, kind, run));
        break;
    }
    case 10: {
        const std::string copied = rules::balance::fragment(projection, selection.start, selection.end);
        if (!quorbin::utf8::is_valid(copied))
            fault("copy", round.text, selection, copied);
        if (round.was_balanced && !round.in_source && copied.find('\t') == std::string::npos &&
            (projection::balanced(round.text.substr(selection.start, selection.size())) ||
             !rules::balance::unpaired(projection, selection.start, selection.end).empty()) &&
            !projection::balanced(copied))
            fault("copy", round.text, selection, copied);
        break;
    }
    case 11: {
        // A new table, placed as the visual editor places a block.
        const std::size_t rows = input.ConsumeIntegralInRange(1, 4);
        const std::size_t columns = input.ConsumeIntegralInRange(1, 4);
        const quorbin::latex::editing::FloatEnv environment{input.ConsumeBool()};
        round.accept("table", rules::balance::commands::command(
                                  projection, selection.start, selection.end,
                                  rules::balance::commands::CommandKind::FigureBlock,
                                  [&](std::string_view text, Range range) {
                                      return rules::table::wrap(text, range, rows, columns, environment);
                                  }));
        break;
    }
    default:
        round.accept("before composition", rules::before_composition(projection, selection, typing), whole);
        break;
    }
}

std::pair<std::size_t, std::size_t> body(const Projection& projection) {
    const std::string& text = projection.source();
    const std::size_t first = std::min<std::size_t>(projection.body_start().value(), text.size());
    std::size_t last = text.size();
    const auto chunks = projection.chunks();
    if (!chunks.empty() && chunks.back().span.kind == projection::ChunkKind::DocumentEnd) {
        last = chunks.back().start().value();
        if (last > 0 && text[last - 1] == '\n')
            --last;
        if (last > 0 && text[last - 1] == '\r')
            --last;
    }
    return {first, std::max(first, last)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string text;
    if (input.ConsumeBool())
        text = "\\documentclass{article}\n\\begin{document}\n";
    const int count = input.ConsumeIntegralInRange(1, most_pieces);
    for (int i = 0; i < count; ++i) {
        text += pieces[input.ConsumeIntegralInRange<std::size_t>(0, std::size(pieces) - 1)];
        if (input.ConsumeIntegralInRange(0, 3) == 0)
            text += random_text(input, 8);
    }
    if (text.starts_with("\\documentclass") && input.ConsumeBool())
        text += "\n\\end{document}\n";

    Projection projection;
    std::uint64_t version = 0;
    for (int action = 0; action < most_actions && input.remaining_bytes() > 0; ++action) {
        projection.sync(++version, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        // The editor's selection stays in the body: past the preamble, and before the line break that ends
        // the last line before `\end{document}`.
        const auto [first, last] = body(projection);
        const std::size_t a = floor_boundary(text, input.ConsumeIntegralInRange<std::size_t>(first, last));
        const std::size_t b =
            input.ConsumeBool()
                ? a
                : floor_boundary(text, input.ConsumeIntegralInRange<std::size_t>(first, last));
        projection.sync(
            version, [&] { return text; }, projection::At{std::min(a, b)}, projection::At{std::max(a, b)},
            false);
        const auto [from, to] =
            projection.shown_selection(projection::At{std::min(a, b)}, projection::At{std::max(a, b)});
        projection.sync(version, [&] { return text; }, from, to, false);
        Round round{text, projection, version, {std::min(from, to).value(), std::max(from, to).value()}};
        round.was_balanced = projection::balanced(text);
        round.in_source = shown_as_source(projection, round.selection.start) ||
                          shown_as_source(projection, round.selection.end) ||
                          shows_markup(projection, round.selection);
        act(round, input);
    }
    return 0;
}
