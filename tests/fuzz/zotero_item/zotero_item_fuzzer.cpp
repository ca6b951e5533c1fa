// A Zotero item, whose fields the user typed: it must become an entry that BibTeX and our reader take whole.

#include "fuzz/require.h"
#include "latex/bibtex/reader.h"
#include "zotero/records.h"
#include "zotero/text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string_view>

using namespace quorbin;
using fuzz::require;
using namespace quorbin::zotero;

namespace {

/// Whether every brace closes one opened before it and none is left open, counting none after a backslash.
bool braces_pair(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

constexpr std::string_view field_names[] = {"title",  "date", "publicationTitle", "DOI", "url",
                                            "volume", "pages"};
constexpr std::string_view creator_types[] = {"author", "editor", "translator"};
constexpr std::string_view item_types[] = {"journalArticle", "book",    "bookSection",
                                           "thesis",         "webpage", "unknown"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    records::Record record;
    record.id = input.ConsumeIntegral<int64_t>();
    record.type = input.PickValueInArray(item_types);
    for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i)
        record.creators.push_back({.first_name = input.ConsumeRandomLengthString(40),
                                   .last_name = input.ConsumeRandomLengthString(40),
                                   .type = std::string(input.PickValueInArray(creator_types))});
    for (int i = input.ConsumeIntegralInRange(0, 6); i > 0; --i) {
        auto name = std::string(input.PickValueInArray(field_names));
        record.fields[name] = input.ConsumeRandomLengthString(200);
    }
    if (input.ConsumeBool())
        record.key = input.ConsumeRandomLengthString(30);
    auto rest = input.ConsumeRemainingBytesAsString();

    require(braces_pair(records::field_text(rest)));
    require(braces_pair(records::link_text(rest)));
    (void)records::ascii_word(rest);

    auto key = records::generated_key(record);
    auto item = records::item(record, key);
    for (const auto& field : item.fields)
        require(braces_pair(field.value));
    // Written out, the entry reads back as one entry under its key.
    auto written = latex::bibtex::entries(item.bibtex("cited"), "references.bib");
    require(written.size() == 1 && written.front().key == "cited");
    return 0;
}
