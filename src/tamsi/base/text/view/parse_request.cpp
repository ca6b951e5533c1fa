#include "tamsi/base/text/view/parse_request.h"

#include "tamsi/base/text/html/import.h"
#include "tamsi/base/text/markdown/import.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

ParsedDocument parse_appended(const ParseRequest& request) {
    const auto& old_blocks = request.previous->blocks;
    size_t start = markdown::reparse_start(*request.previous, *request.extensions);
    auto document = markdown::parse(slice_from(request.text, start), *request.extensions, start);
    if (start > 0 && (document.targets || document.link_definitions)) {
        start = 0;
        document = markdown::parse(request.text, *request.extensions);
    }
    const auto kept = std::ranges::partition_point(
        old_blocks, [&](const SharedBlock& block) { return start > 0 && block->span()->start < start; });
    auto old = kept;
    for (auto block = document.blocks.begin(); block != document.blocks.end() && old != old_blocks.end();
         ++block, ++old) {
        if (**block == **old)
            *block = *old;
    }
    document.blocks.insert(document.blocks.begin(), old_blocks.begin(), kept);
    document.source = request.text;
    return document;
}

}  // namespace

Result<ParsedDocument> parse_content(const ParseRequest& request) {
    if (request.format == TextFormat::Markdown)
        return request.previous ? parse_appended(request)
                                : markdown::parse(request.text, *request.extensions);
    ParsedDocument document{.source = request.text};
    document.push(TRY(html::parse(request.text)));
    return document;
}

}  // namespace quorbin::tamsi::base::text
