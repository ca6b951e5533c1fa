#include "pdf/synctex.h"

#include "os/files.h"
#include "support/gzip.h"
#include "support/numbers.h"
#include "support/range.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

namespace quorbin::pdf {
namespace {

constexpr float scaled_points_per_point = 65781.76f;

// A point has no height of its own, and is given a band around its baseline.
constexpr float point_ascent = 8;
constexpr float point_descent = 2;

/// Removes and returns what precedes the first `separator`, or all of `text`.
std::string_view take_field(std::string_view& text, char separator) {
    const std::string_view field = text.substr(0, text.find(separator));
    text = slice_from(text, field.size() + 1);
    return field;
}

std::optional<float> take_length(std::string_view& text) {
    const std::string_view field = take_field(text, ',');
    // TeX writes whole numbers, millions of them for a book, and those are read much faster.
    if (const auto whole = parse_integer<std::int32_t>(field))
        return static_cast<float>(*whole) / scaled_points_per_point;
    return parse_float(field).transform([](float value) { return value / scaled_points_per_point; });
}

Path canonical_or_same(const Path& path) {
    return os::canonical(path).value_or(os::normalized(path));
}

/// The first of the `eligible` items with the least `cost`, or null.
template <typename Item>
const Item* cheapest(const std::vector<Item>& items, auto eligible, auto cost) {
    const Item* best = nullptr;
    for (const Item& item : items) {
        if (eligible(item) && (!best || cost(item) < cost(*best)))
            best = &item;
    }
    return best;
}

/// A box that a line's records lie in, and whether it stacks what it holds, as TeX's vertical boxes do.
struct LineBox {
    Rect rect;
    bool vertical = false;
};

/// Leaves out, of the boxes that a line's records lie in, what would only hide the page around the line:
/// boxes that show nothing (TeX records empty boxes and boxes of negative width), the same box twice, and
/// blocks of lines, much taller than a line of the line that is about as wide, that hold it or stack lines.
/// Where TeX sets a whole block at once, as a slide or a page, it tags the block with the same line as every
/// line in it. A tall box beside the line, as a figure's picture, and one that holds only narrower boxes, as
/// a line holds the parts of a formula, are kept.
std::vector<Rect> without_blocks(std::vector<LineBox> boxes) {
    const auto is_empty = [](const LineBox& box) { return box.rect.width() <= 0 || box.rect.height() <= 0; };
    if (!std::ranges::all_of(boxes, is_empty))
        std::erase_if(boxes, is_empty);
    std::vector<Rect> shown;
    for (const LineBox& box : boxes) {
        const bool is_block = std::ranges::any_of(boxes, [&](const LineBox& line) {
            return line.rect.height() * 2 < box.rect.height() && line.rect.width() * 2 >= box.rect.width() &&
                   (box.vertical || box.rect.contains(line.rect.center_x(), line.rect.center_y()));
        });
        if (!is_block && std::ranges::find(shown, box.rect) == shown.end())
            shown.push_back(box.rect);
    }
    return shown;
}

}  // namespace

/// A character for the kind, then `tag,line:h,v:width,height,depth`.
std::optional<SyncTex::Record> SyncTex::Record::parse(std::string_view line) {
    const char line_kind = line[0];
    Kind kind = Kind::Point;
    if (line.starts_with('('))
        kind = Kind::HorizontalBox;
    else if (std::string_view("[hv").contains(line[0]))
        kind = Kind::OtherBox;
    else if (!std::string_view("$gkx").contains(line[0]))
        return std::nullopt;
    line.remove_prefix(1);

    std::string_view source = take_field(line, ':');
    std::string_view position = take_field(line, ':');
    std::string_view size = take_field(line, ':');
    const auto tag = parse_integer<std::uint32_t>(take_field(source, ','));
    const auto number = parse_integer<std::uint32_t>(take_field(source, ','));
    const auto x = take_length(position);
    const auto baseline = take_length(position);
    if (!tag || !number || !x || !baseline)
        return std::nullopt;

    std::array<float, 3> lengths{};
    for (size_t read = 0; read < lengths.size() && !size.empty();) {
        if (const auto length = take_length(size))
            lengths[read++] = *length;
    }
    const auto [width, height, depth] =
        kind == Kind::Point ? std::array{lengths[0], point_ascent, point_descent} : lengths;
    return Record{.rect = {*x, *baseline - height, *x + width, *baseline + depth},
                  .tag = *tag,
                  .line = *number,
                  .kind = kind,
                  .sets = kind != Kind::Point || line_kind == 'x' || line_kind == '$'};
}

Result<SyncTex> SyncTex::load(const Path& path) {
    const std::string compressed = TRY(with_context(os::read_file(path), "opening {}", path));
    // TeX's records pack to about a seventh of their size, so a file that unpacks to many times more was made
    // to fill the memory: it is refused as damaged.
    const size_t limit = std::clamp(compressed.size() * max_packing, min_unpacked_limit, max_unpacked_limit);
    return parse(TRY(with_context(gzip::decompress(compressed, limit), "reading {}", path)));
}

SyncTex SyncTex::parse(std::string_view text) {
    SyncTex data;
    bool in_page = false;
    std::vector<Record> page;
    std::vector<std::uint32_t> open_boxes;
    // The innermost box of any kind around each record of the page, and the boxes open around the next.
    std::vector<std::uint32_t> enclosing;
    std::vector<std::uint32_t> open_any;
    while (!text.empty()) {
        std::string_view line = take_line(text);
        if (line.empty())
            continue;
        if (consume_prefix(line, "Input:")) {
            data.add_input(line);
        } else if (line[0] == '{') {
            in_page = true;
            page.clear();
            open_boxes.clear();
            enclosing.clear();
            open_any.clear();
        } else if (line[0] == '}') {
            if (std::exchange(in_page, false)) {
                mark_frame(page, enclosing);
                data.pages_.push_back(page);
            }
        } else if (line[0] == ')' || line[0] == ']') {
            if (!open_boxes.empty())
                open_boxes.pop_back();
            if (!open_any.empty())
                open_any.pop_back();
        } else if (auto record = in_page ? Record::parse(line) : std::nullopt) {
            if (!open_boxes.empty())
                record->parent = open_boxes.back();
            const auto index = static_cast<std::uint32_t>(page.size());
            // What a vertical box stacks lies in none of the lines around it, as a column of two lies beside
            // the other in the line that sets them side by side: it stands for no parent.
            if (record->kind == Record::Kind::HorizontalBox)
                open_boxes.push_back(index);
            else if (line[0] == '[')
                open_boxes.push_back(Record::no_parent);
            enclosing.push_back(open_any.empty() ? Record::no_parent : open_any.back());
            if (line[0] == '(' || line[0] == '[')
                open_any.push_back(index);
            page.push_back(*record);
        }
    }
    return data;
}

/// The frame of a page is what TeX's output routine builds around the text it was given: the boxes that
/// hold only one box, down to the first that holds several, and its parts, as the head, the text block and
/// the foot, with all that lies in them but in the text block, the tallest. TeX tags it
/// with the line it was reading when it shipped the page out, which may already be set on the next page.
void SyncTex::mark_frame(std::vector<Record>& page, const std::vector<std::uint32_t>& enclosing) {
    constexpr std::uint32_t none = Record::no_parent;
    // Boxes as wide as nothing are no parts: TeX's output routine ships out such boxes beside the page, to
    // hold what is written to the PDF itself, as its links.
    const auto is_box = [&](std::uint32_t index) {
        return page[index].kind != Record::Kind::Point && page[index].rect.width() > 0;
    };
    // How many boxes each box holds, and its first; the page itself, past its records, holds the outermost.
    const auto root = static_cast<std::uint32_t>(page.size());
    const auto box_around = [&](std::uint32_t index) {
        return enclosing[index] == none ? root : enclosing[index];
    };
    std::vector<std::uint32_t> box_count(page.size() + 1, 0);
    std::vector<std::uint32_t> first_box(page.size() + 1, none);
    for (std::uint32_t index = 0; index < page.size(); ++index) {
        const std::uint32_t box = box_around(index);
        if (is_box(index) && box_count[box]++ == 0)
            first_box[box] = index;
    }
    std::uint32_t split = root;
    while (box_count[split] == 1)
        split = first_box[split];
    if (box_count[split] == 0)
        return;
    std::vector<std::uint32_t> parts;
    for (std::uint32_t index = 0; index < page.size(); ++index) {
        if (box_around(index) == split && is_box(index))
            parts.push_back(index);
    }
    const std::uint32_t text_block =
        *std::ranges::max_element(parts, {}, [&](std::uint32_t part) { return page[part].rect.height(); });

    // Records come after the box around them, so each one's part is known from its box's.
    std::vector<std::uint32_t> part_of(page.size(), none);
    for (std::uint32_t index = 0; index < page.size(); ++index) {
        const std::uint32_t box = box_around(index);
        if (box == split)
            part_of[index] = is_box(index) ? index : none;
        else if (box != root)
            part_of[index] = part_of[box];
        page[index].in_frame = part_of[index] != text_block || index == text_block;
    }
}

/// The line boxes of a page whose paragraph ended on the line and that hold other lines' words and boxes,
/// with nothing that the line set after the last of those.
std::vector<bool> SyncTex::ended_on(const std::vector<Record>& page, std::uint32_t line, auto is_from_file) {
    std::vector<bool> other(page.size(), false);
    std::vector<bool> set_after(page.size(), false);
    for (const Record& record : page) {
        if (record.parent == Record::no_parent)
            continue;
        const Record& box = page[record.parent];
        if (box.kind != Record::Kind::HorizontalBox || box.line != line || !is_from_file(box))
            continue;
        const bool of_line = record.line == line && is_from_file(record);
        if (!of_line && record.sets) {
            other[record.parent] = true;
            set_after[record.parent] = false;
        } else if (of_line && record.sets) {
            set_after[record.parent] = true;
        }
    }
    // A paragraph's last line may hold only its first word, set again and tagged with the line too: it is
    // ended like the line above it.
    std::vector<bool> ended(page.size(), false);
    std::map<std::uint32_t, std::uint32_t> last_line_in;
    for (std::uint32_t index = 0; index < page.size(); ++index) {
        const Record& box = page[index];
        if (box.kind != Record::Kind::HorizontalBox)
            continue;
        const auto above = last_line_in.find(box.parent);
        ended[index] = other[index] ? !set_after[index]
                                    : box.line == line && is_from_file(box) && above != last_line_in.end() &&
                                          ended[above->second] && page[above->second].line == line;
        last_line_in[box.parent] = index;
    }
    return ended;
}

void SyncTex::add_input(std::string_view tag_and_path) {
    const auto tag = parse_integer<std::uint32_t>(take_field(tag_and_path, ':'));
    if (tag && !tag_and_path.empty())
        inputs_[*tag] = {tag_and_path, canonical_or_same(tag_and_path)};
}

/// A file gets a new tag each time that TeX reads it.
std::vector<std::uint32_t> SyncTex::tags_of(const Path& file) const {
    const Path canonical = canonical_or_same(file);
    std::vector<std::uint32_t> tags;
    for (const auto& [tag, input] : inputs_) {
        if (input.path == file || input.canonical == canonical)
            tags.push_back(tag);
    }
    return tags;
}

std::vector<PageRect> SyncTex::forward(const Path& file, std::uint32_t line) const {
    const auto tags = tags_of(file);
    const auto is_from_file = [&](const Record& record) {
        return std::ranges::binary_search(tags, record.tag);
    };

    std::optional<std::uint32_t> target;
    size_t page = 0;
    for (size_t index = 0; index < pages_.size() && target != line; ++index) {
        for (const Record& record : pages_[index]) {
            if (record.line >= line && (!target || record.line < *target) && is_from_file(record)) {
                target = record.line;
                page = index;
            }
        }
    }
    if (!target)
        return {};
    // A paragraph's line boxes are tagged with the line it ended on, as the next \item, and so are the glue
    // and kern that end it and the first word of each of its lines but the first. Boxes that hold nothing
    // else of the line are its only where the line set nothing more.
    const auto is_of_line = [&](const Record& record) {
        return record.line == *target && is_from_file(record);
    };
    std::vector<bool> ended;
    const auto counts = [&](size_t index, const Record& record, bool only_set) {
        if (!is_of_line(record) || (only_set && record.in_frame))
            return false;
        const auto at = static_cast<size_t>(&record - pages_[index].data());
        return ended.empty() || (!ended[at] && (record.parent == Record::no_parent || !ended[record.parent]));
    };
    const auto sets_on = [&](size_t index, bool leave_ended) {
        ended.clear();
        const auto is_there = [&](const Record& record) { return counts(index, record, true); };
        // Most pages hold nothing of the line.
        if (!std::ranges::any_of(pages_[index], is_there))
            return false;
        if (!leave_ended)
            return true;
        ended = ended_on(pages_[index], *target, is_from_file);
        return std::ranges::any_of(pages_[index], is_there);
    };
    bool set_here = false;
    for (const bool leave_ended : {true, false}) {
        // A line that set nothing of its own, as a paragraph's last line of one word, which TeX tags with
        // the paragraph's end, is answered with the line that ended the paragraph, whose line boxes hold it.
        if (leave_ended && *target != line)
            continue;
        for (size_t later = page; !set_here && later < pages_.size(); ++later) {
            if (sets_on(later, leave_ended)) {
                page = later;
                set_here = true;
            }
        }
        if (set_here)
            break;
    }
    if (!set_here)
        ended.clear();

    std::vector<LineBox> boxes;
    std::set<const Record*> seen;
    for (const Record& record : pages_[page]) {
        const Record& box = record.parent == Record::no_parent ? record : pages_[page][record.parent];
        // The line TeX was reading when it shipped this page out tags the page's head and outer boxes too:
        // where the line set something on the page, that alone is its place.
        if (set_here && record.in_frame)
            continue;
        if (counts(page, record, false) && seen.insert(&box).second)
            boxes.push_back({box.rect, box.kind == Record::Kind::OtherBox});
    }
    std::vector<PageRect> shown;
    for (const Rect& rect : without_blocks(std::move(boxes)))
        shown.push_back({page, rect});
    // TeX may record a slide's footline before its body: the view goes to the first box.
    std::ranges::stable_sort(shown, {}, [](const PageRect& box) { return box.rect.y0; });
    return shown;
}

std::optional<SourceLine> SyncTex::inverse(PagePoint point) const {
    if (point.page >= pages_.size())
        return std::nullopt;
    const std::vector<Record>& records = pages_[point.page];
    const auto is_known = [&](const Record& record) { return inputs_.contains(record.tag); };

    const auto is_line = [](const Record& record) { return record.kind == Record::Kind::HorizontalBox; };
    const auto area = [](const Record& box) { return box.rect.width() * box.rect.height(); };
    const auto distance = [&](const Record& record) {
        return std::hypot(record.rect.distance_x(point.x), record.rect.distance_y(point.y));
    };

    const Record* chosen = cheapest(
        records, [&](const Record& box) { return is_line(box) && box.rect.contains(point.x, point.y); },
        area);
    if (!chosen) {
        // Between lines or in the margin, the nearest line: the blocks around the lines contain the point,
        // but TeX tags each with the line where the block ended, often the end of the document.
        chosen = cheapest(records, is_line,
                          [&](const Record& box) { return std::pair(distance(box), area(box)); });
    }
    if (chosen) {
        // A line's box is tagged with the end of its paragraph. What lies in it knows better, but for the
        // words that TeX set again when it broke the paragraph into lines, such as the first word of a line
        // or of a paragraph after a heading: those are tagged with the end too, though text of earlier lines
        // follows them. A record of the end's line is believed only after the last one of another line.
        const auto box = static_cast<std::uint32_t>(chosen - records.data());
        const auto in_box = [&](const Record& record) {
            return record.kind == Record::Kind::Point && record.parent == box && is_known(record);
        };
        const auto of_the_end = [&](const Record& record) {
            return record.tag == chosen->tag && record.line == chosen->line;
        };
        const Record* last_of_another = nullptr;
        for (const Record& record : records) {
            if (in_box(record) && !of_the_end(record))
                last_of_another = &record;
        }
        const Record* inside = cheapest(
            records,
            [&](const Record& record) {
                return in_box(record) &&
                       (!of_the_end(record) || !last_of_another || &record > last_of_another);
            },
            [&](const Record& record) { return std::abs(record.rect.x0 - point.x); });
        chosen = inside ? inside : chosen;
    } else {
        chosen = cheapest(records, is_known, distance);
    }
    if (!chosen || !is_known(*chosen))
        return std::nullopt;
    return SourceLine{inputs_.at(chosen->tag).path, chosen->line};
}

}  // namespace quorbin::pdf
