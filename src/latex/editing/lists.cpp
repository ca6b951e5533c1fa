/*
 * Turns list commands into an `Edit`: a replacement text, the range it replaces and the selection
 * afterwards. Each command parses the text into a `Source`, picks the list or item that the
 * selection lies in, and then wraps lines, renames the environment or moves items. Most of them
 * build their output line by line in a `Rewrite`, which maps the selection as lines are copied, so
 * a line taken from the source should go through `copy` if the caret may be on it. `Source` and
 * `Rewrite` hold views, so the text must outlive both.
 */
#include "latex/editing/lists.h"

#include "latex/editing/lines.h"
#include "latex/editing/list_scopes.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/core.h>

namespace quorbin::latex::editing {

namespace {

std::string begin_of(std::string_view name) {
    return fmt::format("\\begin{{{}}}", name);
}

std::string end_of(std::string_view name) {
    return fmt::format("\\end{{{}}}", name);
}

/// A text with its lists.
struct Source : Lists {
    // The base is built before `text` is set, so it takes the parameter and not the member.
    explicit Source(std::string_view source) : Lists(source), text(source) {}

    /// The line without its line break; empty past the last.
    std::string_view line(size_t index) const {
        // `starts_item_text` and `take_out` rely on the empty result, asking for the line after
        // the last one without a check.
        return index < lines.size()
                   ? without_suffix(slice(text, {lines[index].start, lines[index].end}), "\r")
                   : "";
    }

    /// The bytes of a run of lines, with their line breaks.
    Range bytes(Range run) const { return {lines[run.start].start, lines[run.end - 1].next}; }

    /// The run of lines without the blank ones at its ends.
    Range trimmed(Range run) const {
        while (!run.empty() && is_blank(line(run.start)))
            ++run.start;
        while (!run.empty() && is_blank(line(run.end - 1)))
            --run.end;
        return run;
    }

    /// Whether the `\begin` and `\end` lines hold nothing that would be lost with them.
    bool is_bare(const ListScope& scope) const {
        // `\begin{itemize}[nosep]` is bare, but `\begin{itemize} % note` is not, as the comment
        // would be lost.
        const auto options = strip_prefix(trim(line(scope.first_line)), begin_of(scope.name));
        return options && (options->empty() || (options->starts_with('[') && options->ends_with(']'))) &&
               trim(line(scope.last_line)) == end_of(scope.name);
    }

    std::string_view text;
};

/// Builds the replacement for a run of lines, carrying the selection along with the lines that it copies.
class Rewrite {
public:
    Rewrite(std::string_view text, Range range, Range selection)
        : text_(text), range_(range), selection_(selection) {}

    /// Where the next line will start in the document.
    size_t position() const { return range_.start + output_.size(); }

    /// Adds a new line.
    void push(std::string_view line = "") { output_.append(line).push_back('\n'); }

    /// Adds `line`, a view into the text, with `prefix` in place of its first `cut` bytes.
    void copy(std::string_view line, size_t cut = 0, std::string_view prefix = "") {
        // The prefix goes in first, so that `position()` below is where the kept part of the line
        // will start.
        output_ += prefix;
        const Range source = range_in(text_, line);
        const auto follow = [&](size_t offset, std::optional<size_t>& mapped) {
            // The first copied line that touches the offset decides. For a line at 10 with 2 bytes
            // cut, offset 15 lands 3 bytes past the prefix; an offset among the cut bytes lands
            // right after the prefix.
            if (!mapped && source.touches(offset))
                mapped = position() + saturating_sub(offset, source.start + cut);
        };
        // Both ends are mapped before the line is added, as `position()` moves with the output.
        follow(selection_.start, start_);
        follow(selection_.end, end_);
        push(slice_from(line, cut));
    }

    void copy(const Source& source, Range run) {
        for (size_t index = run.start; index < run.end; ++index)
            copy(source.line(index));
    }

    /// Removes the last line break, for a range that stops short of its own.
    void pop() { output_.pop_back(); }

    /// An end of the selection that lay on no copied line goes to that end of `fallback`.
    Edit finish(Range fallback) && {
        const size_t start = start_.value_or(fallback.start);
        // Lines can be copied in another order than they had, so the end is kept from falling
        // before the start.
        return {std::move(output_), range_, {start, std::max(start, end_.value_or(fallback.end))}};
    }

private:
    std::string_view text_;
    Range range_;
    Range selection_;
    std::string output_;
    std::optional<size_t> start_;
    std::optional<size_t> end_;
};

void reindent_lines(Rewrite& rewrite, const Source& source, Range run, ItemMove move) {
    for (size_t index = run.start; index < run.end; ++index) {
        const auto line = source.line(index);
        // Blank lines get no indentation, which would only be trailing white space.
        if (move == ItemMove::Indent)
            rewrite.copy(line, 0, is_blank(line) ? "" : indent_unit);
        else
            rewrite.copy(line, line.starts_with(indent_unit) ? indent_unit.size()
                                                             : std::min(line_indent(line), 1uz));
    }
}

/// The selection, or its start if it reaches beyond the run of lines.
Range confined(const Source& source, Range selection, Range run) {
    return source.bytes(run).contains(selection.end) ? selection : Range::at(selection.start);
}

Edit nest(const Source& source, const ListScope& scope, size_t item, Range selection) {
    const Range run{scope.items[item], scope.item_end(item)};
    // The last line above the item that is not blank. The item before it starts with an `\item`
    // line, so the trimmed run is never empty; `item` must be above 0.
    const size_t above = source.trimmed({scope.items[item - 1], run.start}).end - 1;
    // If the item above ends with a nested list of the same kind, the item joins that list rather
    // than starting a second one.
    const bool joins_sub_list = std::ranges::any_of(source.scopes, [&](const ListScope& other) {
        return other.last_line == above && other.name == scope.name && other.parent &&
               &source.scopes[*other.parent] == &scope;
    });
    const std::string indent(indentation(source.line(run.start)));

    // When joining, the range starts at the nested list's `\end` line, which is written again
    // after the item. Blank lines between the two are not copied.
    const Range range = source.bytes({joins_sub_list ? above : run.start, run.end});
    Rewrite rewrite(source.text, range, confined(source, selection, run));
    if (!joins_sub_list)
        rewrite.push(indent + begin_of(scope.name));
    reindent_lines(rewrite, source, run, ItemMove::Indent);
    rewrite.push(joins_sub_list ? std::string(source.line(above)) : indent + end_of(scope.name));
    return std::move(rewrite).finish(Range::at(range.start));
}

std::optional<Edit> lift(const Source& source, const ListScope& scope, size_t first, Range selection) {
    const size_t end_line = source.line_of(selection.end);
    // Items up to the one at the end of the selection move together, but only if that end is in
    // the same list; otherwise just the first one moves.
    const size_t last =
        source.item_at(end_line) == &scope ? std::max(first, scope.item_of(end_line).value_or(0)) : first;
    const bool items_before = first > 0;
    const bool items_after = last + 1 < scope.items.size();
    // With no items left on either side, the `\begin` and `\end` lines disappear, so they must
    // hold nothing else. In the other cases they are kept or written again.
    if (!items_before && !items_after && !source.is_bare(scope))
        return std::nullopt;

    const Range run{scope.items[first], scope.item_end(last)};
    // Lifting `b` out of `a`, `b`, `c` replaces only the lines of `b`: an `\end` goes before it
    // and a `\begin` after it, and the old `\begin` and `\end` now enclose `a` and `c`. On a side
    // without items, the range takes in the old line instead.
    const Range range = source.bytes(
        {items_before ? run.start : scope.first_line, items_after ? run.end : scope.last_line + 1});
    Rewrite rewrite(source.text, range, confined(source, selection, run));
    if (items_before)
        rewrite.push(source.line(scope.last_line));
    reindent_lines(rewrite, source, run, ItemMove::Outdent);
    if (items_after)
        rewrite.push(source.line(scope.first_line));
    // Lines between `\begin` and the first item are in the range only when that item moves. They
    // follow it, and so stay inside the list if other items remain.
    if (!items_before)
        rewrite.copy(source, {scope.first_line + 1, run.start});  // Settings and comments.
    return std::move(rewrite).finish(Range::at(range.start));
}

std::optional<Edit> move_item(const Source& source, Range selection, ItemMove move) {
    // An allowed move implies that a list and an item were found on this line, so the dereferences
    // below hold.
    const ItemMoves allowed = source.item_moves(selection.start);
    if (!(move == ItemMove::Indent ? allowed.indent : allowed.outdent))
        return std::nullopt;
    const size_t line = source.line_of(selection.start);
    const ListScope& scope = *source.item_at(line);
    const size_t item = *scope.item_of(line);
    return move == ItemMove::Indent ? nest(source, scope, item, selection)
                                    : lift(source, scope, item, selection);
}

/// Copies the lines of one item without its `\item`, as a paragraph at `indent`.
void copy_as_paragraph(Rewrite& rewrite, const Source& source, Range run, std::string_view indent) {
    const auto first = source.line(run.start);
    const size_t cut = *item_text(first);
    Range rest{run.start + 1, source.trimmed(run).end};
    // An `\item` with text, or with nothing at all after it, keeps its line. One whose text starts
    // further down loses the line, together with the blank lines that follow it.
    if (cut < first.size() || rest.empty())
        rewrite.copy(first, cut, indent);
    else
        rest = source.trimmed(rest);

    // Later lines lose only the depth that the item had beyond the paragraph. With the item at 2
    // and the paragraph at 0, a line indented by 4 keeps 2.
    const size_t depth = saturating_sub(line_indent(first), indent.size());
    for (size_t index = rest.start; index < rest.end; ++index)
        rewrite.copy(source.line(index), std::min(line_indent(source.line(index)), depth));
}

/// Makes paragraphs of the selected items, or lifts them if the list is nested.
std::optional<Edit> take_out(const Source& source, const ListScope& scope, Range selection) {
    if (scope.items.empty() || !source.is_bare(scope))
        return std::nullopt;
    if (scope.parent)
        return move_item(source, selection, ItemMove::Outdent);

    // A selection that starts before the first item, as on the `\begin` line, counts from that
    // item.
    const size_t first = scope.item_of(source.line_of(selection.start)).value_or(0);
    const size_t last =
        std::max(first, scope.item_of(source.line_of(last_selected(source.text, selection))).value_or(0));
    const bool items_after = last + 1 < scope.items.size();
    const std::string indent(indentation(source.line(scope.first_line)));

    const Range extent = source.extent(scope);
    // The range stops before the line break of the `\end` line, which stays in the document. The
    // output must allow for that break at its end.
    Rewrite rewrite(source.text, {extent.start, line_end(source.text, extent.end)}, selection);
    // The items before the selection keep the old `\begin` line and get an `\end` of their own,
    // then a blank line so that the paragraph stands apart.
    if (first > 0) {
        rewrite.copy(source, {scope.first_line, scope.items[first]});
        rewrite.push(indent + end_of(scope.name));
        rewrite.push();
    } else if (scope.first_line > 0 && !is_blank(source.line(scope.first_line - 1))) {
        rewrite.push();
    }

    const size_t paragraphs_start = rewrite.position();
    for (size_t item = first; item <= last; ++item) {
        if (item > first)
            rewrite.push();
        copy_as_paragraph(rewrite, source, {scope.items[item], scope.item_end(item)}, indent);
    }

    if (items_after) {
        rewrite.push();
        // The remaining items reopen the list with the source's own `\begin` line, so its options
        // are repeated.
        rewrite.push(source.line(scope.first_line));
    }
    if (first == 0)
        rewrite.copy(source, {scope.first_line + 1, scope.items[0]});  // Settings and comments.
    if (items_after)
        rewrite.copy(source, {scope.items[last + 1], scope.last_line + 1});
    // The break after the old `\end` line already ends the output, so the last one here goes. It
    // is kept only when text follows the list directly, where the two breaks make a blank line
    // after the paragraph.
    if (items_after || is_blank(source.line(scope.last_line + 1)))
        rewrite.pop();
    return std::move(rewrite).finish(Range::at(paragraphs_start));
}

Edit switch_kind(const Source& source, const ListScope& scope, Range selection, std::string_view name) {
    const Range extent = source.extent(scope);
    const auto name_in = [&](size_t line) {
        // A scope's first and last lines start with `\begin{` and `\end{`, so the first brace on
        // each opens the name.
        return Range::sized(source.text.find('{', source.lines[line].start) + 1, scope.name.size());
    };
    const Range begin = name_in(scope.first_line);
    const Range end = name_in(scope.last_line);

    Edit edit{std::string(slice(source.text, extent)), extent, selection};
    // The later name is replaced first, so that the offsets of the earlier one still hold in the
    // edited text.
    for (const Range old_name : {end, begin}) {
        edit.text.replace(old_name.start - extent.start, old_name.size(), name);
        // An offset after the name moves by the difference in length, 2 from `itemize` to
        // `enumerate`. One inside it stays, but no further on than the end of the new name.
        for (size_t* offset : {&edit.selection.start, &edit.selection.end})
            *offset = *offset >= old_name.end ? *offset - old_name.size() + name.size()
                                              : std::min(*offset, old_name.start + name.size());
    }
    return edit;
}

Edit wrap_in_list(std::string_view text, Range selection, std::string_view name) {
    const Range range = line_at(text, selection.start).hull(line_at(text, last_selected(text, selection)));
    const auto block = slice(text, range);
    auto items = lines(block);
    // Each line that is not blank becomes one item, and the blank ones are dropped.
    std::erase_if(items, is_blank);
    const std::string indent(items.empty() ? indentation(block) : slice_to(items[0], shared_indent(items)));
    const auto prefix = fmt::format("{}{}\\item ", indent, indent_unit);

    Rewrite rewrite(text, range, selection);
    rewrite.push(indent + begin_of(name));
    // Taken before any item is written: the place just after the first `\item `, where the caret
    // goes if its own line was blank.
    const size_t text_start = rewrite.position() + prefix.size();
    if (items.empty())
        rewrite.push(prefix);
    for (const auto item : items)
        rewrite.copy(item, line_indent(item), prefix);
    // Before the line break of the last item.
    const size_t text_end = rewrite.position() - 1;
    rewrite.push(indent + end_of(name));
    // The range ends before the line break of its last line, so the output must not add one.
    rewrite.pop();
    return std::move(rewrite).finish({text_start, selection.empty() ? text_start : text_end});
}

/// Whether `caret` stands before the first character of the item on `line`, which may be on a later line.
bool starts_item_text(const Source& source, size_t line, size_t caret) {
    const size_t offset = *item_text(source.line(line));
    if (caret == source.lines[line].start + offset)
        return true;
    // After a bare `\item`, the text starts on the next line that is not blank, unless that line
    // begins another item or closes an environment. If no such line exists, `next` is empty and
    // the check on `rest` comes before `lines` is indexed.
    const Range rest = source.trimmed({line + 1, source.lines.size()});
    const auto next = source.line(rest.start);
    return !rest.empty() && is_blank(slice_from(source.line(line), offset)) && !item_text(next) &&
           !ended_environment(next) && caret == source.lines[rest.start].start + line_indent(next);
}

}  // namespace

Edit toggle_list(std::string_view text, Range selection, ListKind kind) {
    const std::string_view name = kind == ListKind::Itemize ? "itemize" : "enumerate";
    const Source source(text);
    const ListScope* innermost = nullptr;
    for (const ListScope& scope : source.scopes) {
        const Range extent = source.extent(scope);
        // `description` lists are passed over, so a selection in one acts on the list around it,
        // or is wrapped if there is none. The `\begin` and `\end` lines count as part of a list
        // here.
        if (scope.name != "description" && extent.contains(selection) &&
            (!innermost || extent.size() < source.extent(*innermost).size()))
            innermost = &scope;
    }
    if (!innermost)
        return wrap_in_list(text, selection, name);
    if (innermost->name != name)
        return switch_kind(source, *innermost, selection, name);
    // If the items cannot be taken out, the text stays as it is and the edit only sets the
    // selection.
    return take_out(source, *innermost, selection).value_or(Edit::select(selection));
}

std::optional<Edit> indent_item(std::string_view text, Range selection, ItemMove move) {
    // Both ends are rounded down to the start of a UTF-8 character before they are mapped.
    selection = {utf8::floor_boundary(text, selection.start), utf8::floor_boundary(text, selection.end)};
    return move_item(Source(text), selection, move);
}

std::optional<Edit> leave_list(std::string_view text, size_t caret) {
    const Source source(text);
    const size_t line = source.line_of(caret);
    const ListScope* scope = source.item_at(line);
    // An empty result of `item_of` also differs from 0, so a caret before the first item is
    // refused and `items[0]` exists in the check after it.
    if (!scope || scope->name == "description" || scope->item_of(line) != 0uz ||
        !starts_item_text(source, scope->items[0], caret))
        return std::nullopt;
    return take_out(source, *scope, Range::at(caret));
}

}  // namespace quorbin::latex::editing
