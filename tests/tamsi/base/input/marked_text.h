#pragma once

#include "tamsi/base/input/buffer/input_buffer.h"

#include <algorithm>
#include <string>
#include <string_view>

/// Texts that show their selections: "|" is a head and "^" an anchor, as in "one ^two| thr|ee".
namespace quorbin::tamsi::base::input {

inline std::string without_marks(std::string_view marked) {
    std::string text(marked);
    std::erase_if(text, [](char byte) { return byte == '|' || byte == '^'; });
    return text;
}

/// The first selection becomes the active one. An anchor belongs to the head after it, or else to the last.
inline void select_marks(Selections& selections, std::string_view marked) {
    std::vector<CursorSelection> list;
    std::optional<size_t> anchor;
    size_t offset = 0;
    for (const char byte : marked) {
        if (byte == '^')
            anchor = offset;
        else if (byte == '|')
            list.push_back(selections.make({std::exchange(anchor, std::nullopt).value_or(offset), offset}));
        else
            ++offset;
    }
    if (anchor) {
        list.back().end = *anchor;
        list.back().reversed = true;
    }
    selections.replace_all(std::move(list));
}

inline InputBuffer buffer_of(std::string_view marked) {
    InputBuffer buffer;
    buffer.reset({without_marks(marked)});
    select_marks(buffer.selections(), marked);
    return buffer;
}

inline std::string with_marks(const InputBuffer& buffer) {
    auto list = buffer.selections().list();
    std::ranges::sort(list, std::greater{}, &CursorSelection::range);
    auto text = buffer.text().to_string();
    for (const auto& selection : list) {
        text.insert(selection.end, selection.reversed && !selection.empty() ? "^" : "|");
        if (!selection.empty())
            text.insert(selection.start, selection.reversed ? "|" : "^");
    }
    return text;
}

}  // namespace quorbin::tamsi::base::input
