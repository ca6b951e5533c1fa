#include "app/workspace/language/navigation.h"

#include "latex/index/index.h"
#include "latex/navigate/navigate.h"
#include "latex/scanner/scanner.h"
#include "platform/task/task.h"
#include "support/overloaded.h"
#include "support/utf8.h"

#include <algorithm>
#include <stop_token>

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
namespace lsp = input::lsp;
namespace navigate = latex::navigate;

struct Looked {
    navigate::Hit hit;
    navigate::Resolved resolved;
};

/// Whether the caret's line may show that it is on something: a line without a backslash, or one whose braces
/// all close and that holds no target under the caret, is on nothing. Only the line is read, so that holding
/// a modifier over the text of a book costs no copy of it.
bool may_be_on_target(const Rope& text, size_t offset) {
    const size_t row = text.offset_to_row(offset);
    const std::string line = text.slice_line(row);
    if (!line.contains('\\'))
        return false;
    const bool closes_all = std::ranges::count(line, '{') <= std::ranges::count(line, '}');
    return !closes_all || navigate::look(line, offset - text.line_start_offset(row));
}

/// What a worker needs of the cells to tell what a target stands for.
struct Known {
    std::shared_ptr<const latex::Index> index;
    std::string open_path;
    latex::figures::ImageFolders image_folders;

    explicit Known(const LanguageCells& cells)
        : index(*cells.index), open_path(*cells.open_path), image_folders(*cells.image_folders) {}
};

/// What the caret of `text` is on. It reads and scans the whole text, which in a book takes tens of
/// milliseconds: a worker's job, which a newer question stops early.
std::optional<Looked> look(const Known& known, const Rope& text, size_t offset, const std::stop_token& stop) {
    const std::string whole = text.to_string();
    auto hit = navigate::look(whole, offset);
    if (!hit || stop.stop_requested())
        return std::nullopt;
    const auto tokens = latex::scan(whole);
    if (stop.stop_requested())
        return std::nullopt;
    static const latex::Index empty;
    const latex::Overlay overlay =
        (known.index ? *known.index : empty).overlay_names(known.open_path, whole, tokens);
    auto resolved = navigate::resolve(*hit, whole, overlay, known.image_folders);
    return Looked{std::move(*hit), std::move(resolved)};
}

input::PositionRange at(uint32_t line, uint32_t column) {
    return {{line, column}, {line, column}};
}

std::optional<lsp::LocationLink> link_to(const std::string& open_path, const Rope& text,
                                         const Looked& looked) {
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
            link.target_uri = navigate::path_uri(open_path);
            link.target_range = input::range_to_positions(text, partner.range);
            return true;
        },
        [](const navigate::Missing&) { return false; });
    if (!found)
        return std::nullopt;
    link.target_selection_range = link.target_range;
    return link;
}

/// The card, when the caret is on a target that has one; otherwise what `fallback` answers, which was asked
/// at the same time.
input::Answer<std::optional<lsp::Hover>> card_or(Task<std::optional<std::string>> card,
                                                 input::Answer<std::optional<lsp::Hover>> fallback) {
    if (std::optional<std::string> found = co_await std::move(card))
        co_return lsp::Hover{{std::move(*found), lsp::MarkupKind::Markdown}, std::nullopt};
    co_return co_await std::move(fallback);
}

}  // namespace

input::Answer<input::LocationLinks> Navigation::definitions(const Rope& text, size_t offset, Context&) {
    offset = std::min(offset, text.size());
    if (!may_be_on_target(text, offset))
        return input::Answer<input::LocationLinks>::ready();
    return in_background([known = Known(cells_), text = Rope(text), offset](std::stop_token stop) {
        input::LocationLinks links;
        if (const auto looked = look(known, text, offset, stop)) {
            if (auto link = link_to(known.open_path, text, *looked))
                links.push_back(std::move(*link));
        }
        return Result<input::LocationLinks>(std::move(links));
    });
}

input::Answer<std::optional<lsp::Hover>> Hovers::hover(const Rope& text, size_t offset, Context& context) {
    offset = std::min(offset, text.size());
    auto fallback = fallback_ ? fallback_->hover(text, offset, context)
                              : input::Answer<std::optional<lsp::Hover>>::ready();
    if (!may_be_on_target(text, offset))
        return fallback;
    return card_or(in_background([known = Known(cells_), text = Rope(text), offset](std::stop_token stop) {
                       const auto looked = look(known, text, offset, stop);
                       return looked ? navigate::card(looked->hit, looked->resolved) : std::nullopt;
                   }),
                   std::move(fallback));
}

}  // namespace quorbin::application::language
