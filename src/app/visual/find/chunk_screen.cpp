#include "app/visual/find/screen.h"
#include "latex/projection/note.h"

#include <algorithm>

namespace quorbin::application::visual::find {
namespace {

namespace projection = latex::projection;
using projection::ConstructRole;
using Kind = ShownSpan::Kind;

/// Sources that the editor shows as typographic quotes and dashes: searched as typed.
bool is_ligature_source(std::string_view source) {
    return !source.empty() &&
           std::ranges::all_of(source, [](char c) { return c == '\'' || c == '`' || c == '-'; });
}

bool is_styling(ConstructRole kind) {
    return kind == ConstructRole::TextStyle || kind == ConstructRole::Color || kind == ConstructRole::Link;
}

/// The file name of an `\includegraphics`: the first brace group after its options.
std::optional<std::string_view> graphics_path(std::string_view source) {
    std::size_t at = source.find('{');
    const std::size_t options = source.find('[');
    if (options != std::string_view::npos && options < at) {
        const std::size_t close = source.find(']', options);
        if (close == std::string_view::npos)
            return std::nullopt;
        at = source.find('{', close);
    }
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t close = source.find('}', at);
    if (close == std::string_view::npos)
        return std::nullopt;
    return source.substr(at + 1, close - at - 1);
}

struct Builder {
    const projection::Projection& projection;
    std::size_t chunk;
    std::string_view chunk_text;
    /// The view whose segments are being read: the chunk's resting view, or one with a footnote opened.
    const projection::ChunkView* view;
    Screen screen;
    /// The opening marker of each construct whose closing marker is still to come.
    std::unordered_map<std::uint32_t, Range> open;
    /// The chunk-local source of each statement's note, in order, and the first not yet added.
    std::vector<Range> notes;
    std::size_t next_note = 0;

    void add(std::string_view text, Range source, Kind kind) {
        if (text.empty())
            return;
        const Range shown = Range::sized(screen.text.size(), text.size());
        screen.text.append(text);
        screen.spans.push_back({shown, source, kind});
    }

    std::string_view source_of(projection::LocalRange range) const {
        return projection::local_slice(chunk_text, range);
    }

    void atom(const projection::Leaf& leaf, const projection::Segment& segment,
              const projection::AtomSegment& atom) {
        const Range source = projection::plain(segment.source);
        const std::string_view shown =
            std::string_view(leaf.text).substr(segment.shown.start.value(), segment.shown.size().value());
        const auto* occurrence =
            atom.construct < view->constructs.size() ? &view->constructs[atom.construct] : nullptr;
        const auto* construct = occurrence ? occurrence->construct : nullptr;
        const std::string_view text = source_of(segment.source);
        if (construct && construct->role == ConstructRole::Note && occurrence->group)
            return note(*occurrence);
        if (construct &&
            (construct->role == ConstructRole::InlineMath || construct->role == ConstructRole::DisplayMath))
            return add(text, source, Kind::Formula);
        if (construct && construct->role == ConstructRole::Chip &&
            construct->chip() != projection::Chip::Bibliography &&
            construct->chip() != projection::Chip::BibliographyStyle) {
            const std::string_view argument = occurrence->group ? source_of(*occurrence->group) : text;
            const auto& style = projection.bibliography_style();
            return add(projection::shown(construct->chip(), argument, projection.bibliography_preamble(),
                                         style ? std::optional<std::string_view>(*style) : std::nullopt),
                       source, Kind::Chip);
        }
        if (construct && construct->role == ConstructRole::Image) {
            if (const auto path = graphics_path(text))
                return add(*path, source, Kind::Chip);
        }
        if (text == "~")
            return add(" ", source, Kind::Atom);
        if (is_ligature_source(text))
            return add(text, source, Kind::Atom);
        add(shown, source, Kind::Atom);
    }

    void marker(const projection::Segment& segment, const projection::HiddenSegment& hidden) {
        if (!hidden.side || hidden.side->construct >= view->constructs.size())
            return;
        const auto* construct = view->constructs[hidden.side->construct].construct;
        if (!construct || !is_styling(construct->role))
            return;
        const Range range = projection::plain(segment.source);
        if (hidden.side->role == projection::Role::Begin) {
            open[hidden.side->construct] = range;
        } else if (hidden.side->role == projection::Role::End) {
            const auto found = open.find(hidden.side->construct);
            if (found == open.end())
                return;
            screen.edges.push_back({found->second, range, true});
            screen.edges.push_back({range, found->second, false});
            open.erase(found);
        }
    }

    /// The notes that lie before `leaf` or in the markup it hides, each as a line of its own, as the title
    /// shows it before the statement's text; one that a leaf shows as source is that leaf's.
    void notes_before(const projection::Leaf* leaf) {
        const auto source = leaf ? std::optional(projection::plain(leaf->source)) : std::nullopt;
        for (; next_note < notes.size(); ++next_note) {
            const Range note = notes[next_note];
            if (source && note.start >= source->end)
                return;
            if (source && note.end > source->start && leaf->is<projection::leaf_role::Source>())
                continue;
            add(chunk_text.substr(note.start, note.size()), note, Kind::Text);
            screen.text.push_back('\n');
        }
    }

    /// A footnote is drawn as a chip and opened in place when the caret enters it: its text is searched as
    /// the opened footnote shows it, a line of its own, so that the matches in it count and are replaced.
    void note(const projection::Occurrence& occurrence) {
        const projection::LocalRange inside = *occurrence.group;
        const auto opened = projection.view_at(chunk, occurrence.start);
        const auto* was = view;
        auto was_open = std::exchange(open, {});
        view = opened.get();
        screen.text.push_back('\n');
        const std::size_t spans = screen.spans.size();
        for (const auto& leaf : opened->leaves) {
            if (leaf.source.end <= inside.start || leaf.source.start >= inside.end)
                continue;
            segments(leaf, inside);
            screen.text.push_back('\n');
        }
        // Opened within a chunk shown as source, the footnote is its own text.
        if (screen.spans.size() == spans && !inside.empty()) {
            add(source_of(inside), projection::plain(inside), Kind::Text);
            screen.text.push_back('\n');
        }
        view = was;
        open = std::move(was_open);
    }

    void leaf(const projection::Leaf& leaf) {
        notes_before(&leaf);
        segments(leaf);
        screen.text.push_back('\n');
    }

    /// The segments of `leaf`, or those of them that lie within `within`.
    void segments(const projection::Leaf& leaf, std::optional<projection::LocalRange> within = std::nullopt) {
        for (const auto& segment : leaf.segments) {
            if (within && (segment.source.start < within->start || segment.source.end > within->end))
                continue;
            if (segment.is_text()) {
                const std::string_view shown = std::string_view(leaf.text).substr(
                    segment.shown.start.value(), segment.shown.size().value());
                add(shown, projection::plain(segment.source), Kind::Text);
            } else if (const auto* found = segment.atom()) {
                atom(leaf, segment, *found);
            } else if (const auto* hidden = segment.hidden()) {
                marker(segment, *hidden);
            }
        }
    }
};

}  // namespace

Screen screen_of(const projection::Projection& projection, std::size_t chunk) {
    const auto view = projection.resting_view(chunk);
    Builder builder{projection, chunk, projection.text(chunk), view.get(), {}, {}, {}, 0};
    builder.notes = projection::note_sources(view->blocks, builder.chunk_text);
    for (const auto& leaf : view->leaves)
        builder.leaf(leaf);
    builder.notes_before(nullptr);
    std::ranges::stable_sort(builder.screen.edges, {}, [](const Edge& edge) { return edge.first.start; });
    return std::move(builder.screen);
}

std::optional<std::size_t> title_chunk(const projection::Projection& projection) {
    const auto chunks = projection.chunks();
    if (chunks.empty() || chunks[0].span.kind != projection::ChunkKind::Preamble)
        return std::nullopt;
    for (std::size_t chunk = 1; chunk < chunks.size(); ++chunk) {
        if (!projection.text(chunk).contains("\\maketitle"))
            continue;
        const auto view = projection.view(chunk);
        if (std::ranges::any_of(view->blocks, [](const projection::Block& block) {
                return std::holds_alternative<projection::block::Title>(block.value);
            }))
            return chunk;
    }
    return std::nullopt;
}

}  // namespace quorbin::application::visual::find
