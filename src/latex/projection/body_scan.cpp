#include "latex/projection/chunking.h"
#include "latex/scanner/allowance.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/lookahead.h"
#include "support/ascii.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace quorbin::latex::projection::chunking {
namespace {

bool is_sectioning(std::string_view name) {
    for (const std::string_view heading :
         {"part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"}) {
        if (name == heading)
            return true;
    }
    return false;
}

}  // namespace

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

namespace {

/// What a `BodyScan` reads with.
class Scan {
public:
    Scan(std::string_view text, std::vector<Line>& lines, Chunked& chunked,
         std::vector<Mark>* marks = nullptr)
        : text_(text), lines_(lines), chunked_(chunked), lookahead_(text), marks_(marks) {}

    void run(std::size_t first) {
        read(first);
        finish();
    }

    using Resumed = BodyScan::Resumed;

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

}  // namespace

struct BodyScan::State : Scan {
    using Scan::Scan;
};

BodyScan::BodyScan(std::string_view text, std::vector<Line>& lines, Chunked& chunked,
                   std::vector<Mark>* marks)
    : state_(std::make_unique<State>(text, lines, chunked, marks)) {}

BodyScan::~BodyScan() = default;

void BodyScan::run(std::size_t first) {
    state_->run(first);
}

BodyScan::Resumed BodyScan::resume(const Edited& edited) {
    return state_->resume(edited);
}

std::size_t BodyScan::lines_read() const {
    return state_->lines_read();
}

void BodyScan::keep(Kept& kept) const {
    state_->keep(kept);
}

}  // namespace quorbin::latex::projection::chunking
