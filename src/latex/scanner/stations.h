#pragma once

#include "latex/scanner/scanner.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

namespace quorbin::latex {

/// How far apart a walk over a scan's tokens leaves stations, the records of where it stood, in tokens.
inline constexpr std::size_t station_spacing = 512;

/// The index that the token at `index` of an earlier scan has in the scan made from it as `splice` says, for
/// one past what was read again.
constexpr std::size_t index_after(const Splice& splice, std::size_t index) {
    return index - splice.old_end + splice.end;
}

/// Walks the `count` tokens of a scan made from an earlier one as `splice` says, from the last of the earlier
/// walk's stations `before` at or before the tokens read again, and leaves stations in `found` where a
/// walk of every token would: the earlier ones up to where it starts, then one every `station_spacing` tokens
/// and one at each index where an earlier one now falls. It stops at the first of those past what was read
/// again at which `stands_as(station)` says that it stands as it stood then, and returns that station, from
/// which the caller takes over the rest; without one it walks to the end and returns none. `start(station)`
/// sets the walk where it stood at the first station, `leave(index)` records where it stands, and
/// `read(index)` walks one token. Each station has the `index` of its token; `before` starts at index 0.
template <typename Station, typename Start, typename Leave, typename StandsAs, typename Read>
const Station* walk_from_stations(std::span<const Station> before, const Splice& splice, std::size_t count,
                                  std::vector<Station>& found, Start&& start, Leave&& leave,
                                  StandsAs&& stands_as, Read&& read) {
    const auto from = std::prev(std::ranges::upper_bound(before, splice.first, {}, &Station::index));
    found.assign(before.begin(), std::next(from));
    start(*from);
    auto next = std::ranges::lower_bound(before, splice.old_end, {}, &Station::index);
    std::size_t last = from->index;
    for (std::size_t index = from->index; index < count; ++index) {
        const bool at_station = next != before.end() && index_after(splice, next->index) == index;
        if (at_station && stands_as(*next)) {
            if (found.back().index == index)
                found.pop_back();
            return &*next;
        }
        if (index > from->index && (at_station || index - last >= station_spacing)) {
            found.push_back(leave(index));
            last = index;
        }
        if (at_station)
            ++next;
        read(index);
    }
    return nullptr;
}

}  // namespace quorbin::latex
