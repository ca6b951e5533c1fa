#include "app/workspace/language/navigation.h"

#include "latex/index/index.h"
#include "latex/navigate/navigate.h"
#include "latex/scanner/scanner.h"
#include "support/overloaded.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
namespace lsp = input::lsp;
namespace navigate = latex::navigate;

struct Looked {
    navigate::Hit hit;
    navigate::Resolved resolved;
};

/// What the caret of `text` is on. A caret's line that shows it is on nothing costs no copy of the text: one
/// without a backslash, or one whose braces all close and that holds no target under the caret. Holding a
/// modifier over the text of a book asks this at each press.
std::optional<Looked> look(const LanguageCells& cells, const Rope& text, size_t offset) {
    offset = std::min(offset, text.size());
    const size_t row = text.offset_to_row(offset);
    const std::string line = text.slice_line(row);
    if (!line.contains('\\'))
        return std::nullopt;
    const bool closes_all = std::ranges::count(line, '{') <= std::ranges::count(line, '}');
    if (closes_all && !navigate::look(line, offset - text.line_start_offset(row)))
        return std::nullopt;
    const std::string whole = text.to_string();
    auto hit = navigate::look(whole, offset);
    if (!hit)
        return std::nullopt;
    const auto tokens = latex::scan(whole);
    const latex::Overlay overlay = index_or_empty(cells).overlay_names(*cells.open_path, whole, tokens);
    auto resolved = navigate::resolve(*hit, whole, overlay, *cells.image_folders);
    return Looked{std::move(*hit), std::move(resolved)};
}

input::PositionRange at(uint32_t line, uint32_t column) {
    return {{line, column}, {line, column}};
}

std::optional<lsp::LocationLink> link_to(const LanguageCells& cells, const Rope& text, const Looked& looked) {
    lsp::LocationLink link;
    link.origin_selection_range = input::range_to_positions(text, looked.hit.range);
    const bool found = match(
        looked.resolved,
        [&](const latex::LabelSite& label) {
            link.target_uri = navigate::path_uri(label.site.file);
            const auto length = static_cast<uint32_t>(utf8::char_count(looked.hit.text));
            link.target_range = {{label.site.line, label.site.column},
                                 {label.site.line, label.site.column + length}};
            return true;
        },
        [&](const latex::BibEntry& entry) {
            link.target_uri = navigate::path_uri(entry.site.file);
            link.target_range = at(entry.site.line, 0);
            return true;
        },
        [&](const navigate::FoundFile& file) {
            link.target_uri = navigate::path_uri(file.path);
            link.target_range = at(0, 0);
            return true;
        },
        [&](const navigate::Partner& partner) {
            link.target_uri = navigate::path_uri(*cells.open_path);
            link.target_range = input::range_to_positions(text, partner.range);
            return true;
        },
        [](const navigate::Missing&) { return false; });
    if (!found)
        return std::nullopt;
    link.target_selection_range = link.target_range;
    return link;
}

}  // namespace

input::Answer<input::LocationLinks> Navigation::definitions(const Rope& text, size_t offset, Context&) {
    input::LocationLinks links;
    if (const auto looked = look(cells_, text, offset)) {
        if (auto link = link_to(cells_, text, *looked))
            links.push_back(std::move(*link));
    }
    return input::Answer<input::LocationLinks>::ready(std::move(links));
}

input::Answer<std::optional<lsp::Hover>> Hovers::hover(const Rope& text, size_t offset, Context& context) {
    if (const auto looked = look(cells_, text, offset)) {
        if (auto card = navigate::card(looked->hit, looked->resolved))
            return input::Answer<std::optional<lsp::Hover>>::ready(
                lsp::Hover{{std::move(*card), lsp::MarkupKind::Markdown}, std::nullopt});
    }
    if (fallback_)
        return fallback_->hover(text, offset, context);
    return input::Answer<std::optional<lsp::Hover>>::ready();
}

}  // namespace quorbin::application::language
