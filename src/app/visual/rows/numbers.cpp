/*
 * Works out which numbers go with a displayed formula and lays them out next to its picture.
 * `Builder::tags` finds the display's entry by its offset in the chunk, then chooses a placement:
 * a height for each number when the picture's marks match the numbered rows, or else the margins
 * that `blank` measures from the picture's pixels. `beside` reads that choice back and builds the
 * row of elements. A `Tags` without a number passes through `beside` as the bare picture, so the
 * early returns in `tags` need no placement.
 */
#include "app/visual/rows/numbers.h"

#include "app/visual/rows/builder.h"
#include "latex/labels/displays.h"
#include "platform/element/div.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::application::visual::rows {

namespace numbers {

namespace {

/// Above this, a pixel's alpha counts as ink.
constexpr std::uint8_t ink_alpha = 32;

/// Takes the width of `number` without showing it.
Div invisible(const Number& number) {
    // Zero height with the overflow cut off lets the text's width count in layout while it adds
    // nothing to the column's height.
    return div().h(0_px).overflow_hidden().text_color(Hsla()).child(number.text);
}

Div balancing(const Tags& tags) {
    Div column = v_flex();
    for (const auto& number : tags.numbers) {
        if (number)
            column.child(invisible(*number));
    }
    return column;
}

}  // namespace

bool Tags::any() const {
    return std::ranges::any_of(numbers, [](const auto& number) { return number.has_value(); });
}

Element badge(const Number& number, Hsla normal, Hsla muted) {
    return div().text_color(number.state == Number::State::Current ? normal : muted).child(number.text);
}

Element beside(const Tags& tags, Element picture, float text_size) {
    if (!tags.any())
        return picture;
    const auto& colors = tamsi::theme().colors;
    const float s = text_size;
    Div column = v_flex().relative();
    if (const auto* rows = std::get_if<Rows>(&tags.placement)) {
        // The numbers drawn below are absolute and take no room, so these hidden copies give the
        // column its width.
        for (const auto& number : tags.numbers) {
            if (number)
                column.child(invisible(*number));
        }
        for (const auto& [at, number] : *rows) {
            column.child(div()
                             .absolute()
                             .left(0_px)
                             .top(px(at - 0.8f * s))
                             .line_height(px(s))
                             .child(badge(number, colors.foreground, colors.muted_foreground)));
        }
    } else {
        const auto margins = std::get<Margins>(tags.placement);
        column.pt(px(margins.top)).pb(px(margins.bottom)).top(px(-0.22f * s));
        for (const auto& number : tags.numbers) {
            // A row without a number still gets its slot. With three rows and none for the second,
            // the others stay in the first and last thirds.
            Div slot = div().flex_1().min_h(0_px).flex().items_center();
            if (number)
                slot.child(badge(*number, colors.foreground, colors.muted_foreground));
            column.child(std::move(slot));
        }
    }
    Div row = div().flex().min_w(0_px).max_w(full_length).gap(px(2 * s));
    if (tags.right)
        row.flex_row();
    else
        row.flex_row_reverse();
    // The order of the children is fixed; reversing the row alone moves the numbers to the left
    // and the hidden column to the right.
    return std::move(row.child(balancing(tags)).child(std::move(picture)).child(std::move(column)))
        .into_element();
}

Margins blank(const Picture& picture) {
    if (!picture.image || picture.image->height() <= 0 || picture.image->width() <= 0)
        return {};
    const Image& image = *picture.image;
    const auto bytes = image.bytes();
    const auto rows = static_cast<std::size_t>(image.height());
    const std::size_t stride = bytes.size() / rows;
    const std::size_t pixel = image.format() == Image::Format::Alpha ? 1 : 4;
    if (stride < pixel)
        return {};
    const auto inked = [&](std::size_t row) {
        // Starts at the last byte of the first pixel, its alpha where a pixel has four bytes and
        // its only byte in an alpha image.
        for (std::size_t at = pixel - 1; at < stride; at += pixel) {
            if (bytes[row * stride + at] > ink_alpha)
                return true;
        }
        return false;
    };
    std::size_t first = 0;
    while (first < rows && !inked(first))
        ++first;
    if (first == rows)
        return {};
    std::size_t last = rows - 1;
    // Needs no lower bound: an inked row was found above, so this stops there at the latest.
    while (!inked(last))
        --last;
    const float height = picture.size.height;
    // Scales from pixel rows to the picture's laid-out height: 100 rows at height 40, inked from
    // row 10 to row 79, give 4 above and 8 below.
    return {height * static_cast<float>(first) / static_cast<float>(rows),
            height * static_cast<float>(rows - 1 - last) / static_cast<float>(rows)};
}

}  // namespace numbers

numbers::Tags Builder::tags(const latex::projection::Occurrence& occurrence, const Slot<Picture>& picture) {
    numbers::Tags tags;
    tags.right = projection_.declared().numbers_right;
    if (!numbers_)
        return tags;
    const auto& displays = projection_.displays().entries;
    const std::size_t start = chunk_.at(occurrence.start).value();
    const std::size_t end = chunk_.at(occurrence.end).value();
    // The search relies on the displays being in order of offset; the one found must also start
    // before `end`, or it belongs to later text.
    const auto found = std::ranges::lower_bound(displays, start, {}, &latex::labels::Display::offset);
    if (found == displays.end() || found->offset >= end)
        return tags;
    const auto all = projection_.display_numbers(*numbers_);
    const auto index = static_cast<std::size_t>(found - displays.begin());
    if (!all || index >= all->size())
        return tags;
    tags.numbers = (*all)[index];

    // The numbers of the rows that carry one, which the picture's marks stand for, in order.
    std::vector<std::optional<numbers::Number>> numbered;
    if (found->rows) {
        // The two lists may differ in length, so only the rows present in both are paired.
        const std::size_t count = std::min(found->rows->size(), tags.numbers.size());
        for (std::size_t i = 0; i < count; ++i) {
            if ((*found->rows)[i].numbered)
                numbered.push_back(tags.numbers[i]);
        }
    }
    if (!picture.is_ready()) {
        tags.placement = numbers::Margins{};
        return tags;
    }
    const auto& marks = *picture.value->marks;
    if (marks.size() == numbered.size()) {
        numbers::Rows rows;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            // A numbered row whose number is unset still uses up its mark, which keeps the later
            // numbers on their own rows.
            if (numbered[i])
                rows.emplace_back(marks[i], *numbered[i]);
        }
        tags.placement = std::move(rows);
    } else {
        tags.placement = numbers::blank(*picture.value);
    }
    return tags;
}

}  // namespace quorbin::application::visual::rows
