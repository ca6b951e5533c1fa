#pragma once

#include "latex/projection/project/project.h"
#include "support/strings.h"
#include "syntax/node.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the steps of the view builder ask of syntax nodes and of the chunk's text.

namespace quorbin::latex::projection::project {

/// Structure walks deeper than this show their source: no real document nests so far, and the walk must not
/// exhaust the stack.
inline constexpr std::uint32_t max_nesting = 256;

Local start_of(syntax::Node node);
Local end_of(syntax::Node node);
bool is_heading(syntax::Node node);
std::size_t heading_head(syntax::Node node);
/// Appends the children of `node` from `skip` on to `out`, and those of the headings among them in their
/// place; whether there were any.
bool flat(syntax::Node node, std::size_t skip, std::vector<syntax::Node>& out);
Local content_end(std::string_view text);
struct Environment {
    std::string_view name;
    std::optional<std::string_view> options;
};
std::optional<Environment> begin_environment(syntax::Node node, std::string_view text);
std::optional<Environment> matched_env(syntax::Node begin, syntax::Node end, std::string_view text);
std::optional<Group> bracket_group(syntax::Node node);
/// The overlay specification `<...>` that may follow `\item` or an environment's `\begin{...}` in a talk, and
/// the options after it, as in `\begin{frame}<1-2>[label=again]` or `\item<2->`: each on its line, holding no
/// group. The grammar reads them as the text that follows.
struct OverlayHead {
    std::size_t end = 0;
    std::optional<std::string_view> options;
};
/// From `at`, just after the command or the `\begin`; it ends at `at` where no specification stands.
OverlayHead overlay_head(std::string_view text, std::size_t at);
struct ItemLabel {
    Group group;
    std::size_t head = 0;
};
std::optional<ItemLabel> empty_item_brackets(syntax::Node item, std::string_view text);
/// A label that holds more than words, which the grammar splits among the item's children.
std::optional<ItemLabel> split_item_label(syntax::Node item, std::string_view text);
/// The label after an item's overlay specification, as in `\item<2->[x]`, which the grammar reads as the
/// item's text.
std::optional<ItemLabel> overlaid_item_label(syntax::Node item, std::string_view text);
/// Whether every error in `node` is one that its reader knows how to read past, in a table, an item's label
/// or a command written without its argument.
bool only_tolerated_errors(syntax::Node node, std::string_view text);
/// Whether the node's content is prose, where quotes and dashes become typographic.
bool is_prose(syntax::Node node, std::string_view text);
/// Where the line of `offset` starts.
Local line_begin(std::string_view text, Local offset);
/// Past the spaces and tabs at `offset`.
Local past_indent(std::string_view text, Local offset);

/// Calls `callback` with the start and end of each run of lines from `start` to `end` that are not blank.
template <typename Callback>
void for_each_paragraph(std::string_view text, Local start, Local end, Callback&& callback) {
    if (start >= end) {
        return;
    }
    std::optional<Local> first;
    Local last_line = start;
    Local line = start;
    while (line < end) {
        const auto feed = text.find('\n', line.value());
        const Local next = feed == std::string_view::npos || feed + 1 > end.value() ? end : Local{feed + 1};
        const auto content = local_slice(text, {line, next});
        if (is_blank(content)) {
            if (first) {
                callback(*first, last_line + content_end(local_slice(text, {last_line, line})));
                first.reset();
            }
        } else {
            if (!first) {
                Local at = line;
                while (at < next && is_blank(local_slice(text, LocalRange::sized(at, Local{1})))) {
                    ++at;
                }
                first = at;
            }
            last_line = line;
        }
        line = next;
    }
    if (first) {
        callback(*first, last_line + content_end(local_slice(text, {last_line, end})));
    }
}

}  // namespace quorbin::latex::projection::project
