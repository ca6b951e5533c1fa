#pragma once

#include "pdf/page_image.h"

#include <fmt/format.h>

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
