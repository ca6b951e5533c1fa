#pragma once

#include "pdf/geometry.h"
#include "pdf/page_image.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorbin::pdf {

/// A PDF whose objects are numbered from 1, the catalogue first. The reader rebuilds the missing index.
inline Bytes sample_pdf(const std::vector<std::string>& objects, std::string_view trailer = "") {
    std::string file = "%PDF-1.5\n";
    for (size_t i = 0; i < objects.size(); ++i)
        file += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    return std::make_shared<const std::string>(file +
                                               fmt::format("trailer\n<</Root 1 0 R {}>>\n%%EOF\n", trailer));
}

inline std::string stream(std::string_view entries, std::string_view data) {
    return fmt::format("<<{} /Length {}>>\nstream\n{}\nendstream", entries, data.size(), data);
}

/// A PDF of one page, which is object 3. The objects of `more` are numbered from 5.
inline Bytes one_page(std::string_view entries, std::string_view content, std::vector<std::string> more = {},
                      std::string_view catalog = "") {
    more.insert(more.begin(), {fmt::format("<</Type/Catalog /Pages 2 0 R {}>>", catalog),
                               "<</Type/Pages /Count 1 /Kids[3 0 R]>>",
                               fmt::format("<</Type/Page /Parent 2 0 R /Contents 4 0 R {}>>", entries),
                               stream("", content)});
    return sample_pdf(more);
}

}  // namespace quorbin::pdf

namespace quorbin::pdf {

/// A letter page's link in `long_book`: page `page` links to page `page_count - 1 - page`, once by an
/// explicit destination and once by a name.
struct LongBookLink {
    /// Where the text of each link lies on its page, as displayed.
    static constexpr Rect explicit_rect{72, 60, 372, 84};
    static constexpr Rect named_rect{72, 100, 372, 124};
    /// Where both put the top of the view on the page they lead to.
    static constexpr float target_y = 292;
};

/// A PDF of `page_count` letter pages in a page tree that is nested as large files' are, three levels of
/// `Pages` under the root, which alone holds the page size and the font. The pages' objects come in the file
/// in the reverse order of the pages, and the names of the destinations lie in a name tree four levels deep.
inline Bytes long_book(size_t page_count) {
    constexpr size_t fan_out = 6;
    std::vector<std::string> objects(3);
    const auto add = [&](std::string object) {
        objects.push_back(std::move(object));
        return objects.size();
    };
    const auto reference = [](size_t number) { return fmt::format("{} 0 R", number); };

    // The pages, last first, each followed by its content.
    std::vector<size_t> page_objects(page_count);
    const size_t first_page_object = objects.size() + 1;
    for (size_t page = page_count; page-- > 0;) {
        const size_t target = page_count - 1 - page;
        const std::string content = fmt::format(
            "BT /F1 20 Tf 76 712 Td (Page {} links to page {}) Tj 0 -40 Td (and names page {}) Tj ET",
            page + 1, target + 1, target + 1);
        const size_t number = objects.size() + 1;
        page_objects[page] = number;
        add("");  // The page, written below, once its parent and its target are known.
        add(stream("", content));
    }

    // The tree above them, from the leaves up.
    std::vector<size_t> level = page_objects;
    std::vector<size_t> parent_of(objects.size() + 1);
    std::vector<size_t> counts(level.size(), 1);
    while (level.size() > fan_out) {
        std::vector<size_t> above;
        std::vector<size_t> above_counts;
        for (size_t start = 0; start < level.size(); start += fan_out) {
            const size_t end = std::min(start + fan_out, level.size());
            std::string kids;
            size_t count = 0;
            for (size_t kid = start; kid < end; ++kid) {
                kids += reference(level[kid]) + " ";
                count += counts[kid];
            }
            const size_t node = add(fmt::format("<</Type/Pages /Kids[{}] /Count {}>>", kids, count));
            parent_of.resize(objects.size() + 1);
            for (size_t kid = start; kid < end; ++kid)
                parent_of[level[kid]] = node;
            above.push_back(node);
            above_counts.push_back(count);
        }
        level = std::move(above);
        counts = std::move(above_counts);
    }
    std::string root_kids;
    for (size_t kid : level) {
        root_kids += reference(kid) + " ";
        parent_of[kid] = 2;
    }
    // Each node but the root names its parent.
    for (size_t number = first_page_object + 2 * page_count; number <= objects.size(); ++number) {
        auto& node = objects[number - 1];
        node.insert(node.size() - 2, fmt::format(" /Parent {}", reference(parent_of[number])));
    }
    for (size_t page = 0; page < page_count; ++page) {
        const size_t target = page_count - 1 - page;
        const auto link = [](const Rect& rect, std::string_view action) {
            return fmt::format("<</Type/Annot /Subtype/Link /Rect[{} {} {} {}] /Border[0 0 0] {}>>", rect.x0,
                               792 - rect.y1, rect.x1, 792 - rect.y0, action);
        };
        objects[page_objects[page] - 1] =
            fmt::format("<</Type/Page /Parent {} /Contents {} /Annots[{} {}]>>",
                        reference(parent_of[page_objects[page]]), reference(page_objects[page] + 1),
                        link(LongBookLink::explicit_rect,
                             fmt::format("/Dest[{} /XYZ 0 {} null]", reference(page_objects[target]),
                                         792 - LongBookLink::target_y)),
                        link(LongBookLink::named_rect, fmt::format("/A<</S/GoTo /D(page.{:04})>>", target)));
    }

    // The names, in leaves of a few, under nodes that say which names they hold.
    struct Node {
        size_t number;
        std::string low;
        std::string high;
    };
    std::vector<Node> names;
    for (size_t start = 0; start < page_count; start += fan_out) {
        std::string pairs;
        const size_t end = std::min(start + fan_out, page_count);
        for (size_t page = start; page < end; ++page)
            pairs += fmt::format("(page.{:04}) [{} /XYZ 0 {} null] ", page, reference(page_objects[page]),
                                 792 - LongBookLink::target_y);
        const auto low = fmt::format("page.{:04}", start);
        const auto high = fmt::format("page.{:04}", end - 1);
        names.push_back({add(fmt::format("<</Limits[({})({})] /Names[{}]>>", low, high, pairs)), low, high});
    }
    while (names.size() > 1) {
        std::vector<Node> above;
        for (size_t start = 0; start < names.size(); start += fan_out) {
            const size_t end = std::min(start + fan_out, names.size());
            std::string kids;
            for (size_t kid = start; kid < end; ++kid)
                kids += reference(names[kid].number) + " ";
            const std::string& low = names[start].low;
            const std::string& high = names[end - 1].high;
            above.push_back(
                {add(fmt::format("<</Limits[({})({})] /Kids[{}]>>", low, high, kids)), low, high});
        }
        names = std::move(above);
    }

    objects[0] =
        fmt::format("<</Type/Catalog /Pages 2 0 R /Names<</Dests {}>>>>", reference(names[0].number));
    objects[1] =
        fmt::format("<</Type/Pages /Kids[{}] /Count {} /MediaBox[0 0 612 792] /Resources<</Font<</F1 3 "
                    "0 R>>>>>>",
                    root_kids, page_count);
    objects[2] = "<</Type/Font /Subtype/Type1 /BaseFont/Helvetica>>";
    return sample_pdf(objects);
}

}  // namespace quorbin::pdf
