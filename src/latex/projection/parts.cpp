#include "latex/projection/parts.h"

#include "latex/projection/construct.h"
#include "latex/projection/rechunk.h"
#include "latex/syntax/parse.h"
#include "support/saturating.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace quorbin::latex::projection {

namespace {

/// A part ends after a chunk whose hash has these bits clear, so parts hold some sixteen chunks.
constexpr std::uint64_t cut_mask = 0xF;
/// Below this, a text is read whole: cutting it saves nothing.
constexpr std::size_t least_cut_text = 16 * 1024;

/// Whether the chunks of a text stand for its structure, so that its parts read as they do in the whole. A
/// raw chunk that crosses nothing, as an environment begun after `\noindent` on its line or a heading whose
/// title does not close, lies within its part like any other: a part that reads alone with an error, as one
/// with a brace left open, is read whole by the readers. A raw chunk that ends the text may hold text before
/// `\end{document}` on its line, which reads differently alone: such a text is read whole.
bool can_cut(const Chunked& chunked) {
    return !chunked.crossing && (chunked.spans.empty() || chunked.spans.back().kind != ChunkKind::Raw);
}

/// Where the text may be cut between its chunks, the last cut at the text's end.
std::vector<Cut> cuts_between(const Chunked& chunked) {
    std::vector<Cut> cuts;
    for (std::size_t index = 0; index < chunked.spans.size(); ++index) {
        const ChunkSpan& span = chunked.spans[index];
        const bool last = index + 1 == chunked.spans.size();
        // The preamble and the document's end stand alone, so that an edit in the body reads neither again.
        // The body's environment opens in one and closes in the other: each is read with the other side of
        // it, so that it reads without an error where the whole text does.
        const bool before_end = !last && chunked.spans[index + 1].kind == ChunkKind::DocumentEnd;
        if (span.kind == ChunkKind::Preamble)
            cuts.push_back({span.end.value(), {}, body_end_frame});
        else if (last && span.kind == ChunkKind::DocumentEnd)
            cuts.push_back({span.end.value(), rest_frame, {}});
        else if (last || before_end || (span.hash & cut_mask) == 0)
            cuts.push_back({span.end.value()});
    }
    return cuts;
}

/// Where the text may be cut, the last cut at the text's end. None when the text must be read whole.
std::vector<Cut> cuts_of(const Chunked& chunked) {
    return can_cut(chunked) ? cuts_between(chunked) : std::vector<Cut>{};
}

/// Of a text whose chunks cross, where the first chunk that crosses only begins an environment that never
/// ends: the body's chunks before it stand for the structure, and the rest of the text reads, behind the
/// document's beginning, as it does in the whole text. Any other crossing, as an end that closes none, reads
/// differently alone: the text is read whole. None then.
/// `bytes_of` gives a chunk's bytes.
template <class BytesOf>
std::optional<std::size_t> first_left_open(const Chunked& chunked, BytesOf&& bytes_of) {
    if (!chunked.crossing || chunked.tangled || chunked.spans.size() < 3 ||
        chunked.spans.front().kind != ChunkKind::Preamble ||
        chunked.spans.back().kind != ChunkKind::DocumentEnd)
        return std::nullopt;
    const auto crossing = std::ranges::find(chunked.spans, true, &ChunkSpan::crosses);
    if (crossing == chunked.spans.end() ||
        (crossing->kind != ChunkKind::Environment && crossing->kind != ChunkKind::Raw))
        return std::nullopt;
    const auto& bytes = bytes_of(*crossing);
    if (!bytes.starts_with("\\begin") || bytes.contains("\\end"))
        return std::nullopt;
    return static_cast<std::size_t>(crossing - chunked.spans.begin());
}

/// The cuts of the parts before the chunk at `open`, and the rest of the text from there.
std::vector<Cut> cuts_to_rest(const Chunked& chunked, std::size_t open) {
    std::vector<Cut> cuts;
    for (std::size_t index = 0; index < open; ++index) {
        const ChunkSpan& span = chunked.spans[index];
        if (span.kind == ChunkKind::Preamble)
            cuts.push_back({span.end.value(), {}, body_end_frame});
        else if ((span.hash & cut_mask) == 0)
            cuts.push_back({span.end.value()});
    }
    cuts.push_back({chunked.spans.back().end.value(), rest_frame, {}, true});
    return cuts;
}

/// Carried over an edit, at most this many parts are joined into one.
constexpr std::ptrdiff_t most_parts_joined = 4;

/// Cuts carried over an edit.
struct Carried {
    std::vector<Cut> cuts;
    /// The part that the edit reached, in the text after it.
    Range joined;
};

/// `cuts` of a text of `before_size` bytes carried over to a text of `size` bytes that shares `same_ends`
/// with it: those before the change stand, those after it move with the text, and those that it reaches are
/// one, read with the frames of the text's start or end where it holds them.
std::optional<Carried> carried_over(std::vector<Cut> cuts, std::pair<std::size_t, std::size_t> same_ends,
                                    std::size_t before_size, std::size_t size) {
    const auto [prefix, suffix] = same_ends;
    const std::size_t changed_end = before_size - suffix;
    // The first part that ends past the change's start, and the first from there that ends at or past its
    // end: an insertion between two parts joins the second.
    auto first = std::ranges::upper_bound(cuts, prefix, {}, &Cut::end);
    if (first == cuts.end())
        --first;
    auto last = first;
    while (last + 1 != cuts.end() && last->end < changed_end)
        ++last;
    const bool from_start = first == cuts.begin();
    const bool to_end = last + 1 == cuts.end();
    // Edits far apart, as those of a long pause, would join much of the text into one part, and leave the
    // next cuts of its own chunks none of the parts read before.
    if ((from_start && to_end) || last - first >= most_parts_joined)
        return std::nullopt;
    const Cut joined{
        offset_by(last->end, static_cast<std::ptrdiff_t>(size) - static_cast<std::ptrdiff_t>(before_size)),
        from_start ? first->before
        : to_end   ? last->before
                   : std::string_view(),
        to_end       ? last->after
        : from_start ? first->after
                     : std::string_view()};
    for (auto after = last + 1; after != cuts.end(); ++after)
        after->end = offset_by(after->end,
                               static_cast<std::ptrdiff_t>(size) - static_cast<std::ptrdiff_t>(before_size));
    const std::size_t joined_start = from_start ? 0 : (first - 1)->end;
    *first = joined;
    cuts.erase(first + 1, last + 1);
    return Carried{std::move(cuts), Range{joined_start, joined.end}};
}

/// Whether the parts of a text whose chunks `chunked` are, cut as the text was before an edit, still read
/// alone as they read in the whole, but for those that read with an error, given `joined`, the bytes of the
/// part that the edit reached. What TeX passes over or takes as it stands up to an end tag, as a block after
/// `\iffalse` or a verbatim body, may find its end in a later part, and a part holding its start reads alone
/// without an error all the same; so may the text's end, where the document's is gone. The parts outside the
/// edit held none of it before.
bool carries(const Chunked& chunked, std::string_view joined) {
    if (chunked.spans.empty() || chunked.spans.back().kind != ChunkKind::DocumentEnd ||
        !chunked.unended.empty())
        return false;
    const Chunked alone = Chunked::of(joined);
    return alone.unended.empty() && !alone.hidden_to_end;
}

/// Whether an environment begun and not yet ended holds the rest of the text as the document's own
/// environment does, to a reading in parts: one of paragraphs, as a proof or a list, or one that the editor
/// does not know, which the grammar reads as it reads any text. A formula, a verbatim body or a table reads
/// what it holds otherwise, and a window of the parts after it, read with it, may fall back in step with
/// those parts read alone where nothing tells, as over parts that hold no words, though it is still open
/// in the whole text and changes how the document's end reads.
bool holds_as_text(std::string_view environment, const TheoremNames& theorems) {
    return begins_paragraphs(environment, theorems) || construct::environment(environment) == nullptr;
}

/// Whether a text of `size` bytes, whose chunks find environments begun and not yet ended, may be cut past
/// them as though they were ended: a long one, in which each holds the rest as text does and nothing else
/// crosses, so that the chunks after them stand for the structure as those before them do. The part that
/// begins each reads with an error alone.
bool cuts_past_open(const Chunked& chunked, std::size_t size, const TheoremNames& theorems) {
    return size >= LongTreeTurn::long_text && chunked.stray_ends.empty() && chunked.unended.empty() &&
           !chunked.hidden_to_end && std::ranges::all_of(chunked.left_open, [&](const std::string& name) {
               return holds_as_text(name, theorems);
           });
}

/// Whether an environment begun and not yet ended is a formula's, as an align: the grammar reads all that
/// follows it within it, or gives it up a little further on, and the readers tell which from the part that
/// begins it.
bool holds_as_formula(std::string_view environment) {
    const Construct* construct = construct::environment(environment);
    return construct != nullptr && construct->role == ConstructRole::DisplayMath;
}

}  // namespace

std::optional<std::string> formula_left_open(syntax::Node root, std::string_view read_as,
                                             const TheoremNames& theorems) {
    // The grammar leaves the `\begin` of an environment that never ends alone in the error that it makes of
    // all from there to the text's end.
    std::optional<std::string> begun;
    std::vector<syntax::Node> errors;
    if (root.is_error())
        errors.push_back(root);
    for (const syntax::Node& child : root.children()) {
        if (child.is_error())
            errors.push_back(child);
    }
    while (!errors.empty()) {
        const syntax::Node error = errors.back();
        errors.pop_back();
        for (const syntax::Node& child : error.children()) {
            if (child.is_error()) {
                errors.push_back(child);
                continue;
            }
            const std::string_view text = child.text(read_as);
            const std::size_t name = text.find('{');
            if (child.kind() == "begin" && name != std::string_view::npos && text.ends_with('}') &&
                holds_as_formula(text.substr(name + 1, text.size() - name - 2))) {
                // Two left open, one in the other, read otherwise than within one.
                if (begun)
                    return std::nullopt;
                begun = std::string(text);
            }
        }
    }
    // Begun inside a lemma, a proof or a list, as it usually is, the grammar takes the ends of those for
    // errors within it, and reads all that follows within it all the same.
    const auto around = [&](std::string_view environment) { return holds_as_text(environment, theorems); };
    if (!begun || !reads_alone_left_open(root, read_as, *begun, around))
        return std::nullopt;
    return begun;
}

void TextParts::mend(rechunk::Window& window) {
    std::vector<ChunkSpan>& spans = chunked_.spans;
    for (auto span = spans.begin() + static_cast<std::ptrdiff_t>(window.end); span != spans.end(); ++span) {
        span->start = At{offset_by(span->start.value(), window.bytes)};
        span->end = At{offset_by(span->end.value(), window.bytes)};
        span->first_line = static_cast<std::uint32_t>(std::int64_t{span->first_line} + window.lines);
    }
    const auto first = spans.begin() + static_cast<std::ptrdiff_t>(window.first);
    // The window holds chunks on either side of the edit that it left as they were.
    const std::span<const ChunkSpan> before(spans.data() + window.first, window.end - window.first);
    const std::span<const ChunkSpan> after(window.spans);
    std::size_t lead = 0;
    while (lead < std::min(before.size(), after.size()) && after[lead].same_as(before[lead]))
        ++lead;
    std::size_t trail = 0;
    while (trail < std::min(before.size(), after.size()) - lead &&
           after[after.size() - 1 - trail].same_as(before[before.size() - 1 - trail]))
        ++trail;
    rechunked_ = lead + trail == after.size()
                     ? Range{}
                     : Range{after[lead].start.value(), after[after.size() - 1 - trail].end.value()};
    for (const ChunkSpan& span : before) {
        crossing_count_ -= span.crosses;
        leaving_open_count_ -= span.leaves_open;
    }
    for (const ChunkSpan& span : after) {
        crossing_count_ += span.crosses;
        leaving_open_count_ += span.leaves_open;
    }
    // Most edits leave as many chunks as they found: those are put in place without moving the rest.
    if (window.spans.size() == window.end - window.first)
        std::ranges::copy(window.spans, first);
    else
        spans.insert(spans.erase(first, spans.begin() + static_cast<std::ptrdiff_t>(window.end)),
                     window.spans.begin(), window.spans.end());
    // The edit may have left an environment open or closed one, which a part cannot read alone. What else
    // the whole text's chunking told stays as it was: the window is found again only where nothing is
    // tangled and no group of the preamble reads on into the body.
    chunked_.crossing = crossing_count_ > 0;
}

void TextParts::take(Chunked chunked, std::size_t size) {
    chunked_ = std::move(chunked);
    crossing_count_ = static_cast<std::size_t>(std::ranges::count(chunked_.spans, true, &ChunkSpan::crosses));
    leaving_open_count_ =
        static_cast<std::size_t>(std::ranges::count(chunked_.spans, true, &ChunkSpan::leaves_open));
    rechunked_ = {0, size};
}

// Chunking a book afresh takes longer than reading the part that a key changed. An edit is chunked again with
// a chunk on either side of it that it leaves as it was.
constexpr std::size_t fewest_chunks = 3;

template <class Old>
std::optional<rechunk::Window> TextParts::rechunked(const Old& old_text,
                                                    const rechunk::Change& change) const {
    const std::vector<ChunkSpan>& spans = chunked_.spans;
    if (spans.size() < fewest_chunks || chunked_.tangled || chunked_.preamble_reach > 0)
        return std::nullopt;
    // Without a preamble, a verbatim body left open may hide a `\begin{document}` after it, which only a
    // search over the whole text tells.
    if (!chunked_.unended.empty() && spans.front().kind != ChunkKind::Preamble)
        return std::nullopt;
    // Where chunks cross, the body may hold the brace that closes a group the preamble leaves open, so an
    // edit of the preamble is chunked with the whole text.
    const std::size_t old_end = old_text.size() - change.suffix;
    const bool in_preamble = spans.front().kind == ChunkKind::Preamble && At{old_end} <= spans.front().end &&
                             !(change.prefix == old_end && At{old_end} == spans.front().end);
    if (crossing_count_ > 0 && in_preamble)
        return std::nullopt;
    const auto span_of = [&](std::size_t index) { return spans[index]; };
    return rechunk::local(span_of, spans.size(), old_text, change, chunked_.unended, leaving_open_count_ > 0,
                          crossing_count_);
}

void TextParts::keep_same_since_cut(std::size_t size) {
    // The same text again, as at a pause, is all kept at its start and so none of it at its end, but
    // changes nothing.
    const auto [prefix, suffix] = same_ends_;
    if (prefix + suffix == size_ && size == size_)
        return;
    // Only the bytes that each edit since kept at an end stand as they stood in that text.
    same_since_cut_ = {std::min(same_since_cut_.first, prefix), std::min(same_since_cut_.second, suffix)};
}

void TextParts::chunk(std::shared_ptr<const std::string> shared) {
    const std::string_view text = *shared;
    const bool was_flat = !rope_;
    same_ends_ = was_flat ? rechunk::common_ends(*text_, text) : std::pair<std::size_t, std::size_t>{};
    keep_same_since_cut(text.size());
    previous_size_ = size_;
    rope_.reset();
    size_ = text.size();
    if (was_flat) {
        const auto [prefix, suffix] = same_ends_;
        const rechunk::Change change{prefix, suffix, text.substr(prefix, text.size() - prefix - suffix)};
        if (auto window = rechunked(std::string_view(*text_), change)) {
            mend(*window);
            text_ = std::move(shared);
            return;
        }
    }
    take(Chunked::of(text), text.size());
    text_ = std::move(shared);
}

void TextParts::chunk(const Rope& text) {
    const bool was_rope = rope_.has_value();
    same_ends_ = was_rope ? Rope::common_ends(*rope_, text) : std::pair<std::size_t, std::size_t>{};
    keep_same_since_cut(text.size());
    previous_size_ = size_;
    size_ = text.size();
    if (text_->size() > 0)
        text_ = std::make_shared<const std::string>();
    if (was_rope) {
        const auto [prefix, suffix] = same_ends_;
        const std::string middle = text.slice({prefix, text.size() - suffix});
        if (auto window = rechunked(*rope_, rechunk::Change{prefix, suffix, middle})) {
            mend(*window);
            rope_ = text;
            return;
        }
    }
    take(Chunked::of(*flat_text(text)), text.size());
    rope_ = text;
}

std::vector<Cut> TextParts::cut(std::shared_ptr<const std::string> text) {
    if (text->size() < least_cut_text)
        return {};
    chunk(std::move(text));
    return cuts_of(chunked_);
}

std::vector<Cut> TextParts::cut_to_rest(std::shared_ptr<const std::string> text) {
    if (text->size() < least_cut_text)
        return {};
    chunk(std::move(text));
    if (can_cut(chunked_))
        return cuts_of(chunked_);
    const auto open = first_left_open(chunked_, [&](const ChunkSpan& span) { return span.text(*text_); });
    return open ? cuts_to_rest(chunked_, *open) : std::vector<Cut>{};
}

std::vector<Cut> TextParts::cut_as_before(std::shared_ptr<const std::string> text,
                                          const TheoremNames& theorems) {
    carried_ = false;
    if (text->size() < least_cut_text) {
        last_cuts_.clear();
        return {};
    }
    std::vector<Cut> cuts = cut_to_rest(std::move(text));
    const bool open_as_text = std::ranges::all_of(
        chunked_.left_open, [&](const std::string& name) { return holds_as_text(name, theorems); });
    // An environment of paragraphs left open, as a proof whose end is still to be typed, holds the rest of
    // the text as the document's own environment would, and so do several such, each begun inside the one
    // before: where nothing else crosses, the chunks after them stand for the structure as those before them
    // do. The part that begins each reads with an error alone, and so is read with the parts after it, up to
    // where they read as they do alone. The cuts are kept for a later edit that leaves the chunks standing
    // for the structure no longer, as those of a text with nothing open are: without them, the rest of a book
    // would be parsed whole at each pause from then on. The rest of a shorter text is kept from one reading
    // to the next and read again only about what changed, which costs less than the windows.
    if (!cuts.empty() && cuts.back().rest && cuts_past_open(chunked_, size_, theorems)) {
        last_cuts_ = cuts_between(chunked_);
        last_cut_size_ = size_;
        same_since_cut_ = {size_, size_};
        return last_cuts_;
    }
    if (size_ >= LongTreeTurn::long_text && !open_as_text) {
        if (std::optional<std::vector<Cut>> within = cuts_within_formula()) {
            last_cuts_.clear();
            return std::move(*within);
        }
    }
    if (!cuts.empty() && !cuts.back().rest) {
        last_cuts_ = cuts;
        last_cut_size_ = size_;
        same_since_cut_ = {size_, size_};
        return cuts;
    }
    // Carried from cuts carried before, the parts would stand for a text with something open in them, which
    // an edit anywhere after, as an end typed far below, may close over the parts between. Nor are cuts
    // carried where an environment that reads otherwise than text is left open: the parts after it would
    // read alone, and their windows fall back in step, where it still holds them.
    std::optional<Carried> carried = last_cuts_.empty() || !open_as_text
                                         ? std::nullopt
                                         : carried_over(last_cuts_, same_since_cut_, last_cut_size_, size_);
    if (!carried || !carries(chunked_, slice(*text_, carried->joined))) {
        last_cuts_.clear();
        return cuts;
    }
    carried_ = true;
    return std::move(carried->cuts);
}

std::optional<std::vector<Cut>> TextParts::cuts_within_formula() {
    // One formula's environment left open where nothing else crosses, as an align begun at the end of a line
    // or on one of its own while its end is still to be typed.
    const std::vector<ChunkSpan>& spans = chunked_.spans;
    if (size_ < LongTreeTurn::long_text || chunked_.left_open.size() != 1 || crossing_count_ != 1 ||
        chunked_.tangled || !chunked_.stray_ends.empty() || !chunked_.unended.empty() ||
        chunked_.hidden_to_end || !holds_as_formula(chunked_.left_open.front()) || spans.size() < 3 ||
        spans.front().kind != ChunkKind::Preamble || spans.back().kind != ChunkKind::DocumentEnd)
        return std::nullopt;
    // The part that begins it reads with an error alone, and its readers read it as the whole text does: on
    // to the text's end within the environment, or with the parts after it up to where the grammar gave the
    // environment up.
    return cuts_between(chunked_);
}

std::vector<Cut> TextParts::cut_to_rest(const Rope& text) {
    if (text.size() < least_cut_text)
        return {};
    chunk(text);
    if (can_cut(chunked_))
        return cuts_of(chunked_);
    // Only the chunk that crosses is copied out of the rope.
    const auto open = first_left_open(
        chunked_, [&](const ChunkSpan& span) { return text.slice({span.start.value(), span.end.value()}); });
    return open ? cuts_to_rest(chunked_, *open) : std::vector<Cut>{};
}

std::vector<Cut> TextParts::cut_past_open(const Rope& text) {
    std::vector<Cut> cuts = cut_to_rest(text);
    if (!cuts.empty() && cuts.back().rest && cuts_past_open(chunked_, size_, {}))
        return cuts_between(chunked_);
    return cuts;
}

std::vector<Cut> TextParts::cut(const Rope& text) {
    if (text.size() < least_cut_text)
        return {};
    chunk(text);
    return cuts_of(chunked_);
}

std::optional<Range> TextParts::unchanged(Range range) const {
    const auto [prefix, suffix] = same_ends_;
    if (range.end <= prefix)
        return range;
    if (range.start >= size_ - suffix)
        return range.shifted(static_cast<std::ptrdiff_t>(previous_size_) -
                             static_cast<std::ptrdiff_t>(size_));
    return std::nullopt;
}

Range TextParts::touched_within(Range range) const {
    // The chunks that were found again hold the change, and may reach past it: a chunk that the change cut
    // short, as a verbatim body given its end, leaves bytes that stand as they stood but read anew.
    const auto [prefix, suffix] = same_ends_;
    std::size_t touched_from = prefix > 0 ? prefix - 1 : 0;
    std::size_t touched_to = size_ - suffix;
    if (!rechunked_.empty()) {
        touched_from = std::min(touched_from, rechunked_.start);
        touched_to = std::max(touched_to, rechunked_.end - 1);
    }
    Range touched = Range::at(range.start >= touched_to ? range.start : range.end);
    bool any = false;
    const std::vector<ChunkSpan>& spans = chunked_.spans;
    const std::size_t from = std::max(touched_from, range.start);
    for (auto span =
             std::ranges::partition_point(spans, [&](const auto& s) { return s.end.value() <= from; });
         span != spans.end() && span->start.value() <= touched_to && span->start.value() < range.end;
         ++span) {
        const Range chunk{std::max(span->start.value(), range.start), std::min(span->end.value(), range.end)};
        touched = any ? touched.hull(chunk) : chunk;
        any = true;
    }
    return touched;
}

}  // namespace quorbin::latex::projection
