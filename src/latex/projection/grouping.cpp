#include "latex/projection/chunking.h"
#include "latex/projection/construct.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::projection::chunking {
namespace {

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

}  // namespace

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

}  // namespace quorbin::latex::projection::chunking
