#include "latex/projection/rechunk.h"

#include "latex/scanner/environments.h"
#include "support/ascii.h"
#include "support/saturating.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <ranges>
#include <string>

namespace quorbin::latex::projection::rechunk {
namespace {

/// Compared first in long runs, which a book's megabytes go through with few calls, then in short ones.
constexpr std::size_t long_block = 4096;
constexpr std::size_t block = 64;
/// How many chunks further a window reaches when the edit changed the chunk that was to close it.
constexpr std::size_t most_widened = 4;

bool is_rechunkable(ChunkKind kind) {
    return kind == ChunkKind::Heading || kind == ChunkKind::Paragraph || kind == ChunkKind::Environment ||
           kind == ChunkKind::Display || kind == ChunkKind::Raw;
}

std::ptrdiff_t line_feeds(std::string_view text) {
    return static_cast<std::ptrdiff_t>(std::count(text.begin(), text.end(), '\n'));
}

/// Whether a chunk of `kind` begins with a line that no paragraph or title before it reads on into.
bool begins_hard(ChunkKind kind) {
    return kind == ChunkKind::Heading || kind == ChunkKind::Environment || kind == ChunkKind::Display;
}

/// Whether a chunk of the window's new chunking is the old chunk at its edge: the same bytes read the same
/// way, leaving open and crossing what the whole text's does. A chunk that begins where what TeX skips ends,
/// part way into its first line, is read from that line's start in the window, and may then leave open a
/// definition that the whole text skips, or an environment.
bool stands_for(const ChunkSpan& now, const ChunkSpan& old) {
    return now.same_as(old) && now.leaves_open == old.leaves_open && now.crosses == old.crosses;
}

/// A flat text read as the projection's text is.
struct Flat {
    std::string_view text;

    std::size_t size() const { return text.size(); }
    std::string_view view(std::size_t start, std::size_t end) const {
        return text.substr(start, end - start);
    }
    char at(std::size_t offset) const { return text[offset]; }
    void append_to(std::string& out, std::size_t start, std::size_t end) const {
        out.append(view(start, end));
    }
    std::size_t count(char c, std::size_t start, std::size_t end) const {
        return static_cast<std::size_t>(std::ranges::count(view(start, end), c));
    }
};

/// A rope read as the projection's text is: only the bytes asked for, copied where they lie across its
/// pieces.
struct Roped {
    const Rope& text;
    /// The copies handed out, which hold as long as the reading.
    mutable std::deque<std::string> copies;

    std::size_t size() const { return text.size(); }
    std::string_view view(std::size_t start, std::size_t end) const {
        std::string scratch;
        const std::string_view found = text.view({start, end}, scratch);
        if (scratch.empty())
            return found;
        return copies.emplace_back(std::move(scratch));
    }
    char at(std::size_t offset) const { return text.byte_at(offset).value_or('\0'); }
    void append_to(std::string& out, std::size_t start, std::size_t end) const {
        for (const std::string_view piece : text.chunks({start, end}))
            out.append(piece);
    }
    std::size_t count(char c, std::size_t start, std::size_t end) const {
        if (c == '\n')
            return text.offset_to_row(end) - text.offset_to_row(start);
        std::size_t found = 0;
        for (const std::string_view piece : text.chunks({start, end}))
            found += static_cast<std::size_t>(std::ranges::count(piece, c));
        return found;
    }
};

/// The most bytes an edit of words only replaces, or puts in, and the most that the reading of its line goes
/// back or on for.
constexpr std::size_t most_word_edit = 256;
constexpr std::size_t most_word_reach = 4096;

/// Letters, digits and spaces: what an edit of words only takes away and puts in.
bool is_wordy(std::string_view bytes) {
    return std::ranges::all_of(bytes, [](char c) { return ascii::is_alphanumeric(c) || c == ' '; });
}

/// Whether an edit of words only, with `before` before it and the rest of its line `after` it, could change
/// what is read: in the name of an environment or of a command, after a backslash, or between two dollars,
/// which are one token where they meet.
bool touches_names(std::string_view before, std::string_view after) {
    const char left = before.empty() ? '\n' : before.back();
    const char right = after.empty() ? '\n' : after.front();
    if (left == '\\' || (left == '$' && right == '$'))
        return true;
    // The letters just before, which a backslash would make a command's name.
    std::size_t letters = before.size();
    while (letters > 0 && ascii::is_alpha(before[letters - 1]))
        --letters;
    if (letters > 0 && before[letters - 1] == '\\')
        return true;
    // An environment's name runs from its brace to the next, over lines, and stops at a backslash or a
    // comment: a brace after all of those is no name's. One not found this close counts as a name's.
    const auto stop = before.find_last_of("{}\\%");
    return stop == std::string_view::npos || before[stop] == '{';
}

/// The chunks after an edit that only puts letters, digits and spaces in a line of a paragraph or of an
/// environment, as an item of a long list, or takes them away, where they neither join nor part the name of a
/// command or an environment, nor two dollars, nor stand on the line of a verbatim argument, and the line
/// still reads as a line of the same kind: the chunking's tokens are those it had, and the one chunk takes
/// the new bytes. None where that cannot be told from the line and what stands before it, as the whole window
/// is then read again.
template <typename Old>
std::optional<Window> words_only(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                                 const Old& old_text, const Change& change) {
    const auto [prefix, suffix, middle] = change;
    const std::size_t old_end = old_text.size() - suffix;
    if (middle.size() > most_word_edit || old_end - prefix > most_word_edit || !is_wordy(middle) ||
        middle.contains('\n'))
        return std::nullopt;
    const auto indexes = std::views::iota(std::size_t{0}, count);
    const std::size_t index = *std::ranges::partition_point(
        indexes, [&](std::size_t index) { return chunk(index).end <= At{prefix}; });
    if (index >= count)
        return std::nullopt;
    const ChunkSpan old = chunk(index);
    const std::size_t start = old.start.value();
    const std::size_t content_end = start + old.content_len.value();
    if ((old.kind != ChunkKind::Paragraph && old.kind != ChunkKind::Environment) || prefix < start ||
        old_end > content_end)
        return std::nullopt;
    const std::string_view removed = old_text.view(prefix, old_end);
    if (!is_wordy(removed))
        return std::nullopt;
    // The line of the edit, and what stands before it in the chunk as far as a name could reach.
    const std::size_t reach_from = prefix - std::min(prefix - start, most_word_reach);
    const std::string_view before = old_text.view(reach_from, prefix);
    const std::size_t feed = before.rfind('\n');
    if (feed == std::string_view::npos && reach_from > start)
        return std::nullopt;
    const std::string_view after =
        old_text.view(old_end, old_end + std::min(content_end - old_end, most_word_reach));
    const std::size_t line_end = std::min(after.find('\n'), after.size());
    if (line_end == after.size() && old_end + after.size() < content_end)
        return std::nullopt;
    const std::string_view head = before.substr(feed == std::string_view::npos ? 0 : feed + 1);
    const std::string_view tail = after.substr(0, line_end);
    if (touches_names(before, tail))
        return std::nullopt;
    std::string line_before(head);
    line_before.append(removed).append(tail);
    std::string line_after(head);
    line_after.append(middle).append(tail);
    // A verbatim argument ends at its delimiter on its line, which may be a letter.
    if (line_before.contains("\\verb") || line_before.contains("\\lstinline") ||
        !reads_line_alike(line_before, line_after))
        return std::nullopt;

    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(middle.size()) - static_cast<std::ptrdiff_t>(old_end - prefix);
    std::string text;
    text.reserve(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(old.size()) + shift));
    old_text.append_to(text, start, prefix);
    text.append(middle);
    old_text.append_to(text, old_end, old.end.value());
    ChunkSpan span = old;
    span.end = At{start + text.size()};
    span.content_len =
        Local{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(old.content_len.value()) + shift)};
    span.hash = chunk_hash(text);
    Window window{index, index + 1, {span}, shift, 0, std::move(text)};
    window.words_only = true;
    window.lists_alike = std::ranges::none_of(
        std::array{std::string_view(line_before), std::string_view(line_after)},
        [](std::string_view line) { return line.contains("\\begin") || line.contains("\\end"); });
    return window;
}

/// Whether the chunk ends in a blank line, read from its own bytes.
template <typename Old>
bool blank_tail(const Old& old_text, const ChunkSpan& span) {
    ChunkSpan own = span;
    own.end = At{span.size()};
    own.start = At{};
    return own.has_blank_tail(old_text.view(span.start.value(), span.end.value()));
}

/// The re-chunking of an edit that ends before the line which begins the document, where the body's chunks
/// only move: they are found without reading the preamble. None if the edit moves where the document begins.
template <typename Old>
std::optional<Window> in_preamble(const ChunkSpan& preamble, const Old& old_text, const Change& change,
                                  bool begin_read) {
    const std::string_view old_preamble = old_text.view(preamble.start.value(), preamble.end.value());
    const auto old_begin = begin_document(old_preamble);
    if (!old_begin || old_begin->start == 0)
        return std::nullopt;
    const std::size_t feed = old_preamble.rfind('\n', old_begin->start - 1);
    const std::size_t begin_line = feed == std::string_view::npos ? 0 : feed + 1;
    const std::size_t old_end = old_text.size() - change.suffix;
    if (old_end >= begin_line)
        return std::nullopt;
    std::string text;
    text.reserve(preamble.size() + change.middle.size());
    old_text.append_to(text, 0, change.prefix);
    text.append(change.middle);
    text.append(old_preamble.substr(old_end));
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(preamble.size());
    // A group that the preamble leaves open, as a definition's body, seeks its close on in the body, where
    // a brace may hide where the document begins, unless the caller looks for it over the whole text.
    const auto begin = document_begin(text);
    if (!begin || begin->span.start != offset_by(old_begin->start, shift) ||
        (!begin_read && begin->open_reach >= text.size()))
        return std::nullopt;
    ChunkSpan span = preamble;
    span.end = At{text.size()};
    span.content_len = Local{offset_by(span.content_len.value(), shift)};
    span.hash = chunk_hash(text);
    const std::ptrdiff_t lines =
        line_feeds(change.middle) - static_cast<std::ptrdiff_t>(old_text.count('\n', change.prefix, old_end));
    return Window{0, 1, {span}, shift, lines, std::move(text)};
}

/// The end of the first line of `text`, past its line feed; the text's length without one.
std::size_t first_line_end(std::string_view text) {
    const std::size_t feed = text.find('\n');
    return feed == std::string_view::npos ? text.size() : feed + 1;
}

/// The first line of `text`, with its line feed.
std::string_view first_line(std::string_view text) {
    return text.substr(0, first_line_end(text));
}

/// The chunk of the document's end made again, of its new bytes `text`: what follows its first line is never
/// read for the structure, so only its size, its hash and where its last line that is not blank ends change.
ChunkSpan document_end_of(const ChunkSpan& old, std::string_view text) {
    ChunkSpan span = old;
    span.end = At{old.start.value() + text.size()};
    span.hash = chunk_hash(text);
    std::size_t content = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t next = start + first_line_end(text.substr(start));
        std::size_t end = next > start && text[next - 1] == '\n' ? next - 1 : next;
        while (end > start && text[end - 1] == '\r')
            --end;
        if (!is_blank(text.substr(start, end - start)))
            content = end;
        start = next;
    }
    span.content_len = Local{content};
    return span;
}

/// The re-chunking of an edit after the line of `\end{document}`, in the text that follows it, which only the
/// chunk of the document's end holds: the scan of the body stops at that line. None when the edit could
/// change what comes before: a `\begin{document}` typed there without a preamble before it, or the end tag of
/// a verbatim body left open.
template <typename Old>
std::optional<Window> in_document_end(const ChunkSpan& end_chunk, bool has_preamble, const Old& old_text,
                                      const Change& change, std::span<const std::string> unended) {
    const std::size_t start = end_chunk.start.value();
    const std::size_t old_end = old_text.size() - change.suffix;
    const std::string_view old_chunk = old_text.view(start, end_chunk.end.value());
    const std::size_t line_end = first_line_end(old_chunk);
    if (!has_preamble || line_end == 0 || old_chunk[line_end - 1] != '\n' || change.prefix < start + line_end)
        return std::nullopt;
    std::string text;
    text.reserve(old_chunk.size() + change.middle.size());
    text.append(old_chunk.substr(0, change.prefix - start));
    text.append(change.middle);
    text.append(old_chunk.substr(old_end - start));
    if (std::ranges::any_of(unended, [&](const std::string& tag) { return text.contains(tag); }))
        return std::nullopt;
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old_chunk.size());
    const std::ptrdiff_t lines =
        line_feeds(change.middle) - static_cast<std::ptrdiff_t>(old_text.count('\n', change.prefix, old_end));
    ChunkSpan span = document_end_of(end_chunk, text);
    return Window{0, 0, {span}, shift, lines, std::move(text)};
}

template <typename Old>
std::optional<Window> local_in(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                               const Old& old_text, const Change& change,
                               std::span<const std::string> unended, bool leaving_open, bool begin_read,
                               std::optional<std::size_t> crossing, Chunker* chunker);

/// Whether each of `names` is one of `in`.
bool all_among(const std::vector<std::string>& names, const std::vector<std::string>& in) {
    return std::ranges::all_of(
        names, [&](const std::string& name) { return std::ranges::find(in, name) != in.end(); });
}

/// Whether the window's new chunks, which cross, are those of the whole text. What the whole text holds
/// open at the window's start is only environments never closed, as its chunking is not tangled, so an
/// end in the window that closes none there closes none in the whole either when the window's old text
/// had one like it, or when no chunk before the window crosses, so that nothing is open there at all, as
/// while the name of an end is being typed; and the text after the window reads on as before when the window
/// leaves the same environments open, as what it left open closed nowhere after. At the document's end,
/// `last`, nothing is read after the window, which may then leave others open.
bool crossings_kept(const Chunked& now, const Chunked& before, bool last, bool open_before) {
    return !before.tangled && before.preamble_reach == 0 && (last || now.left_open == before.left_open) &&
           (!open_before || all_among(now.stray_ends, before.stray_ends)) &&
           all_among(now.unended, before.unended);
}

}  // namespace

std::pair<std::size_t, std::size_t> common_ends(std::string_view a, std::string_view b) {
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t prefix = 0;
    while (prefix + long_block <= limit && std::memcmp(a.data() + prefix, b.data() + prefix, long_block) == 0)
        prefix += long_block;
    while (prefix + block <= limit && std::memcmp(a.data() + prefix, b.data() + prefix, block) == 0)
        prefix += block;
    while (prefix < limit && a[prefix] == b[prefix])
        ++prefix;
    const std::size_t room = limit - prefix;
    std::size_t suffix = 0;
    while (suffix + long_block <= room &&
           std::memcmp(a.data() + a.size() - suffix - long_block, b.data() + b.size() - suffix - long_block,
                       long_block) == 0)
        suffix += long_block;
    while (suffix + block <= room && std::memcmp(a.data() + a.size() - suffix - block,
                                                 b.data() + b.size() - suffix - block, block) == 0)
        suffix += block;
    while (suffix < room && a[a.size() - suffix - 1] == b[b.size() - suffix - 1])
        ++suffix;
    return {prefix, suffix};
}

std::optional<Window> local(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                            std::string_view old_text, const Change& change,
                            std::span<const std::string> unended, bool leaving_open,
                            std::optional<std::size_t> crossing, Chunker* chunker) {
    return local_in(chunk, count, Flat{old_text}, change, unended, leaving_open, false, crossing, chunker);
}

std::optional<Window> local(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                            const Rope& old_text, const Change& change, std::span<const std::string> unended,
                            bool leaving_open, std::optional<std::size_t> crossing, Chunker* chunker) {
    return local_in(chunk, count, Roped{old_text, {}}, change, unended, leaving_open, false, crossing,
                    chunker);
}

std::optional<Window> local(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                            const Text& old_text, const Change& change, std::span<const std::string> unended,
                            bool leaving_open, bool begin_read, std::optional<std::size_t> crossing,
                            Chunker* chunker) {
    return local_in(chunk, count, old_text, change, unended, leaving_open, begin_read, crossing, chunker);
}

namespace {

template <typename Old>
std::optional<Window> local_in(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                               const Old& old_text, const Change& change,
                               std::span<const std::string> unended, bool leaving_open, bool begin_read,
                               std::optional<std::size_t> crossing, Chunker* chunker) {
    const auto [prefix, suffix, middle] = change;
    const std::size_t old_end = old_text.size() - suffix;
    if (prefix == old_end && middle.empty())
        return Window{};
    // Text put just where the body begins is the body's.
    const bool at_body_start = prefix == old_end && At{prefix} == chunk(0).end;
    if (chunk(0).kind == ChunkKind::Preamble && At{old_end} <= chunk(0).end && !at_body_start)
        return in_preamble(chunk(0), old_text, change, begin_read);
    // Text put just before the line of `\end{document}` is the chunk's before it.
    const bool ends = chunk(count - 1).kind == ChunkKind::DocumentEnd;
    const bool at_document_end = ends && prefix == old_end && At{prefix} == chunk(count - 1).start;
    if (ends && At{prefix} >= chunk(count - 1).start && !at_document_end) {
        auto window = in_document_end(chunk(count - 1), chunk(0).kind == ChunkKind::Preamble, old_text,
                                      change, unended);
        if (window) {
            window->first = count - 1;
            window->end = count;
        }
        return window;
    }
    // Nothing that a chunk could leave open or cross reads the words of a paragraph otherwise.
    if (unended.empty() && crossing == std::size_t{0} && !begin_read) {
        if (auto window = words_only(chunk, count, old_text, change))
            return window;
    }
    const std::size_t new_size = prefix + middle.size() + suffix;
    // The first chunk that ends past the prefix, and the last that starts before the old end.
    const auto indexes = std::views::iota(std::size_t{0}, count);
    const std::size_t by_end = *std::ranges::partition_point(
        indexes, [&](std::size_t index) { return chunk(index).end <= At{prefix}; });
    const std::size_t first = at_document_end && count > 1 ? count - 2 : std::min(by_end, count - 1);
    std::size_t last = first;
    if (prefix < old_end) {
        const std::size_t by_start = *std::ranges::partition_point(
            indexes, [&](std::size_t index) { return chunk(index).start < At{old_end}; });
        last = std::max<std::size_t>(first, by_start - 1);
    }
    // The window reaches one unchanged chunk past the edit on each side, and further out until the chunks
    // around it end where a chunk must end whatever comes before or after: at a blank line, at the preamble
    // or before the document's end. Where a book leaves out the blank lines, that is a few chunks more.
    // Only leading blank lines make a chunk of no content at the text's start; any later one holds lines
    // that what TeX skips passes over, as the blank line after an `\iffalse`, which end no paragraph.
    const auto blank_tailed = [&](std::size_t index, const ChunkSpan& span) {
        return (index == 0 || span.content_len != Local{}) && blank_tail(old_text, span);
    };
    const auto front_holds = [&](std::size_t index) {
        return chunk(index - 1).kind == ChunkKind::Preamble || blank_tailed(index - 1, chunk(index - 1)) ||
               blank_tailed(index, chunk(index));
    };
    // A chunk must end before a heading, an environment or a display formula too, as no paragraph or title
    // reads on into their first line, unless a display formula begun before them seeks its close over it: a
    // window may end there when its own formulas close before its end, and begin there when none begun
    // above reaches it. That is what keeps the window small in a chapter without a blank line.
    bool hard_front = true;
    bool hard_back = true;
    const auto back_holds = [&](std::size_t end) {
        return chunk(end).kind == ChunkKind::DocumentEnd || blank_tailed(end - 1, chunk(end - 1)) ||
               (hard_back && begins_hard(chunk(end).kind));
    };
    // The chunk, before `index`, of a display formula or a definition's body that found no close and sought
    // it over the lines up to `index`: a blank line ends both searches. Where no chunk leaves one open, as in
    // a book as it is written, none is looked for over the chunks above.
    const auto display_reaching = [&](std::size_t index) -> std::optional<std::size_t> {
        if (!leaving_open)
            return std::nullopt;
        for (std::size_t j = index; j-- > 0;) {
            const ChunkSpan span = chunk(j);
            if (span.kind == ChunkKind::Preamble || blank_tailed(j, span))
                return std::nullopt;
            if (span.leaves_open)
                return j;
        }
        return std::nullopt;
    };
    // The body's first chunk begins where the preamble ends, whatever it holds: an edit there needs no
    // unchanged chunk before it, and the preamble stays out of the window, which would read it as body.
    const bool first_in_body = first == 1 && chunk(0).kind == ChunkKind::Preamble;
    const std::size_t edit_first = first == 0 || first_in_body ? first : first - 1;
    std::size_t window_first = edit_first;
    const auto find_front = [&] {
        window_first = edit_first;
        while (window_first > 0 && !front_holds(window_first)) {
            if (hard_front && begins_hard(chunk(window_first).kind)) {
                const auto reaching = display_reaching(window_first);
                if (!reaching)
                    break;
                window_first = *reaching;
                continue;
            }
            --window_first;
        }
    };
    find_front();
    // The chunking of the window that ends before `reach`, or further out where a chunk must end; none when
    // the whole text must be read, and `back_differs` when only the window's last chunk, which the edit was
    // to leave as it was, came out otherwise.
    const auto window_to = [&](std::size_t reach, bool& back_differs,
                               bool& runs_on) -> std::optional<Window> {
        // The line of `\end{document}` begins a chunk whatever comes before it once the window's chunks, read
        // on into that line, reach it as the whole text's do: an edit in the chunks before it needs no
        // unchanged chunk after them, and the window leaves out what follows that line.
        std::size_t window_end = reach;
        while (window_end < count && !back_holds(window_end))
            ++window_end;
        const bool before_end = ends && window_end + 1 >= count && last + 1 < count;
        if (before_end)
            window_end = count - 1;
        const bool reaches_end = window_end == count;
        const bool follows = !reaches_end && !before_end;

        if (window_first == 0 && (reaches_end || chunk(0).kind == ChunkKind::Preamble))
            return std::nullopt;
        if (reaches_end && chunk(count - 1).kind == ChunkKind::DocumentEnd)
            return std::nullopt;
        const bool test_front = window_first > 0 && !first_in_body;

        const std::ptrdiff_t shift =
            static_cast<std::ptrdiff_t>(new_size) - static_cast<std::ptrdiff_t>(old_text.size());
        const std::size_t start = chunk(window_first).start.value();
        const std::size_t old_stop = chunk(window_end - 1).end.value();
        const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(old_stop) + shift;
        if (end < 0 || static_cast<std::size_t>(end) > new_size || static_cast<std::size_t>(end) < start ||
            start > prefix || old_stop < old_end)
            return std::nullopt;
        // The window's new text: what it kept before the edit, the edit's text and what it kept after.
        std::string text;
        text.reserve(static_cast<std::size_t>(end) - start);
        old_text.append_to(text, start, prefix);
        text.append(middle);
        old_text.append_to(text, old_end, old_stop);
        if (old_stop < old_text.size() && utf8::is_continuation(old_text.at(old_stop)))
            return std::nullopt;
        if ((follows || before_end) && (text.empty() || text.back() != '\n'))
            return std::nullopt;
        // Blank lines just after the preamble are the preamble's.
        if (first_in_body && is_blank(text.substr(0, text.find('\n'))))
            return std::nullopt;

        // The document's end ends the chunking of the window's text where the whole text goes on. Before the
        // document's end, the window's chunks are read with its line, both old and new, as the whole text's
        // chunking reads what follows `\end{document}` on it and stops there; that it stops at that line, not
        // before, tells that the window holds no other end but in a comment, a verbatim body or what TeX
        // skips.
        if (!before_end && text.contains("\\end{document}"))
            return std::nullopt;
        const std::string_view end_line =
            before_end ? first_line(old_text.view(old_stop, chunk(count - 1).end.value()))
                       : std::string_view();
        std::optional<std::string> before;
        const auto old_window = [&]() -> const std::string& {
            if (!before) {
                before.emplace();
                old_text.append_to(*before, start, old_stop);
            }
            return *before;
        };
        std::optional<Chunked> old_chunked;
        const auto old_chunks = [&]() -> const Chunked& {
            if (!old_chunked)
                old_chunked = Chunked::of(old_window() + std::string(end_line));
            return *old_chunked;
        };
        // A verbatim body left open before the window would end at its tag typed in it. One the window held
        // already lies after the window or in it, where the window's chunks read it.
        if (std::ranges::any_of(unended, [&](const std::string& tag) {
                return text.contains(tag) && !old_window().contains(tag);
            }))
            return std::nullopt;
        const std::size_t window_size = text.size();
        text.append(end_line);
        Chunked chunked = chunker ? chunker->of(text) : Chunked::of(text);
        text.resize(window_size);
        // A conflict's marker alone in the window may belong with the rest of one outside it.
        if (chunked.tangled || chunked.preamble_reach > 0 || chunked.lone_conflict_marker ||
            (holds_conflict_marker(old_window()) && old_chunks().lone_conflict_marker))
            return std::nullopt;
        // A display formula or a definition's body that seeks its close past the window's end may find it
        // after the window.
        if (follows && (chunked.display_runs_on || chunked.definition_runs_on)) {
            runs_on = true;
            return std::nullopt;
        }
        if (before_end) {
            // A definition's body that reads on over the document's end, into the text after it, may close
            // there and hide the end.
            if (chunked.definition_runs_on)
                return std::nullopt;
            if (chunked.spans.size() < 2 || chunked.spans.back().kind != ChunkKind::DocumentEnd ||
                chunked.spans.back().start != At{window_size})
                return std::nullopt;
            chunked.spans.pop_back();
        }
        // Nothing is open before the window when no chunk before it crosses: the chunks after it, whatever
        // they leave open or fail to close, read nothing that the window's ends could close. Of the two
        // sides, the shorter one is counted.
        const auto open_before = [&] {
            if (!crossing)
                return true;
            if (*crossing == 0)
                return false;
            const auto crossing_in = [&](std::size_t from, std::size_t to) {
                std::size_t found = 0;
                for (std::size_t index = from; index < to; ++index)
                    found += chunk(index).crosses;
                return found;
            };
            if (window_first <= count - window_end)
                return crossing_in(0, window_first) > 0;
            return crossing_in(window_first, count) != *crossing;
        };
        if (chunked.crossing && !crossings_kept(chunked, old_chunks(), before_end, open_before()))
            return std::nullopt;
        // Without a preamble, a verbatim body left open may hide a `\begin{document}` after it, which taking
        // its beginning away would show. One left open before the window hides what follows whatever the
        // window holds; the window's own stay as they were when it leaves the same ones open, and a beginning
        // of the document typed in it, before them, shows in its chunks.
        if (!unended.empty() && chunk(0).kind != ChunkKind::Preamble &&
            chunked.unended != old_chunks().unended)
            return std::nullopt;
        if (!std::ranges::all_of(chunked.spans,
                                 [](const ChunkSpan& span) { return is_rechunkable(span.kind); }))
            return std::nullopt;
        if (chunked.spans.size() < std::size_t{test_front} + std::size_t{follows})
            return std::nullopt;
        if (test_front && !stands_for(chunked.spans.front(), chunk(window_first)))
            return std::nullopt;
        if (follows && !stands_for(chunked.spans.back(), chunk(window_end - 1))) {
            back_differs = true;
            return std::nullopt;
        }

        const auto old_lines = static_cast<std::ptrdiff_t>(old_text.count('\n', start, old_stop));
        Window window{
            window_first,   window_end, std::move(chunked.spans), shift, line_feeds(text) - old_lines,
            std::move(text)};
        for (ChunkSpan& span : window.spans) {
            span.start += At{start};
            span.end += At{start};
            span.first_line += chunk(window_first).first_line;
        }
        return window;
    };
    // An edit that joins chunks, as a line break taken away before an environment or a letter typed in the
    // blank line before a paragraph, changes the chunk after it too: the window then reaches a chunk further,
    // a few times, before the whole text is read.
    // One that leaves a display formula open reaches on to a blank line, where its search for a close ends.
    const auto widening = [&]() -> std::optional<Window> {
        std::size_t reach = std::min(last + 2, count);
        for (std::size_t widened = 0;; ++widened) {
            bool back_differs = false;
            bool runs_on = false;
            auto window = window_to(reach, back_differs, runs_on);
            if (runs_on && hard_back) {
                hard_back = false;
                window = window_to(reach, back_differs, runs_on);
            }
            if (window || !back_differs || widened == most_widened)
                return window;
            ++reach;
        }
    };
    if (auto window = widening())
        return window;
    // Where the chunks about the edit came out otherwise at the edges short of a blank line, as when it joins
    // more chunks than the window reaches, the window reaches out to the blank lines.
    hard_front = false;
    hard_back = false;
    find_front();
    return widening();
}

}  // namespace
}  // namespace quorbin::latex::projection::rechunk
