#include "app/visual/tips/sites.h"

#include "latex/outline.h"
#include "latex/projection/projection.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/scanner.h"
#include "support/ascii.h"

#include <algorithm>

namespace quorbin::application::visual::tips {

using latex::projection::Projection;

namespace {

/// Where the sectioning command stands that begins the first line of `text`, if one does.
std::optional<std::size_t> leading_heading(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at == text.size() || text[at] != '\\')
        return std::nullopt;
    std::size_t end = at + 1;
    while (end < text.size() && ascii::is_alpha(text[end]))
        ++end;
    if (latex::classify(text.substr(at + 1, end - at - 1)) != latex::CommandClass::Sectioning)
        return std::nullopt;
    return at;
}

}  // namespace

const ChunkSites::Read& ChunkSites::read(const Projection& projection, std::size_t chunk) {
    const auto span = projection.chunks()[chunk].span;
    if (const auto kept = kept_.find(span.hash); kept != kept_.end() && kept->second.size == span.size())
        return kept->second;
    const std::string_view text = projection.text(chunk);
    const auto tokens = latex::scan(text);
    const auto outline = latex::outline_of(text, tokens);
    Read made{span.size(), latex::extract_sites(text, tokens, {}, outline.headings), std::nullopt};
    if (!outline.headings.empty())
        made.last_heading = latex::shown_title(outline.headings.back().title);
    // A heading's chunk reaches the line where its title's braces close, but no further than the paragraph
    // would: a title whose brace does not close in the chunk was cut there, and a heading whose title begins
    // on a later line, or after a short title that does, is no heading in the chunk at all.
    const auto leading = leading_heading(text);
    made.title_cut =
        (leading && (outline.tokens.empty() || tokens[outline.tokens.front()].span.start != *leading)) ||
        std::ranges::any_of(outline.tokens, [&](std::size_t index) {
            const std::size_t end = tokens[index].argument.end;
            return end >= text.size() || text[end] != '}';
        });
    ++chunks_read_;
    return kept_.insert_or_assign(span.hash, std::move(made)).first->second;
}

template <typename Found>
void ChunkSites::walk(const Projection& projection, Found&& found) {
    const auto chunks = projection.chunks();
    // The readings of chunks that edits have since replaced go now and then: the kept ones are read again.
    if (kept_.size() > 2 * chunks.size() + 64)
        kept_.clear();
    Heading heading;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Read& chunk = read(projection, i);
        if (found(chunks[i].span.first_line, chunk, heading))
            return;
        if (chunk.last_heading)
            heading = {chunk.last_heading, chunk.title_cut};
        else if (chunk.title_cut)
            heading.title_cut = true;
    }
}

namespace {

std::optional<latex::LabelSite> whole_label(const Projection& projection, std::string_view path,
                                            std::string_view key) {
    for (auto& [name, site] : latex::extract_sites(projection.source(), path).labels)
        if (name == key)
            return std::move(site);
    return std::nullopt;
}

}  // namespace

std::optional<latex::LabelSite> ChunkSites::label(const Projection& projection, std::string_view path,
                                                  std::string_view key) {
    if (!projection.chunks_stand_alone())
        return whole_label(projection, path, key);
    std::optional<latex::LabelSite> result;
    bool title_cut = false;
    walk(projection, [&](std::uint32_t first_line, const Read& chunk, const Heading& heading) {
        for (const auto& [name, site] : chunk.sites.labels) {
            if (name != key)
                continue;
            result = site;
            result->site.file = path;
            result->site.line += first_line;
            // A label before the chunk's first heading stands under the last heading of the chunks before.
            title_cut = chunk.title_cut || (!result->heading && heading.title_cut);
            if (!result->heading)
                result->heading = heading.title;
            return true;
        }
        return false;
    });
    // The whole text holds the rest of a title that its chunk cut.
    if (title_cut)
        return whole_label(projection, path, key);
    return result;
}

std::optional<latex::Site> ChunkSites::bibitem(const Projection& projection, std::string_view path,
                                               std::string_view key) {
    if (!projection.chunks_stand_alone()) {
        for (auto& [name, site] : latex::extract_sites(projection.source(), path).bibitems)
            if (name == key)
                return std::move(site);
        return std::nullopt;
    }
    std::optional<latex::Site> result;
    walk(projection, [&](std::uint32_t first_line, const Read& chunk, const Heading&) {
        for (const auto& [name, site] : chunk.sites.bibitems) {
            if (name != key)
                continue;
            result = site;
            result->file = path;
            result->line += first_line;
            return true;
        }
        return false;
    });
    return result;
}

}  // namespace quorbin::application::visual::tips
