/*
 * Turns a formatting command on or off by computing a single `Edit`. `toggle_format` checks the
 * selection and drops a comment at its end, then a `Toggle` scans the whole text and picks a case
 * by the innermost brace group at each end of the selection. Ends in different groups lead to a
 * merge or an error; ends in the same group lead to a split, an unwrapping or a new wrap. Groups
 * are passed around as pointers into `scan_`, so they are compared by identity and must not
 * outlive the `Toggle`.
 */
#include "latex/editing/format.h"

#include "latex/editing/brace_scan.h"
#include "latex/scanner/lexical.h"
#include "support/utf8.h"

namespace quorbin::latex::editing {

namespace {

bool has_paragraph_break(std::string_view text) {
    // A break is a line feed followed by another with nothing but blanks or a carriage return
    // between them: `a\n \r\nb` has one, `a\n b` has none.
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (byte_at(text, text.find_first_not_of(" \t\r", at + 1)) == '\n')
            return true;
    }
    return false;
}

class Toggle {
public:
    Toggle(std::string_view text, Range selection, std::string_view target)
        : text_(text),
          selection_(selection),
          target_(target),
          opening_(fmt::format("\\{}{{", target)),
          scan_(scan_latex(text)) {}

    Result<Edit> edit() const {
        // Braces may be put in at either end of the selection, so an end inside a command, or
        // between it and its brace, would tear the two apart.
        if (splits_command(selection_.start) || splits_command(selection_.end))
            return fail("Cannot toggle formatting inside a command name");
        if (std::ranges::any_of(scan_.unmatched, [&](size_t brace) { return selection_.contains(brace); }))
            return fail("Selection contains unbalanced braces");

        const BraceGroup* first = group_at(selection_.start);
        const BraceGroup* last = group_at(selection_.end);
        if (first != last)
            return toggle_across_groups(first, last);
        if (is_target(first))
            return toggle_inside_target(*first);
        if (auto unwrapped = unwrap_sole_ancestor(first))
            return *std::move(unwrapped);
        // The selection may cover the command as well, as all of `\textbf{x}`. Both its ends are
        // then outside that group, and the checks above looked only at the groups around them.
        for (const BraceGroup& group : scan_.groups) {
            if (group.whole() == selection_ && is_target(&group))
                return Edit::around(selection_, "", slice(text_, group.content()), "");
        }
        // Target groups inside the selection are unwrapped first, so that the new group doesn't
        // nest the command in itself.
        return Edit::around(selection_, opening_, strip_target_commands(selection_), "}");
    }

private:
    bool is_target(const BraceGroup* group) const { return group && group->command == target_; }

    const BraceGroup* parent_of(const BraceGroup& group) const {
        return group.parent ? &scan_.groups[*group.parent] : nullptr;
    }

    /// The innermost group whose braces hold `offset`: of those that do, the last to open.
    const BraceGroup* group_at(size_t offset) const {
        const auto found =
            std::find_if(scan_.groups.rbegin(), scan_.groups.rend(),
                         [&](const BraceGroup& group) { return group.content().touches(offset); });
        return found == scan_.groups.rend() ? nullptr : &*found;
    }

    bool splits_command(size_t offset) const {
        return std::ranges::any_of(scan_.commands,
                                   [&](Range name) { return name.overlaps(Range::at(offset)); }) ||
               std::ranges::any_of(scan_.groups, [&](const BraceGroup& group) {
                   // For `\textbf{x}` at 0, `open` is 7, so offsets 1 to 7 match, the last being
                   // right before the brace. A group without a command has `start` equal to `open`
                   // and matches nothing.
                   return group.start < offset && offset <= group.open;
               });
    }

    std::string wrapped(Range range) const { return fmt::format("{}{}}}", opening_, slice(text_, range)); }

    /// The text of `range`, with the target groups that lie wholly in it unwrapped.
    std::string strip_target_commands(Range range) const {
        std::vector<Range> cuts;
        for (const BraceGroup& group : scan_.groups) {
            if (range.contains(group.whole()) && is_target(&group)) {
                cuts.push_back({group.start, group.open + 1});
                cuts.push_back(Range::sized(group.close, 1));
            }
        }
        // Groups come in opening order, so an outer group's closing brace is pushed before the
        // cuts of the groups nested in it. The loop below needs the cuts in text order, as
        // `range.start` moves past each one.
        std::ranges::sort(cuts);
        std::string stripped;
        for (const Range cut : cuts) {
            stripped += slice(text_, {range.start, cut.start});
            range.start = cut.end;
        }
        return stripped.append(slice(text_, range));
    }

    // Splits the group around the selection: with `b` selected, `\textbf{abc}` becomes
    // `\textbf{a}b\textbf{c}`. A side without text gets no group, so an empty `\textbf{}` is
    // removed altogether.
    Edit toggle_inside_target(const BraceGroup& group) const {
        const Range before{group.content().start, selection_.start};
        const Range after{selection_.end, group.close};
        // A caret at just one edge of the content leaves the text alone and steps out of the group
        // on that side, so that typing goes on without the format.
        if (selection_.empty() && before.empty() != after.empty())
            return Edit::select(Range::at(before.empty() ? group.start : group.whole().end));
        return Edit::around(group.whole(), before.empty() ? "" : wrapped(before), slice(text_, selection_),
                            after.empty() ? "" : wrapped(after));
    }

    /// Unwraps the nearest target group that holds nothing but the selection and other commands around it.
    std::optional<Edit> unwrap_sole_ancestor(const BraceGroup* group) const {
        if (selection_.empty())
            return std::nullopt;
        // `filled` grows outwards a group at a time. With `x` selected in `\textbf{\emph{x}}`, it
        // becomes `\emph{x}`, which is all that `\textbf` holds, so the edit keeps `\emph{` and
        // `}` and drops the outer command. Any other text in a group ends the climb.
        for (Range filled = selection_; group && group->content() == filled; group = parent_of(*group)) {
            if (is_target(group))
                return Edit::around(group->whole(), slice(text_, {filled.start, selection_.start}),
                                    slice(text_, selection_), slice(text_, {selection_.end, filled.end}));
            filled = group->whole();
        }
        return std::nullopt;
    }

    struct Nesting {
        /// The outermost of the target groups that directly hold one end of the selection.
        const BraceGroup* target = nullptr;
        /// The group around those.
        const BraceGroup* outer = nullptr;
    };

    Nesting nesting_of(const BraceGroup* group) const {
        // Climbs while the group is a target, so `outer` ends as the first group that isn't one,
        // or null at the top level.
        Nesting nesting{nullptr, group};
        while (is_target(nesting.outer))
            nesting = {nesting.outer, parent_of(*nesting.outer)};
        return nesting;
    }

    /// Makes one group of the selection and the target groups that its ends lie in.
    Result<Edit> toggle_across_groups(const BraceGroup* start_group, const BraceGroup* end_group) const {
        const auto [first, first_outer] = nesting_of(start_group);
        const auto [last, last_outer] = nesting_of(end_group);
        // A merged group can be balanced only if both ends have the same surroundings once their
        // target groups are set aside. Equal targets here mean that the ends lie at different
        // depths of one target group.
        if (first_outer != last_outer || first == last)
            return fail("Selection crosses different brace groups");

        Range range = selection_;
        std::string before = opening_;
        std::string selected;
        std::string after;
        // With `bc` selected in `\textbf{ab}cd`, the range grows back to the command, `before` is
        // `\textbf{a` and `selected` is `b` and then `c`, which gives `\textbf{abc}d`. The end is
        // handled likewise, and `selected` has to be filled in text order.
        if (first) {
            range.start = first->start;
            before += strip_target_commands({first->content().start, selection_.start});
            selected = strip_target_commands({selection_.start, first->close});
        }
        selected += strip_target_commands(
            {first ? first->whole().end : selection_.start, last ? last->start : selection_.end});
        if (last) {
            range.end = last->whole().end;
            selected += strip_target_commands({last->content().start, selection_.end});
            after = strip_target_commands({selection_.end, last->close});
        }
        return Edit::around(range, before, selected, after + '}');
    }

    std::string_view text_;
    Range selection_;
    std::string_view target_;
    std::string opening_;
    LatexScan scan_;
};

}  // namespace

Result<Edit> toggle_format(std::string_view text, Range selection, std::string_view target) {
    if (selection.start > selection.end || selection.end > text.size() ||
        !utf8::is_boundary(text, selection.start) || !utf8::is_boundary(text, selection.end))
        return fail("Invalid selection");
    // Commands such as `\textbf` can't take a paragraph break in their argument.
    if (has_paragraph_break(slice(text, selection)))
        return fail("Formatting cannot span a paragraph break");
    return Toggle(text, without_final_comment(text, selection), target).edit();
}

}  // namespace quorbin::latex::editing
