#include "latex/projection/chunk.h"

#include "latex/projection/construct.h"
#include "latex/projection/lexer.h"
#include "latex/projection/rechunk.h"
#include "latex/scanner/allowance.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/lookahead.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace quorbin::latex::projection {
namespace {

/// How a line starts.
enum class LineKind : std::uint8_t { Begin, DisplayBracket, DisplayDollars, Heading, Other };

/// The working record of one line.
struct Line {
    std::size_t start = 0;
    /// The end of the content, before the line feed and the carriage returns before it.
    std::size_t end = 0;
    /// Past the line feed.
    std::size_t next = 0;
    /// The line of the `\end` that matches an environment this line begins; its own index until found.
    std::size_t close = 0;
    /// The line where what the scan passes over from this line on (`\iffalse` up to its `\fi`, a
    /// definition's body) ends; its own index when that ends on this line or nothing is passed over.
    std::size_t hidden_through = 0;
    std::int32_t depth = 0;
    std::uint32_t dollars = 0;
    /// Where an `\end{document}` on this line starts.
    std::size_t doc_end_at = 0;
    LineKind kind = LineKind::Other;
    bool blank = true;
    bool unclosed = false;
    /// What `\iffalse` or a definition on it passes over finds no end: one typed anywhere after ends it.
    bool hides_to_end = false;
    /// A definition's body on it finds no close.
    bool definition_open = false;
    bool stray_end = false;
    bool display_close = false;
    bool doc_begin = false;
    bool doc_end = false;
    /// It holds only commands that end the paragraph before it, as `\par` or `\medskip`, with at most a
    /// `\noindent` for the next one and a comment: the paragraph's chunk ends with it.
    bool ends_paragraph = false;
    /// A `$` formula begun on a line before it is still open where its text starts, as TeX reads it: the
    /// line goes on the formula, and a chunk that ends before it would read its closing dollar as an opening.
    bool in_formula = false;
    /// It lies in a merge conflict, from its `<<<<<<<` line through its `>>>>>>>` line.
    bool in_conflict = false;
    /// On a conflict's first line, the conflict's last line; the line's own index otherwise.
    std::size_t conflict_through = 0;
};

constexpr std::size_t bytes_per_reserved_line = 40;

/// The lines of `text`, in `lines`, whose memory they take.
std::vector<Line> cut_lines(std::string_view text, std::vector<Line> lines = {}) {
    lines.clear();
    lines.reserve(text.size() / bytes_per_reserved_line + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t feed = found ? static_cast<const char*>(found) - text.data() : text.size();
        Line line;
        line.start = start;
        line.next = found ? feed + 1 : text.size();
        line.end = feed;
        while (line.end > start && text[line.end - 1] == '\r')
            --line.end;
        line.close = lines.size();
        line.hidden_through = lines.size();
        line.conflict_through = lines.size();
        line.blank = is_blank(text.substr(start, line.end - start));
        lines.push_back(line);
        start = line.next;
    }
    return lines;
}

bool is_sectioning(std::string_view name) {
    for (const std::string_view heading :
         {"part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"}) {
        if (name == heading)
            return true;
    }
    return false;
}

LineKind classify(std::string_view content) {
    std::size_t lead = 0;
    while (lead < content.size()) {
        const utf8::Char c = utf8::decode(content, lead);
        if (!unicode::is_whitespace(c.value))
            break;
        lead = c.end();
    }
    const std::string_view trimmed = content.substr(lead);
    if (trimmed.size() > 5 && trimmed.starts_with("\\begin") && environment_name(trimmed, 6))
        return LineKind::Begin;
    if (trimmed.starts_with("\\["))
        return LineKind::DisplayBracket;
    if (trimmed.starts_with("$$"))
        return LineKind::DisplayDollars;
    if (trimmed.starts_with('\\')) {
        std::size_t letters = 1;
        while (letters < trimmed.size() && ascii::is_alpha(trimmed[letters]))
            ++letters;
        if (is_sectioning(trimmed.substr(1, letters - 1)))
            return LineKind::Heading;
    }
    return LineKind::Other;
}

/// Whether `content` is a run of control words that TeX ends a paragraph at, as `\par`, `\medskip` or
/// `\smallskip\noindent`, and nothing else but blanks and a comment. A vertical skip in a paragraph ends it;
/// `\noindent` and `\indent` start the next one and end none, so a line of them alone ends nothing.
bool ends_tex_paragraph(std::string_view content) {
    bool ends = false;
    std::size_t at = 0;
    while (at < content.size()) {
        const char c = content[at];
        if (ascii::is_blank(c)) {
            ++at;
            continue;
        }
        if (c == '%')
            break;
        if (c != '\\')
            return false;
        std::size_t letters = at + 1;
        while (letters < content.size() && ascii::is_alpha(content[letters]))
            ++letters;
        const std::string_view name = content.substr(at + 1, letters - at - 1);
        if (name == "par" || name == "smallskip" || name == "medskip" || name == "bigskip")
            ends = true;
        else if (name != "noindent" && name != "indent")
            return false;
        at = letters;
    }
    return ends;
}

/// The lines that git writes about the two sides of a merge conflict, at a line's start.
enum class ConflictMarker : std::uint8_t { None, Ours, Base, Between, Theirs };

ConflictMarker conflict_marker(std::string_view content) {
    const auto marks = [&](char c) {
        return content.size() >= 7 && content.find_first_not_of(c) >= 7 &&
               (content.size() == 7 || content[7] == ' ');
    };
    if (marks('<'))
        return ConflictMarker::Ours;
    if (marks('|'))
        return ConflictMarker::Base;
    if (content == "=======")
        return ConflictMarker::Between;
    if (marks('>'))
        return ConflictMarker::Theirs;
    return ConflictMarker::None;
}

/// Marks the merge conflicts among the lines from `first`: a `<<<<<<<` line, then a `=======` line, through
/// the next `>>>>>>>` line, with at most a `|||||||` line of the common base before the `=======`. Their
/// lines are shown as source, whatever LaTeX they hold, as both sides together are no document. Tells
/// whether a marker line stands outside any such conflict.
bool mark_conflicts(std::string_view text, std::vector<Line>& lines, std::size_t first) {
    const auto marker = [&](std::size_t i) {
        return conflict_marker(text.substr(lines[i].start, lines[i].end - lines[i].start));
    };
    bool lone = false;
    std::optional<std::size_t> ours;
    bool between = false;
    for (std::size_t i = first; i < lines.size(); ++i) {
        switch (marker(i)) {
        case ConflictMarker::None: break;
        case ConflictMarker::Ours:
            lone = lone || ours.has_value();
            ours = i;
            between = false;
            break;
        case ConflictMarker::Base: lone = lone || !ours || between; break;
        case ConflictMarker::Between:
            lone = lone || !ours || between;
            between = ours.has_value();
            break;
        case ConflictMarker::Theirs:
            if (!ours || !between) {
                lone = true;
                ours.reset();
                break;
            }
            lines[*ours].conflict_through = i;
            for (std::size_t j = *ours; j <= i; ++j) {
                lines[j].in_conflict = true;
                lines[j].blank = false;
            }
            ours.reset();
            between = false;
            break;
        }
    }
    return lone || ours.has_value();
}

/// An environment open at a line's start: where its name lies in the text, and the line that begins it.
struct OpenAt {
    std::size_t name_at = 0;
    std::size_t name_size = 0;
    std::size_t line = 0;
};

/// What the reading of the body carries over the start of a line that it reads from the line's start.
struct Mark {
    std::size_t line = 0;
    /// How far the reading before the line read ahead: text changed from there on leaves all that it read
    /// before the line as it was. `read_to_end` where it read to the text's end, which text put after would
    /// change.
    std::size_t read_to = 0;
    std::vector<OpenAt> open;
    DollarState dollars;
    std::size_t formula_environments = 0;
    /// Of the searches for the ends of definitions (`Lookahead`): how much they read, whether one read to
    /// the text's end, and how far those that found no close read.
    std::size_t spent = 0;
    bool ran_out = false;
    std::size_t open_reach = 0;
    /// How many verbatim bodies without an end, and ends that close none, came before the line, and whether
    /// what `\iffalse` passes over ran to the text's end.
    std::size_t unended = 0;
    std::size_t stray_ends = 0;
    bool hidden_to_end = false;
};

constexpr std::size_t read_to_end = std::numeric_limits<std::size_t>::max();

/// How many lines apart the marks are kept: a key reads again at most about twice as many.
constexpr std::size_t mark_every = 8;

/// A reading of a text's body, kept to read the next version of the text from.
struct Kept {
    std::string text;
    std::vector<Line> lines;
    std::optional<std::size_t> doc_begin;
    /// A merge conflict's lines are passed over whole, which lines far apart decide.
    bool conflicts = false;
    std::vector<Mark> marks;
    /// The environments open at the end.
    std::vector<OpenAt> left_open;
    std::vector<std::string> unended;
    std::vector<std::string> stray_ends;
    bool hidden_to_end = false;
    std::size_t spent = 0;
    bool ran_out = false;
    std::size_t open_reach = 0;
    bool ended = false;
    std::size_t end_at = 0;
};

/// A version of a kept reading's text: its first `prefix` bytes and its last from the old `old_end` on are
/// the kept text's, moved by `shift` bytes and `lines` lines.
struct Edited {
    const Kept& old;
    std::size_t prefix = 0;
    std::size_t old_end = 0;
    std::ptrdiff_t shift = 0;
    std::ptrdiff_t lines = 0;

    std::size_t moved(std::size_t offset) const {
        return offset >= old_end && offset != read_to_end
                   ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shift)
                   : offset;
    }
    std::size_t moved_line(std::size_t line) const {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line) + lines);
    }
};

/// Reads the body's lines token by token: their depths, their environments and where the body ends. What TeX
/// passes over it passes over as the scanner does: verbatim bodies, what `\iffalse` skips, and definitions.
/// It may keep marks of what it carries at line starts, and read a version of a kept reading's text from the
/// last mark before the edit up to the first line after it where it carries what the kept reading did.
class BodyScan {
public:
    BodyScan(std::string_view text, std::vector<Line>& lines, Chunked& chunked,
             std::vector<Mark>* marks = nullptr)
        : text_(text), lines_(lines), chunked_(chunked), lookahead_(text), marks_(marks) {}

    void run(std::size_t first) {
        read(first);
        finish();
    }

    enum class Resumed : std::uint8_t {
        Yes,
        /// No mark of the kept reading serves; nothing was read.
        NoMark,
        /// What the searches read would have run out of their allowance in a whole reading, which the text
        /// must then have, from the start.
        OutOfAllowance,
    };

    /// Reads the text as `edited` tells it from the kept reading, which must have read the body from the same
    /// line.
    Resumed resume(const Edited& edited) {
        const Kept& old = edited.old;
        // The last mark whose line starts before the edit, read before it by all that read ahead.
        const auto usable = std::ranges::partition_point(old.marks, [&](const Mark& mark) {
            return mark.line < lines_.size() && old.lines[mark.line].start <= edited.prefix &&
                   mark.read_to <= edited.prefix;
        });
        if (usable == old.marks.begin())
            return Resumed::NoMark;
        const Mark& from = *std::prev(usable);
        std::copy(old.lines.begin(), old.lines.begin() + static_cast<std::ptrdiff_t>(from.line),
                  lines_.begin());
        if (marks_)
            marks_->assign(old.marks.begin(), usable);
        for (const OpenAt& open : from.open) {
            stack_.push_back({text_.substr(open.name_at, open.name_size), open.line});
            // What the kept reading found of it after the mark is found again.
            lines_[open.line].close = open.line;
            lines_[open.line].unclosed = false;
        }
        dollars_ = from.dollars;
        formula_environments_ = from.formula_environments;
        read_to_ = from.read_to;
        spent_before_ = from.spent;
        ran_out_before_ = from.ran_out;
        reach_before_ = from.open_reach;
        chunked_.unended.assign(old.unended.begin(),
                                old.unended.begin() + static_cast<std::ptrdiff_t>(from.unended));
        chunked_.stray_ends.assign(old.stray_ends.begin(),
                                   old.stray_ends.begin() + static_cast<std::ptrdiff_t>(from.stray_ends));
        chunked_.hidden_to_end = from.hidden_to_end;
        edited_ = &edited;
        resumed_line_ = from.line;
        old_mark_ = static_cast<std::size_t>(usable - old.marks.begin());
        read(from.line);
        if (spent() >= Allowance::of(text_.size()))
            return Resumed::OutOfAllowance;
        finish();
        return Resumed::Yes;
    }

    /// How many lines it read token by token.
    std::size_t lines_read() const { return lines_read_; }

    /// What it carried at the end, for the next reading.
    void keep(Kept& kept) const {
        kept.left_open.clear();
        for (const auto& open : stack_)
            kept.left_open.push_back(open_at(open));
        kept.spent = spent();
        kept.ran_out = ran_out();
        kept.open_reach = open_reach();
        kept.ended = ended_;
        kept.end_at = end_at_;
    }

private:
    void read(std::size_t first) {
        std::optional<std::size_t> resume;  // Where line `i` goes on after what the scan passed over.
        for (std::size_t i = first; i < lines_.size(); ++i) {
            Line& line = lines_[i];
            // Of a conflict, neither side is read: the two together would open and close what neither does.
            if (!resume && line.conflict_through > i) {
                i = line.conflict_through;
                continue;
            }
            if (!resume && edited_ && meets(i)) {
                take_rest(i);
                return;
            }
            if (!resume && marks_ && (marks_->empty() || i >= marks_->back().line + mark_every))
                marks_->push_back(here(i));
            ++lines_read_;
            std::size_t at = resume.value_or(line.start);
            if (!resume) {
                const std::string_view own = text_.substr(line.start, line.end - line.start);
                line.kind = classify(own);
                line.ends_paragraph = ends_tex_paragraph(own);
                if (line.blank)
                    dollars_ = {};
                line.in_formula = dollars_.any_inline_open();
                first_token_ = true;
            }
            resume.reset();
            const std::string_view content = text_.substr(0, line.end);
            while (true) {
                pending_.reset();
                lex(content, at, [&](const Token& token) { return step(i, token); });
                if (!pending_)
                    break;
                if (!pending_->past) {
                    // Without its end the block is broken; what follows is ordinary LaTeX.
                    read_to_ = read_to_end;
                    line.unclosed = true;
                    if (pending_->environment.empty())
                        line.hides_to_end = chunked_.hidden_to_end = true;
                    else
                        chunked_.unended.push_back("\\end{" + std::string(pending_->environment) + "}");
                    at = pending_->after;
                    continue;
                }
                const bool verbatim_body = !pending_->environment.empty();
                if (verbatim_body)
                    stack_.push_back({pending_->environment, i});
                const std::size_t past = *pending_->past;
                read_ahead(i, std::max(past, open_reach()));
                if (past <= line.end) {
                    at = past;
                    continue;
                }
                // The lines in between are neither classified nor scanned. Those of a skipped block or a
                // definition keep the paragraph around them together, blank or not, as TeX ends no
                // paragraph there.
                std::size_t target = i + 1;
                for (; target < lines_.size() && lines_[target].end < past; ++target)
                    lines_[target].blank = lines_[target].blank && verbatim_body;
                // What runs on to the text's end, as a parameter text that comments carry over the last
                // line's end, is passed over through the last line.
                if (!verbatim_body)
                    line.hidden_through = std::min(target, lines_.size() - 1);
                resume = past;
                i = target - 1;
                break;
            }
            if (ended_)
                break;
        }
    }

    void finish() {
        for (const auto& open : stack_) {
            lines_[open.value].unclosed = true;
            chunked_.left_open.emplace_back(open.name);
        }
        chunked_.definition_runs_on = ran_out();
        // A definition's body that seeks its brace over the document's end, which a brace typed after that
        // line, or one taken away, would close over it.
        if (ended_ && open_reach() > end_at_)
            chunked_.crossing = chunked_.tangled = true;
    }

    std::size_t spent() const { return spent_before_ + lookahead_.spent(); }
    bool ran_out() const { return ran_out_before_ || lookahead_.group_ran_out(); }
    std::size_t open_reach() const { return std::max(reach_before_, lookahead_.open_reach()); }

    OpenAt open_at(const OpenEnvironment<std::size_t>& open) const {
        return {static_cast<std::size_t>(open.name.data() - text_.data()), open.name.size(), open.value};
    }

    Mark here(std::size_t i) const {
        Mark mark{i,
                  read_to_,
                  {},
                  dollars_,
                  formula_environments_,
                  spent(),
                  ran_out(),
                  open_reach(),
                  chunked_.unended.size(),
                  chunked_.stray_ends.size(),
                  chunked_.hidden_to_end};
        mark.open.reserve(stack_.size());
        for (const auto& open : stack_)
            mark.open.push_back(open_at(open));
        return mark;
    }

    /// Records that the reading of line `i` read up to `offset`. The searches read on past where they stop,
    /// over blanks and a line break, or into the line after the one they stop at to see whether it is blank.
    void read_ahead(std::size_t i, std::size_t offset) {
        if (offset < read_to_)
            return;
        while (i < lines_.size() && lines_[i].next <= offset)
            ++i;
        read_to_ = i + 2 < lines_.size() ? lines_[i + 2].start : read_to_end;
    }

    /// Whether line `i`, past the edit, is a line of the kept reading that it carried the same into.
    bool meets(std::size_t i) {
        const Edited& edited = *edited_;
        const Kept& old = edited.old;
        const std::size_t start = lines_[i].start;
        const auto old_line = static_cast<std::ptrdiff_t>(i) - edited.lines;
        if (start < edited.prefix || old_line < 0 || static_cast<std::size_t>(old_line) >= old.lines.size())
            return false;
        const Line& before = old.lines[static_cast<std::size_t>(old_line)];
        if (before.start < edited.old_end || edited.moved(before.start) != start)
            return false;
        while (old_mark_ < old.marks.size() && old.marks[old_mark_].line < static_cast<std::size_t>(old_line))
            ++old_mark_;
        if (old_mark_ == old.marks.size() || old.marks[old_mark_].line != static_cast<std::size_t>(old_line))
            return false;
        const Mark& mark = old.marks[old_mark_];
        if (!(mark.dollars == dollars_) || mark.formula_environments != formula_environments_ ||
            mark.ran_out != ran_out() || mark.hidden_to_end != chunked_.hidden_to_end ||
            mark.open.size() != stack_.size())
            return false;
        for (std::size_t n = 0; n < stack_.size(); ++n) {
            const OpenAt& open = mark.open[n];
            const bool kept_before = open.line < resumed_line_;
            if (kept_before != (stack_[n].value < resumed_line_) ||
                (kept_before && open.line != stack_[n].value) ||
                std::string_view(old.text).substr(open.name_at, open.name_size) != stack_[n].name)
                return false;
        }
        // The rest reads as it did, searches and all, unless they would now run out of their allowance.
        return spent() + (old.spent - mark.spent) < Allowance::of(text_.size());
    }

    /// Takes the kept reading's lines from line `i` on, which it met again at its mark `old_mark_`, moved.
    void take_rest(std::size_t i) {
        const Edited& edited = *edited_;
        const Kept& old = edited.old;
        const Mark& met = old.marks[old_mark_];
        // An environment open at the mark that the kept reading began before the line is this reading's at
        // the same depth; one begun after it, the kept reading's moved.
        const auto open_of = [&](const OpenAt& open, std::size_t depth) -> OpenEnvironment<std::size_t> {
            if (open.line < met.line)
                return stack_[depth];
            return {text_.substr(edited.moved(open.name_at), open.name_size), edited.moved_line(open.line)};
        };
        for (std::size_t n = 0; n < stack_.size(); ++n) {
            const std::size_t close = old.lines[met.open[n].line].close;
            lines_[stack_[n].value].close =
                close == met.open[n].line ? stack_[n].value : edited.moved_line(close);
        }
        for (std::size_t old_line = met.line; old_line < old.lines.size(); ++old_line) {
            Line line = old.lines[old_line];
            line.start = edited.moved(line.start);
            line.end = edited.moved(line.end);
            line.next = edited.moved(line.next);
            line.close = edited.moved_line(line.close);
            line.hidden_through = edited.moved_line(line.hidden_through);
            line.conflict_through = edited.moved_line(line.conflict_through);
            if (line.doc_end)
                line.doc_end_at = edited.moved(line.doc_end_at);
            lines_[edited.moved_line(old_line)] = line;
        }
        const Mark now = here(i);
        if (marks_) {
            marks_->push_back(now);
            for (std::size_t n = old_mark_ + 1; n < old.marks.size(); ++n) {
                const Mark& kept = old.marks[n];
                Mark mark = now;
                mark.line = edited.moved_line(kept.line);
                mark.read_to =
                    std::max(now.read_to, kept.read_to > met.read_to ? edited.moved(kept.read_to) : 0);
                mark.open.clear();
                for (std::size_t depth = 0; depth < kept.open.size(); ++depth)
                    mark.open.push_back(open_at(open_of(kept.open[depth], depth)));
                mark.dollars = kept.dollars;
                mark.formula_environments = kept.formula_environments;
                mark.spent = now.spent + (kept.spent - met.spent);
                mark.ran_out = kept.ran_out;
                mark.open_reach = std::max(
                    now.open_reach, kept.open_reach > met.open_reach ? edited.moved(kept.open_reach) : 0);
                mark.unended = now.unended + (kept.unended - met.unended);
                mark.stray_ends = now.stray_ends + (kept.stray_ends - met.stray_ends);
                mark.hidden_to_end = kept.hidden_to_end;
                marks_->push_back(std::move(mark));
            }
        }
        std::vector<OpenEnvironment<std::size_t>> left_open;
        for (std::size_t depth = 0; depth < old.left_open.size(); ++depth)
            left_open.push_back(open_of(old.left_open[depth], depth));
        stack_ = std::move(left_open);
        chunked_.unended.insert(chunked_.unended.end(),
                                old.unended.begin() + static_cast<std::ptrdiff_t>(met.unended),
                                old.unended.end());
        chunked_.stray_ends.insert(chunked_.stray_ends.end(),
                                   old.stray_ends.begin() + static_cast<std::ptrdiff_t>(met.stray_ends),
                                   old.stray_ends.end());
        chunked_.hidden_to_end = old.hidden_to_end;
        spent_before_ = now.spent + (old.spent - met.spent);
        ran_out_before_ = old.ran_out;
        reach_before_ =
            std::max(now.open_reach, old.open_reach > met.open_reach ? edited.moved(old.open_reach) : 0);
        lookahead_ = Lookahead(text_);
        if (old.ended) {
            ended_ = true;
            end_at_ = edited.moved(old.end_at);
        }
    }

    bool step(std::size_t i, const Token& token) {
        Line& line = lines_[i];
        follow_formulas(line, token);
        switch (token.kind) {
        case TokenKind::Begin: {
            const auto environment = verbatim(token.name);
            if (environment && !environment->commands_active) {
                // The scan goes on at the end tag, to read it.
                const std::string tag = "\\end{" + std::string(token.name) + "}";
                const std::size_t match = text_.find(tag, token.end);
                pending_ = {token.name, token.end,
                            match == std::string_view::npos ? std::nullopt : std::optional(match)};
                return false;
            }
            stack_.push_back({token.name, i});
            break;
        }
        case TokenKind::End:
            if (token.name == "document") {
                if (!line.doc_end)
                    line.doc_end_at = token.start;
                line.doc_end = true;
                ended_ = true;
                end_at_ = token.start;
                break;
            }
            if (const auto closed = close_environment(stack_, token.name))
                lines_[closed->value].close = i;
            else {
                line.stray_end = true;
                chunked_.stray_ends.emplace_back(token.name);
            }
            break;
        case TokenKind::Open: ++line.depth; break;
        case TokenKind::Close: --line.depth; break;
        case TokenKind::DoubleDollar: ++line.dollars; break;
        case TokenKind::DisplayClose: line.display_close = true; break;
        case TokenKind::Command: return passed_over(line, token);
        default: break;
        }
        return true;
    }

    /// Follows the `$` formulas open over the lines, as TeX ends them at a paragraph's end: a `\par`, an
    /// `\item` or a heading, a `\[`, the `\begin` of an environment of paragraphs, or the `\end` of one begun
    /// before the formula. One that such a token at a line's start ends leaves that line out of it.
    void follow_formulas(Line& line, const Token& token) {
        const bool first = std::exchange(first_token_, false);
        if (token.kind == TokenKind::Comment)
            first_token_ = first;
        const bool ends = token.kind == TokenKind::DisplayOpen ||
                          (token.kind == TokenKind::Begin && begins_paragraphs(token.name)) ||
                          (token.kind == TokenKind::End && stack_.size() <= formula_environments_) ||
                          (token.kind == TokenKind::Command && ends_paragraphs(token.name));
        if (ends && dollars_.any_inline_open()) {
            dollars_.end_formulas();
            line.in_formula = line.in_formula && !first;
        }
        switch (token.kind) {
        case TokenKind::Open: dollars_.open_group(); break;
        case TokenKind::Close: dollars_.close_group(); break;
        case TokenKind::Dollar:
            if (!dollars_.any_inline_open())
                formula_environments_ = stack_.size();
            dollars_.toggle();
            break;
        default: break;
        }
    }

    /// Whether the scan reads on after the command: not after `\iffalse`, whose text up to the `\fi` TeX
    /// reads nothing of, nor after a definition, whose body holds what it stands for elsewhere.
    bool passed_over(Line& line, const Token& token) {
        const CommandClass command_class = latex::classify(token.name);
        const std::size_t after = byte_at(text_, token.end) == '*' ? token.end + 1 : token.end;
        switch (command_class) {
        case CommandClass::IfFalse: pending_ = {{}, token.end, past_fi(text_, token.end)}; return false;
        case CommandClass::MacroDefinition:
        case CommandClass::CommandDefinition:
        case CommandClass::EnvironmentDefinition: {
            const std::size_t unclosed = lookahead_.unclosed_groups();
            pending_ = {{}, token.end, lookahead_.past_definition(after, command_class)};
            line.definition_open = line.definition_open || lookahead_.unclosed_groups() > unclosed;
            return false;
        }
        default: return true;
        }
    }

    /// What the scan passes over from `after`, up to `past`: a verbatim body, whose `environment` is
    /// pushed when its end tag is found, or what a command skips. No `past` when it has no end.
    struct Pending {
        std::string_view environment;
        std::size_t after = 0;
        std::optional<std::size_t> past;
    };

    std::string_view text_;
    std::vector<Line>& lines_;
    Chunked& chunked_;
    Lookahead lookahead_;
    std::vector<OpenEnvironment<std::size_t>> stack_;
    std::optional<Pending> pending_;
    /// The `$` formulas open, carried over the lines up to a paragraph's end.
    DollarState dollars_;
    /// How many environments were open where the outermost formula open began.
    std::size_t formula_environments_ = 0;
    /// Whether no token of the line was read yet but comments.
    bool first_token_ = false;
    bool ended_ = false;
    std::size_t end_at_ = 0;

    std::vector<Mark>* marks_;
    /// How far the reading has read ahead of its line.
    std::size_t read_to_ = 0;
    /// What the searches of the kept reading up to the mark it went on from, or of the rest once it is
    /// taken, carry beside those of `lookahead_`.
    std::size_t spent_before_ = 0;
    bool ran_out_before_ = false;
    std::size_t reach_before_ = 0;
    const Edited* edited_ = nullptr;
    std::size_t resumed_line_ = 0;
    /// The kept reading's first mark not yet passed.
    std::size_t old_mark_ = 0;
    std::size_t lines_read_ = 0;
};

struct Group {
    std::size_t first = 0;
    std::size_t content_end = 0;
    std::size_t end = 0;
    ChunkKind kind = ChunkKind::Paragraph;
};

class Grouping {
public:
    Grouping(std::string_view text, const std::vector<Line>& lines) : text_(text), lines_(lines) {}

    /// Whether a display formula sought its close past the last line.
    bool display_runs_on() const { return display_runs_on_; }

    std::vector<Group> run(std::optional<std::size_t> doc_begin) {
        std::vector<Group> groups;
        std::size_t i = 0;
        if (doc_begin) {
            const std::size_t d = *doc_begin;
            groups.push_back({0, d + 1, d + 1 + blank_run(d + 1), ChunkKind::Preamble});
            i = groups.back().end;
        }
        while (i < lines_.size()) {
            Group group = next(i);
            // What a `$` formula open at the group's last line runs on into goes with it, as TeX reads the
            // formula on over those lines; parts that the formula joins show as source together.
            while (group.kind != ChunkKind::Heading && group.kind != ChunkKind::Display &&
                   group.kind != ChunkKind::DocumentEnd &&
                   !(group.kind == ChunkKind::Environment && shown_environment(group.first)) &&
                   group.content_end == group.end && group.end < lines_.size() &&
                   lines_[group.end].in_formula) {
                // Source takes a line of the paragraph after it at a time, up to the one the formula closes
                // on.
                if (group.kind != ChunkKind::Paragraph && continues_paragraph(group.end)) {
                    group = through(group.first, group.end, ChunkKind::Raw);
                    continue;
                }
                const Group more = next(group.end);
                if (more.kind == ChunkKind::Heading || more.kind == ChunkKind::Display ||
                    more.kind == ChunkKind::DocumentEnd ||
                    (more.kind == ChunkKind::Environment && shown_environment(more.first)))
                    break;
                if (group.kind == ChunkKind::Paragraph && more.kind != ChunkKind::Paragraph) {
                    // The paragraph's lines before those the formula runs over stay a paragraph.
                    std::size_t from = group.content_end - 1;
                    while (from > group.first && lines_[from].in_formula)
                        --from;
                    if (from > group.first) {
                        groups.push_back({group.first, from, from, ChunkKind::Paragraph});
                        group.first = from;
                    }
                }
                if (more.kind != ChunkKind::Paragraph || group.kind != ChunkKind::Paragraph)
                    group.kind = ChunkKind::Raw;
                group.content_end = more.content_end;
                group.end = more.end;
            }
            // An environment or a formula that a conflict lies in shows as source with it, both sides whole.
            if (group.kind != ChunkKind::DocumentEnd && group.kind != ChunkKind::Raw &&
                std::any_of(lines_.begin() + group.first, lines_.begin() + group.content_end,
                            [](const Line& line) { return line.in_conflict; }))
                group.kind = ChunkKind::Raw;
            groups.push_back(group);
            i = groups.back().end;
        }
        if (lines_.empty())
            groups.push_back({0, 0, 0, ChunkKind::Paragraph});
        return groups;
    }

private:
    std::size_t blank_run(std::size_t k) const {
        std::size_t n = 0;
        while (k + n < lines_.size() && lines_[k + n].blank)
            ++n;
        return n;
    }

    /// Whether the environment begun at the start of line `i` is one the view shows rendered, as a display
    /// or a table: a formula left open before it, which TeX cannot read on into it, stays out of it.
    bool shown_environment(std::size_t i) const {
        const std::string_view content = text_.substr(lines_[i].start, lines_[i].end - lines_[i].start);
        const std::size_t begin = content.find("\\begin");
        const auto name =
            begin == std::string_view::npos ? std::nullopt : environment_name(content, begin + 6);
        return name && construct::environment(name->name) != nullptr;
    }

    Group through(std::size_t i, std::size_t last, ChunkKind kind) const {
        return {i, last + 1, last + 1 + blank_run(last + 1), kind};
    }

    std::optional<std::size_t> display_close(std::size_t i) {
        const Line& line = lines_[i];
        if (line.kind == LineKind::DisplayBracket) {
            for (std::size_t j = i; j < lines_.size(); ++j) {
                if (lines_[j].blank || lines_[j].doc_end)
                    return std::nullopt;
                if (lines_[j].display_close)
                    return j;
            }
        } else if (line.kind == LineKind::DisplayDollars) {
            if (line.dollars >= 2)
                return i;
            for (std::size_t j = i + 1; j < lines_.size(); ++j) {
                if (lines_[j].blank || lines_[j].doc_end)
                    return std::nullopt;
                if (lines_[j].dollars != 0)
                    return j;
            }
        } else {
            return std::nullopt;
        }
        display_runs_on_ = true;
        return std::nullopt;
    }

    Group next(std::size_t i) {
        const Line& line = lines_[i];
        const auto closing = display_close(i);
        if (line.doc_end) {
            std::size_t last = lines_.size();
            while (last > 0 && lines_[last - 1].blank)
                --last;
            // Text before `\end{document}` on its line would vanish into the closing panel: show it as
            // source.
            const bool text_before = !is_blank(text_.substr(line.start, line.doc_end_at - line.start));
            return {i, std::max(last, i + 1), lines_.size(),
                    text_before ? ChunkKind::Raw : ChunkKind::DocumentEnd};
        }
        if (line.blank)
            return {i, i, i + blank_run(i), ChunkKind::Paragraph};
        if (line.conflict_through > i)
            return through(i, line.conflict_through, ChunkKind::Raw);
        if (line.unclosed || line.stray_end)
            return through(i, i, ChunkKind::Raw);
        if (line.close > i) {
            // An environment that begins on the end line of the one before, as in `\end{lemma}\begin{proof}`,
            // shares that line, so both lie in one chunk.
            std::size_t last = line.close;
            while (lines_[last].close > last)
                last = lines_[last].close;
            return through(i, last, line.kind == LineKind::Begin ? ChunkKind::Environment : ChunkKind::Raw);
        }
        if (closing)
            return through(i, *closing, ChunkKind::Display);
        if (line.kind == LineKind::Heading) {
            // A title wrapped over lines takes them up to where its braces close. What TeX passes over from
            // that line on, as an `\iffalse` there up to a `\fi` on a later line, belongs to the heading's
            // chunk too: the lines it takes are no paragraph of their own.
            const auto title_end = title_close(i);
            std::size_t last = title_end.value_or(i);
            while (lines_[last].hidden_through > last)
                last = lines_[last].hidden_through;
            return through(i, last, title_end ? ChunkKind::Heading : ChunkKind::Raw);
        }
        // A line that ends the paragraph before it ends the chunk too, so that a key in a chapter written
        // without blank lines reads and lays out the paragraph it is in, not every paragraph of the run.
        // Lines of such commands before any text stay with the paragraph after them, and a group that a brace
        // opened before them and closes after keeps its paragraphs together.
        bool text_seen = !line.ends_paragraph;
        std::int64_t depth = line.depth;
        std::size_t j = i + 1;
        while (j < lines_.size() && continues_paragraph(j) &&
               !(text_seen && depth == 0 && lines_[j - 1].ends_paragraph)) {
            text_seen = text_seen || !lines_[j].ends_paragraph;
            depth += lines_[j].depth;
            ++j;
        }
        return through(i, j - 1, ChunkKind::Paragraph);
    }

    /// The line where the title begun on heading line `i` closes: the line itself when its braces balance
    /// there and a short title in brackets closes on it, else the first later line that closes both, over
    /// lines that could go on a paragraph, as TeX reads a title up to its brace but no further than the
    /// paragraph's end. None when the braces close too much or not before a line that ends the paragraph, or
    /// when what TeX passes over comes in between.
    std::optional<std::size_t> title_close(std::size_t i) const {
        std::int64_t depth = lines_[i].depth;
        bool short_open = short_title_open(i);
        std::size_t j = i;
        while (depth > 0 || short_open) {
            if (lines_[j].hidden_through > j || j + 1 >= lines_.size() || !continues_paragraph(j + 1))
                return std::nullopt;
            ++j;
            depth += lines_[j].depth;
            short_open = short_open && !closes_bracket(j);
            if (depth < 0)
                return std::nullopt;
        }
        if (depth < 0)
            return std::nullopt;
        return j;
    }

    /// Whether heading line `i` begins a short title in brackets that does not close on it.
    bool short_title_open(std::size_t i) const {
        const std::string_view content = text_.substr(lines_[i].start, lines_[i].end - lines_[i].start);
        std::size_t at = 0;
        while (at < content.size() && ascii::is_blank(content[at]))
            ++at;
        if (at == content.size() || content[at] != '\\')
            return false;
        ++at;
        while (at < content.size() && ascii::is_alpha(content[at]))
            ++at;
        if (at < content.size() && content[at] == '*')
            ++at;
        if (at == content.size() || content[at] != '[')
            return false;
        return !bracket_closes(content.substr(at + 1));
    }

    bool closes_bracket(std::size_t j) const {
        return bracket_closes(text_.substr(lines_[j].start, lines_[j].end - lines_[j].start));
    }

    /// Whether `content` holds a `]` outside braces before a comment, as one that closes a short title.
    static bool bracket_closes(std::string_view content) {
        std::int32_t depth = 0;
        for (std::size_t at = 0; at < content.size(); ++at) {
            switch (content[at]) {
            case '\\': ++at; break;
            case '%': return false;
            case '{': ++depth; break;
            case '}': --depth; break;
            case ']':
                if (depth <= 0)
                    return true;
                break;
            default: break;
            }
        }
        return false;
    }

    bool continues_paragraph(std::size_t j) const {
        const Line& line = lines_[j];
        return !line.blank && !line.doc_end && !line.unclosed && !line.stray_end && line.close == j &&
               !line.in_conflict && (line.kind == LineKind::Begin || line.kind == LineKind::Other);
    }

    std::string_view text_;
    const std::vector<Line>& lines_;
    bool display_runs_on_ = false;
};

struct Crossing {
    bool crosses = false;
    bool tangled = false;
};

/// Whether what the group begins seeks its close past it: a display formula at its first line that the
/// group does not close, or a definition's body in it.
bool leaves_open(const Group& group, const std::vector<Line>& lines) {
    if (group.end == group.first)
        return false;
    const LineKind first = lines[group.first].kind;
    if (group.kind == ChunkKind::Paragraph &&
        (first == LineKind::DisplayBracket || first == LineKind::DisplayDollars))
        return true;
    for (std::size_t j = group.first; j < group.end; ++j) {
        if (lines[j].definition_open)
            return true;
    }
    return false;
}

Crossing crossing_of(const Group& group, const std::vector<Line>& lines) {
    Crossing crossing;
    if (group.kind == ChunkKind::DocumentEnd || group.end == group.first)
        return crossing;
    for (std::size_t j = group.first; j < group.end; ++j) {
        const Line& line = lines[j];
        if (line.doc_end && group.kind == ChunkKind::Raw && j == group.first)
            continue;  // The end of a document with text before it: its own kind of end, not a crossing.
        if (line.close >= group.end || line.doc_end || line.hides_to_end)
            return {true, true};
        crossing.crosses = crossing.crosses || line.unclosed || line.stray_end;
    }
    return crossing;
}

std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

}  // namespace

bool reads_line_alike(std::string_view before, std::string_view after) {
    const auto trimmed = [](std::string_view line) {
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    };
    before = trimmed(before);
    after = trimmed(after);
    // A conflict's markers begin their line with seven of these.
    const auto may_mark = [](std::string_view line) {
        return !line.empty() && std::string_view("<=>|").contains(line.front());
    };
    return !is_blank(before) && !is_blank(after) && !may_mark(before) && !may_mark(after) &&
           classify(before) == classify(after) && ends_tex_paragraph(before) == ends_tex_paragraph(after);
}

std::uint64_t chunk_hash(std::string_view bytes) {
    constexpr std::uint64_t k1 = 0x87c37b91114253d5ULL;
    constexpr std::uint64_t k2 = 0x4cf5ad432745937fULL;
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ (bytes.size() * k2);
    const auto absorb = [&](std::uint64_t word) {
        word *= k1;
        word = std::rotl(word, 31);
        word *= k2;
        hash ^= word;
        hash = std::rotl(hash, 27) * 5 + 0x52dce729;
    };
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        absorb(word);
    }
    if (at < bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, bytes.size() - at);
        absorb(word ^ (std::uint64_t{0xff} << 56));
    }
    return mix(hash ^ bytes.size());
}

bool opens_display(std::string_view line) {
    const LineKind kind = classify(line);
    return kind == LineKind::DisplayBracket || kind == LineKind::DisplayDollars;
}

bool holds_conflict_marker(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos)
            feed = text.size();
        std::size_t end = feed;
        while (end > start && text[end - 1] == '\r')
            --end;
        if (conflict_marker(text.substr(start, end - start)) != ConflictMarker::None)
            return true;
        start = feed + 1;
    }
    return false;
}

bool ChunkSpan::same_as(const ChunkSpan& other) const {
    return kind == other.kind && hash == other.hash && size() == other.size() &&
           content_len == other.content_len;
}

bool ChunkSpan::has_blank_tail(std::string_view text) const {
    const std::size_t from = std::min(start.value() + content_len.value(), text.size());
    const std::size_t to = std::min(end.value(), text.size());
    std::size_t feeds = 0;
    for (std::size_t at = from; at < to; ++at)
        feeds += text[at] == '\n';
    return feeds >= (content_len == Local{} ? 1u : 2u);
}

namespace {

/// The lines of `text`, with the line that begins its document and how far a group that the preamble leaves
/// open reads on, as `document_begin` finds them.
struct CutText {
    std::vector<Line> lines;
    std::optional<std::size_t> doc_begin;
    std::size_t preamble_reach = 0;

    std::size_t body() const { return doc_begin ? *doc_begin + 1 : 0; }
};

CutText cut_text(std::string_view text, std::vector<Line> lines = {}) {
    CutText cut{cut_lines(text, std::move(lines))};
    if (const auto begin = document_begin(text)) {
        std::size_t d = 0;
        while (d + 1 < cut.lines.size() && cut.lines[d].next <= begin->span.start)
            ++d;
        if (d < cut.lines.size()) {
            cut.lines[d].doc_begin = true;
            cut.doc_begin = d;
            cut.preamble_reach = begin->open_reach;
        }
    }
    return cut;
}

/// The chunks of the lines of `text` that the body's scan has read.
void group_lines(std::string_view text, const CutText& cut, Chunked& chunked);

}  // namespace

Chunked Chunked::of(std::string_view text) {
    CutText cut = cut_text(text);
    Chunked chunked;
    chunked.lone_conflict_marker = mark_conflicts(text, cut.lines, cut.body());
    BodyScan(text, cut.lines, chunked).run(cut.body());
    group_lines(text, cut, chunked);
    return chunked;
}

struct Chunker::Reading : Kept {};

Chunker::Chunker() = default;
Chunker::Chunker(Chunker&&) noexcept = default;
Chunker& Chunker::operator=(Chunker&&) noexcept = default;
Chunker::~Chunker() = default;

Chunked Chunker::of(std::string_view text) {
    // The reading before the last one lends its memory to this one.
    std::unique_ptr<Reading> next = spare_ ? std::move(spare_) : std::make_unique<Reading>();
    next->marks.clear();
    CutText cut = cut_text(text, std::move(next->lines));
    Chunked chunked;
    chunked.lone_conflict_marker = mark_conflicts(text, cut.lines, cut.body());
    next->conflicts = std::ranges::any_of(cut.lines, &Line::in_conflict);
    bool read = false;
    // A reading whose searches ran out of their allowance read less far than a whole reading of a text with
    // more allowance would: it is not gone on from.
    if (last_ && !last_->conflicts && !next->conflicts && last_->doc_begin == cut.doc_begin &&
        last_->spent < Allowance::of(last_->text.size())) {
        const Kept& old = *last_;
        const auto [prefix, suffix] = rechunk::common_ends(old.text, text);
        const std::size_t old_end = old.text.size() - suffix;
        const std::string_view old_middle = std::string_view(old.text).substr(prefix, old_end - prefix);
        const std::string_view middle = text.substr(prefix, text.size() - suffix - prefix);
        const Edited edited{old, prefix, old_end,
                            static_cast<std::ptrdiff_t>(text.size()) -
                                static_cast<std::ptrdiff_t>(old.text.size()),
                            std::ranges::count(middle, '\n') - std::ranges::count(old_middle, '\n')};
        BodyScan scan(text, cut.lines, chunked, &next->marks);
        const BodyScan::Resumed resumed = scan.resume(edited);
        read = resumed == BodyScan::Resumed::Yes;
        if (read) {
            scan.keep(*next);
            lines_read_ = scan.lines_read();
        } else if (resumed == BodyScan::Resumed::OutOfAllowance) {
            cut = cut_text(text);
            chunked = Chunked{};
            chunked.lone_conflict_marker = mark_conflicts(text, cut.lines, cut.body());
            next->marks.clear();
        }
    }
    if (!read) {
        BodyScan scan(text, cut.lines, chunked, &next->marks);
        scan.run(cut.body());
        scan.keep(*next);
        lines_read_ = scan.lines_read();
    }
    next->text.assign(text);
    next->doc_begin = cut.doc_begin;
    next->unended = chunked.unended;
    next->stray_ends = chunked.stray_ends;
    next->hidden_to_end = chunked.hidden_to_end;
    group_lines(text, cut, chunked);
    next->lines = std::move(cut.lines);
    spare_ = std::move(last_);
    last_ = std::move(next);
    return chunked;
}

namespace {

void group_lines(std::string_view text, const CutText& cut, Chunked& chunked) {
    const std::vector<Line>& lines = cut.lines;
    const std::optional<std::size_t> doc_begin = cut.doc_begin;
    const std::size_t preamble_reach = cut.preamble_reach;
    Grouping grouping(text, lines);
    const std::vector<Group> groups = grouping.run(doc_begin);
    chunked.display_runs_on = grouping.display_runs_on();

    // A `\begin{document}` that the search for it passes over, in what TeX skips or where the lines before it
    // read otherwise than the body's, which no verbatim body left open in them accounts for: a key before it
    // that the chunks about it read as they did may still show it.
    if (!doc_begin && chunked.unended.empty() && text.contains("\\begin{document}"))
        chunked.crossing = chunked.tangled = true;
    // A group that the preamble leaves open, as a definition's body, seeks its close over the body's first
    // lines, where a brace typed, or one taken away, would close it over the line that begins the document:
    // an edit before where it stops is followed only while that line stays where it was.
    if (doc_begin && preamble_reach >= (groups.front().end < lines.size() ? lines[groups.front().end].start
                                                                          : text.size())) {
        chunked.crossing = true;
        chunked.preamble_reach = preamble_reach;
    }

    chunked.spans.reserve(groups.size());
    for (const Group& group : groups) {
        ChunkSpan span;
        span.kind = group.kind;
        span.first_line = static_cast<std::uint32_t>(group.first);
        span.start = At{group.first < lines.size() ? lines[group.first].start : text.size()};
        span.end =
            group.end > group.first ? At{lines[group.end - 1].next} : (lines.empty() ? At{} : span.start);
        span.content_len = group.content_end > group.first
                               ? Local{lines[group.content_end - 1].end - span.start.value()}
                               : Local{};
        span.hash = chunk_hash(span.text(text));
        const Crossing crossing = crossing_of(group, lines);
        span.crosses = crossing.crosses;
        span.leaves_open = group.kind != ChunkKind::DocumentEnd && leaves_open(group, lines);
        chunked.crossing = chunked.crossing || crossing.crosses;
        chunked.tangled = chunked.tangled || crossing.tangled;
        chunked.spans.push_back(span);
    }
}

}  // namespace

}  // namespace quorbin::latex::projection
