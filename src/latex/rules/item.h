#pragma once

#include "latex/editing/lists.h"
#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Enter in a list item: a new item, or leaving the list from an empty last item.

namespace quorbin::latex::rules::item {

/// Where an item's `\item` stands on its line.
struct Marker {
    /// The blanks before it, when nothing else is. A copy: the rules that take it may read the whole text,
    /// after which the bytes of a chunk read before may have moved.
    std::string indent;
    std::size_t line_start = 0;
    bool starts_line = false;

    static Marker of(const projection::Projection& projection, std::size_t chunk, projection::Local marker);
};

/// Enter in the item from `position` to `end`.
Edit enter(const projection::Projection& projection, std::size_t chunk,
           const projection::leaf_role::Item& item, std::size_t position, std::size_t end, bool blank);
/// Enter on an empty line at the end of an item's text.
std::optional<Edit> enter_on_empty_end(const projection::Projection& projection, std::size_t caret);
/// Moves the item at the selection into a sub-list, or the selected items out into the enclosing list,
/// reading only the chunks that hold the lists around the selection where the projection can tell them.
std::optional<Edit> indent(const projection::Projection& projection, Range selection, editing::ItemMove move);
/// Where an item's marker that begins at `at` ends: past `\item` and an overlay specification after it, as in
/// `\item<2->`, which the visual editor hides with the marker.
std::size_t past_item_marker(std::string_view text, std::size_t at);
/// Joining two list items, `start..end` being the source between their texts; nothing where they do not
/// stand so.
std::optional<Edit> join_items(std::string_view source, std::size_t start, std::size_t end);
/// Backspace at the start of a list's first item, which takes the list out.
std::optional<Edit> leave_list(const projection::Projection& projection, std::size_t caret);
/// Backspace at the start of the text of an item whose marker follows the end of an environment, such as a
/// list inside the item above: the item joins the one above, its text staying on its line after that end.
std::optional<Edit> joining_after_environment(const projection::Projection& projection, std::size_t caret);
/// Backspace in an empty label, or at the start of the text of a description's item whose term is empty:
/// the item joins the one above.
std::optional<Edit> joining_empty_label(const projection::Projection& projection,
                                        const projection::leaf_role::Item& item, std::size_t caret);
/// Backspace at the start of the text of a description's item, behind its term and the blanks after it: the
/// caret steps back to the term's end. The blanks keep the text apart from the term, which the view draws
/// with a gap of its own, as it draws the hidden label of another list's item that Backspace steps into.
std::optional<Edit> into_term(const projection::Projection& projection,
                              const projection::leaf_role::Item& item, std::size_t caret);
/// The first paragraph leaf of the list item whose last paragraph is `leaf`.
std::optional<std::uint32_t> last_block_of_item(std::span<const projection::Block> blocks,
                                                std::uint32_t leaf);

}  // namespace quorbin::latex::rules::item

namespace quorbin::latex::rules::keys {

/// Moves the list's `\end` line above the empty item line at `line_start`; with `continuation`, a new item of
/// the outer list follows.
std::optional<Edit> leave_environment(const projection::Projection& projection, std::size_t chunk,
                                      std::uint32_t list, std::size_t line_start, bool only_item,
                                      std::optional<std::string_view> continuation);

}  // namespace quorbin::latex::rules::keys
