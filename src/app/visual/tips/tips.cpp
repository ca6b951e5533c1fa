/*
 * Turns an offset in LaTeX source into the content of a card, in two steps. `subject_at` looks for
 * a command token over the offset and, failing that, for a link by text search; the Subject it
 * gives owns its strings. `describe` then resolves that Subject through a `Looker`, and the
 * `*_item` functions word each result. Labels are sought in the open text before the index, while
 * a citation takes an index entry from another file first. No lookup result is kept between calls,
 * and a key that is not found still gets an item.
 */
#include "app/visual/tips/tips.h"

#include "latex/figures/figure_files.h"
#include "latex/index/index.h"
#include "latex/navigate/navigate.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/scanner.h"
#include "os/wording.h"
#include "pdf/links.h"
#include "support/ascii.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/format.h>

#include <array>

namespace quorbin::application::visual::tips {
namespace {

// The note of items that come with something to open: a URL or a project file that was found.
constexpr std::string_view click_to_open = os::wording::either("Cmd-click to open", "Ctrl-click to open");

// Copies each key out of `text`, so the subject stays valid after the text is gone. The ranges
// must have been measured in this same `text`.
std::vector<std::string> keys_of(std::string_view text, const std::vector<Range>& ranges) {
    std::vector<std::string> keys;
    for (const Range key : ranges)
        keys.emplace_back(text.substr(key.start, key.size()));
    return keys;
}

/// A backslash before one of LaTeX's special characters stands for that character.
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The backslash is skipped and the character after it is then copied, so `a\%20b` becomes
        // `a%20b`. A backslash at the very end, or before any other character, is kept.
        if (text[i] == '\\' && i + 1 < text.size() && std::string_view("#$%&_~").contains(text[i + 1]))
            ++i;
        out.push_back(text[i]);
    }
    return out;
}

std::optional<Subject> command_subject(std::string_view text, const latex::Token& token) {
    const std::string_view name = text.substr(token.name.start, token.name.size());
    const std::string_view argument = text.substr(token.argument.start, token.argument.size());
    if (latex::is_ref(name))
        return Ref{keys_of(text, latex::label_names(text, name, token.argument))};
    if (name == "label") {
        const auto key = trim(argument);
        // The key is tested after trimming, so `\label{ }` has no subject just as `\label{}` has
        // none.
        if (key.empty())
            return std::nullopt;
        return Label{std::string(key)};
    }
    if (latex::is_cite(name))
        return Cite{keys_of(text, latex::split_args(text, token.argument))};
    if (name == "input" || name == "include")
        return File{std::string(trim(argument))};
    return std::nullopt;
}

/// The `\href` or `\url` whose link argument holds `offset`.
std::optional<Subject> link_subject(std::string_view text, std::size_t offset) {
    // An offset in the middle of a multi-byte character moves back to the byte that begins it.
    while (offset > 0 && offset < text.size() && utf8::is_continuation(text[offset]))
        --offset;
    constexpr std::string_view href = "\\href";
    constexpr std::string_view url = "\\url";
    // `rfind` accepts a match that begins at `offset` itself, so resting on the backslash counts
    // as being on the command.
    const std::size_t at_href = text.rfind(href, offset);
    const std::size_t at_url = text.rfind(url, offset);
    if (at_href == std::string_view::npos && at_url == std::string_view::npos)
        return std::nullopt;
    const bool is_url = at_href == std::string_view::npos ||
                        (at_url != std::string_view::npos && at_url + url.size() >= at_href + href.size());
    const std::size_t name_end = is_url ? at_url + url.size() : at_href + href.size();
    const auto first = group(text, name_end);
    if (!first)
        return std::nullopt;
    std::size_t end = first->after;
    // `\href` reaches to the end of its second group and is no link without one. In `\href{a}{b}`
    // the groups end at 8 and 11, so offset 9, on the shown text `b`, still gives the target `a`.
    if (!is_url) {
        const auto second = group(text, first->after);
        if (!second)
            return std::nullopt;
        end = second->after;
    }
    // The nearest command before the offset may have closed long ago; `end` is the place after its
    // last brace and is already outside.
    if (offset >= end)
        return std::nullopt;
    return Link{unescaped(trim(text.substr(first->start, first->end - first->start)))};
}

// Tells a label whose site text holds a sectioning command from one that merely stands under a
// heading, since `heading` is set for both. The backslash is part of each pattern, so `\section`
// does not match inside `\subsection` and every level needs its own entry.
bool at_heading(const latex::LabelSite& site) {
    constexpr std::array headings{"\\chapter", "\\section", "\\subsection", "\\subsubsection", "\\paragraph"};
    return std::ranges::any_of(headings,
                               [&](std::string_view heading) { return site.text.contains(heading); });
}

// Holds references and a view only, so it must not outlive the arguments of the `describe` call
// that makes it.
struct Looker {
    const latex::Index& index;
    std::string_view path;
    const OpenSites& open;

    /// An entry that the index holds for another file wins over the open file's own `\bibitem`s.
    std::optional<latex::BibEntry> entry(std::string_view key) const {
        if (const auto found = index.entries.find(key);
            found != index.entries.end() && found->second.site.file != path)
            return found->second;
        // Only the site is filled in; with title, authors and year empty, `cite_item` falls back
        // to the key and the location.
        if (auto site = open.bibitem(key))
            return latex::BibEntry{std::move(*site), {}, {}, {}};
        return std::nullopt;
    }

    /// The open file's own definition of a label first, then the first in another file.
    latex::navigate::Resolved label(const std::string& key) const {
        if (auto site = open.label(key))
            return std::move(*site);
        if (const latex::LabelSite* site = index.label(key, path))
            return *site;
        return latex::navigate::Missing{latex::navigate::Hit::Kind::Label, key};
    }

    latex::navigate::Resolved file(const std::string& name) const {
        // An included file is looked up among the project's files, whatever the open text holds.
        static const latex::figures::ImageFolders no_folders;
        const latex::Overlay overlay = index.overlay_names(path, std::make_shared<const latex::TextNames>());
        return latex::navigate::resolve({latex::navigate::Hit::Kind::File, name, {}, false}, {}, overlay,
                                        no_folders);
    }
};

// The cases run from the most telling to the least: a caption, the heading that the label belongs
// to, the heading above it, then the bare text. A caption `Setup` in a `figure` gives the title
// `Figure: Setup`.
Item ref_item(const std::string& key, const latex::navigate::Resolved& found) {
    const auto* site = std::get_if<latex::LabelSite>(&found);
    if (!site)
        return {fmt::format("Undefined label {}", key), "No \\label with this key in the project"};
    const std::string where = site->site.location();
    if (site->caption)
        return {fmt::format("{}: {}", capitalized(site->caption->environment), site->caption->text), where};
    if (site->heading && at_heading(*site))
        return {fmt::format("Section: {}", *site->heading), where};
    if (site->heading)
        return {site->text, fmt::format("In section {}, {}", *site->heading, where)};
    return {site->text, where};
}

// Same order of cases as `ref_item`, but the title always names the key and the findings go into
// the note. A label that is not found is no error here: the note then shows how to refer to it.
Item label_item(const std::string& key, const latex::navigate::Resolved& found) {
    const std::string title = fmt::format("Label: {}", key);
    const auto* site = std::get_if<latex::LabelSite>(&found);
    if (!site)
        return {title, fmt::format("Reference with \\ref{{{}}}", key)};
    const std::string where = site->site.location();
    if (site->caption)
        return {title, fmt::format("{}: {} · {}", capitalized(site->caption->environment),
                                   site->caption->text, where)};
    if (site->heading && at_heading(*site))
        return {title, fmt::format("Section: {} · {}", *site->heading, where)};
    if (site->heading)
        return {title, fmt::format("In section {} · {}", *site->heading, where)};
    return {title, where};
}

Item cite_item(const std::string& key, const std::optional<latex::BibEntry>& entry) {
    if (!entry)
        return {fmt::format("Undefined citation {}", key), "No entry with this key in the bibliography"};
    // These views point into `entry`. The loop below goes over `std::cref` wrappers for that
    // reason: a list of plain strings would hold copies that die with the loop and leave the views
    // dangling.
    std::vector<std::string_view> parts;
    for (const std::string& part : {std::cref(entry->authors), std::cref(entry->year)})
        if (!part.empty())
            parts.push_back(part);
    return {entry->title.empty() ? key : entry->title,
            parts.empty() ? entry->site.location() : join(parts, ", ")};
}

}  // namespace

std::optional<Group> group(std::string_view text, std::size_t offset) {
    // An offset past the end is clamped and then finds no brace, so it gives no group.
    std::size_t at = std::min(offset, text.size());
    while (at < text.size() && ascii::is_whitespace(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    const std::size_t start = at + 1;
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        // The character after a backslash is passed over, so `\{` and `\}` do not count towards
        // the depth. In `{a\}b}` the brace at 3 is skipped and the one at 5 closes, which gives
        // start 1, end 5, after 6.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth == 0) {
            return Group{start, i, i + 1};
        }
    }
    return std::nullopt;
}

std::optional<Subject> subject_at(std::string_view text, std::size_t offset) {
    latex::Scanner scanner(text);
    // Tokens come in the order they begin, so none after one that begins past the offset takes it in.
    while (const auto token = scanner.next()) {
        if (token->span.start > offset)
            break;
        if (token->kind != latex::TokenKind::Command)
            continue;
        // The first command whose span holds the offset settles the answer, even when it has no
        // subject; the link search runs only for offsets that no command's span holds.
        if (offset < token->span.end)
            return command_subject(text, *token);
    }
    return link_subject(text, offset);
}

std::string capitalized(std::string_view text) {
    std::string out(text);
    if (!out.empty())
        out[0] = ascii::to_upper(out[0]);
    return out;
}

Content describe(const Subject& subject, const latex::Index& index, std::string_view path,
                 std::string_view source) {
    // Read once, and only for a subject that looks in the open file.
    std::optional<latex::FileSites> sites;
    // Fills `sites` on the first call and hands out the same reading afterwards, so a `\ref` with
    // several keys costs one extraction.
    const auto read = [&]() -> const latex::FileSites& {
        if (!sites)
            sites = latex::extract_sites(source, path);
        return *sites;
    };
    // The first definition wins when a key is defined twice. The site is returned as a copy, which
    // leaves the reading whole for the next key.
    const auto label = [&](std::string_view key) -> std::optional<latex::LabelSite> {
        for (const auto& [name, site] : read().labels)
            if (name == key)
                return site;
        return std::nullopt;
    };
    const auto bibitem = [&](std::string_view key) -> std::optional<latex::Site> {
        for (const auto& [name, site] : read().bibitems)
            if (name == key)
                return site;
        return std::nullopt;
    };
    // The lambdas refer to locals of this function, so the `OpenSites` made from them is good only
    // for the length of this call.
    return describe(subject, index, path, OpenSites{label, bibitem});
}

Content describe(const Subject& subject, const latex::Index& index, std::string_view path,
                 const OpenSites& open) {
    using Kind = latex::navigate::Hit::Kind;
    const Looker looker{index, path, open};
    Content content;
    match(
        subject,
        [&](const Ref& ref) {
            // One item for each key in source order, whether found or not.
            for (const auto& key : ref.keys)
                content.items.push_back(ref_item(key, looker.label(key)));
        },
        [&](const Label& label) {
            content.items.push_back(label_item(label.key, looker.label(label.key)));
            // Set whether or not the label was found. The doubled braces are literal ones, so the
            // key `eq:1` gives `\ref{eq:1}`.
            content.copy = fmt::format("\\ref{{{}}}", label.key);
        },
        [&](const Cite& cite) {
            for (const auto& key : cite.keys)
                content.items.push_back(cite_item(key, looker.entry(key)));
        },
        [&](const Link& link) {
            // Only a URL sets `open`. A refused target gets an item that says why, with nothing to
            // open, and a page target leaves the content without items, so no card is shown.
            match(
                pdf::classify_uri(link.target),
                [&](const pdf::UrlTarget& url) {
                    content.items.push_back({url.text, std::string(click_to_open)});
                    content.open = OpenLink{url.text};
                },
                [&](const pdf::RefusedTarget& refused) {
                    content.items.push_back({refused.text, fmt::format("Not opened: {}", refused.reason)});
                },
                [](const pdf::PageTarget&) {});
        },
        [&](const File& file) {
            // A found file is both shown and opened by its resolved path, while the item for a
            // missing one repeats the name as written in the source. Any other outcome adds no
            // item.
            match(
                looker.file(file.name),
                [&](const latex::navigate::FoundFile& found) {
                    content.items.push_back({found.path, std::string(click_to_open)});
                    content.open = OpenFile{found.path};
                },
                [&](const latex::navigate::Missing& missing) {
                    if (missing.kind == Kind::File)
                        content.items.push_back({fmt::format("No file {}", file.name), "Not in the project"});
                },
                [](const auto&) {});
        });
    return content;
}

}  // namespace quorbin::application::visual::tips
