// Markdown from hover cards and project files. The first byte chooses the extensions.

#include "fuzz/require.h"
#include "tamsi/base/text/markdown/import.h"

#include <cstdint>
#include <string>

using namespace quorbin;
namespace text = tamsi::base::text;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    text::MarkdownExtensions extensions;
    extensions.mdx = data[0] & 1;
    extensions.frontmatter = data[0] & 2;
    extensions.disable_html = data[0] & 4;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

    auto document = text::markdown::parse(SharedString(source), extensions);
    require(text::markdown::reparse_start(document, extensions) <= source.size());
    // The tail of a longer text, as a growing document parses it.
    (void)text::markdown::parse(SharedString(source.substr(source.size() / 2)), extensions,
                                source.size() / 2);
    return 0;
}
