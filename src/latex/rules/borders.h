#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "latex/rules/table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A table's border style, and the place of its float's caption, rewritten through the source.

namespace quorbin::latex::rules::table::borders {

/// What the table menu marks when the table mixes styles.
inline constexpr std::uint8_t mixed = 255;

/// The table's border style, or `mixed`.
std::uint8_t border_of(std::string_view chunk_text, const projection::table::Table& table);
/// The table in `style`; nothing when it already is, or when it cannot be rewritten exactly.
std::optional<Edit> set_borders(std::string_view chunk_text, std::size_t chunk_offset,
                                const projection::table::Table& table, std::size_t row, std::size_t cell,
                                BorderStyle style);
/// A piece of column specification without its bars, except inside braces.
std::string without_bars(std::string_view spec);

}  // namespace quorbin::latex::rules::table::borders

namespace quorbin::latex::rules::table::caption {

/// Where the caption of the table's float stands, or `none`.
inline constexpr std::uint8_t none = 2;
struct Found {
    std::uint8_t place = none;
    Range range;
};
Found find_caption(const projection::Projection& projection, std::size_t chunk,
                   const projection::table::Table& table);
/// The caption, with the labels that belong to it, moved above or below the tabular.
std::optional<Edit> set_caption_pos(const projection::Projection& projection, std::size_t chunk,
                                    std::string_view chunk_text, std::size_t chunk_offset,
                                    const projection::table::Table& table, CaptionPlace place,
                                    std::size_t caret);

}  // namespace quorbin::latex::rules::table::caption
