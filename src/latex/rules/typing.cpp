/*
 * Turns typing, pasting and the start of a composition into edits by asking the gap, header,
 * balance, special and paste rules in a fixed order. Room for the new text is sought first, and an
 * edit that gets room skips the control word rules. An empty result from typed or
 * before_composition means that no rule applies, while pasted_text yields an edit in every case.
 */
#include "latex/rules/typing.h"

#include "latex/rules/balance.h"
#include "latex/rules/gap.h"
#include "latex/rules/paste.h"
#include "latex/rules/special.h"
#include "support/ascii.h"

#include <algorithm>

namespace quorbin::latex::rules {
namespace {

bool has_non_space(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return !ascii::is_whitespace(c); });
}

// A gap gives room to white space too, but the header is asked only for text with a visible
// character.
std::optional<Edit> room_for(const projection::Projection& projection, Range selection,
                             std::string_view text) {
    if (text.empty())
        return std::nullopt;
    if (auto room = gap::room(projection, selection))
        return room;
    if (has_non_space(text))
        return header::room(projection, selection);
    return std::nullopt;
}

}  // namespace

std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text,
                          special::AfterName after_name) {
    const Edit plain = insert(selection.start, selection.end, text);
    if (const auto room = room_for(projection, selection, text))
        return put_in(projection, *room, plain);
    // Holds no value when balancing has nothing to change. The checks below then run on the plain
    // edit, and the last return hands back nothing.
    const auto balanced = balance::typed(projection, selection, text);
    const Edit& edit = balanced ? *balanced : plain;
    if (auto spaced = special::keep_space_after_control_word(projection, edit))
        return spaced;
    if (after_name == special::AfterName::Word)
        if (auto apart = special::apart_from_control_word(projection, edit))
            return apart;
    return balanced;
}

Edit pasted_text(const projection::Projection& projection, Range selection, std::string_view text,
                 bool as_source) {
    Edit edit = paste::pasted_text(projection, selection, text, as_source);
    // Room is sought only if the paste rules kept the selection as their range and left text to
    // insert.
    if (edit.range == selection && !edit.text.empty()) {
        auto room = gap::room(projection, selection);
        if (!room && has_non_space(edit.text))
            room = header::room(projection, selection);
        if (room)
            return put_in(projection, *room, edit);
    }
    return special::apart_from_control_word(projection, edit).value_or(std::move(edit));
}

std::optional<Edit> before_composition(const projection::Projection& projection, Range selection,
                                       std::string_view text) {
    // `text` only decides whether room is wanted; it is not part of the returned edit.
    if (auto room = room_for(projection, selection, text))
        return room;
    if (!balance::unpaired(projection, selection.start, selection.end).empty())
        return balance::replace_balanced(projection, selection.start, selection.end, "");
    return std::nullopt;
}

}  // namespace quorbin::latex::rules
